// PrimerTmWithDivalent: Mg2+ and dNTPs through the monovalent equivalent, against
// primer3's oligotm (a stored table, and the installed program when there is one).
#include "design/thermo/primer_tm.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelnor {
namespace {

// One row of the oligotm table. goldenCases reads the fields in this order, so it must match the
// columns of the file.
struct DivalentCase {
    std::string sequence;
    int strandConcentration = 0; // nM
    int cationConcentration = 0; // mM
    double mg = 0.0;             // mM
    double dntp = 0.0;           // mM
    double expected = 0.0;       // degrees C
};

// A file that cannot be opened gives an empty list and no failure here, so callers check the size
// before they loop. A malformed row is reported with ADD_FAILURE, because the fatal ASSERT macros
// cannot be used in a function that returns a value, and reading goes on with the next row.
std::vector<DivalentCase> goldenCases() {
    const std::string path = std::string(ZELNOR_TEST_DATA_DIR) + "/oligotm_mg_golden.tsv";
    std::ifstream in(path);
    std::vector<DivalentCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        DivalentCase row;
        // The chain stops at the first field that does not parse and the stream then tests false,
        // so a row is kept only when six fields were read; text after the sixth is not looked at.
        if (fields >> row.sequence >> row.strandConcentration >> row.cationConcentration >>
            row.mg >> row.dntp >> row.expected) {
            cases.push_back(row);
        } else {
            ADD_FAILURE() << "malformed row: " << line;
        }
    }
    return cases;
}

TEST(PrimerTmWithDivalent, MatchesOligotmTableWithinFiveHundredthsOfADegree) {
    const std::vector<DivalentCase> cases = goldenCases();
    // Fatal, since with an empty table the loop below would pass without comparing anything.
    ASSERT_GT(cases.size(), 100u) << "no rows in oligotm_mg_golden.tsv";
    double worst = 0.0;
    for (const DivalentCase& row : cases) {
        const double tm = PrimerTmWithDivalent(row.sequence, row.strandConcentration,
                                               row.cationConcentration, row.mg, row.dntp);
        EXPECT_NEAR(tm, row.expected, 0.05)
            << row.sequence << " mg " << row.mg << " dntp " << row.dntp;
        worst = std::max(worst, std::abs(tm - row.expected));
    }
    std::printf("oligotm table: %zu primers, largest difference %.6f degC\n", cases.size(), worst);
}

// The installed oligotm on the same inputs, so that a change of the program's model
// shows here and not only when the table is regenerated.
TEST(PrimerTmWithDivalent, MatchesInstalledOligotm) {
    if (std::system("command -v oligotm >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "oligotm (Debian package primer3) is not installed; the Mg2+/dNTP "
                        "Tm is not compared with it";
    }
    const std::vector<DivalentCase> cases = goldenCases();
    ASSERT_FALSE(cases.empty());
    double worst = 0.0;
    // Starts one process per compared row, so a third of the table is taken: indexes 0, 3, 6 and
    // so on.
    for (std::size_t i = 0; i < cases.size(); i += 3) {
        const DivalentCase& row = cases[i];
        char command[512];
        // The strand concentration is doubled for oligotm: a row with 200 nM is passed as -d 400.
        // The cation concentration goes to -mv unchanged.
        std::snprintf(command, sizeof command,
                      "oligotm -tp 1 -sc 1 -dv %g -n %g -d %d -mv %d %s 2>/dev/null", row.mg,
                      row.dntp, 2 * row.strandConcentration, row.cationConcentration,
                      row.sequence.c_str());
        FILE* pipe = ::popen(command, "r");
        ASSERT_NE(pipe, nullptr);
        double theirs = 0.0;
        // The count is kept and checked after pclose, because a failing ASSERT returns from the
        // test at once and would leave the pipe open.
        const int read = std::fscanf(pipe, "%lf", &theirs);
        ::pclose(pipe);
        ASSERT_EQ(read, 1) << command;
        const double ours = PrimerTmWithDivalent(row.sequence, row.strandConcentration,
                                                 row.cationConcentration, row.mg, row.dntp);
        EXPECT_NEAR(ours, theirs, 0.05) << command;
        worst = std::max(worst, std::abs(ours - theirs));
    }
    std::printf("installed oligotm: largest difference %.6f degC\n", worst);
}

TEST(PrimerTmWithDivalent, WithoutMagnesiumIsExactlyPrimerTm) {
    const std::vector<std::string> primers = {
        "cagtcgatcgatgctagctaga",     "atgtctacgagtagaggtcgattcg", "gc", "a", "",
        "tagttggagaaggagattaagaaccat"};
    for (const std::string& primer : primers) {
        for (const int cmc : {1, 50, 1000}) {
            for (const int c : {50, 200, 5000}) {
                // Compared for equality, not within a tolerance: without Mg2+ the equivalent must
                // be the cation concentration itself. NaN is unequal to itself, so this also rules
                // out NaN for the empty and one-base primers.
                EXPECT_EQ(PrimerTmWithDivalent(primer, c, cmc, 0.0, 0.0), PrimerTm(primer, c, cmc))
                    << primer << " C " << c << " cmc " << cmc;
                // dNTPs without Mg2+ change nothing either.
                EXPECT_EQ(PrimerTmWithDivalent(primer, c, cmc, 0.0, 0.8), PrimerTm(primer, c, cmc));
            }
        }
    }
}

// The expected values follow sodium + 120 * sqrt(mg - dntp) in mM, with the difference held at
// zero when the dNTPs match or exceed the Mg2+. For 50, 1.5 and 0.8, 0.7 mM is free, its root is
// about 0.837, and the result is about 150.4 mM.
TEST(MonovalentEquivalent, FreeMagnesiumOnly) {
    struct Case {
        double sodium, mg, dntp, expected;
    };
    const Case cases[] = {
        {50.0, 0.0, 0.0, 50.0},
        {50.0, 1.5, 0.0, 50.0 + 120.0 * std::sqrt(1.5)},
        {50.0, 1.5, 0.8, 50.0 + 120.0 * std::sqrt(0.7)},
        {50.0, 0.8, 0.8, 50.0}, // every Mg2+ bound by a dNTP
        {50.0, 0.5, 2.0, 50.0}, // more dNTP than Mg2+
        {0.0, 4.0, 0.0, 240.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(monovalentEquivalent(c.sodium, c.mg, c.dntp), c.expected)
            << c.sodium << " " << c.mg << " " << c.dntp;
    }
    EXPECT_THROW(monovalentEquivalent(50.0, -1.0, 0.0), std::invalid_argument);
    EXPECT_THROW(monovalentEquivalent(50.0, 1.0, -0.1), std::invalid_argument);
    EXPECT_THROW(monovalentEquivalent(-5.0, 1.0, 0.0), std::invalid_argument);
    // NaN compares false with every number, so a check written as mg < 0 alone would let it
    // through.
    EXPECT_THROW(monovalentEquivalent(50.0, std::nan(""), 0.0), std::invalid_argument);
}

TEST(PrimerTmWithDivalent, MagnesiumRaisesTheTmAsInAUsualBuffer) {
    // 1.5 mM Mg2+ with 0.8 mM dNTP at 50 mM K+: about 5.4 degC above the Mg2+-free Tm for
    // the worked example (oligotm: 61.497 against 56.065).
    const std::string primer = "cagtcgatcgatgctagctaga";
    EXPECT_NEAR(PrimerTmWithDivalent(primer, 200, 50, 1.5, 0.8) - PrimerTm(primer, 200, 50), 5.43,
                0.02);
}

} // namespace
} // namespace zelnor
