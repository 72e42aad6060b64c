#include "design/select/primer_set_search.h"

#include "design/select/size_ratio.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace zelnor {

namespace {

// The ResultList has 99 slots; nop never asks for more.
constexpr int resultCapacity = 99;

bool passesWindows(const AlleleProduct& product, const DesignParameters& parameters) {
    return parameters.minantemp <= product.annealingTemp &&
           product.annealingTemp <= parameters.maxantmep &&
           parameters.minfragsize <= product.size && product.size <= parameters.maxfragsize;
}

// A forward product that passes its windows, with what the search needs of it.
struct Candidate {
    double annealingTemp;
    double outerTm;
    int size;
    int index; // into innerForwardProducts
};

// A run of candidates with one annealing temperature: candidates[begin, end), in index
// order.
struct Group {
    double annealingTemp;
    std::size_t begin;
    std::size_t end;
};

// The groups of candidates sorted by annealing temperature, kept as the first position of
// each (there are about as many groups as candidates, so four bytes a group).
class GroupIndex {
public:
    explicit GroupIndex(const std::vector<Candidate>& candidates) : candidates_(candidates) {
        const auto startsGroup = [&](std::size_t k) {
            return k == 0 || candidates[k].annealingTemp != candidates[k - 1].annealingTemp;
        };
        std::size_t count = 0;
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            count += startsGroup(k) ? 1 : 0;
        }
        begins_.reserve(count + 1);
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            if (startsGroup(k)) {
                begins_.push_back(static_cast<std::uint32_t>(k));
            }
        }
        begins_.push_back(static_cast<std::uint32_t>(candidates.size()));
    }

    std::size_t size() const { return begins_.size() - 1; }
    Group operator[](std::size_t g) const {
        const std::size_t begin = begins_[g];
        return {candidates_[begin].annealingTemp, begin, begins_[g + 1]};
    }

private:
    const std::vector<Candidate>& candidates_;
    std::vector<std::uint32_t> begins_;
};

// The candidates of one size, candidates[begin, end) of the size-sorted copy, in
// ascending order of outer primer Tm (ties in index order).
struct SizeBucket {
    int size;
    std::size_t begin;
    std::size_t end;
};

// The first position in [first, last) at which a false-then-true predicate holds.
template <class Iterator, class Predicate>
Iterator firstWhere(Iterator first, Iterator last, Predicate predicate) {
    return std::partition_point(first, last, [&](const auto& value) { return !predicate(value); });
}

// Sorts items by annealingTemp, ties in their present order: the order of std::stable_sort
// with <, reached by a counting pass instead. Each item goes to one of items.size() bins of
// equal width between the lowest and the highest temperature; the bin number is formed by
// monotone steps (a subtraction, a multiplication by a positive factor, a truncation), so
// a lower temperature never lands in a later bin, and each bin is then put in order on its
// own (they hold one or two items on average). scratch and binStart are working space of
// the caller, kept so that their capacity is reused.
template <class Item>
void sortByAnnealingTemp(std::vector<Item>& items, std::vector<Item>& scratch,
                         std::vector<std::uint32_t>& binStart) {
    const std::size_t count = items.size();
    if (count < 2) {
        return;
    }
    const auto lower = [](const Item& x, const Item& y) {
        return x.annealingTemp < y.annealingTemp;
    };
    const auto [lowest, highest] = std::minmax_element(items.begin(), items.end(), lower);
    const double low = lowest->annealingTemp;
    const double high = highest->annealingTemp;
    if (!(low < high)) {
        return; // all equal: already in order
    }
    const double scale = static_cast<double>(count) / (high - low);
    if (!std::isfinite(scale) || !std::isfinite(high - low)) {
        std::stable_sort(items.begin(), items.end(), lower);
        return;
    }
    const auto binOf = [&](double annealingTemp) {
        const auto bin = static_cast<std::size_t>((annealingTemp - low) * scale);
        return std::min(bin, count - 1);
    };
    binStart.assign(count + 1, 0);
    for (const Item& item : items) {
        ++binStart[binOf(item.annealingTemp) + 1];
    }
    for (std::size_t b = 0; b < count; ++b) {
        binStart[b + 1] += binStart[b];
    }
    scratch.resize(count);
    {
        // binStart[b] runs through bin b while the items are placed, ending at bin b + 1's
        // start; afterwards bin b is [binStart[b - 1], binStart[b]).
        for (const Item& item : items) {
            scratch[binStart[binOf(item.annealingTemp)]++] = item;
        }
    }
    std::size_t begin = 0;
    for (std::size_t b = 0; b < count; ++b) {
        const std::size_t end = binStart[b];
        if (end - begin > 32) {
            std::stable_sort(scratch.begin() + static_cast<std::ptrdiff_t>(begin),
                             scratch.begin() + static_cast<std::ptrdiff_t>(end), lower);
        } else {
            // Insertion sort: stable, and cheap on a few items.
            for (std::size_t k = begin + 1; k < end; ++k) {
                const Item item = scratch[k];
                std::size_t j = k;
                while (j > begin && item.annealingTemp < scratch[j - 1].annealingTemp) {
                    scratch[j] = scratch[j - 1];
                    --j;
                }
                scratch[j] = item;
            }
        }
        begin = end;
    }
    items.swap(scratch);
}

// The best sets so far, in ranking order (taDifference, reverse index, forward index);
// keys are unique, so the order is total.
class RankedSets {
public:
    explicit RankedSets(std::vector<PrimerSet>& list, int usable) : list_(list), usable_(usable) {
        list_.clear();
        list_.reserve(static_cast<std::size_t>(usable));
    }

    bool full() const { return static_cast<int>(list_.size()) == usable_; }
    const PrimerSet& worst() const { return list_.back(); }

    // Whether a set with this key would enter the list now.
    bool admits(double d, int n, int m) const {
        return !full() || std::tie(d, n, m) < key(list_.back());
    }

    void insert(const PrimerSet& set) {
        auto place = std::upper_bound(
            list_.begin(), list_.end(), set,
            [](const PrimerSet& a, const PrimerSet& b) { return key(a) < key(b); });
        if (full()) {
            list_.pop_back();
        }
        list_.insert(place, set);
    }

private:
    static std::tuple<double, int, int> key(const PrimerSet& set) {
        return {set.taDifference, set.reverseProduct, set.forwardProduct};
    }

    std::vector<PrimerSet>& list_;
    int usable_;
};

} // namespace

// For one reverse product n the sets that can enter the list lie in two places, and the
// search walks whichever is smaller:
//
// - Near n's annealing temperature. The forward products that pass their windows are
//   sorted once by annealing temperature and grouped by equal value; once the list is full
//   the search walks outward from n's annealing temperature, nearest group first, and stops
//   on each side as soon as nothing there can enter the list. fl(a - b) is monotone in b, so
//   the differences met on each side never decrease and the stop is exact, also when
//   roundings make differences of neighbouring groups equal. Within a group every
//   difference is the same, so its members are visited in index order and the rest of a
//   group is skipped once one member fails the ranking key. Until the list is full this
//   place is every candidate.
// - Among the forward products that n can form a set with at all: those whose size lies in
//   the two size intervals of the ratio window and whose outer primer Tm lies within dtm of
//   n's. The candidates are also kept by size, and within one size by outer Tm and by
//   annealing temperature, so these are found by bisection (and, once the list is full,
//   only those within its worst difference of a are walked). This place is small when the ratio
//   window or dtm rejects most pairs, where the first one is not (when few sets exist the list
//   never fills, or fills with distant sets).
//
// Either way every set visited gets the full tests and the exact ranking key, so the list
// is the one of the exhaustive comparison, in the same order.
void PrimerSetSearch(DesignWorkspace& workspace, const DesignParameters& parameters) {
    const int usable = std::min<int>(parameters.nop, resultCapacity);
    if (usable <= 0) {
        workspace.resultList.clear();
        return;
    }
    RankedSets ranked(workspace.resultList, usable);

    // The forward products that pass their windows, in index order.
    const std::vector<AlleleProduct>& forward = workspace.innerForwardProducts;
    const auto collectCandidates = [&](std::vector<Candidate>& out) {
        for (std::size_t m = 0; m < forward.size(); ++m) {
            if (passesWindows(forward[m], parameters)) {
                out.push_back({forward[m].annealingTemp,
                               workspace.outerReversePrimers[forward[m].outerSlot].tm,
                               forward[m].size, static_cast<int>(m)});
            }
        }
    };
    std::vector<Candidate> candidates;
    candidates.reserve(forward.size());
    collectCandidates(candidates);
    if (candidates.empty()) {
        return;
    }

    // The index by size (within a size by outer Tm, and by annealing temperature) is built
    // only once the walks near a turn out costly (see below); it is sorted from the
    // candidates in index order (collected again rather than kept, which would double the
    // memory of the largest tables), so the stable sorts keep ties in index order.
    std::vector<Candidate> bySize;        // by size, then outer Tm
    std::vector<Candidate> bySizeAndTemp; // by size, then annealing temperature
    std::vector<SizeBucket> buckets;      // the same ranges in both
    const auto buildSizeIndex = [&] {
        collectCandidates(bySize);
        bySizeAndTemp = bySize;
        std::stable_sort(bySize.begin(), bySize.end(), [](const Candidate& x, const Candidate& y) {
            return std::tie(x.size, x.outerTm) < std::tie(y.size, y.outerTm);
        });
        std::stable_sort(
            bySizeAndTemp.begin(), bySizeAndTemp.end(), [](const Candidate& x, const Candidate& y) {
                return std::tie(x.size, x.annealingTemp) < std::tie(y.size, y.annealingTemp);
            });
        for (std::size_t k = 0; k < bySize.size(); ++k) {
            if (buckets.empty() || bySize[k].size != buckets.back().size) {
                buckets.push_back({bySize[k].size, k, k});
            }
            buckets.back().end = k + 1;
        }
    };

    // By annealing temperature, ties in index order.
    std::vector<std::uint32_t> binStart;
    {
        std::vector<Candidate> scratch;
        sortByAnnealingTemp(candidates, scratch, binStart);
    }
    const GroupIndex groups(candidates);
    const auto [lowestOuter, highestOuter] = std::minmax_element(
        candidates.begin(), candidates.end(),
        [](const Candidate& x, const Candidate& y) { return x.outerTm < y.outerTm; });
    const double minOuterTm = lowestOuter->outerTm;
    const double maxOuterTm = highestOuter->outerTm;
    const int largestSize =
        std::max_element(candidates.begin(), candidates.end(),
                         [](const Candidate& x, const Candidate& y) { return x.size < y.size; })
            ->size;
    // The size index pays for its sorting once 16 reverse products have each had to visit
    // a large share of the candidates. Usually none does but the first: the list
    // fills at once and its worst difference is small.
    std::size_t visited = 0;
    std::size_t costlyProducts = 0;
    const std::size_t costlyVisits = std::max<std::size_t>(candidates.size() / 4, 64);
    constexpr std::size_t costlyProductsBeforeIndex = 16;
    std::optional<RatioTest> ratioTest;

    // The reverse products that can form a set, visited in order of annealing temperature
    // (the list is the best nop of a total order, so the order of visits does not change
    // it): the place of each among the groups then only moves up.
    struct ReverseVisit {
        double annealingTemp;
        double outerTm;
        int size;
        int index; // into innerReverseProducts
    };
    std::vector<ReverseVisit> reverseOrder;
    const std::vector<AlleleProduct>& reverse = workspace.innerReverseProducts;
    reverseOrder.reserve(reverse.size());
    int largestReverseSize = 0;
    for (std::size_t nIndex = 0; nIndex < reverse.size(); ++nIndex) {
        const AlleleProduct& product = reverse[nIndex];
        if (!passesWindows(product, parameters)) {
            continue;
        }
        const double outerTm = workspace.outerForwardPrimers[product.outerSlot].tm;
        // fl(x - y) is monotone in y: beyond the extreme outer Tm every difference is larger.
        if ((outerTm > maxOuterTm && std::fabs(outerTm - maxOuterTm) > parameters.dtm) ||
            (outerTm < minOuterTm && std::fabs(outerTm - minOuterTm) > parameters.dtm)) {
            continue;
        }
        reverseOrder.push_back(
            {product.annealingTemp, outerTm, product.size, static_cast<int>(nIndex)});
        largestReverseSize = std::max(largestReverseSize, product.size);
    }
    {
        std::vector<ReverseVisit> reverseScratch;
        sortByAnnealingTemp(reverseOrder, reverseScratch, binStart);
    }
    // One ratio test per reverse product size, made when first needed.
    std::vector<std::optional<RatioTest>> ratioTests(
        static_cast<std::size_t>(std::clamp(largestReverseSize, 0, 65535)) + 1);
    const auto ratioTestFor = [&](int size) -> const RatioTest& {
        if (size < 0 || static_cast<std::size_t>(size) >= ratioTests.size()) {
            ratioTest.emplace(size, largestSize, parameters);
            return *ratioTest;
        }
        const auto slot = static_cast<std::size_t>(size);
        if (!ratioTests[slot]) {
            ratioTests[slot].emplace(size, largestSize, parameters);
        }
        return *ratioTests[slot];
    };

    std::size_t visitedBefore = 0;
    std::size_t groupAbove = 0; // the first group at or above the current annealing temperature
    for (const ReverseVisit& visit : reverseOrder) {
        // What the previous reverse product cost.
        if (visited - visitedBefore > costlyVisits) {
            ++costlyProducts;
        }
        visitedBefore = visited;

        const int n = visit.index;
        const double a = visit.annealingTemp;
        const double outerTm = visit.outerTm;
        while (groupAbove < groups.size() && groups[groupAbove].annealingTemp < a) {
            ++groupAbove;
        }

        // The ratio test of this size, looked up only once a set gets that far (most reverse
        // products find nothing within the list's reach).
        const RatioTest* ratio = nullptr;
        const auto ratioTestOfSize = [&]() -> const RatioTest& {
            if (ratio == nullptr) {
                ratio = &ratioTestFor(visit.size);
            }
            return *ratio;
        };
        const auto tmAccepted = [&](const Candidate& candidate) {
            return !(std::fabs(outerTm - candidate.outerTm) > parameters.dtm);
        };
        const auto tryCandidate = [&](const Candidate& candidate, double d) {
            if (!tmAccepted(candidate) || !ratioTestOfSize().accepts(candidate.size)) {
                return;
            }
            ranked.insert({d, n, candidate.index});
        };
        const auto tryAnyCandidate = [&](const Candidate& candidate) {
            ++visited;
            const double d = std::fabs(a - candidate.annealingTemp);
            if (ranked.admits(d, n, candidate.index)) {
                tryCandidate(candidate, d);
            }
        };

        if (bySize.empty() && costlyProducts >= costlyProductsBeforeIndex) {
            buildSizeIndex();
        }

        // How much each place holds. Near a: the candidates within the current worst
        // difference (an estimate; the walk itself stops exactly), or all of them while the
        // list is not full.
        std::size_t nearCount = candidates.size();
        if (ranked.full() && !bySize.empty()) {
            const double reach = ranked.worst().taDifference;
            const auto byTemp = [](const Candidate& candidate, double value) {
                return candidate.annealingTemp < value;
            };
            const auto low =
                std::lower_bound(candidates.begin(), candidates.end(), a - reach, byTemp);
            const auto high = std::lower_bound(low, candidates.end(), a + reach, byTemp);
            nearCount = static_cast<std::size_t>(high - low) + 2;
        }
        // The size buckets inside the ratio window; each costs a bisection on outer Tm.
        std::pair<std::size_t, std::size_t> bucketRanges[2] = {{0, 0}, {0, 0}};
        std::size_t bucketCount = 0;
        constexpr std::size_t nearEnough = 64;
        const bool indexUsable = !bySize.empty() && ratioTestOfSize().hasIntervals();
        if (indexUsable && nearCount > nearEnough) {
            const std::pair<int, int> intervals[2] = {ratioTestOfSize().smallerSizes(),
                                                      ratioTestOfSize().largerSizes()};
            for (int k = 0; k < 2; ++k) {
                const auto [lowSize, highSize] = intervals[k];
                if (lowSize > highSize) {
                    continue;
                }
                const auto first =
                    std::lower_bound(buckets.begin(), buckets.end(), lowSize,
                                     [](const SizeBucket& b, int size) { return b.size < size; });
                const auto last =
                    std::upper_bound(first, buckets.end(), highSize,
                                     [](int size, const SizeBucket& b) { return size < b.size; });
                bucketRanges[k] = {static_cast<std::size_t>(first - buckets.begin()),
                                   static_cast<std::size_t>(last - buckets.begin())};
            }
            // Both intervals hold n's own size when the ratio 1 is accepted: visit it once.
            if (bucketRanges[0].first < bucketRanges[0].second) {
                bucketRanges[1].first = std::max(bucketRanges[1].first, bucketRanges[0].second);
                bucketRanges[1].second = std::max(bucketRanges[1].second, bucketRanges[1].first);
            }
            for (const auto& [firstBucket, lastBucket] : bucketRanges) {
                bucketCount += lastBucket - firstBucket;
            }
        }

        if (indexUsable && nearCount > nearEnough && bucketCount * 16 < nearCount) {
            const auto byTemp = [](const Candidate& candidate, double value) {
                return candidate.annealingTemp < value;
            };
            // Once the list is full nothing beyond its worst difference can enter it; the
            // same exact stop as the walk over the groups.
            const auto beyondReach = [&](double d) {
                const PrimerSet& worst = ranked.worst();
                return d > worst.taDifference ||
                       (d == worst.taDifference && n > worst.reverseProduct);
            };
            for (const auto& [firstBucket, lastBucket] : bucketRanges) {
                for (std::size_t b = firstBucket; b < lastBucket; ++b) {
                    const auto offset = [&](std::size_t k) {
                        return static_cast<std::ptrdiff_t>(k);
                    };
                    // By outer Tm: within one size the accepted outer Tm form one run, as
                    // |fl(t - x)| never rises while x approaches t from either side.
                    const auto begin = bySize.begin() + offset(buckets[b].begin);
                    const auto end = bySize.begin() + offset(buckets[b].end);
                    const auto from = firstWhere(begin, end, [&](const Candidate& candidate) {
                        return candidate.outerTm >= outerTm || tmAccepted(candidate);
                    });
                    const auto to = firstWhere(from, end, [&](const Candidate& candidate) {
                        return candidate.outerTm > outerTm && !tmAccepted(candidate);
                    });
                    // By annealing temperature: once the list is full, only those within
                    // its worst difference of a.
                    const auto tempBegin = bySizeAndTemp.begin() + offset(buckets[b].begin);
                    const auto tempEnd = bySizeAndTemp.begin() + offset(buckets[b].end);
                    if (ranked.full()) {
                        const double reach = ranked.worst().taDifference;
                        const auto low = std::lower_bound(tempBegin, tempEnd, a - reach, byTemp);
                        const auto high = std::lower_bound(low, tempEnd, a + reach, byTemp);
                        if (high - low + 2 < to - from) {
                            // One candidate at a time outward from a on each side;
                            // false once the rest of that side is beyond reach.
                            const auto visitNear = [&](const Candidate& candidate) {
                                const double d = std::fabs(a - candidate.annealingTemp);
                                if (beyondReach(d)) {
                                    return false;
                                }
                                ++visited;
                                if (ranked.admits(d, n, candidate.index)) {
                                    tryCandidate(candidate, d);
                                }
                                return true;
                            };
                            const auto middle = std::lower_bound(tempBegin, tempEnd, a, byTemp);
                            for (auto c = middle; c != tempEnd && visitNear(*c); ++c) {
                            }
                            for (auto c = middle; c != tempBegin && visitNear(*(c - 1)); --c) {
                            }
                            continue;
                        }
                    }
                    for (auto c = from; c != to; ++c) {
                        tryAnyCandidate(*c);
                    }
                }
            }
            continue;
        }

        if (!ranked.full()) {
            // Until the list is full every accepted set enters it, in any order of visit:
            // a plain pass over all candidates.
            for (const Candidate& candidate : candidates) {
                tryAnyCandidate(candidate);
            }
            continue;
        }

        // Visits one group at difference d; returns false when nothing further on this
        // side can enter the list.
        const auto visitGroup = [&](Group group, double d) {
            if (ranked.full()) {
                const PrimerSet& worst = ranked.worst();
                if (d > worst.taDifference ||
                    (d == worst.taDifference && n > worst.reverseProduct)) {
                    return false;
                }
            }
            for (std::size_t k = group.begin; k < group.end; ++k) {
                const Candidate& candidate = candidates[k];
                ++visited;
                if (!ranked.admits(d, n, candidate.index)) {
                    // Later members have larger indices and the same difference.
                    break;
                }
                tryCandidate(candidate, d);
            }
            return true;
        };

        // Groups [0, right) lie below a, [right, end) at or above it.
        std::size_t right = groupAbove;
        std::size_t left = right; // the next group below is left - 1
        bool leftOpen = left > 0;
        bool rightOpen = right < groups.size();
        while (leftOpen || rightOpen) {
            const double dLeft = leftOpen ? std::fabs(a - groups[left - 1].annealingTemp) : 0.0;
            const double dRight = rightOpen ? std::fabs(a - groups[right].annealingTemp) : 0.0;
            if (leftOpen && (!rightOpen || dLeft <= dRight)) {
                leftOpen = visitGroup(groups[left - 1], dLeft);
                --left;
                leftOpen = leftOpen && left > 0;
            } else {
                rightOpen = visitGroup(groups[right], dRight);
                ++right;
                rightOpen = rightOpen && right < groups.size();
            }
        }
    }
}

} // namespace zelnor
