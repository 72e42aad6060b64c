// Assay checks: known structures get their flags, each figure is that of its primers,
// the template Tm is that of the primer on its own site, and a run without the check
// is the run it always was.
#include "design/assay/assay_checks.h"
#include "design/pipeline/pipeline_testing.h"
#include "design/structure/secondary_structure.h"
#include "tests/assay/thermo_reference.h"
#include "tests/common/dna.h"
#include "tests/common/random_inputs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace zelnor {
namespace {

using test::generatedRecord;

using zelnor::testing::reverseComplementOf;

// Removes the difference in letter case before primers are compared with the record. The cast to
// unsigned char is needed because toupper is undefined for negative char values.
std::string upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Runs the whole design with the default parameter texts and only the structure check switched on,
// so that it can be compared with a plain run of the same record.
Design checkedDesign(const std::string& source) {
    DesignWorkspace scratch;
    DesignOptions options;
    options.checkStructure = true;
    return runDesign(source, ParameterTexts{}, options, scratch);
}

// A designed record whose one set holds the given primers (PrimerRole order), checked.
Design checkedSet(const std::array<std::string, primerRoleCount>& primers) {
    Design design;
    design.status = DesignStatus::Designed;
    // The checks read their concentrations from the design, so a design built by hand must carry
    // them; these are 50 mM monovalent cations and 200 nM for inner and outer primers.
    design.parameters.cmc = 50;
    design.parameters.cip = 200;
    design.parameters.cop = 200;
    // Positions count from 1: the 100 bases of the left flank come first, so the SNP is base 101.
    design.snp.position = 101;
    design.snp.alleles = {'A', 'G'};
    DesignedSet set;
    for (std::size_t k = 0; k < primerRoleCount; ++k) {
        set.primers[k].sequence = primers[k];
        // The interval only has to be as long as the primer. The flanks are all 'a', so the
        // template figures of such a set say nothing about the primers' real sites; the tests
        // built on it look at structures and at whether figures are present.
        set.primers[k].start = 1;
        set.primers[k].end = primers[k].size();
    }
    design.sets.push_back(set);
    SnpFlanks flanks;
    flanks.leftFlank = std::string(100, 'a');
    flanks.rightFlank = std::string(100, 'a');
    flanks.leftLength = flanks.rightLength = 100;
    // The constructor does all the work and writes its results into the design, so the temporary
    // can be dropped at once. The set must already be in the design by then.
    AssayChecks(design, flanks, DesignOptions{});
    return design;
}

TEST(AssayChecks, KnownStructuresGetTheirFlags) {
    // Four primers that form nothing below the thresholds with one another.
    const std::string clean[] = {"catccggaaccgaatcagtcaa", "atgtctacgagtagaggtcgattcg",
                                 "tagttggagaaggagattaagaaccat", "attaagattccacgatcaagtggac"};
    struct Case {
        const char* what;
        std::size_t role; // replaced by `primer`
        std::string primer;
        bool hairpin;
        bool selfDimer;
    };
    // In the palindrome row the last 22 bases, gaattccggtcgaccggaattc, are their own reverse
    // complement, so two copies can pair along them and a single copy can fold back on itself.
    const Case cases[] = {
        {"a clean set", 0, clean[0], false, false},
        {"a perfect palindrome", 1, "gaccggaattccggtcgaccggaattc", true, true},
        // Its stem is self-complementary: two copies pair over both arms as well.
        {"a GC hairpin with a four-base loop", 2, "ggcgcgcgaaaagcgcgcgcttatattattaa", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so that the primer replaced in one case is back to its clean
        // form in the next.
        std::array<std::string, primerRoleCount> primers{clean[0], clean[1], clean[2], clean[3]};
        primers[c.role] = c.primer;
        const Design design = checkedSet(primers);
        const SetStructure& s = *design.sets[0].structure;
        EXPECT_EQ(s.hairpins[c.role].figure.flagged, c.hairpin);
        EXPECT_EQ(s.selfDimers[c.role].figure.flagged, c.selfDimer);
        const bool any = c.hairpin || c.selfDimer;
        // Only "more than none" is asked, because the replaced primer may also pair with the other
        // three and add flags. The clean case does pin the count to zero.
        EXPECT_EQ(s.flagCount > 0, any);
        EXPECT_EQ(design.flaggedSets, any ? 1 : 0);
    }

    // Two primers whose 3' ends pair over 8 bases: an extendable 3'-end dimer.
    std::array<std::string, primerRoleCount> primers{clean[0], clean[1], clean[2], clean[3]};
    // The last 8 bases here are gcagcgtc, and those of the other primer are gacgctgc, its reverse
    // complement. The repeated "ca" in front has no complement in either primer's repeat, so the
    // pairing sits at the 3' ends.
    primers[0] = "cacacacacacacacagcagcgtc";
    primers[3] = "cacacacacacacacagacgctgc";
    // Copies the structure out, since the Design returned by checkedSet is a temporary that is
    // gone after this statement; a reference into it would dangle.
    const SetStructure s = *checkedSet(primers).sets[0].structure;
    // The pair (outer forward, outer reverse) is the third cross pair, the seventh end dimer.
    EXPECT_EQ(s.crossDimers[2].first, PrimerRole::OuterForward);
    EXPECT_EQ(s.crossDimers[2].second, PrimerRole::OuterReverse);
    // The end dimers begin with one entry per primer against itself, followed by the cross pairs
    // in the order of crossDimers. With four roles, cross pair 2 is therefore at index 4 + 2 = 6.
    EXPECT_TRUE(s.endDimers[primerRoleCount + 2].figure.flagged);
    EXPECT_LT(s.endDimers[primerRoleCount + 2].figure.dg, -5.0);
}

// Recomputes each figure directly from the primer texts and adds up the flags separately, so that
// a result stored under the wrong role or pair, or a flag counted twice, shows up.
TEST(AssayChecks, EveryFigureIsThatOfItsOwnPrimers) {
    const Design design = checkedDesign(generatedRecord(11));
    ASSERT_EQ(design.status, DesignStatus::Designed);
    const StructureModel model{StructureConditions{}};
    for (const DesignedSet& set : design.sets) {
        ASSERT_TRUE(set.structure);
        const SetStructure& s = *set.structure;
        int flags = 0;
        for (std::size_t k = 0; k < primerRoleCount; ++k) {
            const std::string& text = set.primers[k].sequence;
            EXPECT_EQ(s.hairpins[k].primer, static_cast<PrimerRole>(k));
            EXPECT_DOUBLE_EQ(s.hairpins[k].figure.dg, model.hairpin(text).dg);
            // A self dimer is the primer paired with a second copy of itself, hence the same text
            // twice.
            EXPECT_DOUBLE_EQ(s.selfDimers[k].figure.dg, model.dimerBothModes(text, text).any.dg);
            // Each bool adds 0 or 1. The end dimers below primerRoleCount belong to single primers
            // and are counted here; the later loop starts at primerRoleCount, so none is counted
            // twice.
            flags += s.hairpins[k].figure.flagged + s.selfDimers[k].figure.flagged +
                     s.endDimers[k].figure.flagged;
        }
        for (const PairStructure& pair : s.crossDimers) {
            // The smaller role comes first, which excludes a primer paired with itself and gives
            // each pair a single possible order.
            ASSERT_LT(pair.first, pair.second);
            const std::string& a = set.primer(pair.first).sequence;
            const std::string& b = set.primer(pair.second).sequence;
            // The checker keeps a pair under its smaller text first: the other order may differ
            // in the last bits.
            EXPECT_NEAR(pair.figure.dg, model.dimerBothModes(a, b).any.dg, 1e-9);
            // The limit is strict, so a dG of exactly -9.0 is not flagged, and a figure without a
            // found structure is not flagged whatever its dG.
            EXPECT_EQ(pair.figure.flagged, pair.figure.found && pair.figure.dg < -9.0);
            flags += pair.figure.flagged;
        }
        for (std::size_t k = primerRoleCount; k < s.endDimers.size(); ++k) {
            const PairStructure& pair = s.endDimers[k];
            const std::string& a = set.primer(pair.first).sequence;
            const std::string& b = set.primer(pair.second).sequence;
            // The 3' end of either primer may be the one that pairs, and endOfFirst covers only
            // the first argument. Both orders are computed and the lower dG, the more stable
            // dimer, is the one expected.
            const double dg = std::min(model.dimerBothModes(a, b).endOfFirst.dg,
                                       model.dimerBothModes(b, a).endOfFirst.dg);
            EXPECT_NEAR(pair.figure.dg, dg, 1e-9);
            flags += pair.figure.flagged;
        }
        EXPECT_EQ(s.flagCount, flags);
    }
}

TEST(AssayChecks, TheTemplateTmIsThatOfThePrimerOnItsOwnSite) {
    const std::string source = generatedRecord(3);
    const Design design = checkedDesign(source);
    ASSERT_EQ(design.status, DesignStatus::Designed);
    StructureConditions inner;
    inner.dnaNanoMolar = 200;          // cip
    StructureConditions outer = inner; // cop
    for (const DesignedSet& set : design.sets) {
        for (std::size_t k = 0; k < primerRoleCount; ++k) {
            const DesignedPrimer& p = set.primers[k];
            const auto role = static_cast<PrimerRole>(k);
            const bool isInner =
                role == PrimerRole::InnerForward || role == PrimerRole::InnerReverse;
            // The record's letters, with the primer's allele at the SNP for an inner primer.
            std::string top = source;
            // An outer primer has no allele of its own to put here. The letter chosen for it would
            // matter only if its interval took in the SNP.
            const char allele = isInner ? p.allele : 'a';
            // Index 300 is base 301 of the record, the SNP. The letter is made upper case because
            // the choice of the other allele below compares it with 'A'.
            top[300] = static_cast<char>(std::toupper(static_cast<unsigned char>(allele)));
            // Start and end count from 1 and are both included: 21 to 40 becomes substr(20, 20).
            // For a reverse primer the stretch is turned into its reverse complement, so that it
            // reads 5' to 3' like the primer.
            const auto siteOn = [&](const std::string& strand) {
                const std::string stretch = strand.substr(p.start - 1, p.end - p.start + 1);
                return p.strand == Strand::Forward ? stretch : reverseComplementOf(stretch);
            };
            const StructureConditions& at = isInner ? inner : outer;
            ASSERT_TRUE(p.templateTm);
            EXPECT_DOUBLE_EQ(*p.templateTm, templateDuplex(upper(p.sequence), siteOn(top), at).tm);
            // Only inner primers are tied to an allele, so an outer one must leave the second
            // figure empty, and the rest of the loop does not apply to it.
            if (!isInner) {
                EXPECT_FALSE(p.templateTmOtherAllele);
                continue;
            }
            std::string other = top;
            // Swaps A and G only, so this relies on the record's SNP being A/G.
            other[300] = top[300] == 'A' ? 'G' : 'A';
            ASSERT_TRUE(p.templateTmOtherAllele);
            EXPECT_DOUBLE_EQ(*p.templateTmOtherAllele,
                             templateDuplex(upper(p.sequence), siteOn(other), at).tm);
        }
    }
}

TEST(AssayChecks, PrimersLongerThanTheCheckAcceptsKeepNoFigures) {
    // Length boxes far out give such primers; the run must go on without their figures.
    const std::string longest(maxStructureLength, 'a');
    // A primer of exactly maxStructureLength is still accepted; one base more, as in the next
    // design, is not.
    const Design kept = checkedSet(
        {"acgtacgtacgtacgtacgt", "ttgcattgcattgcattgca", longest, "ggatcggatcggatcggatc"});
    ASSERT_TRUE(kept.sets.front().structure);
    const Design over = checkedSet(
        {"acgtacgtacgtacgtacgt", "ttgcattgcattgcattgca", longest + "c", "ggatcggatcggatcggatc"});
    // The set itself must survive. Its one overlong primer removes the structure of the whole set
    // and the template Tm of all four primers, not only its own.
    ASSERT_EQ(over.sets.size(), 1u);
    EXPECT_FALSE(over.sets.front().structure);
    for (const DesignedPrimer& primer : over.sets.front().primers) {
        EXPECT_FALSE(primer.templateTm);
    }
    EXPECT_EQ(over.flaggedSets, 0);
}

TEST(AssayChecks, WithoutTheCheckTheRunIsUnchanged) {
    const std::string source = generatedRecord(5);
    DesignWorkspace scratch;
    const Design plain = runDesign(source, ParameterTexts{});
    EXPECT_EQ(runDesign(source, ParameterTexts{}, DesignOptions{}, scratch), plain);
    const Design checked = checkedDesign(source);
    ASSERT_EQ(checked.sets.size(), plain.sets.size());
    for (std::size_t r = 0; r < plain.sets.size(); ++r) {
        // Works on a copy and clears what the check adds; whatever remains must equal the plain
        // set. A new field filled in by the check has to be cleared here too, or this comparison
        // fails.
        DesignedSet stripped = checked.sets[r];
        stripped.structure.reset();
        stripped.benchFlags.clear();
        stripped.benchFlagCount = 0;
        for (DesignedPrimer& p : stripped.primers) {
            p.templateTm.reset();
            p.templateTmOtherAllele.reset();
        }
        EXPECT_EQ(stripped, plain.sets[r]);
    }
    // Ranking by structure needs the check but does not keep it.
    DesignOptions ranked;
    ranked.ranking = SetRanking::Structure;
    // The same scratch workspace has already served an earlier run, so leftovers in it must not
    // affect this one.
    const Design reordered = runDesign(source, ParameterTexts{}, ranked, scratch);
    for (const DesignedSet& set : reordered.sets) {
        EXPECT_FALSE(set.structure);
        EXPECT_FALSE(set.primer(PrimerRole::InnerForward).templateTm);
    }
    // The count is kept although the figures behind it are dropped, and putting the sets in
    // another order does not change it.
    EXPECT_EQ(reordered.flaggedSets, checked.flaggedSets);
}

} // namespace
} // namespace zelnor

namespace zelnor {
namespace {

// Reaction conditions and matched outer primers through the whole run.
TEST(ReactionConditions, NoFreeMagnesiumGivesTheWindowsDesignBitForBit) {
    const std::string source = generatedRecord(21);
    DesignWorkspace scratch;
    const Design plain = runDesign(source, ParameterTexts{});
    // Two ways to have no free Mg2+: none added at all, and 0.5 mM against 0.8 mM dNTP, where the
    // dNTPs outnumber it.
    for (const double dntp : {0.0, 0.8}) {
        DesignOptions options;
        options.divalentMilliMolar = dntp == 0.0 ? 0.0 : 0.5; // all of it bound by the dNTPs
        options.dntpMilliMolar = dntp;
        const Design design = runDesign(source, ParameterTexts{}, options, scratch);
        // Compares the sets and not the whole design, because the design also records the reaction
        // conditions, which differ from those of the plain run.
        EXPECT_EQ(design.sets, plain.sets);
    }
}

TEST(ReactionConditions, WithMagnesiumEveryPrimerTmIsPrimerTmWithDivalent) {
    for (const unsigned seed : {22u, 23u, 24u}) {
        SCOPED_TRACE(seed);
        const std::string source = generatedRecord(seed);
        DesignWorkspace scratch;
        DesignOptions options;
        options.divalentMilliMolar = 1.5;
        options.dntpMilliMolar = 0.8;
        ParameterTexts texts;
        // Mg2+ raises every primer Tm by about 5 degC: the Tm window moves with it.
        texts.mintm = "55";
        texts.maxtm = "70";
        // Differs from the 200 nM of the inner primers on purpose: with equal values, a Tm
        // computed at the wrong primer's concentration would go unnoticed.
        texts.cop = "150";
        const Design design = runDesign(source, texts, options, scratch);
        ASSERT_EQ(design.status, DesignStatus::Designed);
        EXPECT_EQ(design.conditions.divalentMilliMolar, 1.5);
        for (const DesignedSet& set : design.sets) {
            for (std::size_t k = 0; k < primerRoleCount; ++k) {
                const DesignedPrimer& p = set.primers[k];
                const auto role = static_cast<PrimerRole>(k);
                const int strand =
                    role == PrimerRole::InnerForward || role == PrimerRole::InnerReverse ? 200
                                                                                         : 150;
                // Exact equality is intended: the run must give the same bits as the reference
                // function, not merely a close value.
                EXPECT_EQ(p.tm, testing::primerTmWithDivalent(p.sequence, strand, 50, 1.5, 0.8));
                // Guards against both sides leaving out the magnesium, in which case the equality
                // above would still hold.
                EXPECT_GT(p.tm, testing::primerTm(p.sequence, strand, 50) + 4.0);
            }
        }
    }
}

// With Mg2+ the product Tm takes the monovalent equivalent as its [Na+]: worked by hand
// from each set's own product (the inner primer as written, then the template up to the
// outer primer's end), at 50 mM K+, 1.5 mM Mg2+, 0.8 mM dNTP: [Na+]eq = 50 + 120 sqrt(0.7).
TEST(ReactionConditions, WithMagnesiumTheProductTmTakesTheMonovalentEquivalent) {
    const std::string source = generatedRecord(22);
    DesignOptions options;
    options.divalentMilliMolar = 1.5;
    options.dntpMilliMolar = 0.8;
    options.checkStructure = true;
    ParameterTexts texts;
    texts.mintm = "55";
    texts.maxtm = "70";
    texts.minantemp = "60";
    texts.maxantmep = "72";
    DesignWorkspace scratch;
    const Design design = runDesign(source, texts, options, scratch);
    ASSERT_EQ(design.status, DesignStatus::Designed);
    const double sodiumEq = 50.0 + 120.0 * std::sqrt(0.7); // 150.399 mM
    // Counts both letter cases, since the inner primer's text is taken as written and may mix
    // them.
    const auto gcOf = [](std::string_view text) {
        return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
            return std::string_view("cgCG").find(c) != std::string_view::npos;
        }));
    };
    for (const DesignedSet& set : design.sets) {
        const DesignedPrimer& innerForward = set.primer(PrimerRole::InnerForward);
        const DesignedPrimer& outerReverse = set.primer(PrimerRole::OuterReverse);
        const DesignedPrimer& innerReverse = set.primer(PrimerRole::InnerReverse);
        const DesignedPrimer& outerForward = set.primer(PrimerRole::OuterForward);
        struct Case {
            const DesignedProduct& product;
            const DesignedPrimer& inner;
            const DesignedPrimer& outer;
            std::string_view rest; // the template part of the product
        };
        // The view is needed for the substr calls below: on a view they refer to the source
        // itself, while on the std::string they would return temporaries and leave "rest"
        // dangling.
        const std::string_view record(source);
        // Positions count from 1, so "end" is also the index of the base after it. If the inner
        // forward primer ends at 301 and the outer reverse at 420, substr(301, 119) gives bases
        // 302 to 420. With an outer start of 150 and an inner start of 301, substr(149, 151) gives
        // 150 to 300.
        const Case cases[] = {
            {set.forwardProduct, innerForward, outerReverse,
             record.substr(innerForward.end, outerReverse.end - innerForward.end)},
            {set.reverseProduct, innerReverse, outerForward,
             record.substr(outerForward.start - 1, innerReverse.start - outerForward.start)},
        };
        for (const Case& c : cases) {
            const int gc = gcOf(c.inner.sequence) + gcOf(c.rest);
            const double size = c.product.size;
            // Confirms that primer and remainder meet without gap or overlap before the size is
            // used as a divisor.
            ASSERT_EQ(c.product.size, static_cast<int>(c.inner.sequence.size() + c.rest.size()));
            // For a product of 200 bases with 100 G or C: 81.5 - 13.66 + 20.5 - 3 = 85.34. With
            // the plain 50 mM in the logarithm it would be 77.40, so the two are easily told
            // apart.
            const double expected = 81.5 + 16.6 * std::log10(sodiumEq / 1000.0) +
                                    0.41 * (gc * 100.0 / size) - 600.0 / size;
            EXPECT_NEAR(c.product.tm, expected, 1e-9);
            // The lower Tm of the two primers counts. With 60 for that primer and 85.34 for the
            // product: 18 + 59.74 - 14.9 = 62.84.
            EXPECT_NEAR(c.product.annealingTemp,
                        0.3 * std::min(c.inner.tm, c.outer.tm) + 0.7 * expected - 14.9, 1e-9);
        }
    }
    // The design must also name another product Tm formula than the one that default conditions
    // carry.
    EXPECT_NE(design.conditions.productTmFormula, ReactionConditions{}.productTmFormula);
}

// With Mg2+ the dimers are those at the primers' own concentrations: a dimer of two inner
// primers at cip, of two outer primers at cop; a lower concentration, a lower Tm, the same
// structure and dG.
TEST(ReactionConditions, WithMagnesiumDimersTakeThePrimerConcentrations) {
    const std::string source = generatedRecord(22);
    ParameterTexts texts;
    texts.mintm = "55";
    texts.maxtm = "70";
    // The two concentrations are far apart, so a dimer computed at the other group's value would
    // get a clearly different Tm.
    texts.cip = "400";
    texts.cop = "25";
    DesignOptions options;
    options.divalentMilliMolar = 1.5;
    options.dntpMilliMolar = 0.8;
    options.checkStructure = true;
    DesignWorkspace scratch;
    const Design design = runDesign(source, texts, options, scratch);
    ASSERT_EQ(design.status, DesignStatus::Designed);
    StructureConditions conditions;
    conditions.divalentMilliMolar = 1.5;
    conditions.dntpMilliMolar = 0.8;
    const DesignedSet& set = design.sets.front();
    ASSERT_TRUE(set.structure.has_value());
    const struct {
        PrimerRole role;
        double nanoMolar;
    } cases[] = {{PrimerRole::InnerForward, 400.0}, {PrimerRole::OuterReverse, 25.0}};
    for (const auto& c : cases) {
        // Only the concentration changes between the cases; the magnesium and dNTP values set
        // above stay in force for both.
        conditions.dnaNanoMolar = c.nanoMolar;
        const std::string& text = set.primer(c.role).sequence;
        const DimerPair expected = dimerBothModes(text, text, conditions);
        const StructureFigure& figure =
            set.structure->selfDimers[static_cast<std::size_t>(c.role)].figure;
        // Without a found dimer on both sides, the comparisons below could agree on empty figures
        // and prove nothing.
        ASSERT_TRUE(expected.any.found && figure.found);
        // The Tm is the telling figure here: the dG does not depend on the concentration, so it
        // alone would not show which one was used.
        EXPECT_DOUBLE_EQ(figure.tm, expected.any.tm);
        EXPECT_DOUBLE_EQ(figure.dg, expected.any.dg);
    }
}

TEST(MatchedOuterPrimers, EqualTheTemplateAtTheirIntervals) {
    const std::string source = generatedRecord(31);
    DesignWorkspace scratch;
    DesignOptions options;
    options.outerPrimers = OuterPrimerDesign::Matched;
    const Design matched = runDesign(source, ParameterTexts{}, options, scratch);
    const Design mismatched = runDesign(source, ParameterTexts{});
    ASSERT_EQ(matched.status, DesignStatus::Designed);
    for (const DesignedSet& set : matched.sets) {
        for (const PrimerRole role : {PrimerRole::OuterForward, PrimerRole::OuterReverse}) {
            const DesignedPrimer& p = set.primer(role);
            const std::string stretch = source.substr(p.start - 1, p.end - p.start + 1);
            // A matched primer has to equal its whole interval: as it stands for the forward
            // strand, as the reverse complement for the reverse strand.
            EXPECT_EQ(upper(p.sequence),
                      p.strand == Strand::Forward ? stretch : reverseComplementOf(stretch));
            EXPECT_FALSE(p.hasMismatch);
            // With no mismatch in the sequence, its Tm must be exactly that of the reference at
            // the default 200 nM and 50 mM.
            EXPECT_EQ(p.tm, testing::primerTm(p.sequence, 200, 50));
        }
        // The inner primers keep their deliberate mismatch.
        for (const PrimerRole role : {PrimerRole::InnerForward, PrimerRole::InnerReverse}) {
            const DesignedPrimer& p = set.primer(role);
            EXPECT_TRUE(p.hasMismatch);
            // The mismatch position counts from 1 along the record, so base 120 is source[119].
            // Upper case is needed because a mere difference in case would make the letters
            // unequal and the test pass for nothing.
            EXPECT_NE(upper(std::string(1, p.mismatchBase))[0], source[p.mismatchPosition - 1]);
        }
    }
    // The default keeps the mismatch at the third base from the 3' end.
    for (const DesignedSet& set : mismatched.sets) {
        const DesignedPrimer& p = set.primer(PrimerRole::OuterForward);
        EXPECT_TRUE(p.hasMismatch);
        EXPECT_NE(upper(std::string(1, p.mismatchBase))[0], source[p.mismatchPosition - 1]);
    }
}

} // namespace
} // namespace zelnor
