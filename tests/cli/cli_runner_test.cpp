// The test runner starts a command line of plain words without the shell: it must hand
// the program exactly the words the shell would, and leave every other line to the shell.

#include "tests/common/cli_runner.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;

class CliRunner : public ::testing::Test {
protected:
    void SetUp() override { dir = zelnor::testing::freshTestDir("zelnor-cli-runner-"); }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(CliRunner, PlainWordsAreTheShellsWordsAndAnythingElseIsLeftToTheShell) {
    struct Case {
        std::string arguments; // after the program
        bool plain;            // started without the shell
    };
    const Case cases[] = {
        {"", true},
        {"a b  c", true},
        {"--x=1 -o out.tsv 2.5e3 a,b@c:d+e%f", true},
        {"'a b' 'it''s' '' x''y '$HOME' '*' '\\n' '\"'", true},
        {"--name='a b'c", true},
        {"a\tb", true},
        {"$HOME", false},
        {"a;b", false},
        {"a | cat", false},
        {"a > f", false},
        {"*.nothing", false},
        {"~", false},
        {"\"a b\"", false},
        {"a\\ b", false},
        {"'unclosed", false},
        {"a\nb", false},
        {"a # comment", false},
        {"$(echo x)", false},
    };
    // Each word between < and > on one line per run, as the program received them.
    const std::string program = "/usr/bin/printf '<%s>' ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(zelnor::testing::plainWords(program + c.arguments).has_value(), c.plain);
        const zelnor::testing::CliRun run = zelnor::testing::runShell(program + c.arguments, dir);
        // The same line read by the shell itself.
        const zelnor::testing::CliRun shell = zelnor::testing::runShell(
            "/bin/sh -c " + zelnor::testing::quotedForShell(program + c.arguments), dir);
        EXPECT_EQ(run.status, shell.status);
        EXPECT_EQ(run.out, shell.out);
    }
    // A first word without a '/' may be a built-in, a keyword or a name to look up.
    EXPECT_FALSE(zelnor::testing::plainWords("printf x").has_value());
    EXPECT_FALSE(zelnor::testing::plainWords("A=1 /usr/bin/env").has_value());
}

TEST_F(CliRunner, ARunStartsInItsFolderWithoutTheVariablesTakenAway) {
    ::setenv("ZELNOR_RUNNER_GONE", "1", 1);
    ::setenv("ZELNOR_RUNNER_KEPT", "2", 1);
    const zelnor::testing::RunPlace place{dir, {"ZELNOR_RUNNER_GONE"}};
    // Started directly, and through the shell (the pipe needs it).
    const std::string script = "/bin/sh -c 'pwd -P; echo ${ZELNOR_RUNNER_GONE-unset} "
                               "$ZELNOR_RUNNER_KEPT'";
    for (const std::string& command : {script, script + " | /bin/cat"}) {
        SCOPED_TRACE(command);
        const zelnor::testing::CliRun run = zelnor::testing::runShell(command, dir, place);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, fs::canonical(dir).string() + "\nunset 2\n");
    }
    ::unsetenv("ZELNOR_RUNNER_GONE");
    ::unsetenv("ZELNOR_RUNNER_KEPT");
}

TEST_F(CliRunner, StatusesAreThoseOfTheShell) {
    struct Case {
        std::string command;
        int status;
    };
    const Case cases[] = {
        {"/bin/sh -c 'exit 3'", 3},
        {"/bin/sh -c 'kill -TERM $$'", -1}, // did not exit
        {"/nonexistent/program", 127},
        {"/bin/sh -c 'exit 3' || exit 4", 4}, // through the shell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(zelnor::testing::runShell(c.command, dir).status, c.status);
    }
}

} // namespace
