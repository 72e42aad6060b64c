// Readable names for the cases of value-parameterised tests. GoogleTest allows only
// letters, digits and '_' in a name, and a case without one is named by its index (and
// shown by CTest as a dump of its bytes).
#pragma once

#include <cctype>
#include <charconv>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace zelnor::test {

// A description as a name: its words joined by '_' ("allele bands 6 % apart" gives
// "allele_bands_6_apart").
inline std::string wordsName(std::string_view text) {
    std::string name;
    bool gap = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && std::isalnum(byte)) {
            if (gap && !name.empty()) {
                name += '_';
            }
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name.empty() ? "Empty" : name;
}

// An exact text as a name, every character that may not stand in one spelled out, so that
// texts that differ only there keep apart: " -.5" gives "_MinusDot5", "" gives "Empty",
// a tab "Tab", any other byte its code ("x00").
inline std::string spelledName(std::string_view text) {
    if (text.empty()) {
        return "Empty";
    }
    std::string name;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && std::isalnum(byte)) {
            name += c;
            continue;
        }
        switch (c) {
        case ' ':
            name += '_';
            break;
        case '.':
            name += "Dot";
            break;
        case '-':
            name += "Minus";
            break;
        case '+':
            name += "Plus";
            break;
        case ',':
            name += "Comma";
            break;
        case '%':
            name += "Percent";
            break;
        case '$':
            name += "Dollar";
            break;
        case '\t':
            name += "Tab";
            break;
        case '\n':
            name += "Newline";
            break;
        case '\r':
            name += "Return";
            break;
        default: {
            char code[8];
            std::snprintf(code, sizeof code, "x%02X", static_cast<unsigned>(byte));
            name += code;
        }
        }
    }
    return name;
}

// A number as a name: its shortest exact text, spelled ("-0.5" gives "Minus0Dot5").
inline std::string spelledName(double value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return spelledName(std::string_view(text, static_cast<std::size_t>(end - text)));
}

// The name generator of cases with a `name` field that describes them.
struct ByCaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return wordsName(info.param.name);
    }
};

} // namespace zelnor::test
