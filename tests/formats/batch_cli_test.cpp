// zelnor-cli as a batch tool: every output format over the same inputs, in order and
// identical on any number of threads, golden outputs for the examples, atomic -o.

#include "tests/common/cli_runner.h"
#include "tests/common/files.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <random>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;

using zelnor::testing::CliRun;
using zelnor::testing::readFile;
using zelnor::testing::writeFile;

class BatchCli : public zelnor::testing::CliFolderTest {
protected:
    BatchCli() : CliFolderTest("zelnor-batch-") {}
};

std::string randomBases(std::mt19937& random, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += "acgt"[random() % 4];
    }
    return out;
}

// A FASTA file of generated records: most designable, some without a set, some refused.
std::string generatedFasta(int records) {
    std::mt19937 random(4242);
    std::string fasta;
    for (int i = 0; i < records; ++i) {
        fasta += ">g" + std::to_string(i) + "\n";
        const int kind = static_cast<int>(random() % 10);
        const std::string left = randomBases(random, 200 + static_cast<int>(random() % 200));
        const std::string right = randomBases(random, 200 + static_cast<int>(random() % 200));
        if (kind == 0) {
            fasta += left + "[A/-]" + right + "\n"; // refused: an indel
        } else if (kind == 1) {
            fasta += std::string(300, 'a') + "[C/T]" + std::string(300, 't') + "\n"; // no set
        } else {
            fasta += left + "[" + std::string(1, "ACGT"[kind % 4]) + "/" +
                     std::string(1, "ACGT"[(kind + 1) % 4]) + "]" + right + "\n";
        }
    }
    return fasta;
}

// One test per format, so that the three run side by side. 300 records: many times the 32
// that eight threads keep in flight, with every kind of outcome among them.
class BatchCliFormat : public BatchCli, public ::testing::WithParamInterface<const char*> {};

TEST_P(BatchCliFormat, IsIdenticalOnOneAndEightThreads) {
    const std::string format = GetParam();
    writeFile(dir / "many.fa", generatedFasta(300));
    const std::string input = "'" + (dir / "many.fa").string() + "'";
    const CliRun one = run("--format " + format + " --threads 1 " + input);
    const CliRun eight = run("--format " + format + " --threads 8 " + input);
    EXPECT_EQ(one.status, 2); // some records are refused
    EXPECT_EQ(eight.status, one.status);
    EXPECT_FALSE(one.out.empty());
    EXPECT_EQ(eight.out, one.out);
    EXPECT_EQ(one.err, ""); // no progress line when standard error is not a terminal
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, BatchCliFormat, ::testing::Values("report", "tsv", "json"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST_F(BatchCli, TheExamplesGiveTheirGoldenOutputs) {
    const std::string examples = ZELNOR_EXAMPLES_DIR;
    const fs::path golden = fs::path(ZELNOR_EXAMPLES_DIR).parent_path() / "tests/data/formats";
    struct Case {
        std::string arguments;
        std::string file;
        int status;
    };
    const Case cases[] = {
        {"--format tsv '" + examples + "/snps.fa'", "snps.tsv", 2},
        {"--format json '" + examples + "/snps.fa'", "snps.jsonl", 2},
        {"'" + examples + "/snps.fa'", "snps_report.txt", 2},
        {"--format tsv '" + examples + "/example.txt'", "example.tsv", 0},
        {"--format json '" + examples + "/example.txt'", "example.jsonl", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const CliRun result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, readFile(golden / c.file));
    }
}

TEST_F(BatchCli, TheExitStatusIsTheWorstRecordsOutcome) {
    std::mt19937 random(1);
    const std::string good = randomBases(random, 300) + "[A/G]" + randomBases(random, 300);
    const std::string none = std::string(300, 'a') + "[C/T]" + std::string(300, 't');
    struct Case {
        std::string fasta;
        int status;
    };
    const Case cases[] = {
        {">a\n" + good + "\n>b\n" + good + "\n", 0},
        {">a\n" + good + "\n>b\n" + none + "\n", 1},
        {">a\n" + none + "\n>b\n" + good + "\n>c\nacgt\n", 2},
    };
    for (const Case& c : cases) {
        writeFile(dir / "in.fa", c.fasta);
        EXPECT_EQ(run("--format tsv '" + (dir / "in.fa").string() + "'").status, c.status)
            << c.fasta.substr(0, 40);
    }
}

// (The whole file is compared without the structure check, which has no part in how the
// output reaches its file.)
TEST_F(BatchCli, OutputFileIsWrittenWholeOrNotAtAll) {
    const std::string fasta = generatedFasta(40);
    writeFile(dir / "in.fa", fasta);
    const fs::path target = dir / "out.tsv";
    const std::string tsv = "--format tsv --no-check-structure ";
    const CliRun written =
        run(tsv + "-o '" + target.string() + "' '" + (dir / "in.fa").string() + "'");
    EXPECT_EQ(written.status, 2);
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(readFile(target), run(tsv + "'" + (dir / "in.fa").string() + "'").out);

    // A gzip stream cut short: one line, status 65, and neither the file nor a temporary.
    std::string packed(compressBound(static_cast<uLong>(fasta.size())) + 64, '\0');
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(fasta.data()));
    stream.avail_in = static_cast<uInt>(fasta.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out / 2);
    deflateEnd(&stream);
    writeFile(dir / "cut.fa.gz", packed);
    const fs::path failed = dir / "failed.tsv";
    const CliRun broken =
        run("--format tsv -o '" + failed.string() + "' '" + (dir / "cut.fa.gz").string() + "'");
    EXPECT_EQ(broken.status, 65);
    EXPECT_EQ(broken.err, "zelnor-cli: cannot read '" + (dir / "cut.fa.gz").string() +
                              "': corrupt or truncated gzip data\n");
    EXPECT_FALSE(fs::exists(failed));
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".zelnor-"), std::string::npos)
            << "a temporary file was left: " << entry.path();
    }
    // A folder that does not exist: the output cannot be created.
    const CliRun nowhere = run("-o /nonexistent/out.tsv '" + (dir / "in.fa").string() + "'");
    EXPECT_EQ(nowhere.status, 74);
    EXPECT_EQ(nowhere.err.rfind("zelnor-cli: cannot write '/nonexistent/out.tsv': ", 0), 0u)
        << nowhere.err;
}

// Whether a file of a name with ".zelnor-" (a run's temporary output) is in the folder.
bool holdsTemporaryFile(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".zelnor-") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Watches a folder from its construction on, so that a file created after it is seen.
class FolderWatch {
public:
    explicit FolderWatch(const fs::path& folder) : folder_(folder) {
        fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ >= 0) {
            ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
        }
    }
    ~FolderWatch() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Waits until the folder holds a run's temporary output, at most 30 s: on the
    // folder's events, not by sleeping. False when none came.
    bool waitForTemporaryFile() const {
        for (int waited = 0; waited < 30'000;) {
            if (holdsTemporaryFile(folder_)) {
                return true;
            }
            pollfd event{fd_, POLLIN, 0};
            const int slice = 1000; // ms; a missing watch falls back to looking each second
            if (::poll(&event, fd_ >= 0 ? 1 : 0, slice) > 0) {
                char buffer[4096];
                while (::read(fd_, buffer, sizeof buffer) > 0) {
                }
            } else {
                waited += slice;
            }
        }
        return holdsTemporaryFile(folder_);
    }

private:
    fs::path folder_;
    int fd_ = -1;
};

// Lets a pipe hold all of a test's input, so that writing it does not wait for the reader
// (Linux: up to /proc/sys/fs/pipe-max-size, 1 MiB by default; left as it is otherwise,
// when the write waits for the reader as before).
void widenPipe(int fd, std::size_t bytes) {
    ::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(std::min<std::size_t>(bytes, 1 << 20)));
}

// A run that is ended by a signal while it writes -o leaves neither the output nor its
// temporary file. The input is a pipe held open after its first records (more than the
// reader's 64 KiB read), so the run is still reading, whatever the machine's speed, when
// the signal comes; it comes once the run has created its temporary file, so after the
// run's handlers are in place. The records are designed without the structure check,
// which is not what is tested.
TEST_F(BatchCli, ASignalLeavesNoOutputFile) {
    struct Case {
        int signal;
        const char* name;
        bool exits; // with status 130 and its line; otherwise ended by the signal itself
    };
    const Case cases[] = {{SIGINT, "SIGINT", true},
                          {SIGTERM, "SIGTERM", true},
                          {SIGHUP, "SIGHUP", true},
                          {SIGQUIT, "SIGQUIT", false}};
    const std::string firstRecords = generatedFasta(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = dir / "out.tsv";
        const fs::path err = dir / "stderr";
        int input[2];
        ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
        widenPipe(input[1], firstRecords.size());
        const FolderWatch watch(dir);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ::dup2(input[0], STDIN_FILENO);
            ::dup2(errFd, STDERR_FILENO);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore); // SIGQUIT would dump one
            // The test runner's own dispositions must not reach the run.
            for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
                ::signal(signal, SIG_DFL);
            }
            const std::string output = target.string();
            ::execl(ZELNOR_CLI_PATH, ZELNOR_CLI_PATH, "--threads", "1", "--format", "tsv",
                    "--no-check-structure", "-o", output.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        ASSERT_EQ(::write(input[1], firstRecords.data(), firstRecords.size()),
                  static_cast<ssize_t>(firstRecords.size()));
        // Wait until the run has created its temporary file, then end it.
        EXPECT_TRUE(watch.waitForTemporaryFile());
        ::kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(input[1]);
        if (c.exits) {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 130);
            EXPECT_EQ(readFile(err), "zelnor-cli: interrupted\n");
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), c.signal);
        }
        EXPECT_FALSE(fs::exists(target));
        for (const auto& entry : fs::directory_iterator(dir)) {
            EXPECT_EQ(entry.path().filename().string().find(".zelnor-"), std::string::npos)
                << "a temporary file was left: " << entry.path();
        }
    }
}

// A signal that the caller ignores (nohup's SIGHUP) stays ignored: the run goes on and
// writes its output. The hangup comes while the run reads its input, a pipe held open
// after more than the reader's first 64 KiB (without the structure check, as above).
TEST_F(BatchCli, AnIgnoredHangupIsStillIgnored) {
    const std::string records = generatedFasta(300);
    ASSERT_GT(records.size(), std::size_t{64} << 10);
    writeFile(dir / "in.fa", records);
    const fs::path target = dir / "out.tsv";
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    widenPipe(input[1], records.size());
    const FolderWatch watch(dir);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::signal(SIGHUP, SIG_IGN);
        const std::string output = target.string();
        ::execl(ZELNOR_CLI_PATH, ZELNOR_CLI_PATH, "--format", "tsv", "--no-check-structure", "-o",
                output.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    ASSERT_EQ(::write(input[1], records.data(), records.size()),
              static_cast<ssize_t>(records.size()));
    // Once the run has its temporary file, its own dispositions are in place.
    EXPECT_TRUE(watch.waitForTemporaryFile());
    ::kill(child, SIGHUP);
    ::close(input[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(readFile(target),
              run("--format tsv --no-check-structure '" + (dir / "in.fa").string() + "'").out);
}

TEST_F(BatchCli, MaxantempIsAnotherNameOfMaxantmep) {
    const std::string example = "'" + std::string(ZELNOR_EXAMPLES_DIR) + "/example.txt'";
    EXPECT_EQ(run("--maxantemp 56 " + example).out, run("--maxantmep 56 " + example).out);
    EXPECT_NE(run("--maxantemp 56 " + example).out, run(example).out);
    EXPECT_EQ(run("--maxantemp= " + example).status, 2);
}

TEST_F(BatchCli, ExplainWritesTheFunnelAndSuggestionsOnStandardError) {
    const std::string example = "'" + std::string(ZELNOR_EXAMPLES_DIR) + "/example.txt'";
    const CliRun plain = run("--maxfragsize 100 " + example);
    const CliRun explained = run("--explain --maxfragsize 100 " + example);
    EXPECT_EQ(explained.status, 1);
    EXPECT_EQ(explained.out, plain.out); // the report is untouched
    EXPECT_EQ(explained.err.rfind("Funnel:\n", 0), 0u) << explained.err;
    EXPECT_NE(explained.err.find("\nFirst empty filter: "), std::string::npos);
    EXPECT_NE(explained.err.find("\nmaxfragsize 100 -> "), std::string::npos) << explained.err;

    // A designed run: the funnel alone.
    const CliRun designed = run("--explain " + example);
    EXPECT_EQ(designed.status, 0);
    EXPECT_EQ(designed.err.rfind("Funnel:\n", 0), 0u);
    EXPECT_EQ(designed.err.find(" -> "), std::string::npos);

    // A batch: one block per record the design accepted, named, in input order on any
    // number of threads.
    const std::string snps = "'" + std::string(ZELNOR_EXAMPLES_DIR) + "/snps.fa'";
    const CliRun one = run("--explain --threads 1 " + snps);
    const CliRun eight = run("--explain --threads 8 " + snps);
    EXPECT_EQ(one.err, eight.err);
    EXPECT_EQ(one.out, run(snps).out);
    EXPECT_NE(one.err.find(">rs_code_K\nFunnel:\n"), std::string::npos);
    EXPECT_EQ(one.err.find(">rs_indel"), std::string::npos);
}

// A number the run used is written as that number, never as null: a box text beyond the
// double range is refused naming its box, one inside it is written exactly.
TEST_F(BatchCli, EveryNumberARunUsedIsWrittenAsThatNumber) {
    const std::string example = "'" + std::string(ZELNOR_EXAMPLES_DIR) + "/example.txt'";
    const std::string huge = "1" + std::string(400, '0');
    struct Case {
        std::string dtm;
        int status; // 2: refused
    };
    // 1e-400 reads as 0: no two primers' Tm are equal, so nothing is found.
    const Case cases[] = {{"1e309", 2}, {huge, 2},     {"-" + huge, 2},
                          {"1e308", 0}, {"1e-400", 1}, {"2.5", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dtm.substr(0, 20));
        const CliRun result = run("--format json --nop 1 --dtm " + c.dtm + " " + example);
        ASSERT_EQ(result.status, c.status) << result.err;
        const nlohmann::json j = nlohmann::json::parse(result.out);
        if (c.status == 2) {
            EXPECT_EQ(j["status"], "refused");
            EXPECT_EQ(j["refusal"]["detail"].get<std::string>().rfind("dtm '" + c.dtm + "' ", 0),
                      0u);
            continue;
        }
        for (const auto& [key, value] : j["parameters"].items()) {
            EXPECT_TRUE(value.is_number()) << key;
        }
        EXPECT_EQ(j["parameters"]["dtm"].get<double>(), std::strtod(c.dtm.c_str(), nullptr));
    }
}

} // namespace
