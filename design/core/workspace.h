// The tables through which the stages of one design run pass their results.
//
// A workspace is created empty for every run and discarded at its end. Each table is
// written by one stage only. The tables grow as needed: their typical sizes (20 inner
// primers, 5000 outer candidates, 100000 products per side) are not limits, so no
// candidate is ever dropped.
#pragma once

#include "design/core/design_options.h"
#include "design/core/product_pairs.h"
#include "design/core/records.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zelnor {

// Everything the outer primer tables and their Tm are made from: the flanks, the SNP code
// (its mismatch rule) and its letter position, the parameters the outer primer stages read
// and the options that leave candidates out or change their Tm. Two runs with equal inputs
// build equal tables.
struct OuterPrimerInputs {
    std::string leftFlank;
    std::string rightFlank;
    char code = '\0';
    std::size_t snpPosition = 0;
    std::int16_t minfragsize = 0;
    std::int16_t minpl = 0;
    std::int16_t maxpl = 0;
    std::int16_t cop = 0;
    std::int16_t cmc = 0;
    OuterPrimerDesign design = OuterPrimerDesign::Mismatched;
    double divalentMilliMolar = 0.0;
    double dntpMilliMolar = 0.0;
    std::vector<std::size_t> avoidPositions;
    std::vector<std::size_t> endMaskPositions;
    bool operator==(const OuterPrimerInputs&) const = default;
};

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
    // The bases the outer primers are cut from, written 5' to 3' as the primers read
    // (buildOuterPrimers): a forward primer is the stretch of outerForwardBases (L[1..n])
    // from index endPosition - length - 1, a reverse primer the stretch of outerReverseBases
    // (the complements of R[m], R[m - 1], ..., R[1]) from index m - snpGap - length; in
    // either, its third base from the 3' end is the one at the same index of the matching
    // mismatch string (the base a primer carries there as its deliberate mismatch).
    std::string outerForwardBases;
    std::string outerForwardMismatch;
    std::string outerReverseBases;
    std::string outerReverseMismatch;
    std::vector<AlleleProduct> innerReverseProducts; // TmMatching: reverse inner x forward outer
    std::vector<AlleleProduct> innerForwardProducts; // TmMatching: forward inner x reverse outer
    // TmMatching, for a table of millions of products: the same products held as the pairs
    // they are (then the entry table beside it is empty); productCount and productAt of
    // design/select/product_pairs.h read either form.
    ProductPairs innerReversePairs;
    ProductPairs innerForwardPairs;
    std::vector<PrimerSet> resultList; // PrimerSetSearch: best first, at most nop

    // What the outer primer tables above (the candidates, their Tm and the bases they are
    // cut from) were built from, when the pipeline built them: a later run in the same
    // workspace whose inputs are equal keeps them rather than building them again (the
    // trial runs of an explanation move window boxes that most of them do not read).
    // clear() and every stage that writes those tables reset it.
    bool outerInputsKnown = false;
    OuterPrimerInputs outerInputs;

    // The text of an outer primer, 5' to 3' as synthesised, mismatch included.
    std::string outerForwardSequence(const OuterForwardPrimer& primer) const {
        return stretch(outerForwardBases, outerForwardMismatch,
                       static_cast<long long>(primer.endPosition) - primer.length - 1,
                       primer.length);
    }
    std::string outerReverseSequence(const OuterReversePrimer& primer) const {
        return stretch(outerReverseBases, outerReverseMismatch,
                       static_cast<long long>(outerReverseBases.size()) - primer.snpGap -
                           primer.length,
                       primer.length);
    }

    // Empties every table and keeps its capacity, for the next run in the same workspace.
    void clear() {
        innerForwardPrimers.clear();
        innerReversePrimers.clear();
        innerForwardTm.clear();
        innerReverseTm.clear();
        outerForwardPrimers.clear();
        outerReversePrimers.clear();
        outerForwardBases.clear();
        outerForwardMismatch.clear();
        outerReverseBases.clear();
        outerReverseMismatch.clear();
        innerReverseProducts.clear();
        innerForwardProducts.clear();
        innerReversePairs.clear();
        innerForwardPairs.clear();
        resultList.clear();
        outerInputsKnown = false;
    }

private:
    // bases[start, start + length) with the third character from the end taken from
    // mismatch; only the part that lies within bases.
    static std::string stretch(const std::string& bases, const std::string& mismatch,
                               long long start, int length) {
        const long long size = static_cast<long long>(bases.size());
        const long long from = std::clamp(start, 0LL, size);
        const long long to = std::clamp(start + length, from, size);
        std::string text =
            bases.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
        const long long third = start + length - 3;
        if (third >= from && third < to && static_cast<std::size_t>(third) < mismatch.size()) {
            text[static_cast<std::size_t>(third - from)] =
                mismatch[static_cast<std::size_t>(third)];
        }
        return text;
    }
};

} // namespace zelnor
