/*
 * Builds a record designer from parameter texts and options; a record gets its own merged options
 * and site check before runSpecificDesign runs.
 */
#include "run/specific_designer.h"

#include "design/specificity/specific_design.h"

#include <utility>

namespace zelnor::formats {

RecordDesigner specificDesigner(const ParameterTexts& texts, const DesignOptions& options,
                                GenomeCheck check) {
    return [texts, options, check = std::move(check)](const InputRecord& record,
                                                      DesignWorkspace& scratch) {
        DesignOptions merged = options;
        // Replaces the list rather than adding to it, so an empty record list clears the batch's;
        // the captured options stay unchanged for other records.
        merged.avoidPositions = record.options.avoidPositions;
        SpecificityCheck sites(*check.index, check.genomeName, check.rules);
        SpecificDesignOptions specific;
        specific.specificOnly = check.specificOnly;
        if (record.location) {
            specific.target = GenomeLocus{record.location->chrom, record.location->offset, false};
        }
        return runSpecificDesign(record.sequence, texts, merged, scratch, sites, specific);
    };
}

} // namespace zelnor::formats
