#include "formats/writers/json_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace zelnor::formats {

namespace {

// The bytes a JSON string holds as they are: printable ASCII but the quote and the
// backslash. Anything else takes the slower path below.
constexpr std::array<bool, 256> plainBytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) {
        plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    }
    return plain;
}();

void appendEscaped(std::string& out, unsigned char c) {
    static constexpr char hex[] = "0123456789abcdef";
    switch (c) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\r':
        out += "\\r";
        return;
    default:
        if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
}

std::size_t plainPrefix(std::string_view text) {
    std::size_t plain = 0;
    while (plain < text.size() && plainBytes[static_cast<unsigned char>(text[plain])]) {
        ++plain;
    }
    return plain;
}

// [','] '"' text '"' [':'] for a text without a byte to escape, in one growth of out (the
// keys and most values: a few thousand of them a record).
void appendPlain(std::string& out, bool comma, std::string_view text, bool colon) {
    const std::size_t at = out.size();
    out.resize(at + (comma ? 1 : 0) + text.size() + 2 + (colon ? 1 : 0));
    char* p = out.data() + at;
    if (comma) {
        *p++ = ',';
    }
    *p++ = '"';
    std::memcpy(p, text.data(), text.size());
    p += text.size();
    *p++ = '"';
    if (colon) {
        *p = ':';
    }
}

} // namespace

void appendJsonString(std::string& out, std::string_view text) {
    const std::size_t plain = plainPrefix(text);
    if (plain == text.size()) {
        appendPlain(out, false, text, false);
        return;
    }
    for (std::size_t k = plain; k < text.size(); ++k) {
        if (static_cast<unsigned char>(text[k]) >= 0x80) {
            // Beyond ASCII: nlohmann-json's own UTF-8 decoder, so that a well-formed sequence
            // is kept and an ill-formed one replaced exactly as every other reader of these
            // files expects. Rare (names and texts are ASCII as a rule).
            out += nlohmann::json(std::string(text))
                       .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return;
        }
    }
    out += '"';
    out.append(text.data(), plain);
    for (std::size_t k = plain; k < text.size(); ++k) {
        appendEscaped(out, static_cast<unsigned char>(text[k]));
    }
    out += '"';
}

void appendJsonNumber(std::string& out, double number) {
    if (!std::isfinite(number)) {
        out += "null";
        return;
    }
    // nlohmann-json's own shortest round-trip form (Grisu2, '%g'-like layout, "57.0" for a
    // whole number): the bytes its dump writes, which the tests and the readers compare.
    std::array<char, 64> text{};
    char* end = nlohmann::detail::to_chars(text.data(), text.data() + text.size(), number);
    out.append(text.data(), static_cast<std::size_t>(end - text.data()));
}

JsonText& JsonText::key(std::string_view name) {
    if (plainPrefix(name) == name.size()) {
        appendPlain(out_, !first_, name, true);
    } else {
        separate();
        appendJsonString(out_, name);
        out_ += ':';
    }
    first_ = true;
    return *this;
}

JsonText& JsonText::value(std::string_view text) {
    if (plainPrefix(text) == text.size()) {
        appendPlain(out_, !first_, text, false);
        first_ = false;
        return *this;
    }
    separate();
    appendJsonString(out_, text);
    return *this;
}

JsonText& JsonText::value(double number) {
    separate();
    appendJsonNumber(out_, number);
    return *this;
}

JsonText& JsonText::integer(std::int64_t number) {
    separate();
    std::array<char, 24> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), number);
    out_.append(text.data(), result.ptr);
    return *this;
}

JsonText& JsonText::unsignedInteger(std::uint64_t number) {
    separate();
    std::array<char, 24> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), number);
    out_.append(text.data(), result.ptr);
    return *this;
}

} // namespace zelnor::formats
