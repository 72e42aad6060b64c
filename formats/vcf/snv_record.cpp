/*
 * Judges VCF calls and turns a simple base change into a design record: the SNP as one ambiguity
 * code between flanks of reference letters. vcfLineFault looks at the raw text of a line,
 * alleleSkipReason at the alleles of a parsed call, and buildSnvRecord compares the call with the
 * reference before filling the record. Each returns a reason as text, or nothing when all is well.
 * buildSnvRecord takes the first letter of REF and of the first ALT unchecked, so alleleSkipReason
 * must have passed the call before.
 */
#include "formats/vcf/snv_record.h"

#include "design/core/bases.h"
#include "design/input/sequence_scan.h"
#include "design/masks/masked_letters.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace zelnor::formats {

namespace {

// The longest run of N that a flank runs through (each N masked); a longer one is an
// assembly gap of unknown length, which no product may span, and ends the flank.
constexpr std::size_t longestMaskedNRun = 5;

// Whether around[k] may be part of a flank: a base, or an uncertain letter that is not in
// a run of more than longestMaskedNRun N.
std::vector<char> flankLetters(std::string_view around) {
    std::vector<char> usable(around.size(), 0);
    std::size_t k = 0;
    while (k < around.size()) {
        if (upperBase(around[k]) == 'N') {
            // A run is measured whole before any of its letters is judged: five N are all usable,
            // six are all unusable. Only letters within `around` count, so a run cut by its edge
            // is measured by the part given.
            std::size_t end = k;
            while (end < around.size() && upperBase(around[end]) == 'N') {
                ++end;
            }
            const char ok = end - k <= longestMaskedNRun ? 1 : 0;
            std::fill(usable.begin() + static_cast<std::ptrdiff_t>(k),
                      usable.begin() + static_cast<std::ptrdiff_t>(end), ok);
            k = end;
            continue;
        }
        // Any other character stays 0 and ends the flank there.
        usable[k] = isBaseLetter(around[k]) || zelnor::isUncertainLetter(around[k]) ? 1 : 0;
        ++k;
    }
    return usable;
}

// "*" is an allele lost to an upstream deletion, "." a missing one; angle brackets mark named
// alleles such as <DEL>, square ones breakends.
bool isSymbolic(std::string_view alt) {
    return alt == "*" || alt == "." || alt.find_first_of("<>[]") != std::string_view::npos;
}

// Signs, blanks and an empty text are refused; twelve digits at most keep the value well within 64
// bits.
bool isWholeNumber(std::string_view text) {
    return !text.empty() && text.size() <= 12 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string altText(const VcfCall& call) {
    if (call.alts.empty()) {
        return ".";
    }
    std::string out;
    for (const std::string& alt : call.alts) {
        if (!out.empty()) {
            out += ',';
        }
        out += alt;
    }
    return out;
}

// "<*>" and "<NON_REF>" stand for any allele not seen, as in gVCF reference blocks. One other ALT
// is enough, so "G,<NON_REF>" counts; a call without ALTs does not.
bool isKnownVariant(const VcfCall& call) {
    return std::any_of(call.alts.begin(), call.alts.end(), [](const std::string& alt) {
        return alt != "<*>" && alt != "<NON_REF>" && alt != ".";
    });
}

// A call without an ID is named by its place and alleles, such as chr1:1000:A:G.
std::string callName(const VcfCall& call) {
    if (!call.id.empty() && call.id != ".") {
        return call.id;
    }
    return call.chrom + ":" + std::to_string(call.position) + ":" + call.ref + ":" + altText(call);
}

// The tests build on each other: front() needs one ALT, and symbolic alleles go before the length
// test, which would call <DEL> an indel. A call that passes has one REF and one ALT letter, both
// bases and different.
std::optional<std::string> alleleSkipReason(const VcfCall& call) {
    if (call.alts.empty()) {
        return "missing ALT";
    }
    if (call.alts.size() > 1) {
        return "multi-allelic (ALT " + altText(call) + ")";
    }
    const std::string& alt = call.alts.front();
    if (isSymbolic(alt)) {
        return "symbolic ALT (" + alt + ")";
    }
    if (call.ref.size() != alt.size()) {
        return "indel (REF " + call.ref + ", ALT " + alt + ")";
    }
    if (call.ref.size() != 1) {
        return "multi-base substitution (REF " + call.ref + ", ALT " + alt + ")";
    }
    if (!isBaseLetter(call.ref[0]) || !isBaseLetter(alt[0])) {
        return "not a base change (REF " + call.ref + ", ALT " + alt + ")";
    }
    // Case is ignored, since lower case in a reference commonly marks repeats and not another
    // base.
    if (upperBase(call.ref[0]) == upperBase(alt[0])) {
        return "ALT equals REF (" + alt + ")";
    }
    return std::nullopt;
}

std::optional<std::string> vcfLineFault(std::string_view line) {
    std::vector<std::string_view> columns;
    std::size_t from = 0;
    // Stops after INFO, so the FORMAT and sample columns, which can be very long, are not split.
    while (columns.size() < 8) {
        const std::size_t tab = line.find('\t', from);
        columns.push_back(
            line.substr(from, tab == std::string_view::npos ? line.npos : tab - from));
        if (tab == std::string_view::npos) {
            break;
        }
        from = tab + 1;
    }
    if (columns.size() < 8) {
        return "fewer than 8 columns";
    }
    if (columns[0].empty()) {
        return "CHROM is empty";
    }
    if (!isWholeNumber(columns[1])) {
        return "POS is not a whole number: " + std::string(columns[1].substr(0, 20));
    }
    if (columns[3].empty()) {
        return "REF is empty";
    }
    const std::string_view alt = columns[4];
    if (alt.empty() || alt.front() == ',' || alt.back() == ',' ||
        alt.find(",,") != std::string_view::npos) {
        return "an empty ALT allele";
    }
    // strtod needs a terminated string, hence the copy. It must consume the whole text: "1e3"
    // passes, "30x" does not. Empty is tested apart, because there the end pointer matches as
    // well.
    if (const std::string quality(columns[5]); quality != ".") {
        char* end = nullptr;
        std::strtod(quality.c_str(), &end);
        if (quality.empty() || end != quality.c_str() + quality.size()) {
            return "QUAL is not a number: " + quality.substr(0, 20);
        }
    }
    const std::string_view info = columns[7];
    for (std::size_t at = 0; at < info.size();) {
        // Without a further ';', find gives npos and min turns it into the end of INFO, so the
        // last entry is read too.
        const std::size_t stop = std::min(info.find(';', at), info.size());
        const std::string_view entry = info.substr(at, stop - at);
        // The key is matched at the start of an entry, so CIEND= is not taken for END=.
        if (entry.starts_with("END=") && !isWholeNumber(entry.substr(4))) {
            return "INFO END is not a whole number: " + std::string(entry.substr(4, 20));
        }
        at = stop + 1;
    }
    return std::nullopt;
}

std::optional<std::string> buildSnvRecord(const VcfCall& call, std::string_view around,
                                          std::size_t aroundStart, int flankBases,
                                          InputRecord& record) {
    // The first comparison guards the subtraction in the second, which would wrap for a position
    // before `around`.
    if (call.position < aroundStart || call.position - aroundStart >= around.size()) {
        return "position beyond the contig end";
    }
    const std::size_t at = call.position - aroundStart;
    // An empty REF is compared as a zero character and so is reported as a mismatch.
    if (upperBase(around[at]) != upperBase(call.ref.empty() ? '\0' : call.ref[0])) {
        return "REF differs from the reference (REF " + upperCase(call.ref) + ", reference " +
               std::string(1, upperBase(around[at])) + ")";
    }
    const std::size_t most = flankBases > 0 ? static_cast<std::size_t>(flankBases) : 0;
    const std::vector<char> usable = flankLetters(around);
    std::size_t left = 0;
    // `left < at` is tested before the index is formed, so at - left - 1 cannot go below 0. The
    // first unusable letter ends the flank, even if usable ones follow.
    while (left < most && left < at && usable[at - left - 1] != 0) {
        ++left;
    }
    std::size_t right = 0;
    while (right < most && at + right + 1 < around.size() && usable[at + right + 1] != 0) {
        ++right;
    }
    // Both refusals lie above, so a refused call leaves the record untouched.
    record.sequence.clear();
    record.sequence.reserve(left + 1 + right);
    record.sequence.append(around.substr(at - left, left));
    record.sequence.push_back(ambiguityCodeOf(call.ref[0], call.alts.front()[0]));
    record.sequence.append(around.substr(at + 1, right));
    // Ns and IUPAC codes of the reference: positions no primer may cover.
    record.masked = zelnor::maskUncertainLetters(record.sequence, left + 1);
    // Positions are 1-based letters of the sequence, in which the SNP is letter left + 1. They are
    // appended, so positions already in the options stay.
    for (const zelnor::MaskedLetter& letter : record.masked) {
        record.options.avoidPositions.push_back(letter.position);
    }
    record.name = callName(call);
    GenomeLocation location;
    location.chrom = call.chrom;
    // The number of contig bases before the sequence, so letter k lies at offset + k. With
    // position 1000 and 30 letters on the left, the offset is 969: letter 1 is base 970 and the
    // SNP, letter 31, is base 1000.
    location.offset = call.position - left - 1;
    location.position = call.position;
    location.ref = call.ref;
    location.alt = altText(call);
    record.location = std::move(location);
    return std::nullopt;
}

} // namespace zelnor::formats
