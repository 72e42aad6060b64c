#include "formats/bwa_genome_index.h"

#include "formats/bwt_occurrences.h"
#include "formats/fault.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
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
    switch (std::tolower(static_cast<unsigned char>(c))) {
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
// 128 bases and the bases themselves, 64 bytes), asked for ahead of its use: the search
// waits on these loads far more than it computes.
void prefetchBlock(const bwt_t* bwt, bwtint_t k) {
    if (k == static_cast<bwtint_t>(-1)) {
        return;
    }
    k -= k >= bwt->primary ? 1 : 0;
    const auto* block = reinterpret_cast<const char*>(bwt->bwt + ((k >> 7) << 4));
    prefetchLine(block);
    prefetchLine(block + 63);
}

// The bidirectional search over BWA's index of both strands (its BWT holds the genome and
// its reverse complement, so an interval can grow at either end: Lam et al. 2009,
// Bioinformatics 25:1726; the FMD-index of Li 2012, Bioinformatics 28:1838). Every string
// within the limits is found by at least one scheme; a string two schemes find has one
// suffix-array interval, kept once. A scheme runs one step at a time over all strings
// alive at that step (not depth first), so that the blocks of the next few are loaded
// while one is extended.
struct Search {
    const bwt_t* bwt;
    std::vector<std::uint8_t> pattern; // base codes, 5' to 3'
    std::vector<std::uint8_t> free;    // 1 where any base counts as a match
    int length;
    int endMismatches;
    int endLength;
    struct Found {
        bwtint_t k;
        bwtint_t size;
        int mismatches;
    };
    std::vector<Found> found;
    struct Alive {
        bwtintv_t at;
        int all; // mismatches so far
        int end; // of them, in the 3'-terminal endLength positions
    };
    std::vector<Alive> alive;
    std::vector<Alive> next;

    bool inEnd(std::size_t position) const {
        return length - static_cast<int>(position) <= endLength;
    }

    // The string of alive extended by base c at the step's position, kept when within
    // the step's limits.
    void take(const Step& step, const bwtintv_t& child, int c, int all, int end) {
        const auto p = static_cast<std::size_t>(step.position);
        const bool miss = free[p] == 0 && c != pattern[p];
        const int a = all + (miss ? 1 : 0);
        const int e = end + (miss && inEnd(p) ? 1 : 0);
        if (a > step.upper || e > endMismatches) {
            return;
        }
        next.push_back({child, a, e});
    }

    // Counted: the extension counted here with the popcount instruction (see
    // bwt_occurrences.h), else the library's bwt_extend; the same intervals either way.
    template <bool Counted> [[gnu::always_inline]] void run(const std::vector<Step>& scheme) {
        constexpr std::size_t ahead = 8; // strings whose blocks are asked for in advance
        alive.clear();
        next.clear();
        for (int c = 0; c < 4; ++c) {
            bwtintv_t start;
            bwt_set_intv(bwt, c, start);
            if (start.x[2] > 0) {
                take(scheme.front(), start, c, 0, 0);
            }
        }
        for (std::size_t step = 1; step < scheme.size() && !next.empty(); ++step) {
            std::swap(alive, next);
            next.clear();
            const Step& s = scheme[step];
            const int side = s.backward ? 0 : 1;
            const auto prefetch = [&](const Alive& x) {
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
                bwtintv_t children[4];
                if constexpr (Counted) {
                    extendInterval(bwt, x.at, children, s.backward);
                } else {
                    bwt_extend(bwt, &x.at, children, s.backward ? 1 : 0);
                }
                for (int c = 0; c < 4; ++c) {
                    // Appending c is prepending its complement to the reverse complement.
                    const bwtintv_t& child = children[s.backward ? c : 3 - c];
                    if (child.x[2] > 0) {
                        take(s, child, c, x.all, x.end);
                    }
                }
            }
        }
        for (const Alive& x : next) {
            found.push_back({x.at.x[0], x.at.x[2], x.all});
        }
    }
};

// The search with the extension counted by the popcount instruction, where the processor
// has it (x86-64 before its v2 level may not: one binary runs on either).
#if defined(__x86_64__)
[[gnu::target("popcnt")]] void runCounted(Search& search, const std::vector<Step>& scheme) {
    search.run<true>(scheme);
}
bool popcountAvailable() {
    static const bool available = __builtin_cpu_supports("popcnt");
    return available;
}
#else
void runCounted(Search& search, const std::vector<Step>& scheme) {
    search.run<true>(scheme);
}
bool popcountAvailable() {
    return true;
}
#endif

// Two schemes over the 5' part A = [0, h) and the 3' part B = [h, n) of a primer with at
// most k mismatches: B from its 3' end with at most k/2 (rounded down), then A; or A from
// the 5' end with at most k/2 - 1 (rounded up), then B. Any a + b <= k has b <= k/2 or
// a <= k - b <= k/2 - 1 (rounded up). The early steps, where every short string occurs,
// so run with few mismatches. A free 3'-terminal base (an inner primer's SNP base) would
// start the first scheme with four strings where there is one: it is appended last, when
// few strings are left.
std::vector<std::vector<Step>> schemesFor(int n, int k, bool freeEnd) {
    const int h = n / 2;
    std::vector<Step> fromEnd;
    for (int p = n - (freeEnd ? 2 : 1); p >= 0; --p) {
        fromEnd.push_back({p, true, p >= h ? k / 2 : k});
    }
    if (freeEnd) {
        fromEnd.push_back({n - 1, false, k});
    }
    std::vector<Step> fromStart;
    for (int p = 0; p < n; ++p) {
        fromStart.push_back({p, false, p < h ? (k + 1) / 2 - 1 : k});
    }
    return {fromEnd, fromStart};
}

// The BWT and its counts as bwt_restore_bwt reads them (a header of the primary and L2[1..4],
// 64-bit, then 32-bit words), into memory aligned to the 64-byte occurrence blocks: the
// library's calloc lays each block over two cache lines, and a search step waits on
// each. Freed by bwt_destroy (free() takes aligned_alloc's memory).
bwt_t* restoreBwt(const std::string& fasta) {
    const std::string path = fasta + ".bwt";
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const auto unreadable = [&] {
        return Fault(FaultKind::Unreadable, "genome index of " + fasta + ": " + path +
                                                " cannot be read (run `bwa index " + fasta +
                                                "` to make it again)");
    };
    const std::streamoff bytes = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    constexpr std::streamoff header = 5 * sizeof(bwtint_t);
    if (bytes < header) {
        throw unreadable();
    }
    std::unique_ptr<bwt_t, void (*)(bwt_t*)> bwt(static_cast<bwt_t*>(std::calloc(1, sizeof(bwt_t))),
                                                 bwt_destroy);
    if (!bwt) {
        throw std::bad_alloc();
    }
    bwt->bwt_size = static_cast<bwtint_t>(bytes - header) / 4;
    const std::size_t words = static_cast<std::size_t>(bwt->bwt_size);
    bwt->bwt = static_cast<std::uint32_t*>(std::aligned_alloc(64, (words * 4 + 63) / 64 * 64));
    if (!bwt->bwt) {
        throw std::bad_alloc();
    }
    in.seekg(0);
    in.read(reinterpret_cast<char*>(&bwt->primary), sizeof(bwtint_t));
    in.read(reinterpret_cast<char*>(bwt->L2 + 1), 4 * sizeof(bwtint_t));
    in.read(reinterpret_cast<char*>(bwt->bwt), static_cast<std::streamsize>(words * 4));
    if (!in) {
        throw unreadable();
    }
    bwt->seq_len = bwt->L2[4];
    bwt_gen_cnt_table(bwt.get());
    return bwt.release();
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
    bwt_restore_sa((fasta + ".sa").c_str(), index->library_->bwt);
    std::ifstream pac(fasta + ".pac", std::ios::binary);
    index->library_->pac.resize(static_cast<std::size_t>(index->table_.packedLength / 4 + 1));
    if (!pac.read(reinterpret_cast<char*>(index->library_->pac.data()),
                  static_cast<std::streamsize>(index->library_->pac.size()))) {
        throw Fault(FaultKind::Unreadable, "genome index of " + fasta + ": " + fasta +
                                               ".pac cannot be read (run `bwa index " + fasta +
                                               "` to make it again)");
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

SiteSearch BwaGenomeIndex::findSites(const SiteQuery& query) const {
    SiteSearch search;
    const int n = static_cast<int>(query.primer.size());
    if (n == 0 || n < query.endLength) {
        return search;
    }
    Search walk{library_->bwt,
                {},
                std::vector<std::uint8_t>(query.primer.size(), 0),
                n,
                query.endMismatches,
                query.endLength,
                {},
                {},
                {}};
    for (char c : query.primer) {
        const int code = codeOf(c);
        if (code < 0) {
            return search;
        }
        walk.pattern.push_back(static_cast<std::uint8_t>(code));
    }
    for (std::size_t k : query.freePositions) {
        if (k < walk.free.size()) {
            walk.free[k] = 1;
        }
    }
    const bwt_t* bwt = library_->bwt;
    for (const std::vector<Step>& scheme :
         schemesFor(n, std::max(query.mismatches, 0), n > 1 && walk.free.back() != 0)) {
        if (popcountAvailable()) {
            runCounted(walk, scheme);
        } else {
            walk.run<false>(scheme);
        }
    }
    const auto byStart = [](const Search::Found& a, const Search::Found& b) { return a.k < b.k; };
    std::sort(walk.found.begin(), walk.found.end(), byStart);
    walk.found.erase(
        std::unique(walk.found.begin(), walk.found.end(),
                    [](const Search::Found& a, const Search::Found& b) { return a.k == b.k; }),
        walk.found.end());
    std::uint64_t count = 0;
    for (const Search::Found& f : walk.found) {
        count += f.size;
    }
    search.count = count;
    if (count > query.maxSites) {
        search.located = false;
        return search;
    }
    // Locate: the text is the genome (length L) then its reverse complement; a match at p
    // in the second half is the primer on the bottom strand at L - (p - L) - n.
    const auto packed = static_cast<bwtint_t>(table_.packedLength);
    const auto& contigs = table_.contigs;
    const auto& holes = table_.holes;
    for (const Search::Found& f : walk.found) {
        for (bwtint_t t = f.k; t < f.k + f.size; ++t) {
            const bwtint_t p = bwt_sa(bwt, t);
            bwtint_t left = 0;
            bool reverse = false;
            if (p + static_cast<bwtint_t>(n) <= packed) {
                left = p;
            } else if (p >= packed && p + static_cast<bwtint_t>(n) <= 2 * packed) {
                left = 2 * packed - p - static_cast<bwtint_t>(n);
                reverse = true;
            } else {
                continue; // runs over the join of the two strands
            }
            const auto at = static_cast<std::int64_t>(left);
            // The contig holding it; a match over the join of two contigs is none.
            auto contig =
                std::upper_bound(contigs.begin(), contigs.end(), at,
                                 [](std::int64_t x, const BwaContig& c) { return x < c.offset; });
            --contig;
            if (at + n > contig->offset + contig->length) {
                continue;
            }
            // A match over a gap of N (held as random bases) is none either.
            auto hole =
                std::upper_bound(holes.begin(), holes.end(), at + n - 1,
                                 [](std::int64_t x, const BwaHole& h) { return x < h.offset; });
            if (hole != holes.begin() && std::prev(hole)->offset + std::prev(hole)->length > at) {
                continue;
            }
            search.hits.push_back({static_cast<std::size_t>(contig - contigs.begin()),
                                   static_cast<std::size_t>(at - contig->offset + 1), reverse,
                                   f.mismatches});
        }
    }
    std::sort(search.hits.begin(), search.hits.end(), [](const GenomeHit& a, const GenomeHit& b) {
        return std::tie(a.contig, a.position, a.reverse) <
               std::tie(b.contig, b.position, b.reverse);
    });
    search.count = search.hits.size();
    return search;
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
