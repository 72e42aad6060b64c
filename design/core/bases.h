// The rules of single bases every stage shares: case, complement, G/C.
//
// The case rules touch only the ASCII letters, whatever the C library's locale says (the
// window sets one from the environment), so a record designs the same everywhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelnor {

// A-Z to a-z; every other byte stays as it is.
constexpr char lowerBase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// a-z to A-Z; every other byte stays as it is.
constexpr char upperBase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = lowerBase(c);
    }
    return out;
}

inline std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = upperBase(c);
    }
    return out;
}

// The base complement of a, c, g, t in either case, in lower case; '\0' for anything else
// (the caller then adds nothing).
constexpr char complementBase(char base) {
    switch (lowerBase(base)) {
    case 'a':
        return 't';
    case 't':
        return 'a';
    case 'c':
        return 'g';
    case 'g':
        return 'c';
    default:
        return '\0';
    }
}

// The complement of a lower-case a, c, g, t; any other character stands for itself (so a
// malformed primer's base is printed as it is, not dropped).
constexpr char complementOrSame(char base) {
    switch (base) {
    case 'a':
        return 't';
    case 'c':
        return 'g';
    case 'g':
        return 'c';
    case 't':
        return 'a';
    default:
        return base;
    }
}

// The complement of a, c, g, t in either case, in lower case; 'n' for anything else (a
// position of the strand that pairs with nothing).
constexpr char complementOrN(char base) {
    const char complement = complementBase(base);
    return complement == '\0' ? 'n' : complement;
}

// The strand that pairs with text, 5' to 3', by complementOrN.
inline std::string reverseComplementOrN(std::string_view text) {
    std::string out(text.size(), 'n');
    for (std::size_t k = 0; k < text.size(); ++k) {
        out[text.size() - 1 - k] = complementOrN(text[k]);
    }
    return out;
}

// The reverse complement of a lower-case text, by complementOrSame.
inline std::string reverseComplement(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        out += complementOrSame(*it);
    }
    return out;
}

// A G or C of the design's lower-case texts (primers and flanks are lower case from the
// flank extraction on); the product Tm counts these.
constexpr bool isGc(char base) {
    return base == 'g' || base == 'c';
}

inline int countGc(std::string_view text) {
    int count = 0;
    for (const char base : text) {
        count += isGc(base) ? 1 : 0;
    }
    return count;
}

} // namespace zelnor
