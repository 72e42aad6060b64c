// Generated design inputs: random sequences around one SNP and numbers as box text. The
// generator is mt19937, whose output the standard fixes, so a seed gives the same input on
// every platform.
#pragma once

#include <random>
#include <string>

namespace zelnor::test {

using Random = std::mt19937;

inline int uniformInt(Random& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

// A number from low to high in steps of 1 / tenths, as box text.
inline std::string boxNumber(Random& random, int low, int high, int tenths) {
    const int value = uniformInt(random, low * tenths, high * tenths);
    return tenths == 1 ? std::to_string(value)
                       : std::to_string(value / tenths) + "." + std::to_string(value % tenths);
}

// left + right random bases (mixed case) around one SNP code.
inline std::string randomSource(Random& random, int left, int right) {
    static constexpr char bases[] = "acgtACGT";
    static constexpr char codes[] = "MRWSYKmrwsyk";
    std::string text;
    for (int k = 0; k < left; ++k) {
        text.push_back(bases[uniformInt(random, 0, 7)]);
    }
    text.push_back(codes[uniformInt(random, 0, 11)]);
    for (int k = 0; k < right; ++k) {
        text.push_back(bases[uniformInt(random, 0, 7)]);
    }
    return text;
}

} // namespace zelnor::test
