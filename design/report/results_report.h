// Results report: the text written into the results box.
#pragma once

#include "design/core/design.h"
#include "design/core/records.h"
#include "design/core/workspace.h"

#include <string>
#include <vector>

namespace zelnor {

// A space (x >= 0) or a minus sign, then the magnitude with at most 15 significant
// digits, a point as decimal separator in every locale, no trailing zeros.
std::string numberText(double x);

// x rounded to one decimal (the double's exact value; an exact tie goes to the even
// digit), then numberText.
std::string roundedText(double x);

// One sixteen-line block per set, in the given order, CR LF line ends. Empty when there
// is no set.
std::string ResultsReport(const std::vector<DesignedSet>& sets);

// The report of a design: its sets, best first (empty when nothing was found or the
// input was refused).
std::string ResultsReport(const Design& design);

// The report of the result list of a filled workspace, at most nop sets.
std::string ResultsReport(const DesignWorkspace& workspace, const DesignParameters& parameters);

} // namespace zelnor
