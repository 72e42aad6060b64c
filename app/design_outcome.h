// What the window shows for a design run: its report, or the one warning of a refused
// input. Header-only: the window library takes the rendering as a function, and only the
// program (and the tests that render real designs) link the report.
#pragma once

#include "design/core/design.h"
#include "design/core/messages.h"
#include "design/report/results_report.h"

#include <string>

namespace zelnor::app {

struct DesignOutcome {
    enum class Kind {
        Report,  // every stage ran; text is the report, empty when no set was found
        Warning, // a checking stage refused the input; text is its one warning
    };
    Kind kind = Kind::Report;
    std::string text;
    bool operator==(const DesignOutcome&) const = default;
};

// The report rendered from a design, or its warning text.
inline DesignOutcome outcomeOf(const Design& design) {
    if (design.status == DesignStatus::Refused) {
        return {DesignOutcome::Kind::Warning, std::string(messages::warningText(design.refusal))};
    }
    return {DesignOutcome::Kind::Report, ResultsReport(design)};
}

} // namespace zelnor::app
