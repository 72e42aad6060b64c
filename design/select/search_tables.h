// The two product tables as the set search reads them, by key. In a table of entries a
// key is the product index; in a table held as pairs it is the pair's key, which orders
// and compares as the product indices do, so the search ranks by keys and turns them into
// indices only for the list it returns.
#pragma once

#include "design/core/product_pairs.h"
#include "design/core/records.h"
#include "design/select/product_pairs.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelnor {

// A forward product that passes its windows, with what the search needs of it.
struct Candidate {
    double annealingTemp;
    double outerTm;
    int size;
    int index; // its key
};

// One AlleleProduct per product; Outer is the outer primer record of the table's pass.
// The size index keeps whole candidates (24 bytes each).
template <class Outer> class EntryTable {
public:
    using IndexEntry = Candidate;
    static constexpr bool formedOnRead = false;

    EntryTable(const std::vector<AlleleProduct>& products, const std::vector<Outer>& outers)
        : products_(products), outers_(outers) {}

    std::size_t keyLimit() const { return products_.size(); }
    std::size_t count() const { return products_.size(); }
    bool holds(std::size_t) const { return true; }
    const AlleleProduct& product(std::size_t key) const { return products_[key]; }
    double annealingTemp(std::size_t key) const { return products_[key].annealingTemp; }
    int size(std::size_t key) const { return products_[key].size; }
    double outerTm(std::size_t key) const { return outers_[products_[key].outerSlot].tm; }
    Candidate candidate(std::size_t key) const {
        const AlleleProduct& product = products_[key];
        return Candidate{product.annealingTemp, outers_[product.outerSlot].tm, product.size,
                         static_cast<int>(key)};
    }
    int indexOf(int key) const { return key; }

    IndexEntry indexEntry(std::size_t key) const { return candidate(key); }
    const Candidate& candidateOf(const IndexEntry& entry) const { return entry; }
    double entryTemp(const IndexEntry& entry) const { return entry.annealingTemp; }
    double entryOuterTm(const IndexEntry& entry) const { return entry.outerTm; }
    int entrySize(const IndexEntry& entry) const { return entry.size; }

private:
    const std::vector<AlleleProduct>& products_;
    const std::vector<Outer>& outers_;
};

// A table held as pairs: every product is formed again from its two primers when read.
// The size index keeps keys (4 bytes each).
class PairTable {
public:
    using IndexEntry = std::uint32_t;
    static constexpr bool formedOnRead = true;

    explicit PairTable(const ProductPairs& pairs) : pairs_(pairs) {}

    std::size_t keyLimit() const { return pairKeyLimit(pairs_); }
    std::size_t count() const { return pairs_.count; }
    bool holds(std::size_t key) const { return pairHeld(pairs_, static_cast<std::uint32_t>(key)); }
    AlleleProduct product(std::size_t key) const {
        return pairProduct(pairs_, static_cast<std::uint32_t>(key));
    }
    double annealingTemp(std::size_t key) const { return product(key).annealingTemp; }
    int size(std::size_t key) const { return pairSize(pairs_, static_cast<std::uint32_t>(key)); }
    double outerTm(std::size_t key) const {
        return pairOuterTm(pairs_, static_cast<std::uint32_t>(key));
    }
    Candidate candidate(std::size_t key) const {
        const AlleleProduct formed = product(key);
        return Candidate{formed.annealingTemp, outerTm(key), formed.size, static_cast<int>(key)};
    }
    int indexOf(int key) const { return pairIndex(pairs_, static_cast<std::uint32_t>(key)); }

    IndexEntry indexEntry(std::size_t key) const { return static_cast<IndexEntry>(key); }
    Candidate candidateOf(IndexEntry entry) const { return candidate(entry); }
    double entryTemp(IndexEntry entry) const { return annealingTemp(entry); }
    double entryOuterTm(IndexEntry entry) const { return outerTm(entry); }
    int entrySize(IndexEntry entry) const { return size(entry); }

private:
    const ProductPairs& pairs_;
};

} // namespace zelnor
