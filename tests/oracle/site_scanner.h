// Binding sites the slow way: every position of every contig, both strands, the primer
// compared base by base under the same mismatch rules as the index search. The genome
// is held as plain strings; nothing is shared with the index code it checks. Also a
// GenomeIndex over these strings, for the engine's tests.
#pragma once

#include "design/genome_check/genome_index.h"

#include <string>
#include <vector>

namespace zelnor::oracle {

struct PlainContig {
    std::string name;
    std::string bases; // any case; anything but a c g t pairs with nothing
};

// Every site of the query, sorted by contig, position and strand (forward first), all
// located (the query's maxSites is ignored).
std::vector<GenomeHit> scanSites(const std::vector<PlainContig>& genome, const SiteQuery& query);

// A genome in memory that answers by scanning.
class ScannedGenome : public GenomeIndex {
public:
    explicit ScannedGenome(std::vector<PlainContig> contigs);
    const std::vector<GenomeContig>& contigs() const override { return info_; }
    SiteSearch findSites(const SiteQuery& query) const override;
    std::string fetch(std::size_t contig, std::size_t start, std::size_t length) const override;
    const std::vector<PlainContig>& plain() const { return contigs_; }

private:
    std::vector<PlainContig> contigs_;
    std::vector<std::string> lowered_; // the contigs' bases in lower case, once for all queries
    std::vector<GenomeContig> info_;
};

} // namespace zelnor::oracle
