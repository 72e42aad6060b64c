// Outer primers: every candidate on both flanks, from the far end towards the SNP.
#pragma once

#include "design/core/records.h"
#include "design/core/workspace.h"

namespace zelnor {

// Fills sequence and endPosition of workspace.outerForwardPrimers and sequence and
// snpGap of workspace.outerReversePrimers (tm is left for PrimerTmTables), in the fixed
// order of enumeration, with no limit on the number of candidates. Forward candidates
// that do not fit in the left flank are not listed. The lists are written over in place,
// whatever they held: entries left from an earlier run in the same workspace keep the heap
// buffers of their texts, so a reused workspace allocates none.
void buildOuterPrimers(const SnpFlanks& flanks, char code, const DesignParameters& parameters,
                       DesignWorkspace& workspace);

} // namespace zelnor
