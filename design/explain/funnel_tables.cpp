#include "design/explain/funnel_tables.h"

#include "design/input/flank_extraction.h"
#include "design/input/sequence_scan.h"
#include "design/masks/masked_letters.h"
#include "design/primers/allele_ends.h"
#include "design/primers/inner_primers.h"
#include "design/primers/outer_primers.h"
#include "design/select/product.h"
#include "design/select/windows.h"
#include "design/thermo/primer_tm_tables.h"
#include "design/variants/avoid_variants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zelnor {

namespace {

// Takes `value` into the range [low, high]; `any` says whether the range holds a value yet.
template <typename T> void widen(bool& any, T& low, T& high, T value) {
    if (!any) {
        any = true;
        low = high = value;
    } else {
        low = std::min(low, value);
        high = std::max(high, value);
    }
}

// An outer primer in the Tm window, with what its products need: the product text's part
// outside the inner primer (its length and G/C count).
struct OuterEntry {
    double tm;
    int outsideLength;
    int outsideGc;
};

// A product that passed both windows, as the pair stages see it.
struct WindowProduct {
    double outerTm;
    int size;
};

struct TableCounts {
    std::uint64_t formed = 0;
    std::uint64_t inAnnealingWindow = 0;
    std::uint64_t inSizeWindow = 0;
};

// Every product of one table: each inner primer in the Tm window with each outer primer in
// the window whose Tm is within dtm. The product's size and G/C count are those of its
// product text (the outer part plus the inner primer as written); its Tm and annealing
// temperature come from the product functions of the set selection.
TableCounts productTable(const std::vector<std::string>& innerPrimers,
                         const std::vector<double>& innerTm, std::vector<OuterEntry> outers,
                         const DesignParameters& parameters,
                         std::optional<double> productMonovalent, FunnelRanges& ranges,
                         std::vector<WindowProduct>& windowProducts) {
    TableCounts counts;
    std::sort(outers.begin(), outers.end(),
              [](const OuterEntry& a, const OuterEntry& b) { return a.tm < b.tm; });
    const double saltTerm =
        productMonovalent ? productSaltTerm(*productMonovalent) : productSaltTerm(parameters.cmc);
    const std::size_t innerCount = std::min(innerPrimers.size(), innerTm.size());
    for (std::size_t j = 0; j < innerCount; ++j) {
        const double tm = innerTm[j];
        if (!inTmWindow(tm, parameters)) {
            continue;
        }
        const int innerLength = static_cast<int>(innerPrimers[j].size());
        const int innerGc = countGc(innerPrimers[j]);
        const auto [first, last] =
            withinDtm(outers, tm, parameters.dtm, [](const OuterEntry& e) { return e.tm; });
        counts.formed += last - first;
        for (std::size_t i = first; i < last; ++i) {
            const OuterEntry& outer = outers[i];
            const int size = outer.outsideLength + innerLength;
            const int gc = outer.outsideGc + innerGc;
            const double annealingTemp =
                AnnealingTemp(tm, outer.tm, productTmWithSaltTerm(saltTerm, gc, size));
            widen(ranges.anyProduct, ranges.lowestAnnealingTemp, ranges.highestAnnealingTemp,
                  annealingTemp);
            if (!inAnnealingWindow(annealingTemp, parameters)) {
                continue;
            }
            ++counts.inAnnealingWindow;
            if (!inSizeWindow(size, parameters)) {
                continue;
            }
            ++counts.inSizeWindow;
            windowProducts.push_back({outer.tm, size});
            widen(ranges.anyWindowProduct, ranges.smallestWindowSize, ranges.largestWindowSize,
                  size);
        }
    }
    return counts;
}

// The larger size over the smaller, as the set search takes it.
double sizeRatio(int size1, int size2) {
    const double s1 = size1;
    const double s2 = size2;
    return std::max(s1 / s2, s2 / s1);
}

// The smallest x in [low, high] for which a false-then-true predicate holds, or high + 1.
template <class Predicate> int firstTrue(int low, int high, Predicate predicate) {
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        if (predicate(middle)) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

struct SizeRange {
    int low;
    int high; // empty when high < low
};

// The sizes s2 in [low, high] whose ratio with size1 lies strictly inside the window. For
// s2 <= size1 the ratio is size1 / s2, which never rises with s2; for s2 >= size1 it is
// s2 / size1, which never falls: each side is one interval, found by bisection with the
// exact test. Both contain size1 or neither does (its ratio is 1), so the two are merged
// when they meet.
std::array<SizeRange, 2> acceptedSizes(int size1, int low, int high,
                                       const DesignParameters& parameters) {
    const auto ratio = [size1](int s2) { return sizeRatio(size1, s2); };
    SizeRange smaller{1, 0};
    SizeRange larger{1, 0};
    const int smallerTop = std::min(size1, high);
    if (low <= smallerTop) {
        smaller.low =
            firstTrue(low, smallerTop, [&](int s) { return ratio(s) < parameters.maxfracratio; });
        smaller.high = firstTrue(low, smallerTop,
                                 [&](int s) { return !(ratio(s) > parameters.minfracratio); }) -
                       1;
    }
    const int largerBottom = std::max(size1, low);
    if (largerBottom <= high) {
        larger.low = firstTrue(largerBottom, high,
                               [&](int s) { return ratio(s) > parameters.minfracratio; });
        larger.high = firstTrue(largerBottom, high,
                                [&](int s) { return !(ratio(s) < parameters.maxfracratio); }) -
                      1;
    }
    if (smaller.low <= smaller.high && larger.low <= larger.high && smaller.high >= larger.low) {
        return {SizeRange{smaller.low, std::max(smaller.high, larger.high)}, SizeRange{1, 0}};
    }
    return {smaller, larger};
}

// Counts of sizes added so far, by size, with prefix sums in log time.
class SizeCounts {
public:
    SizeCounts(int lowest, int highest)
        : lowest_(lowest), tree_(static_cast<std::size_t>(highest - lowest + 2), 0) {}

    void add(int size) {
        for (std::size_t k = static_cast<std::size_t>(size - lowest_ + 1); k < tree_.size();
             k += k & (~k + 1)) {
            ++tree_[k];
        }
    }

    // How many added sizes lie in [range.low, range.high].
    std::uint64_t within(SizeRange range) const {
        const int low = std::max(range.low, lowest_);
        const int high = std::min(range.high, lowest_ + static_cast<int>(tree_.size()) - 2);
        if (high < low) {
            return 0;
        }
        return upTo(high) - upTo(low - 1);
    }

private:
    std::uint64_t upTo(int size) const {
        std::uint64_t sum = 0;
        for (std::size_t k = static_cast<std::size_t>(size - lowest_ + 1); k > 0; k &= k - 1) {
            sum += tree_[k];
        }
        return sum;
    }

    int lowest_;
    std::vector<std::uint64_t> tree_;
};

struct PairCounts {
    std::uint64_t withinDtm = 0;
    std::uint64_t inRatioWindow = 0;
};

// Pairs of one product of each table: outer primer Tm within dtm, and of those, size
// ratio inside the window. The forward products are sorted by outer Tm, so each reverse
// product's partners by Tm are one run [first, last); the ratio test is then a count of
// sizes in that run, answered offline by sweeping the run ends in order with a Fenwick
// tree over sizes.
PairCounts productPairs(const std::vector<WindowProduct>& reverse,
                        std::vector<WindowProduct> forward, const DesignParameters& parameters) {
    PairCounts counts;
    if (reverse.empty() || forward.empty()) {
        return counts;
    }
    std::sort(forward.begin(), forward.end(),
              [](const WindowProduct& a, const WindowProduct& b) { return a.outerTm < b.outerTm; });
    int lowest = forward.front().size;
    int highest = lowest;
    for (const WindowProduct& product : forward) {
        lowest = std::min(lowest, product.size);
        highest = std::max(highest, product.size);
    }

    // The accepted forward sizes of each reverse size, computed once per size.
    std::map<int, std::array<SizeRange, 2>> accepted;
    struct Query {
        std::size_t position; // count the forward products before this one
        const std::array<SizeRange, 2>* sizes;
        bool add;
    };
    std::vector<Query> queries;
    queries.reserve(2 * reverse.size());
    for (const WindowProduct& product : reverse) {
        const auto [first, last] = withinDtm(forward, product.outerTm, parameters.dtm,
                                             [](const WindowProduct& p) { return p.outerTm; });
        if (first == last) {
            continue;
        }
        counts.withinDtm += last - first;
        auto found = accepted.find(product.size);
        if (found == accepted.end()) {
            found =
                accepted
                    .emplace(product.size, acceptedSizes(product.size, lowest, highest, parameters))
                    .first;
        }
        queries.push_back({first, &found->second, false});
        queries.push_back({last, &found->second, true});
    }
    std::sort(queries.begin(), queries.end(),
              [](const Query& a, const Query& b) { return a.position < b.position; });

    SizeCounts sizes(lowest, highest);
    std::size_t added = 0;
    std::int64_t total = 0; // the subtracted counts never exceed the added ones in the end
    for (const Query& query : queries) {
        while (added < query.position) {
            sizes.add(forward[added].size);
            ++added;
        }
        const std::uint64_t within =
            sizes.within((*query.sizes)[0]) + sizes.within((*query.sizes)[1]);
        total += query.add ? static_cast<std::int64_t>(within) : -static_cast<std::int64_t>(within);
    }
    counts.inRatioWindow = static_cast<std::uint64_t>(total);
    return counts;
}

} // namespace

StageResult<PreparedDesign> primerTables(std::string_view source, const DesignRequest& request,
                                         bool swapped) {
    const DesignOptions& options = request.options();
    PreparedDesign tables;
    auto scanned = SourceSequenceScan(source);
    if (auto* warning = std::get_if<Warning>(&scanned)) {
        return std::move(*warning);
    }
    tables.scan = std::get<SequenceScan>(std::move(scanned));
    if (const Warning* warning = request.refusal()) {
        return *warning;
    }
    tables.parameters = *request.parameters();
    auto extracted = FlankExtraction(source, tables.scan, tables.parameters);
    if (auto* warning = std::get_if<Warning>(&extracted)) {
        return std::move(*warning);
    }
    tables.flanks = std::get<SnpFlanks>(std::move(extracted));
    const InnerPrimerEnds ends = buildInnerPrimerEnds(tables.scan.snpSite, tables.flanks, swapped);
    buildInnerPrimers(tables.flanks, ends, tables.parameters, tables.workspace);
    const std::size_t snp = tables.scan.snpSite.letterPos;
    AvoidKnownVariantsInInnerPrimers(tables.workspace, snp, options.avoidPositions);
    AvoidMaskedEndsInInnerPrimers(tables.workspace, snp, options.endMaskPositions);
    buildOuterPrimers(tables.flanks, tables.scan.snpSite.code, tables.parameters, tables.workspace,
                      options.outerPrimers == OuterPrimerDesign::Matched);
    AvoidKnownVariantsInOuterPrimers(tables.workspace, tables.flanks, snp, options.avoidPositions);
    AvoidMaskedEndsInOuterPrimers(tables.workspace, tables.flanks, snp, options.endMaskPositions);
    PrimerTmTables(tables.workspace, tables.parameters, options.divalentMilliMolar,
                   options.dntpMilliMolar);
    tables.productMonovalentMilliMolar = productMonovalentMilliMolar(tables.parameters, options);
    return tables;
}

Funnel designFunnel(const PreparedDesign& prepared) {
    const DesignWorkspace& workspace = prepared.workspace;
    const DesignParameters& parameters = prepared.parameters;
    const SnpFlanks& flanks = prepared.flanks;
    Funnel funnel;
    FunnelRanges& ranges = funnel.ranges;
    const auto record = [&](FunnelStage stage, std::uint64_t count) {
        funnel.counts.push_back({stage, count});
    };
    const auto notePrimerTm = [&](double tm) {
        widen(ranges.anyPrimer, ranges.lowestPrimerTm, ranges.highestPrimerTm, tm);
    };

    const std::size_t innerForwardCount =
        std::min(workspace.innerForwardPrimers.size(), workspace.innerForwardTm.size());
    const std::size_t innerReverseCount =
        std::min(workspace.innerReversePrimers.size(), workspace.innerReverseTm.size());
    record(FunnelStage::InnerForwardPrimers, innerForwardCount);
    record(FunnelStage::InnerReversePrimers, innerReverseCount);
    record(FunnelStage::OuterForwardCandidates, workspace.outerForwardPrimers.size());
    record(FunnelStage::OuterReverseCandidates, workspace.outerReversePrimers.size());

    const auto countInWindow = [&](const std::vector<double>& tms, std::size_t count) {
        std::uint64_t inWindow = 0;
        for (std::size_t k = 0; k < count; ++k) {
            notePrimerTm(tms[k]);
            inWindow += inTmWindow(tms[k], parameters) ? 1 : 0;
        }
        return inWindow;
    };
    record(FunnelStage::InnerForwardInTmWindow,
           countInWindow(workspace.innerForwardTm, innerForwardCount));
    record(FunnelStage::InnerReverseInTmWindow,
           countInWindow(workspace.innerReverseTm, innerReverseCount));

    // Forward outer primers: the product text runs from the primer's 5' end s through the
    // end of the left flank, then the reverse inner primer.
    std::vector<OuterEntry> outerForward;
    {
        const std::vector<int> leftPrefix = prefixGc(flanks.leftFlank);
        const int leftGc = leftPrefix.back();
        for (const OuterForwardPrimer& outer : workspace.outerForwardPrimers) {
            notePrimerTm(outer.tm);
            if (!inTmWindow(outer.tm, parameters)) {
                continue;
            }
            const int start = outer.endPosition - outer.length;
            outerForward.push_back({outer.tm, flanks.leftLength - start + 1,
                                    leftGc - prefixAt(leftPrefix, start - 1LL)});
        }
    }
    // Reverse outer primers: the forward inner primer, then the first snpGap + (outer
    // length) bases of the right flank.
    std::vector<OuterEntry> outerReverse;
    {
        const std::vector<int> rightPrefix = prefixGc(flanks.rightFlank);
        for (const OuterReversePrimer& outer : workspace.outerReversePrimers) {
            notePrimerTm(outer.tm);
            if (!inTmWindow(outer.tm, parameters)) {
                continue;
            }
            const long long outside =
                static_cast<long long>(outer.snpGap) + static_cast<long long>(outer.length);
            outerReverse.push_back(
                {outer.tm, static_cast<int>(outside), prefixAt(rightPrefix, outside)});
        }
    }
    record(FunnelStage::OuterForwardInTmWindow, outerForward.size());
    record(FunnelStage::OuterReverseInTmWindow, outerReverse.size());

    std::vector<WindowProduct> reverseProducts;
    std::vector<WindowProduct> forwardProducts;
    const TableCounts reverse = productTable(
        workspace.innerReversePrimers, workspace.innerReverseTm, std::move(outerForward),
        parameters, prepared.productMonovalentMilliMolar, ranges, reverseProducts);
    const TableCounts forward = productTable(
        workspace.innerForwardPrimers, workspace.innerForwardTm, std::move(outerReverse),
        parameters, prepared.productMonovalentMilliMolar, ranges, forwardProducts);
    record(FunnelStage::InnerReverseProductsFormed, reverse.formed);
    record(FunnelStage::InnerForwardProductsFormed, forward.formed);
    record(FunnelStage::InnerReverseProductsInAnnealingWindow, reverse.inAnnealingWindow);
    record(FunnelStage::InnerForwardProductsInAnnealingWindow, forward.inAnnealingWindow);
    record(FunnelStage::InnerReverseProductsInSizeWindow, reverse.inSizeWindow);
    record(FunnelStage::InnerForwardProductsInSizeWindow, forward.inSizeWindow);

    const PairCounts pairs = productPairs(reverseProducts, std::move(forwardProducts), parameters);
    record(FunnelStage::PairsOuterTmWithinDtm, pairs.withinDtm);
    record(FunnelStage::PairsInSizeRatioWindow, pairs.inRatioWindow);
    const std::uint64_t usable =
        static_cast<std::uint64_t>(std::clamp<int>(parameters.nop, 0, resultCapacity));
    record(FunnelStage::SetsKept, std::min(pairs.inRatioWindow, usable));
    return funnel;
}

Funnel combinedFunnel(const Funnel& standard, const Funnel& swapped, int nop) {
    Funnel out;
    for (const FunnelCount& entry : standard.counts) {
        out.counts.push_back({entry.stage, entry.count + swapped.count(entry.stage)});
    }
    const std::uint64_t usable =
        static_cast<std::uint64_t>(std::clamp<int>(nop, 0, resultCapacity));
    for (FunnelCount& entry : out.counts) {
        if (entry.stage == FunnelStage::SetsKept) {
            entry.count = std::min(out.count(FunnelStage::PairsInSizeRatioWindow), usable);
        }
    }
    const FunnelRanges& a = standard.ranges;
    const FunnelRanges& b = swapped.ranges;
    FunnelRanges& r = out.ranges;
    r = a;
    if (b.anyPrimer) {
        widen(r.anyPrimer, r.lowestPrimerTm, r.highestPrimerTm, b.lowestPrimerTm);
        widen(r.anyPrimer, r.lowestPrimerTm, r.highestPrimerTm, b.highestPrimerTm);
    }
    if (b.anyProduct) {
        widen(r.anyProduct, r.lowestAnnealingTemp, r.highestAnnealingTemp, b.lowestAnnealingTemp);
        widen(r.anyProduct, r.lowestAnnealingTemp, r.highestAnnealingTemp, b.highestAnnealingTemp);
    }
    if (b.anyWindowProduct) {
        widen(r.anyWindowProduct, r.smallestWindowSize, r.largestWindowSize, b.smallestWindowSize);
        widen(r.anyWindowProduct, r.smallestWindowSize, r.largestWindowSize, b.largestWindowSize);
    }
    return out;
}

} // namespace zelnor
