// Tm matching: inner and outer primers of compatible Tm become allele-specific products.
#pragma once

#include "design/core/records.h"
#include "design/core/workspace.h"

namespace zelnor {

// Pass 1 pairs every reverse inner primer with every forward outer primer into
// innerReverseProducts, pass 2 every forward inner primer with every reverse outer primer
// into innerForwardProducts; a pair is kept when both Tm lie in mintm..maxtm and differ by
// at most dtm (all inclusive). Entries are in order of discovery (inner index ascending,
// then outer index ascending) and carry size, productTm and annealingTemp.
void TmMatching(DesignWorkspace& workspace, const DesignParameters& parameters,
                const SnpFlanks& flanks);

} // namespace zelnor
