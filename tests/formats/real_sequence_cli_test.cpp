// Designs for real sequences through zelnor-cli: masked letters of FASTA and VCF records,
// soft-masked bases under --mask-lowercase.
#include "tests/common/cli_runner.h"
#include "tests/common/files.h"

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using zelnor::testing::CliRun;
using zelnor::testing::readFile;
using zelnor::testing::writeFile;

class RealSequenceCli : public zelnor::testing::CliFolderTest {
protected:
    RealSequenceCli() : CliFolderTest("zelnor-real-") {}
    void SetUp() override {
        for (const char c : readFile(std::string(ZELNOR_EXAMPLES_DIR) + "/example.txt")) {
            if (std::isalpha(static_cast<unsigned char>(c))) {
                letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
        }
        snp = letters.find_first_of("RYMKSW");
    }

    // A FASTA file of one record `text`, named rec.
    std::string fasta(const std::string& text) const {
        const fs::path path = dir / "rec.fa";
        writeFile(path, ">rec\n" + text + "\n");
        return "'" + path.string() + "'";
    }

    // The example with its SNP written in brackets.
    std::string bracketed(std::string text) const {
        const char code = text[snp];
        const std::string pair = code == 'R' ? "[A/G]" : code == 'Y' ? "[C/T]" : "[?]";
        return text.replace(snp, 1, pair);
    }

    Json json(const std::string& arguments) const {
        const CliRun result = run("--format json " + arguments);
        EXPECT_LE(result.status, 1) << result.err;
        return Json::parse(result.out);
    }

    std::string letters; // the example's letters, upper case
    std::size_t snp = 0; // 0-based index of its code
};

bool anyPrimerCovers(const Json& record, std::size_t position) {
    for (const Json& set : record["sets"]) {
        for (const auto& [role, primer] : set["primers"].items()) {
            if (primer["start"].get<std::size_t>() <= position &&
                position <= primer["end"].get<std::size_t>()) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(RealSequenceCli, AnNUnderAPrimerIsMaskedAndNamed) {
    const Json plain = json(fasta(bracketed(letters)));
    ASSERT_EQ(plain["status"], "designed");
    EXPECT_EQ(plain["masked"], Json::array());
    const struct {
        const char* role;
        int into;
        char letter;
    } cases[] = {{"outer_forward", 4, 'N'}, {"outer_reverse", 6, 'Y'}, {"outer_forward", 9, 'n'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        const std::size_t position =
            plain["sets"][0]["primers"][c.role]["start"].get<std::size_t>() + c.into;
        std::string text = letters;
        text[position - 1] = c.letter;
        const Json record = json(fasta(bracketed(text)));
        ASSERT_EQ(record["status"], "designed");
        EXPECT_EQ(record["masked"],
                  Json::parse("[{\"position\":" + std::to_string(position) + ",\"base\":\"" +
                              std::string(1, c.letter) + "\"}]"));
        EXPECT_FALSE(anyPrimerCovers(record, position));
        EXPECT_NE(record["sets"][0]["primers"], plain["sets"][0]["primers"]);
    }
    // Without a bracket the N is refused, and the detail says how to have it masked.
    std::string text = letters;
    text[10] = 'N';
    const CliRun refusedRun = run("--format json " + fasta(text));
    EXPECT_EQ(refusedRun.status, 2);
    const Json refused = Json::parse(refusedRun.out);
    EXPECT_EQ(refused["status"], "refused");
    EXPECT_NE(refused["refusal"]["detail"].get<std::string>().find("mark the SNP with brackets"),
              std::string::npos);
}

TEST_F(RealSequenceCli, SoftMaskedBasesKeepPrimerThreePrimeEndsOff) {
    const Json plain = json(fasta(bracketed(letters)));
    ASSERT_EQ(plain["status"], "designed");
    const Json& outer = plain["sets"][0]["primers"]["outer_forward"];
    const std::size_t end = outer["end"].get<std::size_t>();
    std::string text = letters;
    text[end - 2] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[end - 2])));
    // Case is read freely without the option.
    EXPECT_EQ(json(fasta(bracketed(text)))["sets"], plain["sets"]);
    const Json masked = json("--mask-lowercase " + fasta(bracketed(text)));
    ASSERT_EQ(masked["status"], "designed");
    for (const Json& set : masked["sets"]) {
        const Json& primer = set["primers"]["outer_forward"];
        const std::size_t last = primer["end"].get<std::size_t>();
        EXPECT_FALSE(last - 4 <= end - 1 && end - 1 <= last) << primer.dump();
    }
    // A plain text has no soft-masked bases: the option is refused with one line.
    writeFile(dir / "plain.txt", letters);
    const CliRun refused = run("--mask-lowercase '" + (dir / "plain.txt").string() + "'");
    EXPECT_EQ(refused.status, 64);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
}

// VCF mode: an N of the reference in a flank is masked and named in contig coordinates.
TEST_F(RealSequenceCli, AnNOfTheReferenceIsMaskedInContigCoordinates) {
    std::string contig = std::string(200, 'A') + letters + std::string(200, 'C');
    const std::size_t snpPosition = 200 + snp + 1;
    const char code = contig[snpPosition - 1];
    contig[snpPosition - 1] = code == 'R' ? 'A' : 'C';
    const std::size_t nPosition = snpPosition - 150;
    contig[nPosition - 1] = 'N';
    std::string wrapped;
    for (std::size_t i = 0; i < contig.size(); i += 60) {
        wrapped += contig.substr(i, 60) + "\n";
    }
    writeFile(dir / "ref.fa", ">chrT\n" + wrapped);
    writeFile(dir / "calls.vcf", "##fileformat=VCFv4.2\n##contig=<ID=chrT>\n"
                                 "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                                 "chrT\t" +
                                     std::to_string(snpPosition) + "\trs1\t" +
                                     std::string(1, contig[snpPosition - 1]) + "\t" +
                                     (code == 'R' ? "G" : "T") + "\t.\t.\t.\n");
    const Json record = json("--vcf '" + (dir / "calls.vcf").string() + "' --reference '" +
                             (dir / "ref.fa").string() + "'");
    ASSERT_EQ(record["status"], "designed") << record.dump();
    EXPECT_EQ(record["masked"],
              Json::parse("[{\"position\":" + std::to_string(nPosition) + ",\"base\":\"N\"}]"));
    EXPECT_EQ(record["flanks"]["left"], 400); // through the N, up to maxfragsize
    EXPECT_FALSE(anyPrimerCovers(record, nPosition));
}

// Bench flags: every JSON set carries them with the structure check; --bench-flags adds
// their two TSV columns, which agree with the JSON; a bad limit is a usage error.
TEST_F(RealSequenceCli, BenchFlagsReachTheJsonAndTheTsv) {
    const std::string input = fasta(bracketed(letters));
    const Json record = json(input);
    ASSERT_EQ(record["status"], "designed");
    for (const Json& set : record["sets"]) {
        ASSERT_EQ(set["flags"].size(), 19u);
    }
    EXPECT_FALSE(json("--no-check-structure " + input)["sets"][0].contains("flags"));
    const CliRun tsv = run("--format tsv --bench-flags " + input);
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    std::istringstream lines(tsv.out);
    std::string line;
    while (std::getline(lines, line) && line.starts_with('#')) {
        // the conditions, program and options comment lines
    }
    EXPECT_NE(line.find("\tbench_flag_count\tbench_flags\treason"), std::string::npos);
    std::getline(lines, line); // set 1
    std::vector<std::string> fields;
    std::string field;
    std::istringstream cells(line);
    while (std::getline(cells, field, '\t')) {
        fields.push_back(field);
    }
    int count = 0;
    std::string names;
    for (const Json& flag : record["sets"][0]["flags"]) {
        if (flag["flagged"].get<bool>()) {
            ++count;
            names += (names.empty() ? "" : ",") + flag["name"].get<std::string>() +
                     (flag["primer"].is_null() ? "" : "@" + flag["primer"].get<std::string>());
        }
    }
    ASSERT_GE(fields.size(), 2u);
    EXPECT_EQ(fields[fields.size() - 2], std::to_string(count));
    EXPECT_EQ(fields.back(), names);
    // Without the option the TSV is as before.
    EXPECT_EQ(run("--format tsv " + input).out.find("\tbench_flag"), std::string::npos);
    for (const char* bad : {"--end-gc 6", "--homopolymer-run 1", "--end-hairpin-dg nan"}) {
        SCOPED_TRACE(bad);
        const CliRun refused = run(std::string(bad) + " " + input);
        EXPECT_EQ(refused.status, 64);
        EXPECT_EQ(refused.out, "");
    }
}

// Both orientations: a record whose sets all need the other allele on the forward inner
// primer (found with a narrow Tm difference) is designed only with --orientations both;
// the sets of both are ranked together and say which they are.
TEST_F(RealSequenceCli, ARecordDesignedOnlyInTheOtherOrientation) {
    const std::string other =
        "AGGAGTTAAATCGATGTCTCCTTCTGGCTTCGGTTAGCGCGATCTTTGCGCGAATTCTCGAAAGAAAAACCTGCAACGTACCACATC"
        "CCCGCAAGGCTAGTGCGTATATTTAGTCCCGTTAGCTATCCTCGCCATATGAAGCGCACCCAGRGGACGCCTCGGGGTTGCACAGAA"
        "CCCAGGGAGAGTGAGGAGCCATCGCTCCTTTACCTGGGCGCCCCCCTGAATCAGGTGACAAAGCCTGCTCAGCAATCTAATTCGCAG"
        "GAAGGAAGCTCGGCCGCGCCATCGGAGACTTCAGCACGAG";
    writeFile(dir / "other.txt", other);
    const std::string input = "--dtm 0.3 '" + (dir / "other.txt").string() + "'";
    EXPECT_EQ(json(input)["status"], "not_found");
    const Json both = json("--orientations both " + input);
    ASSERT_EQ(both["status"], "designed");
    // Explained, the run is designed (no empty filter), each orientation's funnel beside.
    const Json explained = json("--explain --orientations both " + input);
    EXPECT_TRUE(explained["explain"]["first_empty"].is_null());
    EXPECT_FALSE(explained["explain"]["orientations"]["standard"]["first_empty"].is_null());
    EXPECT_TRUE(explained["explain"]["orientations"]["swapped"]["first_empty"].is_null());
    EXPECT_FALSE(json("--explain " + input)["explain"].contains("orientations"));
    for (const Json& set : both["sets"]) {
        EXPECT_EQ(set["orientation"], "swapped");
        // R: the window puts G on the forward inner primer; the other orientation A.
        EXPECT_EQ(set["primers"]["inner_forward"]["allele"], "A");
        EXPECT_EQ(set["primers"]["inner_reverse"]["allele"], "G");
    }
    // The example in both: ranked together by the difference of the annealing temperatures.
    const std::string example = "--nop 10 '" + std::string(ZELNOR_EXAMPLES_DIR) + "/example.txt'";
    const Json mixed = json("--orientations both " + example);
    ASSERT_EQ(mixed["sets"].size(), 10u);
    double last = 0.0;
    int rank = 0;
    std::set<std::string> seen;
    for (const Json& set : mixed["sets"]) {
        EXPECT_EQ(set["rank"], ++rank);
        EXPECT_GE(set["ta_difference"].get<double>(), last);
        last = set["ta_difference"].get<double>();
        seen.insert(set["orientation"].get<std::string>());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"standard", "swapped"}));
    EXPECT_EQ(json(example)["sets"][0]["orientation"], "standard");
    const std::string tsv = run("--format tsv --orientations both " + example).out;
    EXPECT_NE(tsv.find("\torientation\treason\n"), std::string::npos);
    EXPECT_NE(tsv.find("\tswapped\t\n"), std::string::npos);
    EXPECT_EQ(run("--orientations sideways " + example).status, 64);
}

// --rank assay: every set's score is the sum of its parts, the sets in score order;
// --recommended turns the bench practice on, an explicit option wins over it.
TEST_F(RealSequenceCli, TheAssayScoreOrdersTheSetsAndRecommendedTurnsItOn) {
    const std::string example = "'" + std::string(ZELNOR_EXAMPLES_DIR) + "/example.txt'";
    const Json ranked = json("--rank assay " + example);
    ASSERT_FALSE(ranked["sets"].empty());
    double last = -1.0;
    for (const Json& set : ranked["sets"]) {
        double sum = 0.0;
        for (const auto& [name, value] : set["score_parts"].items()) {
            sum += value.get<double>();
        }
        EXPECT_NEAR(set["score"].get<double>(), sum, 1e-12);
        EXPECT_GE(set["score"].get<double>(), last);
        last = set["score"].get<double>();
        int flags = 0;
        for (const Json& flag : set["flags"]) {
            flags += flag["flagged"].get<bool>() ? 1 : 0;
        }
        EXPECT_EQ(set["score_parts"]["bench_flags"], flags);
    }
    EXPECT_FALSE(json(example)["sets"][0].contains("score"));
    const Json recommended = json("--recommended " + example);
    ASSERT_FALSE(recommended["sets"].empty());
    EXPECT_TRUE(recommended["sets"][0].contains("score"));
    EXPECT_FALSE(recommended["sets"][0]["primers"]["outer_forward"].contains("mismatch"));
    const Json mismatched = json("--recommended --outer-primers mismatched " + example);
    EXPECT_TRUE(mismatched["sets"][0]["primers"]["outer_forward"].contains("mismatch"));
    EXPECT_EQ(run("--recommended --no-check-structure " + example).status, 64);
}

// --avoid-flags: the example's sets carry no flag, or, where it has none free of flags,
// they are those of the run without the option; the provenance names the option only when
// it is on (so a run without it writes what it always wrote), and --recommended turns it on.
TEST_F(RealSequenceCli, AvoidFlagsReportsCleanSetsOrTheUsualOnes) {
    const std::string example = "'" + std::string(ZELNOR_EXAMPLES_DIR) + "/example.txt'";
    const auto flagged = [](const Json& set) {
        for (const Json& flag : set["flags"]) {
            if (flag["flagged"].get<bool>()) {
                return true;
            }
        }
        for (const auto& [kind, entries] : set["structure"].items()) {
            for (const Json& entry : entries) {
                if (entry.is_object() && entry.value("flagged", false)) {
                    return true;
                }
            }
        }
        return false;
    };
    for (const std::string options : {"--orientations both", "--outer-primers matched"}) {
        SCOPED_TRACE(options);
        const Json avoided = json("--avoid-flags " + options + " " + example);
        const Json usual = json(options + " " + example);
        ASSERT_FALSE(avoided["sets"].empty());
        if (flagged(avoided["sets"][0])) {
            EXPECT_EQ(avoided["sets"], usual["sets"]);
        } else {
            for (const Json& set : avoided["sets"]) {
                EXPECT_FALSE(flagged(set)) << set["rank"];
            }
        }
        EXPECT_EQ(avoided["options"]["avoid_flags"], true);
        EXPECT_FALSE(usual["options"].contains("avoid_flags"));
    }
    EXPECT_EQ(json("--recommended " + example)["options"]["avoid_flags"], true);
}

// --relax: a record with no set in a narrow annealing window is designed with the
// explanation's smallest single change, says which in its JSON and on standard error, and
// counts as designed; a designed record is left as it is.
TEST_F(RealSequenceCli, ARecordWithoutASetIsRelaxedOnce) {
    const std::string example = "'" + std::string(ZELNOR_EXAMPLES_DIR) + "/example.txt'";
    const CliRun plain = run("--format json --minantemp 64 " + example);
    EXPECT_EQ(plain.status, 1);
    EXPECT_TRUE(Json::parse(plain.out)["relaxed"].is_null());
    const CliRun relaxed = run("--format json --relax --minantemp 64 " + example);
    EXPECT_EQ(relaxed.status, 0);
    const Json record = Json::parse(relaxed.out);
    ASSERT_EQ(record["status"], "designed");
    EXPECT_EQ(record["relaxed"]["parameter"], "minantemp");
    EXPECT_EQ(record["relaxed"]["from"], "64");
    EXPECT_EQ(record["parameters"]["minantemp"],
              std::stod(record["relaxed"]["to"].get<std::string>()));
    EXPECT_EQ(relaxed.err, "zelnor-cli: relaxed: minantemp 64 -> " +
                               record["relaxed"]["to"].get<std::string>() + "\n");
    // A designed record is as without --relax, but for the options that name it.
    Json relaxedDesigned = json("--relax " + example);
    Json designed = json(example);
    EXPECT_EQ(relaxedDesigned["options"]["relax"], true);
    relaxedDesigned.erase("options");
    designed.erase("options");
    EXPECT_EQ(relaxedDesigned, designed);
}

// Provenance: the TSV's options line and every JSON record name the options the run used
// (a non-default outer-primer mode and orientation, a parameter as typed), the same in both
// formats; the program's version is the one --version prints.
TEST_F(RealSequenceCli, TheTsvAndTheJsonNameTheOptionsOfTheRun) {
    const std::string example = "'" + std::string(ZELNOR_EXAMPLES_DIR) + "/example.txt'";
    const std::string asked = "--outer-primers matched --orientations both --minantemp 56 ";
    const CliRun tsv = run("--format tsv " + asked + fasta(bracketed(letters)));
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    std::istringstream lines(tsv.out);
    std::string conditions, program, options;
    std::getline(lines, conditions);
    std::getline(lines, program);
    std::getline(lines, options);
    EXPECT_TRUE(conditions.starts_with("# conditions: ")) << conditions;
    const std::string version = run("--version").out;
    EXPECT_EQ("zelnor-cli " + program.substr(program.find("version=") + 8) + "\n", version);
    ASSERT_TRUE(options.starts_with("# options: ")) << options;
    EXPECT_NE(options.find("; outer_primers=matched; orientations=both; rank=ta; "),
              std::string::npos)
        << options;
    // Each "key=value" of the line is the JSON record's option (texts as texts).
    const Json record = json(asked + fasta(bracketed(letters)));
    EXPECT_EQ(record["program"]["name"], "zelnor-cli");
    const Json& used = record["options"];
    EXPECT_EQ(used["minantemp"], "56");
    EXPECT_EQ(used["check_structure"], true);
    std::istringstream pairs(options.substr(11));
    std::string pair;
    std::size_t count = 0;
    while (std::getline(pairs, pair, ';')) {
        const std::string entry = pair.starts_with(' ') ? pair.substr(1) : pair;
        const std::size_t equals = entry.find('=');
        ASSERT_NE(equals, std::string::npos) << entry;
        const std::string key = entry.substr(0, equals);
        const std::string value = entry.substr(equals + 1);
        ASSERT_TRUE(used.contains(key)) << key;
        if (used[key].is_string()) {
            EXPECT_EQ(used[key], value) << key;
        } else {
            EXPECT_EQ(used[key], Json::parse(value)) << key;
        }
        ++count;
    }
    EXPECT_EQ(count, used.size());
    // The report of a plain text is as the window's: no provenance in it.
    EXPECT_EQ(run(asked + example).out.find("options"), std::string::npos);
}

} // namespace
