#include "formats/design_writers.h"

#include "design/core/messages.h"
#include "design/core/parameter_table.h"
#include "design/report/refusal_text.h"
#include "design/report/results_report.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace zelnor::formats {

namespace {

using Json = nlohmann::ordered_json;

std::string upperCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string upperBase(char c) {
    return c == '\0'
               ? std::string()
               : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
}

struct RoleName {
    PrimerRole role;
    const char* key;
};

// The primers' keys in the data outputs, in the order of the assay along the top strand.
constexpr std::array<RoleName, 4> roleNames{{{PrimerRole::OuterForward, "outer_forward"},
                                             {PrimerRole::InnerForward, "inner_forward"},
                                             {PrimerRole::InnerReverse, "inner_reverse"},
                                             {PrimerRole::OuterReverse, "outer_reverse"}}};

// A field of a TSV row: tabs and line breaks would split it.
std::string tsvField(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

// A letter position of the record in the coordinates its output gives: the contig's for
// a record from a genome, else the record's own.
std::size_t placed(const DesignedRecord& r, std::size_t letter) {
    return r.location ? letter + r.location->offset : letter;
}

// roleNames is in PrimerRole order.
const char* roleKey(PrimerRole role) {
    return roleNames[static_cast<std::size_t>(role)].key;
}

// ---- assay checks (structure, template Tm, target Ta) ------------------------------

// The TSV columns of the assay checks, before reason: the lowest dG of each kind of
// structure, the number of flagged structures, each primer's template Tm and the
// distance from the target annealing temperature. Empty when the run did not compute them.
constexpr std::array<const char*, 16> assayColumns{
    "hairpin_min_dg",         "self_dimer_min_dg",       "cross_dimer_min_dg",
    "end_dimer_min_dg",       "structure_flags",         "hairpin_flags",
    "self_dimer_flags",       "cross_dimer_flags",       "end_dimer_flags",
    "outer_forward_template_tm",
    "inner_forward_template_tm", "inner_forward_template_tm_other_allele",
    "inner_reverse_template_tm", "inner_reverse_template_tm_other_allele",
    "outer_reverse_template_tm", "target_ta_distance"};

std::string optionalField(const std::optional<double>& value) {
    return value ? numberField(*value) : std::string();
}

// The lowest dG among the structures that form; empty when none does.
template <typename Entries>
std::string lowestDgField(const Entries& entries) {
    std::optional<double> lowest;
    for (const auto& entry : entries) {
        if (entry.figure.found && (!lowest || entry.figure.dg < *lowest)) {
            lowest = entry.figure.dg;
        }
    }
    return optionalField(lowest);
}

// How many of the entries are flagged.
template <typename Entries>
std::string flagsField(const Entries& entries) {
    return std::to_string(std::count_if(entries.begin(), entries.end(),
                                        [](const auto& entry) { return entry.figure.flagged; }));
}

std::vector<std::string> assayFields(const DesignedSet& set) {
    std::vector<std::string> fields;
    if (set.structure) {
        const SetStructure& s = *set.structure;
        fields = {lowestDgField(s.hairpins), lowestDgField(s.selfDimers),
                  lowestDgField(s.crossDimers), lowestDgField(s.endDimers),
                  std::to_string(s.flagCount), flagsField(s.hairpins),
                  flagsField(s.selfDimers), flagsField(s.crossDimers), flagsField(s.endDimers)};
    } else {
        fields.assign(9, std::string());
    }
    const auto tm = [&](PrimerRole role) { return optionalField(set.primer(role).templateTm); };
    const auto other = [&](PrimerRole role) {
        return optionalField(set.primer(role).templateTmOtherAllele);
    };
    for (std::string field :
         {tm(PrimerRole::OuterForward), tm(PrimerRole::InnerForward), other(PrimerRole::InnerForward),
          tm(PrimerRole::InnerReverse), other(PrimerRole::InnerReverse),
          tm(PrimerRole::OuterReverse), optionalField(set.targetTaDistance)}) {
        fields.push_back(std::move(field));
    }
    return fields;
}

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
            list.push_back(figureJson(
                {{"primers", {roleKey(entry.first), roleKey(entry.second)}}}, entry.figure, withTm));
        }
        return list;
    };
    return {{"hairpins", std::move(hairpins)},
            {"self_dimers", std::move(selfDimers)},
            {"cross_dimers", pairs(s.crossDimers, true)},
            {"end_dimers", pairs(s.endDimers, false)}};
}

// ---- report ------------------------------------------------------------------------

class ReportWriter final : public RecordWriter {
public:
    std::string header() const override { return {}; }
    std::string record(const DesignedRecord& r) const override {
        std::string out;
        if (r.kind != InputKind::PlainText) {
            out += '>';
            out += r.name;
            out += '\n';
        }
        if (r.skipped) {
            out += "Skipped: ";
            out += *r.skipped;
            out += '\n';
            return out;
        }
        switch (r.design.status) {
        case DesignStatus::Designed:
            out += ResultsReport(r.design);
            break;
        case DesignStatus::NotFound:
            out += messages::notFound;
            out += '\n';
            break;
        case DesignStatus::Refused:
            // Plain text: the warning goes to standard error and standard output stays empty.
            if (r.kind != InputKind::PlainText) {
                out += reasonText(r.design);
                out += '\n';
            }
            break;
        }
        return out;
    }
};

// ---- tsv ---------------------------------------------------------------------------

class TsvWriter final : public RecordWriter {
public:
    TsvWriter(InputKind kind, const std::optional<RunConditions>& conditions)
        : genome_(kind == InputKind::Vcf), conditions_(conditions) {}

    std::string header() const override {
        std::string out;
        if (conditions_) {
            const RunConditions& c = *conditions_;
            out = "# conditions: tm_model=" + ReactionConditions{}.tmModel;
            const auto add = [&out](const char* key, const std::optional<double>& value) {
                if (value) {
                    out += "; ";
                    out += key;
                    out += '=';
                    out += numberField(*value);
                }
            };
            add("monovalent_mM", c.monovalentMilliMolar);
            add("mg_mM", c.divalentMilliMolar);
            add("dntp_mM", c.dntpMilliMolar);
            add("inner_primer_nM", c.innerPrimerNanoMolar);
            add("outer_primer_nM", c.outerPrimerNanoMolar);
            out += '\n';
        }
        out += "name\tstatus\trank";
        for (const RoleName& role : roleNames) {
            for (const char* field : {"sequence", "length", "tm", "start", "end"}) {
                out += '\t';
                out += role.key;
                out += '_';
                out += field;
            }
        }
        out += "\tinner_forward_allele\tinner_reverse_allele"
               "\tinner_forward_product_size\tinner_reverse_product_size"
               "\tinner_forward_product_tm\tinner_reverse_product_tm"
               "\tinner_forward_annealing_temp\tinner_reverse_annealing_temp"
               "\touter_product_size\tta_difference";
        out += genome_ ? "\tchrom\tsnp_position\tvariants_under_primers" : "\tsnp_position";
        for (const char* column : assayColumns) {
            out += '\t';
            out += column;
        }
        out += "\treason\n";
        return out;
    }

    std::string record(const DesignedRecord& r) const override {
        const Design& d = r.design;
        std::string out;
        const std::string name = tsvField(r.name);
        // A record from a genome always has its place: the VCF record's own position. The
        // columns follow the header whatever the record holds.
        std::string snpPosition;
        if (genome_ && r.location) {
            snpPosition = tsvField(r.location->chrom) + '\t' + std::to_string(r.location->position);
        } else if (d.status != DesignStatus::Refused && !r.skipped) {
            snpPosition = std::to_string(d.snp.position);
        }
        if (genome_ && !r.location) {
            snpPosition.insert(0, 1, '\t'); // no contig
        }
        if (r.skipped || d.sets.empty()) {
            out += name;
            out += '\t';
            out += r.skipped ? std::string_view("skipped") : statusName(d.status);
            // rank, 20 primer columns, 10 product columns: all empty.
            out.append(1 + 20 + 10, '\t');
            out += '\t';
            out += snpPosition;
            if (genome_) {
                out += '\t'; // no set, no variants under its primers
            }
            out.append(assayColumns.size(), '\t'); // no set, no assay checks
            out += '\t';
            std::string reason = r.skipped ? *r.skipped : reasonText(d);
            if (!r.skipped && d.status == DesignStatus::NotFound && r.explanation) {
                reason += " (" + explainSummary(*r.explanation) + ")";
            }
            out += tsvField(std::move(reason));
            out += '\n';
            return out;
        }
        for (const DesignedSet& set : d.sets) {
            out += name;
            out += '\t';
            out += statusName(d.status);
            out += '\t';
            out += std::to_string(set.rank);
            for (const RoleName& role : roleNames) {
                const DesignedPrimer& p = set.primer(role.role);
                for (const std::string& field :
                     {upperCase(p.sequence), std::to_string(p.length), numberField(p.tm),
                      std::to_string(placed(r, p.start)), std::to_string(placed(r, p.end))}) {
                    out += '\t';
                    out += field;
                }
            }
            for (const std::string& field :
                 {upperBase(set.forwardProduct.allele), upperBase(set.reverseProduct.allele),
                  std::to_string(set.forwardProduct.size), std::to_string(set.reverseProduct.size),
                  numberField(set.forwardProduct.tm), numberField(set.reverseProduct.tm),
                  numberField(set.forwardProduct.annealingTemp),
                  numberField(set.reverseProduct.annealingTemp),
                  std::to_string(set.outerProductSize), numberField(set.taDifference),
                  snpPosition}) {
                out += '\t';
                out += field;
            }
            if (genome_) {
                out += '\t';
                out += tsvField(variantsField(variantsUnderPrimers(r, set)));
            }
            for (const std::string& field : assayFields(set)) {
                out += '\t';
                out += field;
            }
            out += "\t\n";
        }
        return out;
    }

private:
    bool genome_;
    std::optional<RunConditions> conditions_;
};

// ---- json --------------------------------------------------------------------------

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

class JsonWriter final : public RecordWriter {
public:
    std::string header() const override { return {}; }
    std::string record(const DesignedRecord& r) const override {
        const Design& d = r.design;
        Json j;
        j["schema"] = 1;
        j["name"] = r.name;
        if (r.skipped) {
            // Not a design's input: the VCF record and why it was not designed.
            j["status"] = "skipped";
            j["message"] = *r.skipped;
            j["snp"] = r.location ? locationJson(*r.location) : Json(nullptr);
            j["sets"] = Json::array();
            return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
        }
        j["status"] = statusName(d.status);
        j["message"] = d.status == DesignStatus::Designed ? std::string() : reasonText(d);
        if (d.status == DesignStatus::Refused) {
            j["refusal"] = {{"kind", refusalKindName(d.refusal)},
                            {"detail", refusalDetailText(d.refusal, d.detail)}};
            j["snp"] = r.location ? locationJson(*r.location) : Json(nullptr);
        } else {
            const std::string code(1, d.snp.code);
            if (r.location) {
                j["snp"] = locationJson(*r.location);
            } else {
                j["snp"] = {{"position", d.snp.position}};
            }
            j["snp"]["code"] = code;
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
        Json sets = Json::array();
        for (const DesignedSet& set : d.sets) {
            sets.push_back(setJson(r, set));
        }
        j["sets"] = std::move(sets);
        if (d.flaggedSets) {
            j["flagged_sets"] = *d.flaggedSets; // assay checks: sets with a structure flag
        }
        if (r.explanation && d.status != DesignStatus::Refused) {
            j["explain"] = explanationJson(*r.explanation);
        }
        // Invalid UTF-8 in a name or a detail is replaced, never a thrown error.
        return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    }
};

} // namespace

std::unique_ptr<RecordWriter> makeWriter(OutputFormat format, InputKind kind,
                                         const std::optional<RunConditions>& conditions) {
    switch (format) {
    case OutputFormat::Tsv:
        return std::make_unique<TsvWriter>(kind, conditions);
    case OutputFormat::Json:
        return std::make_unique<JsonWriter>();
    case OutputFormat::Report:
        break;
    }
    return std::make_unique<ReportWriter>();
}

Design placedDesign(const DesignedRecord& record) {
    Design design = record.design;
    if (!record.location) {
        return design;
    }
    design.snp.position = placed(record, design.snp.position);
    for (DesignedSet& set : design.sets) {
        for (DesignedPrimer& primer : set.primers) {
            primer.start = placed(record, primer.start);
            primer.end = placed(record, primer.end);
            if (primer.mismatchPosition != 0) { // 0: a matched outer primer has none
                primer.mismatchPosition = placed(record, primer.mismatchPosition);
            }
        }
    }
    return design;
}

std::vector<VariantUnderPrimers> variantsUnderPrimers(const DesignedRecord& record,
                                                      const DesignedSet& set) {
    std::vector<VariantUnderPrimers> found;
    if (!record.location) {
        return found;
    }
    for (const KnownVariant& variant : record.nearbyVariants) {
        VariantUnderPrimers under{&variant, {}};
        for (std::size_t k = 0; k < primerRoleCount; ++k) {
            const DesignedPrimer& p = set.primers[k];
            if (variant.start <= placed(record, p.end) && placed(record, p.start) <= variant.end) {
                under.roles.push_back(static_cast<PrimerRole>(k));
            }
        }
        if (!under.roles.empty()) {
            found.push_back(std::move(under));
        }
    }
    return found;
}

std::string variantsField(const std::vector<VariantUnderPrimers>& variants) {
    std::string out;
    for (const VariantUnderPrimers& under : variants) {
        if (!out.empty()) {
            out += ',';
        }
        out += under.variant->name;
        out += '@';
        out += std::to_string(under.variant->start);
    }
    return out;
}

// ---- assay checks: structure warnings ----------------------------------------------

namespace {

// The flagged structure of lowest dG of a set and how it reads: "inner_forward hairpin".
struct FlaggedStructure {
    std::string what;
    double dg = 0.0;
};

void considerFlag(std::optional<FlaggedStructure>& worst, const StructureFigure& figure,
                  std::string what) {
    if (figure.flagged && (!worst || figure.dg < worst->dg)) {
        worst = FlaggedStructure{std::move(what), figure.dg};
    }
}

std::string roundedDg(double dg) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", dg);
    return buffer;
}

} // namespace

std::vector<std::string> structureWarnings(const DesignedRecord& record) {
    std::vector<std::string> lines;
    for (const DesignedSet& set : record.design.sets) {
        if (!set.structure || set.structure->flagCount == 0) {
            continue;
        }
        const SetStructure& s = *set.structure;
        std::optional<FlaggedStructure> worst;
        for (const PrimerStructure& entry : s.hairpins) {
            considerFlag(worst, entry.figure, std::string(roleKey(entry.primer)) + " hairpin");
        }
        for (const PairStructure& entry : s.selfDimers) {
            considerFlag(worst, entry.figure, std::string(roleKey(entry.first)) + " self-dimer");
        }
        for (const PairStructure& entry : s.crossDimers) {
            considerFlag(worst, entry.figure,
                         std::string(roleKey(entry.first)) + "/" + roleKey(entry.second) + " dimer");
        }
        for (const PairStructure& entry : s.endDimers) {
            const std::string pair = entry.first == entry.second
                                         ? std::string(roleKey(entry.first))
                                         : std::string(roleKey(entry.first)) + "/" +
                                               roleKey(entry.second);
            considerFlag(worst, entry.figure, pair + " 3'-end dimer");
        }
        if (!worst) {
            continue;
        }
        std::string line = "set " + std::to_string(set.rank);
        if (!record.name.empty()) {
            line += " of '" + record.name + "'";
        }
        line += ": " + worst->what + " dG " + roundedDg(worst->dg) + " kcal/mol";
        if (s.flagCount > 1) {
            line += " (" + std::to_string(s.flagCount) + " flags)";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string reasonText(const Design& design) {
    switch (design.status) {
    case DesignStatus::Designed:
        return {};
    case DesignStatus::NotFound:
        return std::string(messages::notFound);
    case DesignStatus::Refused:
        break;
    }
    std::string out(messages::warningText(design.refusal));
    const std::string detail = refusalDetailText(design.refusal, design.detail);
    if (!detail.empty()) {
        out += " (";
        out += detail;
        out += ")";
    }
    return out;
}

std::string_view statusName(DesignStatus status) {
    switch (status) {
    case DesignStatus::Designed:
        return "designed";
    case DesignStatus::NotFound:
        return "not_found";
    case DesignStatus::Refused:
        break;
    }
    return "refused";
}

std::string numberField(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

} // namespace zelnor::formats
