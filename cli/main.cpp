// zelnor-cli: the design pipeline behind a command line.
//
// The source text is read byte for byte from FILE (or standard input) exactly as if it
// were pasted into the window's sequence box; each parameter option takes its box text
// verbatim. The report goes to standard output, diagnostics to standard error.

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "cli/output.h"
#include "cli/source_reader.h"
#include "design/core/messages.h"
#include "design/pipeline/pipeline.h"
#include "design/core/records.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zelnor::cli;

const char* const exitStatusHelp = R"(Exit status:
  0   a report was written to standard output
  1   no primer set was found ("Not found! Please change the input ranges." on stdout)
  2   the input was refused; the warning is the one line on standard error
  64  the command line is not valid
  66  the sequence file or standard input cannot be read (missing, a directory, not
      readable, a read error, standard input closed); the cause is on standard error
  70  the run could not be completed (for example, memory exhausted while reading or
      designing); one line on standard error
  74  standard output could not be written (full, closed, or a pipe whose reader has
      gone: SIGPIPE is ignored); one line on standard error

Each parameter option takes the text of its box in the window, verbatim; an option
that is not given takes the window's default text. --name= with nothing after the
'=' is the empty text, as --name "" is.)";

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

// Writes what CLI11 prints for --help or --version with the checked writer (CLI11's
// own printing goes to std::cout unchecked).
int printForCli(const CLI::App& app, const CLI::Error& request, std::string_view what) {
    std::ostringstream text;
    const int status = app.exit(request, text);
    return writeStandardOutput(text.str(), what) ? status : exitOutputError;
}

int run(int argc, char** argv) {
    CLI::App app{"Designs tetra-primer ARMS-PCR primer sets for the one SNP of a DNA sequence.\n"
                 "The sequence carries the SNP as an IUPAC two-base code (M, R, W, S, Y, K);\n"
                 "digits, spaces, tabs and line breaks in it are ignored.",
                 "zelnor-cli"};
    app.footer(exitStatusHelp);
    app.set_version_flag("--version", std::string("zelnor-cli ") + ZELNOR_VERSION);

    std::string path;
    CLI::Option* fileOption =
        app.add_option("FILE", path, "sequence file; standard input when absent or -");

    zelnor::ParameterTexts texts;
    std::vector<std::string_view> optionNames;
    for (const ParameterOption& option : parameterOptions) {
        std::string& text = texts.*option.text;
        app.add_option(option.name, text, option.help)->capture_default_str()->type_name("TEXT");
        optionNames.emplace_back(option.name);
    }

    const std::vector<std::string> arguments = splitEmptyValues(argc, argv, optionNames);
    std::vector<const char*> parsedArgv{argv[0]};
    for (const std::string& argument : arguments) {
        parsedArgv.push_back(argument.c_str());
    }
    try {
        app.parse(static_cast<int>(parsedArgv.size()), parsedArgv.data());
    } catch (const CLI::CallForHelp& e) {
        return printForCli(app, e, "the help text");
    } catch (const CLI::CallForAllHelp& e) {
        return printForCli(app, e, "the help text");
    } catch (const CLI::CallForVersion& e) {
        return printForCli(app, e, "the version");
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return exitUsage;
    }

    // An empty FILE argument is a name that cannot be opened, not standard input.
    const SourceRead source =
        readSource(fileOption->count() > 0 ? std::optional<std::string>(path) : std::nullopt);
    if (!source.ok()) {
        sayFailure(source.failure);
        return source.exitStatus;
    }

    zelnor::DesignOutcome outcome;
    try {
        outcome = zelnor::designPrimers(source.text, texts);
    } catch (const std::exception& failure) {
        // The design has no message for this; say so and end in order.
        sayFailure(std::string("the design run could not be completed (") + failure.what() +
                   ")");
        return exitSoftware;
    }
    if (outcome.kind == zelnor::DesignOutcome::Kind::Warning) {
        writeStandardError(outcome.text + "\n");
        return exitWarning;
    }
    if (outcome.text.empty()) {
        return writeStandardOutput(std::string(zelnor::messages::notFound) + "\n", "the report")
                   ? exitNotFound
                   : exitOutputError;
    }
    return writeStandardOutput(outcome.text, "the report") ? exitReport : exitOutputError;
}

} // namespace

int main(int argc, char** argv) {
    prepareStandardStreams();
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        sayFailure("out of memory");
    } catch (const std::exception& failure) {
        sayFailure(std::string("the run could not be completed (") + failure.what() + ")");
    }
    return exitSoftware;
}
