#include "design/genome_check/checked_design.h"

#include "design/pipeline/pipeline.h"
#include "design/ranking/set_ranking.h"
#include "design/select/windows.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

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

// The request with nop at the list's capacity: what the checks make of the texts with nop
// 99, without checking them again.
DesignRequest widened(const DesignRequest& request, const DesignOptions& options) {
    ParameterTexts wideTexts = request.texts();
    wideTexts.nop = std::to_string(resultCapacity);
    DesignParameters wideParameters = *request.parameters();
    wideParameters.nop = static_cast<std::int16_t>(resultCapacity);
    return DesignRequest(wideTexts, wideParameters, options);
}

bool flaggedSet(const DesignedSet& set) {
    return set.structure && set.structure->flagCount > 0;
}

// --specific-only where the structure decides the order at most by its flags (ranking Ta
// or Structure): the search's best 99 are found without the structure check, which then
// runs only on sets that can still be reported (a set of the 99 is checked in about
// 0.1 ms, most of a run). The sets, their order and every figure are those of checking
// all 99 first; flaggedSets counts the flagged sets among those reported. `run` holds the
// checks the caller's options need (the structure check for ranking Structure). The
// distinct choice is made among the specific sets: a set is left out when it is one assay
// with a set already kept.
Design specificOnlyDesign(std::string_view source, const DesignRequest& request,
                          const DesignOptions& run, DesignWorkspace& scratch,
                          SpecificityCheck& check, const SpecificDesignOptions& specific) {
    const int wanted = request.parameters()->nop;
    const bool byStructure = run.ranking == SetRanking::Structure;
    DesignOptions found = run;
    found.checkStructure = false;
    found.ranking = SetRanking::Ta;
    found.distinct = false;
    const DesignRequest wide = widened(request, found);
    Design design = runDesign(source, wide, scratch);
    if (design.status == DesignStatus::Refused) {
        return runDesign(source, request, scratch);
    }
    design.parameters.nop = static_cast<std::int16_t>(wanted);
    const bool checked = design.status == DesignStatus::Designed;
    std::vector<DesignedSet> sets = std::move(design.sets);
    std::vector<std::size_t> kept; // indices into sets, in the order reported
    // Tries set k: left out when it is one assay with a set kept before it, else kept
    // when specific.
    const auto tryToKeep = [&](std::size_t k) {
        if (run.distinct && std::any_of(kept.begin(), kept.end(), [&](std::size_t c) {
                return sameAssay(sets[c], sets[k], run.distinctBases);
            })) {
            return;
        }
        sets[k].specificity = check.check(design, sets[k], specific.target);
        if (sets[k].specificity->specific) {
            kept.push_back(k);
        }
    };
    const auto full = [&] { return static_cast<int>(kept.size()) >= wanted; };
    if (!byStructure) {
        for (std::size_t k = 0; k < sets.size() && !full(); ++k) {
            tryToKeep(k);
        }
    } else {
        // The unflagged sets first, then the flagged ones, each group in the search's
        // order: the flagged sets are only reached when the unflagged ones do not give
        // nop. The structure of sets [k, k + n) in one pass, so that the primers and pairs
        // they share are computed once.
        const std::size_t chunk = static_cast<std::size_t>(std::max(wanted, 1));
        std::size_t checkedEnd = 0;
        for (const bool flaggedPass : {false, true}) {
            for (std::size_t k = 0; k < sets.size() && !full(); ++k) {
                if (k >= checkedEnd) {
                    const std::size_t n = std::min(chunk, sets.size() - k);
                    const auto from = sets.begin() + static_cast<long>(k);
                    design.sets.assign(std::make_move_iterator(from),
                                       std::make_move_iterator(from + static_cast<long>(n)));
                    checkChosenSets(source, wide, design, run);
                    std::move(design.sets.begin(), design.sets.end(), from);
                    design.sets.clear();
                    checkedEnd = k + n;
                }
                if (flaggedSet(sets[k]) == flaggedPass) {
                    tryToKeep(k);
                }
            }
        }
    }
    for (const std::size_t k : kept) {
        design.sets.push_back(std::move(sets[k]));
    }
    if (!byStructure && run.checkStructure) {
        checkChosenSets(source, wide, design, run);
    }
    if (checked && run.checkStructure) {
        design.flaggedSets =
            static_cast<int>(std::count_if(design.sets.begin(), design.sets.end(), flaggedSet));
    }
    if (design.sets.empty()) {
        design.status = DesignStatus::NotFound;
    }
    return design;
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
    if (specific.specificOnly && options.ranking != SetRanking::Assay) {
        if (request.refusal() != nullptr) {
            return runDesign(source, request, scratch);
        }
        design = specificOnlyDesign(source, request, run, scratch, check, specific);
    } else if (specific.specificOnly) {
        // The search's best 99 (the most the result list holds) are the candidates; the
        // caller's own boxes decide whether the input is accepted and how many are kept.
        // The assay score of every one of them needs its structure and bench flags.
        if (request.refusal() != nullptr) {
            return runDesign(source, request, scratch);
        }
        const int wanted = request.parameters()->nop;
        // The distinct choice is made among the specific sets, below: made first, it could
        // keep a set that is not specific and leave out its specific near-copy.
        DesignOptions found = run;
        found.distinct = false;
        design = runDesign(source, widened(request, found), scratch);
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
    if (specific.specificOnly && options.avoidFlags && design.status == DesignStatus::NotFound) {
        // None of the sets without a flag is specific: the specific sets of the run without
        // avoidFlags, flagged as they are, so that the option costs no record its design.
        DesignOptions flagged = options;
        flagged.avoidFlags = false;
        return runSpecificDesign(source, request.withOptions(flagged), scratch, check, specific);
    }
    renumber(design.sets);
    recountFlaggedSets(design);
    if (!options.checkStructure) {
        dropRankingOnlyChecks(design, byStructure);
    }
    return design;
}

} // namespace zelnor
