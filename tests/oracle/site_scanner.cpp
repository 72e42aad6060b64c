#include "tests/oracle/site_scanner.h"

#include <algorithm>
#include <cctype>

namespace zelnor::oracle {

namespace {

char low(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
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

// The mismatches of the primer against the genome read in the primer's sense from
// `at`: forward, text[at + k] against primer[k]; reverse, the complement of
// text[at + n - 1 - k] against primer[k]. -1 when over a limit.
int compare(const std::string& text, std::size_t at, const SiteQuery& q, bool reverse) {
    const std::size_t n = q.primer.size();
    int all = 0;
    int end = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const char g = reverse ? pairOf(text[at + n - 1 - k]) : low(text[at + k]);
        const char genomeBase = reverse ? text[at + n - 1 - k] : text[at + k];
        if (!isBase(genomeBase)) {
            return -1; // no site runs over a gap
        }
        if (std::find(q.freePositions.begin(), q.freePositions.end(), k) != q.freePositions.end()) {
            continue;
        }
        if (g != low(q.primer[k])) {
            ++all;
            if (n - k <= static_cast<std::size_t>(q.endLength)) {
                ++end;
            }
            if (all > q.mismatches || end > q.endMismatches) {
                return -1;
            }
        }
    }
    return all;
}

} // namespace

std::vector<GenomeHit> scanSites(const std::vector<PlainContig>& genome, const SiteQuery& query) {
    std::vector<GenomeHit> hits;
    const std::size_t n = query.primer.size();
    if (n == 0 || n < static_cast<std::size_t>(std::max(query.endLength, 0)) ||
        !std::all_of(query.primer.begin(), query.primer.end(), isBase)) {
        return hits;
    }
    for (std::size_t c = 0; c < genome.size(); ++c) {
        const std::string& text = genome[c].bases;
        if (text.size() < n) {
            continue;
        }
        for (std::size_t at = 0; at + n <= text.size(); ++at) {
            for (bool reverse : {false, true}) {
                const int m = compare(text, at, query, reverse);
                if (m >= 0) {
                    hits.push_back({c, at + 1, reverse, m});
                }
            }
        }
    }
    return hits;
}

ScannedGenome::ScannedGenome(std::vector<PlainContig> contigs) : contigs_(std::move(contigs)) {
    for (const PlainContig& c : contigs_) {
        info_.push_back({c.name, c.bases.size()});
    }
}

SiteSearch ScannedGenome::findSites(const SiteQuery& query) const {
    SiteSearch search;
    search.hits = scanSites(contigs_, query);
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
