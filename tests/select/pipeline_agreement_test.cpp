// Whole design runs on random sequences and parameter texts: the report with the
// production search equals the report with the exhaustive reference, byte for byte.
#include "design/pipeline/pipeline.h"
#include "tests/oracle/exhaustive_search.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace zelnor {
namespace {

using Random = std::mt19937;

int uniformInt(Random& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

std::string number(Random& random, int low, int high, int tenths) {
    const int value = uniformInt(random, low * tenths, high * tenths);
    return tenths == 1 ? std::to_string(value)
                       : std::to_string(value / tenths) + "." + std::to_string(value % tenths);
}

std::string randomSource(Random& random) {
    static constexpr char bases[] = "acgtACGT";
    static constexpr char codes[] = "MRWSYKmrwsyk";
    std::string text;
    const int left = uniformInt(random, 100, 300);
    const int right = uniformInt(random, 100, 300);
    for (int k = 0; k < left; ++k) {
        text.push_back(bases[uniformInt(random, 0, 7)]);
    }
    text.push_back(codes[uniformInt(random, 0, 11)]);
    for (int k = 0; k < right; ++k) {
        text.push_back(bases[uniformInt(random, 0, 7)]);
    }
    return text;
}

ParameterTexts randomTexts(Random& random) {
    ParameterTexts texts;
    texts.minpl = number(random, 16, 24, 1);
    texts.maxpl = std::to_string(std::stoi(texts.minpl) + uniformInt(random, 0, 6));
    texts.minfragsize = number(random, 40, 90, 1);
    texts.maxfragsize = number(random, 200, 400, 1);
    texts.minfracratio = uniformInt(random, 0, 1) == 0 ? "1" : "1.2";
    texts.maxfracratio = number(random, 2, 4, 10);
    const int minAnnealing = uniformInt(random, 48, 58);
    texts.minantemp = std::to_string(minAnnealing);
    texts.maxantmep = std::to_string(minAnnealing + uniformInt(random, 2, 15));
    const int minTm = uniformInt(random, 45, 55);
    texts.mintm = std::to_string(minTm);
    texts.maxtm = std::to_string(minTm + uniformInt(random, 8, 25));
    texts.dtm = number(random, 0, 6, 10);
    texts.cmc = number(random, 30, 120, 1);
    texts.nop = number(random, 0, 99, 1);
    return texts;
}

TEST(PipelineAgreementTest, ReportsAreIdenticalWithEitherSearch) {
    int reports = 0;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        Random random(seed);
        const std::string source = randomSource(random);
        const ParameterTexts texts = randomTexts(random);
        const DesignOutcome fast = designPrimers(source, texts);
        const DesignOutcome exhaustive = designPrimers(source, texts, &exhaustivePrimerSetSearch);
        ASSERT_EQ(fast, exhaustive) << "seed " << seed;
        reports += fast.kind == DesignOutcome::Kind::Report && !fast.text.empty() ? 1 : 0;
    }
    // Most generated runs must reach a non-empty report for the comparison to mean much.
    EXPECT_GT(reports, 30);
}

} // namespace
} // namespace zelnor
