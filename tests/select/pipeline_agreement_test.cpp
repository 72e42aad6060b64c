// Whole design runs on random sequences and parameter texts: the report with the
// production search equals the report with the exhaustive reference, byte for byte.
#include "design/pipeline/pipeline_testing.h"
#include "design/report/results_report.h"
#include "design/select/tm_matching.h"
#include "tests/common/random_inputs.h"
#include "tests/oracle/exhaustive_search.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <variant>

namespace zelnor {
namespace {

using test::boxNumber;
using test::Random;
using test::uniformInt;

// 100 to 300 bases each side; the two lengths are drawn first.
std::string randomSource(Random& random) {
    const int left = uniformInt(random, 100, 300);
    const int right = uniformInt(random, 100, 300);
    return test::randomSource(random, left, right);
}

ParameterTexts randomTexts(Random& random) {
    ParameterTexts texts;
    texts.minpl = boxNumber(random, 16, 24, 1);
    texts.maxpl = std::to_string(std::stoi(texts.minpl) + uniformInt(random, 0, 6));
    texts.minfragsize = boxNumber(random, 40, 90, 1);
    texts.maxfragsize = boxNumber(random, 200, 400, 1);
    texts.minfracratio = uniformInt(random, 0, 1) == 0 ? "1" : "1.2";
    texts.maxfracratio = boxNumber(random, 2, 4, 10);
    const int minAnnealing = uniformInt(random, 48, 58);
    texts.minantemp = std::to_string(minAnnealing);
    texts.maxantmep = std::to_string(minAnnealing + uniformInt(random, 2, 15));
    const int minTm = uniformInt(random, 45, 55);
    texts.mintm = std::to_string(minTm);
    texts.maxtm = std::to_string(minTm + uniformInt(random, 8, 25));
    texts.dtm = boxNumber(random, 0, 6, 10);
    texts.cmc = boxNumber(random, 30, 120, 1);
    texts.nop = boxNumber(random, 0, 99, 1);
    return texts;
}

TEST(PipelineAgreementTest, ReportsAreIdenticalWithEitherSearch) {
    int reports = 0;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        Random random(seed);
        const std::string source = randomSource(random);
        const ParameterTexts texts = randomTexts(random);
        const ReportOrWarning fast = designPrimers(source, texts);
        const ReportOrWarning exhaustive = designPrimers(source, texts, &exhaustivePrimerSetSearch);
        ASSERT_EQ(fast, exhaustive) << "seed " << seed;
        reports += fast.kind == ReportOrWarning::Kind::Report && !fast.text.empty() ? 1 : 0;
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
        const ReportOrWarning outcome = designPrimers(source, texts);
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
