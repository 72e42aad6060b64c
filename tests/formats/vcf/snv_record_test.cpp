// What is decided from one VCF record alone: its line's fixed columns, whether it is a
// biallelic SNV, its name, and its design text from the reference bases around it.

#include "formats/vcf/snv_record.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelnor::formats {
namespace {

VcfCall call(std::string ref, std::vector<std::string> alts, std::string id = ".") {
    VcfCall c;
    c.chrom = "chr1";
    c.position = 100;
    c.end = 100 + ref.size() - 1;
    c.id = std::move(id);
    c.ref = std::move(ref);
    c.alts = std::move(alts);
    return c;
}

TEST(VcfAlleles, EveryRecordThatIsNotOneBaseChangeHasItsReason) {
    struct Case {
        VcfCall call;
        std::string reason; // empty: a biallelic SNV
    };
    const Case cases[] = {
        {call("A", {"G"}), ""},
        {call("c", {"t"}), ""},
        {call("A", {}), "missing ALT"},
        {call("A", {"C", "T"}), "multi-allelic (ALT C,T)"},
        {call("A", {"<DEL>"}), "symbolic ALT (<DEL>)"},
        {call("A", {"*"}), "symbolic ALT (*)"},
        {call("G", {"G]chr2:100]"}), "symbolic ALT (G]chr2:100])"},
        {call("ACG", {"A"}), "indel (REF ACG, ALT A)"},
        {call("A", {"AT"}), "indel (REF A, ALT AT)"},
        {call("AT", {"GC"}), "multi-base substitution (REF AT, ALT GC)"},
        {call("N", {"A"}), "not a base change (REF N, ALT A)"},
        {call("A", {"N"}), "not a base change (REF A, ALT N)"},
        {call("A", {"a"}), "ALT equals REF (a)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call.ref);
        const auto reason = alleleSkipReason(c.call);
        EXPECT_EQ(reason.value_or(""), c.reason);
    }
    EXPECT_EQ(callName(call("A", {"G"}, "rs9")), "rs9");
    EXPECT_EQ(callName(call("A", {"C", "T"})), "chr1:100:A:C,T");
    EXPECT_EQ(callName(call("A", {})), "chr1:100:A:.");
}

TEST(VcfAlleles, TheTextIsTheReferenceAroundTheSnpWithItsCode) {
    // Contig bases 91..109 around an SNV at 100 (REF G), soft-masked on the left.
    const std::string around = "acgtacgta"
                               "G"
                               "TTTTNAAAA";
    struct Case {
        int flank;
        std::string sequence;
        std::size_t offset;
        std::vector<MaskedLetter> masked{};
    };
    // The right flank runs through the one N, masked (its placeholder A in the text); the
    // left one stops at the flank length or at the first base fetched.
    const Case cases[] = {
        {10, "acgtacgtaRTTTTAAAAA", 90, {{15, 'N'}}}, {3, "gtaRTTT", 96}, {0, "R", 99}};
    for (const Case& c : cases) {
        InputRecord record;
        VcfCall snv = call("G", {"A"});
        ASSERT_FALSE(buildSnvRecord(snv, around, 91, c.flank, record));
        EXPECT_EQ(record.sequence, c.sequence);
        ASSERT_TRUE(record.location);
        EXPECT_EQ(record.location->offset, c.offset);
        // The code's letter maps back to the record's position.
        EXPECT_EQ(record.sequence.find('R') + 1 + record.location->offset, 100u);
        EXPECT_EQ(record.masked, c.masked);
        std::vector<std::size_t> positions;
        for (const MaskedLetter& letter : c.masked) {
            positions.push_back(letter.position);
        }
        EXPECT_EQ(record.options.avoidPositions, positions);
    }
    // Runs of N: up to five are masked, a longer one is an assembly gap and ends the flank;
    // a letter that is no IUPAC code ends it too.
    const struct {
        std::string right;
        std::string sequence;
        std::size_t maskedCount;
    } gaps[] = {{"TTNNNNNAC", "RTTAAAAAAC", 5},
                {"TTNNNNNNA", "RTT", 0},
                {"TkYX", "RTgC", 2},
                {"T-AC", "RT", 0}};
    for (const auto& gap : gaps) {
        SCOPED_TRACE(gap.right);
        InputRecord record;
        ASSERT_FALSE(buildSnvRecord(call("G", {"A"}), "G" + gap.right, 100, 20, record));
        EXPECT_EQ(record.sequence, gap.sequence);
        EXPECT_EQ(record.masked.size(), gap.maskedCount);
    }
    InputRecord record;
    EXPECT_EQ(buildSnvRecord(call("T", {"A"}), around, 91, 10, record).value_or(""),
              "REF differs from the reference (REF T, reference G)");
    // An SNV at the contig's first base has no left flank.
    ASSERT_FALSE(buildSnvRecord(call("G", {"A"}), "GACT", 100, 10, record));
    EXPECT_EQ(record.sequence, "RACT");
    EXPECT_EQ(record.location->offset, 99u);
}

TEST(VcfLine, EveryMalformedFixedColumnIsNamed) {
    struct Case {
        std::string line;
        std::string fault; // empty: well formed
    };
    const Case cases[] = {
        {"chr1\t100\trs1\tA\tG\t50\tPASS\tDP=3", ""},
        {"chr1\t100\t.\tA\t.\t.\t.\t.\tGT\t0/1", ""},
        {"chr1\t100\t.\tA\tG\t1e3\t.\tEND=100;DP=2", ""},
        {"chr1\t100\t.\tA\tG\t.\t.", "fewer than 8 columns"},
        {"chr1 100 . A G . . .", "fewer than 8 columns"},
        {"\t100\t.\tA\tG\t.\t.\t.", "CHROM is empty"},
        {"chr1\t12x\t.\tA\tG\t.\t.\t.", "POS is not a whole number: 12x"},
        {"chr1\t\t.\tA\tG\t.\t.\t.", "POS is not a whole number: "},
        {"chr1\t1234567890123\t.\tA\tG\t.\t.\t.", "POS is not a whole number: 1234567890123"},
        {"chr1\t100\t.\t\tG\t.\t.\t.", "REF is empty"},
        {"chr1\t100\t.\tA\t\t.\t.\t.", "an empty ALT allele"},
        {"chr1\t100\t.\tA\tG,,T\t.\t.\t.", "an empty ALT allele"},
        {"chr1\t100\t.\tA\t,G\t.\t.\t.", "an empty ALT allele"},
        {"chr1\t100\t.\tA\tG,\t.\t.\t.", "an empty ALT allele"},
        {"chr1\t100\t.\tA\tG\thigh\t.\t.", "QUAL is not a number: high"},
        {"chr1\t100\t.\tA\tG\t\t.\t.", "QUAL is not a number: "},
        {"chr1\t100\t.\tA\t<DEL>\t.\t.\tSVTYPE=DEL;END=2x0", "INFO END is not a whole number: 2x0"},
        {"chr1\t100\t.\tA\t<DEL>\t.\t.\tEND=", "INFO END is not a whole number: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(vcfLineFault(c.line).value_or(""), c.fault);
    }
}

} // namespace
} // namespace zelnor::formats
