// Running zelnor-cli from the tests: a fresh folder for each test, and a run through the
// shell that catches the exit status and both outputs.
#pragma once

#include "tests/common/files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace zelnor::testing {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A new, empty folder for the running test, PREFIX-PID-NAME in the temporary folder; the
// '/' of a parameterised test's name ("Name/3") is written '-'.
inline std::filesystem::path freshTestDir(const std::string& prefix) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs a shell command line with standard input from /dev/null, its standard output and
// error caught in the files "stdout" and "stderr" of `scratch`. The status is the exit
// status, or -1 when the command did not exit.
inline CliRun runShell(const std::string& command, const std::filesystem::path& scratch) {
    const std::filesystem::path out = scratch / "stdout", err = scratch / "stderr";
    const std::string line =
        command + " > '" + out.string() + "' 2> '" + err.string() + "' < /dev/null";
    const int raw = std::system(line.c_str());
    CliRun result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
}

#ifdef ZELNOR_CLI_PATH
// zelnor-cli with `arguments` (already quoted for the shell), its outputs caught in `dir`.
inline CliRun runCli(const std::string& arguments, const std::filesystem::path& dir) {
    return runShell(std::string("'") + ZELNOR_CLI_PATH + "' " + arguments, dir);
}

// The same, run from inside `dir` (relative output names land there) with no display, so
// that any picture must be drawn offscreen on its own.
inline CliRun runCliOffscreen(const std::string& arguments, const std::filesystem::path& dir) {
    return runShell("cd '" + dir.string() +
                        "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                        ZELNOR_CLI_PATH + "' " + arguments,
                    dir);
}

// A test that runs zelnor-cli in a fresh folder of its own, `dir` (PREFIX-PID-NAME in the
// temporary folder), removed after the test.
class CliFolderTest : public ::testing::Test {
protected:
    explicit CliFolderTest(const std::string& prefix) : dir(freshTestDir(prefix)) {}
    ~CliFolderTest() override { std::filesystem::remove_all(dir); }

    // zelnor-cli with the given arguments (already quoted for the shell).
    CliRun run(const std::string& arguments) const { return runCli(arguments, dir); }

    const std::filesystem::path dir;
};
#endif

} // namespace zelnor::testing
