// gzip-compressing a text in memory for the tests (zlib; link ZLIB::ZLIB).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <zlib.h>

namespace zelnor::testing {

// The text as a gzip stream (fast compression: the tests' texts are large and repetitive).
// The output grows as it is written, so that 100 MB of one letter, which compresses to
// some 400 kB, does not first take (and touch) a buffer of its uncompressed size.
inline std::string gzipped(const std::string& text) {
    z_stream stream{};
    deflateInit2(&stream, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY); // gzip wrapper
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    std::string out;
    int status = Z_OK;
    while (status == Z_OK) {
        const std::size_t written = out.size();
        const std::size_t room = std::max<std::size_t>(1 << 16, written);
        out.resize(written + room);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + written);
        stream.avail_out = static_cast<uInt>(room);
        status = deflate(&stream, Z_FINISH);
        out.resize(written + room - stream.avail_out);
    }
    deflateEnd(&stream);
    return out;
}

} // namespace zelnor::testing
