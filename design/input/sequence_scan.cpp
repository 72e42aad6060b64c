#include "design/input/sequence_scan.h"

#include "design/core/messages.h"

#include <vector>

namespace zelnor {

namespace {

enum class CharClass { Base, AmbiguityCode, Skipped, Invalid };

// The comparisons are exact and case-sensitive: only these characters are accepted.
CharClass classify(char c) {
    switch (c) {
    case 'a':
    case 'c':
    case 'g':
    case 't':
    case 'A':
    case 'C':
    case 'G':
    case 'T':
        return CharClass::Base;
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
        return CharClass::AmbiguityCode;
    case ' ':
    case '\r':
    case '\n':
    case '\t':
        return CharClass::Skipped;
    default:
        return (c >= '0' && c <= '9') ? CharClass::Skipped : CharClass::Invalid;
    }
}

// The warning for a second code at index `second`; the detail lists the letter
// positions of every code up to the end of the text or its first invalid character.
Warning moreThanOneSnp(std::string_view source, const SequenceScan& scan, std::size_t second) {
    Warning warning{std::string(messages::moreThanOneSnp), RefusalKind::MoreThanOneSnp, {}};
    warning.detail.character = source[second];
    warning.detail.textIndex = second + 1;
    std::vector<std::size_t>& positions = warning.detail.snpPositions;
    positions.push_back(scan.snpSite.letterPos);
    std::size_t letters = scan.letterCount;
    positions.push_back(letters);
    for (std::size_t i = second + 1; i < source.size(); ++i) {
        const CharClass kind = classify(source[i]);
        if (kind == CharClass::Invalid) {
            break;
        }
        if (kind == CharClass::Base || kind == CharClass::AmbiguityCode) {
            ++letters;
        }
        if (kind == CharClass::AmbiguityCode) {
            positions.push_back(letters);
        }
    }
    return warning;
}

} // namespace

bool isBaseLetter(char c) {
    return classify(c) == CharClass::Base;
}

bool isAmbiguityCode(char c) {
    return classify(c) == CharClass::AmbiguityCode;
}

bool isSkippedCharacter(char c) {
    return classify(c) == CharClass::Skipped;
}

StageResult<SequenceScan> SourceSequenceScan(std::string_view source) {
    SequenceScan scan;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        switch (classify(c)) {
        case CharClass::Invalid: {
            Warning warning{std::string(messages::invalidInputSequence),
                            RefusalKind::InvalidSequence, {}};
            warning.detail.character = c;
            warning.detail.textIndex = i + 1;
            return warning;
        }
        case CharClass::Base:
            ++scan.letterCount;
            break;
        case CharClass::AmbiguityCode:
            ++scan.letterCount;
            if (scan.snpSite.letterPos != 0) {
                return moreThanOneSnp(source, scan, i);
            }
            scan.snpSite.code = c;
            scan.snpSite.textIndex = i + 1;
            scan.snpSite.letterPos = scan.letterCount;
            break;
        case CharClass::Skipped:
            break;
        }
    }
    if (scan.snpSite.letterPos == 0) {
        return Warning{std::string(messages::addOneSnp), RefusalKind::NoSnp, {}};
    }
    return scan;
}

} // namespace zelnor
