// Writers of designed records: each formats a record into text and knows nothing of
// where the bytes go. One writer per output format; a batch calls header() once, then
// record() for each record in input order.
#pragma once

#include "design/core/request.h"
#include "formats/input_record.h"
#include "formats/writers/field_text.h"
#include "formats/writers/genome_placement.h"
#include "formats/writers/record_writer.h"
#include "formats/writers/structure_warnings.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zelnor::formats {

enum class OutputFormat { Report, Tsv, Json };

// report: plain-text input gives exactly the window's results text (or, for no set, the
// not-found text and a line end); FASTA records each start with a line ">name", then the
// report or the one message of that record.
// tsv: a header line, then one row per primer set (a record without a set: one row with
// its status and reason; every text field as tsvText writes it). json: JSON Lines, one
// object per record.
// VCF records (kind Vcf) give every position in contig coordinates and add, in tsv, the
// columns chrom, variants_under_primers (before reason) and, in json, the contig name
// with each position and the variants under each set's primers; a skipped record is one
// row or object with status "skipped" and its reason (report: ">name" and
// "Skipped: reason").
//
// With conditions, tsv starts with one comment line that names the run's reaction
// conditions ("# conditions: tm_model=...; monovalent_mM=50; mg_mM=0; ..."); JSON carries
// them in every record.
// (the conditions of the request, DesignRequest::conditions).
//
// With provenance, every JSON record carries "program" {"name", "version"} and "options"
// (one key per option, in the order given; both null without provenance), and tsv adds two
// comment lines after the conditions line: "# program: name=zelnor-cli; version=..." and
// "# options: outer_primers=mismatched; orientations=standard; ..." (true, false, null,
// numbers as numberField writes them, texts as tsvText writes them with ';' and '='
// escaped as well).
std::unique_ptr<RecordWriter>
makeWriter(OutputFormat format, InputKind kind = InputKind::Fasta,
           const std::optional<RunConditions>& conditions = std::nullopt,
           const std::optional<RunProvenance>& provenance = std::nullopt);

} // namespace zelnor::formats
