// Primer Tm tables: every candidate primer gets its Tm.
#pragma once

#include "design/core/records.h"
#include "design/core/workspace.h"

namespace zelnor {

// Fills innerForwardTm and innerReverseTm (strand concentration cip) and the tm of every
// outer primer entry (cop), all with the cation concentration cmc.
void PrimerTmTables(DesignWorkspace& workspace, const DesignParameters& parameters);

// The two halves of PrimerTmTables: the inner primers' Tm, then the outer primers'. A run
// that finds no inner primer it can use stops between them (see setsPossible).
void InnerPrimerTmTables(DesignWorkspace& workspace, const DesignParameters& parameters);
void OuterPrimerTmTables(DesignWorkspace& workspace, const DesignParameters& parameters);

} // namespace zelnor
