// zelnor-cli: the design pipeline behind a command line.
//
// The source text is read byte for byte from FILE (or standard input) exactly as if it
// were pasted into the window's sequence box; each parameter option takes its box text
// verbatim. The report goes to standard output, diagnostics to standard error.

#include "design/core/messages.h"
#include "design/pipeline/pipeline.h"
#include "design/core/records.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace {

// Exit statuses, documented in --help and the README.
enum ExitStatus : int {
    exitReport = 0,       // a report with at least one primer set
    exitNotFound = 1,     // the input was accepted but no primer set was found
    exitWarning = 2,      // a checking stage refused the input (the warning is on stderr)
    exitUsage = 64,       // the command line could not be parsed
    exitNoInput = 66,     // the sequence file could not be read
    exitSoftware = 70,    // the design run could not be completed (memory exhausted, say)
    exitOutputError = 74, // the report could not be written
};

const char* const exitStatusHelp = R"(Exit status:
  0   a report was written to standard output
  1   no primer set was found ("Not found! Please change the input ranges." on stdout)
  2   the input was refused; the warning is the one line on standard error
  64  the command line is not valid
  66  the sequence file cannot be read (missing, a directory, not readable)
  70  the design run could not be completed (for example, memory exhausted)
  74  the output could not be written

Each parameter option takes the text of its box in the window, verbatim; an option
that is not given takes the window's default text.)";

struct ParameterOption {
    const char* name;
    const char* help;
    std::string zelnor::ParameterTexts::*text;
};

// In the window's order of reading; the help texts follow the window's captions.
const ParameterOption parameterOptions[] = {
    {"--minfragsize", "minimum specific product size, bases", &zelnor::ParameterTexts::minfragsize},
    {"--maxfragsize",
     "maximum specific product size, bases (also the most bases used on each "
     "side of the SNP)",
     &zelnor::ParameterTexts::maxfragsize},
    {"--minfracratio", "minimum ratio of the two specific product sizes (exclusive)",
     &zelnor::ParameterTexts::minfracratio},
    {"--maxfracratio", "maximum ratio of the two specific product sizes (exclusive)",
     &zelnor::ParameterTexts::maxfracratio},
    {"--minantemp", "minimum annealing temperature, degrees C", &zelnor::ParameterTexts::minantemp},
    {"--maxantmep", "maximum annealing temperature, degrees C", &zelnor::ParameterTexts::maxantmep},
    {"--mintm", "minimum primer Tm, degrees C", &zelnor::ParameterTexts::mintm},
    {"--maxtm", "maximum primer Tm, degrees C", &zelnor::ParameterTexts::maxtm},
    {"--minpl", "minimum primer length, bases", &zelnor::ParameterTexts::minpl},
    {"--maxpl", "maximum primer length, bases", &zelnor::ParameterTexts::maxpl},
    {"--cip", "inner primers concentration, nM", &zelnor::ParameterTexts::cip},
    {"--cop", "outer primers concentration, nM", &zelnor::ParameterTexts::cop},
    {"--cmc", "monovalent cations concentration, mM", &zelnor::ParameterTexts::cmc},
    {"--dtm", "allowed Tm difference between primer pairs, degrees C",
     &zelnor::ParameterTexts::dtm},
    {"--nop", "number of results", &zelnor::ParameterTexts::nop},
};

// Reads the whole source text, byte for byte. Returns nothing (and says why on stderr)
// when it cannot be read.
std::optional<std::string> readSource(const std::string& path) {
    if (path.empty() || path == "-") {
        std::ostringstream text;
        text << std::cin.rdbuf();
        if (std::cin.bad()) {
            std::cerr << "zelnor-cli: cannot read standard input\n";
            return std::nullopt;
        }
        return std::move(text).str();
    }
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        std::cerr << "zelnor-cli: cannot read '" << path << "': Is a directory\n";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "zelnor-cli: cannot read '" << path << "': " << std::strerror(errno) << '\n';
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        std::cerr << "zelnor-cli: cannot read '" << path << "': read error\n";
        return std::nullopt;
    }
    return text;
}

bool writeAll(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Designs tetra-primer ARMS-PCR primer sets for the one SNP of a DNA sequence.\n"
                 "The sequence carries the SNP as an IUPAC two-base code (M, R, W, S, Y, K);\n"
                 "digits, spaces, tabs and line breaks in it are ignored.",
                 "zelnor-cli"};
    app.footer(exitStatusHelp);
    app.set_version_flag("--version", std::string("zelnor-cli ") + ZELNOR_VERSION);

    std::string path;
    app.add_option("FILE", path, "sequence file; standard input when absent or -");

    zelnor::ParameterTexts texts;
    for (const ParameterOption& option : parameterOptions) {
        std::string& text = texts.*option.text;
        app.add_option(option.name, text, option.help)->capture_default_str()->type_name("TEXT");
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return exitUsage;
    }

    const std::optional<std::string> source = readSource(path);
    if (!source) {
        return exitNoInput;
    }

    zelnor::DesignOutcome outcome;
    try {
        outcome = zelnor::designPrimers(*source, texts);
    } catch (const std::exception& failure) {
        // The design has no message for this; say so and end in order.
        std::cerr << "zelnor-cli: the design run could not be completed (" << failure.what()
                  << ")\n";
        return exitSoftware;
    }
    if (outcome.kind == zelnor::DesignOutcome::Kind::Warning) {
        writeAll(stderr, outcome.text + "\n");
        return exitWarning;
    }
    if (outcome.text.empty()) {
        if (!writeAll(stdout, std::string(zelnor::messages::notFound) + "\n")) {
            return exitOutputError;
        }
        return exitNotFound;
    }
    if (!writeAll(stdout, outcome.text)) {
        std::cerr << "zelnor-cli: cannot write the report\n";
        return exitOutputError;
    }
    return exitReport;
}
