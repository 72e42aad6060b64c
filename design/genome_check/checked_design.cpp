#include "design/genome_check/checked_design.h"

#include "design/pipeline/pipeline.h"
#include "design/ranking/set_ranking.h"
#include "design/select/windows.h"

#include <algorithm>
#include <string>

namespace zelnor {

namespace {

bool clean(const DesignedSet& set) {
    const bool flagged = set.structure && set.structure->flagCount > 0;
    return !flagged && set.specificity && set.specificity->specific;
}

// Whether the distinct choice leaves a set out: it is one assay with a set kept before it.
bool oneAssayWithKept(const std::vector<DesignedSet>& kept, const DesignedSet& set,
                      const DesignOptions& options) {
    return options.distinct && std::any_of(kept.begin(), kept.end(), [&](const DesignedSet& k) {
               return sameAssay(k, set, options.distinctBases);
           });
}

void renumber(std::vector<DesignedSet>& sets) {
    for (std::size_t r = 0; r < sets.size(); ++r) {
        sets[r].rank = static_cast<int>(r + 1);
    }
}

} // namespace

Design runSpecificDesign(std::string_view source, const DesignRequest& request,
                         DesignWorkspace& scratch, SpecificityCheck& check,
                         const SpecificDesignOptions& specific) {
    const DesignOptions& options = request.options();
    // The ranking needs the structure flags even when the caller does not show them.
    DesignOptions run = options;
    const bool byStructure = options.ranking == SetRanking::Structure;
    run.checkStructure = options.checkStructure || byStructure;

    Design design;
    if (specific.specificOnly) {
        // The search's best 99 (the most the result list holds) are the candidates; the
        // caller's own boxes decide whether the input is accepted and how many are kept.
        if (request.refusal() != nullptr) {
            return runDesign(source, request, scratch);
        }
        const int wanted = request.parameters()->nop;
        // The accepted parameters with nop at the list's capacity: what the checks make of
        // the texts with nop 99, without checking them again.
        ParameterTexts wideTexts = request.texts();
        wideTexts.nop = std::to_string(resultCapacity);
        DesignParameters wideParameters = *request.parameters();
        wideParameters.nop = static_cast<std::int16_t>(resultCapacity);
        // The distinct choice is made among the specific sets, below: made first, it could
        // keep a set that is not specific and leave out its specific near-copy.
        DesignOptions found = run;
        found.distinct = false;
        design = runDesign(source, DesignRequest(wideTexts, wideParameters, found), scratch);
        if (design.status == DesignStatus::Refused) {
            return runDesign(source, request, scratch);
        }
        design.parameters.nop = static_cast<std::int16_t>(wanted);
        std::vector<DesignedSet> kept;
        for (DesignedSet& set : design.sets) {
            if (static_cast<int>(kept.size()) >= wanted) {
                break;
            }
            if (oneAssayWithKept(kept, set, options)) {
                continue; // left out whatever its specificity: no need to search for it
            }
            set.specificity = check.check(design, set, specific.target);
            if (set.specificity->specific) {
                kept.push_back(std::move(set));
            }
        }
        design.sets = std::move(kept);
        if (design.sets.empty()) {
            design.status = DesignStatus::NotFound;
        }
    } else if (options.ranking == SetRanking::Assay) {
        // The assay score counts the specificity, known only once the sets are found: the
        // search's sets in their order (with the structure and bench flags the score reads),
        // then their specificity, then the assay ranking and the distinct choice over them.
        DesignOptions found = run;
        found.ranking = SetRanking::Ta;
        found.distinct = false;
        found.checkStructure = true;
        design = runDesign(source, request.withOptions(found), scratch);
        check.checkSets(design, specific.target);
        RankSets(design.sets, options);
    } else {
        // Ranked by structure, the sets that are clean (specific too) come first: the
        // distinct choice waits for that order, so that a clean set is not left out as the
        // near-copy of one that turns out not to be specific.
        DesignOptions found = run;
        found.distinct = run.distinct && !byStructure;
        design = runDesign(source, request.withOptions(found), scratch);
        check.checkSets(design, specific.target);
        if (byStructure) {
            std::stable_partition(design.sets.begin(), design.sets.end(), clean);
            if (options.distinct) {
                std::vector<DesignedSet> kept;
                for (DesignedSet& set : design.sets) {
                    if (!oneAssayWithKept(kept, set, options)) {
                        kept.push_back(std::move(set));
                    }
                }
                design.sets = std::move(kept);
            }
        }
    }
    if (byStructure && specific.specificOnly) {
        std::stable_partition(design.sets.begin(), design.sets.end(), clean);
    }
    renumber(design.sets);
    recountFlaggedSets(design);
    if (!options.checkStructure) {
        dropRankingOnlyChecks(design, byStructure);
    }
    return design;
}

} // namespace zelnor
