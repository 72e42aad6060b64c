// What went wrong with an input or an output, as its reader or writer sees it: one line
// for standard error and the kind of fault. The front end chooses what a kind means to
// its user (zelnor-cli: an exit status).
#pragma once

#include <stdexcept>
#include <string>

namespace zelnor::formats {

enum class FaultKind {
    BadValue,   // a value the caller gave cannot be used (a region, say)
    Malformed,  // the input is malformed (a corrupt gzip stream, say)
    Unreadable, // the input cannot be read (missing, a directory, a read error)
    Unwritable, // the output cannot be written (full, closed, a reader that has gone)
};

class Fault : public std::runtime_error {
public:
    Fault(FaultKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    FaultKind kind() const { return kind_; }

private:
    FaultKind kind_;
};

} // namespace zelnor::formats
