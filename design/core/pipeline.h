// The whole design: a source text and the fifteen parameter texts in, a report text or
// one warning text out. No I/O, no global state; the output depends only on the input.
#pragma once

#include "design/core/records.h"
#include "design/core/stage_result.h"
#include "design/core/workspace.h"
#include "design/select/primer_set_search.h"

#include <string>
#include <string_view>

namespace zelnor {

struct DesignOutcome {
    enum class Kind {
        Report,  // every stage ran; text is the report, empty when no set was found
        Warning, // a checking stage refused the input; text is its one warning
    };
    Kind kind = Kind::Report;
    std::string text;
    bool operator==(const DesignOutcome&) const = default;
};

// A run up to the set search: the accepted parameters and the workspace with its primer
// and product tables filled.
struct PreparedDesign {
    DesignParameters parameters;
    DesignWorkspace workspace;
};

// Runs the three checking stages and then every stage up to and including Tm matching;
// the warning of the first checking stage that refuses the input, or the prepared design.
StageResult<PreparedDesign> prepareDesign(std::string_view source, const ParameterTexts& texts);

// Runs the stages in their fixed order: scan, parameter checks, flank extraction,
// allele-specific ends, inner primers, outer primers, primer Tm tables, Tm matching,
// primer set search, results report.
DesignOutcome designPrimers(std::string_view source, const ParameterTexts& texts);

// The same with another set search in place of PrimerSetSearch (benchmarks and tests
// compare the production search with the exhaustive reference this way).
DesignOutcome designPrimers(std::string_view source, const ParameterTexts& texts,
                            SetSearchFunction search);

} // namespace zelnor
