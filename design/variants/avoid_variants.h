// Leaves out candidate primers that cover a known variant: a primer that pairs over a
// variable base may fail on the samples that carry the other allele there, so the
// search only sees candidates clear of every listed position.
#pragma once

#include "design/core/records.h"
#include "design/core/workspace.h"

#include <algorithm>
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

// Letter positions sorted, without the SNP's own: the list that dropCovering reads.
std::vector<long long> sortedPositionsWithout(const std::vector<std::size_t>& positions,
                                              std::size_t snpPosition);

// True when a sorted position list holds a position in [interval.start, interval.end].
inline bool covers(const std::vector<long long>& sorted, LetterInterval interval) {
    const auto first = std::lower_bound(sorted.begin(), sorted.end(), interval.start);
    return first != sorted.end() && *first <= interval.end;
}

// Removes from a candidate table every entry whose interval (intervalOf(entry)) covers a
// position of the sorted list, keeping the order of the rest.
template <typename Table, typename IntervalOf>
void dropCovering(Table& table, const std::vector<long long>& sorted, IntervalOf intervalOf) {
    table.erase(
        std::remove_if(table.begin(), table.end(),
                       [&](const auto& entry) { return covers(sorted, intervalOf(entry)); }),
        table.end());
}

// Remove from the primer tables of the workspace every candidate whose interval covers
// one of `positions` (letter positions, any order; the SNP's own position is ignored).
// The inner primers are filtered before their Tm table is built, the outer primers
// after they are built and before theirs, so each table stays parallel to its Tm. The
// order of the remaining candidates is kept, so the search sees them in their usual
// order.
void AvoidKnownVariantsInInnerPrimers(DesignWorkspace& workspace, std::size_t snpPosition,
                                      const std::vector<std::size_t>& positions);
void AvoidKnownVariantsInOuterPrimers(DesignWorkspace& workspace, const SnpFlanks& flanks,
                                      std::size_t snpPosition,
                                      const std::vector<std::size_t>& positions);

} // namespace zelnor
