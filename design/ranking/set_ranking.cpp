#include "design/ranking/set_ranking.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zelnor {

namespace {

long long distanceOf(std::size_t x, std::size_t y) {
    return std::llabs(static_cast<long long>(x) - static_cast<long long>(y));
}

bool samePrimer(const DesignedPrimer& a, const DesignedPrimer& b) {
    return a.sequence == b.sequence && a.start == b.start && a.end == b.end;
}

bool nearPrimer(const DesignedPrimer& a, const DesignedPrimer& b, int maxBases) {
    return distanceOf(a.start, b.start) + distanceOf(a.end, b.end) <= maxBases;
}

bool flagged(const DesignedSet& set) {
    return set.structure && set.structure->flagCount > 0;
}

} // namespace

double targetTaDistance(const DesignedSet& set, double target) {
    return std::max(std::fabs(set.forwardProduct.annealingTemp - target),
                    std::fabs(set.reverseProduct.annealingTemp - target));
}

bool sameAssay(const DesignedSet& a, const DesignedSet& b, int maxBases) {
    return samePrimer(a.primer(PrimerRole::InnerForward), b.primer(PrimerRole::InnerForward)) &&
           samePrimer(a.primer(PrimerRole::InnerReverse), b.primer(PrimerRole::InnerReverse)) &&
           nearPrimer(a.primer(PrimerRole::OuterForward), b.primer(PrimerRole::OuterForward),
                      maxBases) &&
           nearPrimer(a.primer(PrimerRole::OuterReverse), b.primer(PrimerRole::OuterReverse),
                      maxBases);
}

void RankSets(std::vector<DesignedSet>& sets, const DesignOptions& options) {
    if (options.targetTa) {
        for (DesignedSet& set : sets) {
            set.targetTaDistance = targetTaDistance(set, *options.targetTa);
        }
        // A NaN distance (a NaN target) sorts last, so the order stays a strict weak one.
        std::stable_sort(sets.begin(), sets.end(), [](const DesignedSet& a, const DesignedSet& b) {
            const double x = *a.targetTaDistance;
            const double y = *b.targetTaDistance;
            return std::isnan(y) ? !std::isnan(x) : x < y;
        });
    }
    if (options.ranking == SetRanking::Structure) {
        std::stable_partition(sets.begin(), sets.end(),
                              [](const DesignedSet& set) { return !flagged(set); });
    }
    if (options.distinct) {
        std::vector<DesignedSet> kept;
        kept.reserve(sets.size());
        for (DesignedSet& set : sets) {
            const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const DesignedSet& k) {
                return sameAssay(k, set, options.distinctBases);
            });
            if (!duplicate) {
                kept.push_back(std::move(set));
            }
        }
        sets = std::move(kept);
    }
    for (std::size_t r = 0; r < sets.size(); ++r) {
        sets[r].rank = static_cast<int>(r + 1);
    }
}

} // namespace zelnor
