/*
 * Puts finished design sets into their reporting order, thins out near copies and numbers what is
 * left. RankSets is the driver: its steps run one after another on the same vector, and because
 * each reordering is stable, a later criterion dominates while an earlier one survives only as its
 * tie-break. The target distance and the score are written into the sets before the sort that
 * reads them. Duplicate removal comes after the reordering, so the better placed of two near
 * copies is the one that stays.
 */
#include "design/ranking/set_ranking.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zelnor {

namespace {

// Both values are made signed before subtracting, since an unsigned difference would wrap to a
// huge number whenever x is below y.
long long distanceOf(std::size_t x, std::size_t y) {
    return std::llabs(static_cast<long long>(x) - static_cast<long long>(y));
}

bool samePrimer(const DesignedPrimer& a, const DesignedPrimer& b) {
    return a.sequence == b.sequence && a.start == b.start && a.end == b.end;
}

// A primer shifted by one base at constant length counts 2, one at each end, while growing by one
// base at one end counts 1. A negative maxBases matches nothing, not even identical primers.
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

void assayScore(DesignedSet& set) {
    double structureFlags = 0.0;
    // Starting at 0 means a dimer with a positive dG never counts, and a set without any dimer
    // found gets no penalty.
    double lowestDimer = 0.0;
    if (set.structure) {
        structureFlags = set.structure->flagCount;
        for (const auto* list : {&set.structure->selfDimers}) {
            for (const PairStructure& pair : *list) {
                if (pair.figure.found) {
                    lowestDimer = std::min(lowestDimer, pair.figure.dg);
                }
            }
        }
        for (const PairStructure& pair : set.structure->crossDimers) {
            if (pair.figure.found) {
                lowestDimer = std::min(lowestDimer, pair.figure.dg);
            }
        }
        for (const PairStructure& pair : set.structure->endDimers) {
            if (pair.figure.found) {
                lowestDimer = std::min(lowestDimer, pair.figure.dg);
            }
        }
    }
    // The lower of the two annealing temperatures is the one compared with the outer primers'
    // template Tm.
    const double ta = std::min(set.forwardProduct.annealingTemp, set.reverseProduct.annealingTemp);
    double margin = 0.0;
    for (const PrimerRole role : {PrimerRole::OuterForward, PrimerRole::OuterReverse}) {
        const auto& tm = set.primer(role).templateTm;
        if (tm) {
            // Taking the maximum lets the weaker outer primer decide, and the start value 0 stops
            // a Tm above ta from earning a bonus. With ta 60 and template Tm values of 52.5 and
            // 58, the margin is 1.5, not 0.4.
            margin = std::max(margin, (ta - *tm) / 5.0);
        }
    }
    const bool notSpecific = set.specificity && !set.specificity->specific;
    // The list is replaced as a whole, so scoring a set again does not pile up parts. A lowest
    // dimer of -7.5 gives (-5 + 7.5) / 5 = 0.5, and one of -4 gives 0.
    set.scoreParts = {{"structure_flags", structureFlags},
                      {"bench_flags", static_cast<double>(set.benchFlagCount)},
                      {"dimer_dg", std::max(0.0, -5.0 - lowestDimer) / 5.0},
                      {"template_margin", margin},
                      {"not_specific", notSpecific ? 5.0 : 0.0}};
    double score = 0.0;
    for (const auto& part : set.scoreParts) {
        score += part.second;
    }
    set.score = score;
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
        // The partition keeps the order inside both groups, so a target sort done above still
        // holds among the unflagged sets and among the flagged ones.
        std::stable_partition(sets.begin(), sets.end(),
                              [](const DesignedSet& set) { return !flagged(set); });
    }
    if (options.ranking == SetRanking::Assay) {
        for (DesignedSet& set : sets) {
            assayScore(set);
        }
        std::stable_sort(sets.begin(), sets.end(), [](const DesignedSet& a, const DesignedSet& b) {
            return *a.score < *b.score;
        });
    }
    if (options.distinct) {
        std::vector<DesignedSet> kept;
        kept.reserve(sets.size());
        for (DesignedSet& set : sets) {
            // Only sets already kept are compared, not those dropped. With distinctBases 2 and
            // three sets whose forward outer primers start at 10, 12 and 14, all else equal, the
            // second falls to the first, but the third stays because it is 4 away from the first.
            const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const DesignedSet& k) {
                return sameAssay(k, set, options.distinctBases);
            });
            if (!duplicate) {
                kept.push_back(std::move(set));
            }
        }
        sets = std::move(kept);
    }
    // Numbering comes last so that dropped sets leave no gaps in the ranks.
    for (std::size_t r = 0; r < sets.size(); ++r) {
        sets[r].rank = static_cast<int>(r + 1);
    }
}

} // namespace zelnor
