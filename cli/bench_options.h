// The bench options of zelnor-cli: --order-sheet with --scale and --purification, and
// --assay-sheet with --reactions (its Mg2+ and dNTP are the design's --mg and --dntp).
#pragma once

#include "cli/bench_outputs.h"
#include "cli/pictures.h"
#include "design/core/design_options.h"

namespace CLI {
class App;
}

namespace zelnor::cli {

// --order-sheet, --scale and --purification into `bench`; --assay-sheet and --reactions
// into `pictures` (the picture writer draws the sheet).
void addBenchOptions(CLI::App& app, BenchRequest& bench, PictureRequest& pictures);

// After a successful parse: the set to order (--set), and the Mg2+ and dNTP the assay
// sheet states (those of the design when --mg or --dntp is given, its buffer's otherwise);
// with --assay-sheet the structure check, unless `noCheckStructure`.
void finishBenchOptions(const CLI::App& app, BenchRequest& bench, PictureRequest& pictures,
                        DesignOptions& design, bool noCheckStructure);

} // namespace zelnor::cli
