// The dimer alignment in its plainest form: every cell of the table tries every pair
// before it that a loop of at most 30 bases can join, with no bound that skips a
// candidate. Slow (quadratic in the loop length per cell) and kept as the yardstick for
// the bounded alignment of design/structure, which must find the same structures.
#pragma once

#include "design/structure/secondary_structure.h"

#include <string_view>

namespace zelnor::oracle {

// The dimer of a with b anywhere and with a's 3'-terminal base paired, as
// StructureModel::dimerBothModes defines them.
DimerPair plainDimer(std::string_view a, std::string_view b, const StructureConditions& conditions);

} // namespace zelnor::oracle
