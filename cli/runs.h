// The runs of zelnor-cli: a plain text, a FASTA file or a VCF on its reference, each
// through the one ordered batch into the output and the pictures asked for.
#pragma once

#include "cli/options.h"

namespace zelnor::cli {

// Designs the input of `options` and writes the output. Returns the exit status; the
// faults of the input and the output are thrown as formats::Fault, those of the
// pictures as PictureError.
int runDesigns(const Options& options);

} // namespace zelnor::cli
