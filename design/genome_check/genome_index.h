// The genome a specificity check searches: what the engine needs of it, implemented by a
// layer above (formats/ reads BWA's FM-index; tests use an in-memory genome).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zelnor {

struct GenomeContig {
    std::string name;
    std::size_t length = 0; // bases
};

// The sites of one primer to look for.
struct SiteQuery {
    std::string primer; // 5' to 3', a c g t (any case)
    // 0-based positions from the primer's 5' end where any genome base is accepted and
    // counted as no mismatch (the inner primers' deliberate mismatch and SNP base: the
    // search must not lose their own site).
    std::vector<std::size_t> freePositions;
    int mismatches = 4;    // at most, over the counted positions of the whole primer
    int endMismatches = 1; // at most, among the endLength 3'-terminal positions
    int endLength = 5;
    std::size_t maxSites = 1000; // more: counted, not located
};

// A stretch of the genome that reads like the primer within the query's limits.
struct GenomeHit {
    std::size_t contig = 0;   // index into GenomeIndex::contigs()
    std::size_t position = 0; // leftmost base on the top strand, 1-based
    bool reverse = false;     // the primer's sequence reads on the bottom strand
    int mismatches = 0;       // counted positions only
    bool operator==(const GenomeHit&) const = default;
};

struct SiteSearch {
    std::size_t count = 0;       // every site within the limits
    bool located = true;         // false when count > maxSites: hits is then empty
    std::vector<GenomeHit> hits; // sorted by contig, position, strand (forward first)
};

// Read-only once built; every function may be called from several threads at once.
class GenomeIndex {
public:
    virtual ~GenomeIndex() = default;
    virtual const std::vector<GenomeContig>& contigs() const = 0;
    // Every site of the query on both strands. A site never spans two contigs. A primer
    // shorter than the query's end length or with a base other than a c g t has no site.
    virtual SiteSearch findSites(const SiteQuery& query) const = 0;
    // findSites of each query, in their order; an index may share the work of queries
    // with common parts (a design's primers: several lengths from one end, both alleles).
    virtual std::vector<SiteSearch> findSitesOfAll(const std::vector<SiteQuery>& queries) const {
        std::vector<SiteSearch> searches;
        searches.reserve(queries.size());
        for (const SiteQuery& query : queries) {
            searches.push_back(findSites(query));
        }
        return searches;
    }
    // The top-strand bases from 1-based position start, at most length of them (fewer at
    // the contig's end), lower case; empty for a contig index or start out of range.
    virtual std::string fetch(std::size_t contig, std::size_t start, std::size_t length) const = 0;
};

} // namespace zelnor
