// Tm matching: inner and outer primers of compatible Tm become allele-specific products.
#pragma once

#include "design/core/records.h"
#include "design/core/workspace.h"

#include <cstddef>
#include <optional>

namespace zelnor {

// Which pairs the two tables hold.
enum class ProductTables {
    AllPairs,      // every pair of compatible Tm, as described below
    SetCandidates, // only those that can still be part of an accepted primer set
};

// Pass 1 pairs every reverse inner primer with every forward outer primer into
// innerReverseProducts, pass 2 every forward inner primer with every reverse outer primer
// into innerForwardProducts; a pair is kept when both Tm lie in mintm..maxtm and differ by
// at most dtm (all inclusive). Entries are in order of discovery (inner index ascending,
// then outer index ascending) and carry size, productTm and annealingTemp.
//
// With SetCandidates a pair is kept only if it also lies in the annealing temperature and
// size windows, its outer primer Tm lies within dtm of some outer primer of the other pass
// (in the Tm window), and its size has a partner size in the ratio window among the sizes
// the other pass can form; and when one table stays empty the other is left empty too (no
// set can exist). The entries kept are in the same order, so a set search on these tables
// returns the same sets, in the same order, as on the full tables. A table held as pairs
// (storage) holds the same products with the same indices.
//
// How the SetCandidates tables are held (AllPairs tables are always entries).
enum class ProductStorage {
    Automatic, // a table of more than pairStorageThreshold products as pairs, others as entries
    Entries,   // one AlleleProduct per product
    Pairs,     // as pairs (design/core/product_pairs.h) whenever their keys fit
};

// 2^20 products: 32 MB of entries a table. Beyond it the pairs (a bit per pair of primers)
// keep a wide run's memory bounded; below it the entries are the faster form to search.
inline constexpr std::size_t pairStorageThreshold = std::size_t{1} << 20;

// The product Tm takes cmc as its [Na+], or productMonovalentMilliMolar when given (the
// monovalent equivalent of a buffer with Mg2+, mM).
void TmMatching(DesignWorkspace& workspace, const DesignParameters& parameters,
                const SnpFlanks& flanks, ProductTables tables = ProductTables::AllPairs,
                std::optional<double> productMonovalentMilliMolar = std::nullopt,
                ProductStorage storage = ProductStorage::Automatic);

// Whether any primer set can exist, from what is known once the inner primers have their
// Tm: false when a window is empty (annealing temperature, size, ratio, a negative dtm),
// no set is asked for (nop 0), or one direction has no inner primer in the Tm window. A
// run for which it is false has nothing to look for among the outer primers.
bool setsPossible(const DesignWorkspace& workspace, const DesignParameters& parameters);

} // namespace zelnor
