#include "cli/source_reader.h"

#include "cli/exit_status.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace zelnor::cli {

namespace {

// The first buffer for a stream of unknown length: 64 KiB, the default Linux pipe
// capacity, so a piped sequence of ordinary size takes one allocation.
constexpr std::size_t firstChunkBytes = std::size_t{1} << 16;

SourceRead failed(int exitStatus, std::string failure) {
    SourceRead read;
    read.exitStatus = exitStatus;
    read.failure = std::move(failure);
    return read;
}

// Appends everything left on fd to text with read(2), so that the errno of a failing
// read (EIO from a bad disk, EBADF from a closed descriptor, EISDIR) is kept. Returns 0
// or that errno. Throws std::bad_alloc (or std::length_error) when the text does not fit.
int readAll(int fd, std::string& text) {
    std::size_t used = 0;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        // One byte more than the file holds, so the end of the file is seen without
        // growing the buffer.
        text.resize(static_cast<std::size_t>(info.st_size) + 1);
    }
    for (;;) {
        if (used == text.size()) {
            text.resize(std::max(firstChunkBytes, text.size() * 2));
        }
        const ssize_t count = ::read(fd, text.data() + used, text.size() - used);
        if (count > 0) {
            used += static_cast<std::size_t>(count);
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    text.resize(used);
    return 0;
}

} // namespace

SourceRead readDescriptor(int fd, const std::string& name) {
    int error = 0;
    try {
        SourceRead read;
        error = readAll(fd, read.text);
        if (error == 0) {
            return read;
        }
        // The partial text is released here, before the message is built.
    } catch (const std::bad_alloc&) {
        return failed(exitSoftware, "out of memory reading " + name);
    } catch (const std::length_error&) {
        return failed(exitSoftware, "out of memory reading " + name);
    }
    return failed(exitNoInput, "cannot read " + name + ": " + std::strerror(error));
}

SourceRead readSource(const std::optional<std::string>& path) {
    if (!path || *path == "-") {
        return readDescriptor(STDIN_FILENO, "standard input");
    }
    const std::string name = "'" + *path + "'";
    int fd = -1;
    do {
        fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return failed(exitNoInput, "cannot read " + name + ": " + std::strerror(errno));
    }
    SourceRead read = readDescriptor(fd, name);
    ::close(fd);
    return read;
}

} // namespace zelnor::cli
