// Whole design runs on random sequences and parameter texts: the report with the
// production search equals the report with the exhaustive reference, byte for byte.
#include "design/pipeline/pipeline.h"
#include "design/report/results_report.h"
#include "design/select/tm_matching.h"
#include "tests/oracle/exhaustive_search.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <variant>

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

// The pipeline keeps only the products that can still be part of a set; the exhaustive
// search over every pair of compatible Tm must report exactly the same sets. The ratio
// window and dtm are drawn narrow as well, where most sizes and outer primers have no
// partner and the filter drops most of both tables.
TEST(PipelineAgreementTest, SetCandidateTablesReportWhatAllPairsReport) {
    int reports = 0;
    int dropped = 0;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        Random random(seed);
        const std::string source = randomSource(random);
        ParameterTexts texts = randomTexts(random);
        switch (seed % 3) {
        case 0: { // a narrow ratio window
            const int low = uniformInt(random, 1000, 2900);
            texts.minfracratio =
                std::to_string(low / 1000) + "." + std::to_string(1000 + low % 1000).substr(1);
            const int high = low + uniformInt(random, 1, 60);
            texts.maxfracratio =
                std::to_string(high / 1000) + "." + std::to_string(1000 + high % 1000).substr(1);
            break;
        }
        case 1: // outer primers must nearly match in Tm
            texts.dtm = uniformInt(random, 0, 1) == 0 ? "0" : "0.3";
            break;
        default:
            break;
        }
        auto prepared = prepareDesign(source, texts);
        if (!std::holds_alternative<PreparedDesign>(prepared)) {
            continue;
        }
        PreparedDesign& design = std::get<PreparedDesign>(prepared);
        DesignWorkspace allPairs = design.workspace;
        TmMatching(allPairs, design.parameters, design.flanks, ProductTables::AllPairs);
        exhaustivePrimerSetSearch(allPairs, design.parameters);
        const std::string expected = ResultsReport(allPairs, design.parameters);
        const DesignOutcome outcome = designPrimers(source, texts);
        ASSERT_EQ(outcome.text, expected) << "seed " << seed;
        reports += expected.empty() ? 0 : 1;
        dropped +=
            design.workspace.innerReverseProducts.size() +
                        design.workspace.innerForwardProducts.size() <
                    allPairs.innerReverseProducts.size() + allPairs.innerForwardProducts.size()
                ? 1
                : 0;
    }
    EXPECT_GT(reports, 30);
    EXPECT_GT(dropped, 100);
}

} // namespace
} // namespace zelnor
