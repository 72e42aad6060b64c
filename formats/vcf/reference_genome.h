// The reference genome of a VCF run: a FASTA file (plain or bgzipped) read through its
// faidx index, one stretch of a contig at a time. The index (.fai, and .gzi for bgzip) is
// built beside the file when it is missing and the folder is writable: into temporary
// files in that folder, renamed into place, so that runs started together on an
// unindexed genome never read an index another is still writing. The index is checked
// against the file for every contig a run reads.
#pragma once

#include "formats/vcf/fasta_index.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct faidx_t;

namespace zelnor::formats {

class ReferenceGenome {
public:
    // Throws Fault: Unreadable when the file cannot be read, is not a regular file or has
    // no index and a folder that cannot be written; Malformed when it is gzip (not bgzip),
    // cannot be indexed or its index cannot be read.
    explicit ReferenceGenome(const std::string& path);
    ~ReferenceGenome();
    ReferenceGenome(const ReferenceGenome&) = delete;
    ReferenceGenome& operator=(const ReferenceGenome&) = delete;

    // The contig's length in bases, or nothing when the index does not name it. The
    // first time a contig is asked for, its index entry is checked against the file:
    // Fault Malformed naming the contig and samtools faidx when they disagree.
    std::optional<std::size_t> length(const std::string& chrom) const;

    // Contig bases first..last (1-based, inclusive, within the contig's length). Throws
    // Fault (Malformed) when the file holds fewer bases than the index says.
    std::string fetch(const std::string& chrom, std::size_t first, std::size_t last) const;

private:
    // Checks the entry against the file; throws Fault Malformed when they disagree.
    void check(const FaiEntry& entry, bool last) const;

    struct Bytes; // the file's bytes by uncompressed offset
    std::string path_;
    struct FaiClose {
        void operator()(faidx_t* fai) const;
    };
    std::unique_ptr<faidx_t, FaiClose> fai_; // held so, a constructor that throws frees it
    std::unique_ptr<Bytes> bytes_;
    std::vector<FaiEntry> entries_;                            // in the index's order
    std::unordered_map<std::string_view, std::size_t> byName_; // into entries_
    mutable std::unordered_set<std::string> checked_;
};

} // namespace zelnor::formats
