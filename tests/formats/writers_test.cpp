// The writers: the TSV's columns, the JSON contract, and primers that sit on the input
// at the intervals the data states.

#include "design/explain/explanation.h"
#include "design/input/parameter_checks.h"
#include "design/pipeline/pipeline_testing.h"
#include "formats/design_writers.h"
#include "tests/common/dna.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zelnor::formats {
namespace {

// A run of separators gives empty parts: "a\t\tb" splits into "a", "" and "b". An empty text gives
// no parts at all, not one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        parts.push_back(part);
    }
    // getline stops at the end of the text without reporting an empty last part, so it is added
    // here. "a\tb\t" must count as three fields; without this, a row whose last column is empty
    // would seem one column short.
    if (!text.empty() && text.back() == separator) {
        parts.emplace_back();
    }
    return parts;
}

// Takes one draw from the caller's generator for each letter, so adding or removing a call changes
// every sequence drawn after it from the same generator.
std::string randomBases(std::mt19937& random, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += "ACGT"[random() % 4];
    }
    return out;
}

// Runs the real design, so the status is whatever the sequence and texts lead to. Explanation,
// location and masks stay as a new record has them; tests that need them set them afterwards.
DesignedRecord designed(const std::string& name, const std::string& sequence,
                        const ParameterTexts& texts = {}) {
    DesignedRecord record;
    record.name = name;
    record.kind = InputKind::Fasta;
    record.design = runDesign(sequence, texts);
    return record;
}

// One record for each outcome: a designed one, one whose search finds nothing and one that cannot
// be designed from its input. A reader that splits on tabs relies on the same column count in all
// of them.
TEST(TsvWriter, EveryRowHasTheHeadersColumnsInEveryStatus) {
    std::mt19937 random(5);
    const std::string good = randomBases(random, 300) + "R" + randomBases(random, 300);
    const auto writer = makeWriter(OutputFormat::Tsv);
    // The header ends with a line break. It is cut off before the split, or the last column would
    // be read as "reason\n" and the check of its name would fail.
    const std::vector<std::string> header =
        split(writer->header().substr(0, writer->header().size() - 1), '\t');
    ASSERT_EQ(header.front(), "name");
    ASSERT_EQ(header.back(), "reason");
    ParameterTexts none;
    // With nop at 0 the search ends as not found even on a sequence that the defaults can design,
    // so the same input serves two statuses.
    none.nop = "0";
    for (const DesignedRecord& record :
         {designed("good", good), designed("none", good, none), designed("bad", "acgt")}) {
        SCOPED_TRACE(record.name);
        const std::string text = writer->record(record);
        // An empty text would split into no rows, and the loop below would then pass without
        // checking anything.
        ASSERT_FALSE(text.empty());
        // A record may take several rows. The final line break is removed first, since split would
        // otherwise add an empty last row with no columns.
        for (const std::string& row : split(text.substr(0, text.size() - 1), '\n')) {
            const std::vector<std::string> fields = split(row, '\t');
            ASSERT_EQ(fields.size(), header.size()) << row;
            EXPECT_EQ(fields[0], record.name);
            EXPECT_EQ(fields[1], statusName(record.design.status));
            // Holds in both directions: a designed row has an empty reason, and a row of any other
            // status must give one.
            EXPECT_EQ(fields.back().empty(), record.design.status == DesignStatus::Designed);
        }
    }
}

// The program and options lines follow the conditions line; each value as JSON writes it
// but a text, which is escaped so that the line splits on "; " and "=" alone.
TEST(TsvWriter, TheProvenanceLinesFollowTheConditionsLine) {
    // One option for each kind of value: text, whole number, null, flag and fraction. The last
    // text holds the three characters that would break the line's own syntax: ";" becomes %3B, "="
    // becomes %3D and "#" becomes %23.
    const RunProvenance provenance{"zelnor-cli",
                                   "1.2.3",
                                   {{"minantemp", std::string("55")},
                                    {"distinct", 5},
                                    {"target_ta", nullptr},
                                    {"relax", true},
                                    {"mg", 1.5},
                                    {"genome", std::string("a;b=c#d.fa")}}};
    const std::string header =
        makeWriter(OutputFormat::Tsv, InputKind::Fasta, RunConditions{}, provenance)->header();
    const std::vector<std::string> lines = split(header, '\n');
    // Stops the test before lines[1] to lines[3] are read if the header is too short.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_TRUE(lines[0].starts_with("# conditions: ")) << lines[0];
    EXPECT_EQ(lines[1], "# program: name=zelnor-cli; version=1.2.3");
    // Texts stand without quotes here, unlike in JSON, so the text 55 and the number 5 are written
    // in the same style.
    EXPECT_EQ(lines[2], "# options: minantemp=55; distinct=5; target_ta=null; relax=true; "
                        "mg=1.5; genome=a%3Bb%3Dc%23d.fa");
    EXPECT_TRUE(lines[3].starts_with("name\tstatus\t")) << lines[3];
    // Without provenance: the conditions line alone, as before.
    EXPECT_TRUE(
        split(makeWriter(OutputFormat::Tsv, InputKind::Fasta, RunConditions{})->header(), '\n')[1]
            .starts_with("name\t"));
}

TEST(NumberField, ShortestRoundTripWithAPointInEveryLocale) {
    // A locale with a decimal comma, when the machine has one, must change nothing.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // setlocale with a null pointer only asks for the current name, and a later call may overwrite
    // the string it returns. The name is therefore copied before the locale is changed.
    const std::string saved = previous != nullptr ? previous : "C";
    // If this locale is not installed, the call returns null and changes nothing, so the
    // expectations below run in the locale already set.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // These are EXPECT and not ASSERT on purpose of order: an ASSERT that failed would leave the
    // function before the locale is put back.
    EXPECT_EQ(numberField(61.25), "61.25");
    // A whole number has no ".0" in this form, whereas the JSON text writes 57.0. The sum in the
    // next line needs all 17 digits to read back as the same double.
    EXPECT_EQ(numberField(57.0), "57");
    EXPECT_EQ(numberField(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(numberField(-2.5e-7), "-2.5e-07");
    // The locale belongs to the whole process, so tests that run later would inherit the changed
    // one.
    std::setlocale(LC_ALL, saved.c_str());
}

// The encoding works byte by byte: each byte of a control character or of ill-formed UTF-8 becomes
// "%" and two uppercase hex digits, as do "#", the double quote and "%" itself. Well-formed
// characters pass through unchanged.
TEST(TsvText, EscapesWhatAReaderWouldTakeAsStructureAndNothingElse) {
    struct Case {
        std::string text;
        std::string field;
    };
    // "%23" shows why the escape must be escaped: "%" becomes %25 and "23" stays, giving "%2523",
    // which decodes to "%23" and not to "#". The text with a zero byte is built with its length,
    // because a plain literal would end at that byte.
    const Case cases[] = {
        {"rs1_chr7:1200:A:G", "rs1_chr7:1200:A:G"},
        {"", ""},
        {"a#b", "a%23b"},
        {"\"q", "%22q"},
        {"50%", "50%25"},
        {"%23", "%2523"}, // the escape itself, so that decoding gives it back
        {"a\tb\nc\rd", "a%09b%0Ac%0Dd"},
        {std::string("n\0l", 3), "n%00l"},
        {"\x01\x1f\x7f", "%01%1F%7F"},
        {"ff\xff", "ff%FF"},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e", "\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e"},
        {"\xc2\xa0", "\xc2\xa0"},             // no-break space: a character like others
        {"\xc2\x85", "%C2%85"},               // NEL, a C1 control
        {"\xc0\x80", "%C0%80"},               // overlong NUL
        {"\xed\xa0\x80", "%ED%A0%80"},        // a surrogate
        {"\xf4\x90\x80\x80", "%F4%90%80%80"}, // beyond U+10FFFF
        {"\xe2\x82", "%E2%82"},               // cut short
        {"\xe2\x82x", "%E2%82x"},
        {"'s' back\\slash , @ ;", "'s' back\\slash , @ ;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tsvText(c.text), c.field) << c.text;
    }
    // The second argument names further characters to encode for this call only. The last case
    // above shows that "," and "@" stay as they are without it.
    EXPECT_EQ(tsvText("v,a@r", ",@"), "v%2Ca%40r");
}

// The bytes a percent-encoded field stands for.
std::string percentDecoded(const std::string& field) {
    std::string out;
    for (std::size_t k = 0; k < field.size(); ++k) {
        if (field[k] == '%') {
            // Two hex digits make one byte, and k then moves past them. Decoding is a single pass,
            // so "%2523" gives "%23" and is not decoded again. Each "%" must be followed by two
            // hex digits; with nothing after it, stoi throws.
            out += static_cast<char>(std::stoi(field.substr(k + 1, 2), nullptr, 16));
            k += 2;
        } else {
            out += field[k];
        }
    }
    return out;
}

// Up to 11 bytes of any value.
std::string randomBytes(std::mt19937& random) {
    std::string text;
    // The length is drawn once, from 0 to 11, so the empty text is among the possible results.
    for (std::size_t k = random() % 12; k > 0; --k) {
        text += static_cast<char>(random() % 256);
    }
    return text;
}

// Two properties together: decoding returns the exact input, so no information is lost, and the
// field holds no byte that a reader could take as structure. Either one alone could be met by an
// encoder that drops bytes or changes nothing.
TEST(TsvText, EveryByteDecodesBackAndNoFieldHoldsAReservedByte) {
    std::mt19937 random(19);
    std::vector<std::string> texts;
    // Puts each of the 256 byte values between two letters. Those from 0x80 up are ill-formed
    // UTF-8 there, since no continuation byte follows; the random texts below add longer
    // combinations.
    for (int byte = 0; byte < 256; ++byte) {
        texts.push_back("x" + std::string(1, static_cast<char>(byte)) + "y");
    }
    for (int round = 0; round < 2000; ++round) {
        texts.push_back(randomBytes(random));
    }
    for (const std::string& text : texts) {
        const std::string field = tsvText(text);
        EXPECT_EQ(percentDecoded(field), text);
        for (const char c : field) {
            // char may be signed, and then a kept byte such as 0xC3 would be negative and fail the
            // comparison with 0x20.
            const auto b = static_cast<unsigned char>(c);
            EXPECT_TRUE(b >= 0x20 && b != 0x7F && c != '#' && c != '"') << field;
        }
    }
}

// Bytes a UTF-8 format cannot hold, and the escape itself, are percent-encoded; the
// result is well-formed UTF-8 that decodes back to every input byte.
TEST(LosslessUtf8, EncodesTheEscapeAndWhatIsNotUtf8AndNothingElse) {
    struct Case {
        std::string text;
        std::string field;
    };
    // Compared with tsvText, controls, "#" and quotes stay; just "%" and ill-formed bytes are
    // encoded. In the last case E2 82 lacks its third byte, so both bytes are encoded, and reading
    // resumes at C3, which keeps the following two-byte character whole.
    const Case cases[] = {
        {"rs1_chr7:1200:A:G", "rs1_chr7:1200:A:G"},
        {"", ""},
        {"a#b\"q'", "a#b\"q'"}, // what only a TSV reader takes as structure stays
        {"50%", "50%25"},
        {"%FF", "%25FF"}, // the escape itself, so that decoding gives it back
        {"a\tb\nc", "a\tb\nc"},
        {std::string("n\0l", 3), std::string("n\0l", 3)},
        {"ff\xff", "ff%FF"},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e", "\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e"},
        {"\xc2\x85", "\xc2\x85"},               // NEL is a character of UTF-8
        {"\xc0\x80", "%C0%80"},                 // overlong NUL
        {"\xed\xa0\x80", "%ED%A0%80"},          // a surrogate
        {"\xf4\x90\x80\x80", "%F4%90%80%80"},   // beyond U+10FFFF
        {"\xe2\x82", "%E2%82"},                 // cut short
        {"\xe2\x82\xc3\xa9", "%E2%82\xc3\xa9"}, // cut short by a whole character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(losslessUtf8(c.text), c.field) << c.text;
    }

    std::mt19937 random(23);
    // Random bytes are mostly ill-formed UTF-8, so these rounds mix kept characters and encoded
    // bytes in ways the table does not list.
    for (int round = 0; round < 2000; ++round) {
        const std::string text = randomBytes(random);
        const std::string field = losslessUtf8(text);
        EXPECT_EQ(percentDecoded(field), text);
        // nlohmann-json's strict dump throws on anything that is not well-formed UTF-8.
        EXPECT_NO_THROW((void)nlohmann::json(field).dump()) << text;
    }
}

// Rebuilds each primer from the input by its stated coordinates, instead of comparing with stored
// output. Positions are 1-based on the top strand, with both ends included, and the primer's
// sequence is written from its 5' end.
TEST(JsonWriter, EveryPrimerMatchesTheInputAtItsStatedInterval) {
    std::mt19937 random(99);
    const auto writer = makeWriter(OutputFormat::Json);
    int sets = 0;
    for (int round = 0; round < 60; ++round) {
        // Each of these letters is an IUPAC code for two bases, so it marks the SNP. The flanks on
        // either side are 150 to 449 bases long, above the 70 that the input check asks for.
        const char code = "MRWSYK"[random() % 6];
        const std::string sequence = randomBases(random, 150 + static_cast<int>(random() % 300)) +
                                     code +
                                     randomBases(random, 150 + static_cast<int>(random() % 300));
        const nlohmann::json object =
            nlohmann::json::parse(writer->record(designed("r", sequence)));
        ASSERT_EQ(object["schema"], 1);
        const std::size_t snp = object["snp"]["position"];
        for (const auto& set : object["sets"]) {
            ++sets;
            for (const auto& [role, primer] : set["primers"].items()) {
                SCOPED_TRACE(role);
                const std::string text = primer["sequence"];
                const std::size_t start = primer["start"];
                const std::size_t end = primer["end"];
                const std::size_t mismatch = primer["mismatch"]["position"];
                // Both ends count, so a primer from 101 to 120 has 120 - 101 + 1 = 20 bases.
                ASSERT_EQ(end - start + 1, text.size());
                ASSERT_EQ(primer["length"], text.size());
                const bool forward = primer["strand"] == "+";
                for (std::size_t i = 0; i < text.size(); ++i) {
                    // Position on the top strand of the i-th base from the primer's 5' end.
                    const std::size_t position = forward ? start + i : end - i;
                    // Positions start at 1 and string indexes at 0, hence the minus one.
                    const char top = sequence[position - 1];
                    // A reverse primer is written as the complement of the top strand.
                    // Complementing its base again gives the top-strand letter, so both strands
                    // can be compared with top in the same way.
                    const char paired = forward ? text[i] : testing::complementOf(text[i]);
                    // The deliberate mismatch has to differ from the template. It is handled
                    // first, as the general comparison below would reject it. The reported base is
                    // the primer's own letter, not its complement.
                    if (position == mismatch) {
                        EXPECT_NE(paired, top) << "no mismatch at " << position;
                        EXPECT_EQ(primer["mismatch"]["base"], std::string(1, text[i]));
                    } else if (position == snp) {
                        // At the SNP the input holds the two-base code, which no primer base
                        // equals, so the comparison is with the stated allele. That allele is
                        // given on the top strand, also for a reverse primer.
                        const std::string allele = primer["allele"];
                        EXPECT_EQ(std::string(1, paired), allele);
                    } else {
                        EXPECT_EQ(paired, top) << role << " at " << position;
                    }
                }
            }
            const auto& bands = set["genotypes"];
            ASSERT_EQ(bands.size(), 3u);
            // The middle genotype shows three bands, and the first genotype's first band must be
            // the outer product, with the same size as stated under products.
            EXPECT_EQ(bands[1]["bands"].size(), 3u);
            EXPECT_EQ(bands[0]["bands"][0], set["products"]["outer"]["size"]);
        }
    }
    // Sequences without a set add nothing to the loops above. This makes sure that enough sets
    // were really checked for the test to mean something.
    EXPECT_GT(sets, 100);
}

// A refused record stops at the input check, while a not-found one passes it and fails in the
// search. The first has a refusal kind and a message with the measured flank length, 4 of at least
// 70; the second has the general message.
TEST(JsonWriter, RecordsWithoutASetCarryTheirReasonAndNoSets) {
    const auto writer = makeWriter(OutputFormat::Json);
    const nlohmann::json refused =
        nlohmann::json::parse(writer->record(designed("x", "acgtRacgt")));
    EXPECT_EQ(refused["status"], "refused");
    EXPECT_EQ(refused["refusal"]["kind"], "flanks_too_short");
    EXPECT_EQ(refused["message"],
              "Please add more nucleotides at SNP flanking regions. (the left flank has 4 bases, "
              "at least 70 are needed)");
    EXPECT_TRUE(refused["sets"].empty());
    ParameterTexts none;
    none.nop = "0";
    // The flanks of 200 bases pass the length check, so it is the nop of 0 that decides the
    // status.
    const nlohmann::json notFound = nlohmann::json::parse(
        writer->record(designed("y", std::string(200, 'c') + "R" + std::string(200, 'g'), none)));
    EXPECT_EQ(notFound["status"], "not_found");
    EXPECT_EQ(notFound["message"], "Not found! Please change the input ranges.");
    EXPECT_TRUE(notFound["sets"].empty());
}

// A record with its explanation, as the command line builds it.
DesignedRecord explained(const std::string& name, const std::string& sequence,
                         const ParameterTexts& texts = {}) {
    DesignedRecord record = designed(name, sequence, texts);
    // The explanation must come from the same sequence and texts as the design, or its counts
    // would describe a different search from the one in the record.
    record.explanation = explainDesign(sequence, checkRequest(texts));
    return record;
}

// A generated sequence that the defaults design, and texts that find nothing on it but
// for a ratio window that no size pair can be inside.
std::string designableSequence() {
    // The generator is created anew with a fixed seed, so repeated calls return the same sequence
    // and tests can compare records built from it. The loop has no limit on tries: it ends only
    // when the default parameters design something.
    std::mt19937 random(7);
    for (;;) {
        const std::string sequence = randomBases(random, 300) + "R" + randomBases(random, 300);
        if (runDesign(sequence, {}).status == DesignStatus::Designed) {
            return sequence;
        }
    }
}

// The ratio is the only thing that blocks: the other parameters keep their defaults, with which
// designableSequence has a set. Changing one parameter can therefore be enough, which the tests of
// suggestions rely on.
ParameterTexts emptyRatioWindow() {
    ParameterTexts texts;
    texts.minfracratio = "1.5";
    texts.maxfracratio = "1.5";
    return texts;
}

// Compares the JSON with the explanation object it was written from, so the test does not fix
// counts that depend on the search. It covers three forms: single suggestions, a pair of changes,
// and a designed record with its funnel alone.
TEST(JsonWriter, AnExplainedRecordCarriesItsFunnelAndSuggestions) {
    const std::string good = designableSequence();
    const ParameterTexts narrow = emptyRatioWindow();
    const auto writer = makeWriter(OutputFormat::Json);

    const DesignedRecord notFound = explained("n", good, narrow);
    ASSERT_EQ(notFound.design.status, DesignStatus::NotFound);
    const nlohmann::json j = nlohmann::json::parse(writer->record(notFound));
    const Explanation& e = *notFound.explanation;
    ASSERT_EQ(j["explain"]["funnel"].size(), e.funnel.counts.size());
    EXPECT_EQ(j["explain"]["funnel"][0], (nlohmann::json{{"stage", "inner_forward_primers"},
                                                         {"count", e.funnel.counts[0].count}}));
    // firstEmpty can be followed here because the record is known to be not found; for a designed
    // record the key is null, as checked further down.
    EXPECT_EQ(j["explain"]["first_empty"], std::string(funnelStageKey(*e.funnel.firstEmpty())));
    ASSERT_FALSE(e.suggestions.empty());
    // A single suggestion has one change, which JSON writes flat beside the number of sets. The
    // pair below has a list of changes instead.
    const ParameterChange& best = e.suggestions.front().changes.front();
    EXPECT_EQ(j["explain"]["suggestions"][0],
              (nlohmann::json{{"parameter", best.parameter},
                              {"from", best.from},
                              {"to", best.to},
                              {"sets", e.suggestions.front().sets}}));
    // The list in the JSON is limited to shownSuggestions, while cannot_help is written in full.
    EXPECT_LE(j["explain"]["suggestions"].size(), shownSuggestions);
    EXPECT_TRUE(j["explain"]["pair"].is_null());
    EXPECT_EQ(j["explain"]["cannot_help"].size(), e.cannotHelp.size());

    // Two blocking boxes: no single suggestion, the pair instead.
    ParameterTexts twoBlocks = narrow;
    // With dtm at 0 as well, relaxing the ratio alone still leaves nothing, and the same holds the
    // other way round, so two parameters have to change together.
    twoBlocks.dtm = "0";
    const DesignedRecord pairRecord = explained("p", good, twoBlocks);
    ASSERT_TRUE(pairRecord.explanation->pair.has_value());
    const nlohmann::json pair = nlohmann::json::parse(writer->record(pairRecord))["explain"];
    EXPECT_TRUE(pair["suggestions"].empty());
    ASSERT_EQ(pair["pair"]["changes"].size(), 2u);
    EXPECT_EQ(pair["pair"]["changes"][0]["parameter"],
              pairRecord.explanation->pair->changes[0].parameter);
    EXPECT_EQ(pair["pair"]["sets"], pairRecord.explanation->pair->sets);

    // A designed record explained: the funnel only. Not explained: explain is null.
    const nlohmann::json found = nlohmann::json::parse(writer->record(explained("d", good)));
    EXPECT_EQ(found["explain"]["funnel"].size(), funnelStageCount);
    EXPECT_TRUE(found["explain"]["first_empty"].is_null());
    // For a designed record the suggestions key is missing altogether, not null, unlike
    // first_empty.
    EXPECT_FALSE(found["explain"].contains("suggestions"));
    EXPECT_TRUE(nlohmann::json::parse(writer->record(designed("d", good))).at("explain").is_null());
}

TEST(JsonWriter, EveryRecordHasTheSameTopLevelKeysWhateverItsStatus) {
    // The order counts too, since the keys seen are compared as a list.
    const std::vector<std::string> keys{
        "schema",       "name",    "status",     "message",         "refusal",
        "snp",          "flanks",  "parameters", "conditions",      "sets",
        "flagged_sets", "explain", "masked",     "masked_variants", "relaxed",
        "program",      "options"};
    const std::string good = designableSequence();
    ParameterTexts badBox;
    badBox.dtm = "x";
    DesignedRecord skipped;
    skipped.name = "del1";
    skipped.kind = InputKind::Vcf;
    skipped.skipped = "indel (REF AT, ALT A)";
    skipped.location = GenomeLocation{"chr7", 0, 5000, "AT", "A"};
    DesignedRecord checkedNotFound = explained("n", good, emptyRatioWindow());
    // Zero is a value and must be written as 0, not null: it says that sets were checked and none
    // was flagged.
    checkedNotFound.design.flaggedSets = 0;
    // Which keys hold a value (not null) in each case.
    struct Case {
        DesignedRecord record;
        std::vector<std::string> present;
    };
    const std::vector<std::string> inputs{"schema", "name",       "status",     "message", "snp",
                                          "flanks", "parameters", "conditions", "sets"};
    // Builds the expected keys of a record that got past the input checks. The extra keys must be
    // passed in output order, because they go between sets and program. With "masked" alone the
    // result has 9 + 1 + 2 = 12 keys.
    const auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), inputs.begin(), inputs.end());
        more.insert(more.end(), {"program", "options"});
        return more;
    };
    // For records that were refused or skipped, which lack flanks, parameters and conditions. A
    // skipped one still has snp, taken from its location, but no refusal.
    const auto run = [](std::vector<std::string> present) {
        present.insert(present.end(), {"program", "options"});
        return present;
    };
    const Case cases[] = {
        {designed("designed", good), with({"masked"})},
        {explained("explained", good), with({"explain", "masked"})},
        {checkedNotFound, with({"flagged_sets", "explain", "masked"})},
        {designed("short", "acgtRacgt"),
         run({"schema", "name", "status", "message", "refusal", "sets", "masked"})},
        {designed("box", good, badBox),
         run({"schema", "name", "status", "message", "refusal", "sets", "masked"})},
        {skipped, run({"schema", "name", "status", "message", "snp", "sets", "masked"})},
    };
    // The run's program and options, the same in every record whatever its status.
    const RunProvenance provenance{"zelnor-cli", "1.2.3", {{"rank", std::string("assay")}}};
    const auto writer = makeWriter(OutputFormat::Json, InputKind::Fasta, std::nullopt, provenance);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.name);
        // The ordered type keeps the keys as written. The plain json type sorts them by name, and
        // the comparison of the order would fail.
        const nlohmann::ordered_json j = nlohmann::ordered_json::parse(writer->record(c.record));
        std::vector<std::string> seen;
        std::vector<std::string> present;
        for (const auto& [key, value] : j.items()) {
            seen.push_back(key);
            if (!value.is_null()) {
                present.push_back(key);
            }
        }
        EXPECT_EQ(seen, keys);
        EXPECT_EQ(present, c.present);
        EXPECT_EQ(j["program"],
                  (nlohmann::ordered_json{{"name", "zelnor-cli"}, {"version", "1.2.3"}}));
        EXPECT_EQ(j["options"], (nlohmann::ordered_json{{"rank", "assay"}}));
    }
    // Without provenance (a writer outside a run) both keys are there, null.
    const nlohmann::json bare =
        nlohmann::json::parse(makeWriter(OutputFormat::Json)->record(designed("d", good)));
    EXPECT_TRUE(bare.at("program").is_null());
    EXPECT_TRUE(bare.at("options").is_null());
}

// Each line is written token by token; parsed back, nlohmann-json dumps it to the same
// bytes (no stray comma, space or escape, every double in the dump's own form), and so
// for a record of every shape: the structure check and bench flags, a genome's sites and
// products, an explanation, refusals, a skipped record, masks and a population's masked
// variants, a relaxed box, names and
// options that need escaping or are not UTF-8.
TEST(JsonWriter, EveryLineIsTheDumpOfItsOwnParse) {
    const std::string good = designableSequence();
    DesignOptions checks;
    checks.checkStructure = true;
    checks.ranking = SetRanking::Assay;
    checks.bothOrientations = true;
    checks.targetTa = 60.0;
    DesignWorkspace workspace;
    DesignedRecord checked = designed("q\"uote\\d\ttab\x01", good);
    checked.design = runDesign(good, ParameterTexts{}, checks, workspace);
    // Stops here if the checked run gave no set or no structure result, as the code below writes
    // into the first set and the test would otherwise miss that branch.
    ASSERT_FALSE(checked.design.sets.empty());
    ASSERT_TRUE(checked.design.sets.front().structure.has_value());
    // Filled in by hand, so no genome search is needed. It has a listed site with a name that is
    // not UTF-8, a repetitive primer with a site count, and an off-target product whose size fits
    // its ends: 911 - 100 + 1 = 812.
    SetSpecificity specificity;
    specificity.genome = "genome \xc3\xa9.fa";
    specificity.primers[1].listed.push_back({"chr\xff", 1234, '-', 2, -12.25, 51.5, false});
    specificity.primers[2].repetitive = true;
    specificity.primers[2].sites = 4000;
    specificity.offTargetProducts.push_back({{PrimerRole::OuterForward, PrimerRole::InnerReverse},
                                             "chr2",
                                             100,
                                             911,
                                             812,
                                             {58.0, 61.125},
                                             true});
    specificity.predictedProducts = 1;
    checked.design.sets.front().specificity = specificity;
    checked.masked = {{12, 'N'}, {40, 'y'}};
    checked.design.relaxed = Relaxation{"maxfragsize", "400", "450"};
    // One masked variant with a frequency and one without, so that both the number and its absence
    // are written.
    checked.maskedVariants = {{"pop\"1", 100, 101, 0.25}, {"pop2", 200, 200, std::nullopt}};

    DesignedRecord vcf;
    vcf.name = "caf\xc3\xa9\xe2\x82";
    vcf.kind = InputKind::Vcf;
    vcf.design = runDesign(good, ParameterTexts{});
    // The offset is 1000 and the SNP is letter 301 of the sequence, which gives position 1301.
    vcf.location = GenomeLocation{"chr7", 1000, 1301, "A", "G,T"};
    const DesignedPrimer& outer = vcf.design.sets.front().primer(PrimerRole::OuterForward);
    // The primer's start counts within the sequence, so the offset of 1000 turns it into a contig
    // position. The variant then begins at the primer's first base and has to be reported under
    // it.
    vcf.nearbyVariants = {{"v\"1", outer.start + 1000, outer.start + 1002}};
    DesignedRecord skipped;
    skipped.name = "del1";
    skipped.kind = InputKind::Vcf;
    skipped.skipped = "indel (REF AT, ALT A)";
    skipped.location = GenomeLocation{"chr7", 0, 5000, "AT", "A"};
    ParameterTexts twoBlocks = emptyRatioWindow();
    twoBlocks.dtm = "0";
    ParameterTexts badBox;
    // A number too large for a double, which the box cannot hold as a finite value.
    badBox.dtm = "1e999";

    const RunProvenance provenance{"zelnor-cli",
                                   "1.2.3",
                                   {{"rank", std::string("assay")},
                                    {"mg", 1.5},
                                    {"nop", 20},
                                    {"genome", nullptr},
                                    {"relax", true},
                                    {"name", std::string("x\"\xff")}}};
    // Explained under both orientations: the run's funnel and each orientation's.
    DesignOptions both;
    both.bothOrientations = true;
    DesignedRecord twoWays = designed("both", good, emptyRatioWindow());
    // The design above ran with the default options; just the explanation looks at both
    // orientations. The assertion below makes sure that the two separate funnels are really there
    // to be written.
    twoWays.explanation = explainDesign(good, checkRequest(emptyRatioWindow(), both));
    ASSERT_EQ(twoWays.explanation->orientationFunnels.size(), 2u);

    RunConditions conditions;
    conditions.populationMask = true;
    const auto writer = makeWriter(OutputFormat::Json, InputKind::Vcf, conditions, provenance);
    for (const DesignedRecord& record :
         {checked, vcf, skipped, twoWays, explained("n", good, emptyRatioWindow()),
          explained("p", good, twoBlocks), explained("d", good), designed("short", "acgtRacgt"),
          designed("box", good, badBox), designed("", "xyz")}) {
        SCOPED_TRACE(record.name);
        const std::string line = writer->record(record);
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\n');
        const std::string text = line.substr(0, line.size() - 1);
        // The only line break is the final one, so a reader can take one record from each line.
        EXPECT_EQ(text.find('\n'), std::string::npos);
        const auto parsed = nlohmann::ordered_json::parse(text);
        // The ordered type is needed to keep the key order. A key written twice would also show,
        // since the parsed object holds it once. The test proves the form of the line, not that
        // its values are right; other tests compare those.
        EXPECT_EQ(parsed.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                  text);
    }
}

TEST(TsvWriter, TheReasonOfAnExplainedNotFoundRowNamesTheFilterAndTheBestChange) {
    const DesignedRecord record = explained("n", designableSequence(), emptyRatioWindow());
    ASSERT_FALSE(record.explanation->suggestions.empty());
    // The whole text is split on tabs without removing the final line break, so the last field is
    // the reason plus "\n", which the expected text includes.
    const std::vector<std::string> row = split(makeWriter(OutputFormat::Tsv)->record(record), '\t');
    EXPECT_EQ(row.back(), "Not found! Please change the input ranges. (" +
                              explainSummary(*record.explanation) + ")\n");
    EXPECT_NE(row.back().find("(first empty filter: "), std::string::npos);
    EXPECT_NE(row.back().find(suggestionText(record.explanation->suggestions.front())),
              std::string::npos);
}

} // namespace
} // namespace zelnor::formats

namespace zelnor::formats {
namespace {

// A record of a VCF: the design of a text whose letter 1 is contig position offset + 1.
DesignedRecord genomeRecord(const std::string& name, const std::string& sequence,
                            std::size_t offset, const ParameterTexts& texts = {}) {
    DesignedRecord record;
    record.name = name;
    record.kind = InputKind::Vcf;
    record.design = runDesign(sequence, texts);
    GenomeLocation location;
    location.chrom = "chr7";
    location.offset = offset;
    // find_first_of counts from 0 and positions from 1. With the code at index 300 and an offset
    // of 1000000 the result is 1000301. The sequence must contain one of these uppercase letters,
    // or the position would be meaningless.
    location.position = offset + sequence.find_first_of("MRWSYK") + 1;
    location.ref = "A";
    location.alt = "G";
    record.location = location;
    return record;
}

TEST(VcfWriters, RowsKeepTheColumnsAndPositionsAreTheContigs) {
    std::mt19937 random(9);
    const std::string good = randomBases(random, 300) + "R" + randomBases(random, 300);
    DesignedRecord designedRecord = genomeRecord("rs1", good, 1000000);
    ASSERT_EQ(designedRecord.design.status, DesignStatus::Designed);
    const DesignedSet& best = designedRecord.design.sets.front();
    // A variant at the outer forward primer's first base and one just before it.
    designedRecord.nearbyVariants = {
        {"under", best.primer(PrimerRole::OuterForward).start + 1000000,
         best.primer(PrimerRole::OuterForward).start + 1000000},
        {"before", best.primer(PrimerRole::OuterForward).start + 999999,
         best.primer(PrimerRole::OuterForward).start + 999999}};
    DesignedRecord skipped;
    skipped.name = "del1";
    skipped.kind = InputKind::Vcf;
    skipped.skipped = "indel (REF AT, ALT A)";
    skipped.location = GenomeLocation{"chr7", 0, 5000, "AT", "A"};
    DesignedRecord refused = genomeRecord("end1", "acgR", 10);
    // Copied after the variants were set, so this record has nearby variants but no location. Its
    // rows must still have every column.
    DesignedRecord placeless = designedRecord; // a writer's caller without a location
    placeless.location.reset();

    const auto tsv = makeWriter(OutputFormat::Tsv, InputKind::Vcf);
    const std::string headerLine = tsv->header();
    const std::vector<std::string> header =
        split(headerLine.substr(0, headerLine.size() - 1), '\t');
    // For an unknown name this returns header.size(), one past the last field, which is why the
    // variants column is checked before it is used as an index.
    const auto column = [&](const char* name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                        header.begin());
    };
    ASSERT_LT(column("variants_under_primers"), header.size());
    for (const DesignedRecord* record : {&designedRecord, &skipped, &refused, &placeless}) {
        SCOPED_TRACE(record->name);
        const std::string text = tsv->record(*record);
        for (const std::string& row : split(text.substr(0, text.size() - 1), '\n')) {
            ASSERT_EQ(split(row, '\t').size(), header.size()) << row;
        }
    }
    // The first row belongs to the first set, the one that best refers to.
    const std::vector<std::string> row = split(split(tsv->record(designedRecord), '\n')[0], '\t');
    EXPECT_EQ(row[column("chrom")], "chr7");
    EXPECT_EQ(row[column("snp_position")], std::to_string(1000301));
    EXPECT_EQ(row[column("outer_forward_start")],
              std::to_string(best.primer(PrimerRole::OuterForward).start + 1000000));
    EXPECT_EQ(row[column("variants_under_primers")],
              "under@" + std::to_string(best.primer(PrimerRole::OuterForward).start + 1000000));
    // A skipped record still gives its position, 5000, taken from the location although no design
    // was run.
    const std::vector<std::string> skippedRow = split(tsv->record(skipped), '\t');
    EXPECT_EQ(skippedRow[1], "skipped");
    EXPECT_EQ(skippedRow[column("snp_position")], "5000");

    const auto json = makeWriter(OutputFormat::Json, InputKind::Vcf);
    const auto parsed = nlohmann::json::parse(json->record(designedRecord));
    EXPECT_EQ(parsed["snp"]["chrom"], "chr7");
    EXPECT_EQ(parsed["snp"]["position"], 1000301);
    const auto& primer = parsed["sets"][0]["primers"]["inner_forward"];
    EXPECT_EQ(primer["chrom"], "chr7");
    // The forward inner primer has its 3' end on the SNP at 1000301. The mismatch at 1000299 is
    // two bases before it, the third base from that end.
    EXPECT_EQ(primer["end"], 1000301);
    EXPECT_EQ(primer["mismatch"]["position"], 1000299);
    const auto& under = parsed["sets"][0]["variants_under_primers"];
    // The variant just before the primer is left out, which shows that the overlap starts exactly
    // at the first base.
    ASSERT_EQ(under.size(), 1u);
    EXPECT_EQ(under[0]["name"], "under");
    EXPECT_EQ(under[0]["primers"], nlohmann::json::array({"outer_forward"}));
    const auto skippedJson = nlohmann::json::parse(json->record(skipped));
    EXPECT_EQ(skippedJson["status"], "skipped");
    EXPECT_EQ(skippedJson["message"], "indel (REF AT, ALT A)");

    EXPECT_EQ(makeWriter(OutputFormat::Report, InputKind::Vcf)->record(skipped),
              ">del1\nSkipped: indel (REF AT, ALT A)\n");
}

} // namespace
} // namespace zelnor::formats
