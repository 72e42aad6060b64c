// Input that cannot be read or is malformed: one line for standard error and the exit
// status that goes with it.
#pragma once

#include <stdexcept>
#include <string>

namespace zelnor::formats {

inline constexpr int exitUsageError = 64; // a command-line value cannot be used (a region, say)
inline constexpr int exitDataError = 65;  // the input is malformed (a corrupt gzip stream, say)
inline constexpr int exitNoInput = 66;    // the input cannot be read

class InputError : public std::runtime_error {
public:
    InputError(int status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

} // namespace zelnor::formats
