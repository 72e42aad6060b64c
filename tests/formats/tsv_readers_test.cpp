// Every TSV that zelnor-cli writes reads back through the README's own pandas and R
// commands with the same rows and the same field texts, and each name, percent-decoded,
// is the FASTA header's first word or the VCF ID byte for byte, whatever bytes they hold.

#include "tests/common/cli_runner.h"
#include "tests/common/files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zelnor::testing::CliRun;
using zelnor::testing::readFile;
using zelnor::testing::writeFile;

// The README's reading commands, line for line; the test checks that the README still
// holds each of them and runs them on a file named designs.tsv.
const std::vector<std::string> pandasLines = {
    "import pandas as pd",
    "text = {column: str for column in (\"name\", \"chrom\", \"variants_under_primers\", "
    "\"reason\")}",
    "table = pd.read_csv(\"designs.tsv\", sep=\"\\t\", comment=\"#\", converters=text)",
};
// readBack picks these by index, so their number and order matter: the first and last run for
// every table, the second only for one made from a VCF. The last command is a single README line
// joined from two literals.
const std::vector<std::string> rLines = {
    "text <- c(name = \"character\", reason = \"character\")",
    "text <- c(text, chrom = \"character\", variants_under_primers = \"character\")",
    "table <- read.delim(\"designs.tsv\", comment.char = \"#\", na.strings = character(0), "
    "colClasses = text)",
};

// After the README's lines: the row count, then per row the raw texts of name, chrom,
// variants_under_primers and reason as hex of their bytes ("-" for a column the file
// lacks), each after '=' so that an empty text stays a word; pandas adds the name as
// Python's own percent-decoder reads it.
const char* const pandasPrint = R"(
from urllib.parse import unquote_to_bytes
print(len(table))
for _, row in table.iterrows():
    words = ["=" + row[c].encode("utf-8").hex() if c in table.columns else "-"
             for c in ("name", "chrom", "variants_under_primers", "reason")]
    print(" ".join(words + ["=" + unquote_to_bytes(row["name"]).hex()]))
)";
// A missing column gives one "-" per row rather than a single one, so that x[i] in the last loop
// finds a word for each row. charToRaw prints a byte as two lower-case hex digits, the form hexOf
// builds for the comparison.
const char* const rPrint = R"(
hex <- function(column) {
    if (!(column %in% names(table))) return(rep("-", nrow(table)))
    vapply(table[[column]], function(x) paste0("=", paste(charToRaw(x), collapse = "")), "")
}
cat(nrow(table), "\n")
columns <- lapply(c("name", "chrom", "variants_under_primers", "reason"), hex)
for (i in seq_len(nrow(table))) cat(vapply(columns, function(x) x[i], ""), "\n")
)";

// Gives "=" and then two lower-case hex digits per byte, as both print scripts do: "a#" becomes
// "=6123" and an empty text becomes "=".
std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "=";
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xff is negative, and its shifted value would index
        // before the start of digits.
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

// Percent-decoding: "%" and two hex digits give that byte.
std::string decoded(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // The length test comes first, so a '%' with fewer than two characters after it, as in
        // "trail%", is kept as it stands, and so is one followed by anything but hex digits.
        if (text[k] == '%' && k + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[k + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[k + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(k + 1, 2), nullptr, 16));
            // With the loop's own step this passes all three characters. The output is not scanned
            // again, so "%2541" gives "%41" and not "A".
            k += 2;
        } else {
            out += text[k];
        }
    }
    return out;
}

// Keeps empty parts, so a field's place in its row matches its column: "a", two tabs and "b" give
// three parts, and an empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        // The part after the last separator is stored before this return, so a text that ends in a
        // separator still yields its final empty part.
        if (at == std::string::npos) {
            return parts;
        }
        from = at + 1;
    }
}

// A TSV as the file holds it: the header's columns and each row's fields.
struct Table {
    std::vector<std::string> columns;
    // rows[r][k] belongs to columns[k]; tableOf splits both with the same separator to keep them
    // in step.
    std::vector<std::vector<std::string>> rows;
    // The row must exist. A column the file lacks gives an empty text, the same as an empty field
    // does; where the difference matters, has() tells the two apart.
    std::string field(std::size_t row, const std::string& column) const {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (columns[k] == column) {
                return rows[row][k];
            }
        }
        return {};
    }
    bool has(const std::string& column) const {
        return std::find(columns.begin(), columns.end(), column) != columns.end();
    }
};

// Returns the fields undecoded, just as they stand between the tabs, so that readBack can compare
// them with what the readers print.
Table tableOf(const std::string& tsv) {
    Table table;
    std::istringstream in(tsv);
    for (std::string line; std::getline(in, line);) {
        // Only '#' with a space after it marks a comment here. A row that began with a raw "#lead"
        // would be counted by this function but dropped by the readers, to which any '#' opens a
        // comment, and the row counts in readBack would then differ.
        if (line.starts_with("# ")) {
            continue;
        }
        // The first line that is not a comment is the header; every later one is a row.
        if (table.columns.empty()) {
            table.columns = split(line, '\t');
        } else {
            table.rows.push_back(split(line, '\t'));
        }
    }
    return table;
}

// Each test has a directory of its own for the inputs, the TSV and the reader scripts, so files
// are named without a path on the command lines and in the README's commands.
class TsvReaders : public ::testing::Test {
protected:
    void SetUp() override { dir = zelnor::testing::freshTestDir("zelnor-tsv-readers-"); }
    void TearDown() override { fs::remove_all(dir); }

    // The arguments reach the shell as they are, so a caller has to quote a path itself. The exit
    // status is left to the caller, because a run with a refused record is expected to end with 2.
    CliRun cli(const std::string& arguments) const {
        return zelnor::testing::runShell(std::string("'") + ZELNOR_CLI_PATH + "' -q " + arguments,
                                         dir, {dir, {}});
    }

    // What a reader printed: one line per row of words.
    std::vector<std::vector<std::string>> read(const char* program, const char* options,
                                               const std::string& script, const char* file) const {
        // CMake's find_program leaves a value ending in NOTFOUND when it finds no program. A
        // missing reader thus fails the test instead of skipping it.
        if (std::string_view(program).ends_with("NOTFOUND")) {
            ADD_FAILURE() << "no " << file
                          << " reader: install python3-pandas and r-base-core "
                             "(scripts/debian-packages.txt) and configure again";
            return {};
        }
        // The script goes through a file, so its quotes, '#' and '$' never meet the shell.
        writeFile(dir / file, script);
        // options is joined directly to the file name, so it must be empty or end in a space.
        const CliRun run = zelnor::testing::runShell(
            std::string("'") + program + "' " + options + file, dir, {dir, {}});
        // An ASSERT cannot be used in a function that returns a value. The output is still split
        // after a failure, and readBack reports what is absent from it.
        EXPECT_EQ(run.status, 0) << program << ": " << run.err;
        std::vector<std::vector<std::string>> lines;
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> words;
            std::istringstream w(line);
            // Splitting on white space drops the blank that R's cat leaves before the line end, so
            // "3 " is read as the one word "3".
            for (std::string word; w >> word;) {
                words.push_back(word);
            }
            lines.push_back(words);
        }
        return lines;
    }

    // Reads designs.tsv with both readers and checks that each gives the file's rows and
    // field texts; returns the table as the file holds it.
    Table readBack(const std::string& tsv, bool vcf) const {
        writeFile(dir / "designs.tsv", tsv);
        const Table table = tableOf(tsv);
        std::string pandas;
        for (const std::string& line : pandasLines) {
            pandas += line + "\n";
        }
        // The second R line names columns that belong to a VCF table, so it is left out for a
        // FASTA or plain text run. The print script comes after these lines because it uses the
        // table they make.
        std::string r = rLines[0] + "\n" + (vcf ? rLines[1] + "\n" : "") + rLines[2] + "\n";
        const auto fromPandas = read(ZELNOR_PANDAS_PYTHON, "", pandas + pandasPrint, "read.py");
        // read.delim is in utils; R's other default packages (methods, stats, graphics, ...)
        // take two thirds of its start and have no part in reading the table.
        const auto fromR = read(ZELNOR_RSCRIPT, "--default-packages=utils ", r + rPrint, "read.R");
        const std::vector<std::string> columns{"name", "chrom", "variants_under_primers", "reason"};
        // Pointers let the loop body tell by address which reader's output it is looking at.
        for (const auto* lines : {&fromPandas, &fromR}) {
            SCOPED_TRACE(lines == &fromR ? "R" : "pandas");
            // Without this check, front() would have no element and size() - 1 below would wrap
            // around.
            if (lines->empty()) {
                ADD_FAILURE() << "the reader printed nothing";
                continue;
            }
            EXPECT_EQ(lines->front(), std::vector<std::string>{std::to_string(table.rows.size())});
            // One line for the count and one per row. The loop below indexes row + 1, so it runs
            // only when the number of lines is right.
            if (lines->size() != table.rows.size() + 1) {
                ADD_FAILURE() << lines->size() - 1 << " rows read of " << table.rows.size();
                continue;
            }
            for (std::size_t row = 0; row < table.rows.size(); ++row) {
                const std::vector<std::string>& words = (*lines)[row + 1];
                if (words.size() < columns.size()) {
                    ADD_FAILURE() << "row " << row << ": " << words.size() << " words";
                    continue;
                }
                for (std::size_t k = 0; k < columns.size(); ++k) {
                    // Compares raw field texts, still percent-encoded. A column that is absent
                    // must print "-", while one that is there but empty must print "=", so an NA
                    // or a number made from the text shows up here.
                    EXPECT_EQ(words[k],
                              table.has(columns[k]) ? hexOf(table.field(row, columns[k])) : "-")
                        << "row " << row << " " << columns[k];
                }
                // Only the pandas script adds a fifth word, the name decoded by Python. It checks
                // this file's decoded() against an independent decoder.
                if (lines == &fromPandas) {
                    EXPECT_EQ(words.size(), columns.size() + 1);
                    EXPECT_EQ(words.back(), hexOf(decoded(table.field(row, "name"))))
                        << "row " << row;
                }
            }
        }
        return table;
    }

    // Each record's rows in order: a record has a row per set, or one.
    static std::vector<std::string> recordNames(const Table& table) {
        std::vector<std::string> names;
        for (std::size_t row = 0; row < table.rows.size(); ++row) {
            const std::string rank = table.field(row, "rank");
            // Rows of rank 2 and up repeat a record already counted, so a record with sets ranked
            // 1 and 2 adds its name once. A row without a rank stands for a whole record.
            if (rank.empty() || rank == "1") {
                names.push_back(decoded(table.field(row, "name")));
            }
        }
        return names;
    }

    fs::path dir;
};

// The records of the FASTA test share this sequence and differ only in their names.
std::string exampleSequence() {
    return readFile(fs::path(ZELNOR_EXAMPLES_DIR) / "example.txt");
}

TEST_F(TsvReaders, FastaNamesOfAnyBytesComeBackWhole) {
    // The names mix the readers' comment and quote characters, a literal "%41" that must not turn
    // into "A", control bytes, bytes that are not valid UTF-8, and words such as "NA" and "007"
    // that type guessing would change. The explicit length 4 keeps the NUL inside its name, and
    // "\x01" is a separate literal because the 'c' after it would be read as a hex digit.
    const std::vector<std::string> names = {"a#b",
                                            "#lead",
                                            "\"q",
                                            "x\"y",
                                            "%41",
                                            std::string("n\0ul", 4),
                                            "ff\xff",
                                            "\xfe\xff",
                                            "\x01"
                                            "ctl",
                                            "vt\vff\f",
                                            "del\x7f",
                                            "\xc3\xa9\xe2\x82\xac",
                                            "\xc2\x85"
                                            "nel",
                                            "\xc0\x80",
                                            "\xed\xa0\x80",
                                            "NA",
                                            "007",
                                            "nan",
                                            "a,b@c",
                                            "'s'",
                                            "back\\slash",
                                            "trail%",
                                            "\xe2\x82"};
    std::string fasta;
    for (const std::string& name : names) {
        // The description after the space must not appear in the name. No name may hold a space
        // itself, whereas the vertical tab and form feed are expected to stay inside theirs.
        fasta += ">" + name + " a description\n" + exampleSequence() + "\n";
    }
    fasta += ">bad#\"\xff\nacgt#R\n"; // refused: its reason names the '#'
    writeFile(dir / "names.fa", fasta);
    const CliRun tsv = cli("--format tsv --nop 2 --no-check-structure names.fa");
    // The one refused record sets the status to 2, yet the table is still written, with a row for
    // that record too.
    ASSERT_EQ(tsv.status, 2) << tsv.err;
    const Table table = readBack(tsv.out, false);
    std::vector<std::string> expected = names;
    expected.push_back("bad#\"\xff");
    EXPECT_EQ(recordNames(table), expected);

    // JSON holds only UTF-8: each name, decoded, is the header's word there too, and each
    // reason, decoded, is the record's message decoded.
    const CliRun json = cli("--format json --nop 2 --no-check-structure names.fa");
    std::istringstream lines(json.out);
    // The TSV row at which the current JSON record starts.
    std::size_t row = 0;
    std::vector<std::string> jsonNames;
    for (std::string line; std::getline(lines, line);) {
        // The parser throws on bytes that are not UTF-8, so a raw 0xff in any line would fail the
        // test here.
        const nlohmann::json record = nlohmann::json::parse(line);
        ASSERT_LT(row, table.rows.size());
        jsonNames.push_back(decoded(record["name"]));
        if (record["status"] != "designed") {
            EXPECT_EQ(decoded(table.field(row, "reason")), decoded(record["message"]));
        }
        // A record with two sets takes two TSV rows, and one with no set still takes one.
        row += std::max<std::size_t>(1, record["sets"].size());
    }
    EXPECT_EQ(row, table.rows.size());
    EXPECT_EQ(jsonNames, expected);
    // A name that is UTF-8 without '%' is written as it is.
    EXPECT_NE(json.out.find("\"name\":\"a#b\""), std::string::npos);
    // Only the byte that is not UTF-8 is escaped, in upper-case hex; the letters before it stay.
    EXPECT_NE(json.out.find("\"name\":\"ff%FF\""), std::string::npos);
}

TEST_F(TsvReaders, VcfIdsContigNamesAndVariantListsComeBackWhole) {
    const fs::path examples = ZELNOR_EXAMPLES_DIR;
    const std::string chrom = "ch#r\"A%\xc3\xa9";
    // Holds ',' and '@', the separators of the variant list itself, so the list can be split only
    // if they are encoded inside a name.
    const std::string under = "v,a@r%#"; // a variant under rs101's primers
    std::string genome = readFile(examples / "genome.fa");
    genome.replace(genome.find(">chrA"), 5, ">" + chrom);
    writeFile(dir / "genome.fa", genome);
    std::string vcf = readFile(examples / "calls.vcf");
    // The search goes on from the replaced spot. It ends because the new contig name does not
    // contain "chrA".
    for (std::size_t at = vcf.find("chrA"); at != std::string::npos; at = vcf.find("chrA", at)) {
        vcf.replace(at, 4, chrom);
    }
    // Matching the tabs on both sides finds the whole ID field and not a part of another text; the
    // 2 in the length covers those tabs.
    const auto rename = [&](const std::string& id, const std::string& to) {
        vcf.replace(vcf.find("\t" + id + "\t"), id.size() + 2, "\t" + to + "\t");
    };
    rename("rs101", "rs#1\"\xff");
    rename("rs102", under);
    rename("rs201", "\"q;b");
    writeFile(dir / "calls.vcf", vcf);

    const CliRun tsv = cli("--format tsv --nop 3 --vcf calls.vcf --reference genome.fa");
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    const Table table = readBack(tsv.out, true);
    // The third name is made of contig, position and alleles, so it carries the contig's odd bytes
    // as well.
    EXPECT_EQ(recordNames(table),
              (std::vector<std::string>{"rs#1\"\xff", under, chrom + ":1200:A:G", "rs104", "rs105",
                                        "\"q;b", "rs202", "rs203", "rs301"}));
    int listed = 0;
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        const std::string contig = decoded(table.field(row, "chrom"));
        EXPECT_TRUE(contig == chrom || contig == "chrB" || contig == "chrM") << contig;
        const std::string variants = table.field(row, "variants_under_primers");
        // Splitting an empty list would give one empty item, which would fail the check for two
        // parts.
        if (variants.empty()) {
            continue;
        }
        // The list is split first and decoded afterwards. Decoding first would free the ',' and
        // '@' inside the name and cut it apart.
        for (const std::string& item : split(variants, ',')) {
            const std::vector<std::string> parts = split(item, '@');
            ASSERT_EQ(parts.size(), 2u) << item;
            EXPECT_EQ(decoded(parts[0]), under);
            EXPECT_EQ(parts[1], "925");
            ++listed;
        }
    }
    EXPECT_GT(listed, 0); // the list was tried

    // The same names and contig, decoded, in JSON.
    const CliRun json = cli("--format json --nop 3 --vcf calls.vcf --reference genome.fa");
    ASSERT_EQ(json.status, 0) << json.err;
    std::istringstream lines(json.out);
    std::vector<std::string> jsonNames;
    int jsonListed = 0;
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json record = nlohmann::json::parse(line);
        jsonNames.push_back(decoded(record["name"]));
        const std::string contig = decoded(record["snp"]["chrom"]);
        EXPECT_TRUE(contig == chrom || contig == "chrB" || contig == "chrM") << contig;
        for (const auto& set : record["sets"]) {
            EXPECT_EQ(decoded(set["primers"]["outer_forward"]["chrom"]), contig);
            for (const auto& variant : set["variants_under_primers"]) {
                EXPECT_EQ(decoded(variant["name"]), under);
                EXPECT_EQ(decoded(variant["chrom"]), contig);
                ++jsonListed;
            }
        }
    }
    EXPECT_EQ(jsonNames, recordNames(table));
    // Both counts are per set, since the TSV has a row per set: a variant under the primers of two
    // sets counts twice in each.
    EXPECT_EQ(jsonListed, listed);
}

TEST_F(TsvReaders, ThePlainTextsEmptyNameStaysEmpty) {
    const CliRun tsv =
        cli("--format tsv --nop 2 '" + std::string(ZELNOR_EXAMPLES_DIR) + "/example.txt'");
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    // One record whose name is empty, not an empty list. readBack also shows that neither reader
    // turns the empty text into a missing value.
    EXPECT_EQ(recordNames(readBack(tsv.out, false)), std::vector<std::string>{""});
}

// Needs no directory and runs no program, so it stands outside the fixture. Each command must
// occur in the README character for character, so a change to either has to be made in both.
TEST(TsvReadersReadme, HoldsTheCommandsTheTestRuns) {
    const std::string readme = readFile(fs::path(ZELNOR_EXAMPLES_DIR).parent_path() / "README.md");
    for (const auto* lines : {&pandasLines, &rLines}) {
        for (const std::string& line : *lines) {
            EXPECT_NE(readme.find(line), std::string::npos) << line;
        }
    }
}

} // namespace
