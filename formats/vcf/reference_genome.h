// The reference genome of a VCF run: a FASTA file (plain or bgzipped) read through its
// faidx index, one stretch of a contig at a time. The index (.fai, and .gzi for bgzip) is
// built beside the file when it is missing and the folder is writable.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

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

    // The contig's length in bases, or nothing when the index does not name it.
    std::optional<std::size_t> length(const std::string& chrom) const;

    // Contig bases first..last (1-based, inclusive, within the contig's length). Throws
    // Fault (Malformed) when the file holds fewer bases than the index says.
    std::string fetch(const std::string& chrom, std::size_t first, std::size_t last) const;

private:
    std::string path_;
    faidx_t* fai_ = nullptr;
};

} // namespace zelnor::formats
