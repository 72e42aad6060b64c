// The whole design: a source text and the fifteen parameter texts in, a report text or
// one warning text out. No I/O, no global state; the output depends only on the input.
#pragma once

#include "design/core/records.h"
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

// Runs the stages in their fixed order: scan, parameter checks, flank extraction,
// allele-specific ends, inner primers, outer primers, primer Tm tables, Tm matching,
// primer set search, results report.
DesignOutcome designPrimers(std::string_view source, const ParameterTexts& texts);

// The same with another set search in place of PrimerSetSearch (benchmarks and tests
// compare the production search with the exhaustive reference this way).
DesignOutcome designPrimers(std::string_view source, const ParameterTexts& texts,
                            SetSearchFunction search);

} // namespace zelnor
