// Reading records: plain text as the window reads it, FASTA with bracket notation, gzip.

#include "design/pipeline/pipeline_testing.h"
#include "design/report/refusal_text.h"
#include "formats/byte_source.h"
#include "formats/fasta_sequence.h"
#include "formats/fault.h"
#include "formats/plain_text.h"
#include "formats/record_reader.h"
#include "tests/common/gzip.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace zelnor::formats {
namespace {

namespace fs = std::filesystem;
using testing::gzipped;

class TempFile {
public:
    explicit TempFile(const std::string& bytes, const char* suffix = "") {
        path_ = fs::temp_directory_path() / ("zelnor-reader-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(counter_++) + suffix);
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TempFile() { fs::remove(path_); }
    std::string path() const { return path_.string(); }

private:
    fs::path path_;
    static inline int counter_ = 0;
};

std::vector<InputRecord> readAll(const std::string& path, InputKind* kind = nullptr) {
    ByteSource source(path);
    RecordReader reader(source);
    if (kind != nullptr) {
        *kind = reader.kind();
    }
    std::vector<InputRecord> records;
    while (auto record = reader.next()) {
        records.push_back(std::move(*record));
    }
    return records;
}

const std::string left(120, 'a');
const std::string right = std::string(60, 'c') + std::string(60, 'g');

// What a record becomes: the reader's own refusal, or the design's result.
struct Outcome {
    DesignStatus status;
    std::string reason;
};

Outcome outcomeOf(const InputRecord& record) {
    const Design design = record.refused ? *record.refused : runDesign(record.sequence, {});
    return {design.status, refusalDetailText(design.refusal, design.detail)};
}

TEST(FastaRecords, EachRecordIsDesignedOrRefusedWithItsReason) {
    struct Case {
        const char* what;
        std::string sequence;
        DesignStatus status;
        std::string reason;   // refusal detail; empty for a record that reached the design
        std::string designed; // the text handed to the design, when not refused by the reader
        std::vector<MaskedLetter> masked{};
    };
    const Case cases[] = {
        {"a code", left + "R" + right, DesignStatus::NotFound, "", left + "R" + right},
        {"brackets", left + "[A/G]" + right, DesignStatus::NotFound, "", left + "R" + right},
        {"brackets, lower case, reversed", left + "[t/c]" + right, DesignStatus::NotFound, "",
         left + "Y" + right},
        {"brackets with spaces", left + "[ A /\tG ]" + right, DesignStatus::NotFound, "",
         left + "R" + right},
        {"no SNP", left + right, DesignStatus::Refused,
         "no two-base IUPAC code (M, R, W, S, Y, K) marks the SNP", ""},
        // One SNP in brackets: every other N or code is masked, its placeholder base handed on.
        {"a bracket and a neighbouring code",
         left + "[A/G]" + right + "K",
         DesignStatus::NotFound,
         "",
         left + "R" + right + "G",
         {{242, 'K'}}},
        {"a bracket and Ns",
         left + "[A/G]" + "acgNn" + right,
         DesignStatus::NotFound,
         "",
         left + "R" + "acgAa" + right,
         {{125, 'N'}, {126, 'n'}}},
        {"a bracket and three-base codes",
         "bDhV" + left + "[A/G]" + right + "sy",
         DesignStatus::NotFound,
         "",
         "cAaA" + left + "R" + right + "cc",
         {{1, 'b'}, {2, 'D'}, {3, 'h'}, {4, 'V'}, {246, 's'}, {247, 'y'}}},
        {"two brackets", left + "[A/G]" + right + "[C/T]", DesignStatus::Refused,
         "IUPAC codes at positions 121 and 242: one SNP per sequence", ""},
        {"two codes, no bracket", left + "R" + right + "K", DesignStatus::Refused,
         "IUPAC codes at positions 121 and 242: one SNP per sequence; mark the SNP with brackets "
         "([A/G]) and the design masks the other codes",
         ""},
        {"an indel", left + "[A/-]" + right, DesignStatus::Refused,
         "[A/-] at letter 121 is an indel; only single-base SNPs can be designed", ""},
        {"an empty allele", left + "[A/]" + right, DesignStatus::Refused,
         "[A/] at letter 121 is an indel; only single-base SNPs can be designed", ""},
        {"a multi-base allele", left + "[AT/G]" + right, DesignStatus::Refused,
         "[AT/G] at letter 121 has a multi-base allele; only single-base SNPs can be designed", ""},
        {"three alleles", left + "[A/C/G]" + right, DesignStatus::Refused,
         "[A/C/G] at letter 121 has 3 alleles; only two-allele SNPs can be designed", ""},
        // A long bracket is judged whole and shown up to its first 64 characters.
        {"a long allele", left + "[" + std::string(100, 'A') + "/G]" + right, DesignStatus::Refused,
         "[" + std::string(64, 'A') +
             "...] at letter 121 has a multi-base allele; only single-base SNPs can be designed",
         ""},
        {"a long bracket closed right after its 64th character shown",
         left + "[" + std::string(100, 'A') + "]" + right, DesignStatus::Refused,
         "[" + std::string(64, 'A') + "...] at letter 121 is not two alleles written as [A/G]", ""},
        {"a long bracket of spaces", left + "[A" + std::string(200, ' ') + "/ G]" + right,
         DesignStatus::NotFound, "", left + "R" + right},
        {"the same base twice", left + "[A/A]" + right, DesignStatus::Refused,
         "[A/A] at letter 121 has the same base twice", ""},
        {"an unclosed bracket", left + "[A/G" + right, DesignStatus::Refused,
         "the bracket at letter 121 is not closed", ""},
        {"an N, no bracket", left + "R" + "acgtN" + right, DesignStatus::Refused,
         "'N' at position 126 of the sequence is not a DNA letter; mark the SNP with brackets "
         "([A/G]) and the design masks it",
         ""},
        {"a non-DNA letter", left + "[A/G]" + "acgtX" + right, DesignStatus::Refused,
         "'X' at position 130 of the sequence is not a DNA letter", ""},
        {"short flanks", "acgt[A/G]acgt", DesignStatus::Refused,
         "the left flank has 4 bases, at least 70 are needed", "acgtRacgt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lines of 60 characters, as FASTA files hold them, with a CR LF file's CRs.
        std::string wrapped;
        for (std::size_t i = 0; i < c.sequence.size(); i += 60) {
            wrapped += c.sequence.substr(i, 60) + "\r\n";
        }
        const TempFile file(">rec1 some description\r\n" + wrapped);
        InputKind kind{};
        const std::vector<InputRecord> records = readAll(file.path(), &kind);
        EXPECT_EQ(kind, InputKind::Fasta);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].name, "rec1");
        const Outcome outcome = outcomeOf(records[0]);
        if (c.status == DesignStatus::Refused) {
            EXPECT_EQ(outcome.status, DesignStatus::Refused);
        } else {
            EXPECT_NE(outcome.status, DesignStatus::Refused);
        }
        EXPECT_EQ(outcome.reason, c.reason);
        if (!c.designed.empty()) {
            EXPECT_FALSE(records[0].refused);
            EXPECT_EQ(records[0].sequence, c.designed);
        }
        EXPECT_EQ(records[0].masked, c.masked);
        // Each masked letter is a position no primer may cover.
        std::vector<std::size_t> positions;
        for (const MaskedLetter& letter : c.masked) {
            positions.push_back(letter.position);
        }
        EXPECT_EQ(records[0].options.avoidPositions, positions);
    }
}

// Lines longer than one read of the input (64 KiB), a CR LF split between two reads, a
// bracket split by a line end and letters beyond what any design holds: the record is
// designed as its sequence joined would be, and a fault far on is placed in it.
// A record cut to the letters around its SNP (a whole-text limit of 1000 letters, so that
// 100 kB is long) lists, and masks, only the Ns and codes among those letters; the others
// can lie under no primer. Far Ns are handed on as their placeholders even when the
// limit is passed before the bracket, and without a bracket the first N is still the one
// refused.
TEST(FastaRecords, ACutRecordMasksOnlyTheLettersAroundItsSnp) {
    const std::size_t kept = PlainTextReading::lettersKept;
    const auto read = [](const std::string& text) {
        FastaSequenceReading reading(1000);
        for (std::size_t at = 0; at < text.size(); at += 997) {
            reading.add(std::string_view(text).substr(at, 997));
        }
        return reading.finish();
    };
    std::string alternating;
    for (int k = 0; k < 5000; ++k) {
        alternating += "NA";
    }
    // N at letter 1, NNN at 50002..50004, the SNP at 70005, Y at 70106, "NA" pairs from
    // 110107 on, beyond the kept letters.
    const std::string scattered = "N" + std::string(50000, 'a') + "NNN" + std::string(20000, 'c') +
                                  "[A/G]" + std::string(100, 'g') + "Y" + std::string(40000, 'a') +
                                  alternating;
    const std::size_t snp = 70005;
    InputRecord record = read(scattered);
    ASSERT_FALSE(record.refused) << refusalDetailText(record.refused->refusal,
                                                      record.refused->detail);
    EXPECT_EQ(record.lettersLeftOut, snp - kept - 1);
    EXPECT_EQ(record.letterCount, 110106 + alternating.size());
    EXPECT_EQ(record.sequence.size(), 2 * kept + 1);
    EXPECT_EQ(record.sequence.find_first_not_of("acgtACR"), std::string::npos);
    EXPECT_EQ(record.masked,
              (std::vector<MaskedLetter>{{50002, 'N'}, {50003, 'N'}, {50004, 'N'}, {70106, 'Y'}}));
    EXPECT_EQ(
        record.options.avoidPositions,
        (std::vector<std::size_t>{50002 - record.lettersLeftOut, 50003 - record.lettersLeftOut,
                                  50004 - record.lettersLeftOut, 70106 - record.lettersLeftOut}));

    // Nothing but N around the SNP: every kept letter but the SNP is masked.
    record = read(std::string(100000, 'N') + "[A/G]" + std::string(100000, 'N'));
    ASSERT_FALSE(record.refused);
    EXPECT_EQ(record.lettersLeftOut, 100000 - kept);
    ASSERT_EQ(record.masked.size(), 2 * kept);
    EXPECT_EQ(record.masked.front(), (MaskedLetter{100001 - kept, 'N'}));
    EXPECT_EQ(record.masked[kept], (MaskedLetter{100002, 'N'}));
    EXPECT_EQ(record.masked.back(), (MaskedLetter{100001 + kept, 'N'}));
    EXPECT_EQ(record.options.avoidPositions.front(), 1u);
    EXPECT_EQ(record.options.avoidPositions.back(), 2 * kept + 1);

    // Without a bracket the first N is refused, however far back it lies.
    std::string unbracketed = scattered;
    unbracketed.replace(unbracketed.find('['), 5, "a");
    record = read(unbracketed);
    ASSERT_TRUE(record.refused);
    EXPECT_EQ(record.refused->detail.textIndex, 1u);
    EXPECT_EQ(record.refused->detail.character, 'N');
}

TEST(FastaRecords, LongLinesAreReadAcrossReads) {
    std::string letters;
    for (std::size_t i = 0; i < 200000; ++i) {
        letters += "acgt"[(i * 7 + i / 13) % 4];
    }
    const std::string sequence = letters + "[A/\r\nG]" + letters;
    // The first line's CR is the last byte of the first read: ">r\n" and 65532 letters.
    std::string fasta = ">r\n";
    for (std::size_t at = 0; at < sequence.size(); at += 65532) {
        fasta += sequence.substr(at, 65532) + "\r\n";
    }
    const TempFile file(fasta + ">next\nacgt\n");
    const std::vector<InputRecord> records = readAll(file.path());
    ASSERT_EQ(records.size(), 2u);
    ASSERT_FALSE(records[0].refused);
    Design design = runDesign(records[0].sequence, {});
    restoreLetterPositions(design, records[0].lettersLeftOut, records[0].letterCount);
    EXPECT_EQ(design, runDesign(letters + "R" + letters, {}));
    EXPECT_EQ(records[1].name, "next");

    // A fault 300000 characters on, beyond a read and after the SNP: its position among
    // the characters of the joined sequence.
    const std::string faulty = sequence + std::string(99990, 'a') + "X";
    std::string faultyFasta = ">r\n";
    for (std::size_t at = 0; at < faulty.size(); at += 65532) {
        faultyFasta += faulty.substr(at, 65532) + "\r\n";
    }
    const TempFile faultyFile(faultyFasta);
    const std::vector<InputRecord> refused = readAll(faultyFile.path());
    ASSERT_EQ(refused.size(), 1u);
    ASSERT_TRUE(refused[0].refused);
    const std::size_t position = faulty.size() - 2; // the bracket's CR LF is no character
    EXPECT_EQ(refusalDetailText(refused[0].refused->refusal, refused[0].refused->detail),
              "'X' at position " + std::to_string(position) +
                  " of the sequence is not a DNA letter");
}

// What a reader hands on of a record, field by field.
void expectSameRecord(const InputRecord& got, const InputRecord& expected) {
    EXPECT_EQ(got.refused, expected.refused);
    EXPECT_EQ(got.sequence, expected.sequence);
    EXPECT_EQ(got.lettersLeftOut, expected.lettersLeftOut);
    EXPECT_EQ(got.letterCount, expected.letterCount);
    EXPECT_EQ(got.masked, expected.masked);
    EXPECT_EQ(got.options.avoidPositions, expected.options.avoidPositions);
}

std::string repeated(const std::string& unit, std::size_t times) {
    std::string text;
    for (std::size_t k = 0; k < times; ++k) {
        text += unit;
    }
    return text;
}

// A sequence fed one character at a time, in pieces of seven, or whole gives one record:
// runs of bases, of one masked letter and of the letters inside a bracket are taken at
// once, and must end where the letter by letter reading changes its mind (the whole-text
// limit, 64 letters here, met inside a run of codes or Ns; the letters kept around the
// SNP; a second bracket).
TEST(FastaSequence, AnyPiecesGiveTheWholeSequencesRecord) {
    constexpr std::size_t limit = 64;
    const std::size_t kept = PlainTextReading::lettersKept;
    const std::string far(kept + 100, 'c');
    const std::vector<std::string> sequences = {
        "acgt" + std::string(100, 'N') + "[A/G]" + std::string(100, 'n'),
        std::string(200, 'N'),                                // no bracket: refused at its first N
        std::string(70, 'R'),                                 // codes past the limit: several SNPs
        "acg" + std::string(10, 'r') + std::string(100, 't'), // a run of one code: the SNP
        "acgtYacgt",
        std::string(limit, 'K'),
        std::string(limit + 1, 'K'),
        "acgt" + std::string(limit - 6, 'M') + "NNR" + std::string(20, 'a'),
        std::string(limit - 2, 'N') + std::string(10, 'S') + "acgt", // the limit among S
        "NNNRRRNNNR" + std::string(limit, 'a') + "NNNRRR",
        "[A/G]" + far + std::string(200, 'N'),          // Ns beyond the letters kept
        std::string(kept + 50, 'N') + "[A/G]" + "acgt", // Ns before them
        std::string(kept + 50, 'N') + "[c/T]" + std::string(kept + 50, 'y'),
        "[A" + std::string(100, 'c') + "/G]", // a multi-base allele, shown cut
        "acgt[" + std::string(1000, 'A'),     // a bracket left open
        "[A / g]acgtNN",
        "[A/-]",
        "[A/C/G]",
        "[A/A]",
        "[A/x]",
        "[AT/G]",
        "[/G]",
        "[A/G]acgt[C/T]" + std::string(10, 'N'), // a second bracket
        "acgt\r x 12 NNN[A/G]nnnKKKkk  bdhv\tBDHV",
        "acgtNNNNXacgt", // an N before an invalid character is the fault
        "acgtRRRR>acgt",
        far + "[g/t]" + far + "Z",
    };
    for (const std::string& sequence : sequences) {
        SCOPED_TRACE(sequence.substr(0, 80));
        FastaSequenceReading whole(limit);
        whole.add(sequence);
        const InputRecord expected = whole.finish();
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}}) {
            SCOPED_TRACE(piece);
            FastaSequenceReading reading(limit);
            for (std::size_t at = 0; at < sequence.size(); at += piece) {
                reading.add(std::string_view(sequence).substr(at, piece));
            }
            expectSameRecord(reading.finish(), expected);
        }
    }
}

// Lines of any length and either line end, short ones taken many at a time across the
// reads of 64 KiB and long ones piece by piece, join into the record's sequence: each
// line without its LF or CR LF (a CR elsewhere is the sequence's), up to the next line
// that starts with '>'.
TEST(FastaRecords, LinesOfAnyLengthAndEitherEndJoinIntoTheSequence) {
    const std::string letters =
        repeated("acgtNNagRctTTgaYc", 6000) + "[A/G]" + repeated("ggAtcNNNNacgtkca", 6000);
    struct Case {
        const char* name;
        std::vector<std::size_t> lengths; // line lengths, repeated to the end of the letters
        std::string lineEnd;
    } cases[] = {
        {"one letter", {1}, "\n"},
        {"one letter, CR LF", {1}, "\r\n"},
        {"one letter, CR CR LF", {1}, "\r\r\n"},
        {"sixty", {60}, "\n"},
        {"sixty, CR LF", {60}, "\r\n"},
        {"mixed", {1, 60, 3, 80, 0, 2}, "\r\n"},
        // Line ends at every place of the eight bytes the join copies at once.
        {"sixty to sixty-seven, CR LF", {60, 61, 62, 63, 64, 65, 66, 67}, "\r\n"},
        {"a long line among short ones", {1, 2, 200000, 5}, "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string lines;
        std::string expected;
        for (std::size_t at = 0, k = 0; at < letters.size(); ++k) {
            const std::size_t length = c.lengths[k % c.lengths.size()];
            lines += letters.substr(at, length) + c.lineEnd;
            expected += letters.substr(at, length) + (c.lineEnd == "\r\r\n" ? "\r" : "");
            at += length;
        }
        // A CR inside a line is the sequence's, and so is a '>' (refused). The same lines
        // again before a fault: a CR left in or taken out moves its position.
        const std::string fasta = ">first\n" + lines + "ac\rgt\n>faulty\n" + lines +
                                  "X\n>second\nacgt>acgt\r\nRacgt\r\n>third\nacgt\r";
        const TempFile file(fasta);
        const std::vector<InputRecord> records = readAll(file.path());
        ASSERT_EQ(records.size(), 4u);
        const std::vector<std::string> sequences = {expected + "ac\rgt", expected + "X",
                                                    "acgt>acgtRacgt", "acgt"};
        for (std::size_t k = 0; k < records.size(); ++k) {
            FastaSequenceReading reading;
            reading.add(sequences[k]);
            expectSameRecord(records[k], reading.finish());
        }
        EXPECT_TRUE(records[1].refused);
        EXPECT_EQ(records[2].name, "second");
        EXPECT_EQ(records[3].name, "third");
    }
}

// Blanks before the first character that decides the kind, more than the reader holds
// (1 MiB): passed on, not held, and the records are those of the input without them.
TEST(FastaRecords, ALongRunOfBlanksAtTheStartIsPassedOn) {
    const std::string blanks(3 << 20, ' ');
    const std::string example = left + "R" + right;
    {
        const TempFile file(blanks + "\n\n>r\n" + example + "\n");
        InputKind kind{};
        const std::vector<InputRecord> records = readAll(file.path(), &kind);
        EXPECT_EQ(kind, InputKind::Fasta);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].sequence, example);
    }
    {
        // A plain text: the blanks are skipped characters of the text and count in the
        // index of a refused one.
        const TempFile file(blanks + example + "#");
        InputKind kind{};
        const std::vector<InputRecord> records = readAll(file.path(), &kind);
        EXPECT_EQ(kind, InputKind::PlainText);
        ASSERT_EQ(records.size(), 1u);
        ASSERT_TRUE(records[0].refused);
        EXPECT_EQ(records[0].refused->detail.textIndex, blanks.size() + example.size() + 1);
    }
}

TEST(FastaRecords, ManyRecordsInOrderWithBlankLinesAndEmptyNames) {
    const TempFile file("\n\n>first\nacgt\nR\n\n>  second  x\nggg\n>\nttt\n>last");
    const std::vector<InputRecord> records = readAll(file.path());
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].name, "first");
    EXPECT_EQ(records[0].sequence, "acgtR");
    EXPECT_EQ(records[1].name, "second");
    EXPECT_EQ(records[2].name, "record3"); // an empty header is named by its place
    EXPECT_EQ(records[3].name, "last");
    // Without an SNP: the scan's refusal, as the design would give it.
    for (const std::size_t i : {1u, 2u, 3u}) {
        ASSERT_TRUE(records[i].refused);
        EXPECT_EQ(*records[i].refused,
                  runDesign(i == 3 ? "" : (i == 1 ? "ggg" : "ttt"), ParameterTexts{}));
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].index, i);
    }
}

TEST(PlainText, IsOneRecordByteForByteEvenWithALaterHeaderOrCompressed) {
    const std::string text = std::string("  acgt 12\r\n") + "\tR\nacgt\n";
    {
        const TempFile file(text);
        InputKind kind{};
        const std::vector<InputRecord> records = readAll(file.path(), &kind);
        EXPECT_EQ(kind, InputKind::PlainText);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].sequence, text);
    }
    {
        const TempFile file(gzipped(text), ".gz");
        const std::vector<InputRecord> records = readAll(file.path());
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].sequence, text);
    }
    {
        const TempFile file("");
        const std::vector<InputRecord> records = readAll(file.path());
        ASSERT_EQ(records.size(), 1u);
        ASSERT_TRUE(records[0].refused);
        EXPECT_EQ(records[0].refused->refusal, RefusalKind::NoSnp);
    }
    // A later header line is a character of the one text, which the scan refuses there.
    for (const bool compressed : {false, true}) {
        const std::string later = text + ">not a header\nacgt\n";
        const TempFile file(compressed ? gzipped(later) : later, compressed ? ".gz" : "");
        const std::vector<InputRecord> records = readAll(file.path());
        ASSERT_EQ(records.size(), 1u);
        ASSERT_TRUE(records[0].refused);
        EXPECT_EQ(records[0].refused->refusal, RefusalKind::InvalidSequence);
        EXPECT_EQ(records[0].refused->detail.character, '>');
        EXPECT_EQ(records[0].refused->detail.textIndex, text.size() + 1);
    }
}

TEST(GzipInput, FastaReadsAsPlainFastaAndCorruptDataIsAnError) {
    std::string fasta;
    for (int i = 0; i < 500; ++i) {
        fasta += ">r" + std::to_string(i) + "\n" + left + "[A/G]" + right + "\n";
    }
    const TempFile plain(fasta);
    const TempFile packed(gzipped(fasta), ".gz");
    const std::vector<InputRecord> a = readAll(plain.path());
    const std::vector<InputRecord> b = readAll(packed.path());
    ASSERT_EQ(a.size(), 500u);
    ASSERT_EQ(b.size(), 500u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].sequence, b[i].sequence);
    }
    // Cut in the middle: the reader must say so, not end quietly with fewer records.
    std::string truncated = gzipped(fasta);
    truncated.resize(truncated.size() / 2);
    const TempFile cut(truncated, ".gz");
    try {
        readAll(cut.path());
        FAIL() << "a truncated gzip file was read without an error";
    } catch (const Fault& error) {
        EXPECT_EQ(error.kind(), FaultKind::Malformed);
        EXPECT_NE(std::string(error.what()).find("corrupt or truncated gzip data"),
                  std::string::npos)
            << error.what();
    }
}

TEST(LineReaderTest, LinesLongerThanOneReadEndWhereTheirLineFeedIs) {
    // The reader fills its buffer 64 KiB at a time: line feeds just before, at and after
    // those bounds, lines of several reads, and a last line without a line feed.
    constexpr std::size_t read = 1 << 16;
    for (const std::size_t first : {read - 2, read - 1, read, read + 1, 3 * read + 5}) {
        SCOPED_TRACE(first);
        const std::vector<std::string> lines{std::string(first, 'a'), std::string(2 * read, 'c'),
                                             "", "t", std::string(read + 7, 'g')};
        std::string text;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            text += lines[k] + (k + 1 < lines.size() ? "\n" : "");
        }
        const TempFile file(text);
        ByteSource source(file.path());
        LineReader reader(source);
        std::vector<std::string> got;
        for (std::string line; reader.next(line);) {
            got.push_back(line);
        }
        EXPECT_EQ(got, lines);
        EXPECT_EQ(reader.lineNumber(), lines.size());

        // The same lines taken as many whole lines at a time as have arrived, the rest
        // piece by piece, and a line that starts with the stop byte left to the pieces.
        const TempFile stopped(text + "\n>x\n");
        ByteSource stoppedSource(stopped.path());
        LineReader lineReader(stoppedSource);
        std::vector<std::string> taken{""};
        std::string_view piece;
        bool lineEnd = false;
        for (;;) {
            if (std::string_view many; lineReader.nextLines(many, '>')) {
                ASSERT_EQ(many.back(), '\n');
                ASSERT_NE(many.front(), '>');
                for (std::size_t at = 0; at < many.size();) {
                    const std::size_t end = many.find('\n', at);
                    taken.back() += many.substr(at, end - at);
                    taken.emplace_back();
                    at = end + 1;
                }
                continue;
            }
            if (!lineReader.nextPiece(piece, lineEnd)) {
                break;
            }
            taken.back() += piece;
            if (lineEnd) {
                taken.emplace_back();
            }
        }
        taken.pop_back();
        std::vector<std::string> wanted = lines;
        wanted.push_back(">x");
        EXPECT_EQ(taken, wanted);
        EXPECT_EQ(lineReader.lineNumber(), wanted.size());
    }
}

TEST(ByteSourceErrors, MissingFilesAndDirectoriesCannotBeRead) {
    const auto messageOf = [](const std::string& path) {
        try {
            ByteSource source(path);
            return std::string("opened");
        } catch (const Fault& error) {
            EXPECT_EQ(error.kind(), FaultKind::Unreadable);
            return std::string(error.what());
        }
    };
    EXPECT_EQ(messageOf("/nonexistent/x.fa"),
              "cannot read '/nonexistent/x.fa': No such file or directory");
    EXPECT_EQ(messageOf(fs::temp_directory_path().string()),
              "cannot read '" + fs::temp_directory_path().string() + "': Is a directory");
}

TEST(CountFastaRecords, CountsHeadersOfPlainFilesOnly) {
    const TempFile plain(">a\nacgt\n>b\nac>gt\n>c\n");
    EXPECT_EQ(countFastaRecords(plain.path()), 3u);
    const TempFile packed(gzipped(">a\nacgt\n"), ".gz");
    EXPECT_EQ(countFastaRecords(packed.path()), std::nullopt);
    EXPECT_EQ(countFastaRecords("/nonexistent"), std::nullopt);
}

} // namespace
} // namespace zelnor::formats
