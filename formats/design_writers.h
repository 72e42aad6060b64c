// Writers of designed records: each formats a record into text and knows nothing of
// where the bytes go. One writer per output format; a batch calls header() once, then
// record() for each record in input order.
#pragma once

#include "design/core/request.h"
#include "formats/input_record.h"
#include "formats/writers/genome_placement.h"
#include "formats/writers/structure_warnings.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zelnor::formats {

enum class OutputFormat { Report, Tsv, Json };

class RecordWriter {
public:
    virtual ~RecordWriter() = default;
    // What comes before the first record (the TSV header line, say); may be empty.
    virtual std::string header() const = 0;
    virtual std::string record(const DesignedRecord& record) const = 0;
};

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
using zelnor::RunConditions;
using ProvenanceValue = std::variant<std::nullptr_t, bool, int, double, std::string>;
// What made a run's records: the program and every option that shaped them, as the run
// used them (defaults included). The front end gathers them; no writer reads a command line.
struct RunProvenance {
    std::string program;
    std::string version;
    std::vector<std::pair<std::string, ProvenanceValue>> options;
};
std::unique_ptr<RecordWriter>
makeWriter(OutputFormat format, InputKind kind = InputKind::Fasta,
           const std::optional<RunConditions>& conditions = std::nullopt,
           const std::optional<RunProvenance>& provenance = std::nullopt);

// The one-line reason of a record that has no set: the fixed text, then what exactly
// was refused (for not-found records the fixed text alone).
std::string reasonText(const Design& design);

// The status words of the data outputs: "designed", "not_found", "refused" (and for a
// skipped record, "skipped").
std::string_view statusName(DesignStatus status);

// A text as one TSV field, so that every reader of tab-separated values (pandas, R, awk)
// gets the same rows and, percent-decoded, the same bytes: '%' becomes "%25", and so
// does every byte a reader would take as structure or cannot hold as text: '#' (%23),
// '"' (%22), the controls 0x00 to 0x1F and 0x7F (a tab %09, a line feed %0A, NUL %00),
// the C1 controls U+0080 to U+009F, and every byte outside well-formed UTF-8 (0xFF: %FF).
// Other UTF-8 is kept as it is; so is a text without any of these. alsoEscaped names
// more ASCII characters to escape (the separators of a list within a field).
std::string tsvText(std::string_view text, std::string_view alsoEscaped = {});

// A double in the shortest form that reads back as the same value, '.' as decimal
// point in every locale ("61.234", "57", "1e-05"); "nan", "inf", "-inf" for the others.
std::string numberField(double value);

} // namespace zelnor::formats
