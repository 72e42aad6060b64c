// zelnor-cli ended at the worst moment: a signal while each kind of output file is being
// written (its temporary file in place, the target not yet replaced), and a thread of the
// pool that cannot be started. Each ends with its documented status and one line, and
// leaves no temporary file and no half-written target. The moment is made certain by a
// preloaded library (held_calls_shim.cpp) that holds the program there.

#include "tests/common/cli_runner.h"
#include "tests/common/sanitizer.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using zelnor::testing::CliRun;
using zelnor::testing::readFile;
using zelnor::testing::writeFile;

const std::string examples = ZELNOR_EXAMPLES_DIR;
const std::string oldBytes = "the file as it was before the run\n";

using zelnor::testing::addressSanitizer;

// Every file under `dir` whose name marks it as a temporary file: ours (NAME.zelnor-XXXXXX)
// and any other writer's NAME.XXXXXX beside an output NAME.
std::vector<std::string> temporaryFiles(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const std::size_t dot = name.rfind('.');
        bool beside = false;
        for (const char* kind : {".tsv.", ".txt.", ".xlsx.", ".pdf.", ".svg.", ".png."}) {
            beside = beside || (dot != std::string::npos && name.size() - dot == 7 &&
                                name.find(kind) != std::string::npos);
        }
        if (name.find(".zelnor-") != std::string::npos || beside) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

class CliInterrupt : public ::testing::Test {
protected:
    void SetUp() override {
        if (addressSanitizer) {
            GTEST_SKIP() << "AddressSanitizer must be the first library loaded; the held "
                            "moments are tested in the release build";
        }
        dir = zelnor::testing::freshTestDir("zelnor-interrupt-");
    }
    void TearDown() override {
        if (!dir.empty()) {
            fs::remove_all(dir);
        }
    }

    // Starts zelnor-cli in `dir` with `args`, the shim preloaded and `environment` set;
    // standard output and error go to files of `dir`. Returns the process.
    pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                int keepOpen = -1) const {
        const fs::path out = dir / "stdout", err = dir / "stderr";
        const pid_t child = ::fork();
        if (child == 0) {
            const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int inFd = ::open("/dev/null", O_RDONLY);
            ::dup2(inFd, STDIN_FILENO);
            ::dup2(outFd, STDOUT_FILENO);
            ::dup2(errFd, STDERR_FILENO);
            if (::chdir(dir.c_str()) != 0) {
                ::_exit(127);
            }
            if (keepOpen >= 0) {
                ::fcntl(keepOpen, F_SETFD, 0); // the cue's descriptor reaches the run
            }
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore); // SIGQUIT would dump one
            for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
                ::signal(signal, SIG_DFL); // the runner's own dispositions stay out
            }
            ::setenv("LD_PRELOAD", ZELNOR_HELD_CALLS_SHIM, 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            for (const std::string& variable : environment) {
                ::putenv(const_cast<char*>(variable.c_str()));
            }
            std::vector<char*> argv{const_cast<char*>(ZELNOR_CLI_PATH)};
            for (const std::string& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(ZELNOR_CLI_PATH, argv.data());
            ::_exit(127);
        }
        return child;
    }

    fs::path dir;
};

struct HeldCase {
    const char* name;
    std::vector<std::string> args;    // run in the test's folder
    std::string held;                 // the rename onto the name ending so is held
    std::vector<std::string> targets; // files there before the run, untouched after it
    int signal;
};

// Each file the program writes, caught with its temporary file written and not yet
// renamed, each with a signal that ends the run; the targets existed before the run
// (with other bytes) and must keep them.
TEST_F(CliInterrupt, ASignalWhileAnyOutputIsWrittenLeavesNoTemporaryFile) {
    const std::string fasta = examples + "/snps.fa";
    const std::string plain = examples + "/example.txt";
    const std::vector<HeldCase> cases = {
        {"-o",
         {"--threads", "2", "--format", "tsv", "-o", "out.tsv", fasta},
         "out.tsv",
         {"out.tsv"},
         SIGINT},
        {"--order-sheet",
         {"--format", "tsv", "-o", "out.tsv", "--order-sheet", "order.xlsx", fasta},
         "order.xlsx",
         {"order.xlsx"},
         SIGTERM},
        {"--assay-sheet",
         {"-q", "--assay-sheet", "sheet.pdf", fasta},
         "sheet.pdf",
         {"sheet.pdf"},
         SIGHUP},
        {"--gel", {"--gel", "gel.svg", plain}, "gel.svg", {"gel.svg"}, SIGTERM},
        {"--map", {"--map", "map.png", "-o", "report.txt", plain}, "map.png", {"map.png"}, SIGQUIT},
        // A batch writes its pictures while -o is still being written: both temporary files
        // are there at once.
        {"--pictures",
         {"--threads", "2", "--format", "tsv", "-o", "out.tsv", "--pictures", "pictures", fasta},
         "rs_bracket.map.svg",
         {"out.tsv", "pictures/rs_bracket.map.svg"},
         SIGINT},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir / "pictures");
        for (const std::string& target : c.targets) {
            writeFile(dir / target, oldBytes);
        }
        int cue[2];
        ASSERT_EQ(::pipe2(cue, O_CLOEXEC), 0);
        const pid_t child = start(
            c.args, {"ZELNOR_HOLD_RENAME=" + c.held, "ZELNOR_HOLD_FD=" + std::to_string(cue[1])},
            cue[1]);
        ASSERT_GT(child, 0);
        ::close(cue[1]);
        // The byte comes when the rename is held; the end of the pipe, when the run ended
        // without ever getting there.
        pollfd wait{cue[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, 120'000);
        char byte = 0;
        const bool held = ready == 1 && ::read(cue[0], &byte, 1) == 1;
        ::close(cue[0]);
        EXPECT_TRUE(held) << "the run never wrote " << c.held << ": " << readFile(dir / "stderr");
        ::kill(child, held ? c.signal : SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (!held) {
            continue;
        }
        if (c.signal == SIGQUIT) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGQUIT);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 130);
            EXPECT_EQ(readFile(dir / "stderr"), "zelnor-cli: interrupted\n");
        }
        EXPECT_EQ(temporaryFiles(dir), std::vector<std::string>{});
        for (const std::string& target : c.targets) {
            EXPECT_EQ(readFile(dir / target), oldBytes) << target;
        }
    }
}

// A thread of the pool that cannot be started (its stack's memory ran out) ends the run
// with status 70 and one line, and -o is not written, whichever thread meets the failure:
// the first worker is started by the run's own thread, later ones by workers too. A plain
// text and a batch on one thread start no thread at all.
TEST_F(CliInterrupt, AThreadThatCannotBeStartedEndsInOneLineAndStatus70) {
    const std::string fasta = examples + "/snps.fa";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int threadsAllowed;
        int status;
    };
    const std::vector<Case> cases = {
        {"none of eight", {"--threads", "8", "--format", "tsv", "-o", "out.tsv", fasta}, 0, 70},
        {"one of eight", {"--threads", "8", "--format", "tsv", "-o", "out.tsv", fasta}, 1, 70},
        {"three of eight", {"--threads", "8", "--format", "tsv", "-o", "out.tsv", fasta}, 3, 70},
        {"plain text", {"-o", "out.tsv", examples + "/example.txt"}, 0, 0},
        {"one thread", {"--threads", "1", "--format", "tsv", "-o", "out.tsv", fasta}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "out.tsv");
        const pid_t child =
            start(c.args, {"ZELNOR_THREADS_ALLOWED=" + std::to_string(c.threadsAllowed)});
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status))
            << "ended by signal " << WTERMSIG(status) << ": " << readFile(dir / "stderr");
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        const std::string err = readFile(dir / "stderr");
        if (c.status == 70) {
            EXPECT_EQ(err.rfind("zelnor-cli: the run could not be completed (", 0), 0U) << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << "[" << err << "]";
            EXPECT_FALSE(fs::exists(dir / "out.tsv"));
        } else {
            EXPECT_EQ(err, "");
            EXPECT_TRUE(fs::exists(dir / "out.tsv"));
        }
        EXPECT_EQ(temporaryFiles(dir), std::vector<std::string>{});
    }
}

} // namespace
