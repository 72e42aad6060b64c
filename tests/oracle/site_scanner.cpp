#include "tests/oracle/site_scanner.h"

#include <algorithm>
#include <utility>

namespace zelnor::oracle {

namespace {

// ASCII lower case, as std::tolower in the "C" locale but without its call per base.
char low(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char pairOf(char c) {
    switch (low(c)) {
    case 'a':
        return 't';
    case 'c':
        return 'g';
    case 'g':
        return 'c';
    case 't':
        return 'a';
    default:
        return '?';
    }
}

bool isBase(char c) {
    const char l = low(c);
    return l == 'a' || l == 'c' || l == 'g' || l == 't';
}

// The primer as the genome's top strand would read at a site of either strand: the
// primer itself (forward) or its reverse complement (reverse), as the counted positions
// in top-strand order, each with its base and whether it lies in the primer's 3' end
// (the free positions match any base and are left out), the end's positions first.
struct Counted {
    std::size_t offset;
    char base;
    bool inEnd;
};

std::vector<Counted> readingOf(const SiteQuery& q, bool reverse) {
    const std::size_t n = q.primer.size();
    std::vector<Counted> r(n);
    std::vector<char> free(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t at = reverse ? n - 1 - k : k;
        r[at] = {at, reverse ? pairOf(q.primer[k]) : low(q.primer[k]),
                 n - k <= static_cast<std::size_t>(q.endLength)};
        free[at] =
            std::find(q.freePositions.begin(), q.freePositions.end(), k) != q.freePositions.end();
    }
    // The 3' end first: a window is refused once over either limit, whatever the order of
    // the positions, and at most one mismatch among the end's few refuses most windows
    // within two or three bases.
    std::vector<Counted> counted;
    for (const bool end : {true, false}) {
        for (std::size_t at = 0; at < n; ++at) {
            if (free[at] == 0 && r[at].inEnd == end) {
                counted.push_back(r[at]);
            }
        }
    }
    return counted;
}

// The mismatches of the reading against the genome from `at`, a window of a c g t only;
// -1 when over a limit.
int compare(const std::string& lowered, std::size_t at, const std::vector<Counted>& r,
            const SiteQuery& q) {
    int all = 0;
    int end = 0;
    for (const Counted& c : r) {
        if (lowered[at + c.offset] == c.base) {
            continue;
        }
        ++all;
        end += c.inEnd ? 1 : 0;
        if (all > q.mismatches || end > q.endMismatches) {
            return -1;
        }
    }
    return all;
}

// The scan over contigs already in lower case. No site runs over a base that is not a c
// g t: the windows that hold one are passed over whole.
std::vector<GenomeHit> scanLowered(const std::vector<std::string>& genome, const SiteQuery& query) {
    std::vector<GenomeHit> hits;
    const std::size_t n = query.primer.size();
    if (n == 0 || n < static_cast<std::size_t>(std::max(query.endLength, 0)) ||
        !std::all_of(query.primer.begin(), query.primer.end(), isBase)) {
        return hits;
    }
    const std::vector<Counted> forward = readingOf(query, false);
    const std::vector<Counted> reverse = readingOf(query, true);
    for (std::size_t c = 0; c < genome.size(); ++c) {
        const std::string& lowered = genome[c];
        if (lowered.size() < n) {
            continue;
        }
        // The bases from `clean` up to the window's end are all a c g t.
        std::size_t clean = 0;
        for (std::size_t at = 0; at + n <= lowered.size(); ++at) {
            clean = std::max(clean, at);
            while (clean < at + n && isBase(lowered[clean])) {
                ++clean;
            }
            if (clean < at + n) {
                at = clean; // the next window starts past the gap (and ++at)
                continue;
            }
            const int f = compare(lowered, at, forward, query);
            if (f >= 0) {
                hits.push_back({c, at + 1, false, f});
            }
            const int r = compare(lowered, at, reverse, query);
            if (r >= 0) {
                hits.push_back({c, at + 1, true, r});
            }
        }
    }
    return hits;
}

std::vector<std::string> loweredBases(const std::vector<PlainContig>& genome) {
    std::vector<std::string> lowered;
    for (const PlainContig& contig : genome) {
        std::string bases = contig.bases;
        for (char& b : bases) {
            b = low(b);
        }
        lowered.push_back(std::move(bases));
    }
    return lowered;
}

} // namespace

std::vector<GenomeHit> scanSites(const std::vector<PlainContig>& genome, const SiteQuery& query) {
    return scanLowered(loweredBases(genome), query);
}

ScannedGenome::ScannedGenome(std::vector<PlainContig> contigs)
    : contigs_(std::move(contigs)), lowered_(loweredBases(contigs_)) {
    for (const PlainContig& c : contigs_) {
        info_.push_back({c.name, c.bases.size()});
    }
}

SiteSearch ScannedGenome::findSites(const SiteQuery& query) const {
    SiteSearch search;
    search.hits = scanLowered(lowered_, query);
    search.count = search.hits.size();
    if (search.count > query.maxSites) {
        search.located = false;
        search.hits.clear();
    }
    return search;
}

std::string ScannedGenome::fetch(std::size_t contig, std::size_t start, std::size_t length) const {
    if (contig >= contigs_.size() || start == 0 || start > contigs_[contig].bases.size()) {
        return {};
    }
    std::string out = contigs_[contig].bases.substr(start - 1, length);
    for (char& c : out) {
        c = low(c);
    }
    return out;
}

} // namespace zelnor::oracle
