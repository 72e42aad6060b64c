#include "formats/output_sink.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelnor::formats {

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

// The file a chain of symbolic links ends in (at most 40 links, as the kernel allows).
std::filesystem::path followLinks(std::filesystem::path path) {
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
            return path;
        }
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error) {
            return path;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

} // namespace

OutputSink::OutputSink(const std::string& path, std::string what) : path_(path) {
    if (path.empty() || path == "-") {
        displayName_ = std::move(what);
        return;
    }
    displayName_ = "'" + path + "'";
    // A symbolic link is followed (a dangling one too, as a shell's > does): the file it
    // names is replaced, the link stays.
    path_ = followLinks(path).string();
    struct stat target {};
    if (::stat(path_.c_str(), &target) == 0) {
        if (S_ISDIR(target.st_mode)) {
            throw Fault(FaultKind::Unwritable,
                        "cannot write " + displayName_ + ": " + reason(EISDIR));
        }
        if (!S_ISREG(target.st_mode)) {
            // A device, a FIFO or a socket (/dev/stdout, a named pipe): written in place.
            // Renaming a temporary file over it would replace the node with a plain file.
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0) {
                throw Fault(FaultKind::Unwritable,
                            "cannot write " + displayName_ + ": " + reason(errno));
            }
            direct_ = true;
            return;
        }
    }
    std::vector<char> name(path_.begin(), path_.end());
    const std::string suffix = ".zelnor-XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) {
        throw Fault(FaultKind::Unwritable, "cannot write " + displayName_ + ": " + reason(errno));
    }
    temporary_ = name.data();
    // mkstemp makes the file private; give it the permissions a new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
}

OutputSink::~OutputSink() {
    if (direct_) {
        ::close(fd_);
    }
    if (!temporary_.empty()) {
        ::close(fd_);
        if (!committed_) {
            ::unlink(temporary_.c_str());
        }
    }
}

void OutputSink::write(std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = ::write(fd_, text.data(), text.size());
        if (count > 0) {
            text.remove_prefix(static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            const int error = count == 0 ? EIO : errno;
            throw Fault(FaultKind::Unwritable,
                        "cannot write " + displayName_ + ": " + reason(error));
        }
    }
}

void OutputSink::commit() {
    if (direct_) {
        // Some devices (a terminal, a pipe) cannot be synced; a full one fails here or
        // in write.
        if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
            throw Fault(FaultKind::Unwritable,
                        "cannot write " + displayName_ + ": " + reason(errno));
        }
        return;
    }
    if (temporary_.empty()) {
        return;
    }
    if (::fsync(fd_) != 0 && errno != EINVAL) {
        throw Fault(FaultKind::Unwritable, "cannot write " + displayName_ + ": " + reason(errno));
    }
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        throw Fault(FaultKind::Unwritable, "cannot write " + displayName_ + ": " + reason(errno));
    }
    committed_ = true;
}

} // namespace zelnor::formats
