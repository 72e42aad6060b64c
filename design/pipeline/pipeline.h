// The whole design: a source text and a checked request in, the structured result out.
// No I/O, no global state; the output depends only on the input. Front ends reach it
// through design/zelnor.h; the analyses and the tests through this header.
#pragma once

#include "design/core/design.h"
#include "design/core/design_options.h"
#include "design/core/records.h"
#include "design/core/request.h"
#include "design/core/stage_result.h"
#include "design/core/workspace.h"
#include "design/select/primer_set_search.h"

#include <optional>
#include <string_view>

namespace zelnor {

class TemplateModels; // design/assay/assay_checks.h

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

// Runs the three checking stages (the sequence scan, then the request's parameter
// warning if it has one, then flank extraction) and then every stage up to and
// including Tm matching; the warning of the first checking stage that refuses the input,
// or the prepared design. When no set can exist once the inner primers have their Tm
// (setsPossible), the outer primer lists and the product tables are left empty.
StageResult<PreparedDesign> prepareDesign(std::string_view source, const DesignRequest& request);

// Runs the stages in their fixed order: scan, parameter checks (their result taken from
// the request), flank extraction, allele-specific ends, inner primers, outer primers,
// primer Tm tables, Tm matching, primer set search, design assembly, in the caller's
// workspace (a batch keeps one per thread so that the tables' capacity is reused from one
// record to the next; its content on entry does not matter). A refused input gives
// status Refused with its kind and detail.
//
// With the options: the structure check (AssayChecks) runs on the assembled sets when
// options.checkStructure asks for it or the ranking needs it, then the sets are ordered
// and chosen (RankSets); a structure computed only for the ranking is not kept. Known
// variant positions that no primer may cover are taken out of the candidate primers after
// the primer stages and before the Tm tables, so the sets found are the best ones clear of
// them. Default options give exactly the window's run.
Design runDesign(std::string_view source, const DesignRequest& request, DesignWorkspace& workspace);

// runDesign with another set search in place of PrimerSetSearch (the tests and the
// benchmarks compare the production search with the exhaustive one this way; the run
// above is this one with PrimerSetSearch).
Design runDesign(std::string_view source, const DesignRequest& request, DesignWorkspace& workspace,
                 SetSearchFunction search);

// The same keeping the structure check's template duplex models in `models`, for a caller
// that runs record after record (one per thread, like the workspace).
Design runDesign(std::string_view source, const DesignRequest& request, DesignWorkspace& workspace,
                 SetSearchFunction search, TemplateModels& models);

// The count of flagged sets, when the design keeps one, made again over the sets it holds:
// the structure check counts the sets the search found, and the distinct choice or the
// genome check may leave some of them out afterwards.
void recountFlaggedSets(Design& design);

// The checks runDesign runs on the assembled sets (the structure check and the template
// Tms; the bench flags when options.checkStructure asks for them or the ranking is Assay),
// run instead on the sets a caller has chosen: `design` is a run of `source` under
// `request` made without them, its sets narrowed down by the caller. flaggedSets then
// counts the flagged sets among these. Nothing happens to a design without sets.
void checkChosenSets(std::string_view source, const DesignRequest& request, Design& design,
                     const DesignOptions& options);

// Takes out of a design's sets what was worked out only to rank them, when the caller did
// not ask for the structure check: the structures, the bench flags and the template Tms,
// and the count of flagged sets unless the ranking by structure reports it.
void dropRankingOnlyChecks(Design& design, bool keepFlaggedCount);

} // namespace zelnor
