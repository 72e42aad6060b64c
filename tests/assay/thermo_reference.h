// The primer Tm functions for tests that also see the design record: design/core/design.h
// and design/thermo/primer_tm.h both name a TmConditions, so one file cannot include both.
#pragma once

#include <string>

namespace zelnor::testing {

double primerTm(const std::string& primer, int strandConcentration, int cationConcentration);
double primerTmWithDivalent(const std::string& primer, int strandConcentration,
                            int cationConcentration, double divalentMilliMolar,
                            double dntpMilliMolar);

} // namespace zelnor::testing
