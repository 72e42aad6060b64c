// Checks PrimerTm against a table computed by an independent implementation of the same
// model (primer3's oligotm; see scripts/make-oligotm-golden.py).
#include "design/thermo/primer_tm.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace zelnor {
namespace {

TEST(PrimerTmGolden, MatchesIndependentTableWithinOneTenThousandthDegree) {
    const std::string path = std::string(ZELNOR_TEST_DATA_DIR) + "/oligotm_golden.tsv";
    std::ifstream in(path);
    // Fatal, so a table that cannot be opened is reported by its path and not as a count of zero
    // rows.
    ASSERT_TRUE(in) << "cannot open " << path;
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string sequence;
        int strandConcentration = 0;
        int cationConcentration = 0;
        double expected = 0.0;
        // The columns are sequence, strand concentration in nM, cation concentration in mM and
        // expected Tm. A row that does not parse ends the test here, so later rows are not
        // compared.
        ASSERT_TRUE(fields >> sequence >> strandConcentration >> cationConcentration >> expected)
            << "malformed row: " << line;
        EXPECT_NEAR(PrimerTm(sequence, strandConcentration, cationConcentration), expected, 1e-4)
            << sequence << " C " << strandConcentration << " nM, cmc " << cationConcentration
            << " mM";
        ++rows;
    }
    // A table of comments and blank lines alone would otherwise pass without a comparison.
    EXPECT_GT(rows, 0) << "no rows in " << path;
}

} // namespace
} // namespace zelnor
