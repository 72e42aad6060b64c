// The structured result: every primer sits where the record says, on the input itself.

#include "design/core/design.h"
#include "design/core/parameter_table.h"
#include "design/pipeline/pipeline_testing.h"
#include "design/report/results_report.h"
#include "tests/common/dna.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace zelnor {
namespace {

std::string upper(std::string text) {
    for (char& c : text) {
        // toupper is undefined for negative values other than EOF, and char may be signed, hence
        // the detour through unsigned char.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// A random record: bases of mixed case with digits, spaces and line breaks between them
// (which do not count as letters), one code somewhere in the middle.
struct Record {
    // The raw input given to the designer. Its offsets drift from those of letters as soon as a
    // skipped character occurs, so positions in a design must be looked up in letters.
    std::string text;
    std::string letters; // upper case, the SNP code included
};

// Puts the code at letter position left + 1, whatever filler precedes it, and makes letters
// exactly left + 1 + right long. The generator is taken by reference, so successive calls continue
// one sequence and give different records.
Record randomRecord(std::mt19937& random, int left, int right, char code) {
    static const char bases[] = "acgtACGT";
    static const char skipped[] = "0123456789 \n";
    Record record;
    const auto addBases = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // Filler goes to text only, before about one base in seven. The moduli 12 and 8 are
            // the lengths of the two tables without their terminating zero; changing a table means
            // changing its modulus.
            if (random() % 7 == 0) {
                record.text += skipped[random() % 12];
            }
            const char base = bases[random() % 8];
            record.text += base;
            record.letters += static_cast<char>(std::toupper(static_cast<unsigned char>(base)));
        }
    };
    addBases(left);
    record.text += code;
    record.letters += static_cast<char>(std::toupper(static_cast<unsigned char>(code)));
    addBases(right);
    return record;
}

// The top-strand stretch [start, end] of the record's letters, 1-based inclusive.
std::string stretch(const Record& record, std::size_t start, std::size_t end) {
    // Turns the inclusive 1-based interval into offset and length: [3, 5] becomes substr(2, 3). A
    // start of 0 would wrap around, so callers check the bounds first.
    return record.letters.substr(start - 1, end - start + 1);
}

// Checks one primer against the input: the sequence as synthesised equals the top strand
// (forward) or its reverse complement (reverse) at every position but the mismatch and,
// for an inner primer, the SNP, where it carries the allele it detects.
void expectPrimerOnInput(const Record& record, const Design& design, const DesignedPrimer& primer,
                         const char* role) {
    SCOPED_TRACE(role);
    // These checks come before the slicing and indexing below, which rely on them. A failed ASSERT
    // leaves only this helper, so the calling test goes on to its next primer.
    ASSERT_GE(primer.start, 1u);
    ASSERT_LE(primer.end, record.letters.size());
    ASSERT_EQ(primer.end - primer.start + 1, primer.sequence.size());
    ASSERT_EQ(static_cast<std::size_t>(primer.length), primer.sequence.size());
    // The primer's bases laid on the top strand, 5' to 3' of the top strand.
    const std::string synthesised = upper(primer.sequence);
    // A reverse primer is written 5' to 3' along the bottom strand; its reverse complement reads
    // in top-strand order, for example AACG becomes CGTT. After this, index i means position start
    // + i for both strands.
    const std::string onTop =
        primer.strand == Strand::Forward ? synthesised : testing::reverseComplementOf(synthesised);
    const std::string template_ = stretch(record, primer.start, primer.end);
    int differences = 0;
    for (std::size_t i = 0; i < onTop.size(); ++i) {
        const std::size_t position = primer.start + i;
        // The record holds an ambiguity code here, not a base, so a plain comparison would always
        // differ and spoil the count of mismatches. The primer's base is compared with its allele
        // instead, which is given for the top strand on reverse primers too.
        if (position == design.snp.position) {
            // Only inner primers reach the SNP, and they end on it.
            ASSERT_NE(primer.allele, '\0') << "an outer primer covers the SNP";
            const char allele = static_cast<char>(std::toupper(primer.allele));
            EXPECT_EQ(onTop[i], allele);
            continue;
        }
        if (onTop[i] != template_[i]) {
            ++differences;
            EXPECT_EQ(position, primer.mismatchPosition) << "a second difference at " << position;
        }
    }
    EXPECT_EQ(differences, 1) << "exactly one deliberate mismatch";
    // The mismatch is the third base from the 3' end, and the stated base is the primer's.
    const std::size_t threePrime = primer.strand == Strand::Forward ? primer.end : primer.start;
    EXPECT_EQ(primer.strand == Strand::Forward ? threePrime - primer.mismatchPosition
                                               : primer.mismatchPosition - threePrime,
              2u);
    // Read from the sequence as synthesised, so for a reverse primer this is the base on the
    // bottom strand, not the one laid on the top strand above.
    EXPECT_EQ(primer.mismatchBase, primer.sequence[primer.sequence.size() - 3]);
}

TEST(DesignAssembly, EveryPrimerMatchesTheInputAtItsIntervalOverManyRecords) {
    // A fixed seed makes failures repeatable. The values are reduced with % instead of a library
    // distribution, whose output may differ between standard libraries.
    std::mt19937 random(20261222);
    const char codes[] = "mrwsykMRWSYK";
    int designed = 0;
    for (int round = 0; round < 150; ++round) {
        const int left = 70 + static_cast<int>(random() % 500);
        const int right = 70 + static_cast<int>(random() % 500);
        const Record record = randomRecord(random, left, right, codes[random() % 12]);
        ParameterTexts texts;
        // Lengths run from 18 to 23 for the minimum and from 24 to 31 for the maximum, so the pair
        // can never be inverted and refused.
        texts.minpl = std::to_string(18 + random() % 6);
        texts.maxpl = std::to_string(24 + random() % 8);
        texts.maxfragsize = std::to_string(250 + random() % 300);
        texts.nop = "10";
        const Design design = runDesign(record.text, texts);
        // Finding no set is an acceptable outcome for a random record, being refused is not; the
        // input is printed so that the case can be replayed.
        ASSERT_NE(design.status, DesignStatus::Refused) << record.text;
        EXPECT_EQ(design.snp.position, static_cast<std::size_t>(left + 1));
        EXPECT_EQ(design.letterCount, record.letters.size());
        if (design.status == DesignStatus::Designed) {
            ++designed;
        }
        for (const DesignedSet& set : design.sets) {
            const DesignedPrimer& fo = set.primer(PrimerRole::OuterForward);
            const DesignedPrimer& fi = set.primer(PrimerRole::InnerForward);
            const DesignedPrimer& ri = set.primer(PrimerRole::InnerReverse);
            const DesignedPrimer& ro = set.primer(PrimerRole::OuterReverse);
            expectPrimerOnInput(record, design, fo, "outer forward");
            expectPrimerOnInput(record, design, fi, "inner forward");
            expectPrimerOnInput(record, design, ri, "inner reverse");
            expectPrimerOnInput(record, design, ro, "outer reverse");
            // Both inner primers have their 3' end on the SNP, one arriving from the left and one
            // from the right, so they overlap in that single position and extend away from it.
            EXPECT_EQ(fi.end, design.snp.position);
            EXPECT_EQ(ri.start, design.snp.position);
            EXPECT_EQ(std::toupper(fi.allele), design.snp.forwardAllele);
            EXPECT_EQ(std::toupper(ri.allele), design.snp.reverseAllele);
            // Sizes follow from the intervals.
            EXPECT_EQ(set.forwardProduct.size, static_cast<int>(ro.end - fi.start + 1));
            EXPECT_EQ(set.reverseProduct.size, static_cast<int>(ri.end - fo.start + 1));
            EXPECT_EQ(set.outerProductSize, static_cast<int>(ro.end - fo.start + 1));
        }
    }
    // Without this lower bound the test could pass with hardly a set examined, since the loop over
    // the sets has nothing to check when none is found.
    EXPECT_GT(designed, 50) << "the generated records should mostly give sets";
}

TEST(DesignAssembly, GenotypesShowTheControlBandAndTheirAlleleBands) {
    std::mt19937 random(7);
    const Record record = randomRecord(random, 300, 300, 'R');
    const Design design = runDesign(record.text, ParameterTexts{});
    ASSERT_EQ(design.status, DesignStatus::Designed);
    EXPECT_EQ(design.snp.code, 'R');
    // The extra parentheses keep the comma of the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(design.snp.alleles, (std::array<char, 2>{'A', 'G'}));
    EXPECT_EQ(design.snp.forwardAllele, 'G');
    EXPECT_EQ(design.snp.reverseAllele, 'A');
    for (const DesignedSet& set : design.sets) {
        const int control = set.outerProductSize;
        const int g = set.forwardProduct.size;
        const int a = set.reverseProduct.size;
        EXPECT_EQ(set.genotypes[0].genotype, "G/G");
        EXPECT_EQ(set.genotypes[1].genotype, "A/G");
        EXPECT_EQ(set.genotypes[2].genotype, "A/A");
        EXPECT_EQ(set.genotypes[0].bands, (std::vector<int>{control, g}));
        // The heterozygote shows both allele bands, larger first, behind the control band. The
        // control leads because the outer product spans both allele products; with allele sizes
        // 187 and 245 the order would be control, 245, 187.
        std::vector<int> both{control, std::max(a, g), std::min(a, g)};
        EXPECT_EQ(set.genotypes[1].bands, both);
        EXPECT_EQ(set.genotypes[2].bands, (std::vector<int>{control, a}));
        // The rank is the place in the list counted from 1, worked out from the element's address.
        // The loop must therefore bind by reference; a copy would have an unrelated address.
        EXPECT_EQ(set.rank, static_cast<int>(&set - design.sets.data()) + 1);
    }
    EXPECT_EQ(design.conditions.monovalentMilliMolar, 50);
    EXPECT_EQ(design.conditions.innerPrimerNanoMolar, 200);
    // Flank lengths count bases only, so the digits, spaces and line breaks mixed into the text do
    // not add to them.
    EXPECT_EQ(design.leftFlankLength, 300);
    EXPECT_EQ(design.rightFlankLength, 300);
}

// Renders one result by two routes, from the finished design and again from the raw text, and
// expects the same report from both.
TEST(DesignAssembly, TheReportIsRenderedFromTheResult) {
    std::mt19937 random(11);
    const Record record = randomRecord(random, 400, 350, 'y');
    const Design design = runDesign(record.text, ParameterTexts{});
    ASSERT_EQ(design.status, DesignStatus::Designed);
    EXPECT_EQ(reportOrWarning(design).text, ResultsReport(design));
    EXPECT_EQ(designPrimers(record.text, ParameterTexts{}).text, ResultsReport(design));
}

TEST(DesignAssembly, AReusedWorkspaceGivesTheSameResult) {
    std::mt19937 random(3);
    // Declared outside the loop so that each round starts with what the previous one left behind.
    // Lengths and codes change from round to round, so leftovers that leak into a result make it
    // differ from the run without a shared workspace.
    DesignWorkspace scratch;
    for (int round = 0; round < 5; ++round) {
        const Record record = randomRecord(random, 200 + round * 50, 300, "RYKMSW"[round]);
        EXPECT_EQ(runDesign(record.text, ParameterTexts{}, scratch),
                  runDesign(record.text, ParameterTexts{}));
    }
}

TEST(ParameterTable, DefaultsAreTheWindowsTexts) {
    const ParameterTexts defaults;
    // Bound by reference because findParameter is expected to return the address of the table
    // entry itself, which a copy would not have.
    for (const ParameterInfo& info : parameterTable) {
        EXPECT_EQ(defaults.*info.text, info.defaultText) << info.name;
        EXPECT_EQ(findParameter(info.name), &info);
        // Together these two lines demand that exactly one of the two field pointers is set, and
        // that wholeNumber says which.
        EXPECT_EQ(info.wholeNumber, info.wholeField != nullptr) << info.name;
        EXPECT_EQ(info.wholeNumber, info.realField == nullptr) << info.name;
    }
    EXPECT_EQ(findParameter("maxantemp"), nullptr);
}

} // namespace
} // namespace zelnor
