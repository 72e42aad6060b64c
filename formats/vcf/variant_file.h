// The htslib handles of one open VCF or BCF file (the file, its header, the record being
// read, and, when loaded, its .tbi or .csi index with an iterator over one stretch), and
// the steps both VCF readers take with them: opening with the format and BGZF checks,
// reading the header, loading the index and reading records through it. Internal to the
// VCF route; each reader keeps the messages of its own faults.
#pragma once

#include "formats/vcf/snv_record.h"

#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/kstring.h>
#include <htslib/tbx.h>
#include <htslib/vcf.h>
#include <optional>
#include <string>

namespace zelnor::formats {

class VariantFile {
public:
    VariantFile() = default;
    ~VariantFile();
    VariantFile(const VariantFile&) = delete;
    VariantFile& operator=(const VariantFile&) = delete;

    // Opens `path` (`name` in messages) as a VCF or BCF file, up to its header. `option`
    // is the option that names a file that must be indexed ("--mask-vcf"): it must then be
    // bgzip-compressed, checked before its header is read; empty for a file read whole.
    // Throws Fault: Unreadable when it cannot be read (or, with an option, is not
    // bgzipped), Malformed when it is not a VCF or BCF or its BGZF end-of-file block is
    // missing.
    void open(const std::string& path, const std::string& name, const std::string& option);

    // Reads the header and makes the record; false when the header cannot be read.
    bool readHeader();

    // Throws Fault Unreadable, naming `option`, when the file is a VCF text not
    // bgzip-compressed, which no index can serve.
    void requireCompressed(const std::string& option) const;

    // Loads the .tbi or .csi index; throws Fault Unreadable, naming `option` and the
    // command that makes one, when there is none.
    void loadIndex(const std::string& option);

    // The number the index gives a contig, negative when it has none.
    int contigId(const std::string& chrom) const;

    // Starts reading the records of contig `tid` that overlap begin..end (0-based, end
    // exclusive, as htslib counts); throws Fault Malformed naming `chrom` when the index
    // cannot serve it.
    void query(int tid, hts_pos_t begin, hts_pos_t end, const std::string& chrom);
    void endQuery();

    // The next record of the query: into `record` (BCF) or `line` (VCF text, still to be
    // parsed). htslib's status: 0 or more read, -1 the end, below -1 a fault.
    int nextOfQuery();

    // Parses `line` into `record`; false when htslib cannot.
    bool parseLine();

    // The unpacked record (`what`: BCF_UN_STR, BCF_UN_SHR) as a call without its contig,
    // or nothing when htslib found it faulty. A contig or tag the header does not define
    // is added by htslib and is no fault.
    std::optional<VcfCall> call(int what);

    // The BGZF stream, or nothing for a file read without BGZF.
    BGZF* compressed() const { return file->is_bgzf ? file->fp.bgzf : nullptr; }

    std::string name; // 'path', for messages
    std::string path;
    htsFile* file = nullptr;
    bcf_hdr_t* header = nullptr;
    bcf1_t* record = nullptr;
    bool binary = false;        // BCF
    tbx_t* tabix = nullptr;     // the index of VCF text
    hts_idx_t* index = nullptr; // the index of a BCF
    hts_itr_t* iterator = nullptr;
    kstring_t line{0, 0, nullptr};
};

} // namespace zelnor::formats
