// zelnor-cli: the design pipeline behind a command line, for one sequence or a batch.
//
// Plain text is read byte for byte from FILE (or standard input) exactly as if it were
// pasted into the window's sequence box; a FASTA file (first non-blank character '>',
// plain or gzip-compressed) gives one design per record. Each parameter option takes
// its box text verbatim. Data goes to standard output or -o FILE, diagnostics to
// standard error.

#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/pictures.h"
#include "cli/runs.h"
#include "formats/fault.h"

#include <exception>
#include <htslib/hts_log.h>
#include <new>
#include <optional>
#include <string>

namespace {

using namespace zelnor::cli;
namespace formats = zelnor::formats;

int run(int argc, char** argv) {
    Options options;
    if (const std::optional<int> ended = parseCommandLine(argc, argv, options)) {
        return *ended;
    }
    try {
        return runDesigns(options);
    } catch (const PictureError& failure) {
        sayFailure(failure.what());
        return failure.status();
    } catch (const formats::Fault& failure) {
        sayFailure(failure.what());
        return exitStatusOf(failure.kind());
    }
}

} // namespace

int main(int argc, char** argv) {
    prepareStandardStreams();
    installInterruptHandlers();
    // htslib's own messages would make a second line; its failures reach us as errors.
    hts_set_log_level(HTS_LOG_OFF);
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        sayFailure("out of memory");
    } catch (const std::exception& failure) {
        sayFailure(std::string("the run could not be completed (") + failure.what() + ")");
    }
    return exitSoftware;
}
