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
#include "cli/workbook.h"
#include "formats/fault.h"

#include <exception>
#include <htslib/hts_log.h>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using namespace zelnor::cli;
namespace formats = zelnor::formats;

// The run's status and, when it failed, the line that says why (said once the end is
// claimed).
struct Outcome {
    int status = exitSoftware;
    std::string failure;
};

Outcome run(int argc, char** argv) {
    Options options;
    if (const std::optional<int> ended = parseCommandLine(argc, argv, options)) {
        return {*ended, {}};
    }
    try {
        return {runDesigns(options), {}};
    } catch (const PictureError& failure) {
        return {failure.status(), failure.what()};
    } catch (const formats::Fault& failure) {
        return {exitStatusOf(failure.kind()), failure.what()};
    } catch (const WorkbookUnavailable& failure) {
        return {exitSoftware, failure.what()};
    }
}

} // namespace

int main(int argc, char** argv) {
    prepareStandardStreams();
    installInterruptHandlers();
    // htslib's own messages would make a second line; its failures reach us as errors.
    hts_set_log_level(HTS_LOG_OFF);
    Outcome outcome;
    try {
        outcome = run(argc, argv);
    } catch (const std::bad_alloc&) {
        outcome.failure = "out of memory";
    } catch (const std::exception& failure) {
        // A thread of the pool that could not be started, say.
        outcome.failure = std::string("the run could not be completed (") + failure.what() + ")";
    }
    claimTheEnd(outcome.status);
    if (outcome.failure.empty()) {
        return outcome.status;
    }
    sayFailure(outcome.failure);
    // A run that failed may leave threads of the pool at work (one starting another, say);
    // the destructors of exit would pull their objects from under them. Everything the
    // run wrote went out with write(2), and its temporary files went with the unwinding.
    ::_exit(outcome.status);
}
