// zelnor-cli's pictures: --gel/--map for one record, --pictures DIR for a batch, and the
// one message and status of each way they can fail.

#include "tests/common/cli_runner.h"

#include <algorithm>
#include <cctype>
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

using zelnor::testing::CliRun;
using zelnor::testing::readFile;

const std::string examples = ZELNOR_EXAMPLES_DIR;

class CliPictures : public zelnor::testing::CliFolderTest {
protected:
    CliPictures() : CliFolderTest("zelnor-pictures-") {}

    // Runs zelnor-cli in `dir` with the given arguments (already quoted for the shell).
    // No display: the pictures must be drawn offscreen on their own.
    CliRun run(const std::string& arguments) const {
        return zelnor::testing::runCliOffscreen(arguments, dir);
    }
};

TEST_F(CliPictures, GelAndMapOfOneRecord) {
    const CliRun plain = run("'" + examples + "/example.txt'");
    // --set 2 picks the set for the pictures alone, so the report must equal that of the plain
    // run. The extension is accepted in upper case too.
    const CliRun drawn = run("--gel gel.svg --map map.PNG --set 2 '" + examples + "/example.txt'");
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(drawn.err, "");
    EXPECT_EQ(drawn.out, plain.out) << "the report is the same with pictures";
    const std::string gel = readFile(dir / "gel.svg");
    EXPECT_NE(gel.find("example: primer set 2, virtual gel"), std::string::npos);
    // With the angle brackets a genotype counts just when it is the whole text of an SVG element,
    // not as a part of a longer label.
    for (const char* genotype : {">G/G<", ">A/G<", ">A/A<"}) {
        EXPECT_NE(gel.find(genotype), std::string::npos) << genotype;
    }
    // A PNG file starts with one byte outside ASCII and then these three letters, hence the offset
    // of 1.
    EXPECT_EQ(readFile(dir / "map.PNG").substr(1, 3), "PNG");
}

TEST_F(CliPictures, OneFastaRecordIsNamedByItsHeader) {
    {
        // The block closes the stream, which flushes the file before the program reads it.
        std::ofstream fasta(dir / "one.fa");
        const std::string all = readFile(examples + "/snps.fa");
        // Cuts before the second record's '>' and keeps the newline in front of it, so one
        // complete record is left.
        fasta << all.substr(0, all.find("\n>") + 1);
    }
    const CliRun result = run("--gel gel.pdf one.fa");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(dir / "gel.pdf").substr(0, 4), "%PDF");
}

TEST_F(CliPictures, PicturesForEveryDesignedRecordWithSafeDistinctNames) {
    const std::string example = readFile(examples + "/example.txt");
    std::string bases;
    for (const char c : example) {
        // Just the letters are kept, so line breaks and other marks of the text file do not reach
        // the FASTA, where each sequence is put on one line.
        if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
            bases += c;
        }
    }
    {
        // The names are picked to clash as file names: a/b becomes a_b, A/B would differ from it
        // by case alone and gets the suffix -2, and the leading dot of .hidden is replaced.
        std::ofstream fasta(dir / "batch.fa");
        fasta << ">a/b\n"
              << bases << "\n>A/B\n"
              << bases << "\n>.hidden\n"
              << bases << "\n>refused\nacgtRRacgt\n";
    }
    const CliRun result = run("--pictures out --picture-format png --threads 2 batch.fa");
    EXPECT_EQ(result.status, 2) << "one record is refused";
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir / "out")) {
        files.push_back(entry.path().filename().string());
    }
    // A folder is listed in no fixed order. After the sort capitals come before '_' and that
    // before small letters, as in the expected list.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"A_B-2.gel.png", "A_B-2.map.png", "_hidden.gel.png",
                                               "_hidden.map.png", "a_b.gel.png", "a_b.map.png"}));
}

TEST_F(CliPictures, VcfRecordsAreDrawnInContigCoordinates) {
    const std::string vcf =
        "--vcf '" + examples + "/calls.vcf' --reference '" + examples + "/genome.fa' --nop 3 ";
    const CliRun batch = run(vcf + "--pictures out");
    EXPECT_EQ(batch.status, 0) << batch.err;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir / "out")) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    // The designed SNVs only: the skipped records (an indel, say) get no pictures.
    EXPECT_EQ(files, (std::vector<std::string>{"chrA_1200_A_G.gel.svg", "chrA_1200_A_G.map.svg",
                                               "rs101.gel.svg", "rs101.map.svg", "rs102.gel.svg",
                                               "rs102.map.svg", "rs201.gel.svg", "rs201.map.svg"}));
    // rs101, the SNP at chrA:600, its best set's control amplicon from 491 to 933 (the
    // JSON's contig coordinates).
    const std::string map = readFile(dir / "out" / "rs101.map.svg");
    // Both ends count, so the length is 933 - 491 + 1 = 443 bp.
    EXPECT_NE(map.find("Control amplicon 491 to 933 (443 bp) of chrA; SNP A/G at 600."),
              std::string::npos);

    // One SNV among skipped records is a one-record input for --gel and --map.
    {
        std::ofstream one(dir / "one.vcf");
        std::ifstream calls(examples + "/calls.vcf");
        // The header lines are kept with two calls. The tab after the position makes the match
        // exact, so 600 does not also take 6000.
        for (std::string line; std::getline(calls, line);) {
            if (line.starts_with("#") || line.starts_with("chrA\t600\t") ||
                line.starts_with("chrA\t1500\t")) {
                one << line << '\n';
            }
        }
    }
    const CliRun single =
        run("--vcf one.vcf --reference '" + examples + "/genome.fa' --map one.svg");
    EXPECT_EQ(single.status, 0) << single.err;
    EXPECT_NE(readFile(dir / "one.svg").find("of chrA; SNP A/G at 600."), std::string::npos);
    // More than one: refused, nothing written.
    const CliRun many = run(vcf + "--gel many.svg");
    EXPECT_EQ(many.status, 64);
    EXPECT_EQ(many.out, "");
    EXPECT_FALSE(fs::exists(dir / "many.svg"));
}

TEST_F(CliPictures, PicturesAreTheSameOnOneAndManyThreads) {
    // Drawn on the batch's threads, written in input order: the same files either way.
    const std::string batch = "'" + examples + "/snps.fa'";
    EXPECT_EQ(run("--threads 1 --pictures one " + batch).status, 2);
    EXPECT_EQ(run("--threads 4 --pictures four " + batch).status, 2);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "one")) {
        names.push_back(entry.path().filename().string());
        EXPECT_EQ(readFile(entry.path()), readFile(dir / "four" / entry.path().filename()))
            << entry.path().filename();
    }
    EXPECT_EQ(names.size(), 8U) << "four designed records, a gel and a map each";
    // The loop goes through the names in one, so a file found in four alone would go unseen
    // without this count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "four"), fs::directory_iterator()), 8);
}

// what also becomes the test's name, so it must stay unique once its other characters are turned
// to underscores; says is a part of the message, looked for in standard error.
struct FailureCase {
    const char* what;
    std::string arguments;
    int status;
    const char* says;
};

class CliPictureFailures : public CliPictures, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CliPictureFailures, OneLineAndItsStatus) {
    const CliRun result = run(GetParam().arguments);
    EXPECT_EQ(result.status, GetParam().status) << result.err;
    EXPECT_NE(result.err.find(GetParam().says), std::string::npos) << result.err;
    // Statuses 1 and 74 are not held to this, as the run may have got as far as its report by
    // then.
    if (GetParam().status == 64) {
        EXPECT_EQ(result.out, "") << "a refused command line writes no output";
    }
    // No picture was left behind.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "stdout" || name == "stderr" || name == "afile") << name;
    }
}

// Must stand below examples: strings at namespace scope are built in their order within a file,
// and this one copies the other.
const std::string example = "'" + examples + "/example.txt'";

// same.svg and ./same.svg are one file under two spellings, so comparing the names as plain text
// would not be enough. /dev/null is no folder, so nothing can be created under it, whatever the
// user's rights. With --nop 3 there is no fourth set, which gives status 1 and not 64, since the
// command line itself is valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliPictureFailures,
    testing::Values(
        FailureCase{"unknown extension", "--gel gel.jpg " + example, 64,
                    "must end in .svg, .png or .pdf"},
        FailureCase{"no set N", "--nop 3 --set 4 --map map.svg " + example, 1, "no primer set 4"},
        FailureCase{"set 0", "--set 0 --gel gel.svg " + example, 64, "--set"},
        FailureCase{"many records", "--gel gel.svg '" + examples + "/snps.fa'", 64,
                    "use --pictures DIR"},
        FailureCase{"gel and map in one file", "--gel same.svg --map ./same.svg " + example, 64,
                    "--gel and --map name the same file"},
        FailureCase{"output and gel in one file", "-o gel.svg --gel gel.svg " + example, 64,
                    "-o and --gel name the same file"},
        FailureCase{"set without a picture", "--set 2 " + example, 64, "--set chooses the set"},
        FailureCase{"missing folder", "--gel no/such/gel.svg " + example, 74, "cannot write"},
        FailureCase{"format without a folder", "--picture-format png " + example, 64,
                    "requires --pictures"},
        FailureCase{"unknown format", "--pictures out --picture-format gif " + example, 64,
                    "--picture-format"},
        FailureCase{"both kinds", "--pictures out --gel gel.svg " + example, 64, "excludes"},
        FailureCase{"folder is a file", "--pictures /dev/null/x " + example, 74,
                    "cannot create the pictures folder"}),
    [](const testing::TestParamInfo<FailureCase>& info) {
        // googletest takes letters, digits and underscores in a test name, so "no set N" becomes
        // no_set_N.
        std::string name = info.param.what;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        return name;
    });

} // namespace
