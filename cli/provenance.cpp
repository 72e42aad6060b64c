/*
 * Builds the ordered list of names and values that RunOutput hands to the record writer before the
 * first record is designed. runProvenance only reads the options: first the parameter texts, then
 * the design options, the run's switches, the variant mask and the genome. Some groups are added
 * only when the option that governs them is on, so a reader must expect a name to be absent as
 * well as null.
 */
#include "cli/provenance.h"

#include "design/core/parameter_table.h"

#include <string>
#include <utility>

namespace zelnor::cli {

namespace {

const char* outerPrimersName(OuterPrimerDesign design) {
    return design == OuterPrimerDesign::Matched ? "matched" : "mismatched";
}

// Ta leaves the switch and shares the last return, so a value that no case names also reads "ta".
const char* rankName(SetRanking ranking) {
    switch (ranking) {
    case SetRanking::Structure:
        return "structure";
    case SetRanking::Assay:
        return "assay";
    case SetRanking::Ta:
        break;
    }
    return "ta";
}

} // namespace

formats::RunProvenance runProvenance(const Options& options) {
    formats::RunProvenance p;
    p.program = "zelnor-cli";
    p.version = ZELNOR_VERSION;
    auto& o = p.options;
    // Entries keep the order of these calls, so moving a call moves its entry in the output.
    const auto add = [&o](const char* name, formats::ProvenanceValue value) {
        o.emplace_back(name, std::move(value));
    };
    // The parameter boxes, as typed (the records' "parameters" are what the checks made of
    // them, and a refused record has none).
    for (const ParameterInfo& info : parameterTable) {
        // info.text is a member pointer into the texts, so a row added to the table is recorded
        // here without another change.
        o.emplace_back(std::string(info.name), options.texts.*info.text);
    }
    const DesignOptions& d = options.design;
    add("outer_primers", std::string(outerPrimersName(d.outerPrimers)));
    add("orientations", std::string(d.bothOrientations ? "both" : "standard"));
    add("rank", std::string(rankName(d.ranking)));
    // When off, null is written and the stored distinctBases is not shown as if it had applied.
    add("distinct", d.distinct ? formats::ProvenanceValue(d.distinctBases) : nullptr);
    add("target_ta", d.targetTa ? formats::ProvenanceValue(*d.targetTa) : nullptr);
    add("mg", d.divalentMilliMolar);
    add("dntp", d.dntpMilliMolar);
    add("check_structure", d.checkStructure);
    // The limits shape the sets whenever the sets are judged by them; --avoid-flags is
    // named only when on, so that the runs without it write what they always wrote.
    if (d.avoidFlags) {
        add("avoid_flags", true);
    }
    // With avoidFlags on and checkStructure off, the limits still appear, beside a check_structure
    // of false.
    if (d.checkStructure || d.avoidFlags) {
        add("dimer_dg", d.structureLimits.dimerDg);
        add("end_dimer_dg", d.structureLimits.endDimerDg);
        add("hairpin_dg", d.structureLimits.hairpinDg);
        const BenchLimits& b = d.benchLimits;
        add("bench_flags", options.benchFlags);
        add("end_hairpin_dg", b.endHairpinDg);
        add("hairpin_ta_margin", b.hairpinTaMargin);
        add("homopolymer_run", b.homopolymerRun);
        add("end_gc", b.endGc);
        add("band_separation_bases", b.bandSeparationBases);
        add("band_separation_fraction", b.bandSeparationFraction);
        add("outer_template_margin", b.outerTemplateTmMargin);
    }
    add("relax", options.relax);
    add("recommended", options.recommended);
    add("explain", options.explain);
    add("mask_lowercase", options.maskLowercase);
    // A VCF run without a mask file gets mask_vcf as null and no mask_min_af; with a file but no
    // frequency, mask_min_af is null.
    if (options.vcfGiven) {
        add("avoid_variants", options.avoidVariants);
        add("mask_vcf", options.maskVcf ? formats::ProvenanceValue(*options.maskVcf) : nullptr);
        if (options.maskVcf) {
            add("mask_min_af",
                options.maskMinAf ? formats::ProvenanceValue(*options.maskMinAf) : nullptr);
        }
    }
    // Without a genome this null is the only trace: the site rules are left out, whatever they
    // hold.
    add("genome", options.genome.empty() ? formats::ProvenanceValue(nullptr) : options.genome);
    if (!options.genome.empty()) {
        const SpecificityRules& r = options.siteRules;
        add("site_mismatches", r.mismatches);
        add("site_end_mismatches", r.endMismatches);
        add("site_end_length", r.endLength);
        add("max_sites", r.maxSites);
        add("max_off_target_product", r.maxProduct);
        add("site_tm_margin", r.tmMargin);
        add("specific_only", options.specificOnly);
    }
    return p;
}

} // namespace zelnor::cli
