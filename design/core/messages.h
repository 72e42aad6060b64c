// The texts the system shows the user, exactly as they stand.
#pragma once

#include "design/core/refusal.h"

#include <string_view>

namespace zelnor::messages {

// Two Warning objects compare equal when their texts do, so each refusal needs its own wording:
// kinds sharing one text could no longer be told apart that way.
inline constexpr std::string_view invalidInputSequence = "Invalid input sequence.";
inline constexpr std::string_view moreThanOneSnp = "Source sequence has more than one SNP.";
inline constexpr std::string_view addOneSnp = "Please add one SNP at source sequence.";
inline constexpr std::string_view invalidRange = "The input range is invalid.";
inline constexpr std::string_view addMoreNucleotides =
    "Please add more nucleotides at SNP flanking regions.";
// No RefusalKind maps to this text, since a run that finds no set ends as a report with empty text
// rather than as a warning.
inline constexpr std::string_view notFound = "Not found! Please change the input ranges.";

inline constexpr std::string_view windowTitle = "Zelnor PCR Primer Designer";
inline constexpr std::string_view warningTitle = "Warning!";
// The pieces join into one string without line breaks, so the space closing each of the first two
// keeps the words apart.
inline constexpr std::string_view confirmation =
    "Large sequences may take several minutes. Please do not turn off your computer. The "
    "program will be closed during this operation and results will be automatically shown "
    "after calculations.";

// The warning the user sees for a kind of refusal; empty for RefusalKind::None.
constexpr std::string_view warningText(RefusalKind kind) {
    // Without a default case, a compiler that checks enum switches can point out a new kind that
    // has no text yet.
    switch (kind) {
    case RefusalKind::InvalidSequence:
        return invalidInputSequence;
    case RefusalKind::NoSnp:
        return addOneSnp;
    case RefusalKind::MoreThanOneSnp:
        return moreThanOneSnp;
    case RefusalKind::InvalidRange:
        return invalidRange;
    case RefusalKind::FlanksTooShort:
        return addMoreNucleotides;
    case RefusalKind::None:
        break;
    }
    return {};
}

} // namespace zelnor::messages
