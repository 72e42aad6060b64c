// The hairpin fold in its plainest form: every stem-loop tries every inner pair that a
// loop of at most 30 bases can join, with no bound that skips a candidate, before the
// same fold of stem-loops along the strand. Kept as the yardstick for the hairpin of
// design/structure, whose loop search leaves out what cannot improve a stem-loop.
#pragma once

#include "design/structure/secondary_structure.h"

#include <string_view>

namespace zelnor::oracle {

// The hairpin of sequence as StructureModel::hairpin defines it.
Structure plainHairpin(std::string_view sequence, const StructureConditions& conditions);

} // namespace zelnor::oracle
