// Parameter checks: the fifteen box texts become the DesignParameters record.
#pragma once

#include "design/core/records.h"
#include "design/core/request.h"
#include "design/core/stage_result.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zelnor {

// Reads a box text as a decimal number: surrounding spaces (only the space character)
// ignored, an optional sign, digits with at most one decimal point and at least one
// digit, an optional exponent ('E' or 'e', optional sign, at least one digit). No locale
// forms. Returns nothing for a text that is not numeric. A numeric text beyond the
// double range reads as +-infinity (or +-0 below it).
std::optional<double> readNumber(std::string_view text);

// The 16-bit conversion: rounded to the nearest integer, halves to even; nothing when
// the rounded value lies outside -32768..32767.
std::optional<std::int16_t> toInt16(double value);

// Runs the checks in their fixed order; the first failure gives messages::invalidRange.
// After those checks also refused with the same text: minpl below 3, minfragsize below 1,
// cip, cop or cmc of zero or below, nop above 99, any 16-bit value out of range, and a
// double box (minfracratio, maxfracratio, dtm) beyond the double range.
StageResult<DesignParameters> ParameterChecks(const ParameterTexts& texts);

// The request of a run: the texts through ParameterChecks, once, with the options.
DesignRequest checkRequest(const ParameterTexts& texts, const DesignOptions& options = {});

} // namespace zelnor
