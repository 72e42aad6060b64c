// The exhaustive primer set search, kept as the yardstick for PrimerSetSearch.
#pragma once

#include "design/core/records.h"
#include "design/core/workspace.h"

namespace zelnor {

// Compares every reverse product with every forward product, in index order, and inserts
// each accepted set before the first stored set of strictly greater taDifference, so sets
// of equal taDifference stay in the order they were found. Fills workspace.resultList with
// at most nop (capped at 99) sets; nop <= 0 keeps none. Same signature as
// SetSearchFunction.
void exhaustivePrimerSetSearch(DesignWorkspace& workspace, const DesignParameters& parameters);

} // namespace zelnor
