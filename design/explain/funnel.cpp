/*
 * Labels the stages of a funnel and answers questions about its recorded counts. A stage's key and
 * caption come from one constant table indexed by the enum's value, while the two lookups walk the
 * count list from its start. The list must already be filled in stage order, or the first empty
 * entry would not be the first filter that failed.
 */
#include "design/explain/funnel.h"

#include <array>
#include <cstddef>

namespace zelnor {

namespace {

struct StageNames {
    std::string_view key;
    std::string_view caption;
};

// Row n belongs to enum value n, so a stage inserted or moved in FunnelStage needs the same move
// here. Too few rows would still compile and leave empty texts at the end.
constexpr std::array<StageNames, funnelStageCount> stageNames{{
    {"inner_forward_primers", "forward inner primers"},
    {"inner_reverse_primers", "reverse inner primers"},
    {"outer_forward_candidates", "forward outer candidates"},
    {"outer_reverse_candidates", "reverse outer candidates"},
    {"inner_forward_in_tm_window", "forward inner primers in the primer Tm window"},
    {"inner_reverse_in_tm_window", "reverse inner primers in the primer Tm window"},
    {"outer_forward_in_tm_window", "forward outer primers in the primer Tm window"},
    {"outer_reverse_in_tm_window", "reverse outer primers in the primer Tm window"},
    {"inner_reverse_products_formed", "reverse inner x forward outer products (Tm within dtm)"},
    {"inner_forward_products_formed", "forward inner x reverse outer products (Tm within dtm)"},
    {"inner_reverse_products_in_annealing_window",
     "reverse inner products in the annealing window"},
    {"inner_forward_products_in_annealing_window",
     "forward inner products in the annealing window"},
    {"inner_reverse_products_in_size_window", "reverse inner products in the product size window"},
    {"inner_forward_products_in_size_window", "forward inner products in the product size window"},
    {"pairs_outer_tm_within_dtm", "product pairs with outer primer Tm within dtm"},
    {"pairs_in_size_ratio_window", "product pairs in the size ratio window"},
    {"sets_kept", "sets kept (nop)"},
}};

} // namespace

std::string_view funnelStageKey(FunnelStage stage) {
    return stageNames[static_cast<std::size_t>(stage)].key;
}

std::string_view funnelStageCaption(FunnelStage stage) {
    return stageNames[static_cast<std::size_t>(stage)].caption;
}

std::uint64_t Funnel::count(FunnelStage stage) const {
    for (const FunnelCount& entry : counts) {
        if (entry.stage == stage) {
            return entry.count;
        }
    }
    // A stage that was not recorded reads the same as one recorded with zero.
    return 0;
}

// Counts of 7, 5, 0, 4 give the third stage. A funnel without counts gives nothing.
std::optional<FunnelStage> Funnel::firstEmpty() const {
    for (const FunnelCount& entry : counts) {
        if (entry.count == 0) {
            return entry.stage;
        }
    }
    return std::nullopt;
}

} // namespace zelnor
