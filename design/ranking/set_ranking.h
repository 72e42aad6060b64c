// Set ranking: the order and the choice of the sets a design reports, after the search
// has found them. Pure post-processing of the assembled sets; the default options leave
// them exactly as found.
#pragma once

#include "design/core/design.h"
#include "design/core/design_options.h"

#include <vector>

namespace zelnor {

// The larger distance of a set's two annealing temperatures from target, degrees C.
double targetTaDistance(const DesignedSet& set, double target);

// Two sets are one assay when their inner primers are the same (sequence and interval)
// and each outer primer of one differs from that of the other by at most maxBases:
// |start difference| + |end difference| <= maxBases, the bases the primer has grown,
// shrunk or moved by along the template.
bool sameAssay(const DesignedSet& a, const DesignedSet& b, int maxBases);

// In this order:
// 1. targetTa: every set gets its targetTaDistance, and the sets are sorted by it,
//    stably (equal distances keep the search's order).
// 2. ranking Structure: the sets without a structure flag first, the others after them,
//    each group in its order so far (a set without a structure record counts as
//    unflagged).
// 2'. ranking Assay: every set gets its assayScore, and the sets are sorted by it, stably.
// 3. distinct: walking the order so far, a set is left out when it is one assay with a
//    set already kept (sameAssay with distinctBases).
// Then the ranks are renumbered 1, 2, ...
void RankSets(std::vector<DesignedSet>& sets, const DesignOptions& options);

// The assay score of a set, lower is better, as the sum of its parts:
// - structure_flags: 1 per flagged structure (hairpin, dimer, 3'-end dimer);
// - bench_flags: 1 per flagged bench check (design/flags/bench_flags.h);
// - dimer_dg: how far the most stable dimer or 3'-end dimer lies below -5 kcal/mol, per
//   5 kcal/mol (0 for a dimer above it): the structure dG short of a flag;
// - template_margin: how far the weaker outer primer's template Tm lies below the
//   annealing temperature, per 5 degC (0 above it): the control band's strength;
// - not_specific: 5 for a set the genome check finds not specific (0 without the check).
// A set without the structure check scores only on what it has.
void assayScore(DesignedSet& set);

} // namespace zelnor
