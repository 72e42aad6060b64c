/*
 * Declares the options of the genome specificity check, tests how they combine, and opens the
 * genome's index. The three functions belong in that order around the parse: declare before it,
 * apply after it, and open once apply has returned an empty message. Parsed values land directly
 * in the caller's variables, because GenomeOptions holds references. An empty genome name stands
 * for no check throughout.
 */
#include "cli/genome_options.h"

#include "cli/output.h"
#include "formats/bwa_genome_index.h"

#include <cmath>

namespace zelnor::cli {

namespace {

// The options that mean nothing without --genome.
constexpr const char* ruleOptions[] = {
    "--site-mismatches",        "--site-end-mismatches", "--site-end-length", "--max-sites",
    "--max-off-target-product", "--site-tm-margin",      "--specific-only"};

} // namespace

void addGenomeOptions(CLI::App& app, const GenomeOptions& options) {
    // The struct is const but its members are references, so the parser can still write through
    // them.
    SpecificityRules& rules = options.rules;
    app.add_option("--genome", options.genome,
                   "check every reported set against this genome (FASTA, plain or gzip): each "
                   "primer's binding sites on both strands and the off-target products they "
                   "predict, through the BWA index beside it (.amb .ann .bwt .pac .sa, as "
                   "`bwa index FASTA` writes them; built there when missing)")
        ->type_name("FASTA");
    // The search branches over every base at every mismatch: the limits keep it finite.
    app.add_option("--site-mismatches", rules.mismatches,
                   "a binding site has at most N mismatches over the whole primer")
        ->capture_default_str()
        ->check(CLI::Range(0, 6))
        ->type_name("N");
    // The range alone lets this exceed --site-mismatches; applyGenomeOptions compares the two
    // after the parse.
    app.add_option("--site-end-mismatches", rules.endMismatches,
                   "... and at most N in the primer's 3'-terminal --site-end-length bases")
        ->capture_default_str()
        ->check(CLI::Range(0, 6))
        ->type_name("N");
    app.add_option("--site-end-length", rules.endLength,
                   "the 3'-terminal bases of --site-end-mismatches")
        ->capture_default_str()
        ->check(CLI::Range(1, 30))
        ->type_name("N");
    app.add_option("--max-sites", rules.maxSites,
                   "a primer with more sites is counted, not located, and marked repetitive")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000))
        ->type_name("N");
    app.add_option("--max-off-target-product", rules.maxProduct,
                   "two facing sites at most this far apart (3' end to 3' end, product "
                   "size) make an off-target product, bases")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000))
        ->type_name("BASES");
    // A negative margin is allowed and makes the rule stricter: with annealing at 60, a margin of
    // 10 asks for a Tm of 50, a margin of -5 for 65.
    app.add_option("--site-tm-margin", rules.tmMargin,
                   "an off-target product is predicted when both its sites' duplex Tm reach "
                   "the set's annealing temperature minus this margin, degrees C")
        ->capture_default_str()
        ->check(CLI::Range(-100.0, 100.0))
        ->type_name("C");
    app.add_flag("--specific-only", options.specificOnly,
                 "report only specific sets: check the sets in rank order (of the best 99) "
                 "until nop specific ones are found");
}

std::string applyGenomeOptions(const CLI::App& app, const GenomeOptions& options) {
    if (options.genome.empty()) {
        for (const char* name : ruleOptions) {
            // Counts only what was typed, so the defaults of these rules raise no complaint. CLI11
            // throws for a name it does not know, so each entry of the list must also be declared
            // above.
            if (app.count(name) > 0) {
                return std::string(name) + " needs --genome";
            }
        }
        // An option given with an empty value would otherwise pass for an absent one, and the run
        // would go on without the check that was asked for.
        if (app.count("--genome") > 0) {
            return "--genome: the name of a FASTA file, not the empty text";
        }
        return {};
    }
    // NaN compares false with both bounds of a range, so a range test can let it through.
    if (!std::isfinite(options.rules.tmMargin)) {
        return "--site-tm-margin: a finite number";
    }
    // Compares values, whether typed or default: lowering --site-mismatches below the current end
    // limit is refused until that limit is lowered too. Equal values pass.
    if (options.rules.endMismatches > options.rules.mismatches) {
        return "--site-end-mismatches: at most --site-mismatches (" +
               std::to_string(options.rules.mismatches) + ")";
    }
    return {};
}

// Callers must expect a null pointer, which means that no genome was named.
std::shared_ptr<const GenomeIndex> openGenome(const std::string& genome, bool quiet) {
    if (genome.empty()) {
        return nullptr;
    }
    // The flag is captured by value, so the callback does not depend on this call's parameters
    // staying alive.
    return formats::BwaGenomeIndex::open(genome, [quiet](const std::string& line) {
        if (!quiet) {
            sayFailure(line);
        }
    });
}

} // namespace zelnor::cli
