/*
 * Runs the production set search and the exhaustive reference on small hand-made product tables
 * and on large generated ones, and checks the ranked lists they leave in the workspace against
 * fixed lists or against each other. A check builds a workspace from product specs, hands it to a
 * search with the parameters, and reads resultList back as pairs of reverse and forward index.
 * Those indices are positions in the spec lists, so the order of the specs matters: it decides
 * which of two equal differences ranks first. A search overwrites the list in its workspace, so
 * each run gets a workspace of its own.
 */
#include "design/select/primer_set_search.h"
#include "search_fixture.h"
#include "tests/oracle/exhaustive_search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zelnor {
namespace {

using testing::ProductSpec;
using testing::searchDefaults;
using testing::searchWorkspace;
using testing::SetKeys;
using testing::setKeys;

struct NamedSearch {
    const char* name;
    SetSearchFunction search;
};
// The reference has to pass the fixed lists too, because the tests on generated tables take its
// result as the measure of what is right.
const NamedSearch searches[] = {{"PrimerSetSearch", &PrimerSetSearch},
                                {"exhaustive", &exhaustivePrimerSetSearch}};

// A product spec reads as annealing temperature, product size and outer primer Tm, so {60, 200,
// 63} anneals at 60, has size 200 and an outer Tm of 63.
struct SearchCase {
    const char* name;
    std::vector<ProductSpec> reverse;
    std::vector<ProductSpec> forward;
    DesignParameters parameters;
    // Reverse index first, then forward index, best set first: {0, 2} is reverse[0] with
    // forward[2].
    SetKeys expected;
};

// The parameters come in by value, so a case can change one limit while the shared defaults stay
// as they are for the cases after it.
DesignParameters with(DesignParameters parameters, void (*change)(DesignParameters&)) {
    change(parameters);
    return parameters;
}

TEST(PrimerSetSearchTest, EdgeCases) {
    // The boundary values in the cases lean on these defaults: annealing 55 to 65, size 70 to 400,
    // ratio between 1.1 and 3, outer Tm within 3. Changing a default shifts what the cases expect.
    const DesignParameters defaults = searchDefaults();
    // Discovery order runs through the forward products for reverse[0], then for reverse[1]. In
    // the case of ties across both tables the differences come up as 1, 1, 0, 2 and then 0, 2, 1,
    // 1. Ranking by difference, with equals in that order, gives {0, 2} and {1, 0} at 0, four sets
    // at 1, and {0, 3} and {1, 1} at 2.
    const SearchCase cases[] = {
        {"nop 1 keeps the smallest difference",
         {{60, 100, 60}},
         {{61, 200, 60}, {59, 200, 60}, {60.5, 200, 60}, {59.5, 200, 60}},
         with(defaults, [](DesignParameters& p) { p.nop = 1; }),
         SetKeys{{0, 2}}},
        {"nop 1 keeps the first of equal differences",
         {{60, 100, 60}, {60, 100, 60}},
         {{61, 200, 60}, {59, 200, 60}},
         with(defaults, [](DesignParameters& p) { p.nop = 1; }),
         SetKeys{{0, 0}}},
        {"a difference equal to the last one of a full list is discarded",
         {{60, 100, 60}, {60, 100, 60}},
         {{61, 200, 60}, {59, 200, 60}},
         with(defaults, [](DesignParameters& p) { p.nop = 2; }),
         SetKeys{{0, 0}, {0, 1}}},
        {"a difference of 0 goes first and stays there",
         {{60, 100, 60}, {59, 100, 60}},
         {{61, 200, 60}, {60, 200, 60}, {60.25, 200, 60}},
         with(defaults, [](DesignParameters& p) { p.nop = 3; }),
         SetKeys{{0, 1}, {0, 2}, {0, 0}}},
        {"the minimum ratio is exclusive: 110/100 out, 111/100 in, either order",
         {{60, 100, 60}, {60, 110, 60}, {60, 111, 60}},
         {{60, 110, 60}, {60, 111, 60}, {60, 100, 60}},
         defaults,
         SetKeys{{0, 1}, {2, 2}}},
        {"the maximum ratio is exclusive: 300/100 out, 299/100 in, either order",
         {{60, 100, 60}, {60, 300, 60}, {60, 299, 60}},
         {{60, 300, 60}, {60, 299, 60}, {60, 100, 60}},
         defaults,
         SetKeys{{0, 1}, {2, 2}}},
        {"equal sizes never form a set with a minimum ratio of 1.1",
         {{60, 150, 60}, {61, 200, 60}},
         {{60, 150, 60}, {61, 200, 60}},
         defaults,
         SetKeys{{0, 1}, {1, 0}}},
        {"an outer Tm difference of exactly dtm is accepted",
         {{60, 100, 60}},
         {{60, 200, 63}, {60, 200, 63.01}, {60, 200, 57}, {60, 200, 56.99}},
         defaults,
         SetKeys{{0, 0}, {0, 2}}},
        {"dtm 0 takes equal outer Tm only",
         {{60, 100, 60}},
         {{60, 200, 60.000001}, {60, 200, 60}},
         with(defaults, [](DesignParameters& p) { p.dtm = 0; }),
         SetKeys{{0, 1}}},
        {"window limits are inclusive, for each product on its own",
         {{55, 100, 60}, {65, 400, 60}, {54.999, 100, 60}, {60, 401, 60}},
         {{60, 200, 60}, {60, 70, 60}, {65.001, 200, 60}, {60, 69, 60}},
         with(defaults, [](DesignParameters& p) { p.maxfracratio = 6; }),
         SetKeys{{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {"the size window is not applied to the product of the two outer primers",
         {{60, 400, 60}},
         {{60, 400, 60}, {60, 380, 60}},
         with(defaults, [](DesignParameters& p) { p.minfracratio = 1.0; }),
         SetKeys{{0, 1}}},
        {"an annealing window of 55.4 to 55.2 lets nothing pass",
         {{55.3, 100, 60}, {55.2, 100, 60}, {55.4, 100, 60}},
         {{55.3, 200, 60}, {55.2, 200, 60}, {55.4, 200, 60}},
         with(defaults,
              [](DesignParameters& p) {
                  // With the minimum above the maximum no temperature meets both limits: 55.2 and
                  // 55.3 are below 55.4, and 55.4 is above 55.2.
                  p.minantemp = 55.4;
                  p.maxantmep = 55.2;
              }),
         SetKeys{}},
        {"nop 0 keeps nothing",
         {{60, 100, 60}},
         {{60, 200, 60}},
         with(defaults, [](DesignParameters& p) { p.nop = 0; }),
         SetKeys{}},
        {"a negative nop keeps nothing",
         {{60, 100, 60}},
         {{60, 200, 60}},
         with(defaults, [](DesignParameters& p) { p.nop = -5; }),
         SetKeys{}},
        {"ties keep the order of discovery across the two tables",
         {{60, 100, 60}, {61, 100, 60}},
         {{61, 200, 60}, {59, 200, 60}, {60, 200, 60}, {62, 200, 60}},
         defaults,
         SetKeys{{0, 2}, {1, 0}, {0, 0}, {0, 1}, {1, 2}, {1, 3}, {0, 3}, {1, 1}}},
        // 60 - 3e-17, 60 - 1e-17 and 60 - 0 all round to 60: three groups of forward
        // products at one difference, searched in order of discovery.
        {"differences that round to one value keep the order of discovery",
         {{60, 100, 60}},
         {{0, 200, 60}, {3e-17, 200, 60}, {1e-17, 200, 60}, {3e-17, 200, 60}, {1e-17, 200, 60}},
         with(defaults,
              [](DesignParameters& p) {
                  // The forward products anneal at or just above 0, which the default window would
                  // turn down before any difference is formed.
                  p.minantemp = -1;
                  p.maxantmep = 100;
                  // Two places for five equal differences put the cut inside the tie. A search
                  // that ranked by the forward temperatures themselves would prefer the products
                  // at 3e-17, indices 1 and 3, over index 0.
                  p.nop = 2;
              }),
         SetKeys{{0, 0}, {0, 1}}},
    };
    for (const SearchCase& c : cases) {
        for (const NamedSearch& s : searches) {
            DesignWorkspace workspace = searchWorkspace(c.reverse, c.forward);
            s.search(workspace, c.parameters);
            EXPECT_EQ(setKeys(workspace.resultList), c.expected) << c.name << " (" << s.name << ")";
        }
    }
}

TEST(PrimerSetSearchTest, SetRecordsCarryTheDifference) {
    // The temperatures are exact in binary, so 60.5 - 58.25 is exactly 2.25 and can be compared
    // without a tolerance.
    DesignWorkspace workspace = searchWorkspace({{60.5, 100, 60}}, {{58.25, 200, 61}});
    PrimerSetSearch(workspace, searchDefaults());
    ASSERT_EQ(workspace.resultList.size(), 1u);
    EXPECT_EQ(workspace.resultList[0].taDifference, 2.25);
}

TEST(PrimerSetSearchTest, NeverKeepsMoreThan99Sets) {
    std::vector<ProductSpec> forward;
    // The temperatures climb from 55 to 62.45 in steps of 0.05. Product 100 anneals at 60 exactly,
    // the same as the reverse product, so its difference of 0 must head the list. All 150 pairs
    // are acceptable, well above the cap.
    for (int k = 0; k < 150; ++k) {
        forward.push_back({55.0 + k / 20.0, 200, 60});
    }
    // 99 is the cap itself, 100 the first value beyond it, and 32767 the largest an int16_t holds.
    for (int nop : {99, 100, 3000, 32767}) {
        for (const NamedSearch& s : searches) {
            DesignWorkspace workspace = searchWorkspace({{60, 100, 60}}, forward);
            DesignParameters parameters = searchDefaults();
            parameters.nop = static_cast<std::int16_t>(nop);
            s.search(workspace, parameters);
            ASSERT_EQ(workspace.resultList.size(), 99u) << s.name << " nop " << nop;
            EXPECT_EQ(workspace.resultList.front().forwardProduct, 100) << s.name;
        }
    }
}

TEST(PrimerSetSearchTest, ReplacesAnEarlierList) {
    DesignWorkspace workspace = searchWorkspace({{60, 100, 60}}, {{60, 100, 60}});
    // Sizes 100 and 100 have a ratio of 1, below the minimum, so this search finds nothing. Only
    // clearing the list removes the entry put here.
    workspace.resultList.push_back({0.0, 0, 0});
    PrimerSetSearch(workspace, searchDefaults());
    EXPECT_TRUE(workspace.resultList.empty());
}

// The insertion steps exactly as they are written out for the search: the carried set is
// exchanged with slot k when slot k is free or holds a strictly greater taDifference.
void literalStepsSearch(DesignWorkspace& workspace, const DesignParameters& parameters) {
    // A negative nop has to become 0 before the conversion to size_t, where -5 would turn into an
    // enormous slot count.
    const int usable = std::min<int>(parameters.nop, 99);
    std::vector<std::optional<PrimerSet>> slots(static_cast<std::size_t>(std::max(usable, 0)));
    const auto passes = [&](const AlleleProduct& e) {
        return parameters.minantemp <= e.annealingTemp && e.annealingTemp <= parameters.maxantmep &&
               parameters.minfragsize <= e.size && e.size <= parameters.maxfragsize;
    };
    const auto& reverse = workspace.innerReverseProducts;
    const auto& forward = workspace.innerForwardProducts;
    // Reverse products outside, forward products inside: this nesting defines the order of
    // discovery that decides ties.
    for (std::size_t n = 0; n < reverse.size(); ++n) {
        if (!passes(reverse[n])) {
            continue;
        }
        for (std::size_t m = 0; m < forward.size(); ++m) {
            if (!passes(forward[m])) {
                continue;
            }
            const double d = std::fabs(reverse[n].annealingTemp - forward[m].annealingTemp);
            // Each product is paired with an outer primer of the opposite direction, so a reverse
            // product's outerSlot indexes the outer forward primers and a forward product's the
            // outer reverse ones.
            const double to1 = workspace.outerForwardPrimers[reverse[n].outerSlot].tm;
            const double to2 = workspace.outerReversePrimers[forward[m].outerSlot].tm;
            if (std::fabs(to1 - to2) > parameters.dtm) {
                continue;
            }
            // Held as doubles so that the division keeps its fraction; in integers 299 / 100 would
            // be 2 and fall out of a window of 2.9 to 3.
            const double s1 = reverse[n].size;
            const double s2 = forward[m].size;
            // Larger size over smaller, so the ratio does not depend on which of the two products
            // is the longer one.
            const double r = std::max(s1 / s2, s2 / s1);
            if (!(r > parameters.minfracratio) || !(r < parameters.maxfracratio)) {
                continue;
            }
            std::optional<PrimerSet> carried =
                PrimerSet{d, static_cast<int>(n), static_cast<int>(m)};
            // With differences 2, 2, 1 the first two sets take slots 0 and 1. The third takes slot
            // 0 and pushes out the first set, which does not beat its equal in slot 1 and lands in
            // slot 2. When no slot is free, the set still carried at the end is dropped.
            for (auto& slot : slots) {
                if (!slot || carried->taDifference < slot->taDifference) {
                    const bool wasFree = !slot;
                    std::swap(carried, slot);
                    // A free slot leaves nothing to carry on, so the insertion is complete.
                    if (wasFree) {
                        break;
                    }
                }
            }
        }
    }
    workspace.resultList.clear();
    // Slots fill from the front without gaps, so the first empty one marks the end of the list.
    for (const auto& slot : slots) {
        if (!slot) {
            break;
        }
        workspace.resultList.push_back(*slot);
    }
}

// Two sets of difference 2 are found, then one of difference 1. Taken literally, the
// insertion carries the first set of difference 2 past its equal and puts it last; the
// ranking keeps the two in the order they were found.
TEST(PrimerSetSearchTest, EqualDifferencesKeepTheOrderOfDiscovery) {
    const std::vector<ProductSpec> reverse = {{60, 100, 60}};
    const std::vector<ProductSpec> forward = {{62, 200, 60}, {58, 200, 60}, {61, 200, 60}};

    DesignWorkspace literal = searchWorkspace(reverse, forward);
    literalStepsSearch(literal, searchDefaults());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(setKeys(literal.resultList), (SetKeys{{0, 2}, {0, 1}, {0, 0}}));

    for (const NamedSearch& s : searches) {
        DesignWorkspace workspace = searchWorkspace(reverse, forward);
        s.search(workspace, searchDefaults());
        EXPECT_EQ(setKeys(workspace.resultList), (SetKeys{{0, 2}, {0, 0}, {0, 1}})) << s.name;
    }
}

// When the ratio window or dtm lets only a few pairs through, the list fills late or never
// and the search looks the sets up by size and outer Tm instead of walking the annealing
// temperatures. Tables large enough for that, with few and with no accepted sets, must
// still give the exhaustive list.
TEST(PrimerSetSearchTest, RareSetsGiveTheExhaustiveList) {
    // Annealing temperatures of 55 to 64, sizes of 100 to 104 and outer Tm of 60 to 65 cycle with
    // periods 37, 5 and 11, so no two of the 60 products agree in all three.
    std::vector<ProductSpec> reverse;
    for (int k = 0; k < 60; ++k) {
        reverse.push_back({55.0 + (k % 37) * 0.25, 100 + k % 5, 60.0 + (k % 11) * 0.5});
    }
    // Sizes 150..200 and outer Tm that no reverse product shares, but for three products
    // of size 299 with an outer Tm of 60: only those can pass a ratio window of 2.9..3, or
    // a dtm of 0.
    std::vector<ProductSpec> forward;
    for (int k = 0; k < 3000; ++k) {
        // The special products sit near the start, in the middle and at the very end of the table,
        // so a lookup that misses either end shows up.
        const bool special = k == 5 || k == 1500 || k == 2999;
        forward.push_back({55.0 + (k % 41) * 0.25, special ? 299 : 150 + k % 51,
                           special ? 60.0 : 40.0 + k * 0.001});
    }
    struct Case {
        const char* what;
        double minfracratio;
        double maxfracratio;
        double dtm;
        std::int16_t nop;
    };
    // With nop 99 the list never fills; with nop 5 it fills with sets far apart.
    for (const Case& c :
         {Case{"few by ratio", 2.9, 3.0, 3.0, 99}, Case{"none by ratio", 1.0, 1.0001, 30.0, 99},
          Case{"few by dtm", 1.1, 3.0, 0.0, 99}, Case{"ratio 1 accepted", 0.5, 4.0, 0.0, 99},
          Case{"few by ratio, list full", 2.9, 3.0, 3.0, 5},
          Case{"few by dtm, list full", 1.1, 3.0, 0.0, 5}}) {
        SCOPED_TRACE(c.what);
        DesignParameters parameters = searchDefaults();
        parameters.minfracratio = c.minfracratio;
        parameters.maxfracratio = c.maxfracratio;
        parameters.dtm = c.dtm;
        parameters.nop = c.nop;
        DesignWorkspace fast = searchWorkspace(reverse, forward);
        // Copied before either search runs, so both see identical tables.
        DesignWorkspace exhaustive = fast;
        PrimerSetSearch(fast, parameters);
        exhaustivePrimerSetSearch(exhaustive, parameters);
        EXPECT_EQ(setKeys(fast.resultList), setKeys(exhaustive.resultList));
        // Shows that the list stayed short of the cap in each case. The fullest is the ratio
        // window of 2.9 to 3: 32 reverse products have a size of at most 103 and an outer Tm of at
        // most 63, and with three partners each they make 96 sets.
        EXPECT_LT(fast.resultList.size(), 99u);
    }
}

// Sets whose products lie far apart in annealing temperature, the only ones the ratio
// window lets through among many close ones: the list fills with distant sets, and the
// search walks the few products of the accepted size by annealing temperature.
TEST(PrimerSetSearchTest, DistantSetsGiveTheExhaustiveList) {
    std::vector<ProductSpec> reverse;
    for (int k = 0; k < 40; ++k) {
        // Only three temperatures for 40 products, so many sets tie. The smallest accepted
        // difference, 60 - 55.02 = 4.98, is shared by 13 reverse products, and with nop 5 the cut
        // falls among them.
        reverse.push_back({55.0 + (k % 3) * 0.01, 100, 60.0});
    }
    std::vector<ProductSpec> forward;
    for (int k = 0; k < 3000; ++k) {
        // One product in ten has size 299, and 299 / 100 = 2.99 passes the ratio window; the
        // others give 150 / 100 = 1.5 and fail, however close their temperatures are. The 300
        // accepted ones spread from 60 to just under 65, inside the annealing window.
        if (k % 10 == 0) {
            forward.push_back({60.0 + (k / 10) * 0.0166, 299, 60.0});
        } else {
            forward.push_back({55.0 + (k % 41) * 0.25, 150, 60.0});
        }
    }
    DesignParameters parameters = searchDefaults();
    parameters.minfracratio = 2.9;
    for (std::int16_t nop : {1, 5, 99}) {
        parameters.nop = nop;
        DesignWorkspace fast = searchWorkspace(reverse, forward);
        DesignWorkspace exhaustive = fast;
        PrimerSetSearch(fast, parameters);
        exhaustivePrimerSetSearch(exhaustive, parameters);
        // 40 reverse products times 300 partners give 12000 sets, so the list must be full for
        // each nop.
        ASSERT_EQ(fast.resultList.size(), static_cast<std::size_t>(nop));
        EXPECT_EQ(setKeys(fast.resultList), setKeys(exhaustive.resultList)) << "nop " << nop;
    }
}

} // namespace
} // namespace zelnor
