// Generated design inputs for the explanation tests: random sequences around one SNP and
// parameter texts drawn around the defaults, with some windows drawn narrow so that many
// runs find nothing.
#pragma once

#include "design/core/records.h"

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

// Parameter texts that pass the checks: the defaults, with now and then one window (or
// a few) drawn at random and often narrow.
inline ParameterTexts randomTexts(Random& random) {
    ParameterTexts texts;
    const auto sometimes = [&] { return uniformInt(random, 0, 5) == 0; };
    if (sometimes()) {
        const int minpl = uniformInt(random, 12, 26);
        texts.minpl = std::to_string(minpl);
        texts.maxpl = std::to_string(minpl + uniformInt(random, 0, 6));
    }
    if (sometimes()) {
        const int minfragsize = uniformInt(random, 40, 120);
        texts.minfragsize = std::to_string(minfragsize);
        texts.maxfragsize = std::to_string(minfragsize + uniformInt(random, 0, 200));
    }
    if (sometimes()) {
        const int minRatio = uniformInt(random, 9, 25);
        texts.minfracratio = std::to_string(minRatio / 10) + "." + std::to_string(minRatio % 10);
        const int maxRatio = minRatio + uniformInt(random, 0, 12);
        texts.maxfracratio = std::to_string(maxRatio / 10) + "." + std::to_string(maxRatio % 10);
    }
    if (sometimes()) {
        const int minAnnealing = uniformInt(random, 50, 68);
        texts.minantemp = std::to_string(minAnnealing);
        texts.maxantmep = std::to_string(minAnnealing + uniformInt(random, 0, 6));
    }
    if (sometimes()) {
        const int minTm = uniformInt(random, 45, 66);
        texts.mintm = std::to_string(minTm);
        texts.maxtm = std::to_string(minTm + uniformInt(random, 0, 12));
    }
    if (sometimes()) {
        texts.dtm = boxNumber(random, 0, 2, 10);
    }
    texts.cmc = boxNumber(random, 30, 120, 1);
    texts.nop = boxNumber(random, 1, 30, 1);
    return texts;
}

} // namespace zelnor::test
