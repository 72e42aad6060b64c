#include "formats/byte_source.h"

#include "formats/fault.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <htslib/bgzf.h>
#include <htslib/hfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelnor::formats {

// The input is read through htslib's hFILE, so that its first bytes can be looked at
// without consuming them; gzip (and BGZF) data is then read through BGZF, anything else
// byte for byte as it is.
struct ByteSource::Handle {
    hFILE* file = nullptr;
    BGZF* compressed = nullptr; // owns `file` once opened
    ~Handle() {
        if (compressed != nullptr) {
            bgzf_close(compressed);
        } else if (file != nullptr) {
            hclose_abruptly(file);
        }
    }
};

namespace {

std::string reason(int error) {
    return error != 0 ? std::strerror(error) : "unknown error";
}

// The LFs of `text`, counted in blocks of at most 255 so that the count of a block fits
// a byte (a loop the compiler turns into byte-wide vector adds).
std::size_t countLineFeeds(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.size(), at + 255);
        unsigned char block = 0;
        for (; at < end; ++at) {
            block = static_cast<unsigned char>(block + (text[at] == '\n' ? 1 : 0));
        }
        count += block;
    }
    return count;
}

} // namespace

ByteSource::ByteSource(const std::string& path) : handle_(std::make_unique<Handle>()) {
    standardInput_ = path == "-";
    displayName_ = standardInput_ ? "standard input" : "'" + path + "'";
    const auto fail = [&](int error) {
        throw Fault(FaultKind::Unreadable, "cannot read " + displayName_ + ": " + reason(error));
    };
    // hFILE closes its descriptor; standard input is read through a duplicate of it.
    const int fd = standardInput_ ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3)
                                  : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        fail(error);
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        fail(EISDIR);
    }
    if (S_ISREG(info.st_mode)) {
        sizeHint_ = static_cast<std::size_t>(info.st_size);
    }
    errno = 0;
    handle_->file = hdopen(fd, "r");
    if (handle_->file == nullptr) {
        const int error = errno;
        ::close(fd);
        fail(error);
    }
    unsigned char magic[2] = {0, 0};
    const ssize_t peeked = hpeek(handle_->file, magic, sizeof magic);
    if (peeked < 0) {
        fail(herrno(handle_->file) != 0 ? herrno(handle_->file) : errno);
    }
    if (peeked == 2 && magic[0] == 0x1f && magic[1] == 0x8b) {
        errno = 0;
        handle_->compressed = bgzf_hopen(handle_->file, "r");
        if (handle_->compressed == nullptr) {
            throw Fault(FaultKind::Malformed,
                        "cannot read " + displayName_ + ": not a valid gzip stream");
        }
        sizeHint_ = 0;
    }
}

ByteSource::~ByteSource() = default;

std::size_t ByteSource::read(char* buffer, std::size_t size) {
    errno = 0;
    if (handle_->compressed == nullptr) {
        const ssize_t got = hread(handle_->file, buffer, size);
        if (got < 0) {
            const int error = herrno(handle_->file) != 0 ? herrno(handle_->file) : errno;
            throw Fault(FaultKind::Unreadable,
                        "cannot read " + displayName_ + ": " + reason(error));
        }
        return static_cast<std::size_t>(got);
    }
    const ssize_t got = bgzf_read(handle_->compressed, buffer, size);
    if (got >= 0) {
        return static_cast<std::size_t>(got);
    }
    const int error = errno;
    if ((handle_->compressed->errcode & BGZF_ERR_IO) != 0 && error != 0) {
        throw Fault(FaultKind::Unreadable, "cannot read " + displayName_ + ": " + reason(error));
    }
    throw Fault(FaultKind::Malformed,
                "cannot read " + displayName_ + ": corrupt or truncated gzip data");
}

bool LineReader::fill() {
    if (ended_) {
        return false;
    }
    if (position_ > 0) {
        buffer_.erase(0, position_);
        position_ = 0;
    }
    constexpr std::size_t chunk = 1 << 16;
    const std::size_t old = buffer_.size();
    buffer_.resize(old + chunk);
    const std::size_t got = source_.read(buffer_.data() + old, chunk);
    buffer_.resize(old + got);
    if (got == 0) {
        ended_ = true;
        return false;
    }
    return true;
}

bool LineReader::next(std::string& line) {
    // Where the search for the line's end goes on: the bytes already searched are not
    // searched again after each read, so that one very long line costs linear time.
    std::size_t from = position_;
    for (;;) {
        const std::size_t newline = buffer_.find('\n', from);
        if (newline != std::string::npos) {
            line.assign(buffer_, position_, newline - position_);
            position_ = newline + 1;
            ++lineNumber_;
            return true;
        }
        const std::size_t searched = buffer_.size() - position_;
        const bool more = fill(); // may move the line to the front of the buffer
        from = position_ + searched;
        if (!more) {
            if (position_ < buffer_.size()) {
                line.assign(buffer_, position_, std::string::npos);
                position_ = buffer_.size();
                ++lineNumber_;
                return true;
            }
            return false;
        }
    }
}

bool LineReader::nextPiece(std::string_view& piece, bool& lineEnd) {
    if (position_ >= buffer_.size() && !fill()) {
        if (midLine_) { // the last line, without LF
            midLine_ = false;
            piece = {};
            lineEnd = true;
            ++lineNumber_;
            return true;
        }
        return false;
    }
    const std::size_t newline = buffer_.find('\n', position_);
    const std::size_t end = newline == std::string::npos ? buffer_.size() : newline;
    piece = std::string_view(buffer_).substr(position_, end - position_);
    lineEnd = newline != std::string::npos;
    position_ = lineEnd ? newline + 1 : end;
    midLine_ = !lineEnd;
    if (lineEnd) {
        ++lineNumber_;
    }
    return true;
}

bool LineReader::nextLines(std::string_view& lines, char stop) {
    if (midLine_) {
        return false;
    }
    // The end of the last whole line that has arrived; with none, one more read (the
    // part of a line at the buffer's end moves to its front).
    std::size_t end = std::string::npos;
    for (int read = 0; end == std::string::npos; ++read) {
        if (position_ < buffer_.size()) {
            const std::size_t lastLf = buffer_.rfind('\n');
            end = lastLf != std::string::npos && lastLf >= position_ ? lastLf + 1 : end;
        }
        if (end == std::string::npos && (read == 1 || !fill())) {
            return false;
        }
    }
    // Up to the first line that starts with `stop`.
    if (buffer_[position_] == stop) {
        return false;
    }
    for (std::size_t at = buffer_.find(stop, position_ + 1); at < end;
         at = buffer_.find(stop, at + 1)) {
        if (buffer_[at - 1] == '\n') {
            end = at;
            break;
        }
    }
    lines = std::string_view(buffer_).substr(position_, end - position_);
    lineNumber_ += countLineFeeds(lines);
    position_ = end;
    return true;
}

char LineReader::peekFirstNonBlank(std::size_t heldBlanks,
                                   const std::function<void(std::string_view)>& passed) {
    std::size_t at = position_;
    for (;;) {
        for (; at < buffer_.size(); ++at) {
            const char c = buffer_[at];
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                return c;
            }
        }
        if (passed && at - position_ > heldBlanks) {
            // Only blanks so far: hand them on rather than hold them all.
            const std::string_view blanks = std::string_view(buffer_).substr(position_);
            lineNumber_ += static_cast<std::size_t>(std::count(blanks.begin(), blanks.end(), '\n'));
            passed(blanks);
            midLine_ = blanks.back() != '\n';
            position_ = buffer_.size();
            at = position_;
        }
        const std::size_t offset = at - position_;
        if (!fill()) {
            return '\0';
        }
        at = position_ + offset;
    }
}

std::string LineReader::takeRest() {
    std::string rest = buffer_.substr(position_);
    buffer_.clear();
    position_ = 0;
    return rest;
}

} // namespace zelnor::formats
