#include "formats/vcf/reference_genome.h"

#include "formats/fault.h"
#include "formats/vcf/file_access.h"

#include <cstdlib>
#include <htslib/bgzf.h>
#include <htslib/faidx.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelnor::formats {

namespace {

[[noreturn]] void fail(FaultKind kind, const std::string& message) {
    throw Fault(kind, message);
}

} // namespace

ReferenceGenome::ReferenceGenome(const std::string& path) : path_(path) {
    requireReadable(path, "the reference ");
    const std::string name = quoted(path);
    // The reference is read by its index, at the places the records ask for: a pipe
    // (--reference <(zcat ref.fa.gz)) cannot be.
    if (struct stat file{}; ::stat(path.c_str(), &file) == 0 && !S_ISREG(file.st_mode)) {
        fail(FaultKind::Unreadable,
             "the reference " + name +
                 " is not a regular file (a pipe?): it is read by its index, so "
                 "give a FASTA file, plain or bgzipped");
    }
    int compression = 0; // 0 plain, 1 gzip, 2 bgzf (htslib's bgzf_compression)
    if (BGZF* probe = bgzf_open(path.c_str(), "r"); probe != nullptr) {
        compression = bgzf_compression(probe);
        bgzf_close(probe);
    }
    if (compression == 1) {
        fail(FaultKind::Malformed,
             "the reference " + name +
                 " is gzip-compressed, which cannot be indexed: recompress it "
                 "with bgzip (zcat | bgzip) and index it with samtools faidx");
    }
    const bool missing =
        !pathExists(path + ".fai") || (compression == 2 && !pathExists(path + ".gzi"));
    if (missing && ::access(folderOf(path).c_str(), W_OK) != 0) {
        fail(FaultKind::Unreadable, "the reference " + name + " has no index (" + path + ".fai" +
                                        (compression == 2 ? " and .gzi" : "") +
                                        ") and its folder is not writable: make it with samtools "
                                        "faidx " +
                                        path);
    }
    fai_ = fai_load3(path.c_str(), nullptr, nullptr, FAI_CREATE);
    if (fai_ == nullptr) {
        if (missing) {
            fail(FaultKind::Malformed, "cannot index the reference " + name +
                                           ": it is not a well-formed FASTA file (samtools faidx " +
                                           path + " says why)");
        }
        fail(FaultKind::Malformed, "the index of the reference " + name +
                                       " cannot be read: rebuild it with samtools faidx " + path);
    }
}

ReferenceGenome::~ReferenceGenome() {
    fai_destroy(fai_);
}

std::optional<std::size_t> ReferenceGenome::length(const std::string& chrom) const {
    // htslib 1.16 has no 64-bit length query; its int covers every contig up to 2^31 - 1.
    const int length = faidx_seq_len(fai_, chrom.c_str());
    if (length < 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(length);
}

std::string ReferenceGenome::fetch(const std::string& chrom, std::size_t first,
                                   std::size_t last) const {
    hts_pos_t got = 0;
    char* bases = faidx_fetch_seq64(fai_, chrom.c_str(), static_cast<hts_pos_t>(first - 1),
                                    static_cast<hts_pos_t>(last - 1), &got);
    const bool whole = bases != nullptr && got == static_cast<hts_pos_t>(last - first + 1);
    std::string out = whole ? std::string(bases, static_cast<std::size_t>(got)) : std::string();
    std::free(bases);
    if (!whole) {
        fail(FaultKind::Malformed, "the reference " + quoted(path_) + " holds fewer bases of " +
                                       chrom +
                                       " than its index says (a truncated file or a stale index: "
                                       "rebuild it with samtools faidx " +
                                       path_ + ")");
    }
    return out;
}

} // namespace zelnor::formats
