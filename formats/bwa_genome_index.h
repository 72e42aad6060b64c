// The genome index of a specificity check: BWA's FM-index of the genome and its reverse
// complement (the files `bwa index` writes), read through libbwa. Sites are found by
// backward search from the primer's 3' end, branching over the four bases within the
// mismatch limits, so that the 3'-end rule prunes the search where it starts.
#pragma once

#include "design/genome_check/genome_index.h"
#include "formats/bwa_index_files.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelnor::formats {

class BwaGenomeIndex : public GenomeIndex {
public:
    // Reads the index beside fasta; builds it first when none of its files is there
    // (progress gets the lines to show). Throws Fault (see checkBwaIndex and
    // buildBwaIndex).
    static std::unique_ptr<BwaGenomeIndex>
    open(const std::string& fasta, const std::function<void(const std::string&)>& progress);

    ~BwaGenomeIndex() override;
    BwaGenomeIndex(const BwaGenomeIndex&) = delete;
    BwaGenomeIndex& operator=(const BwaGenomeIndex&) = delete;

    const std::vector<GenomeContig>& contigs() const override { return contigs_; }
    SiteSearch findSites(const SiteQuery& query) const override;
    // The queries' schemes walked together: the steps their primers share are taken once.
    std::vector<SiteSearch> findSitesOfAll(const std::vector<SiteQuery>& queries) const override;
    std::string fetch(std::size_t contig, std::size_t start, std::size_t length) const override;

    // Bytes held in memory: the BWT with its counts, the suffix array samples, the
    // packed genome.
    std::size_t memoryBytes() const;

private:
    BwaGenomeIndex() = default;
    struct Library;
    std::unique_ptr<Library> library_;
    BwaIndexTable table_;
    std::vector<GenomeContig> contigs_;
};

} // namespace zelnor::formats
