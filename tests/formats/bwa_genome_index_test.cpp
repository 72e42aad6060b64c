// BWA's genome index against the exhaustive scanner on a small genome written at test
// time (several contigs, a gap of N, planted near-copies and a repeat), and the faults of
// missing, partial, truncated and foreign index files.
#include "formats/bwa_genome_index.h"
#include "formats/fault.h"
#include "tests/common/dna.h"
#include "tests/common/files.h"
#include "tests/common/random_inputs.h"
#include "tests/oracle/site_scanner.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zelnor::formats {
namespace {

namespace fs = std::filesystem;
using oracle::PlainContig;
using test::randomBases;
using testing::reverseComplementOf;

// Changes the bases at the given 0-based positions to another base.
std::string mutate(std::string text, const std::vector<std::size_t>& at) {
    // An upper-case base is sure to change: A becomes C and the rest become A, so GATTACA at {0,
    // 1} gives ACTTACA. The positions are not checked against the length, and naming one twice
    // changes it twice.
    for (std::size_t k : at) {
        text[k] = text[k] == 'A' ? 'C' : 'A';
    }
    return text;
}

// A site search for `text` with its free positions, the mismatches allowed in all and in
// the 3' end, and the most sites to locate.
SiteQuery query(std::string text, std::vector<std::size_t> free = {}, int mismatches = 4,
                int end = 1, std::size_t max = 1000) {
    SiteQuery q;
    q.primer = std::move(text);
    // Indexes into the primer from 0. A mismatch at a free position costs nothing, neither in the
    // total nor in the 3' end.
    q.freePositions = std::move(free);
    q.mismatches = mismatches;
    q.endMismatches = end;
    q.maxSites = max;
    return q;
}

// Gives an empty folder under the system's temporary one. The process id in the name keeps test
// programs running at the same time apart.
fs::path freshDir(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("zelnor-" + name + "-" + std::to_string(::getpid()));
    // A killed run may have left a folder under the same process id. Index files found there would
    // be opened instead of built, so the folder is emptied first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The genome in memory, which the scanner reads, and its FASTA, which the index is built from. The
// seeds are fixed, so each instance holds the same 56000 bases and the planted sites stay where
// the tests expect them. The path in fasta is empty until write() has run.
struct SmallGenome {
    std::vector<PlainContig> contigs;
    std::string primer; // 24 bases of chrA from 1001
    std::string repeat; // planted 30 times in chrC
    fs::path fasta;

    // Each replacement puts in as many letters as it takes out, so contig lengths and later
    // offsets do not move. The offsets here count from 0, while the index reports and takes
    // positions from 1.
    SmallGenome() {
        std::string a = randomBases(30000, 1);
        std::string b = randomBases(20000, 2);
        std::string c = randomBases(6000, 3);
        primer = a.substr(1000, 24);
        // Near-copies of the primer on chrB: two middle mismatches; four, one of them in
        // the 3'-terminal five, on the bottom strand; two 3'-end mismatches (no site);
        // five mismatches (no site); one over the gap (no site).
        b.replace(2000, 24, mutate(primer, {8, 12}));
        // The bases are changed before the strand is turned, so 2, 6, 10 and 21 count along the
        // primer itself. In 24 bases the last five are 19 to 23, which makes 21 the one mismatch
        // in the 3' end.
        b.replace(3000, 24, reverseComplementOf(mutate(primer, {2, 6, 10, 21})));
        // Positions 20 and 22 both lie in the last five, one more than the single 3'-end mismatch
        // that query() allows by default.
        b.replace(4000, 24, mutate(primer, {20, 22}));
        b.replace(5000, 24, mutate(primer, {1, 4, 7, 10, 13}));
        // This copy covers 9990 to 10013. The gap written next starts at 10000 and leaves its
        // first 10 bases, so these two replacements must stay in this order.
        b.replace(9990, 24, primer);
        b.replace(10000, 50, std::string(50, 'N'));
        repeat = randomBases(22, 4);
        // Even copies lie on the top strand and odd ones on the bottom strand, 15 of each. The
        // last starts at 100 + 190 * 29 = 5610 and ends before 5632, inside the 6000 bases of
        // chrC.
        for (std::size_t k = 0; k < 30; ++k) {
            c.replace(100 + 190 * k, 22, k % 2 ? reverseComplementOf(repeat) : repeat);
        }
        // The order sets the contig numbers used by fetch(): chrA is 0, chrB 1 and chrC 2.
        contigs = {{"chrA", a}, {"chrB", b}, {"chrC", c}};
    }

    // Must run before the index is opened, since it also sets the path. The words after the contig
    // name are a description, which the index has to leave out of the name.
    void write(const fs::path& dir) {
        fasta = dir / "small.fa";
        std::string text;
        for (const PlainContig& contig : contigs) {
            text += ">" + contig.name + " test contig\n";
            for (std::size_t k = 0; k < contig.bases.size(); k += 60) {
                text += contig.bases.substr(k, 60) + "\n";
            }
        }
        testing::writeFile(fasta, text);
    }
};

// One genome and one index serve all tests of the suite, because building is the slow step. The
// tests read this shared state and do not change it, so they can run in any order.
class BwaGenomeIndexTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        genome_ = new SmallGenome();
        dir_ = new fs::path(freshDir("bwa-small"));
        genome_->write(*dir_);
        // Has to exist before open(), which reports its progress through the callback while it
        // builds.
        lines_ = new std::vector<std::string>();
        index_ = BwaGenomeIndex::open(genome_->fasta.string(), [](const std::string& line) {
                     // The fixture takes the index over from its smart pointer as a plain pointer,
                     // so TearDownTestSuite() must delete it.
                     lines_->push_back(line);
                 }).release();
    }
    static void TearDownTestSuite() {
        // The index is destroyed while the files it was opened from still exist. The folder is
        // removed before dir_ is deleted, since the path is read from it.
        delete index_;
        fs::remove_all(*dir_);
        delete dir_;
        delete genome_;
        delete lines_;
    }
    static SmallGenome* genome_;
    static fs::path* dir_;
    static BwaGenomeIndex* index_;
    static std::vector<std::string>* lines_;
};

SmallGenome* BwaGenomeIndexTest::genome_ = nullptr;
fs::path* BwaGenomeIndexTest::dir_ = nullptr;
BwaGenomeIndex* BwaGenomeIndexTest::index_ = nullptr;
std::vector<std::string>* BwaGenomeIndexTest::lines_ = nullptr;

TEST_F(BwaGenomeIndexTest, TheBuildLeavesTheFiveFilesAndTellsWhatItDoes) {
    // One line announces the build with an estimate and one reports its end. A build that was
    // skipped, or a chattier one, fails here.
    ASSERT_EQ(lines_->size(), 2u);
    EXPECT_NE((*lines_)[0].find("building the BWA index of"), std::string::npos);
    EXPECT_NE((*lines_)[0].find("about"), std::string::npos);
    EXPECT_NE((*lines_)[1].find("built the BWA index"), std::string::npos);
    for (const char* suffix : bwaIndexSuffixes) {
        EXPECT_TRUE(fs::exists(genome_->fasta.string() + suffix)) << suffix;
    }
    // No temporary file is left behind.
    for (const auto& entry : fs::directory_iterator(*dir_)) {
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    }
    ASSERT_EQ(index_->contigs().size(), 3u);
    EXPECT_EQ(index_->contigs()[1].name, "chrB");
    EXPECT_EQ(index_->contigs()[1].length, 20000u);
    // 56000 bases at four to a byte take 14000 bytes, and the index must report more memory than
    // those packed bases alone.
    EXPECT_GT(index_->memoryBytes(), 56000u / 4);
}

TEST_F(BwaGenomeIndexTest, FetchReadsTheTopStrandWithGapsAsN) {
    const std::string& b = genome_->contigs[1].bases;
    // Offset 9980 is position 9981. The 100 letters are 20 bases before the gap, its 50 N and 30
    // bases after it, so both edges of the gap are read.
    std::string expected = b.substr(9980, 100);
    // fetch() answers in lower case, gap letters included, while the contigs are kept as
    // generated.
    for (char& c : expected) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(index_->fetch(1, 9981, 100), expected);
    EXPECT_EQ(index_->fetch(0, 1, 5), oracle::ScannedGenome(genome_->contigs).fetch(0, 1, 5));
    // Position 5999 of 6000 leaves two bases, so a request for 10 is cut short rather than
    // refused. A start past the end, a contig number past the last and position 0 give an empty
    // string.
    EXPECT_EQ(index_->fetch(2, 5999, 10).size(), 2u) << "stops at the contig's end";
    EXPECT_EQ(index_->fetch(2, 6001, 10), "");
    EXPECT_EQ(index_->fetch(3, 1, 10), "");
    EXPECT_EQ(index_->fetch(0, 0, 10), "");
}

// The scanner's answer is the expected one for each query. The numbers in the table are floors,
// which catch the case where index and scanner both find nothing.
TEST_F(BwaGenomeIndexTest, SitesAreExactlyTheScannersOnBothStrands) {
    const std::string& primer = genome_->primer;
    const std::string& a = genome_->contigs[0].bases;
    const std::string& b = genome_->contigs[1].bases;
    struct Case {
        const char* name;
        SiteQuery query;
        std::size_t expected; // sites, as a floor against a silently empty search
    };
    // The floors follow from the planted copies. The primer itself has chrA 1001, chrB 2001 and
    // chrB 3001. Without mismatches chrA 1001 remains, and without 3'-end mismatches chrB 2001
    // does too. With 20 and 22 changed but free, chrB 4001 joins the three, which makes 4. A floor
    // of 0 leaves the count to the scanner, as for the query joined from the end of chrA and the
    // start of chrB, which must not match across that seam.
    const std::vector<Case> cases{
        {"planted near-copies", query(primer), 3},
        {"lower case", query("acgt" + std::string(primer.begin() + 4, primer.end())), 0},
        {"the bottom strand", query(reverseComplementOf(primer)), 3},
        {"no mismatch allowed", query(primer, {}, 0, 0), 1},
        {"no 3'-end mismatch", query(primer, {}, 4, 0), 2},
        {"free 3' positions", query(mutate(primer, {20, 22}), {20, 22}), 4},
        {"random primer", query(randomBases(20, 77)), 0},
        {"short random primer", query(randomBases(12, 78)), 1},
        {"across two contigs", query(a.substr(a.size() - 10) + b.substr(0, 14)), 0},
        {"over the gap", query(b.substr(9995, 24)), 0},
        {"the repeat", query(genome_->repeat), 30},
        {"a 3'-end mismatch, then three", query(mutate(a.substr(20000, 25), {3, 9, 15, 23})), 1},
    };
    for (const Case& c : cases) {
        const SiteSearch found = index_->findSites(c.query);
        const std::vector<GenomeHit> expected = oracle::scanSites(genome_->contigs, c.query);
        EXPECT_TRUE(found.located) << c.name;
        // The lists are compared element by element, so the index must also return its hits in the
        // scanner's order.
        EXPECT_EQ(found.hits, expected) << c.name;
        EXPECT_EQ(found.count, expected.size()) << c.name;
        EXPECT_GE(expected.size(), c.expected) << c.name;
    }
    // Over the limit: counted, not located.
    const SiteSearch many = index_->findSites(query(genome_->repeat, {}, 4, 1, 10));
    // The limit is 10 and at least 30 copies are planted. The count must still be the full one,
    // not cut to the limit, and no partial list may be returned.
    EXPECT_FALSE(many.located);
    EXPECT_TRUE(many.hits.empty());
    EXPECT_GE(many.count, 30u);
    // Not a primer of bases, or shorter than its 3' end.
    EXPECT_EQ(index_->findSites(query("acgtnacgtacgtacgtacg")).count, 0u);
    EXPECT_EQ(index_->findSites(query("acg")).count, 0u);
    EXPECT_EQ(index_->findSites(query("")).count, 0u);
}

TEST_F(BwaGenomeIndexTest, QueriesSearchedTogetherFindEachOnesSites) {
    // Primers sharing their 3' end (several lengths, the last base free with either
    // letter, a near-copy's bases), their 5' end, a repeat over the site limit, other
    // limits, duplicates and queries with no site: together, each gets exactly its sites.
    const std::string& a = genome_->contigs[0].bases;
    std::vector<SiteQuery> queries;
    for (std::size_t n = 18; n <= 28; n += 2) {
        // The primers of 18 to 28 bases all end at offset 1023, so a longer one holds every
        // shorter one as its 3' end. At 24 it is the planted primer itself.
        const std::string primer = a.substr(1024 - n, n);
        queries.push_back(query(primer));
        // The last base is free, so this query and the next differ in a letter that does not count
        // and must both find the primer's own site.
        queries.push_back(query(primer.substr(0, n - 1) + "a", {n - 1}));
        queries.push_back(query(primer.substr(0, n - 1) + "t", {n - 1}));
        // These share their start at offset 1000 instead. At n = 24 this repeats the first query
        // of the round, one of the duplicates.
        queries.push_back(query(a.substr(1000, n)));
    }
    queries.push_back(query(mutate(genome_->primer, {8, 12})));
    queries.push_back(query(genome_->primer, {}, 2, 0));
    // Position 3 may hold any base while the other 23 must match exactly.
    queries.push_back(query(genome_->primer, {3}, 0, 0));
    queries.push_back(query(genome_->repeat));
    queries.push_back(query(genome_->repeat, {}, 4, 1, 10));
    queries.push_back(query(genome_->primer));
    queries.push_back(query("acgtnacgtacgtacgtacg"));
    queries.push_back(query(""));
    queries.push_back(query(randomBases(22, 79)));
    const std::vector<SiteSearch> together = index_->findSitesOfAll(queries);
    ASSERT_EQ(together.size(), queries.size());
    std::size_t located = 0;
    for (std::size_t k = 0; k < queries.size(); ++k) {
        // Searching alone is the reference for count, located and hits. The scanner is asked as
        // well, but just for located queries, since a search over its limit returns no hits to
        // compare.
        const SiteSearch alone = index_->findSites(queries[k]);
        EXPECT_EQ(together[k].count, alone.count) << k << " " << queries[k].primer;
        EXPECT_EQ(together[k].located, alone.located) << k;
        EXPECT_EQ(together[k].hits, alone.hits) << k;
        if (alone.located) {
            EXPECT_EQ(together[k].hits, oracle::scanSites(genome_->contigs, queries[k])) << k;
            located += together[k].hits.empty() ? 0 : 1;
        }
    }
    // The list ends with nine single queries after the 24 of the loop. The repeat with a limit of
    // 10 is the fifth from the end, index 28 of 33, so adding a query after it shifts this index.
    EXPECT_FALSE(together[queries.size() - 5].located) << "the repeat over its limit";
    // The 24 queries of the loop and five of the single ones, 29 in all, have a site by
    // construction.
    EXPECT_GE(located, 26u) << "a floor against silently empty searches";
}

// The faults: each one line naming `bwa index`, with the kind that gives 66 or 65.
TEST(BwaIndexFaults, MissingPartialTruncatedAndForeignIndexes) {
    const fs::path dir = freshDir("bwa-faults");
    SmallGenome genome;
    // One contig of 3000 bases is enough here. The foreign tables below are written against this
    // length.
    genome.contigs.resize(1);
    genome.contigs[0].bases.resize(3000);
    genome.write(dir);
    const std::string fasta = genome.fasta.string();
    const auto quiet = [](const std::string&) {};
    BwaGenomeIndex::open(fasta, quiet); // builds it
    // Intact copies of the index files, from which each case starts again.
    const fs::path keep = dir / "keep";
    fs::create_directories(keep);
    for (const char* suffix : bwaIndexSuffixes) {
        fs::copy_file(fasta + suffix, keep / (std::string("small.fa") + suffix));
    }
    const auto restore = [&] {
        for (const char* suffix : bwaIndexSuffixes) {
            fs::copy_file(keep / (std::string("small.fa") + suffix), fasta + suffix,
                          fs::copy_options::overwrite_existing);
        }
        // The .fai is not among the copied files, so one written by a case would otherwise stay
        // for the next. Removing a file that is not there is no error.
        fs::remove(fasta + ".fai");
    };
    struct Case {
        const char* name;
        std::function<void()> spoil;
        FaultKind kind;
        const char* says;
    };
    // A missing file counts as unreadable and a wrong one as malformed. The foreign .ann is well
    // formed but speaks of 6000 bases where the genome has 3000. The foreign .fai has the right
    // length and line widths, but another name and another offset: 6, where the header line puts
    // the first base at byte 18.
    const std::vector<Case> cases{
        {"partial", [&] { fs::remove(fasta + ".sa"); }, FaultKind::Unreadable,
         "partial index, without small.fa.sa"},
        {"truncated .bwt",
         [&] { fs::resize_file(fasta + ".bwt", fs::file_size(fasta + ".bwt") - 8); },
         FaultKind::Malformed, "small.fa.bwt has the wrong size"},
        {"truncated .sa", [&] { fs::resize_file(fasta + ".sa", fs::file_size(fasta + ".sa") - 8); },
         FaultKind::Malformed, "small.fa.sa has the wrong size"},
        {"not a contig table", [&] { testing::writeFile(fasta + ".ann", "hello\n"); },
         FaultKind::Malformed, "small.fa.ann is not a BWA contig table"},
        {"another genome's .ann",
         [&] { testing::writeFile(fasta + ".ann", "6000 1 11\n0 chrA x\n0 6000 0\n"); },
         FaultKind::Malformed, "does not belong"},
        {"another genome's .fai",
         [&] { testing::writeFile(fasta + ".fai", "chrQ\t3000\t6\t60\t61\n"); },
         FaultKind::Malformed, "an index of another FASTA"},
    };
    for (const Case& c : cases) {
        // Restoring comes before spoiling, so each case meets exactly one damaged file.
        restore();
        c.spoil();
        try {
            BwaGenomeIndex::open(fasta, quiet);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": opened";
        } catch (const Fault& fault) {
            const std::string message = fault.what();
            EXPECT_EQ(fault.kind(), c.kind) << c.name << ": " << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
            EXPECT_NE(message.find("`bwa index " + fasta + "`"), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos);
        }
    }
    // With the files put back the same folder opens, so the refusals above came from the damage
    // alone.
    restore();
    EXPECT_NO_THROW(BwaGenomeIndex::open(fasta, quiet));

    // Not a FASTA at all: the library's refusal, no index left behind.
    const std::string junk = (dir / "junk.fa").string();
    testing::writeFile(junk, "this is not a genome\n");
    try {
        BwaGenomeIndex::open(junk, quiet);
        ADD_FAILURE() << "indexed junk";
    } catch (const Fault& fault) {
        EXPECT_NE(std::string(fault.what()).find("bwa index"), std::string::npos) << fault.what();
    }
    // If some of the files stayed behind, the next attempt would meet a partial index instead of
    // the real reason.
    for (const char* suffix : bwaIndexSuffixes) {
        EXPECT_FALSE(fs::exists(junk + suffix)) << suffix;
    }
    // A FASTA that is not there.
    try {
        BwaGenomeIndex::open((dir / "absent.fa").string(), quiet);
        ADD_FAILURE() << "opened an absent genome";
    } catch (const Fault& fault) {
        EXPECT_EQ(fault.kind(), FaultKind::Unreadable);
    }
    fs::remove_all(dir);
}

TEST(BwaIndexFaults, AFolderThatCannotBeWrittenNamesTheCommand) {
    // Permission bits do not stop root, so the build would succeed and the test would fail for no
    // fault of the index.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes anywhere";
    }
    const fs::path dir = freshDir("bwa-readonly");
    SmallGenome genome;
    genome.contigs.resize(1);
    genome.contigs[0].bases.resize(2000);
    genome.write(dir);
    // The FASTA is already written by now. Taking the write permission away leaves it readable but
    // keeps new files out of the folder.
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
    try {
        BwaGenomeIndex::open(genome.fasta.string(), [](const std::string&) {});
        ADD_FAILURE() << "built in a read-only folder";
    } catch (const Fault& fault) {
        EXPECT_EQ(fault.kind(), FaultKind::Unreadable);
        EXPECT_NE(std::string(fault.what()).find("run `bwa index"), std::string::npos);
    }
    // The permission must come back first, because files cannot be deleted from a folder that may
    // not be written.
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(dir);
}

} // namespace
} // namespace zelnor::formats
