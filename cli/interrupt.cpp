#include "cli/interrupt.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace zelnor::cli {

namespace {

// The temporary file of -o, removed by the signal handlers. A fixed buffer: a handler may
// only call async-signal-safe functions.
char interruptedOutput[4096] = {};

// Ctrl-C, kill, and a terminal or ssh session that closes (the usual end of a long run
// started by hand) end the run alike.
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void removeTemporaryFile() {
    if (interruptedOutput[0] != '\0') {
        ::unlink(interruptedOutput);
    }
}

extern "C" void onInterrupt(int) {
    removeTemporaryFile();
    static const char line[] = "zelnor-cli: interrupted\n";
    static_cast<void>(::write(STDERR_FILENO, line, sizeof line - 1));
    ::_exit(130);
}

// SIGQUIT keeps its meaning (the end by the signal, with a core dump where they are
// enabled), without the temporary file: the default action is taken again and the signal,
// blocked while its handler runs, is delivered once it returns.
extern "C" void onQuit(int signal) {
    removeTemporaryFile();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : endingSignals) {
        sigaddset(&set, signal);
    }
    sigaddset(&set, SIGQUIT);
    return set;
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
    // No second handler while one runs: the file is removed once, the status is the first's.
    action.sa_mask = handledSignals();
    ::sigaction(signal, &action, nullptr);
}

} // namespace

void installInterruptHandlers() {
    for (const int signal : endingSignals) {
        install(signal, onInterrupt);
    }
    install(SIGQUIT, onQuit);
}

void removeOnInterrupt(const std::string& path) {
    if (path.size() >= sizeof interruptedOutput) {
        return;
    }
    // A handler must not see half a name.
    const sigset_t handled = handledSignals();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &handled, &before);
    std::memcpy(interruptedOutput, path.c_str(), path.size() + 1);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

} // namespace zelnor::cli
