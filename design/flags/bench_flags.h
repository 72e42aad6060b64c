// Bench checks of a reported set: what a technician looks at before ordering primers,
// beside the structure flags. Each check gives a value, the limit it is held against and
// whether it fails it (DesignedSet::benchFlags):
//
// - end_hairpin (per primer): the most stable hairpin whose stem holds the 3'-terminal
//   base, dG at 37 degC below endHairpinDg (-2 kcal/mol; stricter than the -3 of any
//   hairpin, because such a hairpin is extended by the polymerase: Primer3's thermodynamic
//   end-stability checks weigh the 3' end the same way).
// - hairpin_near_ta (per primer): the hairpin's Tm at or above the set's annealing
//   temperature less hairpinTaMargin (5 degC): the primer is folded while it should anneal.
// - homopolymer (per primer): the longest run of one base, flagged at homopolymerRun (5)
//   or more (slippage and mispriming; the usual primer design rule, e.g. Primer3's
//   PRIMER_MAX_POLY_X = 5 allows at most 5).
// - end_gc (per primer): G and C among the 3'-terminal five bases, flagged above endGc
//   (3): a 3' end that primes where it should not (the GC-clamp rule, at most 3 of 5).
// - band_separation (the set): the difference of the two allele bands, flagged below the
//   larger of bandSeparationBases (30) and bandSeparationFraction (10 %) of the larger
//   band: a standard 2 % agarose gel does not tell them apart. agarosePercent gives the
//   gel that would: 2 % for 10 % apart, 3 % for 5 %, 4 % for 2.5 %, else none
//   (polyacrylamide).
// - outer_template_tm (per outer primer): the primer's Tm on its template site more than
//   outerTemplateTmMargin (2 degC) below the annealing temperature: a weak control band
//   (the outer primers' deliberate mismatch lowers it).
//
// The set's annealing temperature is the lower of its two products' (the one the bench
// protocol suggests). Checks that need the structure check's figures (the hairpin Tm, the
// template Tm) give no value without them.
#pragma once

#include "design/core/design.h"
#include "design/core/design_options.h"
#include "design/structure/primer_set_structure.h"
#include "design/structure/secondary_structure.h"

#include <string_view>

namespace zelnor {

// The longest run of one base in a primer, and the G/C count of its 3'-terminal five
// bases.
int longestRun(std::string_view primer);
int threePrimeGc(std::string_view primer);

// The agarose percentage that separates two bands of the given sizes, or 0 when none
// does (see band_separation above).
double separatingAgarose(int first, int second);

// Fills benchFlags and benchFlagCount of every set of a designed record. The end
// hairpins are computed under `conditions` (those of the structure check).
void BenchFlags(Design& design, const StructureConditions& conditions, const BenchLimits& limits);

// The same with the end hairpins from `folds`, the checker of the structure check (its
// conditions), which keeps each primer's folds: a primer folded there is not folded again.
void BenchFlags(Design& design, const BenchLimits& limits, StructureChecker& folds);

} // namespace zelnor
