#include "design/input/sequence_scan.h"

#include "design/core/messages.h"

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

} // namespace

StageResult<SequenceScan> SourceSequenceScan(std::string_view source) {
    SequenceScan scan;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        switch (classify(c)) {
        case CharClass::Invalid:
            return Warning{std::string(messages::invalidInputSequence)};
        case CharClass::Base:
            ++scan.letterCount;
            break;
        case CharClass::AmbiguityCode:
            ++scan.letterCount;
            if (scan.snpSite.letterPos != 0) {
                return Warning{std::string(messages::moreThanOneSnp)};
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
        return Warning{std::string(messages::addOneSnp)};
    }
    return scan;
}

} // namespace zelnor
