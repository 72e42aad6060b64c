// Reading the source text of a run: a named file or standard input, byte for byte.
//
// Every way a read can fail ends in an exit status and one line that names the file and
// the cause, so that a failing disk, a closed descriptor or exhausted memory is never
// taken for an empty or a shorter text.
#pragma once

#include <optional>
#include <string>

namespace zelnor::cli {

struct SourceRead {
    std::string text;       // every byte read; empty when the read failed
    int exitStatus = 0;     // 0 when read, exitNoInput or exitSoftware otherwise
    std::string failure;    // the stderr line without the program name, e.g.
                            // "cannot read 'x.txt': Input/output error"

    bool ok() const { return exitStatus == 0; }
};

// Reads the whole of the file at path; standard input when path is absent or "-". An
// empty path is a file name like any other (and cannot be opened).
SourceRead readSource(const std::optional<std::string>& path);

// Reads everything left on an open descriptor; name is how failures refer to it
// ("'x.txt'", "standard input").
SourceRead readDescriptor(int fd, const std::string& name);

} // namespace zelnor::cli
