// End-to-end tests of zelnor-cli: exit statuses, standard output and standard error.

#include "design/core/messages.h"
#include "design/pipeline/pipeline_testing.h"
#include "tests/common/cli_runner.h"
#include "tests/common/files.h"
#include "tests/common/gzip.h"
#include "tests/common/sanitizer.h"
#include "tests/oracle/exhaustive_search.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using zelnor::testing::CliRun;
using zelnor::testing::gzipped;
using zelnor::testing::readFile;
using zelnor::testing::writeFile;

// What a run's standard streams are and how much memory it may map.
enum class Stdin { Text, Closed, Directory };
enum class Stdout { File, Full, Closed, ReaderGone };

struct RunSetup {
    std::string input; // standard input when in is Stdin::Text
    Stdin in = Stdin::Text;
    Stdout out = Stdout::File;
    rlim_t addressSpace = RLIM_INFINITY; // RLIMIT_AS of the run, bytes
};

// Runs zelnor-cli with the given arguments and standard input, capturing both outputs.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override { dir = zelnor::testing::freshTestDir("zelnor-cli-test-"); }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir / "unreadable.txt", fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }

    CliRun run(const std::vector<std::string>& args, const std::string& input = "") {
        RunSetup setup;
        setup.input = input;
        return run(args, setup);
    }

    // fork and exec rather than posix_spawn, for the limits and the closed descriptors.
    CliRun run(const std::vector<std::string>& args, const RunSetup& setup) {
        const fs::path in = dir / "stdin", out = dir / "stdout", err = dir / "stderr";
        writeFile(in, setup.input);
        writeFile(out, "");
        int inFd = -1;
        if (setup.in == Stdin::Text) {
            inFd = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
        } else if (setup.in == Stdin::Directory) {
            inFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        int outFd = -1;
        if (setup.out == Stdout::File) {
            outFd = ::open(out.c_str(), O_WRONLY | O_CLOEXEC);
        } else if (setup.out == Stdout::Full) {
            outFd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        } else if (setup.out == Stdout::ReaderGone) {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) == 0) {
                ::close(ends[0]); // the reader has gone before the first write
                outFd = ends[1];
            }
        }
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

        std::vector<std::string> argv{ZELNOR_CLI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& a : argv) {
            cargv.push_back(a.data());
        }
        cargv.push_back(nullptr);
        const rlimit limit{setup.addressSpace, setup.addressSpace};

        CliRun result;
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only async-signal-safe calls between fork and exec.
            const int wanted[3] = {inFd, outFd, errFd};
            for (int fd = 0; fd < 3; ++fd) {
                if (wanted[fd] < 0) {
                    ::close(fd);
                } else {
                    ::dup2(wanted[fd], fd);
                }
            }
            // The test runner may ignore SIGPIPE; the program must not depend on that.
            ::signal(SIGPIPE, SIG_DFL);
            if (setup.addressSpace != RLIM_INFINITY) {
                ::setrlimit(RLIMIT_AS, &limit);
            }
            ::execv(ZELNOR_CLI_PATH, cargv.data());
            ::_exit(127);
        }
        for (const int fd : {inFd, outFd, errFd}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        if (pid < 0) {
            ADD_FAILURE() << "cannot start " << ZELNOR_CLI_PATH;
            return result;
        }
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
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
    const CliRun result = run({examplePath});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, readFile(expectedReportPath));
    EXPECT_NE(result.out.find("\r\n"), std::string::npos);
}

TEST_F(CliTest, ReportEqualsTheExhaustiveSearchResult) {
    // The committed report is checked against the straightforward search, so it cannot
    // silently record a fault of the fast one.
    const std::string source = readFile(examplePath);
    const zelnor::ReportOrWarning outcome =
        zelnor::designPrimers(source, zelnor::ParameterTexts{}, &zelnor::exhaustivePrimerSetSearch);
    ASSERT_EQ(outcome.kind, zelnor::ReportOrWarning::Kind::Report);
    EXPECT_EQ(run({examplePath}).out, outcome.text);
    EXPECT_EQ(outcome.text, readFile(expectedReportPath));
}

TEST_F(CliTest, StandardInputWhenNoFileOrDash) {
    const std::string source = readFile(examplePath);
    const std::string expected = readFile(expectedReportPath);
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"-"}}) {
        const CliRun result = run(args, source);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, expected);
    }
}

TEST_F(CliTest, ParameterTextsAreTakenVerbatim) {
    // " 22.5 " is numeric (spaces trimmed) and rounds to 22, the default: same report.
    EXPECT_EQ(run({"--minpl", " 22.5 ", examplePath}).out, readFile(expectedReportPath));
    // A different count of results changes the report; nop "1" keeps one block.
    const CliRun one = run({"--nop", "1", examplePath});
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
    // A refused plain text: the window's warning, then what exactly was refused.
    const auto warning = [](std::string_view text, std::string_view detail) {
        return std::string(text) + "\n" + std::string(detail) + "\n";
    };
    const std::string example = readFile(examplePath);
    const std::vector<Case> cases = {
        {"no set found", {"--nop", "0"}, example, 1, notFound, ""},
        {"empty input",
         {},
         "",
         2,
         "",
         warning(zelnor::messages::addOneSnp,
                 "no two-base IUPAC code (M, R, W, S, Y, K) marks the SNP")},
        {"invalid character",
         {},
         "acgtRac#gt",
         2,
         "",
         warning(zelnor::messages::invalidInputSequence,
                 "character '#' at position 8 is not a base, a two-base IUPAC code or a "
                 "skipped character")},
        {"a FASTA header after plain text",
         {},
         "acgtR\n>second\nacgt",
         2,
         "",
         warning(zelnor::messages::invalidInputSequence,
                 "character '>' at position 7 is not a base, a two-base IUPAC code or a "
                 "skipped character; a '>' line starts a FASTA record only when the input "
                 "begins with one")},
        {"bracket notation in plain text",
         {},
         "acgt[A/G]acgt",
         2,
         "",
         warning(zelnor::messages::invalidInputSequence,
                 "character '[' at position 5 is not a base, a two-base IUPAC code or a "
                 "skipped character; bracket notation such as [A/G] is read in FASTA records "
                 "(input that starts with a '>' header line)")},
        {"two SNPs",
         {},
         "acRgtYacgt",
         2,
         "",
         warning(zelnor::messages::moreThanOneSnp,
                 "IUPAC codes at positions 3 and 6: one SNP per sequence")},
        {"non-numeric box",
         {"--cip", "abc"},
         example,
         2,
         "",
         warning(zelnor::messages::invalidRange,
                 "cip 'abc' is not a number; allowed 1 to 32767 nM")},
        {"empty box",
         {"--dtm", ""},
         example,
         2,
         "",
         warning(zelnor::messages::invalidRange,
                 "dtm '' is not a number; any number of the double range is allowed")},
        {"negative value after =",
         {"--minpl=-5"},
         example,
         2,
         "",
         warning(zelnor::messages::invalidRange,
                 "maxpl '28' is more than 20 above minpl (-5); allowed 3 to 32767 bases")},
        {"short flanks",
         {},
         "acgtacgtRacgtacgt",
         2,
         "",
         warning(zelnor::messages::addMoreNucleotides,
                 "the left flank has 8 bases, at least 70 are needed")},
        {"a FASTA record is refused on standard output",
         {},
         ">header\nacgtRacgt",
         2,
         ">header\n" + std::string(zelnor::messages::addMoreNucleotides) +
             " (the left flank has 4 bases, at least 70 are needed)\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun result = run(c.args, c.input);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST_F(CliTest, UsageErrorsHaveTheirOwnStatus) {
    for (const auto& args :
         {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"a.txt", "b.txt"},
          std::vector<std::string>{"--minpl"}}) {
        const CliRun result = run(args);
        EXPECT_EQ(result.status, 64);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err, "");
    }
}

// An optional value attaches only with '=': a bare --distinct is followed by the file,
// which stays the file (it was once read as N).
TEST_F(CliTest, AnOptionalValueAttachesOnlyWithEquals) {
    const std::string fasta = std::string(ZELNOR_EXAMPLES_DIR) + "/snps.fa";
    const std::string example = readFile(examplePath);
    const CliRun withDefault = run({"--format", "json", "--distinct=5", fasta});
    ASSERT_EQ(withDefault.err, "");
    ASSERT_NE(withDefault.out, run({"--format", "json", fasta}).out); // --distinct matters here
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out; // "=": the output of --distinct=5
        std::string err;
    };
    const std::string badValue = "zelnor-cli: --distinct: a number of bases from 0 to 1000, not ";
    const std::vector<Case> cases = {
        {"bare, then the file",
         {"--format", "json", "--distinct", fasta},
         "",
         withDefault.status,
         "=",
         ""},
        {"bare, the file first",
         {"--format", "json", fasta, "--distinct"},
         "",
         withDefault.status,
         "=",
         ""},
        {"bare, standard input",
         {"--distinct"},
         example,
         0,
         run({"--distinct=5"}, example).out,
         ""},
        {"empty after =", {"--distinct=", fasta}, "", 64, "", badValue + "''\n"},
        {"not a number after =", {"--distinct=x", fasta}, "", 64, "", badValue + "'x'\n"},
        {"a file named like the option",
         {"--", "--distinct"},
         "",
         66,
         "",
         "zelnor-cli: cannot read '--distinct': No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun result = run(c.args, c.input);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out == "=" ? withDefault.out : c.out);
        EXPECT_EQ(result.err, c.err);
    }
    // A word after a bare --distinct is not its value: "3" is a FILE, and a second one is
    // a usage error.
    const CliRun separate = run({"--distinct", "3", fasta});
    EXPECT_EQ(separate.status, 64);
    EXPECT_EQ(separate.out, "");
}

TEST_F(CliTest, HelpAndVersion) {
    const CliRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
    EXPECT_NE(help.out.find("--maxantmep"), std::string::npos);
    const CliRun version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zelnor-cli ", 0), 0u);

    // Every option the help lists (a line that starts with it) is in the README too.
    const std::string readme = readFile(std::string(ZELNOR_EXAMPLES_DIR) + "/../README.md");
    std::istringstream lines(help.out);
    std::size_t listed = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("--");
        if (line.rfind("  -", 0) != 0 || at == std::string::npos) {
            continue;
        }
        std::size_t end = at + 2;
        while (end < line.size() &&
               (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '-')) {
            ++end;
        }
        const std::string option = line.substr(at, end - at);
        EXPECT_NE(readme.find("`" + option), std::string::npos) << option;
        ++listed;
    }
    EXPECT_GT(listed, 0u) << help.out;
}

// An option of a few named choices takes those names in any case and nothing else: not
// the number each stands for inside the program, which the help once listed.
TEST_F(CliTest, NamedChoicesTakeOnlyTheirNames) {
    const std::string usage = "\nRun with --help for more information.\n";
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--format", "2"}, "--format: '2' is not one of {report,tsv,json}"},
        {{"--format", "xml"}, "--format: 'xml' is not one of {report,tsv,json}"},
        {{"--outer-primers", "1"}, "--outer-primers: '1' is not one of {mismatched,matched}"},
        {{"--orientations", "1"}, "--orientations: '1' is not one of {standard,both}"},
        {{"--rank", "0"}, "--rank: '0' is not one of {ta,structure,assay}"},
    };
    for (const auto& [args, err] : refused) {
        SCOPED_TRACE(args[0]);
        std::vector<std::string> line = args;
        line.push_back(examplePath);
        const CliRun result = run(line);
        EXPECT_EQ(result.status, 64);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, err + usage);
    }
    const CliRun lower =
        run({"--format", "json", "--rank", "structure", "--orientations", "both", examplePath});
    const CliRun upper =
        run({"--format", "JSON", "--rank", "Structure", "--orientations", "BOTH", examplePath});
    EXPECT_EQ(upper.status, lower.status);
    EXPECT_EQ(upper.out, lower.out);
    EXPECT_NE(upper.out.find("\"rank\":\"structure\""), std::string::npos);
    const CliRun help = run({"--help"});
    EXPECT_NE(help.out.find("--format FORMAT:{report,tsv,json}"), std::string::npos);
}

TEST_F(CliTest, AnOutputThatIsNotAPlainFileIsWrittenThroughOrRefused) {
    // A named pipe stands for any such node (/dev/stdout, a device): written through and
    // left as it is, where a temporary file renamed over it would replace it with a plain
    // file (as root, /dev/full itself). The read end is open before the run, so the
    // program never waits for a reader, and the one set's report fits the pipe's buffer.
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int readEnd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(readEnd, 0);
    const CliRun result = run({"--nop", "1", "-o", pipe.string(), examplePath});
    std::string received;
    char buffer[4096];
    for (ssize_t count; (count = ::read(readEnd, buffer, sizeof buffer)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(readEnd);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(received, run({"--nop", "1", examplePath}).out);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));

    // A symbolic link is followed: the file it names gets the report, the link stays.
    writeFile(dir / "target.txt", "old");
    fs::create_symlink("target.txt", dir / "link.txt");
    EXPECT_EQ(run({"--nop", "1", "-o", (dir / "link.txt").string(), examplePath}).status, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(readFile(dir / "target.txt"), received);

    // A folder is refused before any work is done.
    const CliRun folder = run({"-o", dir.string(), examplePath});
    EXPECT_EQ(folder.status, 74);
    EXPECT_EQ(folder.err, "zelnor-cli: cannot write '" + dir.string() + "': Is a directory\n");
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
        const CliRun result = run({c.path});
        EXPECT_EQ(result.status, 66);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "zelnor-cli: cannot read '" + c.path + "': " + c.message + "\n");
    }
}

// Hostile command lines, streams and limits: each ends in its documented exit status and
// one line on standard error naming the cause, never in a signal or a misreading.
struct HostileCase {
    std::string name;              // the test's name: letters, digits and '_'
    std::vector<std::string> args; // "@dir@" stands for the run's own directory
    RunSetup setup;
    std::uintmax_t zerosBytes = 0; // when not 0, "@dir@/zeros" is a sparse file this long
    int status;
    std::string out;
    std::string err;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

const rlim_t mebibyte = 1 << 20;

std::vector<HostileCase> hostileCases() {
    const std::string example = readFile(examplePath);
    const std::string invalidRange = std::string(zelnor::messages::invalidRange) + "\n";
    const RunSetup plain;
    RunSetup exampleIn;
    exampleIn.input = example;
    const auto setup = [](Stdin in, Stdout out, rlim_t addressSpace = RLIM_INFINITY) {
        RunSetup s;
        s.in = in;
        s.out = out;
        s.addressSpace = addressSpace;
        return s;
    };
    const RunSetup full = setup(Stdin::Text, Stdout::Full);
    const std::string noSpace = "zelnor-cli: cannot write the report: No space left on device\n";

    const std::string invalid = std::string(zelnor::messages::invalidInputSequence) + "\n";
    std::vector<HostileCase> cases = {
        // Refused at the first byte, which is as far as the input is read.
        {"DevZeroIsRefusedAtItsFirstByte",
         {"/dev/zero"},
         setup(Stdin::Text, Stdout::File, 512 * mebibyte),
         0,
         2,
         "",
         invalid},
        {"ReadErrorEio",
         {"/proc/self/mem"},
         plain,
         0,
         66,
         "",
         "zelnor-cli: cannot read '/proc/self/mem': Input/output error\n"},
        // 150000 KiB as the user's "ulimit -v 150000": a file of zeros larger than that is
        // refused at its first byte as one of 100 MB is. A plain text is designed on the
        // program's own thread, so no thread's stack or heap counts against the limit,
        // however many cores the machine has and however loaded it is.
        {"HundredMegabyteFileUnderLimit",
         {"@dir@/zeros"},
         setup(Stdin::Text, Stdout::File, 150000 * 1024),
         100'000'000,
         2,
         "",
         invalid},
        {"FileLargerThanTheLimit",
         {"@dir@/zeros"},
         setup(Stdin::Text, Stdout::File, 150000 * 1024),
         256 * mebibyte,
         2,
         "",
         invalid},
        {"StdinClosed",
         {},
         setup(Stdin::Closed, Stdout::File),
         0,
         66,
         "",
         "zelnor-cli: cannot read standard input: Bad file descriptor\n"},
        {"StdinDirectory",
         {"-"},
         setup(Stdin::Directory, Stdout::File),
         0,
         66,
         "",
         "zelnor-cli: cannot read standard input: Is a directory\n"},
        {"EmptyFileName",
         {""},
         exampleIn,
         0,
         66,
         "",
         "zelnor-cli: cannot read '': No such file or directory\n"},
        {"NotFoundToFullDisk",
         {"--minfracratio", "2.99", "--maxfracratio", "2.991", examplePath},
         full,
         0,
         74,
         "",
         noSpace},
        {"ReportToFullDisk", {examplePath}, full, 0, 74, "", noSpace},
        {"HelpToFullDisk",
         {"--help"},
         full,
         0,
         74,
         "",
         "zelnor-cli: cannot write the help text: No space left on device\n"},
        {"VersionToFullDisk",
         {"--version"},
         full,
         0,
         74,
         "",
         "zelnor-cli: cannot write the version: No space left on device\n"},
        // The file opened must not take the closed descriptor's number.
        {"StdoutClosed",
         {examplePath},
         setup(Stdin::Text, Stdout::Closed),
         0,
         74,
         "",
         "zelnor-cli: cannot write the report: Bad file descriptor\n"},
        {"ReaderGone",
         {examplePath},
         setup(Stdin::Text, Stdout::ReaderGone),
         0,
         74,
         "",
         "zelnor-cli: cannot write the report: Broken pipe\n"},
        {"ValueAfterEqualsStillTaken",
         {"--nop=0", examplePath},
         plain,
         0,
         1,
         std::string(zelnor::messages::notFound) + "\n",
         ""},
    };

    // "--name=" is the empty box text whatever follows it: nothing, a file name, a word
    // that could be a value, or another option.
    for (const char* option :
         {"minfragsize", "maxfragsize", "minfracratio", "maxfracratio", "minantemp", "maxantmep",
          "mintm", "maxtm", "minpl", "maxpl", "cip", "cop", "cmc", "dtm", "nop"}) {
        const std::string equals = std::string("--") + option + "=";
        const std::string other = std::string_view(option) == "cop" ? "--cip" : "--cop";
        cases.push_back({std::string("EmptyAfterEquals_") + option + "_AtTheEnd",
                         {equals},
                         exampleIn,
                         0,
                         2,
                         "",
                         invalidRange});
        cases.push_back({std::string("EmptyAfterEquals_") + option + "_ThenFile",
                         {equals, examplePath},
                         plain,
                         0,
                         2,
                         "",
                         invalidRange});
        cases.push_back({std::string("EmptyAfterEquals_") + option + "_ThenNumber",
                         {equals, "1"},
                         exampleIn,
                         0,
                         66,
                         "",
                         "zelnor-cli: cannot read '1': No such file or directory\n"});
        cases.push_back({std::string("EmptyAfterEquals_") + option + "_ThenOption",
                         {equals, other, "200", examplePath},
                         plain,
                         0,
                         2,
                         "",
                         invalidRange});
    }
    return cases;
}

class HostileCliTest : public CliTest, public ::testing::WithParamInterface<HostileCase> {};

using zelnor::testing::addressSanitizer;

TEST_P(HostileCliTest, EndsInItsStatusAndOneLine) {
    const HostileCase& c = GetParam();
    if (addressSanitizer && c.setup.addressSpace != RLIM_INFINITY) {
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space at start, so a "
                        "program under an address-space limit cannot start; this case runs in "
                        "the release build";
    }
    const auto here = [this](std::string text) {
        for (std::size_t at = text.find("@dir@"); at != std::string::npos;
             at = text.find("@dir@")) {
            text.replace(at, 5, dir.string());
        }
        return text;
    };
    if (c.zerosBytes != 0) {
        writeFile(dir / "zeros", "");
        fs::resize_file(dir / "zeros", c.zerosBytes); // sparse: no disk space used
    }
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
        args.push_back(here(arg));
    }
    const CliRun result = run(args, c.setup);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    const std::string expected = here(c.err);
    if (!expected.empty() && !expected.starts_with("zelnor-cli:")) {
        // A refused plain text: the warning first, then one line of detail.
        EXPECT_EQ(result.err.substr(0, expected.size()), expected);
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
    } else {
        EXPECT_EQ(result.err, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileCliTest, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             return info.param.name;
                         });

// A plain text far larger than the memory the run may map is read to its end holding
// only what a design can use: compressed, so that its size is not known in advance, and
// under "ulimit -v 150000" (150000 KiB) with 72 MiB of letters, then with a second SNP at
// the very end, which only a reading to the end can see.
TEST_F(CliTest, APlainTextLargerThanTheMemoryLimitIsReadToItsEnd) {
    if (addressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer cannot start under an address-space limit";
    }
    const std::string example = readFile(examplePath);
    const std::size_t snp = example.find('R');
    ASSERT_NE(snp, std::string::npos);
    // The example's letters near its SNP, between long runs of other letters: the flanks
    // the design uses are the example's, so the report is the example's.
    const std::size_t filler = std::size_t{36} << 20;
    const std::string far(filler, 'c');
    std::string text = far + example + far;
    writeFile(dir / "long.txt.gz", gzipped(text));
    RunSetup limited;
    limited.addressSpace = 150000 * 1024;
    const CliRun designed = run({(dir / "long.txt.gz").string()}, limited);
    EXPECT_EQ(designed.status, 0) << designed.err;
    EXPECT_EQ(designed.err, "");
    EXPECT_EQ(designed.out, readFile(expectedReportPath));

    text += "Y";
    writeFile(dir / "long.txt.gz", gzipped(text));
    text = std::string();
    const CliRun refused = run({(dir / "long.txt.gz").string()}, limited);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind(std::string(zelnor::messages::moreThanOneSnp) + "\n", 0), 0u)
        << refused.err;
}

// A text of endless ambiguity codes ("yes R") is refused with the first codes listed, in
// bounded memory and without reading on: 48 MiB of codes under "ulimit -v 150000", and
// the refusal's status and two lines.
TEST_F(CliTest, EndlessAmbiguityCodesAreRefusedAfterTheFirstFew) {
    if (addressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer cannot start under an address-space limit";
    }
    std::string codes;
    for (std::size_t k = 0; k < (std::size_t{24} << 20); ++k) {
        codes += "R\n";
    }
    writeFile(dir / "codes.txt.gz", gzipped(codes));
    codes = std::string();
    RunSetup limited;
    limited.addressSpace = 150000 * 1024;
    const CliRun result = run({(dir / "codes.txt.gz").string()}, limited);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string(zelnor::messages::moreThanOneSnp) +
                              "\nIUPAC codes at positions 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and more: "
                              "one SNP per sequence\n");
}

// FASTA records of endless Ns or codes, under "ulimit -v 150000", gzipped: 48 MiB of N
// around a bracketed SNP is designed around (no set: every letter a primer could use is
// masked), and its JSON lists the masked letters a primer can reach, the 32,767 on each
// side of the SNP; without a bracket, 48 MiB of N is refused at its first N, and 48 MiB of
// "yes R" codes with the first codes listed; a bracket left open over 24 MiB is refused.
TEST_F(CliTest, FastaRecordsOfEndlessNsOrCodesEndInBoundedMemory) {
    if (addressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer cannot start under an address-space limit";
    }
    const std::size_t half = std::size_t{24} << 20;
    // A header, `half` lines of one letter, the middle, `half` lines more (the lines made
    // by doubling a block of them).
    const auto fasta = [&](const char* header, char letter, const std::string& middle) {
        std::string lines{letter, '\n'};
        lines.reserve(2 * half);
        while (lines.size() < 2 * half) {
            lines.append(lines, 0, std::min(lines.size(), 2 * half - lines.size()));
        }
        std::string text = std::string(">") + header + "\n";
        text.reserve(4 * half + 64);
        text.append(lines).append(middle).append(lines);
        return gzipped(text);
    };
    const std::string advice = "mark the SNP with brackets ([A/G]) and the design masks ";
    const struct {
        const char* header;
        char letter;
        std::string middle;
        int status;
        std::string out;
    } cases[] = {
        {"gap", 'N', "[A/G]\n", 1, ">gap\n" + std::string(zelnor::messages::notFound) + "\n"},
        {"ns", 'N', "", 2,
         ">ns\n" + std::string(zelnor::messages::invalidInputSequence) +
             " ('N' at position 1 of the sequence is not a DNA letter; " + advice + "it)\n"},
        {"codes", 'R', "", 2,
         ">codes\n" + std::string(zelnor::messages::moreThanOneSnp) +
             " (IUPAC codes at positions 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and more: one SNP per "
             "sequence; " +
             advice + "the other codes)\n"},
        {"bracket", 'A', "[", 2,
         ">bracket\n" + std::string(zelnor::messages::invalidInputSequence) +
             " (the bracket at letter " + std::to_string(half + 1) + " is not closed)\n"},
    };
    RunSetup limited;
    limited.addressSpace = 150000 * 1024;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // Each input in its own file: the first is read again as JSON below.
        const fs::path file = dir / (std::string(c.header) + ".fa.gz");
        writeFile(file, fasta(c.header, c.letter, c.middle));
        const CliRun result = run({"--threads", "1", file.string()}, limited);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, c.out);
    }
    const CliRun json =
        run({"--threads", "1", "--format", "json", (dir / "gap.fa.gz").string()}, limited);
    ASSERT_EQ(json.status, 1) << json.err;
    const std::size_t snp = half + 1;
    const std::size_t kept = 32767;
    const std::string first = "\"masked\":[{\"position\":" + std::to_string(snp - kept) + ",";
    EXPECT_NE(json.out.find(first), std::string::npos) << json.out.substr(0, 300);
    EXPECT_NE(json.out.find("{\"position\":" + std::to_string(snp + kept) + ",\"base\":\"N\"}]"),
              std::string::npos);
    std::size_t listed = 0;
    for (std::size_t at = json.out.find("\"base\":\"N\""); at != std::string::npos;
         at = json.out.find("\"base\":\"N\"", at + 1)) {
        ++listed;
    }
    EXPECT_EQ(listed, 2 * kept);
}

// FASTA records larger than the memory the run may map: one refused at its first byte
// and passed over to its end (100 MB of NUL bytes in one line), one of 72 MiB of letters
// that is designed, each in bounded memory, under "ulimit -v 150000".
TEST_F(CliTest, FastaRecordsLargerThanTheMemoryLimitAreReadToTheirEnds) {
    if (addressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer cannot start under an address-space limit";
    }
    const std::string example = readFile(examplePath);
    const std::size_t filler = std::size_t{36} << 20;
    const std::string far(filler, 'c');
    writeFile(dir / "long.fa", ">zeros\n");
    fs::resize_file(dir / "long.fa", 7 + 100'000'000); // sparse: no disk space used
    {
        std::ofstream out(dir / "long.fa", std::ios::binary | std::ios::app);
        out << "\n>long\n" << far << example << far << "\n";
    }
    writeFile(dir / "short.fa", ">zeros\n" + std::string(1, '\0') + "\n>long\n" + example);
    RunSetup limited;
    limited.addressSpace = 150000 * 1024;
    // One thread: the threads' own stacks and heaps count towards the limit too.
    const CliRun result =
        run({"--threads", "1", "--format", "json", (dir / "long.fa").string()}, limited);
    const CliRun expected = run({"--format", "json", (dir / "short.fa").string()});
    EXPECT_EQ(result.status, 2) << result.err; // the first record is refused
    EXPECT_EQ(result.err, "");
    // The same records but for the second one's positions, which lie 36 MiB further on.
    const std::size_t firstEnd = result.out.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    EXPECT_EQ(result.out.substr(0, firstEnd), expected.out.substr(0, expected.out.find('\n')));
    EXPECT_NE(result.out.find("\"status\":\"designed\"", firstEnd), std::string::npos)
        << result.out.substr(firstEnd, 300);
    // The SNP's position among the record's letters, 36 MiB further on than in the short one.
    const std::string position = "\"snp\":{\"position\":";
    const std::size_t at = expected.out.find(position, expected.out.find('\n'));
    ASSERT_NE(at, std::string::npos);
    const std::size_t shortPosition = std::stoul(expected.out.substr(at + position.size()));
    EXPECT_NE(result.out.find(position + std::to_string(filler + shortPosition), firstEnd),
              std::string::npos)
        << result.out.substr(firstEnd, 300);
}

} // namespace
