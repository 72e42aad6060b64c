#include "cli/output.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace zelnor::cli {

void prepareStandardStreams() {
    std::signal(SIGPIPE, SIG_IGN);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // open() returns the lowest free number, which is fd itself, as the lower ones
        // are open by now.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

int writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = ::write(fd, text.data(), text.size());
        if (count > 0) {
            text.remove_prefix(static_cast<std::size_t>(count));
        } else if (count == 0) {
            return EIO; // no progress and no reason given: stop rather than spin
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

bool writeStandardOutput(std::string_view text, std::string_view what) {
    const int error = writeAll(STDOUT_FILENO, text);
    if (error == 0) {
        return true;
    }
    sayFailure("cannot write " + std::string(what) + ": " + std::strerror(error));
    return false;
}

void writeStandardError(std::string_view text) {
    // Nothing is left to tell when standard error itself cannot be written.
    static_cast<void>(writeAll(STDERR_FILENO, text));
}

void sayFailure(std::string_view line) {
    writeStandardError(std::string(programName) + ": " + std::string(line) + "\n");
}

} // namespace zelnor::cli
