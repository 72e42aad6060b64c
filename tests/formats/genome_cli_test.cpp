// zelnor-cli with --genome: the specificity in TSV and JSON, the report unchanged with one
// warning line per set that is not specific, --specific-only, the VCF route, and the
// faults of the options and of the index. Small genomes written at test time.
#include "tests/common/cli_runner.h"
#include "tests/common/dna.h"
#include "tests/common/files.h"
#include "tests/common/random_inputs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace zelnor {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test::randomBases;

// Writes the contigs in the order given, 70 bases to a line with a shorter last one. That order is
// the order of contigs in the index.
std::string fastaOf(const std::vector<std::pair<std::string, std::string>>& contigs) {
    std::string text;
    for (const auto& [name, bases] : contigs) {
        text += ">" + name + "\n";
        for (std::size_t k = 0; k < bases.size(); k += 70) {
            text += bases.substr(k, 70) + "\n";
        }
    }
    return text;
}

// chr1 holds the record (letters 5001..5601, the SNP at 5301).
struct Genome {
    // The seed is fixed, so each test gets the same chromosome and the same primer sets.
    std::string chr1 = randomBases(20000, 21);
    std::string record() const {
        // Offset 5000 is position 5001, so a position in the record plus 5000 is the position on
        // chr1.
        std::string r = chr1.substr(5000, 601);
        // Index 300 is the record's letter 301, chr1 position 5301. The code letter always
        // includes the chromosome's own base: R stands for A or G, Y for C or T.
        r[300] = (r[300] == 'A' || r[300] == 'G') ? 'R' : 'Y';
        return r;
    }
};

// Each test has a folder holding the record, writes the genome it needs there and runs the program
// on both. The index is built beside the genome by the first run that names it.
class GenomeCli : public testing::CliFolderTest {
protected:
    GenomeCli() : CliFolderTest("zelnor-genome-cli-") {}
    void SetUp() override {
        testing::writeFile(dir / "record.fa", ">snp1\n" + genome_.record() + "\n");
    }
    // The quotes make the result fit for a command line, where a space in the folder's name would
    // split it. File calls need dir / name instead.
    std::string path(const char* name) const { return "'" + (dir / name).string() + "'"; }
    // Returns the quoted path, ready to follow --genome or --reference.
    std::string writeGenome(const char* name,
                            const std::vector<std::pair<std::string, std::string>>& contigs) {
        testing::writeFile(dir / name, fastaOf(contigs));
        return path(name);
    }

    Genome genome_;
};

// Expects one JSON record to a line. An empty line would make the parser throw and end the test.
std::vector<Json> jsonLines(const std::string& text) {
    std::vector<Json> records;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        records.push_back(Json::parse(line));
    }
    return records;
}

TEST_F(GenomeCli, EverySetCarriesItsSpecificityInJsonAndTsv) {
    const std::string fasta =
        writeGenome("genome.fa", {{"chr1", genome_.chr1}, {"chr2", randomBases(5000, 3)}});
    // The first run with this genome, so standard error must tell of the build. The second run
    // below relies on the index it leaves.
    const auto json = run("--genome " + fasta + " --format json --nop 3 " + path("record.fa"));
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.err.find("building the BWA index of"), std::string::npos) << json.err;
    const std::vector<Json> records = jsonLines(json.out);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0]["sets"].size(), 3u);
    for (const Json& set : records[0]["sets"]) {
        const Json& s = set["specificity"];
        for (const char* key :
             {"genome", "target_found", "rules", "primers", "off_target_products", "specific"}) {
            EXPECT_TRUE(s.contains(key)) << key;
        }
        // No rule is given on the command line, so these are the defaults. The whole object is
        // compared, and a rule added, renamed or changed fails here.
        EXPECT_EQ(
            s["rules"],
            Json::parse(
                R"({"mismatches":4,"end_mismatches":1,"end_length":5,"max_product":4000,"tm_margin":5.0,"max_sites":1000})"));
        EXPECT_TRUE(s["target_found"].get<bool>());
        EXPECT_TRUE(s["specific"].get<bool>());
        for (const char* role :
             {"outer_forward", "inner_forward", "inner_reverse", "outer_reverse"}) {
            const Json& p = s["primers"][role];
            // The single site is the primer's own place in the record's locus. The second contig
            // is random and must add none.
            EXPECT_EQ(p["sites"], 1) << role;
            EXPECT_FALSE(p["repetitive"].get<bool>());
            const Json& site = p["listed"][0];
            EXPECT_EQ(site["contig"], "chr1");
            // The start counts within the record and the site within chr1, so a primer starting at
            // 101 must be listed at 5101.
            EXPECT_EQ(site["position"].get<std::size_t>(),
                      set["primers"][role]["start"].get<std::size_t>() + 5000);
            for (const char* key : {"strand", "mismatches", "dg", "tm"}) {
                EXPECT_TRUE(site.contains(key)) << key;
            }
        }
    }
    // The index is reused: no second build.
    const auto tsv = run("--genome " + fasta + " --format tsv --nop 3 " + path("record.fa"));
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    EXPECT_EQ(tsv.err.find("building"), std::string::npos) << tsv.err;
    std::istringstream lines(tsv.out);
    std::string line;
    // The loop ends with the first line that is not a comment still in line, and that is the
    // column header checked next.
    while (std::getline(lines, line) && line.starts_with('#')) {
        // the conditions, program and options comment lines
    }
    EXPECT_NE(
        line.find(
            "\touter_forward_sites\tinner_forward_sites\tinner_reverse_sites\touter_reverse_sites"
            "\tpredicted_off_target_products\tsmallest_off_target_product\tspecific\treason"),
        std::string::npos)
        << line;
    std::getline(lines, line);
    // Four primers with one site each, no off-target product, an empty field because there is no
    // smallest one, then true and the start of the reason column.
    EXPECT_NE(line.find("\t1\t1\t1\t1\t0\t\ttrue\t"), std::string::npos) << line;
    // Without --genome neither the columns nor the object.
    const auto plain = run("--format tsv --nop 3 " + path("record.fa"));
    EXPECT_EQ(plain.out.find("specific"), std::string::npos);
}

// A copy of the record elsewhere: every set has off-target products. The report stays
// exactly as without the genome; standard error has one line per set.
TEST_F(GenomeCli, TheReportIsUnchangedAndEachSetThatIsNotSpecificIsOneWarningLine) {
    // The 601 letters of the locus lie at 1001 to 1601 of chr2, between random flanks, so primers
    // designed on the record find their sites a second time.
    const std::string copy =
        randomBases(1000, 5) + genome_.chr1.substr(5000, 601) + randomBases(1000, 6);
    const std::string fasta = writeGenome("dup.fa", {{"chr1", genome_.chr1}, {"chr2", copy}});
    const auto plain = run("--nop 4 " + path("record.fa"));
    // With -q the notices of the build stay away, so each line left on standard error can be
    // required to be a warning.
    const auto checked = run("-q --genome " + fasta + " --nop 4 " + path("record.fa"));
    // Sets that are not specific are a warning and not an error, so the exit status must be the
    // one of the run without a genome.
    ASSERT_EQ(checked.status, plain.status) << checked.err;
    EXPECT_EQ(checked.out, plain.out);
    std::istringstream lines(checked.err);
    std::string line;
    int warnings = 0;
    while (std::getline(lines, line)) {
        EXPECT_NE(line.find("is not specific in"), std::string::npos) << line;
        EXPECT_NE(line.find("predicted off-target product"), std::string::npos) << line;
        EXPECT_NE(line.find("at chr2:"), std::string::npos) << line;
        ++warnings;
    }
    // One line for each of the four sets asked for, however many products a set has.
    EXPECT_EQ(warnings, 4);
    // --specific-only: the sets reported are specific ones (some outer pairs melt too low
    // at the copy to amplify it), or none.
    const auto only = run("-q --genome " + fasta + " --specific-only --nop 4 " + path("record.fa"));
    EXPECT_TRUE(only.status == 0 || only.status == 1) << only.err;
    EXPECT_EQ(only.err.find("is not specific"), std::string::npos) << only.err;
}

// Two outer primers of the best set planted facing each other elsewhere: --specific-only
// reports nop sets, none of them using both.
TEST_F(GenomeCli, SpecificOnlyReportsCleanSetsAndRankStructurePutsThemFirst) {
    // Run without a genome to learn the best set, whose outer primers are then planted. Later runs
    // would pick it again if specificity were ignored.
    const auto first = run("--format json --nop 1 " + path("record.fa"));
    ASSERT_EQ(first.status, 0);
    const Json best = jsonLines(first.out)[0]["sets"][0]["primers"];
    const std::string of = best["outer_forward"]["sequence"];
    const std::string orr = best["outer_reverse"]["sequence"];
    std::string chr2 = randomBases(4000, 8);
    chr2.replace(500, of.size(), of);
    // The reverse primer's sequence is written along the bottom strand, so the top strand gets its
    // reverse complement and the two primers face each other. With primers of 20 bases the product
    // would be 1520 - 500 = 1020 bases, well within the default limit of 4000.
    chr2.replace(1500, orr.size(), testing::reverseComplementOf(orr));
    // Brings planted and random letters to one case, whatever case the program prints its primers
    // in.
    for (char& c : chr2) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::string fasta = writeGenome("planted.fa", {{"chr1", genome_.chr1}, {"chr2", chr2}});
    const auto only =
        run("-q --genome " + fasta + " --specific-only --format json --nop 5 " + path("record.fa"));
    ASSERT_EQ(only.status, 0) << only.err;
    const Json sets = jsonLines(only.out)[0]["sets"];
    // Dropped sets must be replaced by the next candidates, so five are still reported.
    ASSERT_EQ(sets.size(), 5u);
    for (std::size_t k = 0; k < sets.size(); ++k) {
        // Ranks are given after the filter and run from 1 without holes.
        EXPECT_EQ(sets[k]["rank"], k + 1);
        EXPECT_TRUE(sets[k]["specificity"]["specific"].get<bool>());
        // Either planted primer may still appear with another partner. It is the pair that makes
        // the product.
        EXPECT_FALSE(sets[k]["primers"]["outer_forward"]["sequence"] == of &&
                     sets[k]["primers"]["outer_reverse"]["sequence"] == orr);
    }
    const auto ranked = run("-q --genome " + fasta + " --rank structure --format json --nop 5 " +
                            path("record.fa"));
    ASSERT_EQ(ranked.status, 0) << ranked.err;
    const Json rankedSets = jsonLines(ranked.out)[0]["sets"];
    // Checks the order alone: once a set that is not clean has been seen, no clean one may follow.
    // Lists that are all clean or all unclean pass as well.
    bool seenUnclean = false;
    for (const Json& set : rankedSets) {
        bool flagged = false;
        // The structure object holds a list of entries for each kind, and one flagged entry is
        // enough to make the set unclean.
        for (const auto& [kind, entries] : set["structure"].items()) {
            for (const Json& entry : entries) {
                flagged = flagged || entry["flagged"].get<bool>();
            }
        }
        const bool clean = set["specificity"]["specific"].get<bool>() && !flagged;
        EXPECT_FALSE(seenUnclean && clean);
        seenUnclean = seenUnclean || !clean;
    }
}

TEST_F(GenomeCli, AVcfRecordIsCheckedAtItsOwnLocus) {
    const std::string fasta = writeGenome("ref.fa", {{"chr1", genome_.chr1}});
    const char ref = genome_.chr1[5300];
    // Swaps A with G and C with T, so the alternative letter always differs from the reference.
    const char alt = ref == 'A' ? 'G' : ref == 'G' ? 'A' : ref == 'C' ? 'T' : 'C';
    testing::writeFile(dir / "calls.vcf",
                       std::string("##fileformat=VCFv4.2\n##contig=<ID=chr1,length=20000>\n"
                                   "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                                   "chr1\t5301\trs1\t") +
                           ref + "\t" + alt + "\t.\t.\t.\n");
    // The same FASTA is both the reference the record is cut from and the genome that is searched,
    // so the primers' own locus must be found.
    const auto vcf = run("-q --vcf " + path("calls.vcf") + " --reference " + fasta + " --genome " +
                         fasta + " --format json --nop 2");
    ASSERT_EQ(vcf.status, 0) << vcf.err;
    const Json sets = jsonLines(vcf.out)[0]["sets"];
    ASSERT_EQ(sets.size(), 2u);
    for (const Json& set : sets) {
        EXPECT_TRUE(set["specificity"]["target_found"].get<bool>());
        EXPECT_TRUE(set["specificity"]["specific"].get<bool>());
        // No offset of 5000 is added here: on the VCF route the primers' starts are already
        // positions on the chromosome.
        EXPECT_EQ(set["specificity"]["primers"]["inner_forward"]["listed"][0]["position"],
                  set["primers"]["inner_forward"]["start"]);
    }
}

TEST_F(GenomeCli, BadOptionsAndIndexesEndWithOneLineAndTheirStatus) {
    const std::string fasta = writeGenome("g.fa", {{"chr1", genome_.chr1}});
    const std::string record = path("record.fa");
    struct Case {
        std::string arguments;
        int status;
        const char* says;
    };
    // Options that are missing their partner, out of range or in conflict end with 64, and a
    // genome that is not there with 66. In the conflict case each value is allowed alone, but 2
    // mismatches in the 3' end cannot fit into 1 in all.
    const std::vector<Case> cases{
        {"--site-mismatches 3 " + record, 64, "--site-mismatches needs --genome"},
        {"--specific-only " + record, 64, "--specific-only needs --genome"},
        {"--genome '' " + record, 64, "--genome"},
        {"--genome " + fasta + " --site-mismatches 7 " + record, 64, "--site-mismatches"},
        {"--genome " + fasta + " --site-mismatches 1 --site-end-mismatches 2 " + record, 64,
         "at most --site-mismatches"},
        {"--genome " + fasta + " --max-sites 0 " + record, 64, "--max-sites"},
        {"--genome " + path("absent.fa") + " " + record, 66, "absent.fa"},
    };
    for (const Case& c : cases) {
        const auto result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        // Nothing may reach standard output before the options and the genome have been accepted.
        EXPECT_TRUE(result.out.empty()) << c.arguments;
    }
    // A partial index: 66 and one line naming `bwa index`.
    ASSERT_EQ(run("-q --genome " + fasta + " " + record).status, 0);
    // The run before has built the index. Without one of its files it must be refused, not
    // silently built again.
    fs::remove(dir / "g.fa.sa");
    const auto partial = run("-q --genome " + fasta + " " + record);
    EXPECT_EQ(partial.status, 66);
    EXPECT_NE(partial.err.find("`bwa index"), std::string::npos) << partial.err;
    // Counting line ends proves that the message is one complete line.
    EXPECT_EQ(std::count(partial.err.begin(), partial.err.end(), '\n'), 1) << partial.err;
    EXPECT_TRUE(partial.out.empty());
    // A truncated one: 65.
    for (const char* suffix : {".amb", ".ann", ".pac", ".bwt"}) {
        // The .sa is already gone. Removing the other four leaves no index at all, so the next run
        // builds a new one instead of refusing a partial one.
        fs::remove(dir / (std::string("g.fa") + suffix));
    }
    ASSERT_EQ(run("-q --genome " + fasta + " " + record).status, 0);
    // Cuts four bytes off the new file. All five files are present, so the fault is now one of
    // content and the status 65 instead of 66.
    fs::resize_file(dir / "g.fa.bwt", fs::file_size(dir / "g.fa.bwt") - 4);
    const auto truncated = run("-q --genome " + fasta + " " + record);
    EXPECT_EQ(truncated.status, 65) << truncated.err;
    EXPECT_NE(truncated.err.find("`bwa index"), std::string::npos) << truncated.err;
}

} // namespace
} // namespace zelnor
