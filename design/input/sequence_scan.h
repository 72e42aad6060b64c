// Source sequence scan: checks every character of the pasted text and finds the one SNP.
#pragma once

#include "design/core/records.h"
#include "design/core/stage_result.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace zelnor {

// Bases (acgtACGT) and the six two-base ambiguity codes (mrwsyk, either case) are
// sequence letters; digits, space, CR, LF and TAB are skipped; anything else is
// invalid. Stops at the first fault in text order with messages::invalidInputSequence
// or messages::moreThanOneSnp; a valid text without a code gives messages::addOneSnp.
// One pass, linear in the text; no limit on the number of letters.
StageResult<SequenceScan> SourceSequenceScan(std::string_view source);

// A refusal for several codes lists the letter positions of the first this many; that
// more follow is all it says of the rest, so that a text of endless codes is refused in
// bounded memory, and its reading stops, once that many and one more have been met.
constexpr std::size_t listedSnpCodes = 10;

// The same scan fed a piece at a time, for a reader that does not hold the whole text:
// its result for the pieces fed is SourceSequenceScan's for them joined.
class SequenceScanner {
public:
    // Scans the next piece. Returns false once nothing later can change the result or its
    // detail (an invalid character was met, or a code beyond the listed ones); the rest of
    // the text need not be read.
    bool feed(std::string_view piece);
    // Whether the result is a warning whatever follows (later bytes may still add to the
    // detail of a second code).
    bool refused() const { return warning_.has_value(); }
    // The result for the text fed so far, as if it ended here.
    StageResult<SequenceScan> result() const;
    // What the scan has found so far: the letters, the SNP once met.
    const SequenceScan& scan() const { return scan_; }

private:
    SequenceScan scan_;
    std::optional<Warning> warning_;
    std::size_t index_ = 0;   // characters fed
    std::size_t letters_ = 0; // letters, counted on after a second code for its detail
    bool done_ = false;
};

// The scan's classes of characters, for readers that prepare a text for it.
enum class ScanClass : unsigned char { Base, AmbiguityCode, Skipped, Invalid };

namespace scan_detail {
// The comparisons are exact and case-sensitive (ASCII only, whatever the locale): only
// these characters are accepted.
constexpr ScanClass classify(unsigned char byte) {
    switch (byte) {
    case 'a':
    case 'c':
    case 'g':
    case 't':
    case 'A':
    case 'C':
    case 'G':
    case 'T':
        return ScanClass::Base;
    // The six two-base IUPAC codes: A/C M, A/G R, A/T W, C/G S, C/T Y, G/T K.
    case 'm':
    case 'r':
    case 'w':
    case 's':
    case 'y':
    case 'k':
    case 'M':
    case 'R':
    case 'W':
    case 'S':
    case 'Y':
    case 'K':
        return ScanClass::AmbiguityCode;
    case ' ':
    case '\r':
    case '\n':
    case '\t':
        return ScanClass::Skipped;
    default:
        return byte >= '0' && byte <= '9' ? ScanClass::Skipped : ScanClass::Invalid;
    }
}

// The classes of all 256 byte values, so that a character costs one load, not a switch.
inline constexpr std::array<ScanClass, 256> classes = [] {
    std::array<ScanClass, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        table[byte] = classify(static_cast<unsigned char>(byte));
    }
    return table;
}();
} // namespace scan_detail

constexpr ScanClass scanClassOf(char c) {
    return scan_detail::classes[static_cast<unsigned char>(c)];
}
constexpr bool isBaseLetter(char c) { // a c g t, either case
    return scanClassOf(c) == ScanClass::Base;
}
constexpr bool isAmbiguityCode(char c) { // m r w s y k, either case
    return scanClassOf(c) == ScanClass::AmbiguityCode;
}
constexpr bool isSkippedCharacter(char c) { // digits, space, CR, LF, TAB
    return scanClassOf(c) == ScanClass::Skipped;
}

// How many characters at the start of text are base letters: the run a reader may take
// in one step, the common case of a long sequence.
std::size_t baseLetterRun(std::string_view text);

// How many characters at the start of text are sequence letters (bases and ambiguity
// codes): the run a reader that hands codes on as written takes in one step.
std::size_t sequenceLetterRun(std::string_view text);

// The ambiguity code (upper case) that writes two distinct bases of either case as one
// letter, the way a SNP's alleles are written for the scan; '\0' for any other pair.
char ambiguityCodeOf(char first, char second);

} // namespace zelnor
