// Primer set search: the best nop sets of one product of each table.
#pragma once

#include "design/core/records.h"
#include "design/core/workspace.h"

namespace zelnor {

// Fills workspace.resultList with at most nop (0..99) sets, ordered by taDifference
// ascending, ties by reverse product index ascending and then forward product index
// ascending (the order of discovery). A set is accepted when both products lie in the
// annealing temperature and size windows (inclusive), the two outer primer Tm differ by
// at most dtm, and the larger size over the smaller lies strictly between minfracratio
// and maxfracratio. Returns the same list as an exhaustive comparison of every pair.
void PrimerSetSearch(DesignWorkspace& workspace, const DesignParameters& parameters);

// What a caller asks of a set beyond the windows: whether it may be kept. Asked only of
// sets that pass every window and would enter the list at that moment, so an expensive
// judgement is made for few sets.
class SetAcceptance {
public:
    virtual ~SetAcceptance() = default;
    // reverseProduct and forwardProduct index innerReverseProducts and innerForwardProducts.
    virtual bool accepts(int reverseProduct, int forwardProduct) = 0;
    // Whether any set with this product can be accepted; asked once per product before the
    // search, so that the search never visits the products no set may hold.
    virtual bool usesReverse(int reverseProduct) = 0;
    virtual bool usesForward(int forwardProduct) = 0;
};

// The best nop sets that `acceptance` accepts, in the same order: the search looks past
// every set it turns down, so the list is the one of an exhaustive comparison of the
// accepted sets.
void PrimerSetSearch(DesignWorkspace& workspace, const DesignParameters& parameters,
                     SetAcceptance& acceptance);

// As many sets as PrimerSetSearch lists, for a caller that only counts them: the search
// ends once it holds nop sets, so the list holds the first nop sets it met (in ranking
// order among themselves, not the best ones), or, when there are fewer, every set.
void PrimerSetCount(DesignWorkspace& workspace, const DesignParameters& parameters);

// The signature shared by the production search and the exhaustive reference.
using SetSearchFunction = void (*)(DesignWorkspace&, const DesignParameters&);

} // namespace zelnor
