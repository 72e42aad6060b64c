// The windows of the design, written once for the stages that apply them (Tm matching,
// the set search) and for the analyses that count what they let through: a limit is
// inclusive, and a Tm difference is rejected only when it is greater than dtm.
#pragma once

#include "design/core/bases.h"
#include "design/core/parameter_table.h"
#include "design/core/records.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace zelnor {

// The ResultList's slots: the most sets nop may ask for.
inline constexpr int resultCapacity = static_cast<int>(findParameter("nop")->highest);

inline bool inTmWindow(double tm, const DesignParameters& parameters) {
    return !(tm < parameters.mintm) && !(tm > parameters.maxtm);
}

inline bool inAnnealingWindow(double annealingTemp, const DesignParameters& parameters) {
    return parameters.minantemp <= annealingTemp && annealingTemp <= parameters.maxantmep;
}

inline bool inSizeWindow(int size, const DesignParameters& parameters) {
    return parameters.minfragsize <= size && size <= parameters.maxfragsize;
}

// A product in both the annealing temperature and the size window.
inline bool passesWindows(const AlleleProduct& product, const DesignParameters& parameters) {
    return inAnnealingWindow(product.annealingTemp, parameters) &&
           inSizeWindow(product.size, parameters);
}

// Two Tm at most dtm apart (a NaN difference is not "greater", so it passes as it does in
// every stage).
inline bool tmWithinDtm(double first, double second, double dtm) {
    return !(std::fabs(first - second) > dtm);
}

// [first, last) of the Tm-sorted entries whose Tm is within dtm of `tm`: the difference
// tm - entry falls as the entry's Tm rises, so "greater than dtm" holds on a prefix and
// "less than -dtm" on a suffix.
template <class Entries, class TmOf>
std::pair<std::size_t, std::size_t> withinDtm(const Entries& sorted, double tm, double dtm,
                                              TmOf tmOf) {
    const auto first = std::partition_point(
        sorted.begin(), sorted.end(), [&](const auto& entry) { return tm - tmOf(entry) > dtm; });
    const auto last = std::partition_point(
        first, sorted.end(), [&](const auto& entry) { return !(tm - tmOf(entry) < -dtm); });
    return {static_cast<std::size_t>(first - sorted.begin()),
            static_cast<std::size_t>(last - sorted.begin())};
}

// prefix[k]: the G/C bases among the first k characters of text, so the G/C count of any
// stretch is a difference of two entries.
inline std::vector<int> prefixGc(std::string_view text) {
    std::vector<int> prefix(text.size() + 1, 0);
    for (std::size_t k = 0; k < text.size(); ++k) {
        prefix[k + 1] = prefix[k] + (isGc(text[k]) ? 1 : 0);
    }
    return prefix;
}

// Prefix entry k, with k held to the text it was built from (a stretch that would reach
// past a flank counts only the bases that are there).
inline int prefixAt(const std::vector<int>& prefix, long long k) {
    const long long last = static_cast<long long>(prefix.size()) - 1;
    return prefix[static_cast<std::size_t>(std::clamp(k, 0LL, last))];
}

} // namespace zelnor
