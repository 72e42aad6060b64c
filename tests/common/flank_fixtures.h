// Small helpers shared by the tests of the primer and product stages.
#pragma once

#include "design/core/records.h"

#include <cstdint>
#include <random>
#include <string>

namespace zelnor::test {

// A reproducible lower-case flank of the given length (mt19937 output is fixed by the
// standard, so the text is the same on every platform).
inline std::string randomFlank(std::size_t length, std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::string flank(length, 'a');
    for (char& base : flank) {
        base = "acgt"[generator() % 4];
    }
    return flank;
}

inline SnpFlanks makeFlanks(std::string left, std::string right) {
    SnpFlanks flanks;
    flanks.leftLength = static_cast<int>(left.size());
    flanks.rightLength = static_cast<int>(right.size());
    flanks.leftFlank = std::move(left);
    flanks.rightFlank = std::move(right);
    return flanks;
}

inline DesignParameters lengthParameters(int minpl, int maxpl, int minfragsize = 70) {
    DesignParameters parameters;
    parameters.minpl = static_cast<std::int16_t>(minpl);
    parameters.maxpl = static_cast<std::int16_t>(maxpl);
    parameters.minfragsize = static_cast<std::int16_t>(minfragsize);
    return parameters;
}

// Reverse complement of a lower-case top-strand stretch, written without the code under
// test.
inline std::string reverseComplement(const std::string& top) {
    std::string out;
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        switch (*it) {
        case 'a':
            out += 't';
            break;
        case 'c':
            out += 'g';
            break;
        case 'g':
            out += 'c';
            break;
        case 't':
            out += 'a';
            break;
        default:
            out += '?';
        }
    }
    return out;
}

} // namespace zelnor::test
