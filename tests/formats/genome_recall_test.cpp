// Recall of the genome index on a real genome: for a table of primers (random, designed,
// repetitive, with mismatches at the 3' end and in the middle) the BWA search gives every
// site the exhaustive scanner finds on E. coli K-12, and no other; and a design's whole
// specificity check comes out the same with either.
#include "design/genome_check/genome_check.h"
#include "design/pipeline/pipeline_testing.h"
#include "formats/bwa_genome_index.h"
#include "tests/common/dna.h"
#include "tests/common/ecoli_genome.h"
#include "tests/oracle/site_scanner.h"

#include <gtest/gtest.h>
#include <random>

namespace zelnor::formats {
namespace {

using oracle::PlainContig;

struct Ecoli {
    std::vector<PlainContig> contigs = testing::readFastaContigs(testing::ecoliFasta());
    std::unique_ptr<BwaGenomeIndex> index =
        BwaGenomeIndex::open(testing::ecoliFasta(), [](const std::string&) {});
    const std::string& bases() const { return contigs.front().bases; }
};

const Ecoli& ecoli() {
    static const Ecoli genome;
    return genome;
}

std::string mutate(std::string text, const std::vector<std::size_t>& at) {
    for (std::size_t k : at) {
        text[k] = text[k] == 'A' ? 'G' : 'A';
    }
    return text;
}

// A record of the genome: 601 bases around a position, the middle one written as the
// ambiguity code of its base and a transition.
std::string recordAt(const std::string& genome, std::size_t middle) {
    std::string record = genome.substr(middle - 301, 601);
    const char ref = record[300];
    record[300] = (ref == 'A' || ref == 'G') ? 'R' : 'Y';
    return record;
}

TEST(GenomeRecall, TheIndexFindsEveryOracleSiteOnEcoli) {
    const Ecoli& g = ecoli();
    ASSERT_EQ(g.contigs.size(), 1u);
    ASSERT_EQ(g.bases().size(), 4639675u); // the U00096.2 assembly
    const std::string& e = g.bases();
    std::mt19937 rng(2024);
    struct Case {
        std::string name;
        SiteQuery query;
    };
    std::vector<Case> cases;
    const auto add = [&](std::string name, std::string primer, std::vector<std::size_t> free = {},
                         std::size_t maxSites = 1000) {
        SiteQuery q;
        q.primer = std::move(primer);
        q.freePositions = std::move(free);
        q.maxSites = maxSites;
        cases.push_back({std::move(name), std::move(q)});
    };
    for (int k = 0; k < 4; ++k) {
        std::string random(18 + 2 * k, 'A');
        for (char& c : random) {
            c = "ACGT"[rng() % 4];
        }
        add("random " + std::to_string(k), random);
    }
    for (std::size_t at : {100000u, 1500000u, 3333333u}) {
        const std::string site = e.substr(at, 22);
        add("genome 22-mer at " + std::to_string(at), site);
        add("bottom strand at " + std::to_string(at), testing::reverseComplementOf(site));
        add("middle mismatches at " + std::to_string(at), mutate(site, {7, 11}));
        add("four mismatches at " + std::to_string(at), mutate(site, {2, 6, 10, 14}));
        add("a 3'-end mismatch at " + std::to_string(at), mutate(site, {19}));
        add("two 3'-end mismatches at " + std::to_string(at), mutate(site, {18, 21}));
        add("free 3' positions at " + std::to_string(at), mutate(site, {19, 21}), {19, 21});
        // An inner primer's SNP base: the 3'-terminal base free, searched last.
        add("free 3'-terminal base at " + std::to_string(at), mutate(site, {4, 13, 21}), {21});
        add("free 3'-terminal base, a 3'-end mismatch at " + std::to_string(at),
            mutate(site, {9, 19, 21}), {21});
    }
    // Repetitive: a short primer, and the REP element's conserved core (Gilson et al.
    // 1984), present hundreds of times.
    add("short 14-mer", e.substr(2000000, 14));
    add("REP core", "GCCGGATGCGGCGTGAACGCCTTATCCGGC");
    add("REP core, located", "GCCGGATGCGGCGTGAACGCCTTATCCGGC", {}, 100000);
    add("16-mer over the limit", e.substr(2500000, 16), {}, 20);

    std::size_t sites = 0;
    for (const Case& c : cases) {
        const SiteSearch found = g.index->findSites(c.query);
        const std::vector<GenomeHit> expected = oracle::scanSites(g.contigs, c.query);
        if (expected.size() > c.query.maxSites) {
            EXPECT_FALSE(found.located) << c.name;
            EXPECT_EQ(found.count, expected.size()) << c.name;
            continue;
        }
        ASSERT_TRUE(found.located) << c.name;
        EXPECT_EQ(found.hits, expected) << c.name << ": " << expected.size() << " oracle sites";
        sites += expected.size();
    }
    EXPECT_GT(sites, 50u) << "the table must hold sites to recall";
}

TEST(GenomeRecall, ADesignsSpecificityIsTheSameWithTheIndexAndTheScanner) {
    const Ecoli& g = ecoli();
    const oracle::ScannedGenome scanned(g.contigs);
    for (std::size_t middle : {2900000u}) {
        const std::string record = recordAt(g.bases(), middle);
        ParameterTexts texts;
        texts.nop = "5";
        DesignWorkspace workspace;
        Design design = runDesign(record, texts, DesignOptions{}, workspace);
        ASSERT_EQ(design.status, DesignStatus::Designed) << middle;
        const GenomeLocus locus{"K-12-MG1655", middle - 301, false};
        SpecificityCheck byIndex(*g.index, "MG1655-K12.fasta.gz", SpecificityRules{});
        SpecificityCheck byScan(scanned, "MG1655-K12.fasta.gz", SpecificityRules{});
        for (const DesignedSet& set : design.sets) {
            const SetSpecificity fast = byIndex.check(design, set, locus);
            EXPECT_EQ(fast, byScan.check(design, set, locus)) << middle << " set " << set.rank;
            EXPECT_EQ(fast, byIndex.check(design, set, std::nullopt)) << "found = known locus";
            EXPECT_TRUE(fast.targetFound) << middle << " set " << set.rank;
            for (const PrimerSites& p : fast.primers) {
                EXPECT_GE(p.sites, 1u);
            }
        }
    }
}

} // namespace
} // namespace zelnor::formats
