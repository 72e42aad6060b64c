#include "design/primers/outer_primers.h"

#include "design/primers/allele_ends.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace zelnor {

namespace {

// Writes a list from its start over the entries it already holds (their texts keep their
// heap buffers), growing it where it runs out; the entries not written are dropped at the
// end.
template <class Entry> class ListWriter {
public:
    explicit ListWriter(std::vector<Entry>& list) : list_(list) {}
    ListWriter(const ListWriter&) = delete;
    ListWriter& operator=(const ListWriter&) = delete;
    ~ListWriter() { list_.resize(written_); }

    Entry& next() {
        if (written_ == list_.size()) {
            list_.emplace_back();
        }
        return list_[written_++];
    }

private:
    std::vector<Entry>& list_;
    std::size_t written_ = 0;
};

void buildForward(const std::string& left, char code, int minpl, int maxpl, int minfragsize,
                  ListWriter<OuterForwardPrimer>& out) {
    const int n = static_cast<int>(left.size());
    // p: left-flank position of the 5' end; the primer covers L[p] .. L[p + len - 1].
    for (int p = 1; p <= n; ++p) {
        for (int len = minpl; len <= maxpl; ++len) {
            if (p + len - 1 > n) {
                return; // does not fit in the flank: not listed, and nothing after it is
            }
            OuterForwardPrimer& entry = out.next();
            entry.sequence.assign(left, static_cast<std::size_t>(p - 1),
                                  static_cast<std::size_t>(len));
            // Third base from the 3' end, L[p + len - 3], carries the mismatch.
            char& third = entry.sequence[static_cast<std::size_t>(len - 3)];
            third = mismatchBase(code, third);
            entry.endPosition = p + len;
            entry.tm = 0.0;
            // At most minfragsize bases left between this candidate and the SNP.
            if (n - p - len < minfragsize) {
                return;
            }
        }
    }
}

void buildReverse(const std::string& right, char code, int minpl, int maxpl, int minfragsize,
                  ListWriter<OuterReversePrimer>& out) {
    const int m = static_cast<int>(right.size());
    // The complement of every right-flank base, once; a reverse primer reads it backwards.
    std::string complement(right.size(), '\0');
    for (std::size_t k = 0; k < right.size(); ++k) {
        complement[k] = complementBase(right[k]);
    }
    // q: right-flank position of the base paired with the 5' end; the primer pairs with
    // R[q - len + 1] .. R[q], so its bases are the complements of R[q], R[q - 1], ...
    for (int q = m; q >= 0; --q) {
        for (int len = minpl; len <= maxpl; ++len) {
            if (q - len + 1 < 1) {
                return; // would reach the SNP: not listed, and nothing after it is
            }
            OuterReversePrimer& entry = out.next();
            const auto first = complement.rbegin() + (m - q);
            entry.sequence.assign(first, first + len);
            // Third base from the 3' end pairs with R[q - len + 3]; it carries the mismatch.
            char& third = entry.sequence[static_cast<std::size_t>(len - 3)];
            third = mismatchBase(code, third);
            entry.snpGap = q - len;
            entry.tm = 0.0;
            // Fewer than minfragsize bases left between the SNP and this candidate.
            if (q - len < minfragsize) {
                return;
            }
        }
    }
}

} // namespace

void buildOuterPrimers(const SnpFlanks& flanks, char code, const DesignParameters& parameters,
                       DesignWorkspace& workspace) {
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
    {
        ListWriter<OuterForwardPrimer> forward(workspace.outerForwardPrimers);
        buildForward(flanks.leftFlank, code, parameters.minpl, parameters.maxpl,
                     parameters.minfragsize, forward);
    }
    {
        ListWriter<OuterReversePrimer> reverse(workspace.outerReversePrimers);
        buildReverse(flanks.rightFlank, code, parameters.minpl, parameters.maxpl,
                     parameters.minfragsize, reverse);
    }
}

} // namespace zelnor
