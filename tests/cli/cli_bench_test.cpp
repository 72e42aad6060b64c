// zelnor-cli's bench outputs: --order-sheet (TSV, CSV, .xlsx read back by openpyxl) and
// --assay-sheet (its text read back by pdftotext), and the one message and status of each
// way they can fail.

#include "tests/common/cli_runner.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using zelnor::testing::CliRun;
using zelnor::testing::readFile;

const std::string examples = ZELNOR_EXAMPLES_DIR;

// getline drops each line end and a final newline adds no empty last line, so a header and eight
// rows count as nine. An empty text gives an empty vector.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// An empty field between two separators is kept, but one after the last separator is dropped: with
// ';' as the separator, "a;;" gives "a" and an empty field. Quotes mean nothing here, so a quoted
// CSV field holding a comma would be cut in two.
std::vector<std::string> fields(const std::string& line, char separator) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, separator);) {
        out.push_back(field);
    }
    return out;
}

// Runs the program in the test's folder on FASTA files built from one example sequence, then reads
// its workbook and PDF back through outside tools. Since each record has the same bases, the tests
// tell records apart by name alone.
class CliBench : public zelnor::testing::CliFolderTest {
protected:
    CliBench() : CliFolderTest("zelnor-bench-") {}
    void SetUp() override {
        // The bundled FASTA's first record: the example SNP.
        const std::string fasta = readFile(fs::path(examples) / "snps.fa");
        // The cut starts after the header line and ends before the next '>', so the sequence keeps
        // its line breaks, the last one included. writeFasta counts on that.
        const std::size_t start = fasta.find('\n') + 1;
        sequence = fasta.substr(start, fasta.find('>', start) - start);
    }

    CliRun run(const std::string& arguments) const {
        return zelnor::testing::runCliOffscreen(arguments, dir);
    }
    // A FASTA of the example SNP under each name.
    void writeFasta(const std::string& name, const std::vector<std::string>& records) const {
        std::ofstream out(dir / name);
        for (const std::string& record : records) {
            // No newline is written after the sequence because it brings its own; without it the
            // next '>' would not start a line.
            out << '>' << record << '\n' << sequence;
        }
    }
    // sheet -> cell -> value, as openpyxl reads the workbook.
    std::map<std::string, std::map<std::string, std::string>>
    workbook(const std::string& name) const {
        const CliRun dump = zelnor::testing::runShell(std::string(ZELNOR_SYSTEM_PYTHON) + " '" +
                                                          ZELNOR_DUMP_WORKBOOK + "' '" +
                                                          (dir / name).string() + "'",
                                                      reader());
        // An EXPECT, since googletest's ASSERT macros return without a value and cannot be used in
        // a function that returns one. After a failure the caller gets a map of whatever was
        // printed.
        EXPECT_EQ(dump.status, 0) << dump.err;
        std::map<std::string, std::map<std::string, std::string>> sheets;
        for (const std::string& line : lines(dump.out)) {
            const std::vector<std::string> cell = fields(line, '\t');
            // A line whose value is empty gives just two fields and is left out, so to the tests
            // an empty cell looks the same as one that is not there.
            if (cell.size() == 3) {
                sheets[cell[0]][cell[1]] = cell[2];
            }
        }
        return sheets;
    }
    // A folder of the test's own for the readers' outputs.
    fs::path reader() const {
        // create_directories accepts a folder that is already there, so a test can read several
        // outputs. The folder is one more entry in dir, which matters to a test that counts the
        // entries.
        fs::create_directories(dir / "reader");
        return dir / "reader";
    }
    std::string pdfText(const std::string& name) const {
        const CliRun text = zelnor::testing::runShell(
            std::string(ZELNOR_PDFTOTEXT) + " -layout '" + (dir / name).string() + "' -", reader());
        EXPECT_EQ(text.status, 0) << text.err;
        return text.out;
    }

    std::string sequence;
};

// Twenty-five assays are one more than the 24 that fit a plate of 96 wells at four primers each,
// so the last one must open plate 2.
TEST_F(CliBench, WorkbookOfTwentyFiveAssaysHasUniqueNamesAndTwoPlates) {
    std::vector<std::string> names;
    for (int i = 1; i <= 24; ++i) {
        names.push_back("rs" + std::to_string(i));
    }
    names.emplace_back("RS1"); // the same name but for case: gets a suffix
    writeFasta("snps.fa", names);
    const CliRun result = run("-q --nop 2 --order-sheet orders.xlsx snps.fa");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto sheets = workbook("orders.xlsx");
    ASSERT_EQ(sheets.size(), 2U);
    const auto& order = sheets.at("Order");
    EXPECT_EQ(order.at("A1"), "Name");
    EXPECT_EQ(order.at("H1"), "Well");
    std::set<std::string> seen;
    // 25 assays of four primers fill rows 2 to 101 below the header. at throws for a missing cell,
    // so a gap ends the test.
    for (int row = 2; row <= 101; ++row) {
        const std::string name = order.at("A" + std::to_string(row));
        EXPECT_TRUE(seen.insert(name).second) << name;
        const int assay = (row - 2) / 4; // 0-based
        const int primer = (row - 2) % 4;
        // An assay takes four wells side by side, and eight assays go down rows A to H before the
        // next four columns begin. Row 97 is assay 23, primer 3: 'A' + 7 is H and 23 / 8 * 4 + 3 +
        // 1 is 12, so H12 on plate 1. Row 98 is assay 24, which gives A1 on plate 2.
        const int onPlate = assay % 24;
        const std::string well = std::string(1, static_cast<char>('A' + onPlate % 8)) +
                                 std::to_string(onPlate / 8 * 4 + primer + 1);
        EXPECT_EQ(order.at("G" + std::to_string(row)), std::to_string(assay / 24 + 1)) << row;
        EXPECT_EQ(order.at("H" + std::to_string(row)), well) << row;
        EXPECT_EQ(order.at("E" + std::to_string(row)), "25 nmol");
        EXPECT_EQ(order.at("F" + std::to_string(row)), "desalted");
    }
    EXPECT_EQ(order.count("A102"), 0U);
    EXPECT_EQ(order.at("A2"), "rs1_FO");
    EXPECT_EQ(order.at("A98"), "RS1-2_FO");
    // Well A1 is in B3 and H12 in M10, so sheet columns run one ahead of the plate's and row A is
    // the sheet's row 3. Plate 2 repeats this eleven rows lower, with A1 in B14.
    const auto& plates = sheets.at("Plates");
    EXPECT_EQ(plates.at("B3"), "rs1_FO");   // plate 1, A1
    EXPECT_EQ(plates.at("M10"), "rs24_RO"); // plate 1, H12
    EXPECT_EQ(plates.at("A12"), "Plate 2");
    EXPECT_EQ(plates.at("B14"), "RS1-2_FO"); // plate 2, A1
    EXPECT_EQ(plates.at("E14"), "RS1-2_RO"); // plate 2, A4
}

TEST_F(CliBench, TextSheetsTakeTheSetAndTheOrderColumns) {
    writeFasta("two.fa", {"rsA", "rsB"});
    const CliRun tsv = run("-q --format tsv --set 2 --order-sheet o.tsv two.fa");
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    const CliRun csv =
        run("-q --set 2 --order-sheet o.csv --scale '100 nmol' --purification 'HPLC, dual' two.fa");
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<std::string> rows = lines(readFile(dir / "o.tsv"));
    // The header, then two records of four primers each.
    ASSERT_EQ(rows.size(), 9U);
    EXPECT_EQ(rows[0], "Name\tSequence\tLength\tTm\tScale\tPurification\tPlate\tWell");
    // The sequences are those of set 2 in the TSV of the run, upper case.
    const std::vector<std::string> table = lines(tsv.out);
    const std::vector<std::string> header = fields(table[3], '\t'); // after 3 comment lines
    // Zero doubles as not found, which works since column 0 holds the record name. The assertion
    // on fo stops the test before the name could be read as a sequence.
    std::size_t rank = 0, fo = 0;
    for (std::size_t i = 0; i < header.size(); ++i) {
        rank = header[i] == "rank" ? i : rank;
        fo = header[i] == "outer_forward_sequence" ? i : fo;
    }
    ASSERT_GT(fo, 0U);
    bool found = false;
    for (const std::string& line : table) {
        const std::vector<std::string> f = fields(line, '\t');
        if (f.size() > fo && f[0] == "rsB" && f[rank] == "2") {
            std::string upper = f[fo];
            for (char& c : upper) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            // Row 0 is the header and rows 1 to 4 are rsA's primers, so row 5 is rsB's first one.
            // As the second assay it goes one row down, to B1.
            EXPECT_EQ(fields(rows[5], '\t')[1], upper);
            found = true;
        }
    }
    EXPECT_TRUE(found) << tsv.out;
    EXPECT_EQ(fields(rows[5], '\t')[0], "rsB_FO");
    EXPECT_EQ(fields(rows[5], '\t')[7], "B1");
    const std::vector<std::string> csvRows = lines(readFile(dir / "o.csv"));
    ASSERT_EQ(csvRows.size(), 9U);
    // The comma inside the purification needs quotes in a CSV, so the row is matched as text;
    // fields would split it there.
    EXPECT_NE(csvRows[1].find(",100 nmol,\"HPLC, dual\",1,A1"), std::string::npos) << csvRows[1];
}

TEST_F(CliBench, AssaySheetIsOnePagePerDesignedRecord) {
    writeFasta("three.fa", {"rsA", "rsB", "rsC"});
    const CliRun result =
        run("-q --format tsv --mg 2 --reactions 48 --assay-sheet sheet.pdf three.fa");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string text = pdfText("sheet.pdf");
    // pdftotext ends each page with a form feed, so three of them mean three pages.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 3);
    for (const char* name : {"rsA: assay sheet, primer set 1", "rsB: assay sheet, primer set 1",
                             "rsC: assay sheet, primer set 1", "rsC_RO", "Master mix, 48 + 10 %",
                             "MgCl2: 2 mM, as given to the design", "Annealing",
                             "G/G:", "A/G:", "A/A:", "Page 3 of 3", "Structure:"}) {
        EXPECT_NE(text.find(name), std::string::npos) << name;
    }
    // In the report format too the sheet carries the structure check, and the report is
    // the one of a run without the sheet.
    const CliRun report = run("-q --assay-sheet one.pdf three.fa");
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(report.out, run("-q three.fa").out);
    const std::string reported = pdfText("one.pdf");
    EXPECT_EQ(reported.find("not checked"), std::string::npos);
    EXPECT_NE(reported.find("Structure: "), std::string::npos);
    // The primers of set 1 of the TSV, upper case.
    const std::vector<std::string> table = lines(result.out);
    const std::vector<std::string> header = fields(table[3], '\t'); // after 3 comment lines
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string suffix = "_sequence";
        // The size test must come first: for a name shorter than the suffix the unsigned
        // subtraction would wrap and substr would throw.
        if (header[i].size() > suffix.size() &&
            header[i].substr(header[i].size() - suffix.size()) == suffix) {
            std::string upper = fields(table[4], '\t')[i];
            for (char& c : upper) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            EXPECT_NE(text.find(upper), std::string::npos) << header[i];
        }
    }
}

// Each record has just two sets, so set 3 exists for neither. The two sheets differ then: the
// order sheet is still written with its header alone, while the assay sheet, which would have no
// page, is not created.
TEST_F(CliBench, RecordsWithoutSetNAreNamedAndEndWithStatusOne) {
    writeFasta("two.fa", {"rsA", "rsB"});
    const CliRun result = run("-q --nop 2 --set 3 --order-sheet o.tsv --assay-sheet s.pdf two.fa");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("record 'rsA': no primer set 3 to order or print (2 found)"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("no designed record to print: the assay sheet is not written"),
              std::string::npos);
    EXPECT_EQ(readFile(dir / "o.tsv"),
              "Name\tSequence\tLength\tTm\tScale\tPurification\tPlate\tWell\n");
    EXPECT_FALSE(fs::exists(dir / "s.pdf"));
}

TEST_F(CliBench, BadBenchOptionsAreRefusedAndWriteNothing) {
    const std::string input = " '" + examples + "/example.txt'";
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"--order-sheet o.xls", 64, "must end in .tsv, .csv or .xlsx"},
        {"--assay-sheet s.svg", 64, "must end in .pdf"},
        {"--scale 1umol", 64, "--scale requires --order-sheet"},
        {"--reactions 12", 64, "--reactions requires --assay-sheet"},
        {"--assay-sheet s.pdf --reactions 0", 64, "--reactions"},
        {"--order-sheet o.tsv --purification ''", 64, "empty"},
        {"-o o.tsv --order-sheet o.tsv", 64, "name the same file"},
        {"--order-sheet missing/o.xlsx", 74, "cannot write 'missing/o.xlsx'"},
        {"--assay-sheet missing/s.pdf", 74, "missing/s.pdf"},
    };
    for (const Case& c : cases) {
        const CliRun result = run(c.arguments + input);
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << "\n"
                                                                 << result.err;
        if (c.status == 74) { // a usage error adds CLI11's hint to run --help
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1)
                << c.arguments << "\n"
                << result.err;
        }
        EXPECT_FALSE(fs::exists(dir / "o.tsv") || fs::exists(dir / "o.xls") ||
                     fs::exists(dir / "s.pdf") || fs::exists(dir / "s.svg"))
            << c.arguments;
        std::size_t left = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) {
            ++left;
        }
        // Counting the entries also catches a file under another name, such as a temporary one, or
        // the missing folder created on the way. All cases share the folder, so a leftover would
        // fail the later ones too.
        EXPECT_EQ(left, 2U) << c.arguments << ": only stdout and stderr";
    }
}

} // namespace

// The workbook is made by a module the program loads only for an .xlsx sheet: a program
// installed without it still writes the text sheets, and ends an .xlsx one with 70 and
// one line, leaving no file.
TEST_F(CliBench, AWorkbookWithoutItsModuleEndsWith70AndWritesNothing) {
    const fs::path alone = dir / "bin" / "zelnor-cli";
    fs::create_directories(alone.parent_path());
    fs::copy_file(ZELNOR_CLI_PATH, alone);
    const std::string input = " '" + examples + "/example.txt'";
    const auto runAlone = [&](const std::string& arguments) {
        fs::create_directories(dir / "out");
        return zelnor::testing::runShell("'" + alone.string() + "' -q " + arguments + input,
                                         dir / "out", {dir, {}});
    };
    // The text sheet goes first as a control: it shows that the copied program runs at all, so the
    // 70 below is due to the workbook.
    const CliRun text = runAlone("--order-sheet o.tsv");
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(fs::exists(dir / "o.tsv"));
    const CliRun workbook = runAlone("--order-sheet o.xlsx");
    EXPECT_EQ(workbook.status, 70);
    EXPECT_EQ(workbook.err.rfind("zelnor-cli: cannot load the order workbook: ", 0), 0u)
        << workbook.err;
    EXPECT_EQ(std::count(workbook.err.begin(), workbook.err.end(), '\n'), 1) << workbook.err;
    EXPECT_FALSE(fs::exists(dir / "o.xlsx"));
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}
