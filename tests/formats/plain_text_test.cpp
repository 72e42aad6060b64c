// A plain text read as it arrives: the design of the record is the design of the whole
// text, while the reading stops once the outcome is certain and a long text is cut to
// the letters a design can use.

#include "design/explain/explanation.h"
#include "design/input/parameter_checks.h"
#include "design/pipeline/pipeline_testing.h"
#include "formats/plain_text.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zelnor::formats {
namespace {

// Random bases; `formatted` puts a line break every 60 letters and a position number
// and a space at the start of each line, as a pasted sequence has.
std::string bases(std::mt19937& random, std::size_t count, bool formatted = false) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (formatted && i % 60 == 0) {
            out += "\r\n" + std::to_string(i + 1) + " ";
        }
        out += "acgtACGT"[random() % 8];
    }
    return out;
}

// The record of `text` fed in pieces of `piece` bytes, as long as the reading wants more.
InputRecord readInPieces(std::string_view text, std::size_t piece, std::size_t wholeLimit) {
    PlainTextReading reading(wholeLimit);
    for (std::size_t at = 0; at < text.size(); at += piece) {
        if (!reading.add(text.substr(at, piece))) {
            break;
        }
    }
    return reading.finish();
}

// The design of a record as the batch makes it.
Design designOf(const InputRecord& record, const ParameterTexts& texts) {
    if (record.refused) {
        return *record.refused;
    }
    Design design = runDesign(record.sequence, texts);
    if (record.letterCount != 0) {
        restoreLetterPositions(design, record.lettersLeftOut, record.letterCount);
    }
    return design;
}

constexpr std::size_t largestFlank = 32767; // maxfragsize is a 16-bit box

struct Case {
    const char* what;
    std::string text;
    DesignStatus status;
};

std::vector<Case> cases() {
    std::mt19937 random(1998);
    const auto b = [&](std::size_t count) { return bases(random, count, true); };
    return {
        {"short flanks", "acgtRacgt", DesignStatus::Refused},
        {"a designable text", b(300) + "R" + b(300), DesignStatus::Designed},
        {"more letters on each side than any flank", b(40000) + "y" + b(40000),
         DesignStatus::Designed},
        {"the SNP near the start", b(100) + "K" + b(50000), DesignStatus::NotFound},
        {"the SNP near the end", b(50000) + "M" + b(90), DesignStatus::NotFound},
        {"no SNP", b(70000), DesignStatus::Refused},
        {"an invalid character late", b(50000) + "R" + b(200) + "#" + b(50000),
         DesignStatus::Refused},
        {"codes after a second one, up to an invalid character",
         "acRgtY" + b(50000) + "K" + b(10) + "x" + b(10) + "S", DesignStatus::Refused},
        {"too few letters left of the SNP", b(40) + "R" + b(50000), DesignStatus::Refused},
    };
}

TEST(PlainTextReading, GivesTheDesignOfTheWholeTextInPiecesCutOrWhole) {
    const ParameterTexts texts;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const Design whole = runDesign(c.text, texts);
        ASSERT_EQ(whole.status, c.status);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
            for (const std::size_t wholeLimit :
                 {std::size_t{0}, PlainTextReading::wholeTextLimit}) {
                SCOPED_TRACE("piece " + std::to_string(piece) + ", limit " +
                             std::to_string(wholeLimit));
                const InputRecord record = readInPieces(c.text, piece, wholeLimit);
                EXPECT_EQ(designOf(record, texts), whole);
                if (wholeLimit > 0 && !record.refused) {
                    EXPECT_EQ(record.sequence, c.text); // byte for byte while small
                }
                // Never more than the largest flank a side.
                EXPECT_LE(record.sequence.size(),
                          std::max(c.text.size() <= wholeLimit ? c.text.size() : std::size_t{0},
                                   2 * largestFlank + 1));
            }
        }
    }
}

// The explanation of a cut text is that of the whole: its trial designs widen
// maxfragsize no further than the largest flank.
TEST(PlainTextReading, ACutTextIsExplainedAsTheWholeText) {
    std::mt19937 random(2001);
    const std::string text = bases(random, 34000) + "R" + bases(random, 34500);
    ParameterTexts texts;
    texts.maxfragsize = "100";
    const InputRecord record = readInPieces(text, 1 << 16, 0);
    ASSERT_FALSE(record.refused);
    ASSERT_EQ(record.lettersLeftOut, 34000 - largestFlank);
    EXPECT_EQ(designOf(record, texts), runDesign(text, texts));
    const DesignRequest request = checkRequest(texts);
    EXPECT_EQ(explainDesign(record.sequence, request), explainDesign(text, request));
}

TEST(PlainTextReading, StopsOnceTheOutcomeIsCertain) {
    struct Stop {
        const char* what;
        std::vector<std::string> pieces;
        std::size_t wanted; // pieces read before the reading stops (all: it never does)
    };
    const std::string letters(1000, 'a');
    const Stop stops[] = {
        {"an invalid first byte", {std::string(1, '\0'), letters, letters}, 1},
        {"an invalid byte after the SNP", {letters + "R" + letters + "-", letters, letters}, 1},
        // After a second code the detail lists the codes up to the first invalid byte.
        {"a second code, then an invalid byte", {"acRgtY", letters, "K", "x", "M"}, 4},
        {"a valid text", {letters, "R", letters, letters}, 4},
        {"no SNP yet", {letters, letters, letters}, 3},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.what);
        PlainTextReading reading;
        std::size_t read = 0;
        for (const std::string& piece : s.pieces) {
            ++read;
            if (!reading.add(piece)) {
                break;
            }
        }
        EXPECT_EQ(read, s.wanted);
    }
}

} // namespace
} // namespace zelnor::formats
