// Why a checking stage refused the input, as data.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zelnor {

// Why a checking stage refused the input. The text shown to the user is looked up from
// the kind (messages::warningText); the detail says what exactly was refused.
enum class RefusalKind {
    None,
    InvalidSequence, // a character that is not a base, a code or a skipped character
    NoSnp,           // no ambiguity code in the sequence
    MoreThanOneSnp,  // a second ambiguity code
    InvalidRange,    // a parameter box that is not numeric or out of its range
    FlanksTooShort,  // fewer bases on a side of the SNP than the design needs
};

// What exactly was refused; only the fields of the refusal's kind are set.
struct RefusalDetail {
    // InvalidSequence: the character and its 1-based index in the raw text.
    // MoreThanOneSnp: the first two codes found and the index of the second.
    char character = '\0';
    std::size_t textIndex = 0;
    std::vector<std::size_t> snpPositions; // MoreThanOneSnp: letter positions of the codes found
    bool moreSnpCodes = false; // MoreThanOneSnp: more codes follow those of snpPositions
    // InvalidRange: the box (its option name without dashes), its text, and the rule it broke.
    std::string box;
    std::string boxText;
    std::string rule;
    // FlanksTooShort: the side ("left" or "right"), the bases it has and the bases needed.
    std::string side;
    long basesFound = 0;
    long basesNeeded = 0;
    // A detail already put into words by whoever refused (an input reader, say); when
    // set it is the whole detail.
    std::string text;
    bool operator==(const RefusalDetail&) const = default;
};

} // namespace zelnor
