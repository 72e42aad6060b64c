// The order sheet: primer names unique within a sheet, the wells of 96-well plates, the
// text sheets' fields, and the .xlsx read back by an independent reader (openpyxl).
#include "formats/fault.h"
#include "formats/order_sheet.h"
#include "formats/order_sheet_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace zelnor::formats {
namespace {

// Built on getline, so empty fields in the middle are kept but an empty last one is dropped: "a\n"
// gives one part and "x\ty\t" gives two. The line counts and the three-field test in `cells` below
// rely on this.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

// A set with four primers of distinct sequences; `tag` makes each assay's differ.
DesignedSet fakeSet(int tag, double tm = 58.04) {
    DesignedSet set;
    const char* bases[] = {"acgtacgtacgtacgtacgtac", "ttgacctgaagtcaacgtgaggtcatcg",
                           "ggtcaatcgcatttgacctgatgcaa", "agctgatccagtaggtcaacgtta"};
    for (std::size_t i = 0; i < primerRoleCount; ++i) {
        // Zero, one or two extra bases, so neighbouring tags give different lengths; the pattern
        // repeats every three tags, and tag 4 has the sequences of tag 1.
        set.primers[i].sequence = bases[i] + std::string(static_cast<std::size_t>(tag % 3), 'a');
        set.primers[i].length = static_cast<int>(set.primers[i].sequence.size());
        // One degree more per role, so a Tm shows which primer it came from: with the default, the
        // outer forward has 58.04 and the outer reverse 61.04.
        set.primers[i].tm = tm + static_cast<double>(i);
    }
    // Only the inner primers carry an allele. It is set in lower case here and comes out in upper
    // case in the order names, as in rs7_FI_G and rs7_RI_A.
    set.primers[static_cast<std::size_t>(PrimerRole::InnerForward)].allele = 'g';
    set.primers[static_cast<std::size_t>(PrimerRole::InnerReverse)].allele = 'a';
    return set;
}

// The set at index i gets tag i, so within the first three sets the primers' length tells which
// set an order sheet took.
Design fakeDesign(std::size_t sets) {
    Design design;
    design.status = DesignStatus::Designed;
    for (std::size_t i = 0; i < sets; ++i) {
        design.sets.push_back(fakeSet(static_cast<int>(i)));
    }
    return design;
}

// Assays count from 0: the plate is assay / 24 + 1, the row is assay % 8, and each group of eight
// assays moves four columns right. Assay 16 is in the third group, so its inner forward primer
// (role 1) falls in column 2 * 4 + 1 + 1 = 10 of row A, well A10.
TEST(OrderWells, AssaysRunDownThePlateFourPrimersSideBySide) {
    struct Case {
        std::size_t assay;
        PrimerRole role;
        std::size_t plate;
        std::string well;
    };
    // The cases sit on both sides of each step: assay 7 to 8 goes back to row A four columns on,
    // and 23 to 24 and 47 to 48 start a new plate.
    const std::vector<Case> cases = {
        {0, PrimerRole::OuterForward, 1, "A1"},   {0, PrimerRole::InnerForward, 1, "A2"},
        {0, PrimerRole::InnerReverse, 1, "A3"},   {0, PrimerRole::OuterReverse, 1, "A4"},
        {1, PrimerRole::OuterForward, 1, "B1"},   {7, PrimerRole::OuterReverse, 1, "H4"},
        {8, PrimerRole::OuterForward, 1, "A5"},   {16, PrimerRole::InnerForward, 1, "A10"},
        {23, PrimerRole::OuterReverse, 1, "H12"}, {24, PrimerRole::OuterForward, 2, "A1"},
        {24, PrimerRole::OuterReverse, 2, "A4"},  {47, PrimerRole::OuterReverse, 2, "H12"},
        {48, PrimerRole::OuterForward, 3, "A1"},
    };
    for (const Case& c : cases) {
        const WellPlace place = wellOf(c.assay, c.role);
        EXPECT_EQ(place.plate, c.plate) << c.assay;
        EXPECT_EQ(place.name(), c.well) << c.assay;
    }
    // The 24 assays of a plate fill its 96 wells, each once.
    std::set<std::string> wells;
    for (std::size_t assay = 0; assay < assaysPerPlate; ++assay) {
        for (std::size_t role = 0; role < primerRoleCount; ++role) {
            const WellPlace place = wellOf(assay, static_cast<PrimerRole>(role));
            EXPECT_EQ(place.plate, 1U);
            wells.insert(place.name());
        }
    }
    // The set drops repeated names, so 96 entries from 24 * 4 inserts mean that no two primers
    // share a well.
    EXPECT_EQ(wells.size(), 96U);
}

TEST(OrderSheet, NamesAreUniqueWithinTheSheet) {
    OrderSheet sheet;
    // All rows go into one sheet, so their order matters. Names clash regardless of case: RS1
    // meets rs1 and gets -2, the next rs1 finds that taken too and gets -3, and a record really
    // called rs1-2 becomes rs1-2-2. Blanks, commas, tabs, quotes and each of the two bytes of the
    // accented letter turn into an underscore, a colon stays, and an empty name becomes SNP.
    const std::vector<std::pair<std::string, std::string>> records = {
        {"rs1", "rs1"},
        {"RS1", "RS1-2"},
        {"rs1", "rs1-3"},
        {"rs1-2", "rs1-2-2"},
        {"a b,c\t\"d\xc3\xa9", "a_b_c__d__"},
        {"", "SNP"},
        {"chr1:12345", "chr1:12345"},
    };
    for (const auto& [record, expected] : records) {
        ASSERT_TRUE(sheet.add(record, fakeSet(1)));
        // Each successful add appends one line per primer role, so the record just added starts
        // four lines before the end, with its outer forward primer.
        const OrderLine& first = sheet.lines()[sheet.lines().size() - primerRoleCount];
        EXPECT_EQ(first.record, expected) << record;
        EXPECT_EQ(first.name, expected + "_FO");
    }
    std::set<std::string> names;
    for (const OrderLine& line : sheet.lines()) {
        std::string lower = line.name;
        for (char& c : lower) {
            // The cast to unsigned char is needed because tolower is undefined for negative values
            // other than EOF, which a plain char can hold.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        EXPECT_TRUE(names.insert(lower).second) << line.name;
    }
    EXPECT_EQ(sheet.assayCount(), records.size());
}

TEST(OrderSheet, RowsAreTheChosenSetsPrimersInOrder) {
    // The set number in the options counts from 1, so 2 picks `design.sets[1]`.
    OrderSheet sheet(OrderOptions{2, "100 nmol", "HPLC"});
    const Design design = fakeDesign(3);
    ASSERT_TRUE(sheet.add("rs7", design));
    ASSERT_EQ(sheet.lines().size(), 4U);
    const std::vector<std::string> names = {"rs7_FO", "rs7_FI_G", "rs7_RI_A", "rs7_RO"};
    for (std::size_t i = 0; i < 4; ++i) {
        const OrderLine& line = sheet.lines()[i];
        EXPECT_EQ(line.name, names[i]);
        // The design's bases are in lower case; none may be left so in the order.
        EXPECT_EQ(line.sequence.find_first_of("acgt"), std::string::npos);
        EXPECT_EQ(line.length, static_cast<int>(design.sets[1].primers[i].sequence.size()));
        EXPECT_EQ(line.well, "A" + std::to_string(i + 1));
    }
    // The set chosen is the second: its primers are one base longer than the first's.
    EXPECT_EQ(sheet.lines()[0].sequence, "ACGTACGTACGTACGTACGTACA");
    const std::vector<std::string> fields = orderFields(sheet.lines()[0], sheet.options());
    // Set 2 has tag 1, so its outer forward primer has 22 + 1 = 23 bases, and its Tm of 58.04
    // prints as 58.0.
    EXPECT_EQ(fields, (std::vector<std::string>{"rs7_FO", "ACGTACGTACGTACGTACGTACA", "23", "58.0",
                                                "100 nmol", "HPLC", "1", "A1"}));
}

TEST(OrderSheet, RecordsWithoutTheChosenSetAddNothing) {
    OrderSheet sheet(OrderOptions{3, "25 nmol", "desalted"});
    EXPECT_FALSE(sheet.add("two", fakeDesign(2)));
    Design notFound;
    notFound.status = DesignStatus::NotFound;
    EXPECT_FALSE(sheet.add("none", notFound));
    // This design does hold a third set, so the status alone must turn it away; the first case
    // fails for having two sets only.
    Design refused = fakeDesign(3);
    refused.status = DesignStatus::Refused;
    EXPECT_FALSE(sheet.add("refused", refused));
    EXPECT_TRUE(sheet.lines().empty());
    // A name is not taken by a record that added nothing.
    EXPECT_TRUE(sheet.add("two", fakeDesign(3)));
    EXPECT_EQ(sheet.lines()[0].record, "two");
}

// 61.25 is exact in binary, a true tie, and goes to the even digit, 61.2. 59.96 carries into the
// whole degrees. 55.649 must be rounded once: going through 55.65 could end at 55.7.
TEST(OrderSheet, TmHasOneDecimalRoundedAsTheReport) {
    for (const auto& [tm, text] : std::vector<std::pair<double, std::string>>{
             {57.0, "57.0"}, {61.25, "61.2"}, {61.35, "61.4"}, {59.96, "60.0"}, {55.649, "55.6"}}) {
        OrderLine line;
        line.tm = tm;
        EXPECT_EQ(orderFields(line, {})[3], text) << tm;
    }
}

TEST(OrderSheet, TextSheetsHaveTheHeaderAndQuoteWhatNeedsIt) {
    OrderSheet sheet(OrderOptions{1, "25 nmol", "HPLC, \"ultra\""});
    ASSERT_TRUE(sheet.add("rs1", fakeSet(0)));
    const std::vector<std::string> tsv = split(orderSheetText(sheet, OrderSheetFormat::Tsv), '\n');
    // The header and four primers; a newline at the end adds no sixth part, as `split` drops it.
    ASSERT_EQ(tsv.size(), 5U);
    EXPECT_EQ(tsv[0], "Name\tSequence\tLength\tTm\tScale\tPurification\tPlate\tWell");
    EXPECT_EQ(tsv[4],
              "rs1_RO\tAGCTGATCCAGTAGGTCAACGTTA\t24\t61.0\t25 nmol\tHPLC, \"ultra\"\t1\tA4");
    // The same purification text needs different treatment in each format: the tab-separated sheet
    // keeps its comma and quotes as they are, while CSV wraps the field in quotes and doubles
    // those inside.
    const std::vector<std::string> csv = split(orderSheetText(sheet, OrderSheetFormat::Csv), '\n');
    ASSERT_EQ(csv.size(), 5U);
    EXPECT_EQ(csv[0], "Name,Sequence,Length,Tm,Scale,Purification,Plate,Well");
    EXPECT_EQ(csv[1], "rs1_FO,ACGTACGTACGTACGTACGTAC,22,58.0,25 nmol,\"HPLC, \"\"ultra\"\"\",1,A1");
    // An empty sheet is its header.
    EXPECT_EQ(orderSheetText(OrderSheet{}, OrderSheetFormat::Csv),
              "Name,Sequence,Length,Tm,Scale,Purification,Plate,Well\n");
}

TEST(OrderSheet, FormatFollowsTheExtension) {
    // Case does not matter, and only the extension of the file name itself counts: a dot in a
    // folder name neither hides it, as in a/b.c/orders.xlsx, nor stands in for it, as in
    // a.xlsx/orders.
    const std::vector<std::pair<std::string, std::optional<OrderSheetFormat>>> cases = {
        {"orders.tsv", OrderSheetFormat::Tsv},
        {"ORDERS.CSV", OrderSheetFormat::Csv},
        {"a/b.c/orders.xlsx", OrderSheetFormat::Xlsx},
        {"orders.xls", std::nullopt},
        {"orders", std::nullopt},
        {"a.xlsx/orders", std::nullopt},
        {"orders.txt", std::nullopt},
    };
    for (const auto& [path, format] : cases) {
        EXPECT_EQ(orderSheetFormatOf(path), format) << path;
    }
}

// Gives each test a folder of its own, made before it and removed with its contents after it, and
// reads back what the test wrote there, either as raw bytes or through a separate Python process.
class OrderFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time, in one process or
        // several, out of each other's folder.
        folder = std::filesystem::temp_directory_path() /
                 ("zelnor-order-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    static std::string read(const std::filesystem::path& path) {
        // Binary mode, so that line ends are compared as they were written.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The cells of a workbook as openpyxl reads them: sheet -> cell -> value.
    static std::map<std::string, std::map<std::string, std::string>>
    cells(const std::filesystem::path& path) {
        // The command goes through the shell; the single quotes keep a path with blanks as one
        // argument.
        const std::string command = std::string(ZELNOR_SYSTEM_PYTHON) + " " + ZELNOR_DUMP_WORKBOOK +
                                    " '" + path.string() + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string output;
        char buffer[4096];
        // If the pipe did not open, the loop reads nothing and the status below becomes -1, so the
        // failure is reported there and not by a crash here.
        for (std::size_t count;
             pipe != nullptr && (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, count);
        }
        const int status = pipe != nullptr ? ::pclose(pipe) : -1;
        EXPECT_EQ(status, 0) << command;
        std::map<std::string, std::map<std::string, std::string>> sheets;
        for (const std::string& line : split(output, '\n')) {
            const std::vector<std::string> fields = split(line, '\t');
            // A line is sheet, cell and value. One with an empty value splits into two fields and
            // is skipped, so an empty cell is simply missing from the map; the tests look for that
            // with count.
            if (fields.size() == 3) {
                sheets[fields[0]][fields[1]] = fields[2];
            }
        }
        return sheets;
    }
    std::filesystem::path folder;
};

TEST_F(OrderFile, TextSheetsAreWrittenAsTheTextSays) {
    OrderSheet sheet;
    sheet.add("rs1", fakeSet(0));
    for (const auto& [name, format] :
         {std::pair{"o.tsv", OrderSheetFormat::Tsv}, std::pair{"o.CSV", OrderSheetFormat::Csv}}) {
        // No format is passed: the writer takes it from the path, and o.CSV checks the upper-case
        // extension on a real file.
        writeOrderSheet((folder / name).string(), sheet);
        EXPECT_EQ(read(folder / name), orderSheetText(sheet, format));
    }
}

TEST_F(OrderFile, FailureLeavesNoFileAndKeepsAnOldOne) {
    OrderSheet sheet;
    sheet.add("rs1", fakeSet(0));
    EXPECT_THROW(writeOrderSheet((folder / "missing" / "o.xlsx").string(), sheet), Fault);
    EXPECT_THROW(writeOrderSheet((folder / "o.txt").string(), sheet), Fault);
    EXPECT_FALSE(std::filesystem::exists(folder / "o.txt"));
    // A name longer than a cell holds fails the workbook; the file there stays as it was.
    { std::ofstream(folder / "o.xlsx") << "old"; }
    OrderSheet huge;
    // An .xlsx cell holds at most 32767 characters, so a name built on 40000 cannot be written.
    huge.add(std::string(40000, 'n'), fakeSet(0));
    EXPECT_THROW(writeOrderSheet((folder / "o.xlsx").string(), huge), Fault);
    EXPECT_EQ(read(folder / "o.xlsx"), "old");
    // The old workbook is the only entry left, so the failed writes left behind neither a partial
    // or temporary file nor the missing folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(OrderFile, WorkbookReadsBackWithItsPlates) {
    // 25 assays: plate 1 full, the 25th starts plate 2.
    OrderSheet sheet;
    for (int i = 1; i <= 25; ++i) {
        // The 25th record repeats the name rs1, so the workbook must show it as rs1-2.
        ASSERT_TRUE(sheet.add(i == 25 ? "rs1" : "rs" + std::to_string(i), fakeSet(i)));
    }
    const std::filesystem::path path = folder / "orders.xlsx";
    writeOrderSheet(path.string(), sheet);
    const auto sheets = cells(path);
    ASSERT_EQ(sheets.size(), 2U);
    ASSERT_TRUE(sheets.count("Order") == 1 && sheets.count("Plates") == 1);
    const auto& order = sheets.at("Order");
    const std::string columns = "ABCDEFGH";
    for (std::size_t c = 0; c < columns.size(); ++c) {
        EXPECT_EQ(order.at(columns.substr(c, 1) + "1"), orderSheetHeader()[c]);
    }
    // One row per primer; the names unique; each row's fields as the text sheet has them.
    std::set<std::string> names;
    ASSERT_EQ(sheet.lines().size(), 100U);
    for (std::size_t i = 0; i < sheet.lines().size(); ++i) {
        const std::string row = std::to_string(i + 2);
        const std::vector<std::string> fields = orderFields(sheet.lines()[i], sheet.options());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string& cell = order.at(columns.substr(c, 1) + row);
            if (columns[c] == 'D') { // the Tm, a number
                // Compared as numbers, since the text of a numeric cell need not keep the ".0".
                // The cell must hold the rounded value, 58.0 and not 58.04.
                EXPECT_DOUBLE_EQ(std::stod(cell), std::stod(fields[c])) << row;
            } else {
                EXPECT_EQ(cell, fields[c]) << row << columns[c];
            }
        }
        EXPECT_TRUE(names.insert(fields[0]).second) << fields[0];
    }
    EXPECT_EQ(order.count("A102"), 0U);
    EXPECT_TRUE(names.count("rs1-2_FO") == 1);

    // The plates: a title, column numbers 1-12 in B..M, row letters A-H in column A, the
    // primer names in their wells; plate 2 starts 11 rows down.
    const auto& plates = sheets.at("Plates");
    EXPECT_EQ(plates.at("A1"), "Plate 1");
    EXPECT_EQ(plates.at("B2"), "1");
    EXPECT_EQ(plates.at("M2"), "12");
    EXPECT_EQ(plates.at("A3"), "A");
    EXPECT_EQ(plates.at("A10"), "H");
    EXPECT_EQ(plates.at("B3"), "rs1_FO"); // assay 1: A1..A4
    EXPECT_EQ(plates.at("E3"), "rs1_RO");
    EXPECT_EQ(plates.at("B4"), "rs2_FO");   // assay 2: B1
    EXPECT_EQ(plates.at("F3"), "rs9_FO");   // assay 9: A5
    EXPECT_EQ(plates.at("M10"), "rs24_RO"); // assay 24: H12
    EXPECT_EQ(plates.at("A12"), "Plate 2");
    EXPECT_EQ(plates.at("B14"), "rs1-2_FO"); // assay 25: plate 2, A1..A4
    EXPECT_EQ(plates.at("C14"), "rs1-2_FI_G");
    EXPECT_EQ(plates.at("D14"), "rs1-2_RI_A");
    EXPECT_EQ(plates.at("E14"), "rs1-2_RO");
    // Plate 2 has a single assay, so the cell right of its four primers and the one below its
    // first stay empty.
    EXPECT_EQ(plates.count("F14"), 0U);
    EXPECT_EQ(plates.count("B15"), 0U);
    // Every well the order sheet names holds that primer on its plate.
    for (const OrderLine& line : sheet.lines()) {
        // Each plate takes 11 rows, with its title and column numbers in the first two, so row A
        // is the third. Column A holds the row letters, which moves well column n to the n-th
        // letter after A. Well A4 on plate 2 gives top = 11, column E and row 11 + 3 + 0 = 14,
        // that is E14.
        const std::size_t top = (line.plate - 1) * 11;
        const std::string cell =
            std::string(1, static_cast<char>('A' + std::stoi(line.well.substr(1)))) +
            std::to_string(top + 3 + static_cast<std::size_t>(line.well[0] - 'A'));
        EXPECT_EQ(plates.at(cell), line.name) << line.well;
    }
}

} // namespace
} // namespace zelnor::formats
