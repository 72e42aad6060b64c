// The command line of zelnor-cli: what a run was asked to do, read and checked once.
#pragma once

#include "cli/bench_outputs.h"
#include "cli/pictures.h"
#include "design/core/design_options.h"
#include "design/core/genome_check.h"
#include "design/core/records.h"
#include "design/genome_check/genome_index.h"
#include "formats/design_writers.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zelnor::cli {

struct Options {
    std::optional<std::string> path; // FILE; nothing for standard input
    std::string output;
    formats::OutputFormat format = formats::OutputFormat::Report;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    bool quiet = false;
    bool explain = false;
    ParameterTexts texts;
    PictureRequest pictures;
    BenchRequest bench; // --order-sheet, --scale, --purification (--assay-sheet: pictures)

    // VCF + reference input.
    std::string vcf;
    bool vcfGiven = false; // --vcf given, even as --vcf ""
    std::string reference;
    std::vector<std::string> regions;
    bool avoidVariants = false;
    bool maskLowercase = false; // --mask-lowercase: FASTA and VCF records
    // --mask-vcf POP: the known variants of a population masked in every VCF record, those
    // of AF at least --mask-min-af when given (formats/vcf/population_variants.h).
    std::optional<std::string> maskVcf;
    std::optional<double> maskMinAf;

    // Assay checks, conditions and ranking (see applyAssayOptions).
    DesignOptions design;
    bool checkStructure = false;         // --check-structure given
    bool noCheckStructure = false;       // --no-check-structure given
    bool distinctGiven = false;          // --distinct [N] given
    std::optional<std::string> distinct; // the text of N; nothing for the default
    bool structureWarnings = false;      // report format: one line per flagged set on stderr
    bool benchFlags = false;             // --bench-flags: the TSV's bench flag columns
    bool recommended = false;            // --recommended (see applyRecommended)
    bool relax = false;                  // --relax: a record without a set, relaxed once

    // Genome specificity (cli/genome_options.cpp): the FASTA, its rules, and its index
    // once the run has opened it.
    std::string genome;
    SpecificityRules siteRules;
    bool specificOnly = false;
    std::shared_ptr<const GenomeIndex> genomeIndex;
};

// Reads the command line into `options`. Returns the exit status when the run ends here:
// --help and --version (written to standard output) and a command line that is not valid
// (its one line on standard error); nothing when the run goes on.
std::optional<int> parseCommandLine(int argc, char** argv, Options& options);

} // namespace zelnor::cli
