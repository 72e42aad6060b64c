// Running zelnor-cli from the tests: a fresh folder for each test, and a run that catches
// the exit status and both outputs. A command line of plain words is started directly; one
// that needs the shell (a pipe, a redirection, a variable, a glob) goes through /bin/sh.
#pragma once

#include "tests/common/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// The words the shell would make of `command` when that needs no shell at all: words
// apart by spaces, each made of bare characters (letters, digits and -_./=:,+@%) and
// single-quoted texts, the first one a path (it holds a '/': no lookup, no built-in, no
// keyword, no assignment). Nothing for any other line, which the shell must read.
inline std::optional<std::vector<std::string>> plainWords(std::string_view command) {
    const auto bare = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("-_./=:,+@%").find(c) != std::string_view::npos;
    };
    std::vector<std::string> words;
    std::size_t at = 0;
    for (;;) {
        while (at < command.size() && (command[at] == ' ' || command[at] == '\t')) {
            ++at;
        }
        if (at == command.size()) {
            break;
        }
        std::string word;
        while (at < command.size() && command[at] != ' ' && command[at] != '\t') {
            if (command[at] == '\'') {
                const std::size_t close = command.find('\'', at + 1);
                if (close == std::string_view::npos) {
                    return std::nullopt;
                }
                word.append(command.substr(at + 1, close - at - 1));
                at = close + 1;
            } else if (bare(command[at])) {
                word += command[at++];
            } else {
                return std::nullopt;
            }
        }
        words.push_back(std::move(word));
    }
    if (words.empty() || words.front().find('/') == std::string::npos) {
        return std::nullopt;
    }
    return words;
}

// `text` as one word for the shell: in single quotes, each ' written '\''.
inline std::string quotedForShell(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// How a run is started besides its command line: the folder it starts in (empty: this
// one) and the environment variables taken away from it.
struct RunPlace {
    std::filesystem::path folder;
    std::vector<std::string> unset;
};

// Runs a command line with standard input from /dev/null, its standard output and error
// caught in the files "stdout" and "stderr" of `scratch`. The status is the exit status,
// or -1 when the command did not exit (127 when it could not be started).
inline CliRun runShell(const std::string& command, const std::filesystem::path& scratch,
                       const RunPlace& place = {}) {
    const std::filesystem::path out = scratch / "stdout", err = scratch / "stderr";
    const std::optional<std::vector<std::string>> words = plainWords(command);
    std::vector<std::string> argv;
    if (words) {
        argv = *words;
    } else {
        std::string line;
        if (!place.folder.empty()) {
            line = "cd '" + place.folder.string() + "' && ";
        }
        if (!place.unset.empty()) {
            line += "env";
            for (const std::string& name : place.unset) {
                line += " -u " + name;
            }
            line += " ";
        }
        argv = {"/bin/sh", "-c", line + command};
    }
    std::vector<char*> cargv;
    for (std::string& word : argv) {
        cargv.push_back(word.data());
    }
    cargv.push_back(nullptr);
    // With the shell, `env -u` takes the variables away; without it, they are left out here.
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view assignment(*entry);
        const bool removed = words && std::any_of(place.unset.begin(), place.unset.end(),
                                                  [&](const std::string& name) {
                                                      return assignment.starts_with(name + "=");
                                                  });
        if (!removed) {
            environment.push_back(*entry);
        }
    }
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (words && !place.folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, place.folder.c_str());
    }
    pid_t pid = -1;
    const int failed =
        ::posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    CliRun result;
    if (failed != 0) {
        // As the shell reports a program it cannot start.
        result.status = 127;
        result.err = argv[0] + ": " + std::strerror(failed) + "\n";
        return result;
    }
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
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
    return runShell(std::string("'") + ZELNOR_CLI_PATH + "' " + arguments, dir,
                    RunPlace{dir, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}});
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
