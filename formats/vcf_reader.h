// Records from a VCF (plain, bgzipped or BCF) and a reference genome (FASTA, plain or
// bgzipped, with its .fai index): one design input per biallelic SNV, the flanks taken
// from the reference; every other VCF record comes out as a skipped record with its
// reason. Read through htslib, in file order, one region around each SNP fetched from
// the reference at a time, so memory does not grow with the genome or the VCF.
#pragma once

#include "formats/input_record.h"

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

// One VCF record as the reader sees it.
struct VcfCall {
    std::string chrom;
    std::size_t position = 0; // POS, 1-based
    std::size_t end = 0;      // last base the REF covers (INFO/END for symbolic alleles)
    std::string id;           // "." when missing
    std::string ref;
    std::vector<std::string> alts; // empty when ALT is "."
};

// The record's name: its ID, or CHROM:POS:REF:ALT when the ID is ".".
std::string callName(const VcfCall& call);

// Why a record is not a biallelic SNV, from its alleles alone, or nothing when it is one:
// "missing ALT", "multi-allelic (ALT C,T)", "symbolic ALT (<DEL>)", "indel (REF AT,
// ALT A)", "multi-base substitution (REF AT, ALT GC)", "not a base change (REF N,
// ALT A)", "ALT equals REF (A)".
std::optional<std::string> alleleSkipReason(const VcfCall& call);

// The design input of one record given the reference bases around it: `around` holds
// the contig bases from contig position aroundStart (1-based) on, SNP included; the
// flanks run at most flankBases a side and stop before the first base that is not A, C,
// G or T (a gap of N). Returns the skip reason when the reference base at the SNP is not
// the record's REF. The record's location, text and name are set; nearby variants and
// options are left to the caller.
std::optional<std::string> buildSnvRecord(const VcfCall& call, std::string_view around,
                                          std::size_t aroundStart, int flankBases,
                                          InputRecord& record);

class VcfReader {
public:
    // Opens both files (and, for regions, the VCF's index); builds the reference's .fai
    // (and .gzi) when it is missing and the folder is writable. Throws InputError: 66
    // when a file or index cannot be read (with the command that makes a missing index),
    // 65 when one is malformed, 64 when a region cannot be read.
    explicit VcfReader(const VcfInput& input);
    ~VcfReader();
    VcfReader(const VcfReader&) = delete;
    VcfReader& operator=(const VcfReader&) = delete;

    // The next record in file order, or nothing at the end. Throws InputError: 65 for a
    // malformed record (with its line number), a VCF out of order, corrupt compressed
    // data or a reference shorter than its index says; 66 for a read error.
    std::optional<InputRecord> next();

    // The number of records of the whole file as its index counts them, when it has an
    // index with counts and no regions are asked for; for a progress line only.
    std::optional<std::size_t> recordCount() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace zelnor::formats
