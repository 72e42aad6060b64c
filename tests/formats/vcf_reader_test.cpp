// Reading VCF records on a reference: every skip reason for its record, the design text, regions,
// the variants near each SNP, and the errors of bad files.

#include "formats/fault.h"
#include "formats/vcf_reader.h"
#include "tests/common/genome_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zelnor::formats {
namespace {

namespace fs = std::filesystem;
using test::FixtureCall;
using test::GenomeFixture;

// Gives the reader tests one generated genome, built once for the suite, and a helper that reads a
// whole input into a vector. Tests that need damaged or extra files write them to subfolders, so
// that the shared files stay the same for the tests after them.
class VcfReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The prefix differs from that of the command line tests, and the process id separates
        // runs of this one, so neither can delete the other's files.
        const fs::path dir =
            fs::temp_directory_path() / ("zelnor-vcf-reader-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fixture = new GenomeFixture(test::makeGenomeFixture(dir));
    }
    static void TearDownTestSuite() {
        // The path must be read before the fixture is freed, so the folder is removed first.
        fs::remove_all(fixture->dir);
        delete fixture;
        fixture = nullptr;
    }

    static std::vector<InputRecord> readAll(const fs::path& vcf,
                                            std::vector<std::string> regions = {},
                                            bool avoid = false, int flank = 400) {
        // Each call opens its own reader, so no position or state carries over from one read to
        // the next. No regions means the whole file, and an error of the reader passes through to
        // the test.
        VcfInput input;
        input.vcfPath = vcf.string();
        input.referencePath = fixture->reference.string();
        input.regions = std::move(regions);
        input.flankBases = flank;
        input.avoidVariants = avoid;
        VcfReader reader(input);
        std::vector<InputRecord> records;
        // An empty result from next() marks the end of the input. A skipped record is still a
        // record and does not end the loop.
        while (auto record = reader.next()) {
            records.push_back(std::move(*record));
        }
        return records;
    }

    static inline GenomeFixture* fixture = nullptr;
};

TEST_F(VcfReaderTest, EveryRecordComesOutInOrderWithItsSkipReasonOrItsText) {
    const std::vector<InputRecord> records = readAll(fixture->vcf);
    // An assertion and not an expectation, because the loop uses k for both lists and would run
    // past the end of the shorter one.
    ASSERT_EQ(records.size(), fixture->calls.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        const FixtureCall& expected = fixture->calls[k];
        const InputRecord& record = records[k];
        SCOPED_TRACE(GenomeFixture::nameOf(expected));
        // The index counts skipped records too, so it is the record's place in the file and not
        // among the designable ones.
        EXPECT_EQ(record.index, k);
        EXPECT_EQ(record.name, GenomeFixture::nameOf(expected));
        ASSERT_TRUE(record.location);
        EXPECT_EQ(record.location->chrom, expected.chrom);
        EXPECT_EQ(record.location->position, expected.position);
        if (!expected.skip.empty()) {
            ASSERT_TRUE(record.skipped);
            // The fixture holds only the beginning of the reason, and rfind from position 0
            // accepts it at the start of the text and nowhere else.
            EXPECT_EQ(record.skipped->rfind(expected.skip, 0), 0u) << *record.skipped;
            continue;
        }
        ASSERT_FALSE(record.skipped) << *record.skipped;
        // The text is the reference itself, the SNP written as its code.
        const std::string& contig = fixture->contig(expected.chrom)->bases;
        const std::size_t offset = record.location->offset;
        // The offset is the number of contig bases before the text. For gap1 it is 1260 and the
        // left flank has 29 letters (1261 to 1289), so the SNP at 1290 is letter 30.
        const std::size_t snp = expected.position - offset; // 1-based letter
        ASSERT_GE(snp, 1u);
        ASSERT_LE(snp, record.sequence.size());
        std::string bases = record.sequence;
        // With the reference base put back in place of the code, the whole text must equal the
        // stretch of the contig. The offset serves directly as the 0-based start of that stretch.
        bases[snp - 1] = contig[expected.position - 1];
        EXPECT_EQ(bases, contig.substr(offset, record.sequence.size()));
        // These six letters are the IUPAC codes for two bases, one for each unordered pair. The
        // SNP must carry one of them and not a plain base.
        EXPECT_NE(std::string("MRWSYK").find(record.sequence[snp - 1]), std::string::npos);
        // Left of the SNP lie snp - 1 letters and right of it size - snp. Each side is limited to
        // the 400 flank bases by itself, so a text has at most 801 letters.
        EXPECT_LE(snp - 1, 400u);
        EXPECT_LE(record.sequence.size() - snp, 400u);
    }
    // The SNV after the gap of N takes its left flank from after the gap only (1261..1289).
    const auto gap = std::find_if(records.begin(), records.end(),
                                  [](const InputRecord& r) { return r.name == "gap1"; });
    ASSERT_NE(gap, records.end());
    EXPECT_EQ(gap->location->offset, 1260u);
}

TEST_F(VcfReaderTest, TheIndexCountsTheRecordsForTheProgressLine) {
    // Asks a fresh reader for its count without reading a record, so the number cannot come from
    // having gone through the file.
    const auto count = [](const fs::path& vcf, std::vector<std::string> regions = {}) {
        VcfInput input;
        input.vcfPath = vcf.string();
        input.referencePath = fixture->reference.string();
        input.regions = std::move(regions);
        input.flankBases = 400;
        return VcfReader(input).recordCount();
    };
    EXPECT_EQ(count(fixture->vcfGz), fixture->calls.size());
    EXPECT_EQ(count(fixture->bcf), fixture->calls.size());
    // A plain VCF has no index to count from, and a region makes the index's total the wrong
    // number. In both cases the answer must be no value, not zero, which would be taken for an
    // empty input.
    EXPECT_EQ(count(fixture->vcf), std::nullopt);
    EXPECT_EQ(count(fixture->vcfGz, {"chr1"}), std::nullopt);
}

TEST_F(VcfReaderTest, PlainBgzippedAndBcfGiveTheSameRecords) {
    // The plain text file is the yardstick. The two binary forms take other paths through
    // decompression and parsing, and must still give equal names, texts, reasons, places and
    // neighbours.
    const std::vector<InputRecord> plain = readAll(fixture->vcf);
    for (const fs::path& other : {fixture->vcfGz, fixture->bcf}) {
        SCOPED_TRACE(other.string());
        const std::vector<InputRecord> records = readAll(other);
        ASSERT_EQ(records.size(), plain.size());
        for (std::size_t k = 0; k < records.size(); ++k) {
            EXPECT_EQ(records[k].name, plain[k].name);
            EXPECT_EQ(records[k].sequence, plain[k].sequence);
            EXPECT_EQ(records[k].skipped, plain[k].skipped);
            EXPECT_EQ(records[k].location, plain[k].location);
            EXPECT_EQ(records[k].nearbyVariants, plain[k].nearbyVariants);
        }
    }
}

TEST_F(VcfReaderTest, NearbyVariantsAreTheOtherRecordsUnderTheText) {
    const std::vector<InputRecord> records = readAll(fixture->vcf, {}, true);
    for (const InputRecord& record : records) {
        if (record.skipped) {
            // A skipped record has no text that a neighbour could lie under, so its list must be
            // empty even with the option on.
            EXPECT_TRUE(record.nearbyVariants.empty());
            continue;
        }
        SCOPED_TRACE(record.name);
        // First and last contig position of the text, both included. An offset of 1260 and a text
        // of 59 letters give 1261 to 1319.
        const std::size_t first = record.location->offset + 1;
        const std::size_t last = record.location->offset + record.sequence.size();
        // Exactly the fixture's other records with an ALT whose bases overlap the text.
        std::vector<std::string> expected;
        for (const FixtureCall& c : fixture->calls) {
            // The last base of the variant: from INFO when that begins with END=, otherwise from
            // the length of REF. A long deletion that starts before the text is thereby still
            // found when it reaches into it.
            const std::size_t end = c.info.rfind("END=", 0) == 0 ? std::stoul(c.info.substr(4))
                                                                 : c.position + c.ref.size() - 1;
            if (c.chrom == record.location->chrom && c.isVariant() &&
                GenomeFixture::nameOf(c) != record.name && c.position <= last && end >= first) {
                expected.push_back(GenomeFixture::nameOf(c));
            }
        }
        std::vector<std::string> found;
        std::vector<std::size_t> avoided;
        for (const KnownVariant& v : record.nearbyVariants) {
            found.push_back(v.name);
            // A variant is cut to the part inside the text, and its contig positions become
            // 1-based letters: with an offset of 1260, position 1265 is letter 5. Without the cut,
            // a deletion that starts before the text would make the subtraction wrap around.
            for (std::size_t p = std::max(v.start, first); p <= std::min(v.end, last); ++p) {
                avoided.push_back(p - record.location->offset);
            }
        }
        EXPECT_EQ(found, expected);
        // The lists are compared exactly, in order and with repeats. Variants over letters 10 to
        // 12 and over letter 11 are expected as 10, 11, 12, 11.
        EXPECT_EQ(record.options.avoidPositions, avoided);
    }
    // The cluster on chr1 has neighbours; the deletion covers its three REF bases.
    const auto c2040 = std::find_if(records.begin(), records.end(),
                                    [](const InputRecord& r) { return r.name == "c2040"; });
    ASSERT_NE(c2040, records.end());
    EXPECT_GE(c2040->nearbyVariants.size(), 4u);
    // Without --avoid-variants the options stay empty.
    for (const InputRecord& record : readAll(fixture->vcf)) {
        EXPECT_TRUE(record.options.avoidPositions.empty());
    }
}

TEST_F(VcfReaderTest, RegionsSelectExactlyTheRecordsInsideOnceEachInFileOrder) {
    // The expected records come from a read of the plain file without regions, so the choice made
    // through an index is checked against a read that uses none.
    const std::vector<InputRecord> whole = readAll(fixture->vcf);
    struct Case {
        std::vector<std::string> regions;
    };
    const Case cases[] = {
        {{"chr1:2000-2150"}},
        {{"chr1:2040"}}, // from 2040 to the end of chr1
        {{"chr3"}},      // the whole contig, the record beyond its end too
        {{"chrUn"}},     // a contig only the VCF has
        {{"chr2:1-1,500", "chr1:1-1000", "chr1:900-1400"}}, // overlapping, out of order
        {{"chr1:2001-2039"}},                               // nothing inside
        {{"chr2:2000-2500"}},
        {{"chr1:4100-4100", "chr1:4950-5050"}}, // two reads, the long sv1 (to 5000) in both
        {{"chr1:-2040"}},                       // from the contig's start
        {{"chr1:2041-"}},                       // to the contig's end
        {{"{chr1}:2000-2150"}},                 // a name in braces, as htslib writes it
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& r : c.regions) {
            label += r + " ";
        }
        SCOPED_TRACE(label);
        // What a region holds: the records whose POS lies in it.
        const auto inside = [&](const InputRecord& record) {
            for (const std::string& text : c.regions) {
                // A second, simpler reading of the region texts, apart from the one under test. It
                // splits at the first colon, which is enough only because no contig name in these
                // cases contains one. Without a colon, substr takes the whole text as the name.
                const std::size_t colon = text.find(':');
                std::string chrom = text.substr(0, colon);
                if (chrom.starts_with("{")) {
                    chrom = chrom.substr(1, chrom.size() - 2);
                }
                std::size_t first = 1;
                // The largest value stands for an open end, so a record whose POS lies beyond the
                // contig's end still counts as inside.
                std::size_t last = static_cast<std::size_t>(-1);
                if (colon != std::string::npos) {
                    std::string range = text.substr(colon + 1);
                    range.erase(std::remove(range.begin(), range.end(), ','), range.end());
                    const std::size_t dash = range.find('-');
                    // In "-2040" the dash comes first and the start stays 1. In "2040" there is no
                    // dash, npos is not 0, and substr takes the whole number as the start.
                    if (dash != 0) {
                        first = std::stoul(range.substr(0, dash));
                    }
                    // The end is read only if something follows the dash: in "2041-" the dash is
                    // the last character, so the end stays open.
                    if (dash != std::string::npos && dash + 1 < range.size()) {
                        last = std::stoul(range.substr(dash + 1));
                    }
                }
                if (record.location->chrom == chrom && first <= record.location->position &&
                    record.location->position <= last) {
                    return true;
                }
            }
            return false;
        };
        std::vector<const InputRecord*> expected;
        for (const InputRecord& record : whole) {
            // The loop runs over the records and not over the regions, so a record inside two
            // overlapping regions is expected once, and the order is that of the file however the
            // regions are given.
            if (inside(record)) {
                expected.push_back(&record);
            }
        }
        for (const fs::path& vcf : {fixture->vcfGz, fixture->bcf}) {
            const std::vector<InputRecord> records = readAll(vcf, c.regions);
            ASSERT_EQ(records.size(), expected.size()) << vcf;
            for (std::size_t k = 0; k < records.size(); ++k) {
                // The same record as a whole read makes, its neighbours outside the region too.
                EXPECT_EQ(records[k].name, expected[k]->name);
                EXPECT_EQ(records[k].sequence, expected[k]->sequence);
                EXPECT_EQ(records[k].skipped, expected[k]->skipped);
                EXPECT_EQ(records[k].nearbyVariants, expected[k]->nearbyVariants);
            }
        }
    }
}

TEST_F(VcfReaderTest, BadFilesEndWithTheirStatusAndOneClearMessage) {
    const fs::path dir = fixture->dir / "bad";
    fs::create_directories(dir);
    const auto write = [&](const std::string& name, const std::string& bytes) {
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // file before the path is handed to a reader.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    const auto bytesOf = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string vcfText = bytesOf(fixture->vcf);
    const std::string gz = bytesOf(fixture->vcfGz);

    // A malformed line among good ones: its line number (the header has 8 lines).
    std::string malformed = vcfText;
    std::size_t lineStart = 0;
    for (int line = 1; line < 12; ++line) {
        lineStart = malformed.find('\n', lineStart) + 1;
    }
    malformed.insert(lineStart, "chr1\t2x00\t.\tA\tG\t.\t.\t.\n");
    std::string badQuality = vcfText;
    // Position 5 is out of order here as well, as the unsorted case with the same position shows.
    // Both this case and the one for END expect the malformed column to be reported, so a line's
    // columns must be checked before its order.
    badQuality.insert(lineStart, "chr1\t5\t.\tA\tG\tabc\t.\t.\n");
    std::string badEnd = vcfText;
    badEnd.insert(lineStart, "chr1\t5\t.\tA\t<DEL>\t.\t.\tEND=abc\n");
    std::string unsorted = vcfText;
    unsorted.insert(lineStart, "chr1\t5\t.\tA\tG\t.\t.\t.\n");
    // Each contig in one piece, but chr1, which the header lists first, last.
    std::string contigsOutOfOrder;
    {
        // The tab in the prefix keeps a name that merely begins with chr1 out. Header lines do not
        // match it either, so they stay in front and in their order, and the chr1 records are
        // added after all the others.
        std::string chr1Lines;
        std::istringstream in(vcfText);
        for (std::string line; std::getline(in, line);) {
            (line.starts_with("chr1\t") ? chr1Lines : contigsOutOfOrder) += line + "\n";
        }
        contigsOutOfOrder += chr1Lines;
    }
    std::string corrupt = gz;
    for (std::size_t k = corrupt.size() / 3; k < corrupt.size() / 3 + 8; ++k) {
        corrupt[k] = static_cast<char>(corrupt[k] ^ 0x5a);
    }
    // A BGZF file ends with an empty block of 28 bytes. Without it the remaining blocks still
    // decompress, so only its absence tells that the file was cut.
    const std::string truncated = gz.substr(0, gz.size() - 28); // the BGZF end block gone
    // The empty file is written only to get the path. The block below writes it again as plain
    // gzip, which has no blocks to seek to, as random access to a reference needs.
    const std::string gzipReference = write("gzip.fa.gz", "");
    {
        BGZF* out = bgzf_open(gzipReference.c_str(), "wg"); // plain gzip, not BGZF
        const std::string fasta = bytesOf(fixture->reference);
        ASSERT_EQ(bgzf_write(out, fasta.data(), fasta.size()), static_cast<ssize_t>(fasta.size()));
        // Closing writes out what is still buffered, so its result has to be checked as well as
        // that of the write.
        ASSERT_EQ(bgzf_close(out), 0);
    }
    // A reference cut short under the index of the whole one.
    const std::string cutReference = write("cut.fa", bytesOf(fixture->reference).substr(0, 3000));
    {
        // The reader is opened for its side effect, the index beside the reference. It goes out of
        // scope before the index is copied to the cut file's name, where it describes more bases
        // than the file has.
        VcfInput build;
        build.vcfPath = fixture->vcf.string();
        build.referencePath = fixture->reference.string();
        VcfReader reader(build); // builds ref.fa.fai
    }
    fs::copy_file(fixture->reference.string() + ".fai", cutReference + ".fai");

    // The malformed line read through the index: no line number, the region read instead.
    std::string fewColumns = vcfText;
    fewColumns.insert(fewColumns.find("chr1\t2150\t"), "chr1\t2100\trsbad\tA\n");
    const std::string fewColumnsGz = (dir / "few.vcf.gz").string();
    test::fixtureBgzip(write("few.vcf", fewColumns), fewColumnsGz);
    // The index can be built although the line has too few columns, so the fault appears only when
    // the record is read. The zero asks htslib for a .tbi and not a .csi.
    ASSERT_EQ(tbx_index_build(fewColumnsGz.c_str(), 0, &tbx_conf_vcf), 0);

    struct Case {
        std::string vcf;
        std::string reference;
        std::vector<std::string> regions;
        FaultKind fault;
        std::string message; // a part of the one line
    };
    const std::string ref = fixture->reference.string();
    using enum FaultKind;
    // The files are written while this table is built, before the first case runs. In the region
    // case, 2000 to 2200 is read as 1600 to 2600, because the 400 flank bases are added on both
    // sides to find the neighbours.
    const Case cases[] = {
        {write("malformed.vcf", malformed),
         ref,
         {},
         Malformed,
         "line 12: malformed VCF record (POS"},
        {write("unsorted.vcf", unsorted), ref, {}, Malformed, "line 12: the VCF is not sorted"},
        {write("quality.vcf", badQuality),
         ref,
         {},
         Malformed,
         "line 12: malformed VCF record (QUAL is not a number: abc)"},
        {write("end.vcf", badEnd),
         ref,
         {},
         Malformed,
         "line 12: malformed VCF record (INFO END is not a whole number: abc)"},
        {write("contigs.vcf", contigsOutOfOrder),
         ref,
         {},
         Malformed,
         "the VCF is not sorted (contig chr1 after chrUn, but the header lists it first)"},
        {fewColumnsGz,
         ref,
         {"chr1:2000-2200"},
         Malformed,
         "(reading chr1:1600-2600): malformed VCF record (fewer than 8 columns)"},
        {write("corrupt.vcf.gz", corrupt),
         ref,
         {},
         Malformed,
         "corrupt or truncated compressed data"},
        {write("truncated.vcf.gz", truncated), ref, {}, Malformed, "is truncated"},
        {write("text.vcf", "hello\n"), ref, {}, Malformed, "is not a VCF or BCF file"},
        {write("header.vcf", "##fileformat=VCFv4.2\n#CHROM\tPOS\n"), ref, {}, Malformed, "header"},
        {(dir / "absent.vcf").string(), ref, {}, Unreadable, "No such file or directory"},
        {dir.string(), ref, {}, Unreadable, "Is a directory"},
        {fixture->vcf.string(), (dir / "absent.fa").string(), {}, Unreadable, "No such file"},
        {fixture->vcf.string(), "/dev/zero", {}, Unreadable, "is not a regular file"},
        {fixture->vcf.string(), gzipReference, {}, Malformed, "recompress it with bgzip"},
        {fixture->vcf.string(), write("notfasta.fa", "hello\n"), {}, Malformed, "samtools faidx"},
        // Caught when the reference is opened: the last contig no longer ends the file.
        {fixture->vcf.string(), cutReference, {}, Malformed, "does not match it at contig chr3"},
        // Regions need an index, and a region must be readable.
        {fixture->vcf.string(), ref, {"chr1"}, Unreadable, "is not bgzip-compressed"},
        {write("noindex.vcf.gz", gz), ref, {"chr1"}, Unreadable, "tabix -p vcf"},
        {fixture->vcfGz.string(), ref, {"chrZ:1-10"}, BadValue, "has a contig 'chrZ'"},
        {fixture->vcfGz.string(), ref, {"chr1:20-10"}, BadValue, "not a region"},
        {fixture->vcfGz.string(), ref, {"chr1:-"}, BadValue, "not a region"},
        {fixture->vcfGz.string(), ref, {"chr1:0-10"}, BadValue, "not a region"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vcf + " " + c.reference);
        VcfInput input;
        input.vcfPath = c.vcf;
        input.referencePath = c.reference;
        input.regions = c.regions;
        input.flankBases = 400;
        try {
            // Some faults show when the input is opened and others only at a later record, so the
            // reader is both built and read to its end inside the try. Reaching the line after the
            // loop means that nothing was thrown.
            VcfReader reader(input);
            while (reader.next()) {
            }
            ADD_FAILURE() << "no error";
        } catch (const Fault& error) {
            EXPECT_EQ(error.kind(), c.fault) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            // The message must fit on one line, since the command line prints it as such.
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
        }
    }
}

TEST_F(VcfReaderTest, AMissingReferenceIndexIsBuilt) {
    const fs::path dir = fixture->dir / "index";
    fs::create_directories(dir);
    // The reference is copied without its .fai into a new folder, so an index found there at the
    // end can only have been built by the reader.
    fs::copy_file(fixture->reference, dir / "ref.fa");
    // bgzipped: the .gzi is built with the .fai.
    test::fixtureBgzip(fixture->reference, dir / "ref.fa.gz");
    for (const char* name : {"ref.fa", "ref.fa.gz"}) {
        VcfInput input;
        input.vcfPath = fixture->vcf.string();
        input.referencePath = (dir / name).string();
        input.flankBases = 400;
        VcfReader reader(input);
        std::size_t designable = 0;
        while (auto record = reader.next()) {
            // Counting the records that were not skipped shows that the new index works: if bases
            // were fetched from the wrong place, REF would mostly differ from the reference and
            // those records would be skipped.
            designable += record->skipped ? 0 : 1;
        }
        EXPECT_GT(designable, 10u);
        EXPECT_TRUE(fs::exists(dir / (std::string(name) + ".fai")));
    }
    EXPECT_TRUE(fs::exists(dir / "ref.fa.gz.gzi"));
}

TEST_F(VcfReaderTest, AMissingReferenceIndexInAFolderThatCannotBeWrittenNamesTheCommand) {
    VcfInput input;
    input.vcfPath = fixture->vcf.string();
    input.flankBases = 400;
    // Root may write whatever the permission bits say, so the failure this test waits for would
    // not happen.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root: every folder is writable";
    }
    const fs::path locked = fixture->dir / "locked";
    fs::create_directories(locked);
    fs::copy_file(fixture->reference, locked / "ref.fa");
    // Read and execute let the reference in the folder be opened, and the missing write permission
    // stops only the creation of the index beside it. The copy must therefore be made before this
    // line.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    input.referencePath = (locked / "ref.fa").string();
    try {
        VcfReader reader(input);
        ADD_FAILURE() << "no error";
    } catch (const Fault& error) {
        EXPECT_EQ(error.kind(), FaultKind::Unreadable);
        EXPECT_NE(std::string(error.what()).find("samtools faidx"), std::string::npos);
    }
    // The permissions are given back so that the removal at the end of the suite can delete the
    // folder's contents. The checks above are expectations, which do not leave the test early, so
    // this line is reached when they fail too.
    fs::permissions(locked, fs::perms::owner_all);
}

} // namespace
} // namespace zelnor::formats
