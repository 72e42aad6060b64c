/*
 * Checks that PrimerTmTables gives inner and outer primers their melting temperatures, with direct
 * PrimerTm calls as the reference. A small workspace is built, the function fills it in place, and
 * the results are read from two places: inner values from vectors parallel to the primer lists,
 * outer values from the tm field of the entries themselves. Further tests change one concentration
 * at a time to see which primers respond, and cover empty lists and a longer list of inner
 * primers.
 */
#include "design/thermo/primer_tm.h"
#include "design/thermo/primer_tm_tables.h"
#include "tests/common/flank_fixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelnor {
namespace {

// Tests refer to these primers by index, so the order must hold: outer forward 1 lies below the 50
// to 65 degree window and 2 above it. Both inner lists have three entries, which lets one loop
// index them together.
DesignWorkspace sampleWorkspace() {
    DesignWorkspace ws;
    ws.innerForwardPrimers = {"gcatgcatgcatgcatgcatgc", "agcatgcatgcatgcatgcatgc",
                              "tagcatgcatgcatgcatgcatgc"};
    ws.innerReversePrimers = {"ttacggatcgatcgttagcaat", "cttacggatcgatcgttagcaat",
                              "acttacggatcgatcgttagcaat"};
    test::addOuterForward(ws, "cagtcgatcgatgctagctaga", 0.0);
    test::addOuterForward(ws, "aaaaaaaaaaaaaaaaaaaaaa", 0.0); // far below any Tm window
    test::addOuterForward(ws, "gcgcgcggccgcgcggcgcgcg", 0.0);
    test::addOuterReverse(ws, "tgcatgcaatcgatcgggatcc", 0.0);
    test::addOuterReverse(ws, "ctgcatgcaatcgatcgggatcc", 0.0);
    return ws;
}

// The concentrations are narrowed to 16 bits, so values must not exceed 32767. With the Tm limits
// set, the tests can show that they neither filter nor clamp the stored values.
DesignParameters concentrations(int cip, int cop, int cmc) {
    DesignParameters parameters;
    parameters.cip = static_cast<std::int16_t>(cip);
    parameters.cop = static_cast<std::int16_t>(cop);
    parameters.cmc = static_cast<std::int16_t>(cmc);
    parameters.mintm = 50.0;
    parameters.maxtm = 65.0;
    return parameters;
}

struct TmValues {
    std::vector<double> innerForward;
    std::vector<double> innerReverse;
    std::vector<double> outerForward;
    std::vector<double> outerReverse;
};

// Works on a fresh workspace per call, so runs with different concentrations share no state and
// can be compared index by index.
TmValues tmValues(int cip, int cop, int cmc) {
    DesignWorkspace ws = sampleWorkspace();
    PrimerTmTables(ws, concentrations(cip, cop, cmc));
    TmValues values{ws.innerForwardTm, ws.innerReverseTm, {}, {}};
    for (const auto& entry : ws.outerForwardPrimers) {
        values.outerForward.push_back(entry.tm);
    }
    for (const auto& entry : ws.outerReversePrimers) {
        values.outerReverse.push_back(entry.tm);
    }
    return values;
}

TEST(PrimerTmTables, InnerPrimersUseCipOuterPrimersCopAllCmc) {
    DesignWorkspace ws = sampleWorkspace();
    // Three different values, so that a mix-up of cip, cop and cmc changes the results.
    PrimerTmTables(ws, concentrations(250, 40, 70));
    ASSERT_EQ(ws.innerForwardTm.size(), ws.innerForwardPrimers.size());
    ASSERT_EQ(ws.innerReverseTm.size(), ws.innerReversePrimers.size());
    for (std::size_t i = 0; i < ws.innerForwardPrimers.size(); ++i) {
        EXPECT_EQ(ws.innerForwardTm[i], PrimerTm(ws.innerForwardPrimers[i], 250, 70)) << i;
        EXPECT_EQ(ws.innerReverseTm[i], PrimerTm(ws.innerReversePrimers[i], 250, 70)) << i;
    }
    for (const auto& entry : ws.outerForwardPrimers) {
        const std::string sequence = ws.outerForwardSequence(entry);
        EXPECT_EQ(entry.tm, PrimerTm(sequence, 40, 70)) << sequence;
    }
    for (const auto& entry : ws.outerReversePrimers) {
        const std::string sequence = ws.outerReverseSequence(entry);
        EXPECT_EQ(entry.tm, PrimerTm(sequence, 40, 70)) << sequence;
    }
    // Values outside the Tm window are stored like all others.
    EXPECT_LT(ws.outerForwardPrimers[1].tm, 50.0);
    EXPECT_GT(ws.outerForwardPrimers[2].tm, 65.0);
    // Positions written by the candidate stage are left alone.
    EXPECT_EQ(ws.outerForwardPrimers[2].endPosition, 67);
    EXPECT_EQ(ws.outerReversePrimers[1].snpGap, 22);
}

TEST(PrimerTmTables, EachConcentrationChangesOnlyItsOwnPrimers) {
    // The later runs each double one value of this base run. Exact equality is expected where that
    // value plays no part, since the same arithmetic then gives the same double.
    const TmValues base = tmValues(200, 200, 50);
    const TmValues cip = tmValues(400, 200, 50);
    const TmValues cop = tmValues(200, 400, 50);
    const TmValues cmc = tmValues(200, 200, 100);

    for (std::size_t i = 0; i < base.innerForward.size(); ++i) {
        EXPECT_NE(cip.innerForward[i], base.innerForward[i]);
        EXPECT_NE(cip.innerReverse[i], base.innerReverse[i]);
        EXPECT_EQ(cop.innerForward[i], base.innerForward[i]);
        EXPECT_EQ(cop.innerReverse[i], base.innerReverse[i]);
        EXPECT_NE(cmc.innerForward[i], base.innerForward[i]);
        EXPECT_NE(cmc.innerReverse[i], base.innerReverse[i]);
    }
    // The outer lists differ in length, three forward and two reverse, so each has its own loop.
    for (std::size_t i = 0; i < base.outerForward.size(); ++i) {
        EXPECT_EQ(cip.outerForward[i], base.outerForward[i]);
        EXPECT_NE(cop.outerForward[i], base.outerForward[i]);
        EXPECT_NE(cmc.outerForward[i], base.outerForward[i]);
    }
    for (std::size_t i = 0; i < base.outerReverse.size(); ++i) {
        EXPECT_EQ(cip.outerReverse[i], base.outerReverse[i]);
        EXPECT_NE(cop.outerReverse[i], base.outerReverse[i]);
        EXPECT_NE(cmc.outerReverse[i], base.outerReverse[i]);
    }
}

TEST(PrimerTmTables, EmptyListsGetNoValues) {
    DesignWorkspace ws;
    PrimerTmTables(ws, concentrations(200, 200, 50));
    EXPECT_TRUE(ws.innerForwardTm.empty());
    EXPECT_TRUE(ws.innerReverseTm.empty());
}

TEST(PrimerTmTables, TwentyOneInnerPrimersAllGetTheirTm) {
    DesignWorkspace ws;
    std::string primer = "acgtacgtac";
    for (int k = 0; k < 21; ++k) {
        ws.innerForwardPrimers.push_back(primer);
        ws.innerReversePrimers.push_back(primer);
        // Added in front and after the push, so primer k has 10 + k bases: k = 0 stores the
        // ten-base text, which then becomes aacgtacgtac, and the last primer stored has 30.
        primer.insert(primer.begin(), "acgt"[k % 4]);
    }
    PrimerTmTables(ws, concentrations(200, 200, 50));
    ASSERT_EQ(ws.innerForwardTm.size(), 21u);
    ASSERT_EQ(ws.innerReverseTm.size(), 21u);
    EXPECT_EQ(ws.innerForwardTm[20], PrimerTm(ws.innerForwardPrimers[20], 200, 50));
}

} // namespace
} // namespace zelnor
