/*
 * Maps an output format to a new writer owned by the caller; only the tsv factory also receives
 * the input kind.
 */
#include "formats/design_writers.h"

#include "formats/writers/writer_factories.h"

namespace zelnor::formats {

std::unique_ptr<RecordWriter> makeWriter(OutputFormat format, InputKind kind,
                                         const std::optional<RunConditions>& conditions,
                                         const std::optional<RunProvenance>& provenance) {
    switch (format) {
    case OutputFormat::Tsv:
        return makeTsvWriter(kind, conditions, provenance);
    case OutputFormat::Json:
        return makeJsonWriter(conditions, provenance);
    // Breaks to the final return, so every path returns a writer; conditions and provenance are
    // dropped here.
    case OutputFormat::Report:
        break;
    }
    return makeReportWriter();
}

} // namespace zelnor::formats
