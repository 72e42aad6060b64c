// Records from a VCF (plain, bgzipped or BCF) and a reference genome (FASTA, plain or
// bgzipped, with its .fai index): one design input per biallelic SNV, the flanks taken
// from the reference; every other VCF record comes out as a skipped record with its
// reason. Read through htslib, in file order, one region around each SNP fetched from
// the reference at a time, so memory does not grow with the genome or the VCF.
#pragma once

#include "formats/input_record.h"
#include "formats/vcf/snv_record.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelnor::formats {

struct VcfInput {
    std::string vcfPath;
    std::string referencePath;
    // samtools-style regions, 1-based inclusive: "chr1:1000-2000", "chr1:1000" (to the
    // end), "chr1" (the whole contig; a contig whose name holds ':' is taken whole when
    // the reference has it). Records whose POS lies in any of them; none: every record.
    std::vector<std::string> regions;
    int flankBases = 0;         // the most reference bases taken on each side (maxfragsize)
    bool avoidVariants = false; // fill each record's DesignOptions with the nearby variants
};

class VcfReader {
public:
    // Opens both files (and, for regions, the VCF's index); builds the reference's .fai
    // (and .gzi) when it is missing and the folder is writable. Throws Fault:
    // Unreadable when a file or index cannot be read (with the command that makes a missing
    // index), Malformed when one is malformed, BadValue when a region cannot be read.
    explicit VcfReader(const VcfInput& input);
    ~VcfReader();
    VcfReader(const VcfReader&) = delete;
    VcfReader& operator=(const VcfReader&) = delete;

    // The next record in file order, or nothing at the end. Throws Fault: Malformed
    // for a malformed record (with its line number), a VCF out of order, corrupt compressed
    // data or a reference shorter than its index says; Unreadable for a read error.
    std::optional<InputRecord> next();

    // The number of records of the whole file as its index counts them, when it has an
    // index with counts and no regions are asked for; for a progress line only.
    std::optional<std::size_t> recordCount() const;

    // Whether the reference has a contig of that name (its index entry checked against the
    // file, as for every contig the reader reads: Fault Malformed when they disagree).
    bool hasContig(const std::string& chrom) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace zelnor::formats
