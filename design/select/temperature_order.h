// The order of products by annealing temperature that the set search walks, reached by
// counting passes instead of a comparison sort.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace zelnor {

// The indices k < count for which keep(k) holds, in order of temp(k), ties in index order:
// the order of std::stable_sort with <, reached by counting passes instead. Each index goes
// to one of about half as many bins of equal width between the lowest and the highest
// temperature (a quarter as many beyond a million indices, where the bins' memory counts); the bin
// number is formed by monotone steps (a subtraction, a multiplication by a positive factor, a
// truncation), so a lower temperature never lands in a later bin, and each bin is then put in order
// on its own (it holds two to four indices on average). Only the indices are written, four bytes
// each, into order; binStart is working space. The temperatures of the kept indices must not be
// NaN.
//
// With formedOnRead (a temperature that is computed, not read, as for tables held as
// pairs) each bin is sorted on a copy of its temperatures, formed once per index.
template <bool formedOnRead = false, class Keep, class Temp>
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
    std::vector<std::pair<double, std::uint32_t>> formed;
    for (std::size_t b = 0; b < bins; ++b) {
        const std::size_t end = binStart[b];
        if (formedOnRead && end - begin > 1) {
            formed.clear();
            for (std::size_t k = begin; k < end; ++k) {
                formed.emplace_back(temp(order[k]), order[k]);
            }
            std::stable_sort(formed.begin(), formed.end(),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
            for (std::size_t k = begin; k < end; ++k) {
                order[k] = formed[k - begin].second;
            }
        } else if (end - begin > 32) {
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

} // namespace zelnor
