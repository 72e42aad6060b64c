// The bench options of zelnor-cli: --order-sheet with --scale and --purification, and
// --assay-sheet with --reactions (its Mg2+ and dNTP are the design's --mg and --dntp).
#pragma once

#include "cli/options.h"

namespace CLI {
class App;
}

namespace zelnor::cli {

void addBenchOptions(CLI::App& app, Options& options);

// After a successful parse: the set to order (--set), and the Mg2+ and dNTP the assay
// sheet states (those of the design when --mg or --dntp is given, its buffer's otherwise);
// with --assay-sheet the structure check, unless --no-check-structure.
void finishBenchOptions(const CLI::App& app, Options& options);

} // namespace zelnor::cli
