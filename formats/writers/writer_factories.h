// The writer of each output format; makeWriter chooses among them.
#pragma once

#include "formats/input_record.h"
#include "formats/writers/record_writer.h"

#include <memory>
#include <optional>

namespace zelnor::formats {

// Gets neither conditions nor provenance, unlike the two data outputs below. The caller owns the
// writer it returns.
std::unique_ptr<RecordWriter> makeReportWriter();
// Of the three factories only this one is told the input kind. An empty optional means no
// conditions or provenance were given.
std::unique_ptr<RecordWriter> makeTsvWriter(InputKind kind,
                                            const std::optional<RunConditions>& conditions,
                                            const std::optional<RunProvenance>& provenance);
std::unique_ptr<RecordWriter> makeJsonWriter(const std::optional<RunConditions>& conditions,
                                             const std::optional<RunProvenance>& provenance);

} // namespace zelnor::formats
