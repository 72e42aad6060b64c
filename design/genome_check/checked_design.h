// A design run whose sets are checked against a genome: the specificity of each reported
// set, the ranking that puts specific sets first, and the run that reports specific sets
// only.
#pragma once

#include "design/core/design.h"
#include "design/core/design_options.h"
#include "design/core/records.h"
#include "design/core/request.h"
#include "design/core/workspace.h"
#include "design/genome_check/genome_check.h"

#include <optional>
#include <string_view>

namespace zelnor {

struct SpecificDesignOptions {
    // Keep checking sets in rank order (out of the search's best 99) until nop specific
    // ones are found, and report only those.
    bool specificOnly = false;
    std::optional<GenomeLocus> target; // the record's known locus (VCF), else found
};

// runDesign as the request asks, then every reported set's specificity. With ranking
// Structure the sets that are specific and without a structure flag come first, each
// group in its order so far. With ranking Assay the sets are ranked (RankSets) once their
// specificity is known, so that a set's not_specific part counts in its score. The ranks
// are renumbered.
Design runSpecificDesign(std::string_view source, const DesignRequest& request,
                         DesignWorkspace& scratch, SpecificityCheck& check,
                         const SpecificDesignOptions& specific);

} // namespace zelnor
