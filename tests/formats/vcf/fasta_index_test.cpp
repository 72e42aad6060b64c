// A .fai read as text, and each entry checked against the FASTA bytes it indexes: the
// lies a stale or foreign index tells (a wrong offset, a wrong length, a line width, an
// index cut short) and the layouts a true one may describe (CR LF, descriptions, blank
// lines after a sequence, no line end at the end of the file).

#include "formats/vcf/fasta_index.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelnor::formats {
namespace {

// The returned function holds its own copy of the file, so it outlives the argument. Near the end
// it gives fewer bytes than asked, and past the end none: for the 33-byte file below, offset 400
// gives an empty text, where substr alone would throw.
FileBytes over(const std::string& file) {
    return [file](std::uint64_t offset, std::size_t count) {
        return offset >= file.size() ? std::string() : file.substr(offset, count);
    };
}

// The arguments follow the column order of a .fai line: name, length, offset, bases per line,
// bytes per line.
FaiEntry fai(std::string name, std::uint64_t length, std::uint64_t offset, std::uint64_t lineBases,
             std::uint64_t lineBytes) {
    FaiEntry entry;
    entry.name = std::move(name);
    entry.length = length;
    entry.offset = offset;
    entry.lineBases = lineBases;
    entry.lineBytes = lineBytes;
    return entry;
}

TEST(FaiText, EveryLineIsFiveOrSixWholeNumberedFields) {
    // The second line ends in CR LF, and the CR must not spoil its last number. The sixth field of
    // the third marks a FASTQ entry.
    const auto entries =
        parseFai("chr1\t10\t6\t4\t5\nchr2\t3\t27\t60\t61\r\nreads\t4\t8\t4\t5\t14\n");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].name, "chr1");
    EXPECT_EQ((*entries)[0].offset, 6u);
    EXPECT_EQ((*entries)[1].lineBytes, 61u);
    EXPECT_TRUE((*entries)[2].fastq);
    // An empty index is a valid list of no entries, not a failure.
    EXPECT_TRUE(parseFai("")->empty());
    // In order: too few fields, too many, an empty name, a word for a number, a negative number,
    // no bases per line, lines with fewer bytes than bases, and a blank line.
    for (const char* text : {"chr1\t10\t6\t4\n", "chr1\t10\t6\t4\t5\t1\t2\n", "\t10\t6\t4\t5\n",
                             "chr1\tten\t6\t4\t5\n", "chr1\t10\t-6\t4\t5\n", "chr1\t10\t6\t0\t5\n",
                             "chr1\t10\t6\t5\t4\n", "chr1\t10\t6\t4\t5\n\n"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseFai(text));
    }
}

TEST(FaiEntries, AnEntryThatDoesNotFitTheFileIsNamed) {
    // >chr1 desc\n ACGT\n AC\n >chr2\n GGGG\n GG\n: chr1 from byte 11, chr2 from byte 25.
    const std::string fasta = ">chr1 desc\nACGT\nAC\n>chr2\nGGGG\nGG\n";
    // The sixth base is at 11 + 5 + 1 = byte 17, the C of "AC", with its line end at 18 and the
    // next header at 19.
    const FaiEntry chr1 = fai("chr1", 6, 11, 4, 5);
    const FaiEntry chr2 = fai("chr2", 6, 25, 4, 5);
    struct Case {
        const char* what;
        std::string file;
        FaiEntry entry;
        // Whether the entry is the index's last, after which the file may hold no further contig.
        bool last;
        std::string fault; // a part of it; empty: they agree
    };
    // Takes the entry by value, so each case changes one field of a copy and chr1 and chr2 stay
    // true.
    const auto with = [](FaiEntry e, auto change) {
        change(e);
        return e;
    };
    // The false lengths are wrong in different ways. With 8 bases, chr1's last would be at byte
    // 19, the '>' of chr2; with 4, it ends neatly at a line end, but "AC" still follows; with 12,
    // chr2's last would be at byte 38, past the file. The final case has a true entry and is wrong
    // only in being called the last.
    const Case cases[] = {
        {"true, first", fasta, chr1, false, ""},
        {"true, last", fasta, chr2, true, ""},
        {"CR LF lines", ">chr1\r\nACGT\r\nAC\r\n", fai("chr1", 6, 7, 4, 6), true, ""},
        {"no line end at the file's end", ">chr1\nACGT\nAC", fai("chr1", 6, 6, 4, 5), true, ""},
        {"blank lines after a sequence", ">chr1\nACGT\n\n\n>chr2\nA\n", fai("chr1", 4, 6, 4, 5),
         false, ""},
        {"a tab before the description", ">chr1\tdesc\nACGT\n", fai("chr1", 4, 11, 4, 5), true, ""},
        {"the offset of the other contig", fasta, with(chr1, [](FaiEntry& e) { e.offset = 25; }),
         false, "does not start just after its header line >chr1"},
        {"an offset inside the sequence", fasta, with(chr1, [](FaiEntry& e) { e.offset = 12; }),
         false, "does not start just after its header line >chr1"},
        {"an offset at a line start inside it", fasta,
         with(chr1, [](FaiEntry& e) { e.offset = 16; }), false, "header line >chr1"},
        {"a name that only starts the header", ">chr10\nACGT\n", fai("chr1", 4, 7, 4, 5), true,
         "header line >chr1"},
        {"an offset past the file", fasta, with(chr2, [](FaiEntry& e) { e.offset = 400; }), true,
         "header line >chr2"},
        {"too long, into the next contig", fasta, with(chr1, [](FaiEntry& e) { e.length = 8; }),
         false, "its 8 bases do not end where its sequence does"},
        {"too long by a line", fasta, with(chr1, [](FaiEntry& e) { e.length = 10; }), false,
         "its 10 bases"},
        {"too short", fasta, with(chr1, [](FaiEntry& e) { e.length = 5; }), false, "its 5 bases"},
        {"too short by a whole line", fasta, with(chr1, [](FaiEntry& e) { e.length = 4; }), false,
         "its 4 bases"},
        {"too long for the file", fasta, with(chr2, [](FaiEntry& e) { e.length = 12; }), true,
         "its 12 bases"},
        {"the wrong line width", fasta, with(chr1, [](FaiEntry& e) { e.lineBases = 3; }), false,
         "do not end where"},
        {"an index cut short: more contigs follow the last", fasta, chr1, true,
         "more contigs follow it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fault = faiEntryFault(c.entry, over(c.file), c.last);
        // An empty text is found in every string, so agreement has to be checked as the absence of
        // a fault.
        if (c.fault.empty()) {
            EXPECT_FALSE(fault) << *fault;
        } else {
            // Stops before the fault is dereferenced when there is none.
            ASSERT_TRUE(fault);
            EXPECT_NE(fault->find(c.fault), std::string::npos) << *fault;
        }
    }
}

} // namespace
} // namespace zelnor::formats
