/*
 * Passes each call on unchanged to the program's own melting temperature functions, so the
 * reference value comes from the same calculation the design uses, and no rounding or conversion
 * of units happens here.
 */
#include "tests/assay/thermo_reference.h"

#include "design/thermo/primer_tm.h"

namespace zelnor::testing {

double primerTm(const std::string& primer, int strandConcentration, int cationConcentration) {
    return PrimerTm(primer, strandConcentration, cationConcentration);
}

double primerTmWithDivalent(const std::string& primer, int strandConcentration,
                            int cationConcentration, double divalentMilliMolar,
                            double dntpMilliMolar) {
    return PrimerTmWithDivalent(primer, strandConcentration, cationConcentration,
                                divalentMilliMolar, dntpMilliMolar);
}

} // namespace zelnor::testing
