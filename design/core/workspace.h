// The tables through which the stages of one design run pass their results.
//
// A workspace is created empty for every run and discarded at its end. Each table is
// written by one stage only. The tables grow as needed: their typical sizes (20 inner
// primers, 5000 outer candidates, 100000 products per side) are not limits, so no
// candidate is ever dropped.
#pragma once

#include "design/core/records.h"

#include <string>
#include <vector>

namespace zelnor {

struct DesignWorkspace {
    // Index k holds the primer of length minpl + k. Forward lengths that need more
    // left-flank bases than there are are left out at the end of the list. A run that
    // avoids known variants (DesignOptions) leaves out the lengths that cover one, so
    // there the index is only an index: the length is the text's own.
    std::vector<std::string> innerForwardPrimers; // buildInnerPrimers
    std::vector<std::string> innerReversePrimers; // buildInnerPrimers
    std::vector<double> innerForwardTm;           // PrimerTmTables, parallel to innerForwardPrimers
    std::vector<double> innerReverseTm;           // PrimerTmTables, parallel to innerReversePrimers
    std::vector<OuterForwardPrimer> outerForwardPrimers; // buildOuterPrimers; tm: PrimerTmTables
    std::vector<OuterReversePrimer> outerReversePrimers; // buildOuterPrimers; tm: PrimerTmTables
    std::vector<AlleleProduct> innerReverseProducts; // TmMatching: reverse inner x forward outer
    std::vector<AlleleProduct> innerForwardProducts; // TmMatching: forward inner x reverse outer
    std::vector<PrimerSet> resultList;               // PrimerSetSearch: best first, at most nop

    // Empties every table and keeps its capacity, for the next run in the same workspace.
    void clear() {
        innerForwardPrimers.clear();
        innerReversePrimers.clear();
        innerForwardTm.clear();
        innerReverseTm.clear();
        outerForwardPrimers.clear();
        outerReversePrimers.clear();
        innerReverseProducts.clear();
        innerForwardProducts.clear();
        resultList.clear();
    }
};

} // namespace zelnor
