// Where the output goes: standard output, or a file written atomically (a temporary
// file in the same folder, renamed over the target only when the whole output is
// written, so that a failed or interrupted run leaves no half file). A target that
// exists and is not a regular file (a device such as /dev/stdout, a named pipe) is
// written in place; a folder is refused. A symbolic link is followed: the file it
// names is replaced and the link stays.
#pragma once

#include "formats/fault.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zelnor::formats {

class OutputSink {
public:
    // path empty or "-": standard output, called `what` in messages ("the report").
    // Otherwise creates the temporary file; throws Fault (Unwritable) when it cannot.
    OutputSink(const std::string& path, std::string what);
    ~OutputSink(); // removes the temporary file unless committed
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    // Throws Fault (Unwritable: "cannot write <target>: <reason>").
    void write(std::string_view text);
    // Flushes and, for a file, renames it into place. Throws Fault (Unwritable).
    void commit();

    const std::string& displayName() const { return displayName_; }
    // The temporary file being written, or empty for standard output.
    const std::string& temporaryPath() const { return temporary_; }

private:
    int fd_ = 1;
    std::string path_;
    std::string temporary_;
    std::string displayName_;
    bool committed_ = false;
    bool direct_ = false; // fd_ is the target itself, opened here
};

} // namespace zelnor::formats
