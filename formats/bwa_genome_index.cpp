#include "formats/bwa_genome_index.h"

#include "formats/fault.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <tuple>

extern "C" {
#include <bwa/bwt.h>
}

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

// The search's state that does not change along a branch.
struct Walk {
    const bwt_t* bwt;
    std::vector<std::uint8_t> pattern; // base codes, 5' to 3'
    std::vector<bool> free;
    int length;
    int mismatches;
    int endMismatches;
    int endLength;
    struct Found {
        bwtint_t k, l;
        int mismatches;
    };
    std::vector<Found> found;
    std::uint64_t count = 0;

    // Extends the suffix matched so far (pattern[i + 1 ..]) by one base to the left.
    void descend(int i, bwtint_t k, bwtint_t l, int all, int end) {
        if (i < 0) {
            found.push_back({k, l, all});
            count += l - k + 1;
            return;
        }
        bwtint_t occK[4];
        bwtint_t occL[4];
        bwt_2occ4(bwt, k - 1, l, occK, occL);
        const bool inEnd = length - i <= endLength;
        for (int c = 0; c < 4; ++c) {
            const bwtint_t nk = bwt->L2[c] + occK[c] + 1;
            const bwtint_t nl = bwt->L2[c] + occL[c];
            if (nk > nl) {
                continue;
            }
            const bool miss =
                !free[static_cast<std::size_t>(i)] && c != pattern[static_cast<std::size_t>(i)];
            const int a = all + (miss ? 1 : 0);
            const int e = end + (miss && inEnd ? 1 : 0);
            if (a > mismatches || e > endMismatches) {
                continue;
            }
            descend(i - 1, nk, nl, a, e);
        }
    }
};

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
    index->library_->bwt = bwt_restore_bwt((fasta + ".bwt").c_str());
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
    Walk walk{library_->bwt,
              {},
              std::vector<bool>(query.primer.size(), false),
              n,
              query.mismatches,
              query.endMismatches,
              query.endLength,
              {},
              0};
    for (char c : query.primer) {
        const int code = codeOf(c);
        if (code < 0) {
            return search;
        }
        walk.pattern.push_back(static_cast<std::uint8_t>(code));
    }
    for (std::size_t k : query.freePositions) {
        if (k < walk.free.size()) {
            walk.free[k] = true;
        }
    }
    const bwt_t* bwt = library_->bwt;
    walk.descend(n - 1, 0, bwt->seq_len, 0, 0);
    search.count = walk.count;
    if (walk.count > query.maxSites) {
        search.located = false;
        return search;
    }
    // Locate: the text is the genome (length L) then its reverse complement; a match at p
    // in the second half is the primer on the bottom strand at L - (p - L) - n.
    const auto packed = static_cast<bwtint_t>(table_.packedLength);
    const auto& contigs = table_.contigs;
    const auto& holes = table_.holes;
    for (const Walk::Found& f : walk.found) {
        for (bwtint_t t = f.k; t <= f.l; ++t) {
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
