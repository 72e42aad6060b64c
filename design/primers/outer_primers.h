// Outer primers: every candidate on both flanks, from the far end towards the SNP.
#pragma once

#include "design/core/records.h"
#include "design/core/workspace.h"

namespace zelnor {

// Fills endPosition and length of workspace.outerForwardPrimers and snpGap and length of
// workspace.outerReversePrimers (tm is left for PrimerTmTables), in the fixed order of
// enumeration, with no limit on the number of candidates, and the bases and mismatch
// strings their texts are read from. Forward candidates that do not fit in the left flank
// are not listed.
void buildOuterPrimers(const SnpFlanks& flanks, char code, const DesignParameters& parameters,
                       DesignWorkspace& workspace);

} // namespace zelnor
