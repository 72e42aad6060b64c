// End-to-end tests of zelnor-cli: exit statuses, standard output and standard error.

#include "design/core/messages.h"
#include "design/pipeline/pipeline.h"
#include "tests/oracle/exhaustive_search.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs zelnor-cli with the given arguments and standard input, capturing both outputs.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("zelnor-cli-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir / "unreadable.txt", fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }

    RunResult run(const std::vector<std::string>& args, const std::string& input = "") {
        const fs::path in = dir / "stdin", out = dir / "stdout", err = dir / "stderr";
        writeFile(in, input);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<std::string> argv{ZELNOR_CLI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& a : argv) {
            cargv.push_back(a.data());
        }
        cargv.push_back(nullptr);
        pid_t pid = 0;
        RunResult result;
        const int spawned =
            posix_spawn(&pid, ZELNOR_CLI_PATH, &actions, nullptr, cargv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << ZELNOR_CLI_PATH;
            return result;
        }
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        result.out = readFile(out);
        result.err = readFile(err);
        return result;
    }

    fs::path dir;
};

const std::string examplePath = std::string(ZELNOR_EXAMPLES_DIR) + "/example.txt";
const std::string expectedReportPath =
    std::string(ZELNOR_TEST_DATA_DIR) + "/cli/example_report.txt";

TEST_F(CliTest, ExampleReportMatchesTheCommittedFileByteForByte) {
    const RunResult result = run({examplePath});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, readFile(expectedReportPath));
    EXPECT_NE(result.out.find("\r\n"), std::string::npos);
}

TEST_F(CliTest, ReportEqualsTheExhaustiveSearchResult) {
    // The committed report is checked against the straightforward search, so it cannot
    // silently record a fault of the fast one.
    const std::string source = readFile(examplePath);
    const zelnor::DesignOutcome outcome =
        zelnor::designPrimers(source, zelnor::ParameterTexts{}, &zelnor::exhaustivePrimerSetSearch);
    ASSERT_EQ(outcome.kind, zelnor::DesignOutcome::Kind::Report);
    EXPECT_EQ(run({examplePath}).out, outcome.text);
    EXPECT_EQ(outcome.text, readFile(expectedReportPath));
}

TEST_F(CliTest, StandardInputWhenNoFileOrDash) {
    const std::string source = readFile(examplePath);
    const std::string expected = readFile(expectedReportPath);
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"-"}}) {
        const RunResult result = run(args, source);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, expected);
    }
}

TEST_F(CliTest, ParameterTextsAreTakenVerbatim) {
    // " 22.5 " is numeric (spaces trimmed) and rounds to 22, the default: same report.
    EXPECT_EQ(run({"--minpl", " 22.5 ", examplePath}).out, readFile(expectedReportPath));
    // A different count of results changes the report; nop "1" keeps one block.
    const RunResult one = run({"--nop", "1", examplePath});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, readFile(expectedReportPath).substr(0, one.out.size()));
}

TEST_F(CliTest, OutcomesAndExitStatuses) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
        std::string err;
    };
    const std::string notFound = std::string(zelnor::messages::notFound) + "\n";
    const auto warning = [](std::string_view text) { return std::string(text) + "\n"; };
    const std::string example = readFile(examplePath);
    const std::vector<Case> cases = {
        {"no set found", {"--nop", "0"}, example, 1, notFound, ""},
        {"empty input", {}, "", 2, "", warning(zelnor::messages::addOneSnp)},
        {"invalid character",
         {},
         ">header\nacgtRacgt",
         2,
         "",
         warning(zelnor::messages::invalidInputSequence)},
        {"two SNPs", {}, "acRgtYacgt", 2, "", warning(zelnor::messages::moreThanOneSnp)},
        {"non-numeric box",
         {"--cip", "abc"},
         example,
         2,
         "",
         warning(zelnor::messages::invalidRange)},
        {"empty box", {"--dtm", ""}, example, 2, "", warning(zelnor::messages::invalidRange)},
        {"negative value after =",
         {"--minpl=-5"},
         example,
         2,
         "",
         warning(zelnor::messages::invalidRange)},
        {"short flanks",
         {},
         "acgtacgtRacgtacgt",
         2,
         "",
         warning(zelnor::messages::addMoreNucleotides)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult result = run(c.args, c.input);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST_F(CliTest, UsageErrorsHaveTheirOwnStatus) {
    for (const auto& args :
         {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"a.txt", "b.txt"},
          std::vector<std::string>{"--minpl"}}) {
        const RunResult result = run(args);
        EXPECT_EQ(result.status, 64);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err, "");
    }
}

TEST_F(CliTest, HelpAndVersion) {
    const RunResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
    EXPECT_NE(help.out.find("--maxantmep"), std::string::npos);
    const RunResult version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zelnor-cli ", 0), 0u);
}

TEST_F(CliTest, UnreadableInputIsOneLineOnStandardError) {
    writeFile(dir / "unreadable.txt", "acgtRacgt");
    fs::permissions(dir / "unreadable.txt", fs::perms::none);
    struct Case {
        std::string path;
        std::string message;
    };
    std::vector<Case> cases = {
        {(dir / "missing.txt").string(), "No such file or directory"},
        {dir.string(), "Is a directory"},
    };
    if (::geteuid() != 0) { // root reads any file
        cases.push_back({(dir / "unreadable.txt").string(), "Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const RunResult result = run({c.path});
        EXPECT_EQ(result.status, 66);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "zelnor-cli: cannot read '" + c.path + "': " + c.message + "\n");
    }
}

} // namespace
