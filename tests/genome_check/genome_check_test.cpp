// The specificity check on small genomes held in memory (the exhaustive scanner answers
// the site searches): a record designed from a random contig, then copies, planted
// primer sites and missing loci around it.
#include "design/genome_check/checked_design.h"
#include "design/genome_check/genome_check.h"
#include "design/input/parameter_checks.h"
#include "design/pipeline/pipeline_testing.h"
#include "design/ranking/set_ranking.h"
#include "tests/common/dna.h"
#include "tests/common/random_inputs.h"
#include "tests/oracle/site_scanner.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>

namespace zelnor {
namespace {

using oracle::PlainContig;
using oracle::ScannedGenome;
using test::randomBases;
using testing::reverseComplementOf;

// The record: contig letters 5001..5601, the SNP at 5301 written as a code holding the
// reference base.
constexpr std::size_t recordOffset = 5000;
constexpr std::size_t snpPosition = 5301;

std::string recordOf(const std::string& contig) {
    std::string record = contig.substr(recordOffset, 601);
    const char ref = record[300];
    record[300] = (ref == 'A' || ref == 'G') ? 'R' : 'Y';
    return record;
}

std::string reverseRecord(const std::string& record) {
    std::string out(record.rbegin(), record.rend());
    for (char& c : out) {
        c = c == 'R' ? 'Y' : c == 'Y' ? 'R' : testing::complementOf(c);
    }
    return out;
}

struct Fixture {
    std::string chr1 = randomBases(20000, 7);
    std::string record = recordOf(chr1);
    Design design;
    Fixture() {
        DesignWorkspace workspace;
        design = runDesign(record, ParameterTexts{}, DesignOptions{}, workspace);
    }
    const DesignedSet& best() const { return design.sets.front(); }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

std::string upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// A stretch of random filler with sequences written in at given 0-based offsets.
std::string plant(std::size_t length, unsigned seed,
                  const std::vector<std::pair<std::size_t, std::string>>& pieces) {
    std::string bases = randomBases(length, seed);
    for (const auto& [at, text] : pieces) {
        bases.replace(at, text.size(), upper(text));
    }
    return bases;
}

const GenomeLocus knownLocus{"chr1", recordOffset, false};

TEST(SpecificityQuery, FreePositionsAreThoseTheOwnSiteNeeds) {
    const DesignedSet& set = fixture().best();
    SpecificityRules strict;
    strict.endMismatches = 0;
    for (std::size_t k = 0; k < primerRoleCount; ++k) {
        const auto role = static_cast<PrimerRole>(k);
        const DesignedPrimer& primer = set.primers[k];
        const std::size_t n = primer.sequence.size();
        const bool inner = role == PrimerRole::InnerForward || role == PrimerRole::InnerReverse;
        // Not counted at the own site: the deliberate mismatch and an inner primer's SNP base.
        std::vector<std::size_t> own{n - 3};
        if (inner) {
            own.push_back(n - 1);
        }
        EXPECT_EQ(ownFreePositions(primer, role), own) << "role " << k;
        // Searched as free by default: the SNP base only (one 3'-end mismatch is allowed).
        const SiteQuery query = siteQueryOf(primer, role, SpecificityRules{});
        EXPECT_EQ(query.freePositions,
                  inner ? std::vector<std::size_t>{n - 1} : std::vector<std::size_t>{})
            << "role " << k;
        EXPECT_EQ(query.mismatches, 4);
        EXPECT_EQ(query.endMismatches, 1);
        EXPECT_EQ(query.endLength, 5);
        EXPECT_EQ(query.maxSites, 1000u);
        // No 3'-end mismatch allowed: the deliberate one is free too.
        EXPECT_EQ(siteQueryOf(primer, role, strict).freePositions, own) << "role " << k;
    }
    DesignedPrimer matched = set.primer(PrimerRole::OuterForward);
    matched.hasMismatch = false;
    matched.mismatchPosition = 0;
    EXPECT_TRUE(ownFreePositions(matched, PrimerRole::OuterForward).empty());
    EXPECT_TRUE(siteQueryOf(matched, PrimerRole::OuterForward, strict).freePositions.empty());
}

// A genome that holds the record once and nothing like its primers elsewhere: every set is
// specific, whether the locus is given (VCF) or found, and whichever strand the record
// reads on.
TEST(SpecificityCheck, TheRecordAloneIsSpecificOnEitherStrandAndRoute) {
    const Fixture& f = fixture();
    ASSERT_EQ(f.design.status, DesignStatus::Designed);
    ASSERT_GE(f.design.sets.size(), 5u);
    const ScannedGenome genome({{"chr0", randomBases(3000, 11)}, {"chr1", f.chr1}});

    struct Case {
        const char* name;
        std::string record;
        std::optional<GenomeLocus> target;
    };
    const std::vector<Case> cases{{"known locus", f.record, knownLocus},
                                  {"found", f.record, std::nullopt},
                                  {"found, bottom strand", reverseRecord(f.record), std::nullopt}};
    for (const Case& c : cases) {
        DesignWorkspace workspace;
        Design design = runDesign(c.record, ParameterTexts{}, DesignOptions{}, workspace);
        ASSERT_EQ(design.status, DesignStatus::Designed) << c.name;
        SpecificityCheck check(genome, "genome.fa", SpecificityRules{});
        check.checkSets(design, c.target);
        for (const DesignedSet& set : design.sets) {
            ASSERT_TRUE(set.specificity) << c.name;
            const SetSpecificity& s = *set.specificity;
            EXPECT_EQ(s.genome, "genome.fa");
            EXPECT_TRUE(s.targetFound) << c.name << " set " << set.rank;
            EXPECT_TRUE(s.specific) << c.name << " set " << set.rank;
            EXPECT_TRUE(s.offTargetProducts.empty()) << c.name;
            for (std::size_t k = 0; k < primerRoleCount; ++k) {
                const PrimerSites& p = s.primers[k];
                ASSERT_EQ(p.sites, 1u) << c.name << " role " << k;
                ASSERT_EQ(p.listed.size(), 1u);
                const BindingSite& own = p.listed[0];
                EXPECT_TRUE(own.own);
                EXPECT_EQ(own.contig, "chr1");
                EXPECT_EQ(own.mismatches, 0) << "the own site's free positions are not counted";
                EXPECT_LT(own.dg, -10.0);
                EXPECT_GT(own.tm, 40.0);
            }
        }
        // On the top strand the own sites are the primers' intervals moved by the offset.
        if (c.record == f.record) {
            const DesignedSet& set = design.sets.front();
            for (std::size_t k = 0; k < primerRoleCount; ++k) {
                const BindingSite& own = set.specificity->primers[k].listed[0];
                EXPECT_EQ(own.position, set.primers[k].start + recordOffset);
                EXPECT_EQ(own.strand, set.primers[k].strand == Strand::Forward ? '+' : '-');
            }
        } else {
            // Reversed: each primer binds the other strand, at the mirrored place.
            const DesignedSet& set = design.sets.front();
            for (std::size_t k = 0; k < primerRoleCount; ++k) {
                const BindingSite& own = set.specificity->primers[k].listed[0];
                EXPECT_EQ(own.position, recordOffset + 602 - set.primers[k].end);
                EXPECT_EQ(own.strand, set.primers[k].strand == Strand::Forward ? '-' : '+');
            }
        }
    }
}

TEST(SpecificityCheck, ARecordTheGenomeDoesNotHoldIsNotFoundAndNotSpecific) {
    Design design = fixture().design;
    const ScannedGenome genome({{"chr1", randomBases(20000, 99)}});
    SpecificityCheck check(genome, "other.fa", SpecificityRules{});
    for (const std::optional<GenomeLocus>& target :
         {std::optional<GenomeLocus>(knownLocus), std::optional<GenomeLocus>()}) {
        check.checkSets(design, target);
        for (const DesignedSet& set : design.sets) {
            EXPECT_FALSE(set.specificity->targetFound);
            EXPECT_FALSE(set.specificity->specific);
        }
    }
    // A known locus on a contig the genome does not have.
    check.checkSets(design, GenomeLocus{"chrZ", 5000, false});
    EXPECT_FALSE(design.sets.front().specificity->targetFound);
}

// A segmental duplication: the second copy of the record gives the outer product again,
// as an off-target product, predicted.
TEST(SpecificityCheck, ASecondCopyOfTheRecordGivesOffTargetProducts) {
    const Fixture& f = fixture();
    const std::string copy = f.chr1.substr(recordOffset, 601);
    const ScannedGenome genome({{"chr1", f.chr1}, {"chr2", plant(5000, 3, {{2000, copy}})}});
    for (const std::optional<GenomeLocus>& target :
         {std::optional<GenomeLocus>(knownLocus), std::optional<GenomeLocus>()}) {
        Design design = f.design;
        SpecificityCheck check(genome, "g.fa", SpecificityRules{});
        check.checkSets(design, target);
        const DesignedSet& set = design.sets.front();
        const SetSpecificity& s = *set.specificity;
        EXPECT_TRUE(s.targetFound);
        EXPECT_FALSE(s.specific);
        const auto outer = std::find_if(s.offTargetProducts.begin(), s.offTargetProducts.end(),
                                        [](const OffTargetProduct& p) {
                                            return p.primers[0] == PrimerRole::OuterForward &&
                                                   p.primers[1] == PrimerRole::OuterReverse;
                                        });
        ASSERT_NE(outer, s.offTargetProducts.end());
        EXPECT_EQ(outer->contig, "chr2");
        EXPECT_EQ(outer->size, set.outerProductSize);
        EXPECT_EQ(outer->start, 2001 + set.primer(PrimerRole::OuterForward).start - 1);
        EXPECT_TRUE(outer->predicted);
        EXPECT_GE(s.predictedProducts, 1);
        EXPECT_EQ(s.smallestPredictedSize, s.offTargetProducts.front().size);
        // The own locus gives none of the set's own products.
        for (const OffTargetProduct& p : s.offTargetProducts) {
            EXPECT_EQ(p.contig, "chr2");
        }
    }
}

// Planted sites on another contig: which pairs make a product, of what size, and when it
// is predicted.
TEST(SpecificityCheck, PlantedSitesMakeProductsOnlyWhenFacingAndNear) {
    const Fixture& f = fixture();
    const DesignedSet& set = f.best();
    const std::string of = set.primer(PrimerRole::OuterForward).sequence;
    const std::string orr = set.primer(PrimerRole::OuterReverse).sequence;
    const std::string ofSite = upper(of);
    const std::string orSite = reverseComplementOf(upper(orr)); // on the top strand
    const std::string ofSelfSite = reverseComplementOf(upper(of));
    // The outer forward primer with four mismatches in its 5' half: a weak site.
    std::string weakOf = upper(of);
    for (std::size_t k : {1, 3, 5, 7}) {
        weakOf[k] = weakOf[k] == 'A' ? 'C' : 'A';
    }

    struct Case {
        const char* name;
        std::vector<std::pair<std::size_t, std::string>> pieces;
        std::size_t products; // listed on chr2
        PrimerRole first, second;
        int size;
        bool predicted;
    };
    const std::size_t at = 1000;
    const std::vector<Case> cases{
        {"facing, 700 bases",
         {{at, ofSite}, {at + 700 - orSite.size(), orSite}},
         1,
         PrimerRole::OuterForward,
         PrimerRole::OuterReverse,
         700,
         true},
        {"the same primer twice",
         {{at, ofSite}, {at + 300 - of.size(), ofSelfSite}},
         1,
         PrimerRole::OuterForward,
         PrimerRole::OuterForward,
         300,
         true},
        {"exactly the longest product",
         {{at, ofSite}, {at + 4000 - orSite.size(), orSite}},
         1,
         PrimerRole::OuterForward,
         PrimerRole::OuterReverse,
         4000,
         true},
        {"one base too long",
         {{at, ofSite}, {at + 4001 - orSite.size(), orSite}},
         0,
         {},
         {},
         0,
         false},
        {"facing away", {{at, orSite}, {at + 500, ofSite}}, 0, {}, {}, 0, false},
        {"weak forward site",
         {{at, weakOf}, {at + 600 - orSite.size(), orSite}},
         1,
         PrimerRole::OuterForward,
         PrimerRole::OuterReverse,
         600,
         false},
    };
    for (const Case& c : cases) {
        const ScannedGenome genome({{"chr1", f.chr1}, {"chr2", plant(8000, 5, c.pieces)}});
        Design design = f.design;
        SpecificityCheck check(genome, "g.fa", SpecificityRules{});
        const SetSpecificity s = check.check(design, design.sets.front(), knownLocus);
        ASSERT_EQ(s.offTargetProducts.size(), c.products) << c.name;
        if (c.products == 0) {
            EXPECT_TRUE(s.specific) << c.name;
            continue;
        }
        const OffTargetProduct& p = s.offTargetProducts.front();
        EXPECT_EQ(p.primers[0], c.first) << c.name;
        EXPECT_EQ(p.primers[1], c.second) << c.name;
        EXPECT_EQ(p.contig, "chr2");
        EXPECT_EQ(p.start, at + 1) << c.name;
        EXPECT_EQ(p.size, c.size) << c.name;
        EXPECT_EQ(p.end, p.start + static_cast<std::size_t>(p.size) - 1);
        EXPECT_EQ(p.predicted, c.predicted) << c.name;
        EXPECT_EQ(s.specific, !c.predicted) << c.name;
        EXPECT_EQ(s.predictedProducts, c.predicted ? 1 : 0);
        EXPECT_EQ(s.smallestPredictedSize, c.predicted ? c.size : 0);
    }
}

TEST(SpecificityCheck, APrimerWithMoreSitesThanTheLimitIsRepetitive) {
    const Fixture& f = fixture();
    const std::string of = upper(f.best().primer(PrimerRole::OuterForward).sequence);
    const ScannedGenome genome(
        {{"chr1", f.chr1}, {"chr2", plant(8000, 9, {{100, of}, {2000, of}, {5000, of}})}});
    SpecificityRules rules;
    rules.maxSites = 3;
    for (const std::optional<GenomeLocus>& target :
         {std::optional<GenomeLocus>(knownLocus), std::optional<GenomeLocus>()}) {
        SpecificityCheck check(genome, "g.fa", rules);
        const SetSpecificity s = check.check(f.design, f.best(), target);
        const PrimerSites& p = s.primers[static_cast<std::size_t>(PrimerRole::OuterForward)];
        EXPECT_TRUE(p.repetitive);
        EXPECT_EQ(p.sites, 4u);
        EXPECT_TRUE(p.listed.empty());
        EXPECT_TRUE(s.targetFound) << "the own site is read from the genome";
        EXPECT_FALSE(s.specific);
        EXPECT_EQ(s.rules.maxSites, 3);
    }
}

// An inner primer's own template elsewhere in the genome: there its deliberate mismatch
// counts, and at its own site it does not.
TEST(SpecificityCheck, FreePositionsAreFreeOnlyAtTheOwnSite) {
    const Fixture& f = fixture();
    const DesignedPrimer& inner = f.best().primer(PrimerRole::InnerForward);
    // The template the inner forward primer pairs with, read in its sense, with the
    // reference allele at the SNP.
    const std::string own = f.chr1.substr(inner.start + recordOffset - 1, inner.sequence.size());
    const ScannedGenome genome({{"chr1", f.chr1}, {"chr2", plant(3000, 13, {{1000, own}})}});
    SpecificityCheck check(genome, "g.fa", SpecificityRules{});
    const SetSpecificity s = check.check(f.design, f.best(), knownLocus);
    const PrimerSites& p = s.primers[static_cast<std::size_t>(PrimerRole::InnerForward)];
    const int endMismatchesThere =
        1 + (std::tolower(static_cast<unsigned char>(own.back())) != inner.sequence.back() ? 1 : 0);
    ASSERT_EQ(p.sites, endMismatchesThere <= 1 ? 2u : 1u);
    for (const BindingSite& site : p.listed) {
        EXPECT_EQ(site.mismatches, site.own ? 0 : endMismatchesThere);
        EXPECT_EQ(site.contig, site.own ? "chr1" : "chr2");
    }
}

// Every listed site carries the duplex of the primer with the bases there, the own sites
// too: the inner primer of the allele the genome lacks mismatches its own site at the SNP
// base and at its deliberate mismatch, outside the rules, and is scored only as that set's
// own site.
TEST(SpecificityCheck, EveryListedSiteHasTheDuplexOfItsBases) {
    const Fixture& f = fixture();
    const ScannedGenome genome({{"chr1", f.chr1}});
    SpecificityCheck check(genome, "g.fa", SpecificityRules{});
    const SpecificityRules rules;
    int ownOutsideRules = 0;
    for (const DesignedSet& set : f.design.sets) {
        const SetSpecificity s = check.check(f.design, set, knownLocus);
        for (std::size_t k = 0; k < primerRoleCount; ++k) {
            const auto role = static_cast<PrimerRole>(k);
            const bool inner = role == PrimerRole::InnerForward || role == PrimerRole::InnerReverse;
            StructureConditions conditions;
            conditions.monovalentMilliMolar = f.design.parameters.cmc;
            conditions.divalentMilliMolar = f.design.conditions.divalentMilliMolar;
            conditions.dntpMilliMolar = f.design.conditions.dntpMilliMolar;
            conditions.dnaNanoMolar = inner ? f.design.parameters.cip : f.design.parameters.cop;
            std::string primer = set.primers[k].sequence;
            for (char& c : primer) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            for (const BindingSite& site : s.primers[k].listed) {
                std::string bases = f.chr1.substr(site.position - 1, primer.size());
                if (site.strand == '-') {
                    bases = reverseComplementOf(bases);
                }
                for (char& c : bases) {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                int all = 0;
                int end = 0;
                for (std::size_t i = 0; i < primer.size(); ++i) {
                    if (primer[i] != bases[i]) {
                        ++all;
                        end += i + static_cast<std::size_t>(rules.endLength) >= primer.size();
                    }
                }
                if (site.own && (all > rules.mismatches || end > rules.endMismatches)) {
                    ++ownOutsideRules;
                }
                const Structure duplex = templateDuplex(primer, bases, conditions);
                EXPECT_EQ(site.tm, duplex.tm) << "set " << set.rank << " primer " << k;
                EXPECT_EQ(site.dg, duplex.dg) << "set " << set.rank << " primer " << k;
            }
        }
    }
    EXPECT_GT(ownOutsideRules, 0);
}

// The fixture's chr1 and a chr2 holding the set's two outer primers facing each other,
// some 700 bases apart: a product elsewhere in the genome, so the set is not specific.
std::vector<PlainContig> withOuterCopies(const Fixture& f, const DesignedSet& set) {
    const std::string of = upper(set.primer(PrimerRole::OuterForward).sequence);
    const std::string orSite =
        reverseComplementOf(upper(set.primer(PrimerRole::OuterReverse).sequence));
    return {{"chr1", f.chr1}, {"chr2", plant(5000, 17, {{500, of}, {1200, orSite}})}};
}

// A copy of the rank-1 set's two outer primers facing each other elsewhere: that set is
// not specific; --specific-only reports specific sets only, as many as asked; the
// structure ranking puts it after the specific ones.
TEST(SpecificDesign, SpecificOnlyAndTheRankingSkipTheSetsThatAreNotSpecific) {
    const Fixture& f = fixture();
    const DesignedSet& best = f.best();
    const ScannedGenome genome(withOuterCopies(f, best));

    ParameterTexts texts;
    texts.nop = "5";
    DesignWorkspace workspace;
    SpecificityCheck check(genome, "g.fa", SpecificityRules{});
    const Design plain =
        runSpecificDesign(f.record, checkRequest(texts, DesignOptions{}), workspace, check, {});
    ASSERT_EQ(plain.sets.size(), 5u);
    EXPECT_FALSE(plain.sets.front().specificity->specific);
    const auto usesBoth = [&](const DesignedSet& set) {
        return set.primer(PrimerRole::OuterForward).sequence ==
                   best.primer(PrimerRole::OuterForward).sequence &&
               set.primer(PrimerRole::OuterReverse).sequence ==
                   best.primer(PrimerRole::OuterReverse).sequence;
    };
    for (const DesignedSet& set : plain.sets) {
        EXPECT_EQ(set.specificity->specific, !usesBoth(set)) << "set " << set.rank;
    }

    SpecificDesignOptions only;
    only.specificOnly = true;
    only.target = knownLocus;
    const Design clean =
        runSpecificDesign(f.record, checkRequest(texts, DesignOptions{}), workspace, check, only);
    ASSERT_EQ(clean.sets.size(), 5u);
    EXPECT_EQ(clean.parameters.nop, 5);
    for (std::size_t r = 0; r < clean.sets.size(); ++r) {
        EXPECT_EQ(clean.sets[r].rank, static_cast<int>(r + 1));
        EXPECT_TRUE(clean.sets[r].specificity->specific);
        EXPECT_FALSE(usesBoth(clean.sets[r]));
    }

    DesignOptions ranked;
    ranked.ranking = SetRanking::Structure;
    const Design reordered =
        runSpecificDesign(f.record, checkRequest(texts, ranked), workspace, check, {});
    ASSERT_EQ(reordered.sets.size(), 5u);
    EXPECT_FALSE(reordered.sets.front().structure) << "the structure was only needed to rank";
    ranked.checkStructure = true;
    const Design shown =
        runSpecificDesign(f.record, checkRequest(texts, ranked), workspace, check, {});
    ASSERT_EQ(shown.sets.size(), 5u);
    bool seenUnclean = false;
    int cleanSets = 0;
    for (const DesignedSet& set : shown.sets) {
        ASSERT_TRUE(set.structure);
        const bool isClean = set.specificity->specific && set.structure->flagCount == 0;
        EXPECT_FALSE(seenUnclean && isClean) << "set " << set.rank << " comes after an unclean one";
        seenUnclean = seenUnclean || !isClean;
        cleanSets += isClean ? 1 : 0;
        const DesignedSet& same = reordered.sets[static_cast<std::size_t>(set.rank - 1)];
        for (std::size_t k = 0; k < primerRoleCount; ++k) {
            EXPECT_EQ(set.primers[k].sequence, same.primers[k].sequence);
        }
    }
    EXPECT_GT(cleanSets, 0);
    // A refused input stays refused, with its own warning.
    texts.nop = "x";
    const Design refused =
        runSpecificDesign(f.record, checkRequest(texts, DesignOptions{}), workspace, check, only);
    EXPECT_EQ(refused.status, DesignStatus::Refused);
}

// What --specific-only reports when every one of the search's 99 sets is checked first:
// the sets in the order the caller's ranking gives them, each tried for its specificity
// until nop are specific (with the distinct choice, one that is one assay with a set
// already kept is left out); flaggedSets counts the flagged ones among them.
Design checkedFirst(const std::string& record, int nop, const DesignOptions& options,
                    SpecificityCheck& check) {
    DesignOptions all = options;
    all.checkStructure = true;
    all.distinct = false;
    ParameterTexts wide;
    wide.nop = "99";
    DesignWorkspace workspace;
    Design design = runDesign(record, wide, all, workspace);
    std::vector<DesignedSet> kept;
    for (DesignedSet& set : design.sets) {
        if (static_cast<int>(kept.size()) >= nop) {
            break;
        }
        if (options.distinct && std::any_of(kept.begin(), kept.end(), [&](const DesignedSet& k) {
                return sameAssay(k, set, options.distinctBases);
            })) {
            continue;
        }
        set.specificity = check.check(design, set, knownLocus);
        if (set.specificity->specific) {
            kept.push_back(set);
        }
    }
    design.sets = kept;
    design.parameters.nop = static_cast<std::int16_t>(nop);
    int flagged = 0;
    for (std::size_t r = 0; r < design.sets.size(); ++r) {
        design.sets[r].rank = static_cast<int>(r + 1);
        flagged += design.sets[r].structure->flagCount > 0 ? 1 : 0;
    }
    design.flaggedSets = flagged;
    if (design.sets.empty()) {
        design.status = DesignStatus::NotFound;
    }
    if (!options.checkStructure) {
        dropRankingOnlyChecks(design, options.ranking == SetRanking::Structure);
    }
    return design;
}

// --specific-only checks the structure only of sets it can report, and reports what
// checking all 99 first gives: the same sets in the same order with the same figures,
// under the ta and the structure ranking, with and without the distinct choice and the
// structure check shown, for a few sets and for so many that the flagged sets are reached.
// --avoid-flags with --specific-only: when no set without a flag is specific (every outer
// pair of those sets planted facing and near on chr2), the record keeps the specific
// sets of the run without the option rather than losing its design.
TEST(SpecificDesign, AvoidingFlagsCostsNoSpecificDesign) {
    const Fixture& f = fixture();
    DesignOptions avoiding;
    avoiding.avoidFlags = true;
    avoiding.checkStructure = true;
    ParameterTexts wide;
    wide.nop = "99";
    DesignWorkspace workspace;
    const Design clean = runDesign(f.record, wide, avoiding, workspace);
    ASSERT_EQ(clean.status, DesignStatus::Designed);
    ASSERT_EQ(clean.sets.front().benchFlagCount, 0) << "the fixture has sets without a flag";
    std::set<std::pair<std::string, std::string>> outerPairs;
    for (const DesignedSet& set : clean.sets) {
        outerPairs.emplace(
            upper(set.primer(PrimerRole::OuterForward).sequence),
            reverseComplementOf(upper(set.primer(PrimerRole::OuterReverse).sequence)));
    }
    std::vector<std::pair<std::size_t, std::string>> pieces;
    std::size_t at = 200;
    for (const auto& [forward, reverseSite] : outerPairs) {
        pieces.emplace_back(at, forward);
        pieces.emplace_back(at + 700, reverseSite);
        at += 1500;
    }
    const ScannedGenome genome({{"chr1", f.chr1}, {"chr2", plant(at + 500, 17, pieces)}});
    SpecificityCheck check(genome, "g.fa", SpecificityRules{});
    SpecificDesignOptions only;
    only.specificOnly = true;
    only.target = knownLocus;
    ParameterTexts texts;
    texts.nop = "5";
    DesignOptions flagged = avoiding;
    flagged.avoidFlags = false;
    const Design usual =
        runSpecificDesign(f.record, checkRequest(texts, flagged), workspace, check, only);
    ASSERT_EQ(usual.status, DesignStatus::Designed);
    const Design avoided =
        runSpecificDesign(f.record, checkRequest(texts, avoiding), workspace, check, only);
    EXPECT_EQ(avoided, usual);
    for (const DesignedSet& set : avoided.sets) {
        EXPECT_TRUE(set.specificity->specific) << set.rank;
    }
}

TEST(SpecificDesign, SpecificOnlyReportsWhatCheckingEverySetFirstGives) {
    const Fixture& f = fixture();
    const DesignedSet& best = f.best();
    const ScannedGenome genome(withOuterCopies(f, best));
    SpecificityCheck check(genome, "g.fa", SpecificityRules{});
    SpecificDesignOptions only;
    only.specificOnly = true;
    only.target = knownLocus;
    DesignWorkspace workspace;
    bool reachedFlagged = false;
    for (const SetRanking ranking : {SetRanking::Ta, SetRanking::Structure}) {
        for (const bool distinct : {false, true}) {
            for (const bool shown : {false, true}) {
                for (const int nop : {5, 60}) {
                    DesignOptions options;
                    options.ranking = ranking;
                    options.distinct = distinct;
                    options.checkStructure = shown;
                    options.targetTa = nop == 60 ? std::optional<double>(60.0) : std::nullopt;
                    SCOPED_TRACE(::testing::Message()
                                 << "ranking " << static_cast<int>(ranking) << ", distinct "
                                 << distinct << ", shown " << shown << ", nop " << nop);
                    ParameterTexts texts;
                    texts.nop = std::to_string(nop);
                    const Design design = runSpecificDesign(f.record, checkRequest(texts, options),
                                                            workspace, check, only);
                    const Design expected = checkedFirst(f.record, nop, options, check);
                    ASSERT_FALSE(expected.sets.empty());
                    EXPECT_EQ(design.sets.size(), expected.sets.size());
                    EXPECT_TRUE(design.sets == expected.sets);
                    EXPECT_EQ(design.flaggedSets, expected.flaggedSets);
                    EXPECT_EQ(design.status, expected.status);
                    EXPECT_EQ(design.parameters.nop, nop);
                    if (ranking == SetRanking::Structure && shown) {
                        reachedFlagged =
                            reachedFlagged || std::any_of(design.sets.begin(), design.sets.end(),
                                                          [](const DesignedSet& set) {
                                                              return set.structure->flagCount > 0;
                                                          });
                    }
                }
            }
        }
    }
    EXPECT_TRUE(reachedFlagged) << "no case reported a flagged set after the unflagged ones";
}

// The assay ranking counts the specificity: with the rank-1 set's outer primers copied
// facing each other elsewhere, every set using both carries the not_specific part in its
// score, and the order is that of the scores; --specific-only reports specific sets only,
// in the same order.
TEST(SpecificDesign, TheAssayScoreCountsTheSpecificity) {
    const Fixture& f = fixture();
    const DesignedSet& best = f.best();
    const ScannedGenome genome(withOuterCopies(f, best));
    const auto part = [](const DesignedSet& set, const std::string& name) {
        for (const auto& [key, value] : set.scoreParts) {
            if (key == name) {
                return value;
            }
        }
        ADD_FAILURE() << "no score part " << name;
        return 0.0;
    };

    ParameterTexts texts;
    texts.nop = "5";
    DesignOptions assay;
    assay.ranking = SetRanking::Assay;
    DesignWorkspace workspace;
    SpecificityCheck check(genome, "g.fa", SpecificityRules{});
    for (const bool specificOnly : {false, true}) {
        SCOPED_TRACE(specificOnly ? "specific only" : "all sets");
        SpecificDesignOptions specific;
        specific.specificOnly = specificOnly;
        const Design design =
            runSpecificDesign(f.record, checkRequest(texts, assay), workspace, check, specific);
        ASSERT_EQ(design.sets.size(), 5u);
        int notSpecific = 0;
        for (std::size_t r = 0; r < design.sets.size(); ++r) {
            const DesignedSet& set = design.sets[r];
            ASSERT_TRUE(set.specificity && set.score) << "set " << r + 1;
            EXPECT_EQ(set.rank, static_cast<int>(r + 1));
            EXPECT_FALSE(set.structure) << "the structure was only needed to rank";
            EXPECT_EQ(part(set, "not_specific"), set.specificity->specific ? 0.0 : 5.0)
                << "set " << set.rank;
            double sum = 0.0;
            for (const auto& scored : set.scoreParts) {
                sum += scored.second;
            }
            EXPECT_DOUBLE_EQ(*set.score, sum) << "set " << set.rank;
            if (r > 0) {
                EXPECT_LE(*design.sets[r - 1].score, *set.score) << "set " << set.rank;
            }
            notSpecific += set.specificity->specific ? 0 : 1;
        }
        if (specificOnly) {
            EXPECT_EQ(notSpecific, 0);
        } else {
            EXPECT_GT(notSpecific, 0);
        }
    }
}

// The distinct choice is made among the sets once their specificity is known: with the
// outer primers of a set that has near-copies copied facing each other elsewhere, that
// set is not specific while near-copies whose outer primers end elsewhere are, and one of
// those must be reported (by --specific-only, and among the clean sets under --rank
// structure) instead of being left out as a near-copy of a set that is then dropped or
// put last.
TEST(SpecificDesign, TheDistinctChoiceIsMadeAmongSetsOfKnownSpecificity) {
    const Fixture& f = fixture();
    // The first set with three near-copies after it.
    const auto target =
        std::find_if(f.design.sets.begin(), f.design.sets.end(), [&](const DesignedSet& set) {
            return std::count_if(f.design.sets.begin(), f.design.sets.end(),
                                 [&](const DesignedSet& other) {
                                     return other.rank > set.rank && sameAssay(set, other, 5);
                                 }) >= 3;
        });
    ASSERT_NE(target, f.design.sets.end());
    const ScannedGenome genome(withOuterCopies(f, *target));
    const auto sameSet = [](const DesignedSet& a, const DesignedSet& b) {
        for (std::size_t k = 0; k < primerRoleCount; ++k) {
            if (a.primers[k].sequence != b.primers[k].sequence ||
                a.primers[k].start != b.primers[k].start) {
                return false;
            }
        }
        return true;
    };
    // Walks the sets in order and keeps those `keep` accepts that are no near-copy of a
    // set kept before, at most `most`.
    const auto distinctOf = [](const std::vector<DesignedSet>& sets, std::size_t most,
                               const auto& keep) {
        std::vector<DesignedSet> kept;
        for (const DesignedSet& set : sets) {
            const bool copy = std::any_of(kept.begin(), kept.end(), [&](const DesignedSet& k) {
                return sameAssay(k, set, 5);
            });
            if (kept.size() < most && keep(set) && !copy) {
                kept.push_back(set);
            }
        }
        return kept;
    };
    const auto specific = [](const DesignedSet& set) { return set.specificity->specific; };
    const auto any = [](const DesignedSet&) { return true; };

    struct Case {
        std::string name;
        SetRanking ranking;
        bool specificOnly;
    };
    const Case cases[] = {
        {"--specific-only --distinct", SetRanking::Ta, true},
        {"--rank structure --distinct", SetRanking::Structure, false},
    };
    DesignWorkspace workspace;
    SpecificityCheck check(genome, "g.fa", SpecificityRules{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterTexts texts;
        texts.nop = "20";
        DesignOptions options;
        options.ranking = c.ranking;
        options.checkStructure = true;
        SpecificDesignOptions route;
        route.specificOnly = c.specificOnly;
        route.target = knownLocus;
        // Every candidate with its specificity, in the route's order without the distinct
        // choice: the search's best 99 for --specific-only, the reported ones otherwise.
        ParameterTexts allTexts = texts;
        allTexts.nop = c.specificOnly ? "99" : texts.nop;
        SpecificDesignOptions all = route;
        all.specificOnly = false;
        const Design every =
            runSpecificDesign(f.record, checkRequest(allTexts, options), workspace, check, all);
        const std::vector<DesignedSet> expected =
            c.specificOnly ? distinctOf(every.sets, 20, specific) : distinctOf(every.sets, 99, any);
        // The fixture shows the fault: the distinct choice made before the specificity is
        // known reports other sets (--specific-only), or fewer clean ones.
        options.distinct = true;
        if (c.specificOnly) {
            const std::vector<DesignedSet> distinctFirst =
                distinctOf(distinctOf(every.sets, 99, any), 20, specific);
            ASSERT_FALSE(
                distinctFirst.size() == expected.size() &&
                std::equal(expected.begin(), expected.end(), distinctFirst.begin(), sameSet));
        } else {
            Design distinctFirst = runDesign(f.record, checkRequest(texts, options), workspace);
            check.checkSets(distinctFirst, knownLocus);
            const auto clean = [](const DesignedSet& set) {
                return set.specificity->specific && set.structure->flagCount == 0;
            };
            ASSERT_LT(std::count_if(distinctFirst.sets.begin(), distinctFirst.sets.end(), clean),
                      std::count_if(expected.begin(), expected.end(), clean));
        }

        const Design design =
            runSpecificDesign(f.record, checkRequest(texts, options), workspace, check, route);
        ASSERT_EQ(design.sets.size(), expected.size());
        for (std::size_t r = 0; r < expected.size(); ++r) {
            EXPECT_TRUE(sameSet(design.sets[r], expected[r])) << "set " << r + 1;
            EXPECT_EQ(design.sets[r].rank, static_cast<int>(r + 1));
        }
        // The flagged sets counted are those reported.
        ASSERT_TRUE(design.flaggedSets);
        EXPECT_EQ(*design.flaggedSets,
                  std::count_if(design.sets.begin(), design.sets.end(),
                                [](const DesignedSet& s) { return s.structure->flagCount > 0; }));
    }
}

} // namespace
} // namespace zelnor
