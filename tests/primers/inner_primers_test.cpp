/*
 * Checks the tables of inner primers, one entry per length from minpl upwards, against worked
 * examples and against stretches cut from random flanks. The ends from buildInnerPrimerEnds are
 * the fixed 3' tails, and buildInnerPrimers extends them into the flanks and stores both lists in
 * the workspace. The two lists treat a short flank differently: the forward list gets shorter,
 * while the reverse list keeps its size by repeating its longest primer.
 */
#include "design/primers/allele_ends.h"
#include "design/primers/inner_primers.h"
#include "tests/common/flank_fixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelnor {
namespace {

// Keeps the ends and the site beside the workspace, because the checks need the alleles and tails
// that the primers were built from.
struct InnerRun {
    InnerPrimerEnds ends;
    SnpSite site;
    DesignWorkspace workspace;
};

InnerRun runInner(char code, const SnpFlanks& flanks, int minpl, int maxpl) {
    InnerRun run;
    run.site.code = code;
    // Has to come before buildInnerPrimers: it produces the tails that call extends and fills in
    // the alleles of run.site.
    run.ends = buildInnerPrimerEnds(run.site, flanks);
    buildInnerPrimers(flanks, run.ends, test::lengthParameters(minpl, maxpl), run.workspace);
    return run;
}

// Forward length 5 is the last four left bases and the allele, "catcg", with the t third from the
// end turned into c: "caccg". Reverse length 5 is "tgatt" (allele t and four right bases), reverse
// complemented to "aatca" and mismatched to "aacca".
TEST(BuildInnerPrimers, WorkedExampleCodeK) {
    const InnerRun run = runInner('K', test::makeFlanks("acgttgcatc", "gattcaggct"), 5, 7);
    EXPECT_EQ(run.ends.forwardEnd, "ccg");
    EXPECT_EQ(run.ends.reverseEnd, "cca");
    EXPECT_EQ(run.workspace.innerForwardPrimers,
              (std::vector<std::string>{"caccg", "gcaccg", "tgcaccg"}));
    EXPECT_EQ(run.workspace.innerReversePrimers,
              (std::vector<std::string>{"aacca", "gaacca", "tgaacca"}));
}

// Every primer against the stretch it is meant to copy, built here independently: the
// forward primer is the len top-strand bases ending with the SNP (taken as the forward
// allele) with its third base from the 3' end mismatched; the reverse primer is the reverse
// complement of SNP, R[1..len-1] (SNP taken as the reverse allele), likewise mismatched.
void expectPrimersCopyTheirStretches(const InnerRun& run, const SnpFlanks& flanks, int minpl,
                                     std::size_t forwardCount, std::size_t reverseCount) {
    const auto& fwd = run.workspace.innerForwardPrimers;
    const auto& rev = run.workspace.innerReversePrimers;
    // The counts are checked first because the loops run over whatever is there. A failure leaves
    // this helper only, and the calling test goes on.
    ASSERT_EQ(fwd.size(), forwardCount);
    ASSERT_EQ(rev.size(), reverseCount);
    const std::string top = flanks.leftFlank + std::string(1, run.site.forwardAllele);
    for (std::size_t k = 0; k < fwd.size(); ++k) {
        const std::size_t len = static_cast<std::size_t>(minpl) + k;
        // Needs len to be at most the left flank plus one, or the subtraction wraps around. The
        // 60-base flanks of the caller leave ample room for its longest primer of 30.
        std::string expected = top.substr(top.size() - len);
        expected[len - 3] = mismatchBase(run.site.code, expected[len - 3]);
        EXPECT_EQ(fwd[k], expected) << "forward length " << len;
        EXPECT_EQ(fwd[k].substr(len - 3), run.ends.forwardEnd);
    }
    for (std::size_t k = 0; k < rev.size(); ++k) {
        const std::size_t len = static_cast<std::size_t>(minpl) + k;
        std::string stretch = std::string(1, run.site.reverseAllele) + flanks.rightFlank;
        std::string expected = test::reverseComplement(stretch.substr(0, len));
        expected[len - 3] = mismatchBase(run.site.code, expected[len - 3]);
        EXPECT_EQ(rev[k], expected) << "reverse length " << len;
        EXPECT_EQ(rev[k].substr(len - 3), run.ends.reverseEnd);
    }
}

TEST(BuildInnerPrimers, LengthRangesFillOneSlotPerLength) {
    struct Case {
        int minpl;
        int maxpl;
        std::size_t count;
    };
    // The count is maxpl - minpl + 1, both bounds included: 22 to 28 gives 7.
    const std::vector<Case> cases = {
        {22, 28, 7},  // the defaults
        {22, 22, 1},  // minpl equal to maxpl
        {10, 29, 20}, // span 19
        {10, 30, 21}, // span 20: every length is kept
        {3, 5, 3},    // a length of 3 is the end alone
    };
    const SnpFlanks flanks = test::makeFlanks(test::randomFlank(60, 1), test::randomFlank(60, 2));
    for (const char code : {'R', 'W', 'M', 'y', 'S', 'k'}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << code << " " << c.minpl << ".." << c.maxpl);
            const InnerRun run = runInner(code, flanks, c.minpl, c.maxpl);
            expectPrimersCopyTheirStretches(run, flanks, c.minpl, c.count, c.count);
        }
    }
}

TEST(BuildInnerPrimers, LengthThreeIsTheEndAlone) {
    const InnerRun run = runInner('K', test::makeFlanks("acgttgcatc", "gattcaggct"), 3, 4);
    EXPECT_EQ(run.workspace.innerForwardPrimers, (std::vector<std::string>{"ccg", "accg"}));
    EXPECT_EQ(run.workspace.innerReversePrimers, (std::vector<std::string>{"cca", "acca"}));
}

TEST(BuildInnerPrimers, ShortRightFlankRepeatsTheLongestReversePrimer) {
    // m = 6: lengths beyond m + 1 = 7 have nothing more to add.
    const InnerRun run = runInner('K', test::makeFlanks("acgttgcatc", "gattca"), 5, 9);
    // The right flank and the allele make 7 bases, so lengths 8 and 9 repeat the 7-base primer.
    // The list thus keeps five slots, and index k still stands for minpl + k.
    EXPECT_EQ(run.workspace.innerReversePrimers,
              (std::vector<std::string>{"aacca", "gaacca", "tgaacca", "tgaacca", "tgaacca"}));
    EXPECT_EQ(run.workspace.innerForwardPrimers.size(), 5u);
}

TEST(BuildInnerPrimers, ShortLeftFlankLeavesTheLongestForwardLengthsOut) {
    // n = 6 builds forward lengths up to n + 1 = 7; 8 and 9 are left out.
    const InnerRun run = runInner('K', test::makeFlanks("tgcatc", "gattcaggct"), 5, 9);
    EXPECT_EQ(run.workspace.innerForwardPrimers,
              (std::vector<std::string>{"caccg", "gcaccg", "tgcaccg"}));
    EXPECT_EQ(run.workspace.innerReversePrimers.size(), 5u);
}

// The forward end is empty here, so there is no tail to extend and the forward list stays empty.
// The reverse list does not depend on the left flank and is filled as usual.
TEST(BuildInnerPrimers, LeftFlankOfOneBaseGivesNoForwardPrimers) {
    const InnerRun run = runInner('K', test::makeFlanks("c", "gattcaggct"), 3, 5);
    EXPECT_TRUE(run.workspace.innerForwardPrimers.empty());
    EXPECT_EQ(run.workspace.innerReversePrimers,
              (std::vector<std::string>{"cca", "acca", "aacca"}));
}

// The shortest left flank that yields a forward end: two bases and the allele make exactly length
// 3, and 4 and 5 have nothing to copy.
TEST(BuildInnerPrimers, LeftFlankOfTwoBasesGivesOnlyLengthThree) {
    const InnerRun run = runInner('K', test::makeFlanks("tc", "gattcaggct"), 3, 5);
    EXPECT_EQ(run.workspace.innerForwardPrimers, (std::vector<std::string>{"ccg"}));
}

TEST(BuildInnerPrimers, ReplacesTablesOfAnEarlierCall) {
    const SnpFlanks flanks = test::makeFlanks("acgttgcatc", "gattcaggct");
    InnerRun run = runInner('K', flanks, 5, 7);
    // The same workspace still holds three primers a side. The shorter range must leave one a
    // side, so old entries may neither remain nor be appended to.
    buildInnerPrimers(flanks, run.ends, test::lengthParameters(5, 5), run.workspace);
    EXPECT_EQ(run.workspace.innerForwardPrimers, (std::vector<std::string>{"caccg"}));
    EXPECT_EQ(run.workspace.innerReversePrimers, (std::vector<std::string>{"aacca"}));
}

} // namespace
} // namespace zelnor
