// Generated test inputs: uniform numbers from any standard engine, random sequences
// around one SNP and numbers as box text. A seed gives the same inputs wherever the
// standard library is the same (the engines' output is fixed, the distributions' is not).
#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace zelnor::test {

using Random = std::mt19937;

// From low to high, both included.
template <class Engine> int uniformInt(Engine& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

// From low up to, not including, high.
template <class Engine> double uniformReal(Engine& random, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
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

// n bases drawn from ACGT by a Mersenne twister seeded with `seed` (the raw draws, so the
// same seed gives the same genome on every standard library).
inline std::string randomBases(std::size_t n, unsigned seed) {
    Random random(seed);
    std::string out(n, 'A');
    for (char& c : out) {
        c = "ACGT"[random() % 4];
    }
    return out;
}

// A 300 + R + 300 record from a fixed linear congruential sequence (the constants of the
// C standard's example rand()), the same on every platform.
inline std::string generatedRecord(unsigned seed) {
    std::string source;
    unsigned state = seed;
    for (int i = 0; i < 601; ++i) {
        state = state * 1103515245u + 12345u;
        source += i == 300 ? 'R' : "ACGT"[(state >> 16) % 4];
    }
    return source;
}

} // namespace zelnor::test
