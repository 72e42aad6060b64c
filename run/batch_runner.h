// The ordered parallel batch: records are read in input order, designed on all threads
// (each with a workspace of its own, reused from record to record), and written in
// input order, with at most a few records per thread in flight so that memory stays
// bounded whatever the number of records.
#pragma once

#include "design/zelnor.h"
#include "formats/input_record.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace zelnor::formats {

// Designs one record (the reader's own refusal or skip already set is passed on
// unchanged and the designer is not called).
using RecordDesigner = std::function<Design(const InputRecord&, DesignScratch&)>;

struct BatchCounts {
    std::size_t records = 0;
    std::size_t designed = 0;
    std::size_t notFound = 0;
    std::size_t refused = 0;
    std::size_t skipped = 0; // not a design's input (VCF indels, say); never designed
};

struct BatchOptions {
    unsigned threads = 1;                    // 1 or more
    const std::atomic<bool>* stop = nullptr; // set by a signal handler: stop reading
    // Called in the designing thread once a record is designed, with its text still
    // there: the explanation to attach to the record, or nothing.
    std::function<std::optional<Explanation>(const InputRecord&, const Design&)> explain;
    // Called in the designing thread once a record is designed: its text in the output
    // format, so that formatting runs in parallel too.
    std::function<std::string(const DesignedRecord&)> format;
    // Called in input order, in the writing thread, with the record and its text.
    std::function<void(const DesignedRecord&, const std::string&)> write;
    // Called in the writing thread after each record with the counts so far.
    std::function<void(const BatchCounts&)> progress;
};

// Pulls records from `next` (nothing at the end) until it is exhausted or stop is set.
// Exceptions of any stage (a read error, a write error, memory) end the batch and are
// passed on to the caller. Returns the counts of the records written.
BatchCounts runBatch(const std::function<std::optional<InputRecord>()>& next,
                     const RecordDesigner& design, InputKind kind, const BatchOptions& options);

// The usual designer: the record's sequence through the design as the request asks
// (its checked parameters, the structure check, conditions, ranking); the record's own
// avoidPositions take the place of those of the request's options.
RecordDesigner pipelineDesigner(const DesignRequest& request);

} // namespace zelnor::formats
