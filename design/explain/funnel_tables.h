// The funnel read off the primer tables of a run (see funnel.h for what it counts).
#pragma once

#include "design/core/request.h"
#include "design/core/stage_result.h"
#include "design/explain/funnel.h"
#include "design/pipeline/pipeline.h"

#include <string_view>

namespace zelnor {

// The tables the funnel reads: the checking stages, then the primer stages (every inner
// and every outer primer with its Tm), but no products. Built here rather than taken from
// prepareDesign because the design may skip what cannot lead to a set (outer primers when
// no inner primer is usable, products outside the windows), while the funnel counts all.
// The warning of the first checking stage that refuses the input, or the tables.
// Known variants in the options take their candidates out, as in the design. `swapped`:
// the other orientation's tables (the other allele on the forward inner primer), as the
// design builds them under both orientations.
StageResult<PreparedDesign> primerTables(std::string_view source, const DesignRequest& request,
                                         bool swapped = false);

// The funnel of a run: reads the primer tables, the flanks and the parameters (not the
// product tables, whose content is the stages' own business).
Funnel designFunnel(const PreparedDesign& tables);

// The funnel of a run over both orientations, whose sets are ranked together: every
// stage counts the candidates of both (the sum), the sets kept are at most nop of the
// accepted sets of both, and the ranges span both.
Funnel combinedFunnel(const Funnel& standard, const Funnel& swapped, int nop);

} // namespace zelnor
