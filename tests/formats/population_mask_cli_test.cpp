// zelnor-cli --vcf --mask-vcf on the generated genome: a population variant under the
// best set's primer is masked (and listed) unless its AF is below --mask-min-af, one on
// another contig or at the SNP itself changes nothing, and every file that cannot serve
// ends with one line, its exit status and no output file.

#include "tests/common/cli_runner.h"
#include "tests/common/genome_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <htslib/tbx.h>
#include <htslib/vcf.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using zelnor::test::GenomeFixture;
using zelnor::testing::CliRun;

// The default `header` of population(). Number=A gives one AF value for each ALT allele, which the
// multi-allelic case relies on, and the text ends with its own newline because the #CHROM line is
// written straight after it.
constexpr const char* afHeader =
    "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Allele frequency\">\n";

// The tests share one generated genome and one baseline design, made once for the suite and only
// read afterwards. Each test writes its population files into the same fixture directory, so the
// names passed to population() must differ between tests and cases, or one would overwrite
// another's file.
class PopulationMaskCli : public ::testing::Test {
protected:
    // The order matters: run() and rs1() dereference `fixture`, so it is set before the first run.
    // The process id in the directory name keeps test processes running at the same time apart,
    // and a directory left behind under the same id is cleared first.
    static void SetUpTestSuite() {
        const fs::path dir =
            fs::temp_directory_path() / ("zelnor-popmask-cli-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fixture = new GenomeFixture(zelnor::test::makeGenomeFixture(dir));
        // rs1 (chr1:450) alone, its best set without a population mask.
        const CliRun plain = run(rs1() + " --format json");
        // A fatal assertion returns from this function, so the output of a failed run is not
        // parsed as JSON.
        ASSERT_EQ(plain.status, 0) << plain.err;
        baseline = new Json(Json::parse(plain.out));
        const Json& best = (*baseline)["sets"].at(0);
        // Three bases in from the primer's first base, in 1-based contig coordinates: a primer
        // starting at 300 would give 303. The tests put their variant here because the unmasked
        // design is known to use this base.
        underPrimer = best["primers"]["outer_forward"]["start"].get<std::size_t>() + 3;
    }
    // The directory goes first, since its path is held by the fixture that is deleted next.
    static void TearDownTestSuite() {
        fs::remove_all(fixture->dir);
        delete fixture;
        delete baseline;
        fixture = nullptr;
        baseline = nullptr;
    }

    static CliRun run(const std::string& arguments) {
        return zelnor::testing::runCli(arguments, fixture->dir);
    }
    static std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }
    // The region is the single position 450, so the run designs for one variant. `nop` bounds the
    // sets reported: the TSV test asks for 2 and counts two rows. A run compared with the baseline
    // must keep the default of 20, which the baseline used.
    static std::string rs1(int nop = 20) {
        return "--vcf " + quoted(fixture->vcfGz) + " --reference " + quoted(fixture->reference) +
               " --region chr1:450-450 --nop " + std::to_string(nop);
    }

    // A population VCF of these record lines (CHROM POS ID REF ALT INFO, tab-separated),
    // with `header` after the contig lines; bgzipped and indexed (.tbi), or as BCF (.csi).
    static fs::path population(const std::string& file, const std::vector<std::string>& records,
                               const std::string& header = afHeader, bool bcf = false,
                               const std::vector<std::string>& contigs = {"chr1", "chr2", "chr3"}) {
        // The uncompressed text stays on disk beside the compressed file; the test of unusable
        // files passes it as its input that is not bgzipped.
        const fs::path text = fixture->dir / (file + ".vcf");
        {
            // The enclosing block closes the stream, so the whole text is on disk before it is
            // compressed or converted below.
            std::ofstream out(text, std::ios::binary);
            out << "##fileformat=VCFv4.2\n";
            for (const std::string& contig : contigs) {
                out << "##contig=<ID=" << contig << ">\n";
            }
            // `header` has to be empty or end in a newline, or the column line would run into it.
            // An empty one leaves AF undeclared, as the "noaf" file needs.
            out << header << "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";
            for (const std::string& record : records) {
                // Fields are split at any whitespace, so none may contain a space, and an absent
                // INFO has to be given as "." to keep six fields. "chr1 303 popA A C AF=0.2"
                // becomes a tab-separated line with QUAL "." and FILTER PASS put in before the
                // INFO.
                std::istringstream in(record);
                std::string chrom, pos, id, ref, alt, info;
                in >> chrom >> pos >> id >> ref >> alt >> info;
                out << chrom << '\t' << pos << '\t' << id << '\t' << ref << '\t' << alt
                    << "\t.\tPASS\t" << info << '\n';
            }
        }
        if (bcf) {
            const fs::path path = fixture->dir / (file + ".bcf");
            zelnor::test::fixtureToBcf(text, path);
            // A positive min_shift makes htslib write a .csi index; 14 sets its smallest bins to
            // 2^14 = 16384 bases.
            if (bcf_index_build(path.c_str(), 14) != 0) {
                throw std::runtime_error("cannot index " + path.string());
            }
            return path;
        }
        const fs::path path = fixture->dir / (file + ".vcf.gz");
        zelnor::test::fixtureBgzip(text, path);
        // A min_shift of 0 selects the .tbi format instead. A failed build throws, so it shows up
        // as a broken test file and not as the program's own complaint about a missing index.
        if (tbx_index_build(path.c_str(), 0, &tbx_conf_vcf) != 0) {
            throw std::runtime_error("cannot index " + path.string());
        }
        return path;
    }

    // The reference base at a chr1 position, for a REF that matches.
    static std::string base(std::size_t position) {
        // Positions count from 1 and the string from 0, so `position` must be at least 1.
        return std::string(1, fixture->contig("chr1")->bases[position - 1]);
    }
    static std::string record(const std::string& chrom, std::size_t position, const std::string& id,
                              const std::string& info, const std::string& alt = "") {
        // REF is chr1's base whatever `chrom` says, so a chr2 record carries the base chr1 has at
        // that position.
        const std::string ref = base(position);
        return chrom + " " + std::to_string(position) + " " + id + " " + ref + " " +
               (alt.empty() ? std::string(1, zelnor::test::otherBase(ref[0])) : alt) + " " + info;
    }

    // Looks at every primer of every set, inner and outer, with both ends inclusive. A masked
    // position therefore has to be avoided by the whole design, not only by the outer forward
    // primer it was taken from.
    static bool anySetCovers(const Json& design, std::size_t position) {
        for (const Json& set : design["sets"]) {
            for (const auto& [role, primer] : set["primers"].items()) {
                if (primer["start"].get<std::size_t>() <= position &&
                    position <= primer["end"].get<std::size_t>()) {
                    return true;
                }
            }
        }
        return false;
    }

    static inline GenomeFixture* fixture = nullptr;
    static inline Json* baseline = nullptr;
    static inline std::size_t underPrimer = 0; // a base under the best set's outer forward primer
};

TEST_F(PopulationMaskCli, VariantsAreMaskedByFrequencyContigAndPlace) {
    // Without this the masked cases could pass for nothing: a base no primer covered to begin with
    // would look avoided.
    ASSERT_TRUE(anySetCovers(*baseline, underPrimer));
    struct Case {
        std::string name;
        std::vector<std::string> records;
        std::string arguments;
        bool masked;       // the variant popA at underPrimer is listed and avoided
        // Null is also a real expectation: the case without an AF is masked and must be listed
        // with "af": null.
        Json af = nullptr; // its listed AF
        bool bcf = false;
    };
    const std::size_t p = underPrimer;
    // The minimum is inclusive, and a multi-allelic record counts by its largest AF: 0.001,0.3
    // passes 0.05 through the 0.3. The last case guards against rounding: BCF stores AF as a
    // 32-bit float, where 0.01 becomes about 0.0099999998, just under the minimum as a double, yet
    // it must be masked and listed as 0.01.
    const Case cases[] = {
        {"common", {record("chr1", p, "popA", "AF=0.2")}, "", true, 0.2},
        {"any AF without a minimum", {record("chr1", p, "popA", "AF=0.0001")}, "", true, 0.0001},
        {"below the minimum", {record("chr1", p, "popA", "AF=0.005")}, "--mask-min-af 0.01", false},
        {"at the minimum",
         {record("chr1", p, "popA", "AF=0.01")},
         "--mask-min-af 0.01",
         true,
         0.01},
        {"multi-allelic: the largest ALT AF",
         {record("chr1", p, "popA", "AF=0.001,0.3",
                 std::string{zelnor::test::otherBase(base(p)[0], 1), ',',
                             zelnor::test::otherBase(base(p)[0], 2)})},
         "--mask-min-af 0.05",
         true,
         0.3},
        {"no AF: its frequency unknown, masked",
         {record("chr1", p, "popA", ".")},
         "--mask-min-af 0.05",
         true},
        {"another contig", {record("chr2", p, "popA", "AF=0.5")}, "", false},
        {"at the SNP itself", {record("chr1", 450, "popA", "AF=0.5")}, "", false},
        {"a gVCF reference block", {record("chr1", p, "popA", ".", "<NON_REF>")}, "", false},
        {"BCF with a .csi", {record("chr1", p, "popA", "AF=0.2")}, "", true, 0.2, true},
        {"BCF, its float AF at the minimum",
         {record("chr1", p, "popA", "AF=0.01")},
         "--mask-min-af 0.01",
         true,
         0.01,
         true},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The running number gives each case its own file and index, so none reads those of the
        // case before.
        const fs::path pop = population("cases" + std::to_string(k++), c.records, afHeader, c.bcf);
        const CliRun result =
            run(rs1() + " --format json --mask-vcf " + quoted(pop) + " " + c.arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        const Json design = Json::parse(result.out);
        ASSERT_FALSE(design["sets"].empty());
        EXPECT_EQ(anySetCovers(design, p), !c.masked);
        if (c.masked) {
            // The whole array is compared, so an extra or repeated entry fails too. Start and end
            // are equal because the variant replaces a single base.
            const Json expected =
                Json::array({{{"name", "popA"}, {"start", p}, {"end", p}, {"af", c.af}}});
            EXPECT_EQ(design["masked_variants"], expected);
        } else {
            EXPECT_EQ(design["masked_variants"], Json::array());
            // A variant that is not masked must leave all the sets identical to the baseline, not
            // merely keep a primer over the position.
            EXPECT_EQ(design["sets"], (*baseline)["sets"]);
        }
        EXPECT_EQ(design["options"]["mask_vcf"], pop.string());
    }
}

TEST_F(PopulationMaskCli, TsvNamesTheMaskedVariantsOnEveryRowOnlyWhenAsked) {
    const fs::path pop = population("tsv", {record("chr1", underPrimer, "popA", "AF=0.2"),
                                            record("chr1", underPrimer + 40, ".", "AF=0.3")});
    const CliRun masked = run(rs1(2) + " --format tsv --mask-vcf " + quoted(pop));
    ASSERT_EQ(masked.status, 0) << masked.err;
    // A variant with an ID is listed as ID@position, one without as contig:position: and more.
    // With underPrimer at 303 this is "popA@303,chr1:343:"; the text stops at the colon, so what
    // follows it is not checked.
    const std::string listed =
        "popA@" + std::to_string(underPrimer) + ",chr1:" + std::to_string(underPrimer + 40) + ":";
    std::istringstream lines(masked.out);
    int rows = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("# options:")) {
            EXPECT_NE(line.find("; mask_vcf=" + pop.string() + "; mask_min_af=null;"),
                      std::string::npos)
                << line;
        } else if (line.starts_with("name\t")) {
            EXPECT_TRUE(line.ends_with("\tmasked_variants\treason")) << line;
        } else if (line.starts_with("rs1\t")) {
            ++rows;
            EXPECT_NE(line.find("\t" + listed), std::string::npos) << line;
        }
    }
    // The checks above run only on lines that match, so this count proves that both rows of --nop
    // 2 were really seen.
    EXPECT_EQ(rows, 2);
    const CliRun plain = run(rs1(2) + " --format tsv");
    // Without the option the column is absent altogether, while the options line still names
    // mask_vcf, as null.
    EXPECT_EQ(plain.out.find("masked_variants"), std::string::npos);
    EXPECT_NE(plain.out.find("; mask_vcf=null; genome=null"), std::string::npos);
}

TEST_F(PopulationMaskCli, FilesThatCannotServeEndWithOneLineAndNoOutput) {
    const std::string under = record("chr1", underPrimer, "popA", "AF=0.2");
    const fs::path good = population("good", {under});
    // Only the data file is copied, so the new name has no index beside it.
    const fs::path noIndex = fixture->dir / "noindex.vcf.gz";
    fs::copy_file(good, noIndex, fs::copy_options::overwrite_existing);
    const fs::path plainText = fixture->dir / "good.vcf"; // written beside good.vcf.gz
    const std::string renamed =
        "1 " + std::to_string(underPrimer) + " popA " + base(underPrimer) + " " +
        std::string(1, zelnor::test::otherBase(base(underPrimer)[0])) + " AF=0.2";
    struct Case {
        std::string name;
        std::string arguments;
        int status;
        std::string message;
    };
    const std::string vcf = rs1();
    // The statuses follow the sysexits convention: 66 for a file that cannot be opened or used as
    // it is, 65 for contents that are wrong, 64 for a usage error. The population files are
    // written while this table is built, so all of them exist before the first run.
    const Case cases[] = {
        {"missing file", vcf + " --mask-vcf " + quoted(fixture->dir / "none.vcf.gz"), 66,
         "cannot read the --mask-vcf file"},
        {"no index", vcf + " --mask-vcf " + quoted(noIndex), 66,
         "has no .tbi or .csi index (make it with tabix -p vcf"},
        {"not bgzipped", vcf + " --mask-vcf " + quoted(plainText), 66, "is not bgzip-compressed"},
        {"not a VCF", vcf + " --mask-vcf " + quoted(fixture->reference), 65,
         "is not a VCF or BCF file"},
        {"contigs named without chr",
         vcf + " --mask-vcf " + quoted(population("renamed", {renamed}, afHeader, false, {"1"})),
         65, "names its contigs 1 where the reference has chr1: rename them"},
        {"another genome's contigs",
         vcf + " --mask-vcf " +
             quoted(population("other", {"scaffold9 10 x A G AF=0.1"}, afHeader, false,
                               {"scaffold9"})),
         65, "none of the contigs of"},
        {"AF not a number",
         vcf + " --mask-vcf " +
             quoted(population("badaf", {record("chr1", underPrimer, "popA", "AF=abc")})),
         65, "AF abc is not an allele frequency (0 to 1)"},
        {"AF above 1",
         vcf + " --mask-vcf " +
             quoted(population("highaf", {record("chr1", underPrimer, "popA", "AF=1.5")})),
         65, "AF 1.5 is not an allele frequency"},
        {"a minimum AF and no AF declared",
         vcf + " --mask-min-af 0.01 --mask-vcf " + quoted(population("noaf", {under}, "")), 65,
         "declares no INFO/AF, so --mask-min-af has no allele frequency to compare"},
        {"AF declared an Integer",
         vcf + " --mask-vcf " +
             quoted(population("intaf", {under},
                               "##INFO=<ID=AF,Number=A,Type=Integer,Description=\"x\">\n")),
         65, "declares INFO/AF as an Integer"},
        {"a minimum AF out of range", vcf + " --mask-min-af 1.5 --mask-vcf " + quoted(good), 64,
         "--mask-min-af"},
        {"a minimum AF of NaN", vcf + " --mask-min-af nan --mask-vcf " + quoted(good), 64,
         "--mask-min-af"},
        {"a minimum AF without a population", vcf + " --mask-min-af 0.1", 64, "--mask-min-af"},
        {"FASTA input has no genome place to mask",
         "--mask-vcf " + quoted(good) + " " + quoted(fixture->reference), 64, "--mask-vcf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path output = fixture->dir / "out.tsv";
        // Removed before each run, so that the check at the end of the loop speaks of this case
        // alone.
        fs::remove(output);
        const CliRun result = run(c.arguments + " --format tsv -o " + quoted(output));
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        if (c.status != 64) { // CLI11 adds its line naming --help
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        }
        EXPECT_FALSE(fs::exists(output));
    }
}

} // namespace
