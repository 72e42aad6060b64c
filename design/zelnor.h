// Zelnor: tetra-primer ARMS-PCR primer sets for a SNP. The one header a front end (the
// command line, the window, a batch runner) includes.
//
// A run makes one DesignRequest from the fifteen parameter box texts and its options
// (the texts are checked there, once), keeps one DesignScratch per thread, and designs
// each record with runDesign. The engine does no I/O and keeps no global state: the
// result depends only on the source text and the request.
//
//     const zelnor::DesignRequest request = zelnor::checkRequest(texts, options);
//     zelnor::DesignScratch scratch;
//     for (const std::string& source : records)
//         use(zelnor::runDesign(source, request, scratch));
#pragma once

// The result of a run (Design: its status, the SNP, the sets with their primers,
// products, gel bands and structure figures, or why it was refused), in coordinates
// among the record's letters.
#include "design/core/design.h"
// DesignOptions: what a caller may ask beyond the boxes (the structure check and its
// limits, Mg2+ and dNTP, matched outer primers, the ranking, known variants to avoid).
#include "design/core/design_options.h"
// ParameterTexts (the boxes as typed) and DesignParameters (the accepted values).
#include "design/core/records.h"
// DesignRequest: the texts, their check and the options; its flank length and the
// reaction conditions the data outputs print. RunConditions: those conditions.
#include "design/core/request.h"
// Explanation and ExplainOptions: why a run found what it found (the funnel of its
// filters) and, when it found nothing, the smallest change of a window box that helps;
// explainDesign(source, request), explainText, explainSummary.
#include "design/explain/explanation.h"
// checkRequest(texts, options): the parameter checks, once per run.
#include "design/input/parameter_checks.h"
// DesignScratch: the tables of a run, one per thread, reused from record to record.
#include "design/pipeline/scratch.h"

#include <string_view>

namespace zelnor {

// Designs the one SNP of `source` (a plain text: bases, the SNP's IUPAC code, digits,
// spaces and line breaks) as `request` asks. A refused input gives status Refused: the
// sequence's warning first, then the parameters', then the flanks'.
Design runDesign(std::string_view source, const DesignRequest& request, DesignScratch& scratch);

} // namespace zelnor
