// The interface every writer of designed records implements, and what a run hands the
// writers besides the records: its reaction conditions and its provenance.
#pragma once

#include "design/core/request.h"
#include "formats/input_record.h"

#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zelnor::formats {

class RecordWriter {
public:
    virtual ~RecordWriter() = default;
    // What comes before the first record (the TSV header line, say); may be empty.
    virtual std::string header() const = 0;
    virtual std::string record(const DesignedRecord& record) const = 0;
};

using zelnor::RunConditions;
using ProvenanceValue = std::variant<std::nullptr_t, bool, int, double, std::string>;
// What made a run's records: the program and every option that shaped them, as the run
// used them (defaults included). The front end gathers them; no writer reads a command line.
struct RunProvenance {
    std::string program;
    std::string version;
    std::vector<std::pair<std::string, ProvenanceValue>> options;
};

} // namespace zelnor::formats
