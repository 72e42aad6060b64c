// The structure alignment against ntthal's answers kept in tests/data/ntthal_golden.tsv
// (written by build/test-bin/make_ntthal_golden): the same comparisons and the same
// agreement as the live run, without running ntthal.
#include "tests/common/test_names.h"
#include "tests/structure/ntthal_comparisons.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelnor {
namespace {

using test::ComparisonKind;

const std::vector<test::GoldenRow>& goldenRows() {
    static const std::vector<test::GoldenRow> rows =
        test::readGolden(std::string(ZELNOR_TEST_DATA_DIR) + "/ntthal_golden.tsv");
    return rows;
}

class NtthalGolden : public ::testing::TestWithParam<ComparisonKind> {};

TEST_P(NtthalGolden, AgreesWithNtthalsAnswers) {
    const ComparisonKind& comparison = GetParam();
    std::vector<test::StructureInput> inputs;
    std::vector<test::NtthalResult> theirs;
    for (const test::GoldenRow& row : goldenRows()) {
        if (row.comparison == comparison.name) {
            inputs.push_back(row.input);
            theirs.push_back(row.result);
        }
    }
    ASSERT_GE(inputs.size(), 300u) << comparison.name << " has too few rows in the golden file";
    test::expectAgreement(comparison, inputs, theirs);
}

INSTANTIATE_TEST_SUITE_P(Comparisons, NtthalGolden, ::testing::ValuesIn(test::comparisonKinds()),
                         test::ByCaseName());

} // namespace
} // namespace zelnor
