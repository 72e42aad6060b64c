/*
 * Puts VCF text and BCF behind one set of calls over htslib, with the `binary` flag set in open
 * choosing the branch in the later ones. The order is open, then readHeader, then for indexed
 * reading loadIndex, contigId, query and repeated nextOfQuery. BCF records arrive decoded, while
 * text arrives in `line` and must pass through parseLine before call can turn `record` into a
 * VcfCall. The handles stay with the object until its destructor.
 */
#include "formats/vcf/variant_file.h"

#include "formats/fault.h"
#include "formats/vcf/file_access.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace zelnor::formats {

// Runs even when open or a later step threw, so a handle may still be null. The line buffer is
// allocated by htslib with malloc, hence free, which accepts null.
VariantFile::~VariantFile() {
    if (iterator != nullptr) {
        hts_itr_destroy(iterator);
    }
    free(line.s);
    if (tabix != nullptr) {
        tbx_destroy(tabix);
    }
    if (index != nullptr) {
        hts_idx_destroy(index);
    }
    if (record != nullptr) {
        bcf_destroy(record);
    }
    if (header != nullptr) {
        bcf_hdr_destroy(header);
    }
    if (file != nullptr) {
        hts_close(file);
    }
}

void VariantFile::open(const std::string& path_, const std::string& name_,
                       const std::string& option) {
    path = path_;
    name = name_;
    requireReadable(path, option.empty() ? "" : "the " + option + " file ");
    file = hts_open(path.c_str(), "r");
    if (file == nullptr) {
        throw Fault(FaultKind::Unreadable, "cannot read " + name + ": " + systemReason(errno));
    }
    const htsFormat* format = hts_get_format(file);
    if (format->category != variant_data || (format->format != vcf && format->format != bcf)) {
        throw Fault(FaultKind::Malformed, name + (option.empty() ? "" : " (" + option + ")") +
                                              " is not a VCF or BCF file");
    }
    binary = format->format == bcf;
    if (!option.empty()) {
        requireCompressed(option);
    }
    // Plain gzip has no end-of-file block, so it is not tested. Only a result of 0 means the block
    // is absent; other values, such as for a stream that cannot seek, pass.
    if (BGZF* stream = compressed(); stream != nullptr && format->compression == bgzf) {
        if (bgzf_check_EOF(stream) == 0) {
            throw Fault(FaultKind::Malformed,
                        name + " is truncated (the BGZF end-of-file block is missing)");
        }
    }
}

bool VariantFile::readHeader() {
    header = bcf_hdr_read(file);
    if (header == nullptr) {
        return false;
    }
    record = bcf_init();
    return true;
}

void VariantFile::requireCompressed(const std::string& option) const {
    if (hts_get_format(file)->compression != bgzf) {
        throw Fault(FaultKind::Unreadable, option + " needs an indexed VCF, and " + name +
                                               " is not bgzip-compressed: compress it with "
                                               "bgzip, then index it with tabix -p vcf");
    }
}

void VariantFile::loadIndex(const std::string& option) {
    if (binary) {
        index = bcf_index_load3(path.c_str(), nullptr, HTS_IDX_SILENT_FAIL);
    } else {
        tabix = tbx_index_load3(path.c_str(), nullptr, HTS_IDX_SILENT_FAIL);
    }
    // Only the pointer matching the format was tried and the other is still null, so both being
    // null means the load failed.
    if (index == nullptr && tabix == nullptr) {
        const std::string how = binary
                                    ? "bcftools index " + path
                                    : "tabix -p vcf " + path + " (or bcftools index " + path + ")";
        throw Fault(FaultKind::Unreadable, option + " needs an indexed VCF: " + name +
                                               " has no .tbi or .csi index (make it with " + how +
                                               ")");
    }
}

int VariantFile::contigId(const std::string& chrom) const {
    // A tabix index has its own numbering, which may differ from the header's, so the result
    // belongs in query and not in header lookups.
    return binary ? bcf_hdr_name2id(header, chrom.c_str()) : tbx_name2id(tabix, chrom.c_str());
}

void VariantFile::query(int tid, hts_pos_t begin, hts_pos_t end, const std::string& chrom) {
    endQuery();
    iterator =
        binary ? bcf_itr_queryi(index, tid, begin, end) : tbx_itr_queryi(tabix, tid, begin, end);
    if (iterator == nullptr) {
        throw Fault(FaultKind::Malformed, name + ": its index cannot be read for " + chrom);
    }
}

void VariantFile::endQuery() {
    if (iterator != nullptr) {
        hts_itr_destroy(iterator);
        // The region reader takes a null iterator as the sign to start a query, and the destructor
        // would otherwise destroy it twice.
        iterator = nullptr;
    }
}

int VariantFile::nextOfQuery() {
    return binary ? bcf_itr_next(file, iterator, record)
                  : tbx_itr_next(file, tabix, iterator, &line);
}

bool VariantFile::parseLine() {
    return vcf_parse(&line, header, record) == 0;
}

std::optional<VcfCall> VariantFile::call(int what) {
    const int faults = record->errcode & ~(BCF_ERR_CTG_UNDEF | BCF_ERR_TAG_UNDEF);
    // At least one allele is needed for the REF read below. A POS of 0 is stored as -1 and is
    // refused here, before the unsigned cast.
    if (bcf_unpack(record, what) != 0 || faults != 0 || record->n_allele < 1 || record->pos < 0) {
        return std::nullopt;
    }
    VcfCall out;
    out.position = static_cast<std::size_t>(record->pos) + 1;
    // With pos 99 and rlen 3, position is 100 and end is 102; the minimum of 1 keeps end from
    // falling before position.
    out.end = out.position + static_cast<std::size_t>(std::max<hts_pos_t>(record->rlen, 1)) - 1;
    out.id = record->d.id != nullptr ? record->d.id : ".";
    out.ref = record->d.allele[0];
    // Allele 0 is the REF, so a record without ALT leaves alts empty.
    for (int k = 1; k < record->n_allele; ++k) {
        out.alts.emplace_back(record->d.allele[k]);
    }
    return out;
}

} // namespace zelnor::formats
