// The genome specificity options of zelnor-cli: --genome and the rules of a binding site
// and an off-target product, --specific-only; and opening the genome's index for a run.
#pragma once

#include "design/core/genome_check.h"
#include "design/genome_check/genome_index.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

namespace zelnor::cli {

// What the options read into (the genome's fields of cli::Options).
struct GenomeOptions {
    std::string& genome;
    SpecificityRules& rules;
    bool& specificOnly;
};

void addGenomeOptions(CLI::App& app, const GenomeOptions& options);

// The checks the options need beyond their ranges. Returns a usage message, or empty.
std::string applyGenomeOptions(const CLI::App& app, const GenomeOptions& options);

// The index of --genome, read (built first when it is missing, its progress lines on
// standard error unless quiet); nothing without --genome. The index's faults are thrown
// as formats::Fault.
std::shared_ptr<const GenomeIndex> openGenome(const std::string& genome, bool quiet);

} // namespace zelnor::cli
