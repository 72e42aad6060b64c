// The size index of the set search: the forward candidates by size and, within a size,
// by outer primer Tm and by annealing temperature.
#pragma once

#include "design/select/search_tables.h"
#include "design/select/size_ratio.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace zelnor {

// The candidates of one size, candidates[begin, end) of the size-sorted copy, in
// ascending order of outer primer Tm (ties in index order).
struct SizeBucket {
    int size;
    std::size_t begin;
    std::size_t end;
};

// Bucket ranges [first, last) of the size index, one per size interval of a ratio test.
using BucketRanges = std::array<std::pair<std::size_t, std::size_t>, 2>;

// The candidates by size, within a size by outer Tm and (a second copy) by annealing
// temperature. Sorted from the candidates in index order, so the stable sorts keep ties
// in index order.
template <class Table> class SizeIndex {
    using Entry = typename Table::IndexEntry;

public:
    explicit SizeIndex(const Table& forward) : forward_(forward) {}

    bool built() const { return !bySize_.empty(); }

    // From the candidates in index order.
    void build(std::vector<Entry> entries) {
        bySize_ = std::move(entries);
        if (bySize_.empty()) {
            return;
        }
        if constexpr (std::is_same_v<Entry, Candidate>) {
            bySizeAndTemp_ = bySize_;
            std::stable_sort(bySize_.begin(), bySize_.end(),
                             [](const Candidate& x, const Candidate& y) {
                                 return std::tie(x.size, x.outerTm) < std::tie(y.size, y.outerTm);
                             });
            std::stable_sort(bySizeAndTemp_.begin(), bySizeAndTemp_.end(),
                             [](const Candidate& x, const Candidate& y) {
                                 return std::tie(x.size, x.annealingTemp) <
                                        std::tie(y.size, y.annealingTemp);
                             });
            for (std::size_t k = 0; k < bySize_.size(); ++k) {
                if (buckets_.empty() || bySize_[k].size != buckets_.back().size) {
                    buckets_.push_back({bySize_[k].size, k, k});
                }
                buckets_.back().end = k + 1;
            }
        } else {
            buildFromKeys();
        }
    }

    // The buckets of the sizes the ratio test accepts, its own size visited once (both
    // intervals hold it when the ratio 1 is accepted).
    BucketRanges bucketsWithin(const RatioTest& ratio) const {
        BucketRanges ranges{};
        const std::pair<int, int> intervals[2] = {ratio.smallerSizes(), ratio.largerSizes()};
        for (std::size_t k = 0; k < 2; ++k) {
            const auto [lowSize, highSize] = intervals[k];
            if (lowSize > highSize) {
                continue;
            }
            const auto first =
                std::lower_bound(buckets_.begin(), buckets_.end(), lowSize,
                                 [](const SizeBucket& b, int size) { return b.size < size; });
            const auto last =
                std::upper_bound(first, buckets_.end(), highSize,
                                 [](int size, const SizeBucket& b) { return size < b.size; });
            ranges[k] = {static_cast<std::size_t>(first - buckets_.begin()),
                         static_cast<std::size_t>(last - buckets_.begin())};
        }
        if (ranges[0].first < ranges[0].second) {
            ranges[1].first = std::max(ranges[1].first, ranges[0].second);
            ranges[1].second = std::max(ranges[1].second, ranges[1].first);
        }
        return ranges;
    }

    using Iterator = typename std::vector<Entry>::const_iterator;
    // Bucket b by outer Tm and by annealing temperature.
    std::pair<Iterator, Iterator> byOuterTm(std::size_t b) const { return range(bySize_, b); }
    std::pair<Iterator, Iterator> byTemp(std::size_t b) const { return range(bySizeAndTemp_, b); }

private:
    std::pair<Iterator, Iterator> range(const std::vector<Entry>& sorted, std::size_t b) const {
        return {sorted.begin() + static_cast<std::ptrdiff_t>(buckets_[b].begin),
                sorted.begin() + static_cast<std::ptrdiff_t>(buckets_[b].end)};
    }

    // The same order from keys (bySize_ holds them in index order): the sizes by a
    // counting pass, which keeps index order within a size, then each size on its own, so
    // no sort ever needs a buffer as large as the table. The annealing temperatures are
    // formed once per key, beside it, for their sort.
    void buildFromKeys() {
        int lowest = forward_.entrySize(bySize_.front());
        int highest = lowest;
        for (const Entry key : bySize_) {
            lowest = std::min(lowest, forward_.entrySize(key));
            highest = std::max(highest, forward_.entrySize(key));
        }
        const auto slot = [&](Entry key) {
            return static_cast<std::size_t>(static_cast<long long>(forward_.entrySize(key)) -
                                            lowest);
        };
        std::vector<std::size_t> start(
            static_cast<std::size_t>(static_cast<long long>(highest) - lowest) + 2, 0);
        for (const Entry key : bySize_) {
            ++start[slot(key) + 1];
        }
        for (std::size_t k = 1; k < start.size(); ++k) {
            start[k] += start[k - 1];
        }
        for (std::size_t k = 0; k + 1 < start.size(); ++k) {
            if (start[k] < start[k + 1]) {
                buckets_.push_back(
                    {static_cast<int>(lowest + static_cast<long long>(k)), start[k], start[k + 1]});
            }
        }
        bySizeAndTemp_.resize(bySize_.size());
        for (const Entry key : bySize_) {
            bySizeAndTemp_[start[slot(key)]++] = key;
        }
        bySize_ = bySizeAndTemp_;
        std::vector<std::pair<double, Entry>> temps;
        for (const SizeBucket& bucket : buckets_) {
            const auto first = static_cast<std::ptrdiff_t>(bucket.begin);
            const auto last = static_cast<std::ptrdiff_t>(bucket.end);
            std::stable_sort(bySize_.begin() + first, bySize_.begin() + last,
                             [&](Entry x, Entry y) {
                                 return forward_.entryOuterTm(x) < forward_.entryOuterTm(y);
                             });
            temps.clear();
            for (auto k = first; k < last; ++k) {
                const Entry key = bySizeAndTemp_[static_cast<std::size_t>(k)];
                temps.emplace_back(forward_.entryTemp(key), key);
            }
            std::stable_sort(temps.begin(), temps.end(),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
            for (std::size_t k = 0; k < temps.size(); ++k) {
                bySizeAndTemp_[bucket.begin + k] = temps[k].second;
            }
        }
    }

    const Table forward_;              // a view, copied
    std::vector<Entry> bySize_;        // by size, then outer Tm
    std::vector<Entry> bySizeAndTemp_; // by size, then annealing temperature
    std::vector<SizeBucket> buckets_;  // the same ranges in both
};

} // namespace zelnor
