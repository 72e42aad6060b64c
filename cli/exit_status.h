// The exit statuses of zelnor-cli, documented in --help and the README.
#pragma once

#include "formats/fault.h"

namespace zelnor::cli {

enum ExitStatus : int {
    exitReport = 0,       // a report with at least one primer set
    exitNotFound = 1,     // the input was accepted but no primer set was found
    exitWarning = 2,      // a checking stage refused the input (the warning is on stderr)
    exitUsage = 64,       // the command line could not be parsed
    exitDataError = 65,   // the input is malformed
    exitNoInput = 66,     // the sequence file or standard input could not be read
    exitSoftware = 70,    // the run could not be completed (memory exhausted, say)
    exitOutputError = 74, // standard output could not be written
};

// The exit status of a fault of the input or the output.
constexpr int exitStatusOf(formats::FaultKind kind) {
    switch (kind) {
    case formats::FaultKind::BadValue:
        return exitUsage;
    case formats::FaultKind::Malformed:
        return exitDataError;
    case formats::FaultKind::Unreadable:
        return exitNoInput;
    case formats::FaultKind::Unwritable:
        return exitOutputError;
    }
    return exitSoftware;
}

} // namespace zelnor::cli
