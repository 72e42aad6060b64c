#include "tests/oracle/exhaustive_search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zelnor {

namespace {

constexpr int resultCapacity = 99;

bool passesWindows(const AlleleProduct& product, const DesignParameters& parameters) {
    return parameters.minantemp <= product.annealingTemp &&
           product.annealingTemp <= parameters.maxantmep &&
           parameters.minfragsize <= product.size && product.size <= parameters.maxfragsize;
}

} // namespace

void exhaustivePrimerSetSearch(DesignWorkspace& workspace, const DesignParameters& parameters) {
    std::vector<PrimerSet>& list = workspace.resultList;
    list.clear();
    const int usable = std::min<int>(parameters.nop, resultCapacity);
    if (usable <= 0) {
        return;
    }
    const std::vector<AlleleProduct>& reverse = workspace.innerReverseProducts;
    const std::vector<AlleleProduct>& forward = workspace.innerForwardProducts;
    // The forward products that pass the windows, in index order, with what a pair needs of
    // them: taken once rather than for every reverse product (the pairs compared and their
    // order are the same), each in an array of its own for the scan below.
    std::vector<int> index;
    std::vector<double> annealingTemp;
    std::vector<double> outerTm;
    std::vector<double> size;
    for (std::size_t m = 0; m < forward.size(); ++m) {
        if (passesWindows(forward[m], parameters)) {
            index.push_back(static_cast<int>(m));
            annealingTemp.push_back(forward[m].annealingTemp);
            outerTm.push_back(workspace.outerReversePrimers[forward[m].outerSlot].tm);
            size.push_back(static_cast<double>(forward[m].size));
        }
    }
    const std::size_t count = index.size();
    constexpr std::size_t block = 8;
    for (std::size_t n = 0; n < reverse.size(); ++n) {
        if (!passesWindows(reverse[n], parameters)) {
            continue;
        }
        const double outerForwardTm = workspace.outerForwardPrimers[reverse[n].outerSlot].tm;
        const double s1 = reverse[n].size;
        const double ta = reverse[n].annealingTemp;
        // Pair (n, k) with every passing forward product k, in order.
        const auto offer = [&](std::size_t k) {
            const double d = std::fabs(ta - annealingTemp[k]);
            // A full list keeps a set only before its last one: one of equal or greater
            // difference would go after it. (Tested first as the cheapest of the tests, all
            // of which a set must pass.)
            if (static_cast<int>(list.size()) >= usable && !(d < list.back().taDifference)) {
                return;
            }
            if (std::fabs(outerForwardTm - outerTm[k]) > parameters.dtm) {
                return;
            }
            const double s2 = size[k];
            const double ratio = std::max(s1 / s2, s2 / s1);
            if (!(ratio > parameters.minfracratio) || !(ratio < parameters.maxfracratio)) {
                return;
            }
            // Before the first stored set with a strictly greater difference.
            const auto place = std::upper_bound(
                list.begin(), list.end(), d,
                [](double value, const PrimerSet& set) { return value < set.taDifference; });
            list.insert(place, PrimerSet{d, static_cast<int>(n), index[k]});
            if (static_cast<int>(list.size()) > usable) {
                list.pop_back();
            }
        };
        std::size_t k = 0;
        while (k < count) {
            // With the list full, a run of products none of which comes before its last
            // set is passed over whole: each would be refused by the first test, and the
            // last set does not change while none is taken.
            if (static_cast<int>(list.size()) >= usable && k + block <= count) {
                const double last = list.back().taDifference;
                bool any = false;
                for (std::size_t j = k; j < k + block; ++j) {
                    any |= std::fabs(ta - annealingTemp[j]) < last;
                }
                if (!any) {
                    k += block;
                    continue;
                }
            }
            const std::size_t to = std::min(count, k + block);
            for (; k < to; ++k) {
                offer(k);
            }
        }
    }
}

} // namespace zelnor
