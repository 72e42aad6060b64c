// zelnor-cli and the reference's faidx index: runs started together on an unindexed
// reference (plain and bgzipped) all read a whole index and give the output of a run on
// an indexed one, and an index that does not match its file ends the run with 65 naming
// the contig and samtools faidx, before any design is made on the wrong bases.

#include "tests/common/cli_runner.h"
#include "tests/common/genome_fixture.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zelnor::testing::CliRun;
using zelnor::testing::readFile;
using zelnor::testing::writeFile;

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

class ReferenceIndexCli : public zelnor::testing::CliFolderTest {
protected:
    ReferenceIndexCli() : CliFolderTest("zelnor-reference-index-") {}
    void SetUp() override {
        fixture = zelnor::test::makeGenomeFixture(dir / "genome");
        bgzipped = dir / "genome" / "ref.fa.gz";
        zelnor::test::fixtureBgzip(fixture.reference, bgzipped);
    }
    // The runs here are about the index: every record is still read through it and
    // designed, but without the structure check of the data outputs, which takes no base
    // from the reference beyond the record's and would make each run many times as long.
    CliRun run(const fs::path& reference, const fs::path& output) const {
        return zelnor::testing::runShell(std::string("'") + ZELNOR_CLI_PATH + "' " + options +
                                             " --vcf " + quoted(fixture.vcf) + " --reference " +
                                             quoted(reference) + " -o " + quoted(output),
                                         dir);
    }
    static constexpr const char* options = "-q --format tsv --no-check-structure";

    // zelnor-cli with `options` and then `arguments`, started and not waited for, its
    // standard error in `errors`; -1 when it could not be started.
    static pid_t start(const std::vector<std::string>& arguments, const std::string& errors) {
        std::vector<std::string> words{ZELNOR_CLI_PATH, "-q", "--format", "tsv",
                                       "--no-check-structure"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0666);
        pid_t pid = -1;
        const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(failed, 0) << "cannot start " << ZELNOR_CLI_PATH;
        return failed == 0 ? pid : -1;
    }
    // The exit status of a started run, 128 + the signal that ended it, or -1.
    static int finish(pid_t pid) {
        int raw = 0;
        if (pid < 0 || ::waitpid(pid, &raw, 0) != pid) {
            return -1;
        }
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }

    zelnor::test::GenomeFixture fixture;
    fs::path bgzipped;
};

TEST_F(ReferenceIndexCli, RunsStartedTogetherOnAnUnindexedReferenceAllReadAWholeIndex) {
    for (const fs::path& reference : {fixture.reference, bgzipped}) {
        SCOPED_TRACE(reference.filename().string());
        // The output of a run on the indexed reference.
        const fs::path indexed = dir / ("indexed-" + reference.filename().string());
        fs::create_directories(indexed);
        fs::copy_file(reference, indexed / reference.filename());
        const CliRun first = run(indexed / reference.filename(), indexed / "expected.tsv");
        ASSERT_LE(first.status, 2) << first.err;
        const std::string expected = readFile(indexed / "expected.tsv");
        ASSERT_NE(expected.find("designed"), std::string::npos);
        constexpr int rounds = 6;
        constexpr int together = 8;
        for (int round = 0; round < rounds; ++round) {
            const fs::path folder =
                dir / ("round-" + std::to_string(round) + "-" + reference.filename().string());
            fs::create_directories(folder);
            const fs::path copy = folder / reference.filename();
            fs::copy_file(reference, copy);
            // All started before any is waited for.
            std::vector<pid_t> runs;
            for (int k = 0; k < together; ++k) {
                const fs::path out = folder / ("out" + std::to_string(k));
                runs.push_back(start({"--vcf", fixture.vcf.string(), "--reference", copy.string(),
                                      "-o", out.string() + ".tsv"},
                                     out.string() + ".err"));
            }
            for (int k = 0; k < together; ++k) {
                SCOPED_TRACE("round " + std::to_string(round) + ", run " + std::to_string(k));
                const fs::path out = folder / ("out" + std::to_string(k));
                EXPECT_EQ(finish(runs[static_cast<std::size_t>(k)]), first.status)
                    << readFile(out.string() + ".err");
                EXPECT_EQ(readFile(out.string() + ".tsv"), expected);
            }
            // Nothing but the index is left beside the reference.
            for (const auto& entry : fs::directory_iterator(folder)) {
                EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                    << entry.path();
            }
        }
    }
}

TEST_F(ReferenceIndexCli, AnIndexThatDoesNotMatchItsFileEndsWith65NamingTheContig) {
    for (const fs::path& reference : {fixture.reference, bgzipped}) {
        SCOPED_TRACE(reference.filename().string());
        const CliRun building = run(reference, dir / "built.tsv");
        ASSERT_LE(building.status, 2) << building.err;
        const std::string index = readFile(reference.string() + ".fai");
        // chr1, chr2, chr3 at 60 bases (61 bytes) a line.
        std::vector<std::string> lines;
        std::istringstream in(index);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line + "\n");
        }
        ASSERT_EQ(lines.size(), 3u);
        const auto change = [&](std::size_t which, std::size_t field, long by) {
            std::vector<std::string> columns;
            std::istringstream row(lines[which].substr(0, lines[which].size() - 1));
            for (std::string column; std::getline(row, column, '\t');) {
                columns.push_back(column);
            }
            columns[field] = std::to_string(std::stol(columns[field]) + by);
            std::string out;
            for (std::size_t k = 0; k < lines.size(); ++k) {
                if (k != which) {
                    out += lines[k];
                    continue;
                }
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    out += columns[c] + (c + 1 < columns.size() ? "\t" : "\n");
                }
            }
            return out;
        };
        struct Case {
            const char* what;
            std::string index;
            std::string message;
        };
        const Case cases[] = {
            {"chr2's sequence a line late", change(1, 2, 61), "at contig chr2"},
            {"chr2's sequence a base early", change(1, 2, -1), "at contig chr2"},
            {"chr1 longer than it is, into chr2", change(0, 1, 100), "at contig chr1"},
            {"chr1 shorter than it is", change(0, 1, -7), "at contig chr1"},
            {"an index cut after chr1", lines[0], "at contig chr1"},
            {"an index that names no contig", "", "names no contig"},
            {"an index that is not one", "hello\n", "the index of the reference"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            writeFile(reference.string() + ".fai", c.index);
            const fs::path output = dir / "lied.tsv";
            const CliRun result = run(reference, output);
            EXPECT_EQ(result.status, 65) << result.err;
            EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
            EXPECT_NE(result.err.find("samtools faidx " + reference.string()), std::string::npos)
                << result.err;
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
            EXPECT_FALSE(fs::exists(output));
        }
        writeFile(reference.string() + ".fai", index);
    }
}

} // namespace
