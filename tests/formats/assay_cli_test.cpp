// The assay checks through zelnor-cli: the JSON contract of the structure record and the
// template Tms, a palindromic inner primer flagged in every set, the report unchanged
// with one warning line per flagged set, and the ranking options on the found sets.
#include "tests/common/cli_runner.h"
#include "tests/common/files.h"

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

// Fixture for the tests of one record at a time. A test builds a command line, runs it through
// json() or run(), and compares the parsed output or the exit status and standard error.
class AssayCli : public zelnor::testing::CliFolderTest {
protected:
    AssayCli() : CliFolderTest("zelnor-assay-") {}
    // The path is kept without quotes because palindromeRecord() opens the file through it; tests
    // put single quotes around it when they build a command line.
    void SetUp() override { example = std::string(ZELNOR_EXAMPLES_DIR) + "/example.txt"; }

    // Parses the whole output as one JSON value, so the input must hold a single record. A
    // non-zero exit is recorded without stopping, and output that is not JSON then makes parse()
    // throw, which fails the test too.
    Json json(const std::string& arguments) const {
        const CliRun result = run("--format json " + arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        return Json::parse(result.out);
    }

    // The example with a 16-base palindrome just before its SNP: every inner forward
    // primer holds it.
    std::string palindromeRecord() const {
        // Keeping only letters drops digits, blanks and line ends, so that an index into the
        // string is a base position and the replacement below cannot straddle a line break.
        std::string letters;
        for (const char c : readFile(example)) {
            if (std::isalpha(static_cast<unsigned char>(c))) {
                letters += c;
            }
        }
        // The SNP is found as the first two-base ambiguity code. The example must hold one, with
        // at least 16 bases before it, or the position passed to replace() is out of range and it
        // throws.
        const std::size_t snp = letters.find_first_of("RYMKSWrymksw");
        // It equals its own reverse complement, so two copies of a primer holding it can pair over
        // all 16 bases.
        const std::string palindrome = "GACCGGAATTCCGGTC";
        // As many bases go out as come in, so the SNP keeps its position: with the SNP at index
        // 100, indices 84 to 99 are overwritten.
        letters.replace(snp - palindrome.size(), palindrome.size(), palindrome);
        const fs::path path = dir / "palindrome.txt";
        writeFile(path, letters);
        return "'" + path.string() + "'";
    }

    std::string example;
};

// Ranks in output order, not sorted, so that a comparison with 1 to N checks the numbering and the
// order together.
std::vector<int> ranksOf(const Json& record) {
    std::vector<int> ranks;
    for (const Json& set : record["sets"]) {
        ranks.push_back(set["rank"].get<int>());
    }
    return ranks;
}

TEST_F(AssayCli, JsonCarriesTheStructureAndTemplateTmContract) {
    const Json record = json("'" + example + "'");
    EXPECT_EQ(record["conditions"]["mg_mM"], 0);
    EXPECT_EQ(record["conditions"]["dntp_mM"], 0);
    int flagged = 0;
    for (const Json& set : record["sets"]) {
        const Json& primers = set["primers"];
        for (const auto& [key, primer] : primers.items()) {
            EXPECT_TRUE(primer["template_tm"].is_number()) << key;
            // rfind() from position 0 can match only at the start, so this is a prefix test: the
            // other allele's Tm must be present on inner primers and absent on the rest.
            EXPECT_EQ(primer.contains("template_tm_other_allele"), key.rfind("inner_", 0) == 0)
                << key;
        }
        const Json& s = set["structure"];
        // Four primers give 4 hairpins, 4 self dimers and 4 * 3 / 2 = 6 cross dimers; 10 is those
        // 6 pairs plus each primer with itself. They are asserted because the loops below rely on
        // complete lists.
        ASSERT_EQ(s["hairpins"].size(), 4u);
        ASSERT_EQ(s["self_dimers"].size(), 4u);
        ASSERT_EQ(s["cross_dimers"].size(), 6u);
        ASSERT_EQ(s["end_dimers"].size(), 10u);
        // Four entries that leave four names in the set mean that no primer is listed twice; it is
        // emptied for each kind.
        std::set<std::string> single;
        for (const char* kind : {"hairpins", "self_dimers"}) {
            single.clear();
            for (const Json& entry : s[kind]) {
                single.insert(entry["primer"].get<std::string>());
                // A structure that does not form has null figures and no flag.
                if (entry["dg"].is_null()) {
                    EXPECT_TRUE(entry["tm"].is_null());
                    EXPECT_EQ(entry["flagged"], false);
                } else {
                    EXPECT_TRUE(entry["dg"].is_number());
                    EXPECT_TRUE(entry["tm"].is_number());
                }
                EXPECT_TRUE(entry["flagged"].is_boolean());
            }
            EXPECT_EQ(single.size(), 4u);
            for (const std::string& name : single) {
                EXPECT_TRUE(primers.contains(name)) << name;
            }
        }
        std::set<std::pair<std::string, std::string>> pairs;
        for (const Json& entry : s["cross_dimers"]) {
            pairs.insert(
                {entry["primers"][0].get<std::string>(), entry["primers"][1].get<std::string>()});
            EXPECT_NE(entry["primers"][0], entry["primers"][1]);
            EXPECT_TRUE(entry["tm"].is_number() || entry["dg"].is_null());
        }
        EXPECT_EQ(pairs.size(), 6u);
        // A set counts once however many of its structures are flagged, and a flag of one kind is
        // enough. The sum must match the record's own flagged_sets.
        bool any = false;
        for (const char* kind : {"hairpins", "self_dimers", "cross_dimers", "end_dimers"}) {
            for (const Json& entry : s[kind]) {
                any = any || entry["flagged"].get<bool>();
            }
        }
        for (const Json& entry : s["end_dimers"]) {
            EXPECT_FALSE(entry.contains("tm"));
            EXPECT_TRUE(primers.contains(entry["primers"][0].get<std::string>()));
        }
        flagged += any ? 1 : 0;
    }
    EXPECT_EQ(record["flagged_sets"], flagged);

    // --no-check-structure: none of it.
    const Json plain = json("--no-check-structure '" + example + "'");
    EXPECT_FALSE(plain["sets"][0].contains("structure"));
    EXPECT_FALSE(plain["sets"][0]["primers"]["inner_forward"].contains("template_tm"));
    // at() throws when the key is missing, so the key has to stay in the output with null; a 0
    // would claim that the sets were checked.
    EXPECT_TRUE(plain.at("flagged_sets").is_null());
}

TEST_F(AssayCli, APalindromicInnerPrimerIsFlaggedInEverySet) {
    const std::string input = palindromeRecord();
    const Json record = json(input);
    ASSERT_FALSE(record["sets"].empty());
    for (const Json& set : record["sets"]) {
        const Json& s = set["structure"];
        // Entries have a fixed order, with the inner forward primer at index 1; the two checks
        // below depend on it.
        EXPECT_EQ(s["self_dimers"][1]["primer"], "inner_forward");
        EXPECT_TRUE(s["self_dimers"][1]["flagged"].get<bool>());
        EXPECT_LT(s["self_dimers"][1]["dg"].get<double>(), -9.0);
    }
    EXPECT_EQ(record["flagged_sets"], record["sets"].size());

    // The report is the report; --check-structure adds one line per flagged set.
    const CliRun report = run(input);
    const CliRun checked = run("--check-structure " + input);
    EXPECT_EQ(report.err, "");
    EXPECT_EQ(checked.out, report.out);
    EXPECT_EQ(checked.status, report.status);
    std::istringstream lines(checked.err);
    std::string line;
    std::size_t count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // Every set is flagged here, so the n-th warning line must name set n; a skipped or
        // reordered set breaks the prefix.
        EXPECT_EQ(line.rfind("zelnor-cli: set " + std::to_string(count) + ": ", 0), 0u) << line;
        EXPECT_NE(line.find(" kcal/mol"), std::string::npos) << line;
    }
    EXPECT_EQ(count, record["sets"].size());
}

TEST_F(AssayCli, RankingOptionsReorderAndFilterTheFoundSets) {
    const std::string input = "'" + example + "'";
    const Json plain = json(input);
    // --rank structure: the same sets, unflagged first, each group in its order.
    const Json ranked = json("--rank structure --dimer-dg -7 " + input);
    // The same threshold in the default order: both runs must flag the same sets, or the expected
    // order below would be built from other flags.
    const Json flaggedPlain = json("--dimer-dg -7 " + input);
    std::vector<std::string> expected;
    // Two passes make a stable partition: if sets 1 and 3 of 4 are flagged, the expected order is
    // 2, 4, 1, 3.
    for (const bool wantFlagged : {false, true}) {
        for (const Json& set : flaggedPlain["sets"]) {
            bool flagged = false;
            for (const auto& [kind, entries] : set["structure"].items()) {
                for (const Json& entry : entries) {
                    flagged = flagged || entry["flagged"].get<bool>();
                }
            }
            if (flagged == wantFlagged) {
                // Sets are compared by their primers, since the rank changes when they are
                // reordered.
                expected.push_back(set["primers"].dump());
            }
        }
    }
    std::vector<std::string> got;
    for (const Json& set : ranked["sets"]) {
        got.push_back(set["primers"].dump());
    }
    EXPECT_EQ(got, expected);
    // N comes from the plain run, so the comparison also shows that reordering drops no set and
    // numbers them anew from 1.
    std::vector<int> oneToN(plain["sets"].size());
    for (std::size_t r = 0; r < oneToN.size(); ++r) {
        oneToN[r] = static_cast<int>(r + 1);
    }
    EXPECT_EQ(ranksOf(ranked), oneToN);

    // --distinct: the README example's sets 1 to 4 are one assay.
    const Json distinct = json("--distinct=5 " + input);
    ASSERT_LT(distinct["sets"].size(), plain["sets"].size());
    // The best set of a group is the one kept, so set 1 stays, while the plain run's set 2 gives
    // way to one with another outer forward start.
    EXPECT_EQ(distinct["sets"][0]["primers"], plain["sets"][0]["primers"]);
    EXPECT_NE(distinct["sets"][1]["primers"]["outer_forward"]["start"],
              plain["sets"][1]["primers"]["outer_forward"]["start"]);
    EXPECT_EQ(json(input + " --distinct"), distinct); // N defaults to 5

    // --target-ta: sorted by the distance the output gives.
    const Json target = json("--target-ta 58 " + input);
    // Below any possible distance, so the first set passes; equal distances may follow each other.
    double last = -1.0;
    for (const Json& set : target["sets"]) {
        const double distance = set["target_ta_distance"].get<double>();
        const double a = set["products"]["inner_forward"]["annealing_temp"].get<double>();
        const double b = set["products"]["inner_reverse"]["annealing_temp"].get<double>();
        // The inner product further from the target decides: annealing at 57 and 61 against 58
        // gives max(1, 3) = 3.
        EXPECT_DOUBLE_EQ(distance, std::max(std::abs(a - 58), std::abs(b - 58)));
        EXPECT_GE(distance, last);
        last = distance;
    }
    EXPECT_EQ(ranksOf(target), oneToN);

    // Bad values: one line and the usage status.
    for (const char* bad : {"--distinct=x", "--distinct=-1", "--rank size", "--mg -1", "--mg nan",
                            "--dntp inf", "--target-ta nan", "--dimer-dg nan",
                            "--outer-primers both", "--check-structure --no-check-structure"}) {
        SCOPED_TRACE(bad);
        const CliRun result = run(std::string(bad) + " " + input);
        EXPECT_EQ(result.status, 64);
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(result.err.empty());
    }
}

TEST_F(AssayCli, ConditionsAndMatchedOuterPrimersReachTheJson) {
    const std::string input = "'" + example + "'";
    const Json record = json("--mg 1.5 --dntp 0.8 --mintm 55 --maxtm 70 " + input);
    EXPECT_EQ(record["conditions"]["mg_mM"], 1.5);
    EXPECT_EQ(record["conditions"]["dntp_mM"], 0.8);
    ASSERT_FALSE(record["sets"].empty());
    // The TSV names them in its comment line, before the header.
    const std::string tsv = run("--format tsv --mg 1.5 --dntp 0.8 --cmc 40 --cop 100 " + input).out;
    // The whole line is compared, so names, order and number format are part of the contract.
    // --cmc shows up as monovalent_mM and --cop as outer_primer_nM; the inner concentration is not
    // given and shows its default.
    EXPECT_EQ(tsv.substr(0, tsv.find('\n')),
              "# conditions: tm_model=SantaLucia 1998 unified NN; monovalent_mM=40; mg_mM=1.5; "
              "dntp_mM=0.8; inner_primer_nM=200; outer_primer_nM=100");

    const Json matched = json("--outer-primers matched " + input);
    ASSERT_FALSE(matched["sets"].empty());
    for (const Json& set : matched["sets"]) {
        // Only the outer primers lose their mismatch; the inner ones must keep theirs under either
        // choice.
        EXPECT_FALSE(set["primers"]["outer_forward"].contains("mismatch"));
        EXPECT_FALSE(set["primers"]["outer_reverse"].contains("mismatch"));
        EXPECT_TRUE(set["primers"]["inner_forward"].contains("mismatch"));
        EXPECT_TRUE(set["primers"]["inner_reverse"].contains("mismatch"));
    }
    const Json mismatched = json("--outer-primers mismatched " + input);
    // Naming the default explicitly must change nothing in the record.
    EXPECT_EQ(mismatched, json(input));
    EXPECT_TRUE(mismatched["sets"][0]["primers"]["outer_forward"].contains("mismatch"));
}

} // namespace
