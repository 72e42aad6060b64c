// The Snakemake workflow on the generated genome: regions far smaller than a contig, so
// that every contig is cut into several jobs, and the joined output must be byte for
// byte the single zelnor-cli run. Skipped with a message when snakemake is not installed
// (scripts/debian-packages.txt installs it).

#include "tests/common/genome_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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
        fixture = zelnor::test::makeGenomeFixture(dir / "genome");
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
                         const std::string& extra = "") const {
        const fs::path work = dir / ("run-" + format);
        fs::create_directories(work);
        const fs::path output = work / ("joined." + format);
        const std::string command =
            "cd " + quoted(work) + " && snakemake -q -s '" + std::string(ZELNOR_SNAKEFILE) +
            "' --cores 4 --config vcf=" + quoted(vcf) + " reference=" + quoted(fixture.reference) +
            " output=" + quoted(output) + " format=" + format +
            " chunk_size=700 threads=2 zelnor_cli='" + ZELNOR_CLI_PATH + "' " + extra +
            " > snakemake.log 2>&1";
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

} // namespace
