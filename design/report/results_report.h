// Results report: the text written into the results box.
#pragma once

#include "design/core/records.h"
#include "design/core/workspace.h"

#include <string>

namespace zelnor {

// A space (x >= 0) or a minus sign, then the magnitude with at most 15 significant
// digits, a point as decimal separator in every locale, no trailing zeros.
std::string numberText(double x);

// x rounded to one decimal (the double's exact value; an exact tie goes to the even
// digit), then numberText.
std::string roundedText(double x);

// One sixteen-line block per set of the result list, best first, CR LF line ends.
// Empty when the list is empty.
std::string ResultsReport(const DesignWorkspace& workspace, const DesignParameters& parameters);

} // namespace zelnor
