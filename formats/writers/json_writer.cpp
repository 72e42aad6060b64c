#include "design/core/parameter_table.h"
#include "design/explain/explanation.h"
#include "design/explain/funnel.h"
#include "design/report/refusal_text.h"
#include "formats/writers/field_text.h"
#include "formats/writers/genome_check_output.h"
#include "formats/writers/genome_placement.h"
#include "formats/writers/writer_factories.h"
#include "formats/writers/writer_fields.h"

#include <nlohmann/json.hpp>
#include <string>
#include <variant>

namespace zelnor::formats {

namespace {

using Json = nlohmann::ordered_json;

// dg and tm are null when no structure forms (no base pair is possible), rather than a
// 0 that would read as a structure melting at 0 degC.
Json figureJson(Json j, const StructureFigure& figure, bool withTm) {
    j["dg"] = figure.found ? Json(figure.dg) : Json(nullptr);
    if (withTm) {
        j["tm"] = figure.found ? Json(figure.tm) : Json(nullptr);
    }
    j["flagged"] = figure.flagged;
    return j;
}

// The bench checks of a set, one object per check and primer (the set's own checks with
// primer null).
Json flagsJson(const DesignedSet& set) {
    Json flags = Json::array();
    for (const BenchFlag& f : set.benchFlags) {
        Json j;
        j["name"] = f.name;
        j["primer"] = f.primer ? Json(roleKey(*f.primer)) : Json(nullptr);
        j["value"] = f.value ? Json(*f.value) : Json(nullptr);
        j["threshold"] = f.threshold;
        j["flagged"] = f.flagged;
        if (f.name == "band_separation") {
            j["agarose_percent"] = f.agarosePercent ? Json(*f.agarosePercent) : Json(nullptr);
        }
        flags.push_back(std::move(j));
    }
    return flags;
}

// The structure object of a set; primers named by their keys in "primers".
Json structureJson(const SetStructure& s) {
    Json hairpins = Json::array();
    for (const PrimerStructure& entry : s.hairpins) {
        hairpins.push_back(figureJson({{"primer", roleKey(entry.primer)}}, entry.figure, true));
    }
    Json selfDimers = Json::array();
    for (const PairStructure& entry : s.selfDimers) {
        selfDimers.push_back(figureJson({{"primer", roleKey(entry.first)}}, entry.figure, true));
    }
    const auto pairs = [](const auto& entries, bool withTm) {
        Json list = Json::array();
        for (const PairStructure& entry : entries) {
            list.push_back(figureJson({{"primers", {roleKey(entry.first), roleKey(entry.second)}}},
                                      entry.figure, withTm));
        }
        return list;
    };
    return {{"hairpins", std::move(hairpins)},
            {"self_dimers", std::move(selfDimers)},
            {"cross_dimers", pairs(s.crossDimers, true)},
            {"end_dimers", pairs(s.endDimers, false)}};
}

Json primerJson(const DesignedRecord& r, const DesignedPrimer& p) {
    Json j;
    j["sequence"] = upperCase(p.sequence);
    j["length"] = p.length;
    j["tm"] = p.tm;
    j["strand"] = p.strand == Strand::Forward ? "+" : "-";
    if (r.location) {
        j["chrom"] = r.location->chrom;
    }
    j["start"] = placed(r, p.start);
    j["end"] = placed(r, p.end);
    if (p.hasMismatch) {
        j["mismatch"] = {{"position", placed(r, p.mismatchPosition)},
                         {"base", upperBase(p.mismatchBase)}};
    }
    if (p.allele != '\0') {
        j["allele"] = upperBase(p.allele);
    }
    // Assay checks.
    if (p.templateTm) {
        j["template_tm"] = *p.templateTm;
    }
    if (p.templateTmOtherAllele) {
        j["template_tm_other_allele"] = *p.templateTmOtherAllele;
    }
    return j;
}

Json productJson(const DesignedProduct& product) {
    return {{"allele", upperBase(product.allele)},
            {"size", product.size},
            {"tm", product.tm},
            {"annealing_temp", product.annealingTemp}};
}

Json setJson(const DesignedRecord& r, const DesignedSet& set) {
    Json j;
    j["rank"] = set.rank;
    j["ta_difference"] = set.taDifference;
    j["orientation"] = set.swapped ? "swapped" : "standard";
    if (set.score) {
        j["score"] = *set.score;
        Json parts = Json::object();
        for (const auto& [name, value] : set.scoreParts) {
            parts[name] = value;
        }
        j["score_parts"] = std::move(parts);
    }
    Json primers = Json::object();
    for (const RoleName& role : roleNames) {
        primers[role.key] = primerJson(r, set.primer(role.role));
    }
    j["primers"] = std::move(primers);
    j["products"] = {{"inner_forward", productJson(set.forwardProduct)},
                     {"inner_reverse", productJson(set.reverseProduct)},
                     {"outer", {{"size", set.outerProductSize}}}};
    Json genotypes = Json::array();
    for (const GenotypeBands& g : set.genotypes) {
        genotypes.push_back({{"genotype", g.genotype}, {"bands", g.bands}});
    }
    j["genotypes"] = std::move(genotypes);
    // Assay checks.
    if (set.structure) {
        j["structure"] = structureJson(*set.structure);
        j["flags"] = flagsJson(set);
    }
    if (set.specificity) {
        j["specificity"] = specificityJson(*set.specificity);
    }
    if (set.targetTaDistance) {
        j["target_ta_distance"] = *set.targetTaDistance;
    }
    if (r.location) {
        Json variants = Json::array();
        for (const VariantUnderPrimers& under : variantsUnderPrimers(r, set)) {
            Json roles = Json::array();
            for (const PrimerRole role : under.roles) {
                roles.push_back(roleKey(role));
            }
            variants.push_back({{"name", under.variant->name},
                                {"chrom", r.location->chrom},
                                {"start", under.variant->start},
                                {"end", under.variant->end},
                                {"primers", std::move(roles)}});
        }
        j["variants_under_primers"] = std::move(variants);
    }
    return j;
}

// The VCF record's place and alleles.
Json locationJson(const GenomeLocation& at) {
    return {{"chrom", at.chrom}, {"position", at.position}, {"ref", at.ref}, {"alt", at.alt}};
}

Json changeJson(const ParameterChange& change) {
    return {{"parameter", change.parameter}, {"from", change.from}, {"to", change.to}};
}

// The funnel of every explained record; for a not-found one also the suggestions (at most
// the five shown), the best pair when no single change helps, and the boxes that cannot.
Json explanationJson(const Explanation& e) {
    Json j;
    Json funnel = Json::array();
    for (const FunnelCount& entry : e.funnel.counts) {
        funnel.push_back({{"stage", funnelStageKey(entry.stage)}, {"count", entry.count}});
    }
    j["funnel"] = std::move(funnel);
    const auto empty = e.funnel.firstEmpty();
    j["first_empty"] = empty ? Json(funnelStageKey(*empty)) : Json(nullptr);
    if (e.orientationFunnels.size() == 2) {
        // Under both orientations `funnel` is the run's (both summed); each one's here.
        Json orientations = Json::object();
        const char* names[] = {"standard", "swapped"};
        for (std::size_t k = 0; k < 2; ++k) {
            const Funnel& one = e.orientationFunnels[k];
            Json counts = Json::array();
            for (const FunnelCount& entry : one.counts) {
                counts.push_back({{"stage", funnelStageKey(entry.stage)}, {"count", entry.count}});
            }
            const auto oneEmpty = one.firstEmpty();
            orientations[names[k]] = {
                {"funnel", std::move(counts)},
                {"first_empty", oneEmpty ? Json(funnelStageKey(*oneEmpty)) : Json(nullptr)}};
        }
        j["orientations"] = std::move(orientations);
    }
    if (e.status != DesignStatus::NotFound) {
        return j;
    }
    Json suggestions = Json::array();
    for (std::size_t k = 0; k < e.suggestions.size() && k < shownSuggestions; ++k) {
        Json suggestion = changeJson(e.suggestions[k].changes.front());
        suggestion["sets"] = e.suggestions[k].sets;
        suggestions.push_back(std::move(suggestion));
    }
    j["suggestions"] = std::move(suggestions);
    if (e.pair) {
        Json changes = Json::array();
        for (const ParameterChange& change : e.pair->changes) {
            changes.push_back(changeJson(change));
        }
        j["pair"] = {{"changes", std::move(changes)}, {"sets", e.pair->sets}};
    } else {
        j["pair"] = nullptr;
    }
    j["cannot_help"] = e.cannotHelp;
    return j;
}

// The input checks' results of a designed or not-found record: the SNP, the flanks used,
// the accepted parameters and the reaction conditions.
void checkedInputJson(Json& j, const DesignedRecord& r) {
    const Design& d = r.design;
    j["snp"] = r.location ? locationJson(*r.location) : Json{{"position", d.snp.position}};
    j["snp"]["code"] = std::string(1, d.snp.code);
    j["snp"]["alleles"] = {upperBase(d.snp.alleles[0]), upperBase(d.snp.alleles[1])};
    j["flanks"] = {{"left", d.leftFlankLength}, {"right", d.rightFlankLength}};
    Json parameters = Json::object();
    for (const ParameterInfo& info : parameterTable) {
        const double value = parameterValue(d.parameters, info);
        if (info.wholeNumber) {
            parameters[std::string(info.name)] = static_cast<int>(value);
        } else {
            parameters[std::string(info.name)] = value;
        }
    }
    j["parameters"] = std::move(parameters);
    j["conditions"] = {{"tm_model", d.conditions.tmModel},
                       {"monovalent_mM", d.conditions.monovalentMilliMolar},
                       {"inner_primer_nM", d.conditions.innerPrimerNanoMolar},
                       {"outer_primer_nM", d.conditions.outerPrimerNanoMolar},
                       {"mg_mM", d.conditions.divalentMilliMolar},
                       {"dntp_mM", d.conditions.dntpMilliMolar},
                       {"product_tm_formula", d.conditions.productTmFormula},
                       {"annealing_formula", d.conditions.annealingFormula}};
}

// Every record has the same top-level keys, in this order, whatever its status; a key
// that does not apply to the record is null (a reader of JSON Lines can take the first
// record's keys as the columns of all). A new top-level key is set for every record, null
// where it does not apply, and named in the README's key table and the writer test.
class JsonWriter final : public RecordWriter {
public:
    JsonWriter(const std::optional<RunConditions>& conditions,
               const std::optional<RunProvenance>& provenance)
        : populationMask_(conditions && conditions->populationMask) {
        if (provenance) {
            program_ = {{"name", provenance->program}, {"version", provenance->version}};
            options_ = Json::object();
            for (const auto& [name, value] : provenance->options) {
                options_[name] = std::visit([](const auto& v) { return Json(v); }, value);
            }
        }
    }
    std::string header() const override { return {}; }
    std::string record(const DesignedRecord& r) const override {
        const Design& d = r.design;
        const bool checked = !r.skipped && d.status != DesignStatus::Refused;
        Json j;
        j["schema"] = 1;
        j["name"] = r.name;
        if (r.skipped) {
            // Not a design's input: the VCF record and why it was not designed.
            j["status"] = "skipped";
            j["message"] = *r.skipped;
        } else {
            j["status"] = statusName(d.status);
            j["message"] = d.status == DesignStatus::Designed ? std::string() : reasonText(d);
        }
        j["refusal"] = nullptr;
        if (!r.skipped && d.status == DesignStatus::Refused) {
            j["refusal"] = {{"kind", refusalKindName(d.refusal)},
                            {"detail", refusalDetailText(d.refusal, d.detail)}};
        }
        j["snp"] = r.location ? locationJson(*r.location) : Json(nullptr);
        j["flanks"] = nullptr;
        j["parameters"] = nullptr;
        j["conditions"] = nullptr;
        if (checked) {
            checkedInputJson(j, r);
        }
        Json sets = Json::array();
        for (const DesignedSet& set : d.sets) {
            sets.push_back(setJson(r, set));
        }
        j["sets"] = std::move(sets);
        // Assay checks: how many sets carry a structure flag.
        j["flagged_sets"] = checked && d.flaggedSets ? Json(*d.flaggedSets) : Json(nullptr);
        j["explain"] = checked && r.explanation ? explanationJson(*r.explanation) : Json(nullptr);
        // The Ns and IUPAC codes no primer may cover, in the record's coordinates.
        Json masked = Json::array();
        const std::size_t offset = r.location ? r.location->offset : 0;
        for (const MaskedLetter& letter : r.masked) {
            masked.push_back(
                {{"position", letter.position + offset}, {"base", std::string(1, letter.base)}});
        }
        j["masked"] = std::move(masked);
        // The population's variants no primer may cover (a run with a population VCF),
        // [] where none lies under the record's text; null in a run without one.
        j["masked_variants"] = nullptr;
        if (populationMask_) {
            Json variants = Json::array();
            for (const MaskedVariant& v : r.maskedVariants) {
                variants.push_back(
                    {{"name", v.name},
                     {"start", v.start},
                     {"end", v.end},
                     {"af", v.alleleFrequency ? Json(*v.alleleFrequency) : Json(nullptr)}});
            }
            j["masked_variants"] = std::move(variants);
        }
        j["relaxed"] = !r.skipped && d.relaxed ? Json{{"parameter", d.relaxed->parameter},
                                                      {"from", d.relaxed->from},
                                                      {"to", d.relaxed->to}}
                                               : Json(nullptr);
        // The program and the options of the run, the same in every record.
        j["program"] = program_;
        j["options"] = options_;
        // Invalid UTF-8 in a name or a detail is replaced, never a thrown error.
        return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    }

private:
    bool populationMask_;
    Json program_ = nullptr;
    Json options_ = nullptr;
};

} // namespace

std::unique_ptr<RecordWriter> makeJsonWriter(const std::optional<RunConditions>& conditions,
                                             const std::optional<RunProvenance>& provenance) {
    return std::make_unique<JsonWriter>(conditions, provenance);
}

} // namespace zelnor::formats
