#include "formats/writers/field_text.h"

#include "design/core/messages.h"
#include "design/report/refusal_text.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace zelnor::formats {

namespace {

// The length of the well-formed UTF-8 sequence at text[at] (RFC 3629: no overlong forms,
// no surrogates, nothing above U+10FFFF), or 0 when the byte there starts none.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const auto continuation = [&](std::size_t k) {
        return at + k < text.size() && (byte(k) & 0xC0) == 0x80;
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continuation(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2)) {
            return 0;
        }
        const bool overlong = lead == 0xE0 && byte(1) < 0xA0;
        const bool surrogate = lead == 0xED && byte(1) >= 0xA0;
        return overlong || surrogate ? 0 : 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) {
            return 0;
        }
        const bool overlong = lead == 0xF0 && byte(1) < 0x90;
        const bool beyond = lead == 0xF4 && byte(1) >= 0x90;
        return overlong || beyond ? 0 : 4;
    }
    return 0;
}

// Bytes that a tab-separated reader would take as structure rather than text: the
// escape itself, '#' (a comment to pandas and R), '"' (a quote), and the C0 controls
// with DEL (tab and line ends split the row; NUL cannot be an R string).
bool escapedAscii(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '%' || c == '#' || c == '"';
}

void appendEscape(std::string& out, unsigned char c) {
    constexpr char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 0x0F];
}

} // namespace

std::string tsvText(std::string_view text, std::string_view alsoEscaped) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        const std::size_t length = utf8Length(text, at);
        if (length == 1 && !escapedAscii(c) &&
            alsoEscaped.find(text[at]) == std::string_view::npos) {
            out += text[at];
        } else if (length > 1 && !(c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0)) {
            out.append(text, at, length); // a character of UTF-8 other than a C1 control
        } else {
            // One byte that is escaped: a reserved one, a byte outside well-formed UTF-8,
            // or each byte of a C1 control (U+0080 to U+009F, 0xC2 0x80 to 0xC2 0x9F).
            const std::size_t bytes = length == 0 ? 1 : length;
            for (std::size_t k = 0; k < bytes; ++k) {
                appendEscape(out, static_cast<unsigned char>(text[at + k]));
            }
            at += bytes;
            continue;
        }
        at += length;
    }
    return out;
}

std::string losslessUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8Length(text, at);
        if (length == 0 || text[at] == '%') {
            appendEscape(out, static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        out.append(text, at, length);
        at += length;
    }
    return out;
}

std::string numberField(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

std::string reasonText(const Design& design) {
    switch (design.status) {
    case DesignStatus::Designed:
        return {};
    case DesignStatus::NotFound:
        return std::string(messages::notFound);
    case DesignStatus::Refused:
        break;
    }
    std::string out(messages::warningText(design.refusal));
    const std::string detail = refusalDetailText(design.refusal, design.detail);
    if (!detail.empty()) {
        out += " (";
        out += detail;
        out += ")";
    }
    return out;
}

std::string_view statusName(DesignStatus status) {
    switch (status) {
    case DesignStatus::Designed:
        return "designed";
    case DesignStatus::NotFound:
        return "not_found";
    case DesignStatus::Refused:
        break;
    }
    return "refused";
}

} // namespace zelnor::formats
