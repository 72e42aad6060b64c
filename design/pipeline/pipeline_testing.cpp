/*
 * Each overload packs its texts, and options if given, into a request through checkRequest and
 * hands it to the pipeline, whose result reportOrWarning turns into text. A parameter refusal
 * travels inside the request, so a warning from the sequence scan still comes first.
 */
#include "design/pipeline/pipeline_testing.h"

#include "design/core/messages.h"
#include "design/input/parameter_checks.h"
#include "design/report/results_report.h"

#include <string>

namespace zelnor {

Design runDesign(std::string_view source, const ParameterTexts& texts) {
    // A new workspace has no known outer inputs, so the outer primer tables are never reused
    // between calls.
    DesignWorkspace workspace;
    return runDesign(source, checkRequest(texts), workspace);
}

Design runDesign(std::string_view source, const ParameterTexts& texts, DesignWorkspace& workspace) {
    return runDesign(source, checkRequest(texts), workspace);
}

Design runDesign(std::string_view source, const ParameterTexts& texts, const DesignOptions& options,
                 DesignWorkspace& workspace) {
    return runDesign(source, checkRequest(texts, options), workspace);
}

Design runDesign(std::string_view source, const ParameterTexts& texts, DesignWorkspace& workspace,
                 SetSearchFunction search) {
    return runDesign(source, checkRequest(texts), workspace, search);
}

// With options.avoidFlags, `search` runs only for an orientation where the flag-free search leaves
// no result.
Design runDesign(std::string_view source, const ParameterTexts& texts, const DesignOptions& options,
                 DesignWorkspace& workspace, SetSearchFunction search) {
    return runDesign(source, checkRequest(texts, options), workspace, search);
}

StageResult<PreparedDesign> prepareDesign(std::string_view source, const ParameterTexts& texts) {
    return prepareDesign(source, checkRequest(texts));
}

// Only Refused gives a warning, and its text comes from the kind alone: design.detail is left out.
// A design without sets still goes through ResultsReport.
ReportOrWarning reportOrWarning(const Design& design) {
    if (design.status == DesignStatus::Refused) {
        return {ReportOrWarning::Kind::Warning, std::string(messages::warningText(design.refusal))};
    }
    return {ReportOrWarning::Kind::Report, ResultsReport(design)};
}

ReportOrWarning designPrimers(std::string_view source, const ParameterTexts& texts) {
    return reportOrWarning(runDesign(source, texts));
}

ReportOrWarning designPrimers(std::string_view source, const ParameterTexts& texts,
                              SetSearchFunction search) {
    DesignWorkspace workspace;
    return reportOrWarning(runDesign(source, texts, workspace, search));
}

} // namespace zelnor
