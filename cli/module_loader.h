// The modules zelnor-cli loads on demand (the pictures, the .xlsx workbook), so that the
// libraries they need are not loaded at every start.
#pragma once

#include <string>

namespace zelnor::cli {

// The symbol `symbol` of the module at `relativePath` from the running program's folder
// (the module stays loaded until the program ends). Null where the module cannot be
// loaded or lacks the symbol, with `error` saying which ("<what>: <the loader's reason>").
void* moduleSymbol(const std::string& relativePath, const char* symbol, const std::string& what,
                   std::string& error);

} // namespace zelnor::cli
