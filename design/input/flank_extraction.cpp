#include "design/input/flank_extraction.h"

#include "design/core/messages.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace zelnor {

namespace {

// The lower-case base of a text character, or '\0' for a character that is passed over
// (digits, spaces, line breaks, tabs).
char baseOf(char c) {
    switch (c) {
    case 'a':
    case 'A':
        return 'a';
    case 'c':
    case 'C':
        return 'c';
    case 'g':
    case 'G':
        return 'g';
    case 't':
    case 'T':
        return 't';
    default:
        return '\0';
    }
}

// min(maxfragsize, available) as int; never below zero so that a flank always holds
// exactly its length in bases.
int flankLength(std::size_t available, int maxfragsize) {
    if (maxfragsize <= 0) {
        return 0;
    }
    return static_cast<int>(std::min(available, static_cast<std::size_t>(maxfragsize)));
}

} // namespace

StageResult<SnpFlanks> FlankExtraction(std::string_view source, const SequenceScan& scan,
                                       const DesignParameters& parameters) {
    const std::size_t letterPos = scan.snpSite.letterPos;
    const std::size_t lettersBefore = letterPos > 0 ? letterPos - 1 : 0;
    const std::size_t lettersAfter =
        scan.letterCount > letterPos ? scan.letterCount - letterPos : 0;

    SnpFlanks flanks;
    flanks.leftLength = flankLength(lettersBefore, parameters.maxfragsize);
    flanks.rightLength = flankLength(lettersAfter, parameters.maxfragsize);

    // The left side is held against the minimum product size only, the right side also
    // against the minimum primer length.
    const auto tooShort = [](const char* side, int found, int needed) {
        Warning warning{std::string(messages::addMoreNucleotides), RefusalKind::FlanksTooShort, {}};
        warning.detail.side = side;
        warning.detail.basesFound = found;
        warning.detail.basesNeeded = needed;
        return warning;
    };
    if (flanks.leftLength < parameters.minfragsize) {
        return tooShort("left", flanks.leftLength, parameters.minfragsize);
    }
    if (parameters.minpl > flanks.rightLength || flanks.rightLength < parameters.minfragsize) {
        return tooShort("right", flanks.rightLength,
                        std::max<int>(parameters.minpl, parameters.minfragsize));
    }

    // textIndex is 1-based: the SNP is source[snpIndex]. Clamped so that a scan of
    // another text can never make the walks read outside this one.
    const std::size_t textIndex =
        std::clamp<std::size_t>(scan.snpSite.textIndex, 1, source.size() + 1);
    const std::size_t snpIndex = textIndex - 1;

    // Left walk: leftwards from the SNP, collected in reverse and turned round at the end.
    flanks.leftFlank.reserve(static_cast<std::size_t>(flanks.leftLength));
    int countdown = flanks.leftLength;
    for (std::size_t i = snpIndex; i > 0 && countdown > 0; --i) {
        if (const char base = baseOf(source[i - 1])) {
            flanks.leftFlank.push_back(base);
            --countdown;
        }
    }
    std::reverse(flanks.leftFlank.begin(), flanks.leftFlank.end());

    // Right walk: rightwards from the SNP.
    flanks.rightFlank.reserve(static_cast<std::size_t>(flanks.rightLength));
    countdown = flanks.rightLength;
    for (std::size_t i = snpIndex + 1; i < source.size() && countdown > 0; ++i) {
        if (const char base = baseOf(source[i])) {
            flanks.rightFlank.push_back(base);
            --countdown;
        }
    }
    return flanks;
}

} // namespace zelnor
