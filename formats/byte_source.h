// The bytes of an input file or of standard input, plain or gzip-compressed (htslib's
// BGZF reader takes both gzip and BGZF, and passes uncompressed data through).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zelnor::formats {

class ByteSource {
public:
    // path "-" or empty: standard input. Throws Fault (Unreadable) when it cannot be opened.
    explicit ByteSource(const std::string& path);
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // Up to `size` bytes into `buffer`; 0 at the end. Throws Fault: Unreadable for a
    // read error (with the system's reason), Malformed for corrupt or truncated compressed
    // data.
    std::size_t read(char* buffer, std::size_t size);

    // The name used in messages: "'path'" or "standard input".
    const std::string& displayName() const { return displayName_; }
    // The size of an uncompressed regular file in bytes, else 0: lets a whole-input read
    // take its buffer at once instead of doubling it.
    std::size_t sizeHint() const { return sizeHint_; }

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    std::string displayName_;
    bool standardInput_ = false;
    std::size_t sizeHint_ = 0;
};

// Reads lines (without their LF; a CR before it is kept) from a ByteSource.
class LineReader {
public:
    explicit LineReader(ByteSource& source) : source_(source) {}
    // The next line, or false at the end of the input.
    bool next(std::string& line);
    // The next piece of the current line, at most one read long: the bytes up to its LF
    // (without it) or as many as have arrived. `lineEnd` says whether the line ends with
    // the piece (an empty piece may end it; a last line without LF ends at the input's
    // end). The piece is valid until the next call. False at the end of the input.
    bool nextPiece(std::string_view& piece, bool& lineEnd);
    // At the start of a line: the whole lines that have arrived (each with its LF), up to
    // the first that starts with `stop`, which stays to be read; they are valid until the
    // next call. False when there is none: the line is longer than what has arrived, starts
    // with `stop` or is the input's last without LF, or the input has ended; nextPiece
    // then reads on. A reader of many short lines takes them in one step this way.
    bool nextLines(std::string_view& lines, char stop);
    // The first byte of the input that is not a space, tab, CR or LF, or '\0' when there
    // is none; the bytes looked at stay to be read, except that a run of blanks longer
    // than `heldBlanks` is handed to `passed` in pieces and dropped.
    char peekFirstNonBlank(std::size_t heldBlanks = std::size_t{1} << 20,
                           const std::function<void(std::string_view)>& passed = {});
    std::size_t lineNumber() const { return lineNumber_; }
    // Whether the next byte starts a line.
    bool atLineStart() const { return !midLine_; }
    // The bytes read ahead and not yet handed out as lines.
    std::string takeRest();

private:
    bool fill();
    ByteSource& source_;
    std::string buffer_;
    std::size_t position_ = 0;
    bool ended_ = false;
    std::size_t lineNumber_ = 0;
    bool midLine_ = false; // nextPiece has handed out part of a line, not its end
};

} // namespace zelnor::formats
