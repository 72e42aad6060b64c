// Generated parameter texts for the explanation tests: drawn around the defaults, with
// some windows drawn narrow so that many runs find nothing.
#pragma once

#include "design/core/records.h"
#include "tests/common/random_inputs.h"

#include <random>
#include <string>

namespace zelnor::test {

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
