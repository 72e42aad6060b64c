// Small independent DNA helpers for the tests (upper case in, upper case out), so that
// the tests never check the engine with its own functions.
#pragma once

#include <cctype>
#include <string>

namespace zelnor::testing {

inline char complementOf(char base) {
    switch (std::toupper(static_cast<unsigned char>(base))) {
    case 'A':
        return 'T';
    case 'C':
        return 'G';
    case 'G':
        return 'C';
    case 'T':
        return 'A';
    default:
        return '?';
    }
}

inline std::string reverseComplementOf(const std::string& text) {
    std::string out(text.rbegin(), text.rend());
    for (char& c : out) {
        c = complementOf(c);
    }
    return out;
}

} // namespace zelnor::testing
