/*
 * Turns one record into report text, with nothing written before the first. A record that did not
 * arrive as plain text opens with a '>' line holding its name, then gets one body: the skip
 * reason, the results report, the not-found message or the refusal reason. Callers reach the class
 * through the factory at the end, which hands over ownership.
 */
#include "design/core/messages.h"
#include "design/report/results_report.h"
#include "formats/writers/field_text.h"
#include "formats/writers/writer_factories.h"

namespace zelnor::formats {

namespace {

class ReportWriter final : public RecordWriter {
public:
    std::string header() const override { return {}; }
    std::string record(const DesignedRecord& r) const override {
        std::string out;
        if (r.kind != InputKind::PlainText) {
            out += '>';
            out += r.name;
            out += '\n';
        }
        // Tested before the design's status, so a skipped record's design is never read.
        if (r.skipped) {
            out += "Skipped: ";
            out += *r.skipped;
            out += '\n';
            return out;
        }
        switch (r.design.status) {
        case DesignStatus::Designed:
            out += ResultsReport(r.design);
            break;
        case DesignStatus::NotFound:
            out += messages::notFound;
            out += '\n';
            break;
        case DesignStatus::Refused:
            // Plain text: the warning goes to standard error and standard output stays empty.
            if (r.kind != InputKind::PlainText) {
                out += reasonText(r.design);
                out += '\n';
            }
            break;
        }
        return out;
    }
};

} // namespace

std::unique_ptr<RecordWriter> makeReportWriter() {
    return std::make_unique<ReportWriter>();
}

} // namespace zelnor::formats
