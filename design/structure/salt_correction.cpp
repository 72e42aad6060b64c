/*
 * Reduces the cations to one sodium equivalent, whose logarithm scales the entropy.
 */
#include "design/structure/salt_correction.h"

#include "design/thermo/primer_tm.h"

#include <cmath>

namespace zelnor {

double saltEntropyPerStep(const StructureConditions& conditions) {
    const double sodium = monovalentEquivalent(
        conditions.monovalentMilliMolar, conditions.divalentMilliMolar, conditions.dntpMilliMolar);
    // Millimolar becomes molar: 1000 gives 0, 50 about -1.10, and zero minus infinity.
    return 0.368 * std::log(sodium / 1000.0);
}

} // namespace zelnor
