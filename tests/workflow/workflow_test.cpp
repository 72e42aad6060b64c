// The Snakemake workflow on generated genomes: regions far smaller than a contig, so
// that every contig is cut into several jobs, regions longer than an index's 16,384-base
// window and regions larger than the contigs, and the joined output must be byte for
// byte the single zelnor-cli run. Also: a reference without its index is indexed first,
// a rerun clears what killed jobs left, and the README's command runs as printed. Skipped with a
// message when snakemake is not installed (scripts/debian-packages.txt installs it).

#include "tests/common/genome_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

class Workflow : public ::testing::Test {
protected:
    void SetUp() override {
        if (shell("snakemake --version > /dev/null 2>&1") != 0) {
            GTEST_SKIP() << "snakemake is not installed (apt-get install snakemake): the workflow "
                            "is not tested";
        }
        if (shell("bcftools --version > /dev/null 2>&1") != 0) {
            GTEST_SKIP() << "bcftools is not installed (apt-get install bcftools): the workflow "
                            "is not tested";
        }
        dir = fs::temp_directory_path() /
              ("zelnor-workflow-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        useFixture(zelnor::test::makeGenomeFixture(dir / "genome"));
    }
    void useFixture(zelnor::test::GenomeFixture made) {
        fixture = std::move(made);
        // The workflow reads the contig lengths from the .fai: one run builds it.
        shell("'" + std::string(ZELNOR_CLI_PATH) + "' -q --vcf " + quoted(fixture.vcf) +
              " --reference " + quoted(fixture.reference) + " > /dev/null 2>&1");
    }
    void TearDown() override {
        if (!dir.empty()) {
            fs::remove_all(dir);
        }
    }

    // The workflow's joined output, run in its own folder.
    std::string workflow(const fs::path& vcf, const std::string& format,
                         const std::string& extra = "", const std::string& chunk = "700") const {
        const fs::path work = dir / ("run-" + format + "-" + chunk);
        fs::create_directories(work);
        const fs::path output = work / ("joined." + format);
        const std::string command =
            "cd " + quoted(work) + " && snakemake -q -s '" + std::string(ZELNOR_SNAKEFILE) +
            "' --cores 4 --config vcf=" + quoted(vcf) + " reference=" + quoted(fixture.reference) +
            " output=" + quoted(output) + " format=" + format + " chunk_size=" + chunk +
            " threads=2 zelnor_cli='" + ZELNOR_CLI_PATH + "' " + extra + " > snakemake.log 2>&1";
        const int status = shell(command);
        EXPECT_EQ(status, 0) << readFile(work / "snakemake.log");
        return readFile(output);
    }

    std::string single(const std::string& format, const std::string& extra = "") const {
        const fs::path output = dir / ("single." + format);
        shell("'" + std::string(ZELNOR_CLI_PATH) + "' -q --format " + format + " " + extra +
              " --vcf " + quoted(fixture.vcf) + " --reference " + quoted(fixture.reference) +
              " -o " + quoted(output) + " 2> /dev/null");
        return readFile(output);
    }

    fs::path dir;
    zelnor::test::GenomeFixture fixture;
};

// The joined output is the single run byte for byte: TSV from the bgzipped VCF (one
// header line although every part has one), JSON Lines from the BCF with known variants
// avoided. Two tests, so that the two workflows run side by side.
TEST_F(Workflow, TheJoinedTsvOfTheBgzippedVcfIsTheSingleRunByteForByte) {
    const std::string tsv = single("tsv");
    ASSERT_FALSE(tsv.empty());
    EXPECT_EQ(workflow(fixture.vcfGz, "tsv"), tsv);
}

TEST_F(Workflow, TheJoinedJsonOfTheBcfAvoidingVariantsIsTheSingleRunByteForByte) {
    const std::string json = single("json", "--avoid-variants --nop 3");
    ASSERT_FALSE(json.empty());
    EXPECT_EQ(workflow(fixture.bcf, "json", "avoid_variants=true 'parameters={nop: \"3\"}'"), json);
}

// With a population VCF (here the calls themselves, as a population without AF values):
// every job masks its variants, and the joined output is the single run's with
// --mask-vcf; mask_min_af without mask_vcf stops the workflow before any job.
TEST_F(Workflow, WithAPopulationTheJoinedJsonIsTheSingleRunByteForByte) {
    const std::string json = single("json", "--mask-vcf " + quoted(fixture.vcfGz) + " --nop 2");
    ASSERT_NE(json.find("\"masked_variants\":[{\"name\""), std::string::npos);
    EXPECT_EQ(workflow(fixture.vcfGz, "json",
                       "mask_vcf=" + quoted(fixture.vcfGz) + " 'parameters={nop: \"2\"}'"),
              json);
    const fs::path work = dir / "no-population";
    fs::create_directories(work);
    EXPECT_NE(shell("cd " + quoted(work) + " && snakemake -q -s '" + std::string(ZELNOR_SNAKEFILE) +
                    "' --cores 1 --config vcf=" + quoted(fixture.vcfGz) +
                    " reference=" + quoted(fixture.reference) + " mask_min_af=0.01 zelnor_cli='" +
                    ZELNOR_CLI_PATH + "' > log 2>&1"),
              0);
    EXPECT_NE(readFile(work / "log").find("mask_min_af needs mask_vcf"), std::string::npos)
        << readFile(work / "log");
}

// With a genome: the workflow builds its index once before the jobs, and the joined
// output is the single run's with --genome.
TEST_F(Workflow, WithAGenomeTheJoinedJsonIsTheSingleRunByteForByte) {
    const std::string genome = fixture.reference.string();
    const std::string joined =
        workflow(fixture.vcfGz, "json",
                 "genome=" + quoted(fixture.reference) + " 'parameters={nop: \"2\"}'");
    EXPECT_TRUE(fs::exists(genome + ".bwt"));
    const std::string json = single("json", "--genome " + quoted(fixture.reference) + " --nop 2");
    ASSERT_FALSE(json.empty());
    EXPECT_NE(json.find("\"specificity\""), std::string::npos);
    EXPECT_EQ(joined, json);
}

// Regions longer than an index window and larger than the contigs lose no record: chunks
// of 18,000 bases hold records past the 16,384th base of each; chunks of 100,000 make
// every contig one CHROM:1 region. Three tests, so that the workflows run side by side.
TEST_F(Workflow, RegionsLongerThanAnIndexWindowLoseNoRecord) {
    useFixture(zelnor::test::makeLongGenomeFixture(dir / "long"));
    const std::string tsv = single("tsv");
    ASSERT_FALSE(tsv.empty());
    EXPECT_EQ(workflow(fixture.vcfGz, "tsv", "", "18000"), tsv);
}

TEST_F(Workflow, RegionsLargerThanTheContigsLoseNoRecord) {
    useFixture(zelnor::test::makeLongGenomeFixture(dir / "long"));
    const std::string tsv = single("tsv");
    ASSERT_FALSE(tsv.empty());
    EXPECT_EQ(workflow(fixture.vcfGz, "tsv", "", "100000"), tsv);
}

TEST_F(Workflow, RegionsLongerThanAnIndexWindowLoseNoRecordOfTheBcf) {
    useFixture(zelnor::test::makeLongGenomeFixture(dir / "long"));
    const std::string json = single("json");
    ASSERT_FALSE(json.empty());
    EXPECT_EQ(workflow(fixture.bcf, "json", "", "18000"), json);
}

// A reference without its index: the workflow builds it once, before the jobs read the
// regions from it (for a bgzipped reference the .gzi too), and the joined output is the
// single run's.
TEST_F(Workflow, AReferenceWithoutAnIndexIsIndexedBeforeTheJobs) {
    const std::string tsv = single("tsv");
    ASSERT_FALSE(tsv.empty());
    const fs::path plain = fixture.reference;
    fs::remove(plain.string() + ".fai");
    EXPECT_EQ(workflow(fixture.vcfGz, "tsv"), tsv);
    EXPECT_TRUE(fs::exists(plain.string() + ".fai"));

    fixture.reference = plain.string() + ".gz";
    zelnor::test::fixtureBgzip(plain, fixture.reference);
    EXPECT_EQ(workflow(fixture.vcfGz, "tsv", "", "900"), tsv);
    for (const char* suffix : {".fai", ".gzi"}) {
        EXPECT_TRUE(fs::exists(fixture.reference.string() + suffix)) << suffix;
    }
}

// A reference that cannot be indexed stops the run before any job, with zelnor-cli's
// own line saying why.
TEST_F(Workflow, AReferenceThatCannotBeIndexedStopsTheRunBeforeAnyJob) {
    const fs::path work = dir / "unindexable";
    fs::create_directories(work);
    std::ofstream(work / "genome.fa") << "not a FASTA file\n";
    const std::string command =
        "cd " + quoted(work) + " && snakemake -q -s '" + std::string(ZELNOR_SNAKEFILE) +
        "' --cores 1 --config vcf=" + quoted(fixture.vcfGz) + " reference=genome.fa" +
        " output=joined.tsv zelnor_cli='" + ZELNOR_CLI_PATH + "' > snakemake.log 2>&1";
    EXPECT_NE(shell(command), 0);
    const std::string log = readFile(work / "snakemake.log");
    EXPECT_NE(log.find("zelnor workflow: the reference 'genome.fa' has no index and it cannot be "
                       "built (zelnor-cli: cannot index the reference 'genome.fa'"),
              std::string::npos)
        << log;
    EXPECT_FALSE(fs::exists(work / "zelnor-parts"));
    EXPECT_FALSE(fs::exists(work / "joined.tsv"));
    EXPECT_FALSE(fs::exists(work / "genome.fa.fai"));
}

TEST_F(Workflow, ARerunClearsTheTemporaryPartsOfKilledJobs) {
    // A job killed while zelnor-cli wrote its part leaves PART.zelnor-XXXXXX behind; so
    // does one whose part number a later configuration no longer has.
    const fs::path work = dir / "run-tsv-700";
    const fs::path parts = work / "zelnor-parts";
    fs::create_directories(parts);
    const std::vector<fs::path> leftovers = {parts / "00.part.zelnor-a1B2c3",
                                             parts / "99.part.zelnor-Zz9Yy8"};
    for (const fs::path& leftover : leftovers) {
        std::ofstream(leftover) << "half a part";
    }
    EXPECT_EQ(workflow(fixture.vcfGz, "tsv"), single("tsv"));
    for (const fs::path& leftover : leftovers) {
        EXPECT_FALSE(fs::exists(leftover)) << leftover;
    }
    EXPECT_FALSE(fs::exists(parts)) << "the emptied parts folder stays";
}

// The README's workflow command, as printed, in a folder laid out as the README's setup
// leaves a checkout: the workflow and its configuration, the build's programs in
// build/bin and not on PATH, and the README's calls.vcf.gz and genome.fa (indexed).
TEST_F(Workflow, TheReadmeCommandRunsAsPrinted) {
    const std::string readme =
        readFile(fs::path(ZELNOR_SNAKEFILE).parent_path().parent_path() / "README.md");
    const std::size_t section = readme.find("### Genome scale");
    ASSERT_NE(section, std::string::npos);
    const std::size_t open = readme.find("```sh\n", section);
    ASSERT_NE(open, std::string::npos);
    const std::size_t close = readme.find("```", open + 6);
    const std::string command = readme.substr(open + 6, close - open - 6);
    ASSERT_NE(command.find("snakemake -s workflow/Snakefile"), std::string::npos) << command;

    const fs::path checkout = dir / "checkout";
    const fs::path repository = fs::path(ZELNOR_SNAKEFILE).parent_path().parent_path();
    fs::create_directories(checkout / "workflow");
    fs::create_directories(checkout / "config");
    fs::create_directories(checkout / "build");
    fs::copy_file(ZELNOR_SNAKEFILE, checkout / "workflow" / "Snakefile");
    fs::copy_file(repository / "config" / "config.yaml", checkout / "config" / "config.yaml");
    fs::create_directory_symlink(fs::path(ZELNOR_CLI_PATH).parent_path(),
                                 checkout / "build" / "bin");
    for (const char* suffix : {"", ".tbi"}) {
        fs::copy_file(fixture.vcfGz.string() + suffix,
                      checkout / ("calls.vcf.gz" + std::string(suffix)));
    }
    for (const char* suffix : {"", ".fai"}) {
        fs::copy_file(fixture.reference.string() + suffix,
                      checkout / ("genome.fa" + std::string(suffix)));
    }
    // PATH without any zelnor-cli: the command must find the build's own.
    const int status =
        shell("cd " + quoted(checkout) + " && PATH=/usr/local/bin:/usr/bin:/bin && (" + command +
              ") > snakemake.log 2>&1");
    ASSERT_EQ(status, 0) << readFile(checkout / "snakemake.log");
    EXPECT_EQ(readFile(checkout / "assays.tsv"), single("tsv"));
}

} // namespace
