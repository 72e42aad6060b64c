#include "design/select/product_pairs.h"

#include <algorithm>
#include <bit>

namespace zelnor {

std::uint32_t pairKey(const ProductPairs& pairs, std::size_t index) {
    // The last word with at most `index` set bits before it holds the product.
    const auto after = std::upper_bound(pairs.before.begin(), pairs.before.end(),
                                        static_cast<std::uint32_t>(index));
    const auto word = static_cast<std::size_t>(after - pairs.before.begin()) - 1;
    std::uint64_t bits = pairs.bits[word];
    for (std::uint32_t skip = static_cast<std::uint32_t>(index) - pairs.before[word]; skip > 0;
         --skip) {
        bits &= bits - 1; // drops the lowest set bit
    }
    return static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
}

} // namespace zelnor
