// The funnel of a design run: how many candidates survive each filter, in the order the
// design applies them, and the first filter that leaves none.
//
// It is an analysis of its own, computed from the primer tables of a prepared run (the
// inner primer texts with their Tm, the outer primer entries, the flanks) and not counted
// inside the stages, so that a run that asks for no explanation pays nothing for it.
// Pair counts are taken by sorting and binary search and a Fenwick tree over product
// sizes, never by visiting every pair of products.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zelnor {

// The filters in the order the design applies them. The two product tables are named
// after their inner primer: innerReverseProducts (reverse inner x forward outer, the
// table Tm matching fills first) and innerForwardProducts.
enum class FunnelStage {
    InnerForwardPrimers,
    InnerReversePrimers,
    OuterForwardCandidates,
    OuterReverseCandidates,
    InnerForwardInTmWindow,
    InnerReverseInTmWindow,
    OuterForwardInTmWindow,
    OuterReverseInTmWindow,
    InnerReverseProductsFormed, // inner and outer primer in the Tm window and within dtm
    InnerForwardProductsFormed,
    InnerReverseProductsInAnnealingWindow,
    InnerForwardProductsInAnnealingWindow,
    InnerReverseProductsInSizeWindow, // of those in the annealing window
    InnerForwardProductsInSizeWindow,
    PairsOuterTmWithinDtm,  // one product of each table, outer primer Tm at most dtm apart
    PairsInSizeRatioWindow, // of those: the accepted sets
    SetsKept,               // at most nop of them
};
inline constexpr std::size_t funnelStageCount = 17;

// A stable key for data outputs ("inner_forward_primers", ...).
std::string_view funnelStageKey(FunnelStage stage);
// A short phrase for people ("forward inner primers", ...).
std::string_view funnelStageCaption(FunnelStage stage);

struct FunnelCount {
    FunnelStage stage = FunnelStage::InnerForwardPrimers;
    std::uint64_t count = 0; // pairs of products can exceed 2^32
    bool operator==(const FunnelCount&) const = default;
};

// What the relaxation search needs to know of the tables, beyond the counts: the ranges
// beyond which a window parameter no longer filters anything.
struct FunnelRanges {
    bool anyPrimer = false; // some primer (inner or outer) has a Tm
    double lowestPrimerTm = 0.0;
    double highestPrimerTm = 0.0;
    bool anyProduct = false; // some product was formed (either table)
    double lowestAnnealingTemp = 0.0;
    double highestAnnealingTemp = 0.0;
    bool anyWindowProduct = false; // some product passed both windows (either table)
    int smallestWindowSize = 0;
    int largestWindowSize = 0;
    bool operator==(const FunnelRanges&) const = default;
};

struct Funnel {
    std::vector<FunnelCount> counts; // every stage, in FunnelStage order
    FunnelRanges ranges;

    std::uint64_t count(FunnelStage stage) const;
    // The first stage whose count is zero, or nothing when sets were kept.
    std::optional<FunnelStage> firstEmpty() const;
    bool operator==(const Funnel&) const = default;
};

} // namespace zelnor
