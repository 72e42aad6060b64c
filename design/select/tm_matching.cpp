#include "design/select/tm_matching.h"

#include "design/select/product.h"
#include "design/select/product_pairs.h"
#include "design/select/size_ratio.h"
#include "design/select/windows.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zelnor {

namespace {

// The functions marked always_inline below are the parts of one Tm matching run; forced
// into TmMatching, its inner loop keeps the run's locals in registers (left to the
// compiler's choice, ordinary runs took 4 to 15% more instructions in callgrind).

// Both Tm in mintm..maxtm and at most dtm apart, every limit inclusive.
bool tmCompatible(double innerTm, double outerTm, const DesignParameters& parameters) {
    return tmWithinDtm(outerTm, innerTm, parameters.dtm) && inTmWindow(outerTm, parameters) &&
           inTmWindow(innerTm, parameters);
}

// What one pass needs to know of its candidates, read from the workspace's lists: a
// product's size is outerPart(i) (the part that depends on the outer primer) plus the
// inner primer's length.
template <class Outer, class PartOf> struct PassInput {
    const std::vector<std::string>& innerPrimers;
    const std::vector<double>& innerTm;
    const std::vector<Outer>& outers;
    PartOf partOf;

    std::size_t outerCount() const { return outers.size(); }
    double outerTm(std::size_t i) const { return outers[i].tm; }
    int outerPart(std::size_t i) const { return partOf(outers[i]); }
};

// The lowest and highest outer Tm in the Tm window; low > high when there is none.
template <class Pass>
std::pair<double, double> outerTmRange(const Pass& pass, const DesignParameters& parameters) {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < pass.outerCount(); ++i) {
        const double tm = pass.outerTm(i);
        if (inTmWindow(tm, parameters)) {
            low = std::min(low, tm);
            high = std::max(high, tm);
        }
    }
    return {low, high};
}

// Which outer primers can pair at all: in the Tm window, and within dtm of some outer Tm of
// the other pass. fl(x - y) is monotone in y, so beyond the other pass's extreme Tm every
// difference is larger still.
template <class Pass>
std::vector<char> usableOuter(const Pass& pass, std::pair<double, double> otherRange,
                              const DesignParameters& parameters) {
    std::vector<char> usable(pass.outerCount(), 0);
    const auto [low, high] = otherRange;
    if (low > high) {
        return usable;
    }
    for (std::size_t i = 0; i < pass.outerCount(); ++i) {
        const double tm = pass.outerTm(i);
        usable[i] = inTmWindow(tm, parameters) &&
                    !(tm > high && !tmWithinDtm(tm, high, parameters.dtm)) &&
                    !(tm < low && !tmWithinDtm(tm, low, parameters.dtm));
    }
    return usable;
}

// possible[s]: whether a pass can form a product of size s within the size window (from
// its usable outer primers and its inner primers in the Tm window), s up to maxfragsize.
template <class Pass>
[[gnu::always_inline]] inline std::vector<char> possibleSizes(const Pass& pass,
                                                              const std::vector<char>& usable,
                                                              const DesignParameters& parameters) {
    const int top = std::max(0, static_cast<int>(parameters.maxfragsize));
    std::vector<char> outerParts(static_cast<std::size_t>(top) + 1, 0);
    for (std::size_t i = 0; i < pass.outerCount(); ++i) {
        const int part = pass.outerPart(i);
        if (usable[i] && part >= 0 && part <= top) {
            outerParts[static_cast<std::size_t>(part)] = 1;
        }
    }
    std::vector<int> innerLengths;
    for (std::size_t j = 0; j < pass.innerPrimers.size() && j < pass.innerTm.size(); ++j) {
        if (inTmWindow(pass.innerTm[j], parameters)) {
            innerLengths.push_back(static_cast<int>(pass.innerPrimers[j].size()));
        }
    }
    std::vector<char> possible(static_cast<std::size_t>(top) + 1, 0);
    for (int part = 0; part <= top; ++part) {
        if (!outerParts[static_cast<std::size_t>(part)]) {
            continue;
        }
        for (int length : innerLengths) {
            const int size = part + length;
            if (size >= parameters.minfragsize && size <= top) {
                possible[static_cast<std::size_t>(size)] = 1;
            }
        }
    }
    return possible;
}

// accepted[s]: whether size s of one pass has a partner among the possible sizes of the
// other in the ratio window (which must not be empty: minfracratio < maxfracratio). The
// partners of s are the same two intervals as in RatioTest; for sizes of at least 1 every
// bound of them only moves up as s grows (fl(s / x) rises with s, fl(x / s) falls), so one
// sweep with a pointer per bound finds them all.
std::vector<char> sizesWithPartner(const std::vector<char>& own, const std::vector<char>& other,
                                   const DesignParameters& parameters) {
    std::vector<int> count(other.size() + 1, 0); // count[k]: possible sizes below k
    int smallest = -1;
    int largest = -1;
    for (std::size_t k = 0; k < other.size(); ++k) {
        count[k + 1] = count[k] + (other[k] ? 1 : 0);
        if (other[k]) {
            smallest = smallest < 0 ? static_cast<int>(k) : smallest;
            largest = static_cast<int>(k);
        }
    }
    std::vector<char> accepted(own.size(), 0);
    if (largest < 1) {
        return accepted;
    }
    const auto anyIn = [&](int low, int high) {
        low = std::max(low, 0);
        high = std::min(high, largest);
        return low <= high &&
               count[static_cast<std::size_t>(high) + 1] > count[static_cast<std::size_t>(low)];
    };
    const double minRatio = parameters.minfracratio;
    const double maxRatio = parameters.maxfracratio;
    const int from = std::max(1, smallest);
    // Smaller partners x <= s: [low1, high1 - 1]; larger partners x >= s: [low2, high2 - 1].
    int low1 = from;
    int high1 = from;
    int low2 = 1;
    int high2 = 1;
    for (int s = 1; s < static_cast<int>(own.size()); ++s) {
        if (!own[static_cast<std::size_t>(s)]) {
            continue;
        }
        const auto ratio = [s](int x) { return sizeRatio(s, x); };
        while (low1 <= s && !(ratio(low1) < maxRatio)) {
            ++low1;
        }
        while (high1 <= s && ratio(high1) > minRatio) {
            ++high1;
        }
        low2 = std::max(low2, s);
        while (low2 <= largest && !(ratio(low2) > minRatio)) {
            ++low2;
        }
        high2 = std::max(high2, s);
        while (high2 <= largest && ratio(high2) < maxRatio) {
            ++high2;
        }
        accepted[static_cast<std::size_t>(s)] =
            (from <= s && anyIn(low1, std::min(high1, s + 1) - 1)) || anyIn(low2, high2 - 1);
    }
    return accepted;
}

// Pair keys (j << shift) | i: the bits an outer index takes.
template <class Pass> int keyShift(const Pass& pass) {
    return pass.outerCount() > 1 ? std::bit_width(pass.outerCount() - 1) : 0;
}

// Whether a pass's products are worth trying as pairs: their keys must stay below 2^31, so
// that they order and compare as product indices, and in Automatic the primer pairs in the
// Tm window must exceed pairStorageThreshold, with at most 4 bits of keys for each of them.
// For the small tables of ordinary runs only the first bound is ever worked out.
template <class Pass>
bool triesPairs(const Pass& pass, const DesignParameters& parameters,
                const std::vector<char>& usable, ProductStorage storage) {
    const std::size_t innerCount = std::min(pass.innerPrimers.size(), pass.innerTm.size());
    const std::uint64_t keyLimit = static_cast<std::uint64_t>(innerCount) << keyShift(pass);
    if (keyShift(pass) >= 31 || keyLimit > (1ULL << 31)) {
        return false;
    }
    if (storage == ProductStorage::Pairs) {
        return true;
    }
    if (innerCount * pass.outerCount() <= pairStorageThreshold) {
        return false;
    }
    std::size_t innerInWindow = 0;
    for (std::size_t j = 0; j < innerCount; ++j) {
        innerInWindow += inTmWindow(pass.innerTm[j], parameters) ? 1 : 0;
    }
    const auto pairsInWindow =
        innerInWindow * static_cast<std::size_t>(std::count(usable.begin(), usable.end(), 1));
    return pairsInWindow > pairStorageThreshold && keyLimit <= 4 * pairsInWindow;
}

// The bits of a pass's pairs (pairs.outer already filled), as matchPass below keeps its
// entries: sizes and G/C counts are the sums of the two primers' parts. Out of line and
// given copies of the run's local tables, so that none of them escapes: the entries' loop,
// the common case, then compiles as it did before this form existed.
[[gnu::noinline]] void matchPairs(const std::vector<std::string>& innerPrimers,
                                  const std::vector<double>& innerTms,
                                  const DesignParameters& parameters, double saltTerm, int shift,
                                  std::vector<char> usable, std::vector<char> keep,
                                  ProductPairs& pairs) {
    const std::size_t innerCount = std::min(innerPrimers.size(), innerTms.size());
    pairs.held = true;
    pairs.saltTerm = saltTerm;
    pairs.shift = shift;
    pairs.inner.resize(innerCount);
    for (std::size_t j = 0; j < innerCount; ++j) {
        const std::string& inner = innerPrimers[j];
        pairs.inner[j] = {innerTms[j], static_cast<int>(inner.size()), countGc(inner)};
    }
    const std::size_t words = ((innerCount << shift) + 63) / 64;
    pairs.bits.assign(words, 0);
    const int keepSize = static_cast<int>(keep.size());
    for (std::size_t j = 0; j < innerCount; ++j) {
        const PairPrimer& inner = pairs.inner[j];
        if (!inTmWindow(inner.tm, parameters)) {
            continue;
        }
        for (std::size_t i = 0; i < pairs.outer.size(); ++i) {
            const PairPrimer& outer = pairs.outer[i];
            const int size = outer.sizePart + inner.sizePart;
            if (!usable[i] || !tmWithinDtm(outer.tm, inner.tm, parameters.dtm) || size < 0 ||
                size >= keepSize || !keep[static_cast<std::size_t>(size)]) {
                continue;
            }
            const AlleleProduct product =
                formProduct(static_cast<int>(j), static_cast<int>(i), size, outer.gc + inner.gc,
                            inner.tm, outer.tm, saltTerm);
            if (inAnnealingWindow(product.annealingTemp, parameters)) {
                const std::size_t key = (j << shift) | i;
                pairs.bits[key >> 6] |= std::uint64_t{1} << (key & 63U);
            }
        }
    }
    pairs.before.resize(words);
    std::uint32_t count = 0;
    for (std::size_t w = 0; w < words; ++w) {
        pairs.before[w] = count;
        count += static_cast<std::uint32_t>(std::popcount(pairs.bits[w]));
    }
    pairs.count = count;
}

// Pairs every inner primer of the pass with every outer primer, in the order of discovery;
// sizeOf(part, innerLength) and gcOf(i, innerGc) give size and G/C count. With keep (one
// entry per size up to maxfragsize) only the pairs that can still be part of a set.
template <class Pass, class SizeOf, class GcOf>
[[gnu::always_inline]] inline void
matchPass(const Pass& pass, const DesignParameters& parameters, double saltTerm,
          const std::vector<char>* usable, const std::vector<char>* keep,
          std::vector<AlleleProduct>& products, SizeOf sizeOf, GcOf gcOf) {
    const std::size_t innerCount = std::min(pass.innerPrimers.size(), pass.innerTm.size());
    if (keep != nullptr) {
        // Only inner primers in the Tm window and usable outer primers (which lie in it), so
        // of the Tm tests only the difference is left; only sizes kept, which lie in the
        // size window, so of the windows only the annealing temperature is left.
        std::vector<std::uint32_t> usableIndex;
        std::vector<double> usableTm; // parallel to usableIndex
        for (std::size_t i = 0; i < pass.outerCount(); ++i) {
            if ((*usable)[i]) {
                usableIndex.push_back(static_cast<std::uint32_t>(i));
                usableTm.push_back(pass.outerTm(i));
            }
        }
        std::vector<std::uint32_t> withinDtm(usableIndex.size());
        const int keepSize = static_cast<int>(keep->size());
        const auto kept = [&](std::size_t i, int innerLength) {
            const int size = sizeOf(pass.outerPart(i), innerLength);
            return size >= 0 && size < keepSize && (*keep)[static_cast<std::size_t>(size)];
        };
        // The table is allocated once: for at most every pair when that is a small number,
        // else for the pairs that pass every test but the annealing temperature, counted
        // first (a table of millions would otherwise be copied, twice its size, as it grows).
        std::size_t innerInWindow = 0;
        for (std::size_t j = 0; j < innerCount; ++j) {
            innerInWindow += inTmWindow(pass.innerTm[j], parameters) ? 1 : 0;
        }
        std::size_t bound = innerInWindow * usableIndex.size();
        if (bound > (std::size_t{1} << 20)) {
            bound = 0;
            for (std::size_t j = 0; j < innerCount; ++j) {
                const double innerTm = pass.innerTm[j];
                if (!inTmWindow(innerTm, parameters)) {
                    continue;
                }
                const int innerLength = static_cast<int>(pass.innerPrimers[j].size());
                for (const std::uint32_t i : usableIndex) {
                    bound += tmWithinDtm(pass.outerTm(i), innerTm, parameters.dtm) &&
                                     kept(i, innerLength)
                                 ? 1
                                 : 0;
                }
            }
        }
        products.reserve(products.size() + bound);
        for (std::size_t j = 0; j < innerCount; ++j) {
            const std::string& inner = pass.innerPrimers[j];
            const double innerTm = pass.innerTm[j];
            if (!inTmWindow(innerTm, parameters)) {
                continue;
            }
            const int innerLength = static_cast<int>(inner.size());
            const int innerGc = countGc(inner);
            // With one inner primer a product's size and G/C count depend only on the
            // outer primer's part of it (the flank from its 5' end to the inner primer),
            // and the candidates of one 5' end, listed side by side, share it: their
            // product Tm is formed once, by the same expression, for the first of them.
            // The outer primers within dtm first, in their order, without a branch per
            // candidate (which of them pass follows no pattern a branch predictor learns).
            std::size_t within = 0;
            for (std::size_t u = 0; u < usableIndex.size(); ++u) {
                withinDtm[within] = usableIndex[u];
                within += tmWithinDtm(usableTm[u], innerTm, parameters.dtm) ? 1 : 0;
            }
            int lastSize = -1;
            double lastProductTm = 0.0;
            for (std::size_t w = 0; w < within; ++w) {
                const std::uint32_t i = withinDtm[w];
                const double outerTm = pass.outerTm(i);
                if (!kept(i, innerLength)) {
                    continue;
                }
                const int size = sizeOf(pass.outerPart(i), innerLength);
                if (size != lastSize) {
                    lastSize = size;
                    lastProductTm = productTmWithSaltTerm(saltTerm, gcOf(i, innerGc), size);
                }
                AlleleProduct product;
                product.innerSlot = static_cast<int>(j);
                product.outerSlot = static_cast<int>(i);
                product.size = size;
                product.productTm = lastProductTm;
                product.annealingTemp = AnnealingTemp(innerTm, outerTm, lastProductTm);
                if (inAnnealingWindow(product.annealingTemp, parameters)) {
                    products.push_back(product);
                }
            }
        }
        return;
    }
    for (std::size_t j = 0; j < innerCount; ++j) {
        const std::string& inner = pass.innerPrimers[j];
        const double innerTm = pass.innerTm[j];
        const int innerLength = static_cast<int>(inner.size());
        const int innerGc = countGc(inner);
        for (std::size_t i = 0; i < pass.outerCount(); ++i) {
            const double outerTm = pass.outerTm(i);
            if (!tmCompatible(innerTm, outerTm, parameters)) {
                continue;
            }
            const int size = sizeOf(pass.outerPart(i), innerLength);
            products.push_back(formProduct(static_cast<int>(j), static_cast<int>(i), size,
                                           gcOf(i, innerGc), innerTm, outerTm, saltTerm));
        }
    }
}

// The SetCandidates table of a pass, as entries or, as storage decides, as pairs. In
// Automatic the pairs that triesPairs tries are kept when the pass has more than
// pairStorageThreshold products and their bits take less memory than the entries would.
template <class Pass, class SizeOf, class GcOf>
[[gnu::always_inline]] inline void
matchSetCandidates(const Pass& pass, const DesignParameters& parameters, double saltTerm,
                   const std::vector<char>& usable, const std::vector<char>& keep,
                   ProductStorage storage, std::vector<AlleleProduct>& products,
                   ProductPairs& pairs, SizeOf sizeOf, GcOf gcOf) {
    if (storage != ProductStorage::Entries && triesPairs(pass, parameters, usable, storage)) {
        pairs.outer.resize(pass.outerCount());
        for (std::size_t i = 0; i < pass.outerCount(); ++i) {
            pairs.outer[i] = {pass.outerTm(i), sizeOf(pass.outerPart(i), 0), gcOf(i, 0)};
        }
        matchPairs(pass.innerPrimers, pass.innerTm, parameters, saltTerm, keyShift(pass), usable,
                   keep, pairs);
        if (storage == ProductStorage::Pairs ||
            (pairs.count > pairStorageThreshold &&
             pairs.bits.size() * sizeof(std::uint64_t) < pairs.count * sizeof(AlleleProduct))) {
            return;
        }
        pairs = ProductPairs{}; // entries after all, and the bits' memory given back
    }
    matchPass(pass, parameters, saltTerm, &usable, &keep, products, sizeOf, gcOf);
}

} // namespace

void TmMatching(DesignWorkspace& workspace, const DesignParameters& parameters,
                const SnpFlanks& flanks, ProductTables tables,
                std::optional<double> productMonovalentMilliMolar, ProductStorage storage) {
    // The salt term of the product Tm depends on the monovalent concentration alone.
    const double saltTerm = productMonovalentMilliMolar
                                ? productSaltTerm(*productMonovalentMilliMolar)
                                : productSaltTerm(parameters.cmc);
    std::vector<AlleleProduct>& reverseProducts = workspace.innerReverseProducts;
    std::vector<AlleleProduct>& forwardProducts = workspace.innerForwardProducts;
    ProductPairs& reversePairs = workspace.innerReversePairs;
    ProductPairs& forwardPairs = workspace.innerForwardPairs;
    reverseProducts.clear();
    forwardProducts.clear();
    reversePairs.clear();
    forwardPairs.clear();

    // Pass 1: reverse inner primer with forward outer primer. The product runs from the
    // outer primer's 5' end s through the end of the left flank, then the inner primer:
    // its size is (n - s + 1) + inner length.
    const auto startOf = [](const OuterForwardPrimer& outer) {
        return outer.endPosition - outer.length;
    };
    const int n = flanks.leftLength;
    const auto farPart = [&](const OuterForwardPrimer& outer) { return n - startOf(outer) + 1; };
    const PassInput<OuterForwardPrimer, decltype(farPart)> pass1{
        workspace.innerReversePrimers, workspace.innerReverseTm, workspace.outerForwardPrimers,
        farPart};
    // Pass 2: forward inner primer with reverse outer primer. The product is the inner
    // primer followed by the first snpGap + (outer length) bases of the right flank.
    const auto nearPart = [](const OuterReversePrimer& outer) {
        return outer.snpGap + outer.length;
    };
    const PassInput<OuterReversePrimer, decltype(nearPart)> pass2{
        workspace.innerForwardPrimers, workspace.innerForwardTm, workspace.outerReversePrimers,
        nearPart};

    const std::vector<int> leftPrefix = prefixGc(flanks.leftFlank);
    const int leftGc = leftPrefix.back();
    const std::vector<int> rightPrefix = prefixGc(flanks.rightFlank);
    const auto sizeOf = [](int outerPart, int innerLength) { return outerPart + innerLength; };
    const auto gc1 = [&](std::size_t i, int innerGc) {
        return leftGc - prefixAt(leftPrefix, startOf(workspace.outerForwardPrimers[i]) - 1LL) +
               innerGc;
    };
    const auto gc2 = [&](std::size_t i, int innerGc) {
        return innerGc + prefixAt(rightPrefix, pass2.outerPart(i));
    };

    if (tables == ProductTables::AllPairs) {
        matchPass(pass1, parameters, saltTerm, nullptr, nullptr, reverseProducts, sizeOf, gc1);
        matchPass(pass2, parameters, saltTerm, nullptr, nullptr, forwardProducts, sizeOf, gc2);
        return;
    }

    if (!setsPossible(workspace, parameters)) {
        return;
    }
    const std::vector<char> usable1 =
        usableOuter(pass1, outerTmRange(pass2, parameters), parameters);
    const std::vector<char> usable2 =
        usableOuter(pass2, outerTmRange(pass1, parameters), parameters);
    const std::vector<char> possible1 = possibleSizes(pass1, usable1, parameters);
    const std::vector<char> possible2 = possibleSizes(pass2, usable2, parameters);
    // The ratio bounds assume sizes of at least 1; below that only the windows filter.
    std::vector<char> keep1 = possible1;
    std::vector<char> keep2 = possible2;
    if (parameters.minfragsize >= 1) {
        keep1 = sizesWithPartner(possible1, possible2, parameters);
        keep2 = sizesWithPartner(possible2, possible1, parameters);
    }
    const auto none = [](const std::vector<char>& keep) {
        return std::find(keep.begin(), keep.end(), 1) == keep.end();
    };
    if (none(keep1) || none(keep2)) {
        return;
    }
    matchSetCandidates(pass1, parameters, saltTerm, usable1, keep1, storage, reverseProducts,
                       reversePairs, sizeOf, gc1);
    if (productCount(reverseProducts, reversePairs) == 0) {
        reversePairs.clear();
        return; // no reverse product: the forward table would serve no set
    }
    matchSetCandidates(pass2, parameters, saltTerm, usable2, keep2, storage, forwardProducts,
                       forwardPairs, sizeOf, gc2);
    if (productCount(forwardProducts, forwardPairs) == 0) {
        reverseProducts.clear();
        reversePairs.clear();
        forwardPairs.clear();
    }
}

bool setsPossible(const DesignWorkspace& workspace, const DesignParameters& parameters) {
    const auto anyInWindow = [&](const std::vector<double>& tm) {
        return std::any_of(tm.begin(), tm.end(),
                           [&](double value) { return inTmWindow(value, parameters); });
    };
    return parameters.nop > 0 && parameters.minantemp <= parameters.maxantmep &&
           parameters.minfragsize <= parameters.maxfragsize &&
           parameters.minfracratio < parameters.maxfracratio && parameters.dtm >= 0.0 &&
           anyInWindow(workspace.innerForwardTm) && anyInWindow(workspace.innerReverseTm);
}

} // namespace zelnor
