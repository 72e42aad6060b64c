// The provenance of a run's data outputs: the program and every option that shaped the
// records, as the run used them (after --recommended and the format's defaults).
#pragma once

#include "cli/options.h"
#include "formats/design_writers.h"

namespace zelnor::cli {

// The options are named as on the command line without "--", '-' as '_'; what only
// selects records or places output (--region, --threads, -o, the input's name, the
// pictures) is left out, so that the parts of a split run carry the whole run's.
formats::RunProvenance runProvenance(const Options& options);

} // namespace zelnor::cli
