/*
 * Checks the lists of outer primer candidates that buildOuterPrimers cuts from the two flanks.
 * Both lists start at the end of the flank far from the SNP and step towards it, trying the
 * lengths from minpl to maxpl at each position until minfragsize stops them. Entries hold a length
 * and a place, and the workspace turns an entry into its sequence, so the tests read sequences
 * through the workspace that holds the list. A shared helper rebuilds the expected sequences from
 * the flanks, while the other tests fix counts, order and the behaviour at short flanks.
 */
#include "design/primers/allele_ends.h"
#include "design/primers/outer_primers.h"
#include "tests/common/flank_fixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelnor {
namespace {

DesignWorkspace runOuter(char code, const SnpFlanks& flanks, int minpl, int maxpl,
                         int minfragsize) {
    DesignWorkspace workspace;
    buildOuterPrimers(flanks, code, test::lengthParameters(minpl, maxpl, minfragsize), workspace);
    return workspace;
}

// At p = 1 the left flank gives "acgt", whose second base c becomes g under S: "aggt", with
// endPosition 5, one past its last base. Length 5 and then the next position follow. The far right
// end "tgcc" gives "ggca", mismatched to "gcca", with 6 bases between it and the SNP.
TEST(BuildOuterPrimers, WorkedExampleCodeS) {
    const DesignWorkspace ws = runOuter('S', test::makeFlanks("acgtacgtac", "ttgcaatgcc"), 4, 5, 3);

    struct Forward {
        std::string sequence;
        // One past the primer's last base, counting the left flank from 1.
        int endPosition;
    };
    const std::vector<Forward> forward = {
        {"aggt", 5}, {"accta", 6}, {"ccta", 6}, {"cgaac", 7}, {"gaac", 7}, {"gttcg", 8},
    };
    ASSERT_EQ(ws.outerForwardPrimers.size(), forward.size());
    for (std::size_t i = 0; i < forward.size(); ++i) {
        EXPECT_EQ(ws.outerForwardSequence(ws.outerForwardPrimers[i]), forward[i].sequence)
            << "entry " << i + 1;
        EXPECT_EQ(ws.outerForwardPrimers[i].endPosition, forward[i].endPosition)
            << "entry " << i + 1;
        // Building the list leaves the melting temperature at zero.
        EXPECT_EQ(ws.outerForwardPrimers[i].tm, 0.0);
    }

    struct Reverse {
        std::string sequence;
        // The number of right-flank bases between the SNP and the nearest base of the primer's
        // stretch.
        int snpGap;
    };
    const std::vector<Reverse> reverse = {
        {"gcca", 6}, {"gggat", 5}, {"ggat", 5}, {"gcttt", 4},
        {"cttt", 4}, {"caatg", 3}, {"aatg", 3}, {"atagc", 2},
    };
    ASSERT_EQ(ws.outerReversePrimers.size(), reverse.size());
    for (std::size_t i = 0; i < reverse.size(); ++i) {
        EXPECT_EQ(ws.outerReverseSequence(ws.outerReversePrimers[i]), reverse[i].sequence)
            << "entry " << i + 1;
        EXPECT_EQ(ws.outerReversePrimers[i].snpGap, reverse[i].snpGap) << "entry " << i + 1;
    }
}

// Each candidate against the flank stretch its position field names, built here without
// the code under test: forward L[p .. p+len-1], reverse the reverse complement of
// R[snpGap+1 .. snpGap+len]; the third base from the 3' end carries the mismatch.
void expectCandidatesCopyTheirStretches(const DesignWorkspace& ws, const SnpFlanks& flanks,
                                        char code) {
    for (const OuterForwardPrimer& entry : ws.outerForwardPrimers) {
        const std::string sequence = ws.outerForwardSequence(entry);
        const int len = entry.length;
        ASSERT_EQ(sequence.size(), static_cast<std::size_t>(len));
        // endPosition lies one past the last base, so subtracting the length gives the 1-based
        // start: 5 - 4 = 1 for the first entry of the worked example.
        const int p = entry.endPosition - len;
        ASSERT_GE(p, 1);
        ASSERT_LE(p + len - 1, flanks.leftLength);
        std::string expected =
            flanks.leftFlank.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(len));
        const std::size_t third = static_cast<std::size_t>(len - 3);
        expected[third] = mismatchBase(code, expected[third]);
        ASSERT_EQ(sequence, expected) << "p " << p << " len " << len;
        // Compares with the flank itself, so a mismatch rule that returned its input would fail
        // here even though the expectation above uses the same function.
        ASSERT_NE(sequence[third], flanks.leftFlank[static_cast<std::size_t>(p - 1) + third]);
    }
    for (const OuterReversePrimer& entry : ws.outerReversePrimers) {
        const std::string sequence = ws.outerReverseSequence(entry);
        const int len = entry.length;
        ASSERT_EQ(sequence.size(), static_cast<std::size_t>(len));
        ASSERT_GE(entry.snpGap, 0);
        ASSERT_LE(entry.snpGap + len, flanks.rightLength);
        std::string expected = test::reverseComplement(flanks.rightFlank.substr(
            static_cast<std::size_t>(entry.snpGap), static_cast<std::size_t>(len)));
        const std::size_t third = static_cast<std::size_t>(len - 3);
        const char perfect = expected[third];
        expected[third] = mismatchBase(code, perfect);
        ASSERT_EQ(sequence, expected) << "snpGap " << entry.snpGap << " len " << len;
        ASSERT_NE(sequence[third], perfect);
        // Complementing a base that is already the complement gives back the top-strand base, so
        // under W and S the mismatch can be read straight from the flank. Index snpGap + 2 is the
        // 1-based base snpGap + 3.
        if (mismatchRuleOf(code) == MismatchRule::Complement) {
            // The top-strand base itself: R[snpGap + 3].
            ASSERT_EQ(sequence[third],
                      flanks.rightFlank[static_cast<std::size_t>(entry.snpGap) + 2]);
        }
    }
}

TEST(BuildOuterPrimers, DefaultCountsAndOrder) {
    struct Case {
        std::size_t flankLength;
        std::size_t forwardCount;
        int lastEndPosition;
        std::size_t reverseCount;
        int lastSnpGap;
    };
    // With 400 bases a side, the forward starts run from 1 to 400 - 70 - 28 + 1 = 303, and seven
    // lengths each make 2121. The reverse list goes one position further, to a gap of 69, so it
    // has 304 * 7 = 2128.
    const std::vector<Case> cases = {
        {400, 2121, 331, 2128, 69},
        {300, 1421, 231, 1428, 69}, // the typical run
        {100, 21, 31, 28, 69},
        {1000, 6321, 931, 6328, 69}, // more than 5000 candidates are all kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flankLength << " bases a side");
        const SnpFlanks flanks = test::makeFlanks(test::randomFlank(c.flankLength, 11),
                                                  test::randomFlank(c.flankLength, 12));
        const DesignWorkspace ws = runOuter('R', flanks, 22, 28, 70);
        ASSERT_EQ(ws.outerForwardPrimers.size(), c.forwardCount);
        ASSERT_EQ(ws.outerReversePrimers.size(), c.reverseCount);
        EXPECT_EQ(ws.outerForwardPrimers.back().endPosition, c.lastEndPosition);
        EXPECT_EQ(ws.outerReversePrimers.back().snpGap, c.lastSnpGap);

        // From the far end towards the SNP, shortest length first at each position.
        for (std::size_t i = 0; i < ws.outerForwardPrimers.size(); ++i) {
            const OuterForwardPrimer& entry = ws.outerForwardPrimers[i];
            const int len = entry.length;
            // The range 22 to 28 holds seven lengths, so i % 7 picks the length and i / 7 the
            // position. Entry 8 (i = 7) is length 22 at p = 2.
            EXPECT_EQ(len, 22 + static_cast<int>(i % 7)) << i;
            EXPECT_EQ(entry.endPosition - len, 1 + static_cast<int>(i / 7)) << i;
        }
        for (std::size_t i = 0; i < ws.outerReversePrimers.size(); ++i) {
            const OuterReversePrimer& entry = ws.outerReversePrimers[i];
            const int len = entry.length;
            EXPECT_EQ(len, 22 + static_cast<int>(i % 7)) << i;
            // snpGap + len is the 1-based far end of the stretch in the right flank. It starts at
            // the last base and drops by one after every seven entries.
            EXPECT_EQ(entry.snpGap + len, static_cast<int>(c.flankLength - i / 7)) << i;
        }
        expectCandidatesCopyTheirStretches(ws, flanks, 'R');
    }
}

TEST(BuildOuterPrimers, MismatchAtThirdBaseFromThe3PrimeEndForEveryRule) {
    const SnpFlanks flanks =
        test::makeFlanks(test::randomFlank(150, 21), test::randomFlank(150, 22));
    // Two codes for each of the three mismatch rules, one upper and one lower case.
    for (const char code : {'M', 'k', 'W', 's', 'R', 'y'}) {
        SCOPED_TRACE(code);
        const DesignWorkspace ws = runOuter(code, flanks, 18, 25, 40);
        ASSERT_FALSE(ws.outerForwardPrimers.empty());
        ASSERT_FALSE(ws.outerReversePrimers.empty());
        expectCandidatesCopyTheirStretches(ws, flanks, code);
    }
}

TEST(BuildOuterPrimers, ShortFlanksGiveOneCandidateAtTheFarEnd) {
    struct Case {
        int left;
        int right;
        std::size_t forwardCount;
        std::size_t reverseCount;
    };
    // A list ends with the first candidate that reaches the limit. With 92 left bases, the 22-base
    // primer leaves 70 before the SNP and closes the list; with 93 it leaves 71, so length 23 is
    // added too. The reverse list closes at a gap of 69, which is why its figures are one base
    // lower.
    const std::vector<Case> cases = {
        {70, 70, 1, 1}, // flanks of exactly minfragsize
        {92, 91, 1, 1}, // the longest single-candidate flanks
        {93, 92, 2, 2}, // one base more: the second length also fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " / " << c.right);
        const SnpFlanks flanks =
            test::makeFlanks(test::randomFlank(static_cast<std::size_t>(c.left), 31),
                             test::randomFlank(static_cast<std::size_t>(c.right), 32));
        const DesignWorkspace ws = runOuter('W', flanks, 22, 28, 70);
        ASSERT_EQ(ws.outerForwardPrimers.size(), c.forwardCount);
        ASSERT_EQ(ws.outerReversePrimers.size(), c.reverseCount);
        // Entry 1: the minpl-long primer at the far end (p = 1, q = m).
        EXPECT_EQ(ws.outerForwardPrimers[0].length, 22);
        EXPECT_EQ(ws.outerForwardPrimers[0].endPosition, 1 + 22);
        EXPECT_EQ(ws.outerReversePrimers[0].length, 22);
        EXPECT_EQ(ws.outerReversePrimers[0].snpGap, c.right - 22);
        expectCandidatesCopyTheirStretches(ws, flanks, 'W');
    }
}

// The left flank of 21 bases cannot hold the shortest primer of 22. That empties the forward list
// alone, since the right flank of 30 is judged by itself.
TEST(BuildOuterPrimers, LeftFlankShorterThanMinplGivesNoForwardCandidates) {
    const SnpFlanks flanks = test::makeFlanks(test::randomFlank(21, 41), test::randomFlank(30, 42));
    const DesignWorkspace ws = runOuter('K', flanks, 22, 28, 1);
    EXPECT_TRUE(ws.outerForwardPrimers.empty());
    EXPECT_FALSE(ws.outerReversePrimers.empty());
    expectCandidatesCopyTheirStretches(ws, flanks, 'K');
}

TEST(BuildOuterPrimers, SmallestMinfragsizeReachesTheBasesNextToTheSnp) {
    // minfragsize 1: the lists may end on candidates that touch L[n] and R[1].
    const SnpFlanks flanks = test::makeFlanks(test::randomFlank(24, 51), test::randomFlank(24, 52));
    const DesignWorkspace ws = runOuter('Y', flanks, 22, 24, 1);
    ASSERT_FALSE(ws.outerForwardPrimers.empty());
    ASSERT_FALSE(ws.outerReversePrimers.empty());
    // An endPosition of 25 would mean that the primer's last base is L[24], the one next to the
    // SNP. Anything higher would run past the flank, as would a negative gap on the other side.
    EXPECT_LE(ws.outerForwardPrimers.back().endPosition, 25);
    EXPECT_GE(ws.outerReversePrimers.back().snpGap, 0);
    expectCandidatesCopyTheirStretches(ws, flanks, 'Y');
}

} // namespace
} // namespace zelnor
