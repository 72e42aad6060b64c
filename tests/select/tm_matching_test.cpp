/*
 * Checks how TmMatching pairs inner with outer primers by Tm and what it computes for each
 * accepted pair. Reverse inner primers pair with forward outer ones and fill innerReverseProducts;
 * forward inner primers pair with reverse outer ones and fill innerForwardProducts. The tests
 * build a workspace by hand, run the matching on it with a pair of flanks, then read both tables.
 * Acceptance is checked through the slot pairs and their order, while sizes and temperatures are
 * compared with ProductTm and AnnealingTemp or with a count over the literal product text.
 */
#include "design/select/product.h"
#include "design/select/tm_matching.h"
#include "tests/common/flank_fixtures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zelnor {
namespace {

// The tests rely on these limits: Tm from 50 to 65, both ends included, and at most 3 between the
// two primers. The product checks repeat cmc 50 in their expected values.
DesignParameters defaultParameters() {
    DesignParameters parameters;
    parameters.mintm = 50.0;
    parameters.maxtm = 65.0;
    parameters.dtm = 3.0;
    parameters.cmc = 50;
    return parameters;
}

std::string randomBases(std::mt19937& random, std::size_t length) {
    // The bases are lower case, which the G/C count in the prefix test depends on, since it looks
    // for 'g' and 'c' only.
    static constexpr char bases[] = {'a', 'c', 'g', 't'};
    std::uniform_int_distribution<int> pick(0, 3);
    std::string text;
    for (std::size_t k = 0; k < length; ++k) {
        text.push_back(bases[pick(random)]);
    }
    return text;
}

using test::makeFlanks;

// A workspace with one primer of each kind per given Tm; the inner sequences are
// placeholders and the outer primers have length 20 that fit the 100-base flanks of tmFlanks().
DesignWorkspace tmWorkspace(const std::vector<double>& innerTm,
                            const std::vector<double>& outerTm) {
    DesignWorkspace workspace;
    for (double tm : innerTm) {
        // Sequence and Tm lists run in parallel, so entry k of one belongs to entry k of the other
        // and both must grow together.
        workspace.innerForwardPrimers.push_back(std::string(20, 'a'));
        workspace.innerReversePrimers.push_back(std::string(20, 't'));
        workspace.innerForwardTm.push_back(tm);
        workspace.innerReverseTm.push_back(tm);
    }
    for (double tm : outerTm) {
        // The forward primer starts at 21 - 20 = 1, the first base of the left flank. The reverse
        // one reaches 10 + 20 = 30 bases into the right flank, so both fit.
        workspace.outerForwardPrimers.push_back({21, 20, tm});
        workspace.outerReversePrimers.push_back({10, 20, tm});
    }
    return workspace;
}

SnpFlanks tmFlanks() {
    return makeFlanks(std::string(100, 'a'), std::string(100, 'a'));
}

// Keeps the table order, so comparing the result with a list checks the order of discovery as well
// as the accepted pairs.
std::vector<std::pair<int, int>> slots(const std::vector<AlleleProduct>& products) {
    std::vector<std::pair<int, int>> result;
    for (const AlleleProduct& product : products) {
        result.emplace_back(product.innerSlot, product.outerSlot);
    }
    return result;
}

TEST(TmMatchingTest, AcceptsExactlyThePairsWithinTheTmLimits) {
    using Pairs = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        double mintm, maxtm, dtm;
        std::vector<double> innerTm, outerTm;
        Pairs accepted;
    };
    // In the mintm case, outer 49.9 is only 0.1 from inner 50.0 but lies below mintm, so slot 1 is
    // missing from the accepted pairs. In the maxtm case, 65.0 - 62.0 is exactly 3 and passes,
    // while 61.9 is 3.1 away and fails.
    const Case cases[] = {
        {"dtm 0 takes equal Tm only",
         50,
         65,
         0,
         {60.0, 60.5},
         {60.5, 60.0, 60.0000001},
         Pairs{{0, 1}, {1, 0}}},
        {"maxtm and a difference of exactly dtm are inclusive",
         50,
         65,
         3,
         {65.0},
         {62.0, 61.9},
         Pairs{{0, 0}}},
        {"mintm is inclusive",
         50,
         65,
         3,
         {50.0, 52.0},
         {50.0, 49.9, 52.9},
         Pairs{{0, 0}, {0, 2}, {1, 0}, {1, 2}}},
        {"an outer Tm of 49.9 is never accepted",
         50,
         65,
         3,
         {49.9, 50.0, 52.0, 52.9},
         {49.9},
         Pairs{}},
        {"an inner Tm above maxtm is never accepted", 50, 65, 3, {65.1}, {65.0, 64.0}, Pairs{}},
        {"mintm above maxtm accepts nothing",
         57,
         56,
         100,
         {56.0, 56.5, 57.0},
         {56.0, 57.0},
         Pairs{}},
        {"order of discovery: inner first, then outer",
         0,
         100,
         100,
         {60.0, 61.0},
         {62.0, 10.0, 63.0},
         Pairs{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}},
    };
    for (const Case& c : cases) {
        DesignParameters parameters = defaultParameters();
        parameters.mintm = c.mintm;
        parameters.maxtm = c.maxtm;
        parameters.dtm = c.dtm;
        DesignWorkspace workspace = tmWorkspace(c.innerTm, c.outerTm);
        TmMatching(workspace, parameters, tmFlanks());
        // tmWorkspace() gives both directions the same Tm values, so one expected list serves both
        // tables.
        EXPECT_EQ(slots(workspace.innerReverseProducts), c.accepted) << c.name;
        EXPECT_EQ(slots(workspace.innerForwardProducts), c.accepted) << c.name;
    }
}

TEST(TmMatchingTest, EachTableRefersToItsOwnPass) {
    // Forward and reverse primers get different Tm: only the reverse inner primer matches
    // the forward outer primer, only the forward inner primer the reverse outer primer.
    DesignWorkspace workspace = tmWorkspace({0.0}, {0.0});
    // The right pairings differ by 1: 60 with 61 here, and 55 with 54 below. Crossed pairings, 60
    // with 54 or 55 with 61, differ by 6 and exceed dtm, so a mix-up of the lists would change the
    // tables.
    workspace.innerReverseTm = {60.0};
    workspace.outerForwardPrimers[0].tm = 61.0;
    workspace.innerForwardTm = {55.0};
    workspace.outerReversePrimers[0].tm = 54.0;
    // A second reverse outer primer at 61 is 6 away from the forward inner primer at 55 and must
    // be rejected. It would fit the reverse inner primer at 60, which belongs to the other pass.
    workspace.outerReversePrimers.push_back({12, 20, 61.0});
    TmMatching(workspace, defaultParameters(), tmFlanks());
    EXPECT_EQ(slots(workspace.innerReverseProducts), (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(slots(workspace.innerForwardProducts), (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST(TmMatchingTest, ProductValues) {
    // Left flank of 30 bases, 12 of them G/C; reverse inner primer of 25 bases, 10 G/C.
    const std::string left = "gcgcgcgcgcgcaaaaaaaaaattttttttt" + std::string("a");
    // The expected product size below, 32 + 25 = 57, depends on this exact flank length.
    ASSERT_EQ(left.size(), 32u);
    std::string right(200, 'a');
    // All 40 G/C bases sit at the start of the right flank, inside the 122 bases the product
    // covers. The forward inner primer is all 'a' and adds none, so the count stays 40.
    right.replace(0, 40, std::string(40, 'g'));
    SnpFlanks flanks = makeFlanks(left, right);
    DesignWorkspace workspace;
    workspace.innerReversePrimers = {std::string(10, 'c') + std::string(15, 't')};
    workspace.innerReverseTm = {60.0};
    workspace.innerForwardPrimers = {std::string(25, 'a')};
    workspace.innerForwardTm = {61.0};
    // s = 1: the product starts with the whole left flank.
    workspace.outerForwardPrimers = {{23, 22, 62.0}};
    // snpGap 100 and length 22: the first 122 right-flank bases, 40 of them G/C.
    workspace.outerReversePrimers = {{100, 22, 59.0}};
    DesignParameters parameters = defaultParameters();
    TmMatching(workspace, parameters, flanks);

    ASSERT_EQ(workspace.innerReverseProducts.size(), 1u);
    const AlleleProduct& reverse = workspace.innerReverseProducts[0];
    EXPECT_EQ(reverse.size, 32 + 25);
    // The flank gives 12 G/C and the primer 10, so 22 of 57 bases. Exact equality is fair because
    // both sides come from the same function with the same integers.
    EXPECT_EQ(reverse.productTm, ProductTm(12 + 10, 57, 50));
    EXPECT_EQ(reverse.annealingTemp, AnnealingTemp(60.0, 62.0, reverse.productTm));

    ASSERT_EQ(workspace.innerForwardProducts.size(), 1u);
    const AlleleProduct& forward = workspace.innerForwardProducts[0];
    // 25 bases of the inner primer plus 100 + 22 of the right flank.
    EXPECT_EQ(forward.size, 147);
    EXPECT_EQ(forward.productTm, ProductTm(40, 147, 50));
    // The outer primer is the cooler one here.
    EXPECT_EQ(forward.annealingTemp, AnnealingTemp(61.0, 59.0, forward.productTm));
}

// The G/C count taken from prefix sums equals a count over the literal product text: the
// left flank from the outer primer's 5' end plus the reverse inner primer as written, or
// the forward inner primer plus the first snpGap + length bases of the right flank.
TEST(TmMatchingTest, PrefixCountsMatchTheProductText) {
    // The seed is fixed, so repeated runs with the same standard library test the same sequences.
    std::mt19937 random(20240611);
    const auto gcOf = [](const std::string& text) {
        return static_cast<int>(
            std::count_if(text.begin(), text.end(), [](char c) { return c == 'g' || c == 'c'; }));
    };
    int checked = 0;
    for (int round = 0; round < 20; ++round) {
        std::uniform_int_distribution<int> flankLength(40, 160);
        const SnpFlanks flanks = makeFlanks(randomBases(random, flankLength(random)),
                                            randomBases(random, flankLength(random)));
        // Primer lengths run from 5 to at most 15 over the rounds, well below the shortest flank
        // of 40, so each round has room for outer primers on both sides.
        const int minpl = 5 + round % 7;
        const int maxpl = minpl + round % 5;
        DesignWorkspace workspace;
        for (int length = minpl; length <= maxpl; ++length) {
            workspace.innerForwardPrimers.push_back(randomBases(random, length));
            workspace.innerReversePrimers.push_back(randomBases(random, length));
            // Inner and outer primers all get Tm 60, so no pair is rejected and the table sizes
            // asserted below are plain products of the list sizes.
            workspace.innerForwardTm.push_back(60.0);
            workspace.innerReverseTm.push_back(60.0);
        }
        // p is the 1-based start of the primer. The bound keeps even the longest one inside the
        // flank: with 40 bases and maxpl 9, the last start is 32 and that primer covers bases 32
        // to 40.
        for (int p = 1; p + maxpl - 1 <= flanks.leftLength; ++p) {
            for (int length = minpl; length <= maxpl; ++length) {
                // The end position is one past the last base, so subtracting the length gives back
                // p.
                workspace.outerForwardPrimers.push_back({p + length, length, 60.0});
            }
        }
        // q is the number of right-flank bases the product covers, since the gap q - length plus
        // the length is q. Stopping at maxpl keeps the gap from going negative.
        for (int q = flanks.rightLength; q >= maxpl; --q) {
            for (int length = minpl; length <= maxpl; ++length) {
                workspace.outerReversePrimers.push_back({q - length, length, 60.0});
            }
        }
        DesignParameters parameters = defaultParameters();
        // Runs from 20 to 153 over the rounds, so it stays positive, as the logarithm of the
        // concentration requires.
        parameters.cmc = static_cast<std::int16_t>(20 + round * 7);
        TmMatching(workspace, parameters, flanks);
        ASSERT_EQ(workspace.innerReverseProducts.size(),
                  workspace.innerReversePrimers.size() * workspace.outerForwardPrimers.size());
        ASSERT_EQ(workspace.innerForwardProducts.size(),
                  workspace.innerForwardPrimers.size() * workspace.outerReversePrimers.size());
        for (const AlleleProduct& product : workspace.innerReverseProducts) {
            const OuterForwardPrimer& outer = workspace.outerForwardPrimers[product.outerSlot];
            const int start = outer.endPosition - outer.length;
            // The start is 1-based and substr counts from 0, hence the - 1; a primer starting at
            // base 1 takes the whole left flank.
            const std::string text = flanks.leftFlank.substr(start - 1) +
                                     workspace.innerReversePrimers[product.innerSlot];
            ASSERT_EQ(product.size, static_cast<int>(text.size()));
            // An equal G/C count and size give a bit-identical result, so a count that is off by
            // one shows up without any tolerance.
            ASSERT_EQ(product.productTm, ProductTm(gcOf(text), product.size, parameters.cmc))
                << text;
            ++checked;
        }
        for (const AlleleProduct& product : workspace.innerForwardProducts) {
            const OuterReversePrimer& outer = workspace.outerReversePrimers[product.outerSlot];
            const std::string text = workspace.innerForwardPrimers[product.innerSlot] +
                                     flanks.rightFlank.substr(0, outer.snpGap + outer.length);
            ASSERT_EQ(product.size, static_cast<int>(text.size()));
            ASSERT_EQ(product.productTm, ProductTm(gcOf(text), product.size, parameters.cmc))
                << text;
            ++checked;
        }
    }
    // The inner loops run over result tables, so this bound shows that they really visited many
    // products.
    EXPECT_GT(checked, 10000);
}

TEST(TmMatchingTest, EmptyListsGiveEmptyTables) {
    DesignWorkspace workspace = tmWorkspace({60.0}, {});
    // A leftover product is put in before the call: the matching has to clear old entries even
    // when there is no outer primer to pair with.
    workspace.innerReverseProducts.push_back({});
    TmMatching(workspace, defaultParameters(), tmFlanks());
    EXPECT_TRUE(workspace.innerReverseProducts.empty());
    EXPECT_TRUE(workspace.innerForwardProducts.empty());
}

} // namespace
} // namespace zelnor
