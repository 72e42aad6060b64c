// How zelnor-cli ends when it is interrupted: the temporary file of -o removed, one line
// on standard error and exit status 130.
#pragma once

#include <string>

namespace zelnor::cli {

// Call once in main, before any output is opened.
void installInterruptHandlers();

// The temporary file the handler removes (empty: none).
void removeOnInterrupt(const std::string& path);

} // namespace zelnor::cli
