// The streaming JSON text against nlohmann-json's compact dump, the oracle its bytes must
// equal: strings (escapes, UTF-8 kept, ill-formed UTF-8 replaced), numbers (the shortest
// round-trip form, whole doubles with ".0", non-finite as null) and the commas of nested
// objects and arrays.
#include "formats/writers/json_text.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zelnor::formats {
namespace {

using Json = nlohmann::ordered_json;

std::string dumped(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string asJsonString(std::string_view text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

std::string asJsonNumber(double number) {
    std::string out;
    appendJsonNumber(out, number);
    return out;
}

TEST(JsonText, StringsAreEscapedAsTheDumpEscapesThem) {
    const std::vector<std::string> cases{
        "",
        "rs123",
        "a\"b",
        "back\\slash",
        "tab\there\nline\rcr\bbs\fff",
        std::string("nul\0in", 6),
        "\x01\x1f\x7f",
        "/slash",
        "caf\xc3\xa9",              // two-byte UTF-8, kept
        "\xe2\x82\xac euro",        // three-byte
        "\xf0\x9f\xa7\xac dna",     // four-byte
        "bad\xff\xfe",              // bytes that never start UTF-8
        "cut\xe2\x82",              // a sequence cut short at the end
        "cut\xe2\x82x",             // ... and before an ASCII byte
        "over\xc0\xaf",             // overlong '/'
        "surrogate\xed\xa0\x80",    // UTF-16 surrogate written as UTF-8
        "\xf4\x90\x80\x80 too big", // beyond U+10FFFF
        "\x80\x80lead",             // continuation bytes alone
        "\"\xc3\xa9\\\n",           // escapes and UTF-8 together
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_EQ(asJsonString(text), dumped(Json(text)));
    }
}

TEST(JsonText, RandomByteStringsMatchTheDump) {
    std::mt19937 random(24);
    // Mostly the bytes that take a path of their own: controls, quote, backslash, UTF-8
    // lead and continuation bytes, invalid ones.
    const std::string specials("\x00\x01\x1f\"\\\x7f\x80\xbf\xc2\xc3\xe0\xe2\xed\xf0\xf4\xff", 16);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 12);
        for (int k = 0; k < length; ++k) {
            text += random() % 3 == 0 ? static_cast<char>(random() % 256)
                                      : specials[random() % specials.size()];
        }
        ASSERT_EQ(asJsonString(text), dumped(Json(text))) << ::testing::PrintToString(text);
    }
}

TEST(JsonText, NumbersAreWrittenAsTheDumpWritesThem) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> cases{0.0,
                                    -0.0,
                                    57.0,
                                    -3.5,
                                    61.234,
                                    0.1,
                                    1e-5,
                                    1e-4,
                                    0.00012345,
                                    1e15,
                                    1e16,
                                    123456789012345678.0,
                                    1.0 / 3.0,
                                    5e-324,
                                    std::numeric_limits<double>::min(),
                                    std::numeric_limits<double>::max(),
                                    -std::numeric_limits<double>::max(),
                                    std::nan(""),
                                    inf,
                                    -inf};
    for (const double number : cases) {
        SCOPED_TRACE(number);
        EXPECT_EQ(asJsonNumber(number), dumped(Json(number)));
    }
    // Values of the outputs' ranges (Tm, dG, ratios) and any bit pattern at all.
    std::mt19937_64 random(2024);
    std::uniform_real_distribution<double> figures(-100.0, 100.0);
    for (int round = 0; round < 20000; ++round) {
        const double figure = figures(random);
        ASSERT_EQ(asJsonNumber(figure), dumped(Json(figure)));
        const std::uint64_t bits = random();
        double any = 0.0;
        std::memcpy(&any, &bits, sizeof any);
        ASSERT_EQ(asJsonNumber(any), dumped(Json(any))) << bits;
    }
}

// Nested objects and arrays, empty ones among them, and every kind of value: the commas
// and the order of the keys.
TEST(JsonText, ADocumentIsTheDumpOfTheSameTree) {
    std::string out;
    JsonText j(out);
    j.beginObject()
        .member("schema", 1)
        .member("nothing", nullptr)
        .key("nested")
        .beginObject()
        .key("none")
        .beginObject()
        .endObject()
        .key("list")
        .beginArray()
        .endArray()
        .key("arrays")
        .beginArray()
        .beginArray()
        .value(1)
        .value(-2)
        .endArray()
        .beginArray()
        .endArray()
        .beginObject()
        .member("k", "v")
        .endObject()
        .value(true)
        .endArray()
        .endObject()
        .member("big", std::numeric_limits<std::uint64_t>::max())
        .member("small", std::numeric_limits<std::int64_t>::min())
        .member("size", std::size_t{601})
        .member("absent", std::optional<double>{})
        .member("present", std::optional<double>{2.5})
        .member("whole", 60.0)
        .member("flag", false)
        .member("text", std::string("a\"b"))
        .member("key \"quoted\"", "x")
        .endObject();
    const Json expected = {
        {"schema", 1},
        {"nothing", nullptr},
        {"nested",
         {{"none", Json::object()},
          {"list", Json::array()},
          {"arrays", Json::array({Json::array({1, -2}), Json::array(), Json{{"k", "v"}}, true})}}},
        {"big", std::numeric_limits<std::uint64_t>::max()},
        {"small", std::numeric_limits<std::int64_t>::min()},
        {"size", std::size_t{601}},
        {"absent", nullptr},
        {"present", 2.5},
        {"whole", 60.0},
        {"flag", false},
        {"text", "a\"b"},
        {"key \"quoted\"", "x"}};
    EXPECT_EQ(out, dumped(expected));
}

} // namespace
} // namespace zelnor::formats
