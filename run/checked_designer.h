// The designer of a batch whose sets are checked against a genome: each record's design,
// then its sets' specificity, a VCF record's locus taken from its place on the reference.
#pragma once

#include "design/core/genome_check.h"
#include "design/genome_check/genome_index.h"
#include "run/batch_runner.h"

#include <memory>
#include <string>

namespace zelnor::formats {

struct GenomeCheck {
    std::shared_ptr<const GenomeIndex> index; // shared read-only by every thread
    std::string genomeName;                   // as the user named it
    SpecificityRules rules;
    bool specificOnly = false; // report only specific sets (see runSpecificDesign)
};

// pipelineDesigner(request), each design's sets checked against check's genome. A
// record with a place on a genome (VCF) is looked for there; other records are found
// from their primers' sites. Each call keeps its own site cache.
RecordDesigner specificDesigner(const DesignRequest& request, GenomeCheck check);

} // namespace zelnor::formats
