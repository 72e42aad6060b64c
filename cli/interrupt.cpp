#include "cli/interrupt.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace zelnor::cli {

namespace {

// The temporary file of -o, removed by the interrupt handler. A fixed buffer: the
// handler may only call async-signal-safe functions.
char interruptedOutput[4096] = {};

extern "C" void onInterrupt(int) {
    if (interruptedOutput[0] != '\0') {
        ::unlink(interruptedOutput);
    }
    static const char line[] = "zelnor-cli: interrupted\n";
    static_cast<void>(::write(STDERR_FILENO, line, sizeof line - 1));
    ::_exit(130);
}

} // namespace

void installInterruptHandlers() {
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
}

void removeOnInterrupt(const std::string& path) {
    if (path.size() < sizeof interruptedOutput) {
        std::memcpy(interruptedOutput, path.c_str(), path.size() + 1);
    }
}

} // namespace zelnor::cli
