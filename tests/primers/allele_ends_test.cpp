/*
 * Checks the last three bases of the two allele-specific inner primers, from single bases up to
 * whole ends. The tests climb from the complement, through the mismatch rule an ambiguity code
 * selects and the base that rule puts in, to buildInnerPrimerEnds, which joins these with the
 * flanks. An end reads 5' to 3': the mismatch, the flank base next to the SNP (complemented for
 * the reverse primer), then the allele base. The call also writes forwardAllele and reverseAllele
 * into the SnpSite passed to it, so those fields are read after it.
 */
#include "design/primers/allele_ends.h"
#include "tests/common/flank_fixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelnor {
namespace {

TEST(ComplementBase, BasesInEitherCaseGiveLowerCaseComplement) {
    const std::string in = "acgtACGT";
    const std::string expected = "tgcatgca";
    for (std::size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(complementBase(in[i]), expected[i]) << in[i];
    }
}

TEST(ComplementBase, NonBasesGiveNothing) {
    // The nul is appended as a char because a string built from a literal stops at the first nul.
    // The ambiguity codes r and s and the RNA base u count as non-bases too.
    for (char c : std::string("nNuUrRsS-* 1\t") + '\0') {
        EXPECT_EQ(complementBase(c), '\0') << static_cast<int>(c);
    }
}

TEST(MismatchRuleOf, FollowsTheCodeClassInEitherCase) {
    struct Case {
        char code;
        MismatchRule rule;
    };
    const std::vector<Case> cases = {
        {'m', MismatchRule::Transition}, {'M', MismatchRule::Transition},
        {'k', MismatchRule::Transition}, {'K', MismatchRule::Transition},
        {'w', MismatchRule::Complement}, {'W', MismatchRule::Complement},
        {'s', MismatchRule::Complement}, {'S', MismatchRule::Complement},
        {'r', MismatchRule::Crosswise},  {'R', MismatchRule::Crosswise},
        {'y', MismatchRule::Crosswise},  {'Y', MismatchRule::Crosswise},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mismatchRuleOf(c.code), c.rule) << c.code;
    }
}

// The two lookup tables keyed by the top-strand base a, c, g, t at the mismatch place.
TEST(MismatchBase, ForwardAndReverseLookupTables) {
    // Place i of both strings belongs to top[i]. For M over a, the forward primer carries a and
    // gets g, while the reverse primer carries the complement t and gets c.
    struct Case {
        char code;
        const char* forward; // replaces the top-strand base
        const char* reverse; // replaces the complement of the top-strand base
    };
    const std::vector<Case> cases = {
        {'M', "gtac", "catg"}, {'K', "gtac", "catg"}, {'W', "tgca", "acgt"},
        {'S', "tgca", "acgt"}, {'R', "catg", "gtac"}, {'Y', "catg", "gtac"},
        {'m', "gtac", "catg"}, {'s', "tgca", "acgt"}, {'y', "catg", "gtac"},
    };
    const std::string top = "acgt";
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < top.size(); ++i) {
            EXPECT_EQ(mismatchBase(c.code, top[i]), c.forward[i]) << c.code << " fwd " << top[i];
            // One function serves both strands, since the caller complements first. For R over g
            // the forward call turns g into t, and the reverse call receives c and gives a.
            EXPECT_EQ(mismatchBase(c.code, complementBase(top[i])), c.reverse[i])
                << c.code << " rev " << top[i];
        }
    }
}

// A nul is refused like any other non-base, so the '\0' that complementBase gives for an unknown
// base stays '\0' when passed on to mismatchBase.
TEST(MismatchBase, AcceptsUpperCaseAndRejectsNonBases) {
    EXPECT_EQ(mismatchBase('R', 'G'), 't');
    EXPECT_EQ(mismatchBase('R', 'n'), '\0');
    EXPECT_EQ(mismatchBase('W', '\0'), '\0');
}

TEST(BuildInnerPrimerEnds, EdgeCaseExamples) {
    struct Case {
        char code;
        std::string left;
        std::string right;
        std::string forwardEnd;
        std::string reverseEnd;
    };
    // Row R traced: the left flank ends in g, a. Crosswise turns g into t, a stays and the forward
    // allele g closes "tag". On the right, t and c are read backwards as complements: c gives g,
    // mismatched to t, then t gives a, and the reverse allele a gives the terminal t, so "tat".
    const std::vector<Case> cases = {
        {'R', "ccga", "tcaa", "tag", "tat"},
        {'W', "ttca", "agtt", "gaa", "gta"},
        {'M', "aatg", "caaa", "cga", "cgg"},
    };
    for (const Case& c : cases) {
        SnpSite site;
        site.code = c.code;
        const InnerPrimerEnds ends = buildInnerPrimerEnds(site, test::makeFlanks(c.left, c.right));
        EXPECT_EQ(ends.forwardEnd, c.forwardEnd) << c.code;
        EXPECT_EQ(ends.reverseEnd, c.reverseEnd) << c.code;
    }
}

TEST(BuildInnerPrimerEnds, AllelesAndTerminalBasesPerCodeInEitherCase) {
    struct Case {
        char code;
        char forwardAllele;
        char reverseAllele;
        // The last base of the reverse end, which is the complement of reverseAllele because that
        // primer copies the other strand.
        char reverseTerminal;
    };
    const std::vector<Case> cases = {
        {'m', 'a', 'c', 'g'}, {'k', 'g', 't', 'a'}, {'w', 'a', 't', 'a'},
        {'s', 'g', 'c', 'g'}, {'y', 't', 'c', 'g'}, {'r', 'g', 'a', 't'},
    };
    const SnpFlanks flanks = test::makeFlanks("acgtacgtgc", "tgcaagct");
    for (const Case& c : cases) {
        SnpSite lower;
        lower.code = c.code;
        SnpSite upper;
        upper.code = static_cast<char>(c.code - 'a' + 'A');
        // The alleles of lower and upper are filled in by these two calls, so the expectations on
        // them must come afterwards.
        const InnerPrimerEnds lowerEnds = buildInnerPrimerEnds(lower, flanks);
        const InnerPrimerEnds upperEnds = buildInnerPrimerEnds(upper, flanks);
        EXPECT_EQ(lower.forwardAllele, c.forwardAllele) << c.code;
        EXPECT_EQ(lower.reverseAllele, c.reverseAllele) << c.code;
        EXPECT_EQ(upper.forwardAllele, c.forwardAllele) << upper.code;
        EXPECT_EQ(upper.reverseAllele, c.reverseAllele) << upper.code;
        EXPECT_EQ(lowerEnds.forwardEnd, upperEnds.forwardEnd) << c.code;
        EXPECT_EQ(lowerEnds.reverseEnd, upperEnds.reverseEnd) << c.code;
        ASSERT_EQ(lowerEnds.forwardEnd.size(), 3u);
        ASSERT_EQ(lowerEnds.reverseEnd.size(), 3u);
        EXPECT_EQ(lowerEnds.forwardEnd[2], c.forwardAllele) << c.code;
        EXPECT_EQ(lowerEnds.reverseEnd[2], c.reverseTerminal) << c.code;
    }
}

// Both codes name a base and its own complement. For W the forward primer ends on a, and the
// reverse primer on the complement of t, which is a again.
TEST(BuildInnerPrimerEnds, WAndSEndBothInnerPrimersOnTheSameBase) {
    for (char code : {'W', 'S'}) {
        SnpSite site;
        site.code = code;
        const InnerPrimerEnds ends =
            buildInnerPrimerEnds(site, test::makeFlanks("gattaca", "ccgtta"));
        EXPECT_EQ(ends.forwardEnd.back(), ends.reverseEnd.back()) << code;
    }
}

// The forward end needs two left bases, one to mismatch and one to keep. Without them it comes
// back empty, but the reverse end is still built and the site still gets its alleles.
TEST(BuildInnerPrimerEnds, LeftFlankShorterThanTwoLeavesForwardEndEmpty) {
    for (const std::string left : {"", "c"}) {
        SnpSite site;
        site.code = 'K';
        const InnerPrimerEnds ends = buildInnerPrimerEnds(site, test::makeFlanks(left, "gattca"));
        EXPECT_TRUE(ends.forwardEnd.empty()) << left;
        EXPECT_EQ(ends.reverseEnd, "cca");
        EXPECT_EQ(site.forwardAllele, 'g');
    }
}

} // namespace
} // namespace zelnor

namespace zelnor {
namespace {

// The other orientation exchanges the alleles of the two inner primers' 3' ends and keeps
// the mismatch rule of the code.
TEST(BuildInnerPrimerEnds, SwappedExchangesTheAlleles) {
    SnpFlanks flanks;
    flanks.leftFlank = "acgtac";
    flanks.rightFlank = "gtcagt";
    flanks.leftLength = flanks.rightLength = 6;
    for (const char code : {'R', 'Y', 'M', 'K', 'S', 'W'}) {
        SCOPED_TRACE(code);
        // Two separate sites are needed because each call overwrites the alleles of the site it
        // receives.
        SnpSite standard{code, 7, 7};
        SnpSite swapped = standard;
        const InnerPrimerEnds a = buildInnerPrimerEnds(standard, flanks, false);
        const InnerPrimerEnds b = buildInnerPrimerEnds(swapped, flanks, true);
        EXPECT_EQ(swapped.forwardAllele, standard.reverseAllele);
        EXPECT_EQ(swapped.reverseAllele, standard.forwardAllele);
        // The first two bases come from the flanks and the code alone, so exchanging the alleles
        // may change nothing but the last base of either end.
        EXPECT_EQ(b.forwardEnd.substr(0, 2), a.forwardEnd.substr(0, 2));
        EXPECT_EQ(b.forwardEnd.back(), standard.reverseAllele);
        EXPECT_EQ(b.reverseEnd.substr(0, 2), a.reverseEnd.substr(0, 2));
        EXPECT_NE(b.reverseEnd.back(), a.reverseEnd.back());
    }
}

} // namespace
} // namespace zelnor
