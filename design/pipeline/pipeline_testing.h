// The hooks of the tests, benchmarks and fuzz targets: runs straight from parameter texts
// (checked here, once per call), and the text the window would show for a run. No front
// end includes this header.
#pragma once

#include "design/core/design.h"
#include "design/core/design_options.h"
#include "design/core/records.h"
#include "design/pipeline/pipeline.h"
#include "design/select/primer_set_search.h"

#include <string>
#include <string_view>

namespace zelnor {

// runDesign on texts checked for this call.
Design runDesign(std::string_view source, const ParameterTexts& texts);
Design runDesign(std::string_view source, const ParameterTexts& texts, DesignWorkspace& workspace);
Design runDesign(std::string_view source, const ParameterTexts& texts, const DesignOptions& options,
                 DesignWorkspace& workspace);
Design runDesign(std::string_view source, const ParameterTexts& texts, DesignWorkspace& workspace,
                 SetSearchFunction search);
Design runDesign(std::string_view source, const ParameterTexts& texts, const DesignOptions& options,
                 DesignWorkspace& workspace, SetSearchFunction search);
StageResult<PreparedDesign> prepareDesign(std::string_view source, const ParameterTexts& texts);

// What the window would show for a design: its report (empty when no set was found) or
// the one warning of a refused input.
struct ReportOrWarning {
    enum class Kind { Report, Warning };
    Kind kind = Kind::Report;
    std::string text;
    bool operator==(const ReportOrWarning&) const = default;
};
ReportOrWarning reportOrWarning(const Design& design);

// runDesign on texts, then reportOrWarning.
ReportOrWarning designPrimers(std::string_view source, const ParameterTexts& texts);
ReportOrWarning designPrimers(std::string_view source, const ParameterTexts& texts,
                              SetSearchFunction search);

} // namespace zelnor
