// Tm matching with ProductTables::SetCandidates keeps only the products that can still be
// part of a set. On generated tables the exhaustive search must find the very same sets,
// in the same order, as on the full tables. The two directions get outer primer Tm from
// different ranges, so that the filter on outer Tm (within dtm of the other direction's
// range) and the one on sizes (a partner in the ratio window) both drop products.
#include "design/select/tm_matching.h"
#include "tests/common/flank_fixtures.h"
#include "tests/common/random_inputs.h"
#include "tests/oracle/exhaustive_search.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace zelnor {
namespace {

using Random = std::mt19937_64;

using test::uniformInt;
using test::uniformReal;

std::string randomBases(Random& random, int length) {
    std::string text;
    for (int k = 0; k < length; ++k) {
        text.push_back("acgt"[uniformInt(random, 0, 3)]);
    }
    return text;
}

struct Tables {
    DesignWorkspace workspace;
    SnpFlanks flanks;
    DesignParameters parameters;
};

Tables randomTables(Random& random) {
    Tables t;
    t.flanks = test::makeFlanks(randomBases(random, uniformInt(random, 20, 160)),
                                randomBases(random, uniformInt(random, 20, 160)));
    const int minpl = uniformInt(random, 4, 12);
    const int maxpl = minpl + uniformInt(random, 0, 4);
    DesignWorkspace& ws = t.workspace;
    // Each direction's outer Tm from a range of its own; the inner primers they pair with
    // near that range.
    const double forwardLow = uniformReal(random, 48.0, 62.0);
    const double reverseLow = forwardLow + uniformReal(random, -4.0, 4.0);
    const double forwardSpan = uniformReal(random, 0.5, 8.0);
    const double reverseSpan = uniformReal(random, 0.5, 8.0);
    for (int length = minpl; length <= maxpl; ++length) {
        ws.innerForwardPrimers.push_back(randomBases(random, length));
        ws.innerReversePrimers.push_back(randomBases(random, length));
        ws.innerForwardTm.push_back(reverseLow + uniformReal(random, -2.0, reverseSpan + 2.0));
        ws.innerReverseTm.push_back(forwardLow + uniformReal(random, -2.0, forwardSpan + 2.0));
    }
    for (int p = 1; p + maxpl - 1 <= t.flanks.leftLength; ++p) {
        for (int length = minpl; length <= maxpl; ++length) {
            ws.outerForwardPrimers.push_back(
                {p + length, length, forwardLow + uniformReal(random, 0.0, forwardSpan)});
        }
    }
    for (int q = t.flanks.rightLength; q >= maxpl; --q) {
        for (int length = minpl; length <= maxpl; ++length) {
            ws.outerReversePrimers.push_back(
                {q - length, length, reverseLow + uniformReal(random, 0.0, reverseSpan)});
        }
    }

    DesignParameters& p = t.parameters;
    p.cmc = static_cast<std::int16_t>(uniformInt(random, 20, 200));
    p.mintm = std::min(forwardLow, reverseLow) - uniformReal(random, -2.0, 3.0);
    p.maxtm = std::max(forwardLow + forwardSpan, reverseLow + reverseSpan) +
              uniformReal(random, -2.0, 3.0);
    const double dtmChoices[] = {0.0, 0.5, 1.0, 2.0, 5.0};
    p.dtm = dtmChoices[uniformInt(random, 0, 4)];
    p.minantemp = uniformReal(random, 35.0, 55.0);
    p.maxantmep = p.minantemp + uniformReal(random, 5.0, 25.0);
    p.minfragsize = static_cast<std::int16_t>(uniformInt(random, 1, 60));
    p.maxfragsize = static_cast<std::int16_t>(p.minfragsize + uniformInt(random, 20, 300));
    if (uniformInt(random, 0, 3) == 0) { // narrow
        p.minfracratio = uniformReal(random, 1.0, 2.5);
        p.maxfracratio = p.minfracratio + uniformReal(random, 0.01, 0.2);
    } else {
        p.minfracratio = uniformReal(random, 0.5, 1.5);
        p.maxfracratio = p.minfracratio + uniformReal(random, 0.5, 3.0);
    }
    p.nop = static_cast<std::int16_t>(uniformInt(random, 1, 99));
    return t;
}

// A set by what it is made of, whatever the products' places in their tables.
using SetIdentity = std::tuple<int, int, int, int, double>;

std::vector<SetIdentity> identities(const DesignWorkspace& ws) {
    std::vector<SetIdentity> sets;
    for (const PrimerSet& set : ws.resultList) {
        const AlleleProduct& reverse =
            ws.innerReverseProducts[static_cast<std::size_t>(set.reverseProduct)];
        const AlleleProduct& forward =
            ws.innerForwardProducts[static_cast<std::size_t>(set.forwardProduct)];
        sets.emplace_back(reverse.innerSlot, reverse.outerSlot, forward.innerSlot,
                          forward.outerSlot, set.taDifference);
    }
    return sets;
}

std::string describe(const std::vector<SetIdentity>& sets) {
    std::ostringstream out;
    for (const auto& [ri, ro, fi, fo, d] : sets) {
        out << "(" << ri << "," << ro << "," << fi << "," << fo << "," << d << ") ";
    }
    return out.str();
}

TEST(ProductFilter, SetCandidateTablesGiveTheSetsOfTheFullTables) {
    int nonEmpty = 0;
    int dropped = 0;
    for (std::uint64_t seed = 1; seed <= 1500; ++seed) {
        Random random(seed);
        Tables t = randomTables(random);
        DesignWorkspace all = t.workspace;
        DesignWorkspace kept = t.workspace;
        TmMatching(all, t.parameters, t.flanks, ProductTables::AllPairs);
        TmMatching(kept, t.parameters, t.flanks, ProductTables::SetCandidates);
        exhaustivePrimerSetSearch(all, t.parameters);
        exhaustivePrimerSetSearch(kept, t.parameters);
        const std::vector<SetIdentity> want = identities(all);
        const std::vector<SetIdentity> got = identities(kept);
        ASSERT_EQ(got, want) << "seed " << seed << "\nkept: " << describe(got)
                             << "\nall:  " << describe(want);
        nonEmpty += want.empty() ? 0 : 1;
        dropped += kept.innerReverseProducts.size() + kept.innerForwardProducts.size() <
                           all.innerReverseProducts.size() + all.innerForwardProducts.size()
                       ? 1
                       : 0;
    }
    // The generator must reach sets and tables the filter shrinks.
    EXPECT_GT(nonEmpty, 300);
    EXPECT_GT(dropped, 1000);
}

} // namespace
} // namespace zelnor
