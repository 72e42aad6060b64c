#include "design/primers/inner_primers.h"

#include "design/core/bases.h"
#include "design/primers/allele_ends.h"

#include <algorithm>
#include <string>

namespace zelnor {

void buildInnerPrimers(const SnpFlanks& flanks, const InnerPrimerEnds& ends,
                       const DesignParameters& parameters, DesignWorkspace& workspace) {
    const std::string& left = flanks.leftFlank;
    const std::string& right = flanks.rightFlank;
    const int n = static_cast<int>(left.size());
    const int m = static_cast<int>(right.size());
    const int minpl = parameters.minpl;
    const int maxpl = parameters.maxpl;

    workspace.innerForwardPrimers.clear();
    workspace.innerReversePrimers.clear();

    // Forward: the len - 3 bases L[n-len+2] .. L[n-2], then forwardEnd. A length that
    // needs more left-flank bases than there are (n < len - 1) ends the list, since every
    // longer one needs more still.
    if (!ends.forwardEnd.empty()) {
        for (int len = minpl; len <= maxpl && n >= len - 1; ++len) {
            std::string primer;
            primer.reserve(static_cast<std::size_t>(len));
            primer.append(left, static_cast<std::size_t>(n - len + 1),
                          static_cast<std::size_t>(len - 3));
            primer.append(ends.forwardEnd);
            workspace.innerForwardPrimers.push_back(std::move(primer));
        }
    }

    // Reverse: grown one base at a time at the 5' end, complementBase(R[i]) for
    // i = 3, 4, ...; positions past R[m] add nothing. The grown bases are kept in the
    // order they were added (R[3] first) and put in front of reverseEnd reversed.
    std::string grown;
    const auto addBase = [&](int i) {
        if (i <= m) {
            const char base = complementBase(right[static_cast<std::size_t>(i - 1)]);
            if (base != '\0') {
                grown.push_back(base);
            }
        }
    };
    const auto storeReverse = [&] {
        std::string primer(grown.rbegin(), grown.rend());
        primer.append(ends.reverseEnd);
        workspace.innerReversePrimers.push_back(std::move(primer));
    };
    for (int i = 3; i <= minpl - 1; ++i) {
        addBase(i);
    }
    storeReverse();
    for (int i = minpl; i <= maxpl - 1; ++i) {
        addBase(i);
        storeReverse();
    }
}

} // namespace zelnor
