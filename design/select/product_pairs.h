// Reading a product table in either of its forms: one entry per product, or the pairs it
// keeps (design/core/product_pairs.h).
#pragma once

#include "design/core/product_pairs.h"
#include "design/core/records.h"
#include "design/core/workspace.h"
#include "design/select/product.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace zelnor {

// A product of one inner and one outer primer: Tm matching forms every product with it,
// and a product held as a pair is formed again with it, so both forms give the same
// values to the last bit.
inline AlleleProduct formProduct(int innerSlot, int outerSlot, int size, int gc, double innerTm,
                                 double outerTm, double saltTerm) {
    AlleleProduct product;
    product.innerSlot = innerSlot;
    product.outerSlot = outerSlot;
    product.size = size;
    product.productTm = productTmWithSaltTerm(saltTerm, gc, size);
    product.annealingTemp = AnnealingTemp(innerTm, outerTm, product.productTm);
    return product;
}

// One past the largest key of the pairs' table.
inline std::uint32_t pairKeyLimit(const ProductPairs& pairs) {
    return static_cast<std::uint32_t>(pairs.inner.size() << pairs.shift);
}

inline bool pairHeld(const ProductPairs& pairs, std::uint32_t key) {
    return ((pairs.bits[key >> 6] >> (key & 63U)) & 1U) != 0;
}

inline std::uint32_t pairOuterOf(const ProductPairs& pairs, std::uint32_t key) {
    return key & ((std::uint32_t{1} << pairs.shift) - 1U);
}

inline double pairOuterTm(const ProductPairs& pairs, std::uint32_t key) {
    return pairs.outer[pairOuterOf(pairs, key)].tm;
}

inline int pairSize(const ProductPairs& pairs, std::uint32_t key) {
    return pairs.inner[key >> pairs.shift].sizePart + pairs.outer[pairOuterOf(pairs, key)].sizePart;
}

inline AlleleProduct pairProduct(const ProductPairs& pairs, std::uint32_t key) {
    const std::uint32_t j = key >> pairs.shift;
    const std::uint32_t i = pairOuterOf(pairs, key);
    const PairPrimer& inner = pairs.inner[j];
    const PairPrimer& outer = pairs.outer[i];
    return formProduct(static_cast<int>(j), static_cast<int>(i), outer.sizePart + inner.sizePart,
                       outer.gc + inner.gc, inner.tm, outer.tm, pairs.saltTerm);
}

// The product index of a held key: the set bits before it.
inline int pairIndex(const ProductPairs& pairs, std::uint32_t key) {
    const std::uint64_t below = (std::uint64_t{1} << (key & 63U)) - 1U;
    return static_cast<int>(pairs.before[key >> 6] + static_cast<std::uint32_t>(std::popcount(
                                                         pairs.bits[key >> 6] & below)));
}

// The key of product index (0 <= index < count).
std::uint32_t pairKey(const ProductPairs& pairs, std::size_t index);

// The products of one table, in whichever form it is held.
inline std::size_t productCount(const std::vector<AlleleProduct>& entries,
                                const ProductPairs& pairs) {
    return pairs.held ? pairs.count : entries.size();
}

// Product `index` of one table; std::out_of_range beyond its end.
inline AlleleProduct productAt(const std::vector<AlleleProduct>& entries, const ProductPairs& pairs,
                               std::size_t index) {
    if (!pairs.held) {
        return entries.at(index);
    }
    if (index >= pairs.count) {
        throw std::out_of_range("product index beyond its table");
    }
    return pairProduct(pairs, pairKey(pairs, index));
}

inline std::size_t reverseProductCount(const DesignWorkspace& workspace) {
    return productCount(workspace.innerReverseProducts, workspace.innerReversePairs);
}
inline std::size_t forwardProductCount(const DesignWorkspace& workspace) {
    return productCount(workspace.innerForwardProducts, workspace.innerForwardPairs);
}

} // namespace zelnor
