// The primer Tm functions for the tests of the design record, behind a small header of
// their own so that those tests see only what they check against.
#pragma once

#include <string>

namespace zelnor::testing {

double primerTm(const std::string& primer, int strandConcentration, int cationConcentration);
double primerTmWithDivalent(const std::string& primer, int strandConcentration,
                            int cationConcentration, double divalentMilliMolar,
                            double dntpMilliMolar);

} // namespace zelnor::testing
