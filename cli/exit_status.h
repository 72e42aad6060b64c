// The exit statuses of zelnor-cli, documented in --help and the README.
#pragma once

namespace zelnor::cli {

enum ExitStatus : int {
    exitReport = 0,       // a report with at least one primer set
    exitNotFound = 1,     // the input was accepted but no primer set was found
    exitWarning = 2,      // a checking stage refused the input (the warning is on stderr)
    exitUsage = 64,       // the command line could not be parsed
    exitNoInput = 66,     // the sequence file or standard input could not be read
    exitSoftware = 70,    // the run could not be completed (memory exhausted, say)
    exitOutputError = 74, // standard output could not be written
};

} // namespace zelnor::cli
