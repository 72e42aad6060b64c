// The size ratio window of a primer set: which sizes of one product can pair with a given
// size of the other.
#pragma once

#include "design/core/records.h"

#include <algorithm>
#include <utility>

namespace zelnor {

// The larger size over the smaller.
inline double sizeRatio(int size1, int size2) {
    const double s1 = size1;
    const double s2 = size2;
    return std::max(s1 / s2, s2 / s1);
}

// The size ratio must lie strictly inside the ratio window.
inline bool ratioAccepted(int size1, int size2, const DesignParameters& parameters) {
    const double ratio = sizeRatio(size1, size2);
    return ratio > parameters.minfracratio && ratio < parameters.maxfracratio;
}

// The ratio test of one product size s1 against any partner size s2 up to largestSize. With sizes
// of at least 1, the larger size over the smaller is fl(s1 / s2) for s2 <= s1, which never rises
// with s2, and fl(s2 / s1) for s2 >= s1, which never falls: the accepted s2 form at most two
// intervals, found by bisection with the exact test. Sizes below 1 (a minimum size window below 1)
// take the test itself.
class RatioTest {
public:
    // Partner sizes below smallestSize (at least 1) or above largestSize are left out of
    // the intervals.
    RatioTest(int size1, int largestSize, const DesignParameters& parameters, int smallestSize = 1)
        : size1_(size1), parameters_(parameters) {
        exact_ = parameters.minfragsize < 1 || size1 < 1;
        if (exact_) {
            return;
        }
        const auto ratio = [size1](int size2) { return sizeRatio(size1, size2); };
        // Smaller partner sizes: the ratio falls as size2 grows.
        const int from = std::max(1, smallestSize);
        if (from <= size1) {
            low1_ =
                firstTrue(from, size1, [&](int s) { return ratio(s) < parameters.maxfracratio; });
            high1_ = firstTrue(from, size1,
                               [&](int s) { return !(ratio(s) > parameters.minfracratio); }) -
                     1;
        }
        // Larger partner sizes: the ratio rises with size2.
        if (largestSize >= size1) {
            low2_ = firstTrue(size1, largestSize,
                              [&](int s) { return ratio(s) > parameters.minfracratio; });
            high2_ = firstTrue(size1, largestSize,
                               [&](int s) { return !(ratio(s) < parameters.maxfracratio); }) -
                     1;
        }
    }

    int size1() const { return size1_; }

    // Whether the accepted sizes are known as the two intervals below (always, for the
    // sizes of at least 1 that the checks guarantee).
    bool hasIntervals() const { return !exact_; }
    // The accepted forward sizes: [low, high] of the smaller sizes, then of the larger ones
    // (either may be empty).
    std::pair<int, int> smallerSizes() const { return {low1_, high1_}; }
    std::pair<int, int> largerSizes() const { return {low2_, high2_}; }

    bool accepts(int size2) const {
        if (exact_) {
            return ratioAccepted(size1_, size2, parameters_);
        }
        return (low1_ <= size2 && size2 <= high1_) || (low2_ <= size2 && size2 <= high2_);
    }

private:
    // The smallest x in [low, high] for which a false-then-true predicate holds, or high + 1.
    template <class Predicate> static int firstTrue(int low, int high, Predicate predicate) {
        int count = high - low + 1;
        while (count > 0) {
            const int step = count / 2;
            if (!predicate(low + step)) {
                low += step + 1;
                count -= step + 1;
            } else {
                count = step;
            }
        }
        return low;
    }

    int size1_;
    const DesignParameters& parameters_;
    bool exact_ = true;
    int low1_ = 1, high1_ = 0, low2_ = 1, high2_ = 0;
};

} // namespace zelnor
