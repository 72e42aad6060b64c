#include "cli/interrupt.h"

#include "cli/exit_status.h"
#include "cli/output.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <pthread.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace zelnor::cli {

namespace {

// The temporary files being written, removed by the handlers. Fixed buffers: a handler
// may only call async-signal-safe functions. Several at once: -o's while the pictures of
// a batch are written, each picture's for the moment of its write.
constexpr int slotCount = 8;
constexpr std::size_t pathBytes = 4096; // PATH_MAX

enum SlotState : int { slotFree, slotFilling, slotHeld, slotRemoving };

struct Slot {
    std::atomic<int> state{slotFree};
    char path[pathBytes] = {};
};

Slot slots[slotCount];

// Files are created and recorded in a section that no handler interrupts (the ending
// signals are blocked on that thread) and that a handler on another thread waits for:
// no file is ever created without being recorded. Once the run is ending, a thread that
// would create one stops there for good.
std::atomic<int> creating{0};
std::atomic<bool> ending{false};
thread_local int creatingHere = 0; // sections open on this thread (0 or 1)

// Ctrl-C, kill, and a terminal or ssh session that closes (the usual end of a long run
// started by hand) end the run alike.
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : endingSignals) {
        sigaddset(&set, signal);
    }
    sigaddset(&set, SIGQUIT);
    return set;
}

double monotonicSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Async-signal-safe: atomics, clock_gettime, unlink. The wait for another thread to
// finish creating a file (a few system calls) is bounded, in case that thread waits in
// turn for a lock the interrupted thread holds (malloc's, say): the run still ends.
void removeTemporaryFiles() {
    ending.store(true);
    const double giveUp = monotonicSeconds() + 2.0;
    while (creating.load() - creatingHere > 0 && monotonicSeconds() < giveUp) {
    }
    for (Slot& slot : slots) {
        int held = slotHeld;
        if (slot.state.compare_exchange_strong(held, slotRemoving)) {
            ::unlink(slot.path); // never given back: the process is ending
        }
    }
}

extern "C" void onInterrupt(int) {
    removeTemporaryFiles();
    static const char line[] = "zelnor-cli: interrupted\n";
    static_cast<void>(::write(STDERR_FILENO, line, sizeof line - 1));
    ::_exit(130);
}

// SIGQUIT keeps its meaning (the end by the signal, with a core dump where they are
// enabled), without the temporary files: the default action is taken again and the
// signal, blocked while its handler runs, is delivered once it returns.
extern "C" void onQuit(int signal) {
    removeTemporaryFiles();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Who ends the run, so that it ends with one line: the program's own thread once the run
// has returned (claimTheEnd), or the first uncaught exception.
enum EndClaim : int { endOpen, endByTheRun, endByUncaught };
std::atomic<int> endClaim{endOpen};
std::atomic<int> claimedStatus{exitSoftware};

// An exception that reached no handler: one on a worker thread (a thread of the pool
// that could not start another, say), one out of a destructor, or any other. The run
// cannot go on; it ends as main ends it for an exception it catches.
[[noreturn]] void onUncaught() {
    int claim = endOpen;
    if (!endClaim.compare_exchange_strong(claim, endByUncaught)) {
        if (claim == endByUncaught) {
            for (;;) {
                ::pause(); // the first thread to get here ends the process
            }
        }
        // The run has said its line and is on its way out: give it the time to get there,
        // then end with its status.
        const double giveUp = monotonicSeconds() + 2.0;
        while (monotonicSeconds() < giveUp) {
            const timespec pause{0, 10'000'000};
            ::nanosleep(&pause, nullptr);
        }
        ::_exit(claimedStatus.load());
    }
    removeTemporaryFiles();
    // The line in a fixed buffer: memory may be what ran out.
    char line[512];
    const char* reason = nullptr;
    bool outOfMemory = false;
    try {
        if (const std::exception_ptr failure = std::current_exception()) {
            std::rethrow_exception(failure);
        }
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (const std::exception& failure) {
        reason = failure.what();
    } catch (...) {
    }
    if (outOfMemory) {
        std::snprintf(line, sizeof line, "%s: out of memory\n", programName.data());
    } else if (reason != nullptr) {
        std::snprintf(line, sizeof line, "%s: the run could not be completed (%.400s)\n",
                      programName.data(), reason);
    } else {
        std::snprintf(line, sizeof line, "%s: the run could not be completed\n",
                      programName.data());
    }
    writeStandardError(line);
    ::_exit(exitSoftware);
}

void install(int signal, void (*handler)(int)) {
    // A signal the caller ignores stays ignored: nohup's SIGHUP, the SIGINT of a job a
    // script started in the background.
    struct sigaction inherited {};
    if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    // No second handler while one runs: the files are removed once, the status is the
    // first's.
    action.sa_mask = handledSignals();
    ::sigaction(signal, &action, nullptr);
}

// The section in which a file is created and recorded.
class CreationSection {
public:
    CreationSection() {
        const sigset_t handled = handledSignals();
        ::pthread_sigmask(SIG_BLOCK, &handled, &before_);
        creating.fetch_add(1);
        ++creatingHere;
        if (ending.load()) {
            --creatingHere;
            creating.fetch_sub(1);
            for (;;) {
                ::pause(); // a handler on another thread is ending the process
            }
        }
    }
    ~CreationSection() {
        --creatingHere;
        creating.fetch_sub(1);
        ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    CreationSection(const CreationSection&) = delete;
    CreationSection& operator=(const CreationSection&) = delete;

private:
    sigset_t before_;
};

// Records `path` for the handlers: the slot, or -1 when the path is empty. A path too
// long for a slot, or more files at once than there are slots, cannot happen with the
// names the program makes; it is refused rather than left unrecorded.
int hold(const std::string& path) {
    if (path.empty()) {
        return -1;
    }
    if (path.size() >= pathBytes) {
        throw formats::Fault(formats::FaultKind::Unwritable,
                             "cannot write '" + path + "': the name is too long");
    }
    for (int index = 0; index < slotCount; ++index) {
        int free = slotFree;
        if (slots[index].state.compare_exchange_strong(free, slotFilling)) {
            std::memcpy(slots[index].path, path.c_str(), path.size() + 1);
            slots[index].state.store(slotHeld);
            return index;
        }
    }
    throw formats::Fault(formats::FaultKind::Unwritable,
                         "cannot write '" + path + "': too many files open at once");
}

void release(int index) {
    if (index < 0) {
        return;
    }
    // A slot a handler is removing stays with it.
    int held = slotHeld;
    slots[index].state.compare_exchange_strong(held, slotFree);
}

} // namespace

void installInterruptHandlers() {
    std::set_terminate(onUncaught);
    for (const int signal : endingSignals) {
        install(signal, onInterrupt);
    }
    install(SIGQUIT, onQuit);
}

void claimTheEnd(int status) {
    claimedStatus.store(status);
    int claim = endOpen;
    if (!endClaim.compare_exchange_strong(claim, endByTheRun)) {
        for (;;) {
            ::pause(); // an uncaught exception on another thread is ending the process
        }
    }
}

InterruptSafeOutput::InterruptSafeOutput(const std::string& path, std::string what) {
    const CreationSection section;
    sink_ = std::make_unique<formats::OutputSink>(path, std::move(what));
    try {
        slot_ = hold(sink_->temporaryPath());
    } catch (...) {
        sink_.reset(); // removes the temporary file
        throw;
    }
}

InterruptSafeOutput::~InterruptSafeOutput() {
    sink_.reset(); // removes the temporary file unless committed
    release(slot_);
}

void InterruptSafeOutput::commit() {
    sink_->commit();
    release(std::exchange(slot_, -1));
}

std::string writeWholeFile(const std::string& path, std::string_view bytes) {
    try {
        InterruptSafeOutput file(path, "'" + path + "'");
        file.write(bytes);
        file.commit();
        return {};
    } catch (const formats::Fault& failure) {
        return failure.what();
    }
}

} // namespace zelnor::cli
