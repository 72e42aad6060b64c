#include "formats/design_writers.h"

#include "design/core/messages.h"
#include "design/report/refusal_text.h"
#include "formats/writers/writer_factories.h"

#include <charconv>
#include <cmath>

namespace zelnor::formats {

std::unique_ptr<RecordWriter> makeWriter(OutputFormat format, InputKind kind,
                                         const std::optional<RunConditions>& conditions,
                                         const std::optional<RunProvenance>& provenance) {
    switch (format) {
    case OutputFormat::Tsv:
        return makeTsvWriter(kind, conditions, provenance);
    case OutputFormat::Json:
        return makeJsonWriter(provenance);
    case OutputFormat::Report:
        break;
    }
    return makeReportWriter();
}

std::string reasonText(const Design& design) {
    switch (design.status) {
    case DesignStatus::Designed:
        return {};
    case DesignStatus::NotFound:
        return std::string(messages::notFound);
    case DesignStatus::Refused:
        break;
    }
    std::string out(messages::warningText(design.refusal));
    const std::string detail = refusalDetailText(design.refusal, design.detail);
    if (!detail.empty()) {
        out += " (";
        out += detail;
        out += ")";
    }
    return out;
}

std::string_view statusName(DesignStatus status) {
    switch (status) {
    case DesignStatus::Designed:
        return "designed";
    case DesignStatus::NotFound:
        return "not_found";
    case DesignStatus::Refused:
        break;
    }
    return "refused";
}

std::string numberField(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

} // namespace zelnor::formats
