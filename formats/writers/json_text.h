// A JSON text written straight into a string, one token after another, with no tree of
// values in between: the JSON Lines writer builds each record with it. The bytes are
// those of nlohmann-json's compact dump (dump(-1) with invalid UTF-8 replaced), which
// the readers and the tests use: keys in the order written, no spaces, doubles in the
// shortest form that reads back the same ("61.234", "57.0", "1e-05"), NaN and infinities
// as null, strings with '"', '\\' and the controls below 0x20 escaped and other bytes as
// they are (an ill-formed UTF-8 sequence becomes U+FFFD).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace zelnor::formats {

class JsonText {
public:
    explicit JsonText(std::string& out) : out_(out) {}

    JsonText& beginObject() {
        separate();
        out_ += '{';
        first_ = true;
        return *this;
    }
    JsonText& endObject() {
        out_ += '}';
        first_ = false;
        return *this;
    }
    JsonText& beginArray() {
        separate();
        out_ += '[';
        first_ = true;
        return *this;
    }
    JsonText& endArray() {
        out_ += ']';
        first_ = false;
        return *this;
    }
    // The next member's key; its value follows.
    JsonText& key(std::string_view name);

    JsonText& value(std::string_view text);
    JsonText& value(const std::string& text) { return value(std::string_view(text)); }
    JsonText& value(const char* text) { return value(std::string_view(text)); }
    JsonText& value(double number);
    JsonText& value(bool truth) {
        separate();
        out_ += truth ? "true" : "false";
        return *this;
    }
    JsonText& value(std::nullptr_t) {
        separate();
        out_ += "null";
        return *this;
    }
    template <typename Integer>
    requires(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool> &&
             !std::is_same_v<Integer, char>) JsonText& value(Integer number) {
        if constexpr (std::is_signed_v<Integer>) {
            return integer(static_cast<std::int64_t>(number));
        } else {
            return unsignedInteger(static_cast<std::uint64_t>(number));
        }
    }
    // null when absent.
    template <typename T> JsonText& value(const std::optional<T>& maybe) {
        return maybe ? value(*maybe) : value(nullptr);
    }

    // key(name) then value(v).
    template <typename T> JsonText& member(std::string_view name, const T& v) {
        key(name);
        return value(v);
    }

private:
    void separate() {
        if (!first_) {
            out_ += ',';
        }
        first_ = false;
    }
    JsonText& integer(std::int64_t number);
    JsonText& unsignedInteger(std::uint64_t number);

    std::string& out_;
    // No value yet at this level (just after '{', '[' or a key): no comma before the next.
    bool first_ = true;
};

// A text as a JSON string, quotes included, appended to out.
void appendJsonString(std::string& out, std::string_view text);

// A double as a JSON number (null when not finite), appended to out.
void appendJsonNumber(std::string& out, double number);

} // namespace zelnor::formats
