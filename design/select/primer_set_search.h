// Primer set search: the best nop sets of one product of each table.
#pragma once

#include "design/core/records.h"
#include "design/core/workspace.h"

namespace zelnor {

// Fills workspace.resultList with at most nop (0..99) sets, ordered by taDifference
// ascending, ties by reverse product index ascending and then forward product index
// ascending (the order of discovery). A set is accepted when both products lie in the
// annealing temperature and size windows (inclusive), the two outer primer Tm differ by
// at most dtm, and the larger size over the smaller lies strictly between minfracratio
// and maxfracratio. Returns the same list as an exhaustive comparison of every pair.
void PrimerSetSearch(DesignWorkspace& workspace, const DesignParameters& parameters);

// The signature shared by the production search and the exhaustive reference.
using SetSearchFunction = void (*)(DesignWorkspace&, const DesignParameters&);

} // namespace zelnor
