// Leaves out candidate primers that cover a known variant: a primer that pairs over a
// variable base may fail on the samples that carry the other allele there, so the
// search only sees candidates clear of every listed position.
#pragma once

#include "design/core/records.h"
#include "design/core/workspace.h"

#include <cstddef>
#include <vector>

namespace zelnor {

// The letter interval (1-based, inclusive) a candidate pairs with on the top strand,
// given the SNP's letter position and the left flank length n. One function per kind
// of candidate record, so that a change of a record touches only its own function.
struct LetterInterval {
    long long start = 0;
    long long end = 0;
};
LetterInterval innerForwardInterval(const std::string& primer, std::size_t snpPosition);
LetterInterval innerReverseInterval(const std::string& primer, std::size_t snpPosition);
LetterInterval outerForwardInterval(const OuterForwardPrimer& primer, std::size_t snpPosition,
                                    int leftLength);
LetterInterval outerReverseInterval(const OuterReversePrimer& primer, std::size_t snpPosition);

// Removes from the four primer tables of the workspace (after the primer stages, before
// the Tm tables) every candidate whose interval covers one of `positions` (letter
// positions, any order; the SNP's own position is ignored). The order of the remaining
// candidates is kept, so the search sees them in their usual order.
void AvoidKnownVariants(DesignWorkspace& workspace, const SnpFlanks& flanks,
                        std::size_t snpPosition, const std::vector<std::size_t>& positions);

} // namespace zelnor
