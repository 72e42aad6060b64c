// PrimerSetSearch against the exhaustive reference on many generated product tables:
// the two lists must be identical, set for set and in the same order.
#include "design/select/primer_set_search.h"
#include "tests/common/random_inputs.h"
#include "tests/oracle/exhaustive_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zelnor {
namespace {

using Random = std::mt19937_64;

using test::uniformInt;
using test::uniformReal;

// Values drawn either from a few repeated ones or from a continuous range.
std::vector<double> valuePool(Random& random, double low, double high) {
    // Returning the pool empty is meaningful: draw() then samples the continuous range instead.
    std::vector<double> pool;
    switch (uniformInt(random, 0, 4)) {
    case 0: // a handful of values on a coarse grid: many exact ties
        for (int k = uniformInt(random, 1, 6); k > 0; --k) {
            // For the range 55 to 65 the step count runs from 0 to 20, giving 55, 55.5 and so on
            // up to 65. Halves are exact in binary, so equal differences tie exactly.
            pool.push_back(low + 0.5 * uniformInt(random, 0, static_cast<int>((high - low) * 2)));
        }
        break;
    case 1: // a few arbitrary values
        for (int k = uniformInt(random, 1, 12); k > 0; --k) {
            pool.push_back(uniformReal(random, low, high));
        }
        break;
    case 2: { // neighbours a few ulps apart and values far apart in magnitude, where
              // differences round to equal values
        const double centre = uniformReal(random, low, high);
        double value = centre;
        for (int k = 0; k < 6; ++k) {
            pool.push_back(value);
            value = std::nextafter(value, high);
        }
        // With a centre of 60, 60 - 0, 60 - 1e-17 and 120 - 60 all come out as exactly 60.
        // Distinct temperatures thus give tied differences, which tests how ties are ordered.
        pool.push_back(0.0);
        pool.push_back(1e-17);
        pool.push_back(3e-17);
        pool.push_back(-2e-17);
        pool.push_back(2.0 * centre);
        break;
    }
    case 3: { // mostly values whose differences to the centre all round to the centre
        const double centre = uniformReal(random, low, high);
        pool = {centre, 2.0 * centre, 0.0, 5e-18, 1e-17, 3e-17, -2e-17, -4e-18};
        break;
    }
    default: // continuous
        break;
    }
    return pool;
}

double draw(Random& random, const std::vector<double>& pool, double low, double high) {
    // An empty pool has no index to pick, so it stands for a continuous draw.
    if (pool.empty()) {
        return uniformReal(random, low, high);
    }
    return pool[static_cast<std::size_t>(uniformInt(random, 0, static_cast<int>(pool.size()) - 1))];
}

// All randomness comes from the passed generator, so the order of the draws is part of what a seed
// means. Adding or moving a draw changes the tables of every seed.
DesignWorkspace randomTables(Random& random) {
    DesignWorkspace workspace;
    const std::vector<double> outerTmPool = valuePool(random, 55.0, 65.0);
    const int outerCount = uniformInt(random, 1, 40);
    // Both outer tables get outerCount entries, so one slot range, 0 to outerCount - 1, is valid
    // for products of either side.
    for (int k = 0; k < outerCount; ++k) {
        workspace.outerForwardPrimers.push_back({5, 4, draw(random, outerTmPool, 55, 65)});
        workspace.outerReversePrimers.push_back({5, 4, draw(random, outerTmPool, 55, 65)});
    }
    std::vector<double> reversePool = valuePool(random, 50.0, 70.0);
    // Sharing the pool lets both sides hold identical temperatures, so differences of exactly 0
    // occur. About 60% of the tables keep it shared, 30% get an independent forward pool and 10%
    // get the rounding case below.
    std::vector<double> forwardPool = reversePool;
    if (uniformInt(random, 0, 9) == 0) {
        // Every difference of a reverse product to most forward products rounds to the
        // same value.
        const double centre = uniformReal(random, 50.0, 70.0);
        // A single reverse value fixes one operand of each difference. The first forward value
        // lies one representable step above it; the other seven differ from it by an amount that
        // rounds to the centre.
        reversePool = {centre};
        forwardPool = {
            std::nextafter(centre, 100.0), 2.0 * centre, 0.0, 5e-18, 1e-17, 3e-17, -2e-17, -4e-18};
    } else if (uniformInt(random, 0, 2) == 0) {
        forwardPool = valuePool(random, 50.0, 70.0);
    }
    std::vector<double> sizePool;
    // Half of the tables reuse one to eight sizes, so equal sizes and equal size ratios are
    // frequent; the others draw sizes from the whole range.
    if (uniformInt(random, 0, 1) == 0) {
        for (int k = uniformInt(random, 1, 8); k > 0; --k) {
            sizePool.push_back(uniformInt(random, 60, 420));
        }
    }
    // One table pair in six may hold up to 600 products a side, which keeps most exhaustive runs
    // short while still covering larger inputs.
    const int largest = uniformInt(random, 0, 5) == 0 ? 600 : 200;
    for (int side = 0; side < 2; ++side) {
        std::vector<AlleleProduct>& table =
            side == 0 ? workspace.innerReverseProducts : workspace.innerForwardProducts;
        const std::vector<double>& annealingPool = side == 0 ? reversePool : forwardPool;
        // A count of 0 is possible, so empty tables on one or both sides are covered too.
        const int count = uniformInt(random, 0, largest);
        for (int k = 0; k < count; ++k) {
            AlleleProduct product;
            product.annealingTemp = draw(random, annealingPool, 50, 70);
            // draw() returns a double; the cast truncates it, so 119.8 becomes 119. Pooled sizes
            // are whole numbers already and are unchanged.
            product.size = static_cast<int>(draw(random, sizePool, 60, 420));
            product.outerSlot = uniformInt(random, 0, outerCount - 1);
            // This workspace is given no inner primers, so the slot is just a number and must not
            // be used as an index here.
            product.innerSlot = uniformInt(random, 0, 20);
            table.push_back(product);
        }
    }
    return workspace;
}

// Wide, typical, tight and inverted windows.
void randomWindow(Random& random, double& low, double& high, double wideLow, double wideHigh,
                  double typicalLow, double typicalHigh) {
    // Weights: wide 3, typical 3, tight 2, inverted 1, anything 1.
    static constexpr int kinds[] = {0, 0, 0, 1, 1, 1, 2, 2, 3, 4};
    // The ten entries of the table turn a uniform index into the weights: index 0 to 2 gives a
    // wide window, 8 the inverted one.
    switch (kinds[uniformInt(random, 0, 9)]) {
    case 0:
        low = wideLow;
        high = wideHigh;
        break;
    case 1:
        low = typicalLow;
        high = typicalHigh;
        break;
    case 2: {
        const double centre = uniformReal(random, typicalLow, typicalHigh);
        // The half width is at most a twentieth of the typical span: for 55 to 65 it is up to 0.5,
        // so the window is at most about 1 wide.
        const double half = uniformReal(random, 0.0, (typicalHigh - typicalLow) / 20);
        low = centre - half;
        high = centre + half;
        break;
    }
    case 3:
        low = uniformReal(random, typicalLow, typicalHigh);
        // The upper bound lies up to 1 below the lower one. Sizes are rounded afterwards, so an
        // inverted size window can collapse to a single size, as 100.4 and 99.9 both become 100.
        high = low - uniformReal(random, 0.0, 1.0);
        break;
    default:
        low = uniformReal(random, wideLow, typicalHigh);
        // Drawing the upper bound from low upwards keeps this window from being inverted.
        high = uniformReal(random, low, wideHigh);
        break;
    }
}

DesignParameters randomParameters(Random& random) {
    DesignParameters parameters;
    randomWindow(random, parameters.minantemp, parameters.maxantmep, -1.0, 100.0, 55.0, 65.0);
    // The window is drawn in doubles because randomWindow() takes double references. The largest
    // bound, 32767, is also the largest value the 16-bit fields hold, so the narrowing below
    // cannot overflow.
    double minSize = 0;
    double maxSize = 0;
    randomWindow(random, minSize, maxSize, 1.0, 32767.0, 70.0, 400.0);
    parameters.minfragsize = static_cast<std::int16_t>(std::lround(minSize));
    parameters.maxfragsize = static_cast<std::int16_t>(std::lround(maxSize));
    if (uniformInt(random, 0, 19) == 0) {
        parameters.minfragsize = 0; // refused by the checks, but the search must still agree
    }
    randomWindow(random, parameters.minfracratio, parameters.maxfracratio, 0.5, 100.0, 1.1, 3.0);
    // The last entry is drawn on every call, even when another one is chosen, so the generator
    // advances equally whichever dtm is picked.
    const double dtmChoices[] = {0.0, 0.25, 1.0, 3.0, 100.0, uniformReal(random, 0.0, 5.0)};
    parameters.dtm = dtmChoices[uniformInt(random, 0, 5)];
    // One case in ten asks for zero or fewer sets, one for 99 to 400, which reaches the cap of 99,
    // and one for a single set. The rest spread over 0 to 99.
    switch (uniformInt(random, 0, 9)) {
    case 0:
        parameters.nop = static_cast<std::int16_t>(uniformInt(random, -3, 0));
        break;
    case 1:
        parameters.nop = static_cast<std::int16_t>(uniformInt(random, 99, 400));
        break;
    case 2:
        parameters.nop = 1;
        break;
    default:
        parameters.nop = static_cast<std::int16_t>(uniformInt(random, 0, 99));
        break;
    }
    return parameters;
}

std::string describe(const std::vector<PrimerSet>& list) {
    std::ostringstream text;
    // Seventeen significant digits tell any two distinct doubles apart, so a failure message shows
    // differences that are a single step apart.
    text.precision(17);
    for (const PrimerSet& set : list) {
        text << "(" << set.taDifference << ", " << set.reverseProduct << ", " << set.forwardProduct
             << ") ";
    }
    return text.str();
}

bool sameList(const std::vector<PrimerSet>& a, const std::vector<PrimerSet>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        // Differences are compared without a tolerance: a last-bit deviation could reorder near
        // ties, so it counts as a mismatch.
        if (a[k].taDifference != b[k].taDifference || a[k].reverseProduct != b[k].reverseProduct ||
            a[k].forwardProduct != b[k].forwardProduct) {
            return false;
        }
    }
    return true;
}

TEST(SearchPropertyTest, FastSearchEqualsExhaustiveOnGeneratedTables) {
    int nonEmpty = 0;
    int full = 0;
    for (std::uint64_t seed = 1; seed <= 5000; ++seed) {
        Random random(seed);
        DesignWorkspace fast = randomTables(random);
        const DesignParameters parameters = randomParameters(random);
        // The copy is taken before either search runs, so both start from the same tables and each
        // fills its own result list.
        DesignWorkspace exhaustive = fast;
        PrimerSetSearch(fast, parameters);
        exhaustivePrimerSetSearch(exhaustive, parameters);
        ASSERT_TRUE(sameList(fast.resultList, exhaustive.resultList))
            << "seed " << seed << "\nfast:       " << describe(fast.resultList)
            << "\nexhaustive: " << describe(exhaustive.resultList);
        nonEmpty += fast.resultList.empty() ? 0 : 1;
        // A list is full when it holds min(nop, 99) sets: with nop 400 that is 99. The emptiness
        // test keeps nop 0 with an empty list from counting as full.
        full += !fast.resultList.empty() &&
                static_cast<int>(fast.resultList.size()) == std::min<int>(parameters.nop, 99);
    }
    // The generator must reach full and partly filled lists, not only empty ones.
    EXPECT_GT(nonEmpty, 1000);
    EXPECT_GT(full, 500);
}

// The counting search lists as many sets as the full one, each a set the full search
// accepts (its two products alone give the exhaustive search that one set), none twice.
TEST(SearchPropertyTest, CountingSearchListsAsManyAcceptedSets) {
    int full = 0;
    for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
        Random random(seed);
        DesignWorkspace counted = randomTables(random);
        const DesignParameters parameters = randomParameters(random);
        DesignWorkspace exhaustive = counted;
        PrimerSetCount(counted, parameters);
        exhaustivePrimerSetSearch(exhaustive, parameters);
        ASSERT_EQ(counted.resultList.size(), exhaustive.resultList.size()) << "seed " << seed;
        full += !counted.resultList.empty() &&
                static_cast<int>(counted.resultList.size()) == std::min<int>(parameters.nop, 99);
        std::vector<std::pair<int, int>> seen;
        for (const PrimerSet& set : counted.resultList) {
            seen.emplace_back(set.reverseProduct, set.forwardProduct);
            // Copying the whole workspace keeps the outer primer tables, so the outerSlot of the
            // two products placed below still refers to the right entries.
            DesignWorkspace alone = counted;
            alone.innerReverseProducts = {
                counted.innerReverseProducts[static_cast<std::size_t>(set.reverseProduct)]};
            alone.innerForwardProducts = {
                counted.innerForwardProducts[static_cast<std::size_t>(set.forwardProduct)]};
            exhaustivePrimerSetSearch(alone, parameters);
            ASSERT_EQ(alone.resultList.size(), 1U) << "seed " << seed << ": (" << set.reverseProduct
                                                   << ", " << set.forwardProduct << ") is no set";
            // In the reduced tables both products have index 0, so the indices cannot be compared
            // with the original set; the temperature difference can, exactly.
            EXPECT_EQ(alone.resultList.front().taDifference, set.taDifference) << "seed " << seed;
        }
        // Sorting brings equal index pairs next to each other, which adjacent_find needs to detect
        // a set listed twice.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "seed " << seed;
    }
    // Lists the search stopped early for, not only lists of every set.
    EXPECT_GT(full, 300);
}

} // namespace
} // namespace zelnor
