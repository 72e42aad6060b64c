// The structure alignment against Primer3's ntthal run live on inputs made afresh, and the
// golden file against the installed ntthal. Under the ctest label "ntthal" (ctest --preset
// long): the default run compares with the golden file instead (ntthal_golden_test).
#include "tests/common/test_names.h"
#include "tests/structure/ntthal_comparisons.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace zelnor {
namespace {

using test::ComparisonKind;
using test::StructureInput;

class NtthalOracle : public ::testing::TestWithParam<ComparisonKind> {
protected:
    void SetUp() override {
        if (!test::haveProgram("ntthal")) {
            GTEST_SKIP() << "ntthal (Debian package primer3) is not installed; the structure "
                            "alignment is not compared with it";
        }
    }
};

TEST_P(NtthalOracle, AgreesOnFreshInputs) {
    const ComparisonKind& comparison = GetParam();
    const std::vector<StructureInput> inputs = test::freshInputs(comparison);
    ASSERT_GE(inputs.size(), 300u);
    const auto theirs = test::askNtthal(comparison, inputs);
    ASSERT_TRUE(theirs) << "ntthal output could not be read";
    test::expectAgreement(comparison, inputs, *theirs);
}

// The golden file is still what ntthal answers on its inputs (to its printed digits).
TEST_P(NtthalOracle, GoldenFileIsWhatNtthalAnswers) {
    const ComparisonKind& comparison = GetParam();
    std::vector<StructureInput> inputs;
    std::vector<test::NtthalResult> golden;
    for (const test::GoldenRow& row :
         test::readGolden(std::string(ZELNOR_TEST_DATA_DIR) + "/ntthal_golden.tsv")) {
        if (row.comparison == comparison.name) {
            inputs.push_back(row.input);
            golden.push_back(row.result);
        }
    }
    ASSERT_FALSE(inputs.empty()) << comparison.name << " is not in the golden file";
    const auto theirs = test::askNtthal(comparison, inputs);
    ASSERT_TRUE(theirs) << "ntthal output could not be read";
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string label = inputs[i].first + "," + inputs[i].second;
        EXPECT_EQ((*theirs)[i].found, golden[i].found) << label;
        EXPECT_NEAR((*theirs)[i].dg, golden[i].dg, 1e-5 + 1e-5 * std::abs(golden[i].dg)) << label;
        EXPECT_NEAR((*theirs)[i].tm, golden[i].tm, 1e-5 + 1e-5 * std::abs(golden[i].tm)) << label;
    }
}

INSTANTIATE_TEST_SUITE_P(Comparisons, NtthalOracle, ::testing::ValuesIn(test::comparisonKinds()),
                         test::ByCaseName());

} // namespace
} // namespace zelnor
