// The known variants of a population (a sites-only VCF such as gnomAD's or the 1000
// Genomes Project's, bgzipped and indexed), looked up one stretch of a contig at a time
// through the file's .tbi or .csi index, so that a whole-genome file is never read whole.
// A primer over a common variant fails on the samples that carry its other allele, so
// the design masks every one of them under a record's text (--mask-vcf).
#pragma once

#include "formats/input_record.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelnor::formats {

// What is masked: every record with an ALT (a gVCF reference block is none) whose allele
// frequency, the largest of its ALT alleles' INFO/AF values, is at least
// minAlleleFrequency. Without a minimum, every such record, whatever its AF. With one, a
// record without an AF value is masked too: its frequency is unknown, and a primer that
// avoids a rare variant loses little, while one over a common variant fails.
struct PopulationMaskRules {
    std::optional<double> minAlleleFrequency; // 0..1
};

class PopulationVariants {
public:
    // Opens the file and its index. `isReferenceContig` says whether the reference has a
    // contig of that name: a file none of whose contigs the reference has (chr1 against 1)
    // would mask nothing, and is refused. Throws Fault: Unreadable when the file cannot
    // be read, is not bgzipped or has no .tbi or .csi index (with the command that makes
    // one); Malformed when it is not a VCF or BCF, its header is malformed, its INFO/AF is
    // declared as neither a number nor a text, a minimum AF is asked for and the header
    // declares no INFO/AF, or its contig names are not the reference's.
    PopulationVariants(const std::string& path, const PopulationMaskRules& rules,
                       const std::function<bool(const std::string&)>& isReferenceContig);
    ~PopulationVariants();
    PopulationVariants(const PopulationVariants&) = delete;
    PopulationVariants& operator=(const PopulationVariants&) = delete;

    // The masked variants whose bases (REF, or to INFO/END) overlap contig positions
    // first..last (1-based, inclusive), in file order. Throws Fault Malformed for a
    // malformed record (with the stretch being read), an AF that is not a frequency
    // (below 0, above 1, not a number), or a contig the file names only with or without a
    // "chr" prefix; Unreadable for a read error. Not safe to call from two threads at once.
    std::vector<MaskedVariant> overlapping(const std::string& chrom, std::size_t first,
                                           std::size_t last);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Masks in one VCF record the population variants under its text: each variant's bases
// within the text (the SNP's own position excepted: the SNP is the record's to type) go
// into record.options.avoidPositions in letter coordinates, and every variant with such
// a base into record.maskedVariants. A record skipped, refused or without a place on the
// genome is left alone.
void maskPopulationVariants(InputRecord& record, PopulationVariants& variants);

} // namespace zelnor::formats
