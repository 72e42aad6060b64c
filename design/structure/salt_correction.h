// The salt correction of the structure model's entropy, from the conditions alone.
#pragma once

#include "design/structure/structure_records.h"

namespace zelnor {

// The SantaLucia 1998 entropy correction per nearest-neighbour step, 0.368 ln([Na+]eq /
// 1 M) cal/(K mol), with [Na+]eq the monovalent equivalent of the conditions' cations
// (monovalentEquivalent of design/thermo/primer_tm.h).
double saltEntropyPerStep(const StructureConditions& conditions);

} // namespace zelnor
