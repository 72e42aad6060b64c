#include "formats/bwa_genome_index.h"

#include "design/core/bases.h"
#include "formats/bwt_occurrences.h"
#include "formats/fault.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <sys/mman.h>
#include <tuple>

namespace zelnor::formats {

struct BwaGenomeIndex::Library {
    bwt_t* bwt = nullptr;
    std::vector<std::uint8_t> pac; // 2 bits a base, first base in the high bits
    ~Library() {
        if (bwt) {
            bwt_destroy(bwt);
        }
    }
};

namespace {

int codeOf(char c) {
    switch (lowerBase(c)) {
    case 'a':
        return 0;
    case 'c':
        return 1;
    case 'g':
        return 2;
    case 't':
        return 3;
    default:
        return -1;
    }
}

// One step of a search scheme: the primer position added next, on which side of the
// block matched so far, and the most mismatches allowed once it is added.
struct Step {
    int position;
    bool backward; // prepended (the block grows towards the 5' end), else appended
    int upper;
};

// A hint to load the cache line of p. GCC drops __builtin_prefetch from this search's
// loops, so on x86 the instruction is written out.
inline void prefetchLine(const char* p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*p));
#else
    __builtin_prefetch(p);
#endif
}

// The occurrence block BWA reads to extend an interval at rank k (the counts of its
// 128 bases and the bases themselves, 64 bytes: one cache line, the BWT being aligned to
// them), asked for ahead of its use: the search waits on these loads far more than it
// computes.
void prefetchBlock(const bwt_t* bwt, bwtint_t k) {
    if (k == static_cast<bwtint_t>(-1)) {
        return;
    }
    k -= k >= bwt->primary ? 1 : 0;
    prefetchLine(reinterpret_cast<const char*>(bwt->bwt + ((k >> 7) << 4)));
}

// What a step of a scheme compares: shared by the queries whose schemes agree up to it.
struct StepKey {
    int base;      // the pattern's base code, or 4 where any base counts as a match
    bool inEnd;    // among the 3'-terminal endLength positions
    bool backward; // prepended (the string grows towards the 5' end), else appended
    bool operator==(const StepKey&) const = default;
};

// The schemes of several queries as a tree of their steps: queries whose schemes begin
// with the same steps (the primers of a design ending in the same bases, several lengths
// from one 5' end, both alleles' primers with their free SNP base) walk those steps once.
// A node allows the most mismatches any query through it does: it keeps every string
// each of those queries' own schemes keep, and every string it keeps is within the
// limits of the whole primer, so each query still finds exactly its sites.
struct StepTree {
    struct Node {
        StepKey key;
        int upper = 0;
        std::vector<std::uint32_t> children;
        std::vector<std::uint32_t> ending; // queries whose scheme ends at this step
    };
    std::vector<Node> nodes;
    std::vector<std::uint32_t> roots;

    void add(const std::vector<StepKey>& keys, const std::vector<int>& uppers,
             std::uint32_t query) {
        std::vector<std::uint32_t>* level = &roots;
        std::uint32_t at = 0;
        for (std::size_t d = 0; d < keys.size(); ++d) {
            const auto same = std::find_if(level->begin(), level->end(), [&](std::uint32_t i) {
                return nodes[i].key == keys[d];
            });
            if (same != level->end()) {
                at = *same;
            } else {
                at = static_cast<std::uint32_t>(nodes.size());
                level->push_back(at);
                nodes.push_back({keys[d], uppers[d], {}, {}});
            }
            nodes[at].upper = std::max(nodes[at].upper, uppers[d]);
            level = &nodes[at].children;
        }
        nodes[at].ending.push_back(query);
    }
};

struct Found {
    bwtint_t k;
    bwtint_t size;
    int mismatches;
};

// The bidirectional search over BWA's index of both strands (its BWT holds the genome and
// its reverse complement, so an interval can grow at either end: Lam et al. 2009,
// Bioinformatics 25:1726; the FMD-index of Li 2012, Bioinformatics 28:1838). Every string
// within the limits is found by at least one scheme; a string two schemes find has one
// suffix-array interval, kept once. A tree of schemes runs one step at a time over all
// strings alive at that depth (not depth first), so that the blocks of the next few are
// loaded while one is extended.
struct Search {
    const bwt_t* bwt;
    const StepTree& tree;
    int endMismatches;
    std::vector<std::vector<Found>>& found; // by query
    struct Alive {
        bwtintv_t at;
        int all;            // mismatches so far
        int end;            // of them, in the 3'-terminal endLength positions
        std::uint32_t node; // the step that made it
    };
    std::vector<Alive> alive;
    std::vector<Alive> next;

    // The string extended by base c at a step, kept when within the step's limits.
    void take(std::uint32_t node, const bwtintv_t& child, int c, int all, int end) {
        const StepTree::Node& step = tree.nodes[node];
        const bool miss = step.key.base != 4 && c != step.key.base;
        const int a = all + (miss ? 1 : 0);
        const int e = end + (miss && step.key.inEnd ? 1 : 0);
        if (a > step.upper || e > endMismatches) {
            return;
        }
        next.push_back({child, a, e, node});
    }

    // The strings just kept that complete a query's scheme.
    void collect() {
        for (const Alive& x : next) {
            for (std::uint32_t query : tree.nodes[x.node].ending) {
                found[query].push_back({x.at.x[0], x.at.x[2], x.all});
            }
        }
    }

    // The one child of a string of one row, for each of its next steps.
    [[gnu::always_inline]] void extendOnce(const Alive& x) {
        bwtintv_t grown[2];
        int base[2] = {-2, -2}; // not yet read
        for (std::uint32_t child : tree.nodes[x.node].children) {
            const bool backward = tree.nodes[child].key.backward;
            const int side = backward ? 0 : 1;
            if (base[side] == -2) {
                base[side] = extendOneRow(bwt, x.at, grown[side], backward);
            }
            if (base[side] >= 0) {
                // Appending c is prepending its complement to the reverse complement.
                take(child, grown[side], backward ? base[side] : 3 - base[side], x.all, x.end);
            }
        }
    }

    // Counted: the extension counted here with the popcount instruction (see
    // bwt_occurrences.h), else the library's bwt_extend; the same intervals either way.
    template <bool Counted> [[gnu::always_inline]] void run() {
        constexpr std::size_t ahead = 8; // strings whose blocks are asked for in advance
        alive.clear();
        next.clear();
        for (std::uint32_t root : tree.roots) {
            for (int c = 0; c < 4; ++c) {
                bwtintv_t start;
                bwt_set_intv(bwt, c, start);
                if (start.x[2] > 0) {
                    take(root, start, c, 0, 0);
                }
            }
        }
        collect();
        while (!next.empty()) {
            std::swap(alive, next);
            next.clear();
            // The side a string grows at next (that of its first next step; the steps
            // after one node nearly always grow the same side).
            const auto prefetch = [&](const Alive& x) {
                const StepTree::Node& node = tree.nodes[x.node];
                if (node.children.empty()) {
                    return;
                }
                const int side = tree.nodes[node.children.front()].key.backward ? 0 : 1;
                prefetchBlock(bwt, x.at.x[side] - 1);
                prefetchBlock(bwt, x.at.x[side] - 1 + x.at.x[2]);
            };
            for (std::size_t i = 0; i < std::min(ahead, alive.size()); ++i) {
                prefetch(alive[i]);
            }
            for (std::size_t i = 0; i < alive.size(); ++i) {
                if (i + ahead < alive.size()) {
                    prefetch(alive[i + ahead]);
                }
                const Alive& x = alive[i];
                if constexpr (Counted) {
                    // A string that occurs once (about half of all steps) has one child.
                    if (x.at.x[2] == 1) {
                        extendOnce(x);
                        continue;
                    }
                }
                bwtintv_t grown[2][4]; // prepended, appended
                bool done[2] = {false, false};
                for (std::uint32_t child : tree.nodes[x.node].children) {
                    const bool backward = tree.nodes[child].key.backward;
                    bwtintv_t(&children)[4] = grown[backward ? 0 : 1];
                    if (!done[backward ? 0 : 1]) {
                        done[backward ? 0 : 1] = true;
                        if constexpr (Counted) {
                            extendInterval(bwt, x.at, children, backward);
                        } else {
                            bwt_extend(bwt, &x.at, children, backward ? 1 : 0);
                        }
                    }
                    for (int c = 0; c < 4; ++c) {
                        // Appending c is prepending its complement to the reverse complement.
                        const bwtintv_t& iv = children[backward ? c : 3 - c];
                        if (iv.x[2] > 0) {
                            take(child, iv, c, x.all, x.end);
                        }
                    }
                }
            }
            collect();
        }
    }
};

// The search with the extension counted by the popcount instruction, where the processor
// has it (x86-64 before its v2 level may not: one binary runs on either).
#if defined(__x86_64__)
[[gnu::target("popcnt")]] void runCounted(Search& search) {
    search.run<true>();
}
bool popcountAvailable() {
    static const bool available = __builtin_cpu_supports("popcnt");
    return available;
}
#else
void runCounted(Search& search) {
    search.run<true>();
}
bool popcountAvailable() {
    return true;
}
#endif

// Three schemes over the 5' part A = [0, h) and the 3' part B = [h, n) of a primer with at
// most k mismatches, A's last m positions (next to B) called A1:
//  1. B from its 3' end with at most k/2 (rounded down), A1 with at most k - 1 in all,
//     then the rest of A;
//  2. A from the 5' end with at most k/2 - 1 (rounded up), then B;
//  3. the rest of A exact from the 5' end, then A1 and B.
// Any a + b <= k has b > k/2, so a <= k/2 - 1 (rounded up): scheme 2; or b <= k/2 and at
// most k - 1 in B and A1: scheme 1; or b <= k/2 and k in B and A1, none before: scheme 3.
// The early steps, where every short string occurs, so run with few mismatches; the k - 1
// over A1 cuts the first scheme where its strings are most numerous (the steps just past
// B), and the strings it leaves are few from an exact 5' end. m = 3: 8.5 % fewer steps
// than two schemes (m = 0) for the designs of human chrX, 5.6 % for E. coli; 2 and 4
// fewer. A free 3'-terminal base (an inner primer's SNP base) would start the first
// scheme with four strings where there is one: it is appended last, when few are left.
std::vector<std::vector<Step>> schemesFor(int n, int k, bool freeEnd) {
    const int h = n / 2;
    const int m = std::min(3, h);
    const int nearUpper = std::max(k - 1, k / 2);
    std::vector<Step> fromEnd;
    for (int p = n - (freeEnd ? 2 : 1); p >= 0; --p) {
        fromEnd.push_back({p, true, p >= h ? k / 2 : (p >= h - m ? nearUpper : k)});
    }
    if (freeEnd) {
        fromEnd.push_back({n - 1, false, k});
    }
    std::vector<Step> fromStart;
    std::vector<Step> exactStart;
    for (int p = 0; p < n; ++p) {
        fromStart.push_back({p, false, p < h ? (k + 1) / 2 - 1 : k});
        exactStart.push_back({p, false, p < h - m ? 0 : k});
    }
    return {fromEnd, fromStart, exactStart};
}

Fault unreadableIndex(const std::string& fasta, const std::string& path) {
    return Fault(FaultKind::Unreadable, "genome index of " + fasta + ": " + path +
                                            " cannot be read (run `bwa index " + fasta +
                                            "` to make it again)");
}

// Memory for bytes in 2 MB pages where the kernel grants them (aligned to them, for free()).
void* hugePages(std::size_t bytes) {
    constexpr std::size_t hugePage = std::size_t{2} << 20;
    const std::size_t allocated = (bytes + hugePage - 1) / hugePage * hugePage;
    void* memory = std::aligned_alloc(hugePage, allocated);
    if (!memory) {
        throw std::bad_alloc();
    }
#ifdef MADV_HUGEPAGE
    ::madvise(memory, allocated, MADV_HUGEPAGE); // advice only: 4 kB pages work as well
#endif
    return memory;
}

// The BWT and its counts as bwt_restore_bwt reads them (a header of the primary and L2[1..4],
// 64-bit, then 32-bit words), into memory aligned to the 64-byte occurrence blocks (the
// library's calloc lays each block over two cache lines, and a search step waits on
// each) and in 2 MB pages: with 4 kB pages nearly every read of a 70 MB BWT also misses the
// TLB (36 ms against 26 ms a design on human chrX). Freed by bwt_destroy (free()).
bwt_t* restoreBwt(const std::string& fasta) {
    const std::string path = fasta + ".bwt";
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff bytes = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    constexpr std::streamoff header = 5 * sizeof(bwtint_t);
    if (bytes < header) {
        throw unreadableIndex(fasta, path);
    }
    std::unique_ptr<bwt_t, void (*)(bwt_t*)> bwt(static_cast<bwt_t*>(std::calloc(1, sizeof(bwt_t))),
                                                 bwt_destroy);
    if (!bwt) {
        throw std::bad_alloc();
    }
    bwt->bwt_size = static_cast<bwtint_t>(bytes - header) / 4;
    const std::size_t words = static_cast<std::size_t>(bwt->bwt_size);
    bwt->bwt = static_cast<std::uint32_t*>(hugePages(words * 4));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(&bwt->primary), sizeof(bwtint_t));
    in.read(reinterpret_cast<char*>(bwt->L2 + 1), 4 * sizeof(bwtint_t));
    in.read(reinterpret_cast<char*>(bwt->bwt), static_cast<std::streamsize>(words * 4));
    if (!in) {
        throw unreadableIndex(fasta, path);
    }
    bwt->seq_len = bwt->L2[4];
    bwt_gen_cnt_table(bwt.get());
    return bwt.release();
}

// The sampled suffix array as bwt_restore_sa reads it (checked against the BWT before), in
// 2 MB pages as the BWT: each located site reads one sample anywhere in it.
void restoreSuffixArray(const std::string& fasta, bwt_t* bwt) {
    const std::string path = fasta + ".sa";
    std::ifstream in(path, std::ios::binary);
    bwtint_t header[7] = {};
    in.read(reinterpret_cast<char*>(header), sizeof(header));
    if (!in || header[5] == 0) {
        throw unreadableIndex(fasta, path);
    }
    bwt->sa_intv = static_cast<int>(header[5]);
    bwt->n_sa = (bwt->seq_len + header[5]) / header[5];
    bwt->sa = static_cast<bwtint_t*>(hugePages(bwt->n_sa * sizeof(bwtint_t)));
    bwt->sa[0] = static_cast<bwtint_t>(-1); // the rank of the $, as the library sets it
    in.read(reinterpret_cast<char*>(bwt->sa + 1),
            static_cast<std::streamsize>((bwt->n_sa - 1) * sizeof(bwtint_t)));
    if (!in) {
        throw unreadableIndex(fasta, path);
    }
}

} // namespace

std::unique_ptr<BwaGenomeIndex>
BwaGenomeIndex::open(const std::string& fasta,
                     const std::function<void(const std::string&)>& progress) {
    if (bwaIndexPresence(fasta).present.empty()) {
        buildBwaIndex(fasta, progress);
    }
    std::unique_ptr<BwaGenomeIndex> index(new BwaGenomeIndex());
    index->table_ = checkBwaIndex(fasta);
    index->library_ = std::make_unique<Library>();
    // Checked above: the library reads whole, consistent files.
    index->library_->bwt = restoreBwt(fasta);
    restoreSuffixArray(fasta, index->library_->bwt);
    std::ifstream pac(fasta + ".pac", std::ios::binary);
    index->library_->pac.resize(static_cast<std::size_t>(index->table_.packedLength / 4 + 1));
    if (!pac.read(reinterpret_cast<char*>(index->library_->pac.data()),
                  static_cast<std::streamsize>(index->library_->pac.size()))) {
        throw unreadableIndex(fasta, fasta + ".pac");
    }
    for (const BwaContig& contig : index->table_.contigs) {
        index->contigs_.push_back({contig.name, static_cast<std::size_t>(contig.length)});
    }
    return index;
}

BwaGenomeIndex::~BwaGenomeIndex() = default;

std::size_t BwaGenomeIndex::memoryBytes() const {
    const bwt_t* bwt = library_->bwt;
    return static_cast<std::size_t>(bwt->bwt_size) * 4 + static_cast<std::size_t>(bwt->n_sa) * 8 +
           library_->pac.size();
}

namespace {

// bwt_sa for many suffix-array ranks at once (positions in place of ranks): each walks
// back along the text to a sampled rank, one occurrence block read a step, and the walks
// run side by side, the block of each asked for a round before its use, so that their
// loads overlap instead of each waiting on its own.
[[gnu::always_inline]] inline void locateWalks(const bwt_t* bwt, std::vector<bwtint_t>& ranks) {
    constexpr std::size_t lanes = 16;
    const bwtint_t mask = static_cast<bwtint_t>(bwt->sa_intv) - 1;
    struct Walk {
        std::size_t item;
        bwtint_t k;
        bwtint_t steps;
    };
    std::vector<Walk> walks;
    std::vector<Walk> sampled; // walks that reached a sampled rank
    sampled.reserve(ranks.size());
    std::size_t nextItem = 0;
    const auto start = [&](Walk& w) {
        while (nextItem < ranks.size()) {
            w = {nextItem, ranks[nextItem], 0};
            ++nextItem;
            if ((w.k & mask) == 0) {
                sampled.push_back(w);
                continue;
            }
            prefetchBlock(bwt, w.k);
            return true;
        }
        return false;
    };
    for (std::size_t l = 0; l < lanes; ++l) {
        Walk w{};
        if (start(w)) {
            walks.push_back(w);
        }
    }
    while (!walks.empty()) {
        for (std::size_t l = 0; l < walks.size();) {
            Walk& w = walks[l];
            // One step back: the inverse of psi, as the library's bwt_invPsi.
            if (w.k == bwt->primary) {
                w.k = 0;
            } else {
                const bwtint_t x = w.k - (w.k > bwt->primary ? 1 : 0);
                const auto c = static_cast<int>(bwt_B0(bwt, x));
                w.k = bwt->L2[c] + occurrence(bwt, w.k, c);
            }
            ++w.steps;
            if ((w.k & mask) != 0) {
                prefetchBlock(bwt, w.k);
                ++l;
                continue;
            }
            sampled.push_back(w);
            if (!start(w)) {
                walks[l] = walks.back();
                walks.pop_back();
            } else {
                ++l;
            }
        }
    }
    constexpr std::size_t ahead = 8;
    for (std::size_t i = 0; i < sampled.size(); ++i) {
        if (i + ahead < sampled.size()) {
            prefetchLine(
                reinterpret_cast<const char*>(bwt->sa + sampled[i + ahead].k / (mask + 1)));
        }
        ranks[sampled[i].item] = sampled[i].steps + bwt->sa[sampled[i].k / (mask + 1)];
    }
}

// The walks with the counts taken by the popcount instruction where the processor has it
// (elsewhere __builtin_popcountll is a call into the compiler's library at every step).
#if defined(__x86_64__)
[[gnu::target("popcnt")]] void locateWalksCounted(const bwt_t* bwt, std::vector<bwtint_t>& ranks) {
    locateWalks(bwt, ranks);
}
#else
void locateWalksCounted(const bwt_t* bwt, std::vector<bwtint_t>& ranks) {
    locateWalks(bwt, ranks);
}
#endif

void locateAll(const bwt_t* bwt, std::vector<bwtint_t>& ranks) {
    if (popcountAvailable()) {
        locateWalksCounted(bwt, ranks);
    } else {
        locateWalks(bwt, ranks);
    }
}

// The strings a query's search found, each kept once (two schemes may find one), and
// their number of sites.
std::uint64_t distinctFound(std::vector<Found>& found) {
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.k < b.k; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Found& a, const Found& b) { return a.k == b.k; }),
                found.end());
    std::uint64_t count = 0;
    for (const Found& f : found) {
        count += f.size;
    }
    return count;
}

// The site of a primer of n bases at text position p with the search's mismatches, if it
// lies on one contig outside the gaps. The text is the genome (length L) then its reverse
// complement; a match at p in the second half is the primer on the bottom strand at
// L - (p - L) - n.
std::optional<GenomeHit> siteAt(const BwaIndexTable& table, bwtint_t p, int n, int mismatches) {
    const auto packed = static_cast<bwtint_t>(table.packedLength);
    const auto& contigs = table.contigs;
    const auto& holes = table.holes;
    bwtint_t left = 0;
    bool reverse = false;
    if (p + static_cast<bwtint_t>(n) <= packed) {
        left = p;
    } else if (p >= packed && p + static_cast<bwtint_t>(n) <= 2 * packed) {
        left = 2 * packed - p - static_cast<bwtint_t>(n);
        reverse = true;
    } else {
        return std::nullopt; // runs over the join of the two strands
    }
    const auto at = static_cast<std::int64_t>(left);
    // The contig holding it; a match over the join of two contigs is none.
    auto contig = std::upper_bound(contigs.begin(), contigs.end(), at,
                                   [](std::int64_t x, const BwaContig& c) { return x < c.offset; });
    --contig;
    if (at + n > contig->offset + contig->length) {
        return std::nullopt;
    }
    // A match over a gap of N (held as random bases) is none either.
    auto hole = std::upper_bound(holes.begin(), holes.end(), at + n - 1,
                                 [](std::int64_t x, const BwaHole& h) { return x < h.offset; });
    if (hole != holes.begin() && std::prev(hole)->offset + std::prev(hole)->length > at) {
        return std::nullopt;
    }
    return GenomeHit{static_cast<std::size_t>(contig - contigs.begin()),
                     static_cast<std::size_t>(at - contig->offset + 1), reverse, mismatches};
}

// The limits a tree of schemes is built for: queries with other limits walk a tree of
// their own.
struct Limits {
    int mismatches;
    int endMismatches;
    int endLength;
    auto operator<=>(const Limits&) const = default;
};

} // namespace

SiteSearch BwaGenomeIndex::findSites(const SiteQuery& query) const {
    return std::move(findSitesOfAll({query}).front());
}

std::vector<SiteSearch>
BwaGenomeIndex::findSitesOfAll(const std::vector<SiteQuery>& queries) const {
    std::vector<SiteSearch> searches(queries.size());
    // Each query's three schemes, added to the trees of its limits.
    std::map<Limits, std::array<StepTree, 3>> trees;
    std::vector<std::vector<Found>> found(queries.size());
    for (std::size_t q = 0; q < queries.size(); ++q) {
        const SiteQuery& query = queries[q];
        const int n = static_cast<int>(query.primer.size());
        if (n == 0 || n < query.endLength) {
            continue;
        }
        std::vector<int> pattern; // base codes, 5' to 3'; 4 where any base counts
        for (char c : query.primer) {
            pattern.push_back(codeOf(c));
        }
        if (std::find(pattern.begin(), pattern.end(), -1) != pattern.end()) {
            continue;
        }
        for (std::size_t k : query.freePositions) {
            if (k < pattern.size()) {
                pattern[k] = 4;
            }
        }
        const int k = std::max(query.mismatches, 0);
        std::array<StepTree, 3>& tree = trees[{k, query.endMismatches, query.endLength}];
        const auto schemes = schemesFor(n, k, n > 1 && pattern.back() == 4);
        for (std::size_t s = 0; s < schemes.size(); ++s) {
            std::vector<StepKey> keys;
            std::vector<int> uppers;
            for (const Step& step : schemes[s]) {
                keys.push_back({pattern[static_cast<std::size_t>(step.position)],
                                n - step.position <= query.endLength, step.backward});
                uppers.push_back(step.upper);
            }
            tree[s].add(keys, uppers, static_cast<std::uint32_t>(q));
        }
    }
    const bwt_t* bwt = library_->bwt;
    for (const auto& [limits, pair] : trees) {
        for (const StepTree& tree : pair) {
            Search walk{bwt, tree, limits.endMismatches, found, {}, {}};
            if (popcountAvailable()) {
                runCounted(walk);
            } else {
                walk.run<false>();
            }
        }
    }
    // Counted, then located when no more than maxSites: the text positions of every
    // query's intervals looked up together.
    std::vector<bwtint_t> ranks;
    std::vector<std::pair<std::size_t, int>> owner; // query, mismatches of each rank
    for (std::size_t q = 0; q < queries.size(); ++q) {
        searches[q].count = distinctFound(found[q]);
        if (searches[q].count > queries[q].maxSites) {
            searches[q].located = false;
            continue;
        }
        for (const Found& f : found[q]) {
            for (bwtint_t t = f.k; t < f.k + f.size; ++t) {
                ranks.push_back(t);
                owner.emplace_back(q, f.mismatches);
            }
        }
    }
    locateAll(bwt, ranks);
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        const std::size_t q = owner[i].first;
        const auto hit =
            siteAt(table_, ranks[i], static_cast<int>(queries[q].primer.size()), owner[i].second);
        if (hit) {
            searches[q].hits.push_back(*hit);
        }
    }
    for (std::size_t q = 0; q < queries.size(); ++q) {
        SiteSearch& search = searches[q];
        if (!search.located) {
            continue;
        }
        std::sort(search.hits.begin(), search.hits.end(),
                  [](const GenomeHit& a, const GenomeHit& b) {
                      return std::tie(a.contig, a.position, a.reverse) <
                             std::tie(b.contig, b.position, b.reverse);
                  });
        search.count = search.hits.size();
    }
    return searches;
}

std::string BwaGenomeIndex::fetch(std::size_t contig, std::size_t start, std::size_t length) const {
    if (contig >= table_.contigs.size() || start == 0 ||
        start > static_cast<std::size_t>(table_.contigs[contig].length)) {
        return {};
    }
    const BwaContig& c = table_.contigs[contig];
    const std::size_t available = static_cast<std::size_t>(c.length) - (start - 1);
    const std::size_t count = std::min(length, available);
    std::string out(count, 'n');
    const std::int64_t first = c.offset + static_cast<std::int64_t>(start) - 1;
    const auto& holes = table_.holes;
    auto hole = std::upper_bound(holes.begin(), holes.end(), first,
                                 [](std::int64_t x, const BwaHole& h) { return x < h.offset; });
    if (hole != holes.begin()) {
        --hole;
    }
    const auto& pac = library_->pac;
    for (std::size_t k = 0; k < count; ++k) {
        const std::int64_t at = first + static_cast<std::int64_t>(k);
        while (hole != holes.end() && hole->offset + hole->length <= at) {
            ++hole;
        }
        if (hole != holes.end() && hole->offset <= at) {
            continue; // 'n'
        }
        const auto i = static_cast<std::uint64_t>(at);
        out[k] = "acgt"[pac[i >> 2] >> ((~i & 3) << 1) & 3];
    }
    return out;
}

} // namespace zelnor::formats
