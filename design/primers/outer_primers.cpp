#include "design/primers/outer_primers.h"

#include "design/core/bases.h"
#include "design/primers/allele_ends.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace zelnor {

namespace {

void buildForward(int n, int minpl, int maxpl, int minfragsize,
                  std::vector<OuterForwardPrimer>& out) {
    // p: left-flank position of the 5' end; the primer covers L[p] .. L[p + len - 1].
    for (int p = 1; p <= n; ++p) {
        for (int len = minpl; len <= maxpl; ++len) {
            if (p + len - 1 > n) {
                return; // does not fit in the flank: not listed, and nothing after it is
            }
            out.push_back({p + len, len, 0.0});
            // At most minfragsize bases left between this candidate and the SNP.
            if (n - p - len < minfragsize) {
                return;
            }
        }
    }
}

void buildReverse(int m, int minpl, int maxpl, int minfragsize,
                  std::vector<OuterReversePrimer>& out) {
    // q: right-flank position of the base paired with the 5' end; the primer pairs with
    // R[q - len + 1] .. R[q], so its bases are the complements of R[q], R[q - 1], ...
    for (int q = m; q >= 0; --q) {
        for (int len = minpl; len <= maxpl; ++len) {
            if (q - len + 1 < 1) {
                return; // would reach the SNP: not listed, and nothing after it is
            }
            out.push_back({q - len, len, 0.0});
            // Fewer than minfragsize bases left between the SNP and this candidate.
            if (q - len < minfragsize) {
                return;
            }
        }
    }
}

} // namespace

void buildOuterPrimers(const SnpFlanks& flanks, char code, const DesignParameters& parameters,
                       DesignWorkspace& workspace, bool matched) {
    workspace.outerInputsKnown = false;
    // The bases the candidates are cut from, and at each place the base a candidate carries
    // there when it is its third base from the 3' end (the mismatch rule of the code).
    const std::string& left = flanks.leftFlank;
    const std::string& right = flanks.rightFlank;
    workspace.outerForwardBases.assign(left);
    workspace.outerForwardMismatch.resize(left.size());
    for (std::size_t k = 0; k < left.size(); ++k) {
        workspace.outerForwardMismatch[k] = matched ? left[k] : mismatchBase(code, left[k]);
    }
    // A reverse primer reads the complement of the right flank backwards.
    workspace.outerReverseBases.resize(right.size());
    workspace.outerReverseMismatch.resize(right.size());
    for (std::size_t k = 0; k < right.size(); ++k) {
        const char base = complementBase(right[right.size() - 1 - k]);
        workspace.outerReverseBases[k] = base;
        workspace.outerReverseMismatch[k] = matched ? base : mismatchBase(code, base);
    }

    workspace.outerForwardPrimers.clear();
    workspace.outerReversePrimers.clear();
    // Every start position that leaves minfragsize bases to the SNP, each with every length:
    // a bound just above the count, so the lists are allocated once.
    const auto bound = [&](int flankLength) {
        const int starts =
            std::max(0, flankLength - parameters.minfragsize - parameters.minpl + 1) + 1;
        const int lengths = std::max(0, parameters.maxpl - parameters.minpl + 1);
        return static_cast<std::size_t>(starts) * static_cast<std::size_t>(lengths);
    };
    workspace.outerForwardPrimers.reserve(bound(flanks.leftLength));
    workspace.outerReversePrimers.reserve(bound(flanks.rightLength));
    buildForward(static_cast<int>(left.size()), parameters.minpl, parameters.maxpl,
                 parameters.minfragsize, workspace.outerForwardPrimers);
    buildReverse(static_cast<int>(right.size()), parameters.minpl, parameters.maxpl,
                 parameters.minfragsize, workspace.outerReversePrimers);
}

} // namespace zelnor
