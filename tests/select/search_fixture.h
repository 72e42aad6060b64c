// Small product tables for the primer set search tests.
#pragma once

#include "design/core/records.h"
#include "design/core/workspace.h"

#include <utility>
#include <vector>

namespace zelnor::testing {

// One product as the search sees it: its annealing temperature, its size and the Tm of
// its outer primer.
struct ProductSpec {
    double annealingTemp;
    int size;
    double outerTm;
};

// Appends each product to `products` with an outer primer entry of its own in `outers`
// that carries the product's outer Tm.
template <class Outer>
void addProducts(const std::vector<ProductSpec>& specs, std::vector<Outer>& outers,
                 std::vector<AlleleProduct>& products) {
    for (const ProductSpec& wanted : specs) {
        outers.push_back({5, 4, wanted.outerTm});
        AlleleProduct product;
        product.annealingTemp = wanted.annealingTemp;
        product.size = wanted.size;
        product.outerSlot = static_cast<int>(outers.size()) - 1;
        products.push_back(product);
    }
}

// Reverse products pair with forward outer primers, forward products with reverse ones.
inline DesignWorkspace searchWorkspace(const std::vector<ProductSpec>& reverse,
                                       const std::vector<ProductSpec>& forward) {
    DesignWorkspace workspace;
    addProducts(reverse, workspace.outerForwardPrimers, workspace.innerReverseProducts);
    addProducts(forward, workspace.outerReversePrimers, workspace.innerForwardProducts);
    return workspace;
}

// The default windows of the window's boxes.
inline DesignParameters searchDefaults() {
    DesignParameters parameters;
    parameters.minfragsize = 70;
    parameters.maxfragsize = 400;
    parameters.minfracratio = 1.1;
    parameters.maxfracratio = 3.0;
    parameters.minantemp = 55.0;
    parameters.maxantmep = 65.0;
    parameters.dtm = 3.0;
    parameters.nop = 20;
    return parameters;
}

using SetKeys = std::vector<std::pair<int, int>>; // (reverse index, forward index)

inline SetKeys setKeys(const std::vector<PrimerSet>& list) {
    SetKeys keys;
    for (const PrimerSet& set : list) {
        keys.emplace_back(set.reverseProduct, set.forwardProduct);
    }
    return keys;
}

} // namespace zelnor::testing
