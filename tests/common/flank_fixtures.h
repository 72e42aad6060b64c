// Small helpers shared by the tests of the primer and product stages.
#pragma once

#include "design/core/records.h"
#include "design/core/workspace.h"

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

// Lists a forward outer primer that reads `text`: the text goes to the end of the
// workspace's forward outer bases and, unchanged, of its mismatch string, so the primer
// reads back exactly as given.
inline void addOuterForward(DesignWorkspace& ws, const std::string& text, double tm) {
    ws.outerForwardBases += text;
    ws.outerForwardMismatch += text;
    const int length = static_cast<int>(text.size());
    ws.outerForwardPrimers.push_back(
        {static_cast<int>(ws.outerForwardBases.size()) + 1, length, tm});
}

// The same for a reverse outer primer; its text goes in front of the reverse outer bases,
// which leaves the places of the primers listed before it unchanged.
inline void addOuterReverse(DesignWorkspace& ws, const std::string& text, double tm) {
    const int snpGap = static_cast<int>(ws.outerReverseBases.size());
    ws.outerReverseBases.insert(0, text);
    ws.outerReverseMismatch.insert(0, text);
    ws.outerReversePrimers.push_back({snpGap, static_cast<int>(text.size()), tm});
}

} // namespace zelnor::test
