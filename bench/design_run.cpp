// zelnor-design-run: one whole design run with either set search, for bench/compare.sh.
//
//   zelnor-design-run [--search fast|exhaustive] [--case default|worst] [--tables]
//                     [--repeat N] [--<box> TEXT]... (FILE | --generate FLANK SEED)
//
// Writes the report (or the warning) to standard output and, on standard error, the
// wall time of the design run in milliseconds ("design_ms=..."; with --repeat N the
// median of N runs). With --tables it also
// prints the sizes of the product tables (counted in a separate, untimed run).
#include "bench/cases.h"
#include "design/pipeline/pipeline_testing.h"
#include "design/select/primer_set_search.h"
#include "design/select/product_pairs.h"
#include "tests/oracle/exhaustive_search.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Returns the exit status, so that main can print the message and leave in one statement. 64 is
// the conventional status for a command-line usage error.
int usage(const char* message) {
    std::cerr << "zelnor-design-run: " << message
              << "\nusage: zelnor-design-run [--search fast|exhaustive] [--case default|worst]"
                 " [--tables] [--<box> TEXT]... (FILE | --generate FLANK SEED)\n";
    return 64;
}

} // namespace

// Reads the arguments into texts, source and search, counts the product tables if asked, then
// times the runs and prints the last outcome. The exit status is 0 for a report, 2 for a warning
// and 64 when the arguments or the file cannot be used.
int main(int argc, char** argv) {
    zelnor::ParameterTexts texts;
    // Maps each box option to its field in texts. The pointers stay valid when --case assigns a
    // whole new set, because assignment changes the contents of the fields and not their
    // addresses.
    std::map<std::string, std::string*> boxes = {{"minfragsize", &texts.minfragsize},
                                                 {"maxfragsize", &texts.maxfragsize},
                                                 {"minfracratio", &texts.minfracratio},
                                                 {"maxfracratio", &texts.maxfracratio},
                                                 {"minantemp", &texts.minantemp},
                                                 {"maxantmep", &texts.maxantmep},
                                                 {"mintm", &texts.mintm},
                                                 {"maxtm", &texts.maxtm},
                                                 {"minpl", &texts.minpl},
                                                 {"maxpl", &texts.maxpl},
                                                 {"cip", &texts.cip},
                                                 {"cop", &texts.cop},
                                                 {"cmc", &texts.cmc},
                                                 {"dtm", &texts.dtm},
                                                 {"nop", &texts.nop}};
    zelnor::SetSearchFunction search = &zelnor::PrimerSetSearch;
    std::string source;
    bool haveSource = false;
    bool tables = false;
    int repeat = 1;
    // Box texts are held back until all arguments are read, since a later --case replaces the
    // whole of texts. A box given twice keeps its last text.
    std::map<std::string, std::string> overrides;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        // An option that needs a value but stands last fails its own test, falls through the chain
        // and ends as an unexpected argument.
        const bool hasValue = k + 1 < argc;
        if (argument == "--search" && hasValue) {
            const std::string name = argv[++k];
            if (name == "fast") {
                search = &zelnor::PrimerSetSearch;
            } else if (name == "exhaustive") {
                search = &zelnor::exhaustivePrimerSetSearch;
            } else {
                return usage("unknown search");
            }
        } else if (argument == "--case" && hasValue) {
            const std::string name = argv[++k];
            if (name == "default") {
                texts = zelnor::bench::defaultCase();
            } else if (name == "worst") {
                texts = zelnor::bench::worstCase();
            } else {
                return usage("unknown case");
            }
        } else if (argument == "--repeat" && hasValue) {
            // atoi gives 0 for text that is not a number, and max raises that to 1. At least one
            // run is therefore timed, which the median below relies on.
            repeat = std::max(1, std::atoi(argv[++k]));
        } else if (argument == "--tables") {
            tables = true;
        } else if (argument == "--generate" && k + 2 < argc) {
            // Both numbers are read by looking ahead, then k skips them together; the loop's own
            // step moves on to the next option.
            const int flank = std::atoi(argv[k + 1]);
            const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[k + 2], nullptr, 10));
            source = zelnor::bench::randomSequence(flank, seed);
            haveSource = true;
            k += 2;
        } else if (argument.rfind("--", 0) == 0 && boxes.count(argument.substr(2)) && hasValue) {
            // The key is the option without its two dashes: "--mintm 60" stores "60" under
            // "mintm". Only names found in boxes get this far, so the later lookup always finds a
            // field.
            overrides[argument.substr(2)] = argv[++k];
        } else if (argument.rfind("--", 0) != 0 && !haveSource) {
            // A bare word is the sequence file, accepted only while there is no source yet. Binary
            // mode passes the bytes on unchanged, line endings included.
            std::ifstream file(argument, std::ios::binary);
            if (!file) {
                return usage("cannot read the sequence file");
            }
            source.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            haveSource = true;
        } else {
            return usage("unexpected argument");
        }
    }
    if (!haveSource) {
        return usage("no sequence");
    }
    // Box options apply on top of --case, whatever their order.
    for (const auto& [name, text] : overrides) {
        *boxes[name] = text;
    }

    if (tables) {
        zelnor::DesignParameters parameters;
        // When a checking stage refuses the input there are no tables to count, so nothing is
        // printed here and the run below still goes ahead to produce its own outcome.
        if (auto workspace = zelnor::bench::productTables(source, texts, parameters)) {
            std::cerr << "reverse_products=" << zelnor::reverseProductCount(*workspace)
                      << " forward_products=" << zelnor::forwardProductCount(*workspace) << "\n";
        }
    }

    std::vector<double> milliseconds;
    zelnor::ReportOrWarning outcome;
    for (int run = 0; run < repeat; ++run) {
        // steady_clock never goes backwards, so a change of the system time cannot distort a
        // measurement. Only the design call lies between the two readings; parsing, file reading
        // and table counting stay outside.
        const auto start = std::chrono::steady_clock::now();
        // Each repeat overwrites the outcome, so the text is printed once however many runs are
        // timed.
        outcome = zelnor::designPrimers(source, texts, search);
        const auto stop = std::chrono::steady_clock::now();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    // Sorting puts the median at index size / 2: the third of five times, or the upper of the two
    // middle ones when the number of runs is even, as with index 2 of four.
    std::sort(milliseconds.begin(), milliseconds.end());
    std::cout << outcome.text;
    std::cerr << "design_ms=" << milliseconds[milliseconds.size() / 2] << "\n";
    return outcome.kind == zelnor::ReportOrWarning::Kind::Report ? 0 : 2;
}
