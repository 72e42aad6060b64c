// Writing what zelnor-cli prints: every write is checked, and a failure ends in one line
// on standard error that names what could not be written and why.
#pragma once

#include <string_view>

namespace zelnor::cli {

inline constexpr std::string_view programName = "zelnor-cli";

// Call first in main. Ignores SIGPIPE, so that a reader that has gone shows as a failed
// write (EPIPE) with its line and exit status instead of a silent death by signal. A
// standard descriptor the caller closed is taken by /dev/null opened in the other
// direction: every use of it still fails (EBADF), as it would have, and no file the
// program opens later can take its number and receive the report or the diagnostics.
void prepareStandardStreams();

// Writes all of text to fd with write(2), retrying short and interrupted writes.
// Returns 0 or the errno of the write that failed.
int writeAll(int fd, std::string_view text);

// Writes text to standard output. On failure says "zelnor-cli: cannot write <what>:
// <reason>" on standard error and returns false.
bool writeStandardOutput(std::string_view text, std::string_view what);

// Writes text to standard error as it is (a warning of the design, say).
void writeStandardError(std::string_view text);

// Says "zelnor-cli: <line>" on standard error.
void sayFailure(std::string_view line);

} // namespace zelnor::cli
