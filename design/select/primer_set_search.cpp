#include "design/select/primer_set_search.h"

#include "design/select/size_ratio.h"
#include "design/select/windows.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace zelnor {

namespace {

// A forward product that passes its windows, with what the search needs of it.
struct Candidate {
    double annealingTemp;
    double outerTm;
    int size;
    int index; // into innerForwardProducts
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

// The indices k < count for which keep(k) holds, in order of temp(k), ties in index order:
// the order of std::stable_sort with <, reached by counting passes instead. Each index goes
// to one of about half as many bins of equal width between the lowest and the highest
// temperature (a quarter as many beyond a million indices, where the bins' memory counts); the bin
// number is formed by monotone steps (a subtraction, a multiplication by a positive factor, a
// truncation), so a lower temperature never lands in a later bin, and each bin is then put in order
// on its own (it holds two to four indices on average). Only the indices are written, four bytes
// each, into order; binStart is working space. The temperatures of the kept indices must not be
// NaN.
template <class Keep, class Temp>
void orderByAnnealingTemp(std::size_t count, Keep keep, Temp temp,
                          std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& binStart) {
    order.clear();
    std::size_t kept = 0;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < count; ++k) {
        if (keep(k)) {
            ++kept;
            low = std::min(low, temp(k));
            high = std::max(high, temp(k));
        }
    }
    order.reserve(kept);
    const auto lower = [&](std::uint32_t x, std::uint32_t y) { return temp(x) < temp(y); };
    const std::size_t bins = kept <= (std::size_t{1} << 20) ? kept / 2 + 1 : kept / 4 + 1;
    const double scale = static_cast<double>(bins) / (high - low);
    if (kept < 2 || !(low < high) || !std::isfinite(scale) || !std::isfinite(high - low)) {
        for (std::size_t k = 0; k < count; ++k) {
            if (keep(k)) {
                order.push_back(static_cast<std::uint32_t>(k));
            }
        }
        if (low < high) {
            std::stable_sort(order.begin(), order.end(), lower);
        }
        return;
    }
    const auto binOf = [&](double annealingTemp) {
        const auto bin = static_cast<std::size_t>((annealingTemp - low) * scale);
        return std::min(bin, bins - 1);
    };
    binStart.assign(bins + 1, 0);
    for (std::size_t k = 0; k < count; ++k) {
        if (keep(k)) {
            ++binStart[binOf(temp(k)) + 1];
        }
    }
    for (std::size_t b = 0; b < bins; ++b) {
        binStart[b + 1] += binStart[b];
    }
    // binStart[b] runs through bin b while the indices are placed, ending at bin b + 1's
    // start; afterwards bin b is [binStart[b - 1], binStart[b]).
    order.resize(kept);
    for (std::size_t k = 0; k < count; ++k) {
        if (keep(k)) {
            order[binStart[binOf(temp(k))]++] = static_cast<std::uint32_t>(k);
        }
    }
    std::size_t begin = 0;
    for (std::size_t b = 0; b < bins; ++b) {
        const std::size_t end = binStart[b];
        if (end - begin > 32) {
            std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(begin),
                             order.begin() + static_cast<std::ptrdiff_t>(end), lower);
        } else {
            // Insertion sort: stable, and cheap on a few indices.
            for (std::size_t k = begin + 1; k < end; ++k) {
                const std::uint32_t index = order[k];
                const double t = temp(index);
                std::size_t j = k;
                while (j > begin && t < temp(order[j - 1])) {
                    order[j] = order[j - 1];
                    --j;
                }
                order[j] = index;
            }
        }
        begin = end;
    }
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

    // The forward products that pass their windows: as Candidate records in index order
    // for the size index, and as indices in order of annealing temperature for the rest.
    const std::vector<AlleleProduct>& forward = workspace.innerForwardProducts;
    const auto passes = [&](std::size_t m) { return passesWindows(forward[m], parameters); };
    const auto candidateOf = [&](std::uint32_t m) {
        const AlleleProduct& product = forward[m];
        return Candidate{product.annealingTemp, workspace.outerReversePrimers[product.outerSlot].tm,
                         product.size, static_cast<int>(m)};
    };
    const auto collectCandidates = [&](std::vector<Candidate>& out) {
        for (std::size_t m = 0; m < forward.size(); ++m) {
            if (passes(m)) {
                out.push_back(candidateOf(static_cast<std::uint32_t>(m)));
            }
        }
    };
    double minOuterTm = std::numeric_limits<double>::infinity();
    double maxOuterTm = -std::numeric_limits<double>::infinity();
    int largestSize = std::numeric_limits<int>::min();
    std::size_t passing = 0;
    for (std::size_t m = 0; m < forward.size(); ++m) {
        if (passes(m)) {
            const double tm = workspace.outerReversePrimers[forward[m].outerSlot].tm;
            minOuterTm = passing > 0 ? std::min(minOuterTm, tm) : tm;
            maxOuterTm = passing > 0 ? std::max(maxOuterTm, tm) : tm;
            largestSize = std::max(largestSize, forward[m].size);
            ++passing;
        }
    }
    if (passing == 0) {
        return;
    }

    // The index by size (within a size by outer Tm, and by annealing temperature) is built
    // only once the walks near a turn out costly (see below); it is sorted from the
    // candidates in index order, so the stable sorts keep ties in index order.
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

    // By annealing temperature, ties in index order. Runs of equal temperature are the
    // groups of the walk.
    std::vector<std::uint32_t> binStart;
    std::vector<std::uint32_t> byTemp;
    const auto forwardTemp = [&](std::size_t m) { return forward[m].annealingTemp; };
    if (passing == forward.size()) {
        // Every product passes (as in the tables of a design run, which hold no others).
        orderByAnnealingTemp(
            forward.size(), [](std::size_t) { return true; }, forwardTemp, byTemp, binStart);
    } else {
        orderByAnnealingTemp(forward.size(), passes, forwardTemp, byTemp, binStart);
    }
    const std::size_t candidateCount = byTemp.size();
    const auto tempAt = [&](std::size_t k) { return forward[byTemp[k]].annealingTemp; };
    // The first position whose temperature is not below value.
    const auto positionOf = [&](double value) {
        std::size_t low = 0;
        std::size_t high = candidateCount;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (tempAt(middle) < value) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low;
    };

    // The size index pays for its sorting once 16 reverse products have each had to visit
    // a large share of the candidates. Usually none does but the first: the list
    // fills at once and its worst difference is small.
    std::size_t visited = 0;
    std::size_t costlyProducts = 0;
    const std::size_t costlyVisits = std::max<std::size_t>(candidateCount / 4, 64);
    constexpr std::size_t costlyProductsBeforeIndex = 16;
    std::optional<RatioTest> ratioTest;

    // The reverse products that can form a set, visited in order of annealing temperature
    // (the list is the best nop of a total order, so the order of visits does not change
    // it): the place of each among the candidates then only moves up.
    const std::vector<AlleleProduct>& reverse = workspace.innerReverseProducts;
    const auto reverseOuterTm = [&](std::size_t n) {
        return workspace.outerForwardPrimers[reverse[n].outerSlot].tm;
    };
    const auto canPair = [&](std::size_t n) {
        if (!passesWindows(reverse[n], parameters)) {
            return false;
        }
        // fl(x - y) is monotone in y: beyond the extreme outer Tm every difference is larger.
        const double outerTm = reverseOuterTm(n);
        return !((outerTm > maxOuterTm && !tmWithinDtm(outerTm, maxOuterTm, parameters.dtm)) ||
                 (outerTm < minOuterTm && !tmWithinDtm(outerTm, minOuterTm, parameters.dtm)));
    };
    std::vector<char> pairs(reverse.size());
    for (std::size_t n = 0; n < reverse.size(); ++n) {
        pairs[n] = canPair(n) ? 1 : 0;
    }
    std::vector<std::uint32_t> reverseOrder;
    orderByAnnealingTemp(
        reverse.size(), [&](std::size_t n) { return pairs[n] != 0; },
        [&](std::size_t n) { return reverse[n].annealingTemp; }, reverseOrder, binStart);
    std::vector<char>().swap(pairs);
    std::vector<std::uint32_t>().swap(binStart);
    int largestReverseSize = 0;
    for (const std::uint32_t n : reverseOrder) {
        largestReverseSize = std::max(largestReverseSize, reverse[n].size);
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
    std::size_t above = 0; // the first position at or above the current annealing temperature
    for (const std::uint32_t reverseIndex : reverseOrder) {
        // What the previous reverse product cost.
        if (visited - visitedBefore > costlyVisits) {
            ++costlyProducts;
        }
        visitedBefore = visited;

        const AlleleProduct& product = reverse[reverseIndex];
        const int n = static_cast<int>(reverseIndex);
        const double a = product.annealingTemp;
        const double outerTm = reverseOuterTm(reverseIndex);
        while (above < candidateCount && tempAt(above) < a) {
            ++above;
        }

        // The ratio test of this size, looked up only once a set gets that far (most reverse
        // products find nothing within the list's reach).
        const RatioTest* ratio = nullptr;
        const auto ratioTestOfSize = [&]() -> const RatioTest& {
            if (ratio == nullptr) {
                ratio = &ratioTestFor(product.size);
            }
            return *ratio;
        };
        const auto tmAccepted = [&](const Candidate& candidate) {
            return tmWithinDtm(outerTm, candidate.outerTm, parameters.dtm);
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
        std::size_t nearCount = candidateCount;
        if (ranked.full() && !bySize.empty()) {
            const double reach = ranked.worst().taDifference;
            nearCount = positionOf(a + reach) - positionOf(a - reach) + 2;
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
            for (std::size_t k = 0; k < candidateCount; ++k) {
                tryAnyCandidate(candidateOf(byTemp[k]));
            }
            continue;
        }

        // Whether a difference d, and every larger one further out on its side, is beyond
        // the list's reach.
        const auto beyondList = [&](double d) {
            const PrimerSet& worst = ranked.worst();
            return d > worst.taDifference || (d == worst.taDifference && n > worst.reverseProduct);
        };
        // Visits the group at positions [begin, end), all at difference d.
        const auto visitGroup = [&](std::size_t begin, std::size_t end, double d) {
            for (std::size_t k = begin; k < end; ++k) {
                ++visited;
                if (!ranked.admits(d, n, static_cast<int>(byTemp[k]))) {
                    // Later members have larger indices and the same difference.
                    break;
                }
                tryCandidate(candidateOf(byTemp[k]), d);
            }
        };

        // Positions [0, right) lie below a, [right, end) at or above it; the next group
        // below ends at left - 1.
        std::size_t right = above;
        std::size_t left = right;
        bool leftOpen = left > 0;
        bool rightOpen = right < candidateCount;
        while (leftOpen || rightOpen) {
            const double dLeft = leftOpen ? std::fabs(a - tempAt(left - 1)) : 0.0;
            const double dRight = rightOpen ? std::fabs(a - tempAt(right)) : 0.0;
            if (leftOpen && (!rightOpen || dLeft <= dRight)) {
                if (beyondList(dLeft)) {
                    leftOpen = false;
                    continue;
                }
                const double t = tempAt(left - 1);
                std::size_t begin = left - 1;
                while (begin > 0 && tempAt(begin - 1) == t) {
                    --begin;
                }
                visitGroup(begin, left, dLeft);
                left = begin;
                leftOpen = left > 0;
            } else {
                if (beyondList(dRight)) {
                    rightOpen = false;
                    continue;
                }
                const double t = tempAt(right);
                std::size_t end = right + 1;
                while (end < candidateCount && tempAt(end) == t) {
                    ++end;
                }
                visitGroup(right, end, dRight);
                right = end;
                rightOpen = right < candidateCount;
            }
        }
    }
}

} // namespace zelnor
