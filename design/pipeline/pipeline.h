// The whole design: a source text and the fifteen parameter texts in, the structured
// result out (and from it the window's report or its one warning). No I/O, no global
// state; the output depends only on the input.
#pragma once

#include "design/core/design.h"
#include "design/core/design_options.h"
#include "design/core/records.h"
#include "design/core/stage_result.h"
#include "design/core/workspace.h"
#include "design/select/primer_set_search.h"

#include <optional>
#include <string>
#include <string_view>

namespace zelnor {

// What the window shows for a run: the report (empty when no set was found) or the one
// warning of a refused input.
struct DesignOutcome {
    enum class Kind {
        Report,  // every stage ran; text is the report, empty when no set was found
        Warning, // a checking stage refused the input; text is its one warning
    };
    Kind kind = Kind::Report;
    std::string text;
    bool operator==(const DesignOutcome&) const = default;
};

// A run up to the set search: the scan, the accepted parameters, the flanks and the
// workspace with its primer and product tables filled.
struct PreparedDesign {
    SequenceScan scan;
    DesignParameters parameters;
    SnpFlanks flanks;
    DesignWorkspace workspace;
    // The [Na+] of the product Tm when it is not cmc (see productMonovalentMilliMolar).
    std::optional<double> productMonovalentMilliMolar{};
};

// The [Na+] the product Tm (and so the annealing temperature) takes, mM: with Mg2+ in the
// options, the monovalent equivalent of cmc, Mg2+ and dNTP (von Ahsen et al. 2001,
// [Na+]eq = [Na+] + 120 sqrt([Mg2+] - [dNTP])); without, nothing (cmc itself, as the
// window computes it).
std::optional<double> productMonovalentMilliMolar(const DesignParameters& parameters,
                                                  const DesignOptions& options);

// Runs the three checking stages and then every stage up to and including Tm matching;
// the warning of the first checking stage that refuses the input, or the prepared design.
// When no set can exist once the inner primers have their Tm (setsPossible), the outer
// primer lists and the product tables are left empty.
StageResult<PreparedDesign> prepareDesign(std::string_view source, const ParameterTexts& texts);

// Runs the stages in their fixed order: scan, parameter checks, flank extraction,
// allele-specific ends, inner primers, outer primers, primer Tm tables, Tm matching,
// primer set search, design assembly. A refused input gives status Refused with its kind
// and detail.
Design runDesign(std::string_view source, const ParameterTexts& texts);

// The same, working in a caller's workspace: a batch keeps one per thread so that the
// tables' capacity is reused from one record to the next. The workspace's content on
// entry does not matter; on return it holds this run's tables.
Design runDesign(std::string_view source, const ParameterTexts& texts, DesignWorkspace& scratch);

// The same with options. The structure check (AssayChecks) runs on the assembled sets
// when options.checkStructure asks for it or the ranking needs it, then the sets are
// ordered and chosen (RankSets); a structure computed only for the ranking is not kept.
// Known variant positions that no primer may cover are taken out
// of the candidate primers after the primer stages and before the Tm tables, so the sets
// found are the best ones clear of them. Default options give exactly the run above.
Design runDesign(std::string_view source, const ParameterTexts& texts, const DesignOptions& options,
                 DesignWorkspace& scratch);

// The same with another set search in place of PrimerSetSearch (tests and benchmarks
// compare the production search with the exhaustive one this way).
Design runDesign(std::string_view source, const ParameterTexts& texts, DesignWorkspace& scratch,
                 SetSearchFunction search);
Design runDesign(std::string_view source, const ParameterTexts& texts, const DesignOptions& options,
                 DesignWorkspace& scratch, SetSearchFunction search);

// What the window shows for a design: the report rendered from it, or its warning text.
DesignOutcome outcomeOf(const Design& design);

// runDesign, then outcomeOf.
DesignOutcome designPrimers(std::string_view source, const ParameterTexts& texts);
DesignOutcome designPrimers(std::string_view source, const ParameterTexts& texts,
                            SetSearchFunction search);

} // namespace zelnor
