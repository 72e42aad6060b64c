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
    // order are the same).
    struct ForwardEntry {
        int index;
        double annealingTemp;
        double outerTm;
        double size;
    };
    std::vector<ForwardEntry> passing;
    for (std::size_t m = 0; m < forward.size(); ++m) {
        if (passesWindows(forward[m], parameters)) {
            passing.push_back({static_cast<int>(m), forward[m].annealingTemp,
                               workspace.outerReversePrimers[forward[m].outerSlot].tm,
                               static_cast<double>(forward[m].size)});
        }
    }
    for (std::size_t n = 0; n < reverse.size(); ++n) {
        if (!passesWindows(reverse[n], parameters)) {
            continue;
        }
        const double outerForwardTm = workspace.outerForwardPrimers[reverse[n].outerSlot].tm;
        const double s1 = reverse[n].size;
        for (const ForwardEntry& entry : passing) {
            const double d = std::fabs(reverse[n].annealingTemp - entry.annealingTemp);
            // A full list keeps a set only before its last one: one of equal or greater
            // difference would go after it. (Tested first as the cheapest of the tests, all
            // of which a set must pass.)
            if (static_cast<int>(list.size()) >= usable && !(d < list.back().taDifference)) {
                continue;
            }
            if (std::fabs(outerForwardTm - entry.outerTm) > parameters.dtm) {
                continue;
            }
            const double s2 = entry.size;
            const double ratio = std::max(s1 / s2, s2 / s1);
            if (!(ratio > parameters.minfracratio) || !(ratio < parameters.maxfracratio)) {
                continue;
            }
            // Before the first stored set with a strictly greater difference.
            const auto place = std::upper_bound(
                list.begin(), list.end(), d,
                [](double value, const PrimerSet& set) { return value < set.taDifference; });
            list.insert(place, PrimerSet{d, static_cast<int>(n), entry.index});
            if (static_cast<int>(list.size()) > usable) {
                list.pop_back();
            }
        }
    }
}

} // namespace zelnor
