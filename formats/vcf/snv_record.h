// One VCF record as the reader sees it and what is decided from it alone: whether its
// line is well formed, whether it is a biallelic SNV, its name, and its design input
// given the reference bases around it. Pure functions, no file is touched.
#pragma once

#include "formats/input_record.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelnor::formats {

struct VcfCall {
    std::string chrom;
    std::size_t position = 0; // POS, 1-based
    std::size_t end = 0;      // last base the REF covers (INFO/END for symbolic alleles)
    std::string id;           // "." when missing
    std::string ref;
    std::vector<std::string> alts; // empty when ALT is "."
};

// The record's name: its ID, or CHROM:POS:REF:ALT when the ID is ".".
std::string callName(const VcfCall& call);

// The ALT column as written: the alleles joined with ','; "." when there are none.
std::string altText(const VcfCall& call);

// A record that says the sample differs from the reference somewhere: one with an ALT
// that is not a gVCF reference block's (<*>, <NON_REF>: "no variant seen here").
bool isKnownVariant(const VcfCall& call);

// Why a record is not a biallelic SNV, from its alleles alone, or nothing when it is one:
// "missing ALT", "multi-allelic (ALT C,T)", "symbolic ALT (<DEL>)", "indel (REF AT,
// ALT A)", "multi-base substitution (REF AT, ALT GC)", "not a base change (REF N,
// ALT A)", "ALT equals REF (A)".
std::optional<std::string> alleleSkipReason(const VcfCall& call);

// What is wrong with the fixed columns of a VCF text line (without its line end), or
// nothing: htslib takes a line of fewer columns, a POS of "12x" or an empty REF without a
// word, and reads a QUAL or an INFO END it cannot parse as missing. The text fills the
// parentheses of "malformed VCF record (...)".
std::optional<std::string> vcfLineFault(std::string_view line);

// The design input of one record given the reference bases around it: `around` holds
// the contig bases from contig position aroundStart (1-based) on, SNP included; the
// flanks run at most flankBases a side and stop before the first letter that is neither a
// base nor an N or IUPAC code, or before a run of more than five N (an assembly gap).
// The Ns and codes they run through are masked (record.masked, and each position in
// record.options.avoidPositions). Returns the skip reason when the reference base at the SNP is not
// the record's REF. The record's location, text and name are set; nearby variants and
// options are left to the caller.
std::optional<std::string> buildSnvRecord(const VcfCall& call, std::string_view around,
                                          std::size_t aroundStart, int flankBases,
                                          InputRecord& record);

} // namespace zelnor::formats
