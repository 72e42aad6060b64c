// libFuzzer target for the box number reader: readNumber must accept exactly the texts of
// the decimal grammar (surrounding spaces, optional sign, digits with at most one point
// and at least one digit, optional exponent E/e with optional sign and digits) and read
// them as the C library does; toInt16 must round half to even and refuse what does not
// fit -32768..32767. Both are checked against small independent versions written here.

#include "design/input/parameter_checks.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The grammar, as a plain left-to-right matcher over the text without its spaces.
bool matchesGrammar(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (isDigit(t[i])) {
            ++digits;
        } else if (t[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            ++i;
        }
        std::size_t exponentDigits = 0;
        for (; i < t.size() && isDigit(t[i]); ++i) {
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    return i == t.size();
}

std::string_view trimSpaces(std::string_view t) {
    while (!t.empty() && t.front() == ' ') {
        t.remove_prefix(1);
    }
    while (!t.empty() && t.back() == ' ') {
        t.remove_suffix(1);
    }
    return t;
}

// Half to even by hand, without the floating-point environment's rounding mode.
std::optional<std::int16_t> expectedInt16(double v) {
    if (!std::isfinite(v)) {
        return std::nullopt;
    }
    const double low = std::floor(v);
    const double fraction = v - low; // exact for |v| < 2^52; zero above
    double rounded = low;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(low, 2.0) != 0.0)) {
        rounded = low + 1.0;
    }
    if (rounded < -32768.0 || rounded > 32767.0) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(rounded);
}

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "fuzz_number_reader: %s for text [%.*s] (%zu bytes)\n", what,
                 static_cast<int>(text.size()), text.data(), text.size());
    std::abort();
}

void checkInt16(double v, std::string_view text) {
    const std::optional<std::int16_t> got = zelnor::toInt16(v);
    if (got != expectedInt16(v)) {
        std::fprintf(stderr, "toInt16(%.17g) = %s%d\n", v, got ? "" : "nothing ", got ? *got : 0);
        fail("toInt16 disagrees with half-to-even rounding", text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<double> got = zelnor::readNumber(text);
    const std::string_view core = trimSpaces(text);
    const bool numeric = matchesGrammar(core);

    if (got.has_value() != numeric) {
        fail(numeric ? "readNumber refused a numeric text" : "readNumber accepted a non-number",
             text);
    }
    if (numeric) {
        // strtod reads this grammar (and more), correctly rounded, overflow to infinity.
        const std::string copy(core);
        const double expected = std::strtod(copy.c_str(), nullptr);
        if (std::memcmp(&expected, &*got, sizeof(double)) != 0 &&
            !(expected == 0.0 && *got == 0.0)) {
            std::fprintf(stderr, "readNumber = %.17g, strtod = %.17g\n", *got, expected);
            fail("readNumber reads another value", text);
        }
        checkInt16(*got, text);
    }
    // Any double at all, NaN and infinities included, from the first eight bytes.
    if (size >= sizeof(double)) {
        double raw = 0.0;
        std::memcpy(&raw, data, sizeof raw);
        checkInt16(raw, text);
    }
    return 0;
}
