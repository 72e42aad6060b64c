// Set ranking: target Ta order, structure order, near-duplicate sets, renumbered ranks.
#include "design/pipeline/pipeline_testing.h"
#include "design/ranking/set_ranking.h"
#include "tests/common/random_inputs.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelnor {
namespace {

using test::generatedRecord;

// start and end are both inclusive, so a primer covers end - start + 1 bases.
DesignedPrimer primer(std::string sequence, std::size_t start, std::size_t end) {
    DesignedPrimer p;
    p.sequence = std::move(sequence);
    p.start = start;
    p.end = end;
    return p;
}

// A set with the given outer intervals and inner primer texts; the inner intervals follow
// from the texts' lengths around a SNP at 301.
DesignedSet setWith(int rank, std::size_t foStart, std::size_t foEnd, std::size_t roStart,
                    std::size_t roEnd, std::string fi = "acgtacgtacgtacgtacgtag",
                    std::string ri = "ttgcattgcattgcattgcatc") {
    DesignedSet set;
    set.rank = rank;
    // The outer texts are filler of the right length, which leaves their intervals as the part
    // that matters. The inner texts carry real differences.
    set.primers[static_cast<std::size_t>(PrimerRole::OuterForward)] =
        primer(std::string(foEnd - foStart + 1, 'a'), foStart, foEnd);
    // Ends on the SNP itself: a 22-base text covers 280 to 301. The inner reverse primer starts
    // there and covers 301 to 322, so the two share base 301.
    set.primers[static_cast<std::size_t>(PrimerRole::InnerForward)] =
        primer(fi, 302 - fi.size(), 301);
    set.primers[static_cast<std::size_t>(PrimerRole::InnerReverse)] =
        primer(ri, 301, 300 + ri.size());
    set.primers[static_cast<std::size_t>(PrimerRole::OuterReverse)] =
        primer(std::string(roEnd - roStart + 1, 't'), roStart, roEnd);
    return set;
}

// Lists, in the present order, the rank each set had before. Sets are matched by full equality
// after copying over the two fields RankSets rewrites, rank and targetTaDistance. The earlier sets
// must therefore differ in some other field, or one set would match twice; a set changed elsewhere
// matches nothing and shortens the list.
std::vector<int> originalRanks(const std::vector<DesignedSet>& sets,
                               const std::vector<DesignedSet>& before) {
    std::vector<int> out;
    for (const DesignedSet& set : sets) {
        for (const DesignedSet& old : before) {
            DesignedSet renamed = set;
            renamed.rank = old.rank;
            renamed.targetTaDistance = old.targetTaDistance;
            if (renamed == old) {
                out.push_back(old.rank);
            }
        }
    }
    return out;
}

TEST(SetRanking, DefaultOptionsLeaveTheSetsAsFound) {
    // The two sets differ by one base of one outer primer, close enough for the distinct option to
    // drop one, so an option wrongly on by default would show.
    std::vector<DesignedSet> sets{setWith(1, 50, 72, 480, 505), setWith(2, 51, 72, 480, 505)};
    const std::vector<DesignedSet> before = sets;
    RankSets(sets, DesignOptions{});
    EXPECT_EQ(sets, before);
}

TEST(SetRanking, StructureRankingPutsUnflaggedSetsFirstKeepingTheirOrder) {
    std::vector<DesignedSet> sets;
    const bool flags[] = {true, false, true, false, false, true};
    // The outer forward interval moves by 10 for each set, which keeps the sets distinguishable
    // for originalRanks.
    for (int k = 0; k < 6; ++k) {
        DesignedSet set = setWith(k + 1, 50 + static_cast<std::size_t>(10 * k),
                                  72 + 10 * static_cast<std::size_t>(k), 480, 505);
        set.structure = SetStructure{};
        set.structure->flagCount = flags[k] ? 2 : 0;
        sets.push_back(set);
    }
    // A set without a structure record counts as unflagged.
    sets.push_back(setWith(7, 200, 222, 480, 505));
    const std::vector<DesignedSet> before = sets;
    DesignOptions options;
    options.ranking = SetRanking::Structure;
    RankSets(sets, options);
    EXPECT_EQ(originalRanks(sets, before), (std::vector<int>{2, 4, 5, 7, 1, 3, 6}));
    for (std::size_t r = 0; r < sets.size(); ++r) {
        EXPECT_EQ(sets[r].rank, static_cast<int>(r + 1));
    }
}

TEST(SetRanking, TargetTaOrdersByTheLargerDistanceStably) {
    // Each row holds the annealing temperatures of the forward and the reverse product. Row 4 is 1
    // and 1.5 away from 58 and counts as 1.5. Ordering by the smaller distance would give 3, 2, 5,
    // 4, 1 instead.
    const double temps[][2] = {
        {60.0, 60.5}, {57.0, 58.5}, {58.0, 57.5}, {59.0, 56.5}, {57.5, 58.5}};
    std::vector<DesignedSet> sets;
    for (int k = 0; k < 5; ++k) {
        DesignedSet set = setWith(k + 1, 50 + static_cast<std::size_t>(10 * k),
                                  72 + 10 * static_cast<std::size_t>(k), 480, 505);
        set.forwardProduct.annealingTemp = temps[k][0];
        set.reverseProduct.annealingTemp = temps[k][1];
        sets.push_back(set);
    }
    const std::vector<DesignedSet> before = sets;
    DesignOptions options;
    options.targetTa = 58.0;
    RankSets(sets, options);
    // Distances: 2.5, 1, 0.5, 1.5, 0.5: sets 3 and 5 tie and keep their order.
    EXPECT_EQ(originalRanks(sets, before), (std::vector<int>{3, 5, 2, 4, 1}));
    const double distances[] = {0.5, 0.5, 1.0, 1.5, 2.5};
    for (std::size_t r = 0; r < sets.size(); ++r) {
        ASSERT_TRUE(sets[r].targetTaDistance);
        EXPECT_DOUBLE_EQ(*sets[r].targetTaDistance, distances[r]);
        EXPECT_EQ(sets[r].rank, static_cast<int>(r + 1));
    }
}

TEST(SetRanking, DistinctLeavesOutOnlyNearDuplicatesOfAKeptSet) {
    struct Case {
        const char* what;
        DesignedSet candidate;
        int bases;
        bool leftOut;
    };
    const DesignedSet best = setWith(1, 50, 72, 480, 505);
    // The distance is the shift of the start plus the shift of the end, taken for each outer
    // primer by itself. Moving 50..72 to 48..75 costs 2 + 3 = 5 and 480..505 to 483..507 costs 3 +
    // 2 = 5; both are within 5, although the sum is 10. Moving to 47..75 costs 6 and keeps the
    // set. A different inner primer keeps it whatever the outer ones do.
    const Case cases[] = {
        {"outer forward grown by 4 at its 5' end", setWith(2, 46, 72, 480, 505), 5, true},
        {"both outer primers moved, 5 bases in all each", setWith(2, 48, 75, 483, 507), 5, true},
        {"outer forward 6 bases off", setWith(2, 47, 75, 480, 505), 5, false},
        {"the limit is the option's", setWith(2, 47, 75, 480, 505), 6, true},
        {"0 leaves out the same set only", setWith(2, 50, 72, 480, 505), 0, true},
        {"0 keeps a set grown by one base", setWith(2, 49, 72, 480, 505), 0, false},
        {"other inner forward primer", setWith(2, 50, 72, 480, 505, "cgtacgtacgtacgtacgtag"), 5,
         false},
        {"other inner reverse primer",
         setWith(2, 50, 72, 480, 505, "acgtacgtacgtacgtacgtag", "tgcattgcattgcattgcatc"), 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DesignedSet> sets{best, c.candidate};
        DesignOptions options;
        options.distinct = true;
        options.distinctBases = c.bases;
        RankSets(sets, options);
        EXPECT_EQ(sets.size(), c.leftOut ? 1u : 2u);
        // Holds in both outcomes: a lone best set has rank 1, and a kept candidate has rank 2.
        EXPECT_EQ(sets.back().rank, static_cast<int>(sets.size()));
    }
}

// Comparing with the set left out would drop 3 as well, and a chain of small steps could then
// remove sets far from any kept one. The default limit applies here, so the case needs it to be at
// least 3 and below 6.
TEST(SetRanking, DistinctComparesWithTheSetsKeptNotWithThoseLeftOut) {
    // 2 is a near-duplicate of 1; 3 is one of 2 but 6 bases from 1: it stays.
    std::vector<DesignedSet> sets{setWith(1, 50, 72, 480, 505), setWith(2, 47, 72, 480, 505),
                                  setWith(3, 44, 72, 480, 505)};
    DesignOptions options;
    options.distinct = true;
    RankSets(sets, options);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[1].primer(PrimerRole::OuterForward).start, 44u);
    EXPECT_EQ(sets[1].rank, 2);
}

// Runs the same record twice, with and without structure ranking, and expects the second result to
// be the first one split into unflagged and flagged sets, each part in its earlier order.
TEST(SetRanking, OnARealDesignStructureRankingIsAStableReorderingOfTheSameSets) {
    const std::string source = generatedRecord(7);
    DesignWorkspace scratch;
    DesignOptions checked;
    checked.checkStructure = true;
    const Design plain = runDesign(source, ParameterTexts{}, checked, scratch);
    ASSERT_EQ(plain.status, DesignStatus::Designed);
    // Both kinds present, or the test shows nothing.
    ASSERT_GT(*plain.flaggedSets, 0);
    ASSERT_LT(*plain.flaggedSets, static_cast<int>(plain.sets.size()));
    // Copied from checked, so both runs examine structure and the ranking is the one difference
    // between them.
    DesignOptions ranked = checked;
    ranked.ranking = SetRanking::Structure;
    const Design reordered = runDesign(source, ParameterTexts{}, ranked, scratch);
    ASSERT_EQ(reordered.sets.size(), plain.sets.size());
    std::vector<int> expected;
    // Two passes over the plain sets build the expected order independently of RankSets, first the
    // unflagged and then the flagged ones.
    for (const bool wantFlagged : {false, true}) {
        for (const DesignedSet& set : plain.sets) {
            if ((set.structure->flagCount > 0) == wantFlagged) {
                expected.push_back(set.rank);
            }
        }
    }
    EXPECT_EQ(originalRanks(reordered.sets, plain.sets), expected);
    // Reordering drops no set, so the count of flagged ones must stay the same.
    EXPECT_EQ(reordered.flaggedSets, plain.flaggedSets);
}

// The count of flagged sets is that of the sets reported: the distinct choice leaves some
// of the search's sets out after the structure check has counted them.
TEST(SetRanking, TheFlaggedSetsCountedAreThoseReported) {
    // Counts the records where the distinct option lowers the number of flagged sets. In the
    // others a count taken before the thinning would agree as well and prove nothing.
    int thinnedFlagged = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const std::string source = generatedRecord(seed);
        DesignWorkspace scratch;
        DesignOptions options;
        options.checkStructure = true;
        // The count is optional, and a run without one is taken as zero.
        const int found =
            runDesign(source, ParameterTexts{}, options, scratch).flaggedSets.value_or(0);
        options.distinct = true;
        const Design design = runDesign(source, ParameterTexts{}, options, scratch);
        // Some seeds may give a record without a design, and these have no sets to count.
        if (design.status != DesignStatus::Designed) {
            continue;
        }
        ASSERT_TRUE(design.flaggedSets);
        const auto flagged =
            std::count_if(design.sets.begin(), design.sets.end(),
                          [](const DesignedSet& set) { return set.structure->flagCount > 0; });
        EXPECT_EQ(*design.flaggedSets, flagged) << "seed " << seed;
        thinnedFlagged += flagged < found ? 1 : 0;
    }
    // Guards the test against passing emptily: at least one of the twelve records must lose a
    // flagged set.
    EXPECT_GT(thinnedFlagged, 0) << "no record shows the distinct choice leaving a flagged set out";
}

} // namespace
} // namespace zelnor
