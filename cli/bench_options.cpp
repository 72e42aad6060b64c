/*
 * Declares the options of the order sheet and the assay sheet, then completes their settings once
 * the command line is parsed. The parser stores values straight into the caller's request objects,
 * which must therefore outlive the parse. What depends on options declared elsewhere, namely the
 * set number, Mg2+ and dNTP, is copied over afterwards by finishBenchOptions. That function looks
 * up --mg and --dntp by name, so both must exist on the same app.
 */
#include "cli/bench_options.h"

#include "design/core/bases.h"
#include "formats/order_sheet.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>

namespace zelnor::cli {

namespace {

// A file name's check: the name as it is when `accepts` takes it, else `refusal` and the name.
CLI::Validator fileNameCheck(bool (*accepts)(const std::string&), const std::string& refusal) {
    // CLI11 takes an empty result as a pass and any other text as the error to show. Both captures
    // are copies, since the validator is used after this function has returned.
    return CLI::Validator(
        [accepts, refusal](std::string& name) -> std::string {
            return accepts(name) ? std::string() : refusal + name;
        },
        "");
}

// An order column's text: one line of printable text.
CLI::Validator orderText() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text.empty()) {
                return "an empty text";
            }
            for (const char c : text) {
                // Without the cast, bytes from 0x80 up would be negative where char is signed and
                // fall below 0x20, so UTF-8 text such as "µ" would be refused.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    return "a text without tabs or line breaks, not '" + text + "'";
                }
            }
            return {};
        },
        "");
}

// One column of the order sheet's rows, given only with the sheet.
void addOrderColumn(CLI::App& app, const char* name, std::string& column, const char* help,
                    CLI::Option* orderOption) {
    // The default shown in the help is read from the column at this call, so it must hold its
    // default by now. Giving the option without the order sheet fails the parse.
    app.add_option(name, column, help)
        ->capture_default_str()
        ->type_name("TEXT")
        ->check(orderText())
        ->needs(orderOption);
}

} // namespace

void addBenchOptions(CLI::App& app, BenchRequest& bench, PictureRequest& pictures) {
    const CLI::Validator orderFile = fileNameCheck(
        [](const std::string& name) { return formats::orderSheetFormatOf(name).has_value(); },
        "the order sheet's name must end in .tsv, .csv or .xlsx: ");
    CLI::Option* orderOption =
        app.add_option("--order-sheet", bench.orderSheet,
                       "write the oligo order of set N of every designed record to FILE: one row "
                       "per primer (name, sequence, length, Tm, scale, purification, plate, well); "
                       ".tsv, .csv, or .xlsx with a second sheet of 96-well plates")
            ->type_name("FILE")
            ->check(orderFile);
    addOrderColumn(app, "--scale", bench.order.scale,
                   "the synthesis scale of the order sheet's rows", orderOption);
    addOrderColumn(app, "--purification", bench.order.purification,
                   "the purification of the order sheet's rows", orderOption);

    const CLI::Validator pdfFile = fileNameCheck(
        [](const std::string& name) {
            // Only the last suffix counts, in either case: "run.PDF" passes, "run.pdf.txt" does
            // not, and neither does a bare ".pdf", which has no extension for std::filesystem.
            return lowerCase(std::filesystem::path(name).extension().string()) == ".pdf";
        },
        "the assay sheet's name must end in .pdf: ");
    CLI::Option* sheetOption =
        app.add_option("--assay-sheet", pictures.assaySheet,
                       "print the bench protocol of set N of every designed record to FILE.pdf, "
                       "one page each: primers, reaction mix, cycling program, expected bands, "
                       "gel and map, flags")
            ->type_name("FILE")
            ->check(pdfFile);
    app.add_option("--reactions", pictures.reactions,
                   "the reactions of the assay sheet's master mix (10 % more is mixed)")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000))
        ->type_name("N")
        ->needs(sheetOption);
}

void finishBenchOptions(const CLI::App& app, BenchRequest& bench, PictureRequest& pictures,
                        DesignOptions& design, bool noCheckStructure) {
    // The order sheet and the pictures share one set number, so both show the same primers.
    bench.order.set = pictures.set;
    // Must be set before the structure test below, which reads it.
    bench.assaySheet = !pictures.assaySheet.empty();
    // The sheet lists the set's structure flags: the check runs for it (it adds figures,
    // it changes no set), unless --no-check-structure.
    if (bench.assaySheet && !noCheckStructure) {
        // Only ever switches the check on; one already asked for stays on without an assay sheet.
        design.checkStructure = true;
    }
    // Counting occurrences, not comparing values, tells a typed option from a default, even when
    // the typed value equals the default. When the option is absent, the field of the pictures
    // keeps what it had.
    if (app.get_option("--mg")->count() > 0) {
        pictures.magnesiumMilliMolar = design.divalentMilliMolar;
    }
    if (app.get_option("--dntp")->count() > 0) {
        pictures.dntpMilliMolar = design.dntpMilliMolar;
    }
}

} // namespace zelnor::cli
