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
    for (std::size_t n = 0; n < reverse.size(); ++n) {
        if (!passesWindows(reverse[n], parameters)) {
            continue;
        }
        for (std::size_t m = 0; m < forward.size(); ++m) {
            if (!passesWindows(forward[m], parameters)) {
                continue;
            }
            const double d = std::fabs(reverse[n].annealingTemp - forward[m].annealingTemp);
            const double outerForwardTm = workspace.outerForwardPrimers[reverse[n].outerSlot].tm;
            const double outerReverseTm = workspace.outerReversePrimers[forward[m].outerSlot].tm;
            if (std::fabs(outerForwardTm - outerReverseTm) > parameters.dtm) {
                continue;
            }
            const double s1 = reverse[n].size;
            const double s2 = forward[m].size;
            const double ratio = std::max(s1 / s2, s2 / s1);
            if (!(ratio > parameters.minfracratio) || !(ratio < parameters.maxfracratio)) {
                continue;
            }
            // Before the first stored set with a strictly greater difference.
            const auto place = std::upper_bound(
                list.begin(), list.end(), d,
                [](double value, const PrimerSet& set) { return value < set.taDifference; });
            if (place - list.begin() >= usable) {
                continue;
            }
            list.insert(place, PrimerSet{d, static_cast<int>(n), static_cast<int>(m)});
            if (static_cast<int>(list.size()) > usable) {
                list.pop_back();
            }
        }
    }
}

} // namespace zelnor
