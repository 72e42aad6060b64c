// Inner primers: one forward and one reverse allele-specific primer per length.
#pragma once

#include "design/core/records.h"
#include "design/core/workspace.h"

namespace zelnor {

// Fills workspace.innerForwardPrimers and workspace.innerReversePrimers: index k holds
// the primer of length minpl + k, for every length minpl..maxpl (a span of 20 gives 21).
// Forward lengths that need more left-flank bases than there are (n < len - 1) are left
// out, as is every forward primer when forwardEnd is empty. Reverse primers whose length
// passes m + 1 stop growing at m + 1 bases.
void buildInnerPrimers(const SnpFlanks& flanks, const InnerPrimerEnds& ends,
                       const DesignParameters& parameters, DesignWorkspace& workspace);

} // namespace zelnor
