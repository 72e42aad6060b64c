/*
 * Builds the record designer of a genome-checked batch: the closure holds its own request and
 * check, turns a record's location into a target locus, and leaves the search to
 * runSpecificDesign.
 */
#include "run/checked_designer.h"

#include "design/core/workspace.h"
#include "design/genome_check/checked_design.h"

#include <utility>

namespace zelnor::formats {

RecordDesigner specificDesigner(const DesignRequest& request, GenomeCheck check) {
    return [request, check = std::move(check)](const InputRecord& record, DesignScratch& scratch) {
        // Local to the call, as several threads may run this closure at once.
        SpecificityCheck sites(*check.index, check.genomeName, check.rules);
        SpecificDesignOptions specific;
        specific.specificOnly = check.specificOnly;
        if (record.location) {
            specific.target = GenomeLocus{record.location->chrom, record.location->offset, false};
        }
        return runSpecificDesign(record.sequence, request.withRecordPositions(record.options),
                                 scratch.workspace(), sites, specific);
    };
}

} // namespace zelnor::formats
