// A product table held as the primer pairs it keeps instead of one entry per product.
//
// Wide windows on long flanks give millions of products a table (20000 bases a side with
// primer lengths 20 to 40: nearly 9 million); at 32 bytes an entry the two tables were most
// of a run's memory. Held this way a table costs one bit per pair of its primers, and a
// product's size, Tm and annealing temperature are formed again from its two primers when
// the search asks for them, by the same steps as when it was kept
// (design/select/product_pairs.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelnor {

// What a product needs of one of its primers.
struct PairPrimer {
    double tm = 0.0;
    int sizePart = 0; // bases of the product this primer accounts for (an inner primer: its length)
    int gc = 0;       // G/C bases among them
};

// The products of one pass (inner primers of one direction with the outer primers of the
// other). Pair (inner j, outer i) has the key (j << shift) | i, below 2^31; the products,
// in index order, are the set bits in key order: inner index ascending, then outer index
// ascending, the order of discovery of the entry table. So keys order like product
// indices, and a product's index is the number of set bits before its key.
struct ProductPairs {
    bool held = false;     // the pass's products are here, and its entry table is empty
    double saltTerm = 0.0; // of the product Tm, for the run's monovalent concentration
    int shift = 0;
    std::vector<PairPrimer> inner;     // by inner index
    std::vector<PairPrimer> outer;     // by outer index
    std::vector<std::uint64_t> bits;   // the bit of key k is bit k % 64 of word k / 64
    std::vector<std::uint32_t> before; // set bits in the words before each word
    std::size_t count = 0;             // products

    void clear() {
        held = false;
        saltTerm = 0.0;
        shift = 0;
        inner.clear();
        outer.clear();
        bits.clear();
        before.clear();
        count = 0;
    }
};

} // namespace zelnor
