// zelnor-cli --vcf --reference end to end on the generated genome: every primer matches
// the reference at its stated contig interval, every skip reason reaches the output,
// --region selects rows of the whole run, --avoid-variants sets cover no other variant,
// the outputs are the same on any number of threads, bad files end cleanly.

#include "tests/common/cli_runner.h"
#include "tests/common/dna.h"
#include "tests/common/genome_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zelnor::test::FixtureCall;
using zelnor::test::GenomeFixture;
using Json = nlohmann::json;
using zelnor::testing::CliRun;
using zelnor::testing::readFile;

// The lines of an output, without the TSV's "# conditions" comment line.
std::vector<std::string> lines(const std::string& text) {
    // Any line that starts with "# " is dropped, wherever it stands. A newline at the end of the
    // text adds no empty element, so the size counts rows, with a TSV header as element 0.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("# ")) {
            out.push_back(line);
        }
    }
    return out;
}

// Splits a row at each tab and keeps the empty fields, so that a field's index stays its column
// number: "a\t\tb" gives three fields, "a\t" gives two and an empty line gives one. The width
// check against the header relies on this.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        // Without a further tab the field runs to the end of the line; it must be added before the
        // return below, or the last column would be lost.
        out.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos) {
            return out;
        }
        from = tab + 1;
    }
}

// Runs the command line on one generated genome that all tests of the suite share. It is built
// once before the first test and removed after the last, so a test may add files in subfolders of
// its own but must leave the shared ones as they are.
class VcfCli : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps two runs at the same time out of each other's folder. A
        // folder left by an earlier process with the same id is removed before the fixture is
        // written.
        const fs::path dir =
            fs::temp_directory_path() / ("zelnor-vcf-cli-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fixture = new GenomeFixture(zelnor::test::makeGenomeFixture(dir));
    }
    static void TearDownTestSuite() {
        // The folder goes first, because its path is read from the fixture that the next line
        // frees.
        fs::remove_all(fixture->dir);
        delete fixture;
        fixture = nullptr;
    }

    static CliRun run(const std::string& arguments) {
        return zelnor::testing::runCli(arguments, fixture->dir);
    }

    // The single quotes keep a path with spaces in one argument. A quote inside the path is not
    // escaped, so the paths used here must hold none.
    static std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }
    static std::string input(const fs::path& vcf) {
        return "--vcf " + quoted(vcf) + " --reference " + quoted(fixture->reference);
    }

    static inline GenomeFixture* fixture = nullptr;
};

TEST_F(VcfCli, EveryPrimerMatchesTheReferenceAtItsContigIntervalWithItsOneMismatch) {
    const CliRun result = run("--format json --nop 5 " + input(fixture->vcfGz));
    EXPECT_EQ(result.status, 2) << result.err; // end1 and start1 have no flank on one side
    int primers = 0;
    for (const std::string& line : lines(result.out)) {
        const Json record = Json::parse(line);
        SCOPED_TRACE(record["name"].get<std::string>());
        // Only designed records are checked for primers. Skipped and refused ones are passed over
        // here, and the count after the loop makes sure that enough are left.
        if (record["status"] != "designed") {
            continue;
        }
        const std::string chrom = record["snp"]["chrom"];
        const std::size_t snp = record["snp"]["position"];
        const std::string ref = record["snp"]["ref"];
        const std::string alt = record["snp"]["alt"];
        // Positions in the output are 1-based and the string is 0-based, so the base at position p
        // is contig[p - 1]. The check below first makes sure that the record's REF is really what
        // the genome has at the SNP.
        const std::string& contig = fixture->contig(chrom)->bases;
        EXPECT_EQ(std::string(1, contig[snp - 1]), ref);
        for (const Json& set : record["sets"]) {
            for (const auto& [role, primer] : set["primers"].items()) {
                SCOPED_TRACE(role);
                EXPECT_EQ(primer["chrom"], chrom);
                const std::size_t start = primer["start"];
                const std::size_t end = primer["end"];
                std::string top = primer["sequence"];
                // Both ends of the interval belong to the primer: 101 to 120 is 20 letters. This
                // must hold before the loop below, which indexes the sequence by p - start.
                ASSERT_EQ(top.size(), end - start + 1);
                // A primer on the minus strand is written in its own direction. Its reverse
                // complement reads along the reference, so that top[0] lies on start for both
                // strands.
                if (primer["strand"] == "-") {
                    top = zelnor::testing::reverseComplementOf(top);
                }
                const std::size_t mismatch = primer["mismatch"]["position"];
                ASSERT_GE(mismatch, start);
                ASSERT_LE(mismatch, end);
                // Each base falls under one of three rules: it differs from the genome at the
                // stated mismatch, is REF or ALT at the SNP, and equals the genome elsewhere. With
                // start 101, position 103 compares top[2] with contig[102].
                for (std::size_t p = start; p <= end; ++p) {
                    const char primerBase = top[p - start];
                    const char genome = contig[p - 1];
                    if (p == mismatch) {
                        EXPECT_NE(primerBase, genome) << "no mismatch at " << p;
                    } else if (p == snp) {
                        // The inner primer's allele: REF or ALT.
                        EXPECT_TRUE(primerBase == ref[0] || primerBase == alt[0]) << p;
                    } else {
                        EXPECT_EQ(primerBase, genome) << "at " << chrom << ":" << p;
                    }
                }
                ++primers;
            }
            // The inner primers end and start on the SNP.
            EXPECT_EQ(set["primers"]["inner_forward"]["end"], snp);
            // Start is the lower coordinate on either strand, so for a primer on the minus strand
            // it is the 3' end. Both inner primers therefore have their 3' end on the SNP, which
            // is what makes them specific to an allele.
            EXPECT_EQ(set["primers"]["inner_reverse"]["start"], snp);
        }
    }
    // Without this the test would pass on a run that designs nothing, since none of the loops
    // above would then check a primer.
    EXPECT_GT(primers, 100);
}

TEST_F(VcfCli, EveryRecordHasItsRowAndEverySkipReasonItsRecord) {
    const CliRun result = run("--format tsv --nop 1 " + input(fixture->vcf));
    EXPECT_EQ(result.status, 2);
    const std::vector<std::string> rows = lines(result.out);
    ASSERT_FALSE(rows.empty());
    const std::vector<std::string> header = fields(rows[0]);
    // Looks a column up by its name, so the test does not depend on the column order. An unknown
    // name gives header.size(), one past the last field, which is why the names used are asserted
    // before a row is indexed.
    const auto column = [&](const std::string& name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                        header.begin());
    };
    for (const char* name : {"name", "status", "chrom", "snp_position", "variants_under_primers",
                             "reason", "outer_forward_start"}) {
        ASSERT_LT(column(name), header.size()) << name;
    }
    std::map<std::string, std::vector<std::string>> byName;
    for (std::size_t k = 1; k < rows.size(); ++k) {
        const std::vector<std::string> row = fields(rows[k]);
        ASSERT_EQ(row.size(), header.size()) << rows[k];
        // The first row of a name is kept and a later one with the same name is ignored. The size
        // check below therefore compares the number of distinct names with the number of records
        // in the fixture.
        byName.emplace(row[column("name")], row);
    }
    ASSERT_EQ(byName.size(), fixture->calls.size());
    for (const FixtureCall& call : fixture->calls) {
        const std::vector<std::string>& row = byName.at(GenomeFixture::nameOf(call));
        SCOPED_TRACE(GenomeFixture::nameOf(call));
        EXPECT_EQ(row[column("chrom")], call.chrom);
        EXPECT_EQ(row[column("snp_position")], std::to_string(call.position));
        if (!call.skip.empty()) {
            EXPECT_EQ(row[column("status")], "skipped");
            // rfind with position 0 looks for the text at the start only, so the fixture's reason
            // needs to be just the beginning of the full one, without the alleles that follow it.
            EXPECT_EQ(row[column("reason")].rfind(call.skip, 0), 0u) << row[column("reason")];
        } else {
            EXPECT_NE(row[column("status")], "skipped");
        }
    }
    // The REF mismatch names both bases; the SNVs at the contig ends are the design's to refuse.
    const FixtureCall& mismatch =
        *std::find_if(fixture->calls.begin(), fixture->calls.end(),
                      [](const FixtureCall& c) { return c.id == "mismatch1"; });
    const std::string genome(1, fixture->contig("chr1")->bases[mismatch.position - 1]);
    EXPECT_EQ(byName.at("mismatch1")[column("reason")], "REF differs from the reference (REF " +
                                                            mismatch.ref + ", reference " + genome +
                                                            ")");
    EXPECT_EQ(byName.at("end1")[column("status")], "refused");
    EXPECT_EQ(byName.at("start1")[column("status")], "refused");
    EXPECT_EQ(byName.at("rs1")[column("status")], "designed");
}

TEST_F(VcfCli, RegionsGiveExactlyTheWholeRunsRowsOfTheRecordsInside) {
    // The run without regions supplies the expected rows. Both runs must have the same options
    // otherwise, because the rows are compared as whole lines.
    const CliRun whole = run("--format tsv " + input(fixture->vcfGz));
    const std::vector<std::string> wholeRows = lines(whole.out);
    struct Case {
        std::string regions;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"--region chr1:2000-2150", {"c2000", "c2040", "c2090", "c2150"}},
        {"--region chr3", {"start1", "rs8", "beyond1"}},
        {"--region chr2:1-1300 --region chr1:800-1000",
         {"chr1:900:" + std::string(1, fixture->contig("chr1")->bases[899]) + ":" +
              std::string(1, zelnor::test::otherBase(fixture->contig("chr1")->bases[899])),
          "gap1"}},
        {"--region chrUn", {"unknown1"}},
        {"--region chr1:1-10", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.regions);
        const CliRun part = run("--format tsv " + c.regions + " " + input(fixture->vcfGz));
        // The status depends on which records a region holds: the whole fixture gives 2 because of
        // its refused SNVs, while another region may have none of them. Any status up to 2 is
        // therefore accepted.
        EXPECT_LE(part.status, 2) << part.err;
        // The header is expected even where no record lies inside, so chr1:1-10 must give exactly
        // this one line. The rows follow in the order of the whole run: with chr2 named before
        // chr1, the chr1 record still comes first.
        std::vector<std::string> expected{wholeRows.front()};
        for (std::size_t k = 1; k < wholeRows.size(); ++k) {
            const std::string name = fields(wholeRows[k])[0];
            if (std::find(c.names.begin(), c.names.end(), name) != c.names.end()) {
                expected.push_back(wholeRows[k]);
            }
        }
        EXPECT_EQ(lines(part.out), expected);
    }
}

TEST_F(VcfCli, AvoidingVariantsLeavesNoOtherVariantUnderAnyPrimer) {
    const CliRun listed = run("--format json --nop 20 " + input(fixture->vcfGz));
    const CliRun avoided = run("--format json --nop 20 --avoid-variants " + input(fixture->vcfGz));
    // Avoiding variants may change the sets but not the outcome of the run as its exit status
    // tells it.
    EXPECT_EQ(avoided.status, listed.status);
    // Without the option each set lists exactly the other records whose REF bases (or
    // INFO/END) reach under one of its primers, with the roles of those primers.
    int coveredBefore = 0;
    for (const std::string& line : lines(listed.out)) {
        const Json record = Json::parse(line);
        SCOPED_TRACE(record["name"].get<std::string>());
        for (const Json& set : record["sets"]) {
            Json expected = Json::array();
            for (const FixtureCall& call : fixture->calls) {
                // The last base a variant covers: REF ACG at 100 reaches to 102, while an INFO
                // text that begins with END=5000 reaches to 5000 whatever the length of REF.
                const std::size_t end = call.info.rfind("END=", 0) == 0
                                            ? std::stoul(call.info.substr(4))
                                            : call.position + call.ref.size() - 1;
                if (call.chrom != record["snp"]["chrom"] || !call.isVariant() ||
                    GenomeFixture::nameOf(call) == record["name"]) {
                    continue;
                }
                Json roles = Json::array();
                for (const char* role :
                     {"outer_forward", "inner_forward", "inner_reverse", "outer_reverse"}) {
                    const Json& primer = set["primers"][role];
                    // Two closed intervals overlap when each starts no later than the other ends.
                    // A variant on 100 to 102 touches a primer on 102 to 120, because 100 <= 120
                    // and 102 <= 102.
                    if (call.position <= primer["end"] && primer["start"] <= end) {
                        roles.push_back(role);
                    }
                }
                if (!roles.empty()) {
                    expected.push_back({{"name", GenomeFixture::nameOf(call)},
                                        {"chrom", call.chrom},
                                        {"start", call.position},
                                        {"end", end},
                                        {"primers", roles}});
                }
            }
            // JSON arrays compare in order, so the output must list the variants as the fixture
            // does and the roles in the order of the loop above.
            EXPECT_EQ(set["variants_under_primers"], expected);
            coveredBefore += expected.empty() ? 0 : 1;
        }
    }
    EXPECT_GT(coveredBefore, 10); // the cluster's sets lie over one another's SNPs
    int sets = 0;
    for (const std::string& line : lines(avoided.out)) {
        const Json record = Json::parse(line);
        SCOPED_TRACE(record["name"].get<std::string>());
        for (const Json& set : record["sets"]) {
            ++sets;
            // Only a record at the SNP itself could remain: the fixture has none.
            EXPECT_TRUE(set["variants_under_primers"].empty()) << set["variants_under_primers"];
            for (const auto& [role, primer] : set["primers"].items()) {
                for (const FixtureCall& call : fixture->calls) {
                    // The SNP's own position is left out because the inner primers must lie on it.
                    // The other variants are checked against the primer intervals directly, so the
                    // result does not rest on the program's own list being right.
                    if (call.chrom == record["snp"]["chrom"] && call.isVariant() &&
                        call.position != record["snp"]["position"]) {
                        EXPECT_FALSE(primer["start"] <= call.position &&
                                     call.position <= primer["end"])
                            << role << " covers " << GenomeFixture::nameOf(call);
                    }
                }
            }
        }
    }
    EXPECT_GT(sets, 50);
}

TEST_F(VcfCli, EveryFormatIsIdenticalOnOneAndEightThreadsAndOnEveryInputKind) {
    for (const char* format : {"report", "tsv", "json"}) {
        SCOPED_TRACE(format);
        const std::string common = std::string("--format ") + format + " ";
        // One thread on the plain VCF gives the output that the others are held to, byte for byte.
        // Rows that came out in the order the threads finish would show up here as a difference.
        const CliRun one = run(common + "--threads 1 " + input(fixture->vcf));
        EXPECT_EQ(one.status, 2);
        EXPECT_EQ(one.err, "");
        EXPECT_FALSE(one.out.empty());
        for (const fs::path& vcf : {fixture->vcf, fixture->vcfGz, fixture->bcf}) {
            const CliRun eight = run(common + "--threads 8 " + input(vcf));
            EXPECT_EQ(eight.out, one.out) << vcf;
            EXPECT_EQ(eight.status, one.status);
        }
    }
    // The report names each record and says why one is skipped.
    const CliRun report = run(input(fixture->vcf));
    // The newline in the searched text ties the reason to the line directly below the record's
    // name.
    EXPECT_NE(report.out.find(">del1\nSkipped: indel (REF "), std::string::npos);
    EXPECT_NE(report.out.find(">rs1\nForward Inner Primer"), std::string::npos);
}

TEST_F(VcfCli, TheExampleGivesItsGoldenOutputs) {
    const std::string examples = ZELNOR_EXAMPLES_DIR;
    // The golden files are found from the parent of the examples folder: /x/examples leads to
    // /x/tests/data/formats. The macro must not end in a slash, or parent_path would only strip
    // the slash.
    const fs::path golden = fs::path(examples).parent_path() / "tests/data/formats";
    const std::string example =
        "--nop 3 --vcf '" + examples + "/calls.vcf' --reference '" + examples + "/genome.fa' ";
    struct Case {
        std::string arguments;
        std::string file;
    };
    const Case cases[] = {
        {"--format tsv", "calls.tsv"},
        {"--format json", "calls.jsonl"},
        {"", "calls_report.txt"},
        {"--format tsv --avoid-variants", "calls_avoid.tsv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const CliRun result = run(example + c.arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        // Compared byte for byte, so an intended change to an output format needs new golden files
        // as well.
        EXPECT_EQ(result.out, readFile(golden / c.file));
    }
}

TEST_F(VcfCli, BadFilesEndWithOneLineAndNoOutputFile) {
    const fs::path dir = fixture->dir / "bad-cli";
    fs::create_directories(dir);
    std::string gz = readFile(fixture->vcfGz);
    // XOR with a value other than zero changes each of the eight bytes for certain, and the file
    // keeps its length, so this is damage in the middle and not a cut end.
    for (std::size_t k = gz.size() / 2; k < gz.size() / 2 + 8; ++k) {
        gz[k] = static_cast<char>(gz[k] ^ 0x33);
    }
    std::ofstream(dir / "corrupt.vcf.gz", std::ios::binary) << gz;
    std::string text = readFile(fixture->vcf);
    const std::size_t at = text.find("chr1\t2150\t");
    ASSERT_NE(at, std::string::npos);
    text.insert(at, "chr1\t2100\trsbad\tA\n");
    std::ofstream(dir / "malformed.vcf", std::ios::binary) << text;
    const std::size_t line = static_cast<std::size_t>(std::count(
                                 text.begin(), text.begin() + static_cast<long>(at), '\n')) +
                             1;
    // Only the data file is copied. Its index stays behind, which a whole read would not mind but
    // a region cannot do without.
    fs::copy_file(fixture->vcfGz, dir / "noindex.vcf.gz");

    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    // The statuses follow sysexits.h: 64 for wrong usage, 65 for bad data, 66 for an input that
    // cannot be opened or used.
    const Case cases[] = {
        {input(dir / "corrupt.vcf.gz"), 65, "corrupt or truncated compressed data"},
        {input(dir / "malformed.vcf"), 65,
         "line " + std::to_string(line) + ": malformed VCF record (fewer than 8 columns)"},
        {"--region chr1 " + input(dir / "noindex.vcf.gz"), 66,
         "has no .tbi or .csi index (make it with tabix -p vcf"},
        {input(dir / "absent.vcf"), 66, "No such file or directory"},
        {"--vcf " + quoted(fixture->vcf), 64, "--reference"},
        {"--vcf " + quoted(fixture->vcf) + " --reference " + quoted(fixture->reference) + " " +
             quoted(fixture->reference),
         64, ""},
    };
    const fs::path target = dir / "out.tsv";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliRun result = run("--format tsv -o " + quoted(target) + " " + c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Errors in the arguments may print more than one line, so the rule of a single line is
        // checked for the file errors only.
        if (c.status != 64) {
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        }
        EXPECT_FALSE(fs::exists(target));
    }
    // The output file must be missing, and so must any partly written one beside it: a name with
    // ".zelnor-" in this folder marks a temporary file that was not cleaned up.
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".zelnor-"), std::string::npos)
            << "a temporary file was left: " << entry.path();
    }
}

} // namespace
