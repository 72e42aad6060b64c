#include "design/select/primer_set_search.h"

#include "design/select/search_tables.h"
#include "design/select/size_index.h"
#include "design/select/size_ratio.h"
#include "design/select/temperature_order.h"
#include "design/select/windows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace zelnor {

namespace {

// The first position in [first, last) at which a false-then-true predicate holds.
template <class Iterator, class Predicate>
Iterator firstWhere(Iterator first, Iterator last, Predicate predicate) {
    return std::partition_point(first, last, [&](const auto& value) { return !predicate(value); });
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

    // Whether a set with this key would enter the list now. The tests asked for every set
    // visited are forced inline: with the search made for two forms of table the compiler
    // left them out of line, at a cost of 2 to 3% of a search's instructions.
    [[gnu::always_inline]] bool admits(double d, int n, int m) const {
        return !full() || std::tie(d, n, m) < key(list_.back());
    }

    // Once the list is full: whether a set of reverse product n at difference d, and so
    // every one at a larger difference further out on its side, is beyond its reach.
    [[gnu::always_inline]] bool beyondReach(double d, int n) const {
        const PrimerSet& last = worst();
        return d > last.taDifference || (d == last.taDifference && n > last.reverseProduct);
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

// The forward products that pass their windows, with the extremes the search bounds by,
// and their order of annealing temperature (ties in index order): runs of equal
// temperature are the groups of the walk near a reverse product.
template <class Table> class ForwardCandidates {
public:
    // usable: when given, one entry per key, 0 for a product left out whatever its windows.
    ForwardCandidates(const Table& forward, const DesignParameters& parameters,
                      const std::vector<char>* usable)
        : forward_(forward), parameters_(parameters), usable_(usable) {
        for (std::size_t m = 0; m < forward_.keyLimit(); ++m) {
            if (forward_.holds(m) && passes(m)) {
                const double tm = forward_.outerTm(m);
                minOuterTm_ = passing_ > 0 ? std::min(minOuterTm_, tm) : tm;
                maxOuterTm_ = passing_ > 0 ? std::max(maxOuterTm_, tm) : tm;
                largestSize_ = std::max(largestSize_, forward_.size(m));
                ++passing_;
            }
        }
    }

    bool any() const { return passing_ > 0; }
    int largestSize() const { return largestSize_; }

    // Puts the candidates in order of annealing temperature; binStart is working space.
    void order(std::vector<std::uint32_t>& binStart) {
        const auto temp = [&](std::size_t m) { return forward_.annealingTemp(m); };
        if (passing_ == forward_.count()) {
            // Every product passes (as in the tables of a design run, which hold no others).
            orderByAnnealingTemp<Table::formedOnRead>(
                forward_.keyLimit(), [&](std::size_t m) { return forward_.holds(m); }, temp,
                byTemp_, binStart);
        } else {
            orderByAnnealingTemp<Table::formedOnRead>(
                forward_.keyLimit(), [&](std::size_t m) { return forward_.holds(m) && passes(m); },
                temp, byTemp_, binStart);
        }
    }

    // Position k of the order of annealing temperature.
    std::size_t count() const { return byTemp_.size(); }
    double tempAt(std::size_t k) const { return forward_.annealingTemp(byTemp_[k]); }
    int indexAt(std::size_t k) const { return static_cast<int>(byTemp_[k]); }
    Candidate at(std::size_t k) const { return forward_.candidate(byTemp_[k]); }

    // The first position whose temperature is not below value.
    std::size_t positionOf(double value) const {
        std::size_t low = 0;
        std::size_t high = count();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (tempAt(middle) < value) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low;
    }

    // Whether an outer forward Tm lies within dtm of some candidate's outer reverse Tm, as
    // far as the extremes tell: fl(x - y) is monotone in y, so beyond the extreme outer Tm
    // every difference is larger.
    bool outerTmInReach(double outerTm) const {
        const double dtm = parameters_.dtm;
        return !((outerTm > maxOuterTm_ && !tmWithinDtm(outerTm, maxOuterTm_, dtm)) ||
                 (outerTm < minOuterTm_ && !tmWithinDtm(outerTm, minOuterTm_, dtm)));
    }

    // Every candidate, in index order, as the size index keeps it.
    void collect(std::vector<typename Table::IndexEntry>& out) const {
        for (std::size_t m = 0; m < forward_.keyLimit(); ++m) {
            if (forward_.holds(m) && passes(m)) {
                out.push_back(forward_.indexEntry(m));
            }
        }
    }

private:
    bool passes(std::size_t m) const {
        return (usable_ == nullptr || (*usable_)[m] != 0) &&
               passesWindows(forward_.product(m), parameters_);
    }

    const Table forward_; // a view of two references, copied to spare one indirection
    const DesignParameters& parameters_;
    const std::vector<char>* usable_;
    double minOuterTm_ = std::numeric_limits<double>::infinity();
    double maxOuterTm_ = -std::numeric_limits<double>::infinity();
    int largestSize_ = std::numeric_limits<int>::min();
    std::size_t passing_ = 0;
    std::vector<std::uint32_t> byTemp_;
};

// One ratio test per reverse product size, made when first needed; a size outside the
// table (beyond 65535, or below 0) gets a test of its own each time it is asked for.
class RatioTestCache {
public:
    RatioTestCache(int largestReverseSize, int largestForwardSize,
                   const DesignParameters& parameters)
        : tests_(static_cast<std::size_t>(std::clamp(largestReverseSize, 0, 65535)) + 1),
          largestForwardSize_(largestForwardSize), parameters_(parameters) {}

    const RatioTest& forSize(int size) {
        if (size < 0 || static_cast<std::size_t>(size) >= tests_.size()) {
            outside_.emplace(size, largestForwardSize_, parameters_);
            return *outside_;
        }
        std::optional<RatioTest>& slot = tests_[static_cast<std::size_t>(size)];
        if (!slot) {
            slot.emplace(size, largestForwardSize_, parameters_);
        }
        return *slot;
    }

private:
    std::vector<std::optional<RatioTest>> tests_;
    std::optional<RatioTest> outside_;
    int largestForwardSize_;
    const DesignParameters& parameters_;
};

// One reverse product as the walks see it.
struct Turn {
    int n;          // index into innerReverseProducts
    double a;       // its annealing temperature
    double outerTm; // its outer primer's Tm
    int size;
};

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
//
// The tables are read by key (search_tables.h): the list holds keys while the search runs
// and the product indices once it is done.
template <class ReverseTable, class ForwardTable> class SetSearch {
public:
    SetSearch(DesignWorkspace& workspace, const DesignParameters& parameters, int usable,
              ReverseTable reverse, ForwardTable forward, SetAcceptance* acceptance,
              bool stopWhenFull)
        : stopWhenFull_(stopWhenFull), parameters_(parameters),
          ranked_(workspace.resultList, usable), list_(workspace.resultList), reverse_(reverse),
          forward_(forward), forwardUsable_(usableKeys(forward_, acceptance, false)),
          reverseUsable_(usableKeys(reverse_, acceptance, true)),
          candidates_(forward_, parameters, acceptance != nullptr ? &forwardUsable_ : nullptr),
          sizeIndex_(forward_), acceptance_(acceptance) {}

    void run() {
        search();
        for (PrimerSet& set : list_) {
            set.reverseProduct = reverse_.indexOf(set.reverseProduct);
            set.forwardProduct = forward_.indexOf(set.forwardProduct);
        }
    }

private:
    void search() {
        if (!candidates_.any()) {
            return;
        }
        std::vector<std::uint32_t> binStart;
        candidates_.order(binStart);
        const std::vector<std::uint32_t> reverseOrder = orderReverse(binStart);
        std::vector<std::uint32_t>().swap(binStart);
        int largestReverseSize = 0;
        for (const std::uint32_t n : reverseOrder) {
            largestReverseSize = std::max(largestReverseSize, reverse_.size(n));
        }
        ratioTests_.emplace(largestReverseSize, candidates_.largestSize(), parameters_);
        costlyVisits_ = std::max<std::size_t>(candidates_.count() / 4, 64);
        std::size_t above = 0; // the first position at or above the current temperature
        for (const std::uint32_t reverseIndex : reverseOrder) {
            const Turn turn = turnOf(reverseIndex);
            while (above < candidates_.count() && candidates_.tempAt(above) < turn.a) {
                ++above;
            }
            visitReverse(turn, above);
            if (stopWhenFull_ && ranked_.full()) {
                return;
            }
        }
    }

    // Which products of a table the acceptance may use at all, by key (empty without one).
    template <class Table>
    static std::vector<char> usableKeys(const Table& table, SetAcceptance* acceptance,
                                        bool reverse) {
        std::vector<char> usable;
        if (acceptance == nullptr) {
            return usable;
        }
        usable.resize(table.keyLimit());
        int index = 0; // the products in key order are the products in index order
        for (std::size_t k = 0; k < table.keyLimit(); ++k) {
            if (table.holds(k)) {
                usable[k] =
                    (reverse ? acceptance->usesReverse(index) : acceptance->usesForward(index)) ? 1
                                                                                                : 0;
                ++index;
            }
        }
        return usable;
    }

    Turn turnOf(std::uint32_t reverseKey) const {
        const auto& product = reverse_.product(reverseKey);
        return {static_cast<int>(reverseKey), product.annealingTemp, reverse_.outerTm(reverseKey),
                product.size};
    }

    // The reverse products that can form a set, in order of annealing temperature (the list
    // is the best nop of a total order, so the order of visits does not change it): the
    // place of each among the candidates then only moves up.
    std::vector<std::uint32_t> orderReverse(std::vector<std::uint32_t>& binStart) const {
        std::vector<char> pairs(reverse_.keyLimit());
        for (std::size_t n = 0; n < reverse_.keyLimit(); ++n) {
            pairs[n] = reverse_.holds(n) && (reverseUsable_.empty() || reverseUsable_[n] != 0) &&
                               passesWindows(reverse_.product(n), parameters_) &&
                               candidates_.outerTmInReach(reverse_.outerTm(n))
                           ? 1
                           : 0;
        }
        std::vector<std::uint32_t> order;
        orderByAnnealingTemp<ReverseTable::formedOnRead>(
            reverse_.keyLimit(), [&](std::size_t n) { return pairs[n] != 0; },
            [&](std::size_t n) { return reverse_.annealingTemp(n); }, order, binStart);
        return order;
    }

    // The ratio test of the turn's size, looked up only once a set gets that far (most
    // reverse products find nothing within the list's reach).
    const RatioTest& ratioOf(const Turn& turn) {
        if (ratio_ == nullptr) {
            ratio_ = &ratioTests_->forSize(turn.size);
        }
        return *ratio_;
    }

    void visitReverse(const Turn& turn, std::size_t above) {
        // What the previous reverse product cost.
        if (visited_ - visitedBefore_ > costlyVisits_) {
            ++costlyProducts_;
        }
        visitedBefore_ = visited_;
        ratio_ = nullptr;
        // The size index pays for its sorting once 16 reverse products have each had to
        // visit a large share of the candidates. Usually none does but the first: the list
        // fills at once and its worst difference is small.
        constexpr std::size_t costlyProductsBeforeIndex = 16;
        if (!sizeIndex_.built() && costlyProducts_ >= costlyProductsBeforeIndex) {
            std::vector<Entry> entries;
            candidates_.collect(entries);
            sizeIndex_.build(std::move(entries));
        }
        if (walkSizeIndexIfSmaller(turn)) {
            return;
        }
        if (!ranked_.full()) {
            // Until the list is full every accepted set enters it, in any order of visit:
            // a plain pass over all candidates.
            for (std::size_t k = 0; k < candidates_.count(); ++k) {
                tryAnyCandidate(turn, candidates_.at(k));
                if (stopWhenFull_ && ranked_.full()) {
                    return;
                }
            }
            return;
        }
        walkGroups(turn, above);
    }

    // The full tests of a set the ranking key admits.
    [[gnu::always_inline]] void tryCandidate(const Turn& turn, const Candidate& candidate,
                                             double d) {
        if (!tmWithinDtm(turn.outerTm, candidate.outerTm, parameters_.dtm) ||
            !ratioOf(turn).accepts(candidate.size)) {
            return;
        }
        if (acceptance_ != nullptr &&
            !acceptance_->accepts(reverse_.indexOf(turn.n), forward_.indexOf(candidate.index))) {
            return;
        }
        ranked_.insert({d, turn.n, candidate.index});
    }

    void tryAnyCandidate(const Turn& turn, const Candidate& candidate) {
        ++visited_;
        const double d = std::fabs(turn.a - candidate.annealingTemp);
        if (ranked_.admits(d, turn.n, candidate.index)) {
            tryCandidate(turn, candidate, d);
        }
    }

    // Walks the size index instead of the candidates near a when the buckets inside the
    // ratio window are the smaller place; whether it did.
    bool walkSizeIndexIfSmaller(const Turn& turn) {
        if (!sizeIndex_.built() || !ratioOf(turn).hasIntervals()) {
            return false;
        }
        // Near a: the candidates within the current worst difference (an estimate; the
        // walk itself stops exactly), or all of them while the list is not full.
        std::size_t nearCount = candidates_.count();
        if (ranked_.full()) {
            const double reach = ranked_.worst().taDifference;
            nearCount =
                candidates_.positionOf(turn.a + reach) - candidates_.positionOf(turn.a - reach) + 2;
        }
        constexpr std::size_t nearEnough = 64;
        if (nearCount <= nearEnough) {
            return false;
        }
        // Each bucket costs a bisection on outer Tm.
        const BucketRanges ranges = sizeIndex_.bucketsWithin(ratioOf(turn));
        std::size_t bucketCount = 0;
        for (const auto& [firstBucket, lastBucket] : ranges) {
            bucketCount += lastBucket - firstBucket;
        }
        if (bucketCount * 16 >= nearCount) {
            return false;
        }
        for (const auto& [firstBucket, lastBucket] : ranges) {
            for (std::size_t b = firstBucket; b < lastBucket; ++b) {
                walkBucket(turn, b);
            }
        }
        return true;
    }

    // One size of the index: the candidates whose outer Tm is within dtm, or, once the
    // list is full and fewer lie within its worst difference of a, those outward from a.
    void walkBucket(const Turn& turn, std::size_t b) {
        const auto accepted = [&](double outerTm) {
            return tmWithinDtm(turn.outerTm, outerTm, parameters_.dtm);
        };
        // By outer Tm: within one size the accepted outer Tm form one run, as |fl(t - x)|
        // never rises while x approaches t from either side.
        const auto [begin, end] = sizeIndex_.byOuterTm(b);
        const auto from = firstWhere(begin, end, [&](const Entry& entry) {
            const double outerTm = forward_.entryOuterTm(entry);
            return outerTm >= turn.outerTm || accepted(outerTm);
        });
        const auto to = firstWhere(from, end, [&](const Entry& entry) {
            const double outerTm = forward_.entryOuterTm(entry);
            return outerTm > turn.outerTm && !accepted(outerTm);
        });
        if (ranked_.full() && walkBucketNear(turn, b, to - from)) {
            return;
        }
        for (auto c = from; c != to; ++c) {
            tryAnyCandidate(turn, forward_.candidateOf(*c));
        }
    }

    // By annealing temperature: only those within the list's worst difference of a, when
    // they are fewer than the run by outer Tm (runLength); whether it walked them.
    bool walkBucketNear(const Turn& turn, std::size_t b, std::ptrdiff_t runLength) {
        const auto below = [&](const Entry& entry, double value) {
            return forward_.entryTemp(entry) < value;
        };
        const auto [tempBegin, tempEnd] = sizeIndex_.byTemp(b);
        const double reach = ranked_.worst().taDifference;
        const auto low = std::lower_bound(tempBegin, tempEnd, turn.a - reach, below);
        const auto high = std::lower_bound(low, tempEnd, turn.a + reach, below);
        if (!(high - low + 2 < runLength)) {
            return false;
        }
        // One candidate at a time outward from a on each side; false once the rest of that
        // side is beyond reach.
        const auto visitNear = [&](const Entry& entry) {
            const auto& candidate = forward_.candidateOf(entry);
            const double d = std::fabs(turn.a - candidate.annealingTemp);
            if (ranked_.beyondReach(d, turn.n)) {
                return false;
            }
            ++visited_;
            if (ranked_.admits(d, turn.n, candidate.index)) {
                tryCandidate(turn, candidate, d);
            }
            return true;
        };
        const auto middle = std::lower_bound(tempBegin, tempEnd, turn.a, below);
        for (auto c = middle; c != tempEnd && visitNear(*c); ++c) {
        }
        for (auto c = middle; c != tempBegin && visitNear(*(c - 1)); --c) {
        }
        return true;
    }

    // Visits the group at positions [begin, end), all at difference d.
    void visitGroup(const Turn& turn, std::size_t begin, std::size_t end, double d) {
        for (std::size_t k = begin; k < end; ++k) {
            ++visited_;
            if (!ranked_.admits(d, turn.n, candidates_.indexAt(k))) {
                // Later members have larger indices and the same difference.
                break;
            }
            tryCandidate(turn, candidates_.at(k), d);
        }
    }

    // The walk outward from a over the groups of equal temperature, nearest first, until
    // both sides are beyond the full list's reach. Positions [0, right) lie below a,
    // [right, end) at or above it; the next group below ends at left - 1.
    void walkGroups(const Turn& turn, std::size_t above) {
        const std::size_t count = candidates_.count();
        std::size_t right = above;
        std::size_t left = right;
        bool leftOpen = left > 0;
        bool rightOpen = right < count;
        while (leftOpen || rightOpen) {
            const double dLeft = leftOpen ? std::fabs(turn.a - candidates_.tempAt(left - 1)) : 0.0;
            const double dRight = rightOpen ? std::fabs(turn.a - candidates_.tempAt(right)) : 0.0;
            if (leftOpen && (!rightOpen || dLeft <= dRight)) {
                if (ranked_.beyondReach(dLeft, turn.n)) {
                    leftOpen = false;
                    continue;
                }
                const double t = candidates_.tempAt(left - 1);
                std::size_t begin = left - 1;
                while (begin > 0 && candidates_.tempAt(begin - 1) == t) {
                    --begin;
                }
                visitGroup(turn, begin, left, dLeft);
                left = begin;
                leftOpen = left > 0;
            } else {
                if (ranked_.beyondReach(dRight, turn.n)) {
                    rightOpen = false;
                    continue;
                }
                const double t = candidates_.tempAt(right);
                std::size_t end = right + 1;
                while (end < count && candidates_.tempAt(end) == t) {
                    ++end;
                }
                visitGroup(turn, right, end, dRight);
                right = end;
                rightOpen = right < count;
            }
        }
    }

    using Entry = typename ForwardTable::IndexEntry;

    // Only the number of sets is asked for: the search ends as soon as the list is full.
    const bool stopWhenFull_;
    const DesignParameters& parameters_;
    RankedSets ranked_;
    std::vector<PrimerSet>& list_;
    const ReverseTable reverse_;
    const ForwardTable forward_;
    std::vector<char> forwardUsable_; // with an acceptance: its usesForward of each key
    std::vector<char> reverseUsable_; // and its usesReverse
    ForwardCandidates<ForwardTable> candidates_;
    SizeIndex<ForwardTable> sizeIndex_;
    std::optional<RatioTestCache> ratioTests_;
    const RatioTest* ratio_ = nullptr; // the current turn's, once looked up
    // What the walks cost: candidates visited, in all and before the current turn, and
    // the turns that visited more than costlyVisits_.
    std::size_t visited_ = 0;
    std::size_t visitedBefore_ = 0;
    std::size_t costlyProducts_ = 0;
    std::size_t costlyVisits_ = 0;
    SetAcceptance* acceptance_; // or none: every set that passes the windows
};

void searchSets(DesignWorkspace& workspace, const DesignParameters& parameters,
                SetAcceptance* acceptance, bool stopWhenFull = false) {
    const int usable = std::min<int>(parameters.nop, resultCapacity);
    if (usable <= 0) {
        workspace.resultList.clear();
        return;
    }
    // Each table as entries or as pairs, however Tm matching held it.
    const auto withForward = [&](auto reverse) {
        if (workspace.innerForwardPairs.held) {
            SetSearch(workspace, parameters, usable, reverse,
                      PairTable(workspace.innerForwardPairs), acceptance, stopWhenFull)
                .run();
        } else {
            SetSearch(workspace, parameters, usable, reverse,
                      EntryTable(workspace.innerForwardProducts, workspace.outerReversePrimers),
                      acceptance, stopWhenFull)
                .run();
        }
    };
    if (workspace.innerReversePairs.held) {
        withForward(PairTable(workspace.innerReversePairs));
    } else {
        withForward(EntryTable(workspace.innerReverseProducts, workspace.outerForwardPrimers));
    }
}

} // namespace

void PrimerSetSearch(DesignWorkspace& workspace, const DesignParameters& parameters) {
    searchSets(workspace, parameters, nullptr);
}

void PrimerSetSearch(DesignWorkspace& workspace, const DesignParameters& parameters,
                     SetAcceptance& acceptance) {
    searchSets(workspace, parameters, &acceptance);
}

void PrimerSetCount(DesignWorkspace& workspace, const DesignParameters& parameters) {
    searchSets(workspace, parameters, nullptr, true);
}

} // namespace zelnor
