// The parameter tables against the files of Debian's primer3 package they were
// transcribed from, and the symmetry the alignment relies on.
#include "design/structure/nearest_neighbour_tables.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace zelnor::nn {
namespace {

// The first folder holding stack.dh wins, so /etc goes before /usr/share when both have it. The
// file is probed rather than the folder, since a folder without the tables is of no use here. An
// empty path means neither was found, which SetUp turns into a skip.
std::filesystem::path primer3Config() {
    for (const char* folder : {"/etc/primer3_config", "/usr/share/primer3/primer3_config"}) {
        if (std::filesystem::exists(std::filesystem::path(folder) / "stack.dh")) {
            return folder;
        }
    }
    return {};
}

// Blank lines are dropped, so one at the end of a file does not upset the line counts or the index
// arithmetic of the tests. A file that cannot be opened gives an empty vector, not an error.
std::vector<std::string> lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            out.push_back(line);
        }
    }
    return out;
}

// Text that does not begin with a number makes std::stod throw, which gtest reports as a failure
// of the test.
double value(const std::string& text) {
    return text == "inf" ? inf : std::stod(text);
}

// A forbidden term has to match exactly; a finite one may differ by 1e-9, room for rounding but
// not for a digit mistyped in the tables. Ours forbidden where the file is finite fails the second
// check.
void expectSame(double ours, const std::string& theirs, const std::string& where) {
    if (theirs == "inf") {
        EXPECT_EQ(ours, inf) << where;
    } else {
        EXPECT_NEAR(ours, std::stod(theirs), 1e-9) << where;
    }
}

// GTEST_SKIP in SetUp keeps the test body from running, so the tests of this fixture can take
// folder_ as set. The symmetry test below is a plain TEST because it needs no files and runs
// without the package.
class Primer3Tables : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = primer3Config();
        if (folder_.empty()) {
            GTEST_SKIP() << "primer3_config (Debian package primer3) is not installed; the "
                            "parameter tables are not compared with its files";
        }
    }
    std::filesystem::path folder_;
};

TEST_F(Primer3Tables, FourBaseTablesEqualTheFiles) {
    struct Table {
        const Step (&table)[4][4][4][4];
        const char* dh;
        const char* ds;
    };
    // Each row ties one of our tables to its enthalpy and entropy files. The file names do not
    // follow one pattern: internalLoopMismatch takes its enthalpies from tstack.dh but its
    // entropies from tstack_tm_inf.ds.
    const Table tables[] = {{stack, "stack.dh", "stack.ds"},
                            {mismatchStack, "stackmm.dh", "stackmm.ds"},
                            {terminalMismatch, "tstack2.dh", "tstack2.ds"},
                            {internalLoopMismatch, "tstack.dh", "tstack_tm_inf.ds"}};
    for (const Table& t : tables) {
        const std::vector<std::string> dh = lines(folder_ / t.dh);
        const std::vector<std::string> ds = lines(folder_ / t.ds);
        // One line for each combination of four bases, 4^4 = 256. ASSERT leaves the test here,
        // before the loop could index past the end of a short file.
        ASSERT_EQ(dh.size(), 256u) << t.dh;
        ASSERT_EQ(ds.size(), 256u) << t.ds;
        for (int i = 0; i < 256; ++i) {
            const Step& step = t.table[i / 64][(i / 16) % 4][(i / 4) % 4][i % 4];
            // A combination the model forbids may carry a finite enthalpy with an
            // infinite entropy in the files; only finite pairs are compared value by value.
            if (value(dh[static_cast<std::size_t>(i)]) != inf &&
                value(ds[static_cast<std::size_t>(i)]) != inf) {
                expectSame(step.dH, dh[static_cast<std::size_t>(i)],
                           std::string(t.dh) + " " + std::to_string(i));
                expectSame(step.dS, ds[static_cast<std::size_t>(i)],
                           std::string(t.ds) + " " + std::to_string(i));
            } else {
                EXPECT_TRUE(step.dH == inf || step.dS == inf) << t.dh << " " << i;
            }
        }
    }
}

TEST_F(Primer3Tables, DanglingEndsLoopsAndSpecialLoopsEqualTheFiles) {
    const std::vector<std::string> dh = lines(folder_ / "dangle.dh");
    const std::vector<std::string> ds = lines(folder_ / "dangle.ds");
    ASSERT_EQ(dh.size(), 128u);
    for (int i = 0; i < 128; ++i) {
        const int x = i % 64;
        const Step& step = (i < 64 ? dangle3 : dangle5)[x / 16][(x / 4) % 4][x % 4];
        if (value(dh[static_cast<std::size_t>(i)]) != inf &&
            value(ds[static_cast<std::size_t>(i)]) != inf) {
            expectSame(step.dH, dh[static_cast<std::size_t>(i)], "dangle " + std::to_string(i));
            expectSame(step.dS, ds[static_cast<std::size_t>(i)], "dangle " + std::to_string(i));
        } else {
            EXPECT_TRUE(step.dH == inf || step.dS == inf) << "dangle " << i;
        }
    }
    const std::vector<std::string> loops = lines(folder_ / "loops.ds");
    ASSERT_EQ(loops.size(), 30u);
    for (int length = 1; length <= 30; ++length) {
        // Line length - 1 of the file describes loops of that length, while loopEntropies is
        // indexed by the length itself. The columns are read as text because a field may be "inf".
        std::istringstream fields(loops[static_cast<std::size_t>(length) - 1]);
        int index = 0;
        std::string internal, bulge, hairpin;
        fields >> index >> internal >> bulge >> hairpin;
        EXPECT_EQ(index, length);
        const LoopEntropies& ours = loopEntropies[length];
        // Lengths 1 and 2 of internal and hairpin loops are forbidden (infinite enthalpy).
        expectSame(ours.internal, length <= 2 ? "inf" : internal,
                   "internal " + std::to_string(length));
        expectSame(ours.bulge, bulge, "bulge " + std::to_string(length));
        expectSame(ours.hairpin, length <= 2 ? "inf" : hairpin,
                   "hairpin " + std::to_string(length));
    }
    // A table and its count travel together, so the count can be held against the number of lines
    // before the rows are compared one by one. Row i of the file must be row i of the table: a
    // different order fails too.
    struct Special {
        const SpecialLoop* table;
        std::size_t count;
        const char* name;
    };
    for (const Special& special : {Special{triloops, triloopCount, "triloop"},
                                   Special{tetraloops, tetraloopCount, "tetraloop"}}) {
        const std::vector<std::string> sdh = lines(folder_ / (std::string(special.name) + ".dh"));
        const std::vector<std::string> sds = lines(folder_ / (std::string(special.name) + ".ds"));
        ASSERT_EQ(sdh.size(), special.count) << special.name;
        for (std::size_t i = 0; i < special.count; ++i) {
            std::istringstream h(sdh[i]);
            std::istringstream s(sds[i]);
            std::string sequence, sequenceS;
            double enthalpy = 0.0, entropy = 0.0;
            h >> sequence >> enthalpy;
            s >> sequenceS >> entropy;
            // The string comparison below is exact, so the file's letters are brought to the lower
            // case the table uses. The cast to unsigned char keeps std::tolower defined for a
            // negative char.
            for (char& base : sequence) {
                base = static_cast<char>(std::tolower(static_cast<unsigned char>(base)));
            }
            EXPECT_EQ(sequence, special.table[i].sequence) << special.name << " " << i;
            EXPECT_EQ(enthalpy, special.table[i].dH) << special.name << " " << i;
            EXPECT_EQ(entropy, special.table[i].dS) << special.name << " " << i;
        }
    }
}

// The alignment reads a Watson-Crick stack from either end of a helix: 5'-ab-3'/3'-cd-5'
// turned round is 5'-dc-3'/3'-ba-5', and both keys must give the same term. (The
// mismatch and terminal mismatch tables are read with one orientation each, as the
// files fill them.)
TEST(NearestNeighbourTables, StacksReadTheSameFromBothEnds) {
    int pairs = 0;
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            for (int c = 0; c < 4; ++c) {
                for (int d = 0; d < 4; ++d) {
                    // For example stack[0][1][3][2] is held against stack[2][3][1][0]: reversing
                    // all four indices is the half turn of the helix.
                    const Step& one = stack[a][b][c][d];
                    const Step& turned = stack[d][c][b][a];
                    EXPECT_EQ(one.dH, turned.dH) << a << b << c << d;
                    EXPECT_EQ(one.dS, turned.dS) << a << b << c << d;
                    // Finite exactly for the 16 Watson-Crick neighbours.
                    const bool watsonCrick = a + c == 3 && b + d == 3;
                    EXPECT_EQ(one.dH != inf, watsonCrick) << a << b << c << d;
                    pairs += watsonCrick ? 1 : 0;
                }
            }
        }
    }
    // Each choice of a and b leaves one c = 3 - a and one d = 3 - b, so 4 * 4 = 16 combinations
    // pair.
    EXPECT_EQ(pairs, 16);
    // Special loops are sorted, as their binary search needs.
    for (std::size_t i = 1; i < tetraloopCount; ++i) {
        // Strictly less, so a sequence entered twice fails as well. The std::string copies make
        // this a comparison of letters, not of pointers.
        EXPECT_LT(std::string(tetraloops[i - 1].sequence), std::string(tetraloops[i].sequence));
    }
    for (std::size_t i = 1; i < triloopCount; ++i) {
        EXPECT_LT(std::string(triloops[i - 1].sequence), std::string(triloops[i].sequence));
    }
}

} // namespace
} // namespace zelnor::nn
