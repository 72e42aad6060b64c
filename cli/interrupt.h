// How zelnor-cli ends when it is interrupted or cannot go on: every temporary file of an
// output being written (-o, a picture, a sheet) removed, one line on standard error and
// the documented exit status.
#pragma once

#include "formats/output_sink.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zelnor::cli {

// Call once in main, before any output is opened: Ctrl-C, SIGTERM and SIGHUP end the run with
// status 130, SIGQUIT as that signal does, each without a temporary file; and an exception that no
// one catches (on any thread, in a destructor) ends it with one line and status 70
// instead of an abort.
void installInterruptHandlers();

// Called by main once the run has returned or thrown, before it says why it failed (if it
// did): from then on an exception no one catches on another thread ends the process with
// `status` and without a second line; if such an exception came first, the run's thread
// waits here for it to end the process.
void claimTheEnd(int status);

// An output file written whole or not at all (an OutputSink), whose temporary file the
// handlers remove from the moment it is created until it is renamed into place or
// removed. Standard output and a device, written in place, have no temporary file.
class InterruptSafeOutput {
public:
    // Throws formats::Fault (Unwritable) as OutputSink does.
    InterruptSafeOutput(const std::string& path, std::string what);
    ~InterruptSafeOutput();
    InterruptSafeOutput(const InterruptSafeOutput&) = delete;
    InterruptSafeOutput& operator=(const InterruptSafeOutput&) = delete;

    void write(std::string_view text) { sink_->write(text); }
    void commit();
    const std::string& displayName() const { return sink_->displayName(); }

private:
    std::unique_ptr<formats::OutputSink> sink_;
    int slot_ = -1; // the handlers' record of the temporary file, or -1
};

// Writes a whole file of `bytes` (a picture, a sheet) as -o is written. Returns empty, or
// the one line that says why it could not be written.
std::string writeWholeFile(const std::string& path, std::string_view bytes);

} // namespace zelnor::cli
