#include "design/core/parameter_table.h"
#include "design/explain/explanation.h"
#include "design/explain/funnel.h"
#include "design/report/refusal_text.h"
#include "formats/writers/field_text.h"
#include "formats/writers/genome_check_output.h"
#include "formats/writers/genome_placement.h"
#include "formats/writers/json_text.h"
#include "formats/writers/writer_factories.h"
#include "formats/writers/writer_fields.h"

#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <variant>

namespace zelnor::formats {

namespace {

// Every text that came with the input (a record's name, a contig, a VCF ID, REF or ALT, a
// box text, and the messages that quote them) is written as losslessUtf8 gives it: a JSON
// string holds only UTF-8, and a byte outside it would otherwise be replaced, the name
// lost; percent-decoded, each reads back as the input's bytes, as the TSV's fields do.

// dg and tm are null when no structure forms (no base pair is possible), rather than a
// 0 that would read as a structure melting at 0 degC. The caller has opened the object
// and written what names the structure.
void figureMembers(JsonText& j, const StructureFigure& figure, bool withTm) {
    j.key("dg");
    figure.found ? j.value(figure.dg) : j.value(nullptr);
    if (withTm) {
        j.key("tm");
        figure.found ? j.value(figure.tm) : j.value(nullptr);
    }
    j.member("flagged", figure.flagged);
}

// The bench checks of a set, one object per check and primer (the set's own checks with
// primer null).
void writeFlags(JsonText& j, const DesignedSet& set) {
    j.beginArray();
    for (const BenchFlag& f : set.benchFlags) {
        j.beginObject().member("name", f.name).key("primer");
        f.primer ? j.value(roleKey(*f.primer)) : j.value(nullptr);
        j.member("value", f.value).member("threshold", f.threshold).member("flagged", f.flagged);
        if (f.name == "band_separation") {
            j.member("agarose_percent", f.agarosePercent);
        }
        j.endObject();
    }
    j.endArray();
}

void writePrimerPair(JsonText& j, PrimerRole first, PrimerRole second) {
    j.key("primers").beginArray().value(roleKey(first)).value(roleKey(second)).endArray();
}

// The structure object of a set; primers named by their keys in "primers".
void writeStructure(JsonText& j, const SetStructure& s) {
    j.beginObject().key("hairpins").beginArray();
    for (const PrimerStructure& entry : s.hairpins) {
        j.beginObject().member("primer", roleKey(entry.primer));
        figureMembers(j, entry.figure, true);
        j.endObject();
    }
    j.endArray().key("self_dimers").beginArray();
    for (const PairStructure& entry : s.selfDimers) {
        j.beginObject().member("primer", roleKey(entry.first));
        figureMembers(j, entry.figure, true);
        j.endObject();
    }
    const auto pairs = [&j](const auto& entries, bool withTm) {
        j.beginArray();
        for (const PairStructure& entry : entries) {
            j.beginObject();
            writePrimerPair(j, entry.first, entry.second);
            figureMembers(j, entry.figure, withTm);
            j.endObject();
        }
        j.endArray();
    };
    j.endArray().key("cross_dimers");
    pairs(s.crossDimers, true);
    j.key("end_dimers");
    pairs(s.endDimers, false);
    j.endObject();
}

void writePrimer(JsonText& j, const DesignedRecord& r, const DesignedPrimer& p) {
    j.beginObject()
        .member("sequence", upperCase(p.sequence))
        .member("length", p.length)
        .member("tm", p.tm)
        .member("strand", p.strand == Strand::Forward ? "+" : "-");
    if (r.location) {
        j.member("chrom", losslessUtf8(r.location->chrom));
    }
    j.member("start", placed(r, p.start)).member("end", placed(r, p.end));
    if (p.hasMismatch) {
        j.key("mismatch")
            .beginObject()
            .member("position", placed(r, p.mismatchPosition))
            .member("base", upperBase(p.mismatchBase))
            .endObject();
    }
    if (p.allele != '\0') {
        j.member("allele", upperBase(p.allele));
    }
    // Assay checks.
    if (p.templateTm) {
        j.member("template_tm", *p.templateTm);
    }
    if (p.templateTmOtherAllele) {
        j.member("template_tm_other_allele", *p.templateTmOtherAllele);
    }
    j.endObject();
}

void writeProduct(JsonText& j, const DesignedProduct& product) {
    j.beginObject()
        .member("allele", upperBase(product.allele))
        .member("size", product.size)
        .member("tm", product.tm)
        .member("annealing_temp", product.annealingTemp)
        .endObject();
}

void writeVariantsUnderPrimers(JsonText& j, const DesignedRecord& r, const DesignedSet& set) {
    j.beginArray();
    for (const VariantUnderPrimers& under : variantsUnderPrimers(r, set)) {
        j.beginObject()
            .member("name", losslessUtf8(under.variant->name))
            .member("chrom", losslessUtf8(r.location->chrom))
            .member("start", under.variant->start)
            .member("end", under.variant->end)
            .key("primers")
            .beginArray();
        for (const PrimerRole role : under.roles) {
            j.value(roleKey(role));
        }
        j.endArray().endObject();
    }
    j.endArray();
}

void writeSet(JsonText& j, const DesignedRecord& r, const DesignedSet& set) {
    j.beginObject()
        .member("rank", set.rank)
        .member("ta_difference", set.taDifference)
        .member("orientation", set.swapped ? "swapped" : "standard");
    if (set.score) {
        j.member("score", *set.score).key("score_parts").beginObject();
        // The part names are distinct (assayScore names each part once).
        for (const auto& [name, value] : set.scoreParts) {
            j.member(name, value);
        }
        j.endObject();
    }
    j.key("primers").beginObject();
    for (const RoleName& role : roleNames) {
        j.key(role.key);
        writePrimer(j, r, set.primer(role.role));
    }
    j.endObject().key("products").beginObject().key("inner_forward");
    writeProduct(j, set.forwardProduct);
    j.key("inner_reverse");
    writeProduct(j, set.reverseProduct);
    j.key("outer").beginObject().member("size", set.outerProductSize).endObject();
    j.endObject().key("genotypes").beginArray();
    for (const GenotypeBands& g : set.genotypes) {
        j.beginObject().member("genotype", g.genotype).key("bands").beginArray();
        for (const int band : g.bands) {
            j.value(band);
        }
        j.endArray().endObject();
    }
    j.endArray();
    // Assay checks.
    if (set.structure) {
        j.key("structure");
        writeStructure(j, *set.structure);
        j.key("flags");
        writeFlags(j, set);
    }
    if (set.specificity) {
        j.key("specificity");
        writeSpecificity(j, *set.specificity);
    }
    if (set.targetTaDistance) {
        j.member("target_ta_distance", *set.targetTaDistance);
    }
    if (r.location) {
        j.key("variants_under_primers");
        writeVariantsUnderPrimers(j, r, set);
    }
    j.endObject();
}

// The VCF record's place and alleles, as the members of the open object "snp".
void locationMembers(JsonText& j, const GenomeLocation& at) {
    j.member("chrom", losslessUtf8(at.chrom))
        .member("position", at.position)
        .member("ref", losslessUtf8(at.ref))
        .member("alt", losslessUtf8(at.alt));
}

void writeChange(JsonText& j, const ParameterChange& change) {
    j.member("parameter", change.parameter)
        .member("from", losslessUtf8(change.from))
        .member("to", losslessUtf8(change.to));
}

void writeFunnel(JsonText& j, const Funnel& funnel) {
    j.beginArray();
    for (const FunnelCount& entry : funnel.counts) {
        j.beginObject()
            .member("stage", funnelStageKey(entry.stage))
            .member("count", entry.count)
            .endObject();
    }
    j.endArray();
}

// The funnel of every explained record; for a not-found one also the suggestions (at most
// the five shown), the best pair when no single change helps, and the boxes that cannot.
void writeExplanation(JsonText& j, const Explanation& e) {
    j.beginObject().key("funnel");
    writeFunnel(j, e.funnel);
    j.key("first_empty");
    const auto empty = e.funnel.firstEmpty();
    empty ? j.value(funnelStageKey(*empty)) : j.value(nullptr);
    if (e.orientationFunnels.size() == 2) {
        // Under both orientations `funnel` is the run's (both summed); each one's here.
        j.key("orientations").beginObject();
        const char* names[] = {"standard", "swapped"};
        for (std::size_t k = 0; k < 2; ++k) {
            const Funnel& one = e.orientationFunnels[k];
            j.key(names[k]).beginObject().key("funnel");
            writeFunnel(j, one);
            j.key("first_empty");
            const auto oneEmpty = one.firstEmpty();
            oneEmpty ? j.value(funnelStageKey(*oneEmpty)) : j.value(nullptr);
            j.endObject();
        }
        j.endObject();
    }
    if (e.status != DesignStatus::NotFound) {
        j.endObject();
        return;
    }
    j.key("suggestions").beginArray();
    for (std::size_t k = 0; k < e.suggestions.size() && k < shownSuggestions; ++k) {
        j.beginObject();
        writeChange(j, e.suggestions[k].changes.front());
        j.member("sets", e.suggestions[k].sets).endObject();
    }
    j.endArray().key("pair");
    if (e.pair) {
        j.beginObject().key("changes").beginArray();
        for (const ParameterChange& change : e.pair->changes) {
            j.beginObject();
            writeChange(j, change);
            j.endObject();
        }
        j.endArray().member("sets", e.pair->sets).endObject();
    } else {
        j.value(nullptr);
    }
    j.key("cannot_help").beginArray();
    for (const std::string& box : e.cannotHelp) {
        j.value(box);
    }
    j.endArray().endObject();
}

// The input checks' results of a designed or not-found record: the SNP, the flanks used,
// the accepted parameters and the reaction conditions.
void writeCheckedInput(JsonText& j, const DesignedRecord& r) {
    const Design& d = r.design;
    j.key("snp").beginObject();
    if (r.location) {
        locationMembers(j, *r.location);
    } else {
        j.member("position", d.snp.position);
    }
    j.member("code", std::string(1, d.snp.code))
        .key("alleles")
        .beginArray()
        .value(upperBase(d.snp.alleles[0]))
        .value(upperBase(d.snp.alleles[1]))
        .endArray()
        .endObject();
    j.key("flanks")
        .beginObject()
        .member("left", d.leftFlankLength)
        .member("right", d.rightFlankLength)
        .endObject();
    j.key("parameters").beginObject();
    for (const ParameterInfo& info : parameterTable) {
        const double value = parameterValue(d.parameters, info);
        if (info.wholeNumber) {
            j.member(info.name, static_cast<int>(value));
        } else {
            j.member(info.name, value);
        }
    }
    j.endObject();
    j.key("conditions")
        .beginObject()
        .member("tm_model", d.conditions.tmModel)
        .member("monovalent_mM", d.conditions.monovalentMilliMolar)
        .member("inner_primer_nM", d.conditions.innerPrimerNanoMolar)
        .member("outer_primer_nM", d.conditions.outerPrimerNanoMolar)
        .member("mg_mM", d.conditions.divalentMilliMolar)
        .member("dntp_mM", d.conditions.dntpMilliMolar)
        .member("product_tm_formula", d.conditions.productTmFormula)
        .member("annealing_formula", d.conditions.annealingFormula)
        .endObject();
}

void writeStatus(JsonText& j, const DesignedRecord& r) {
    const Design& d = r.design;
    if (r.skipped) {
        // Not a design's input: the VCF record and why it was not designed.
        j.member("status", "skipped").member("message", losslessUtf8(*r.skipped));
    } else {
        j.member("status", statusName(d.status))
            .member("message", d.status == DesignStatus::Designed ? std::string()
                                                                  : losslessUtf8(reasonText(d)));
    }
    j.key("refusal");
    if (!r.skipped && d.status == DesignStatus::Refused) {
        j.beginObject()
            .member("kind", refusalKindName(d.refusal))
            .member("detail", losslessUtf8(refusalDetailText(d.refusal, d.detail)))
            .endObject();
    } else {
        j.value(nullptr);
    }
}

// Every record has the same top-level keys, in this order, whatever its status; a key
// that does not apply to the record is null (a reader of JSON Lines can take the first
// record's keys as the columns of all). A new top-level key is set for every record, null
// where it does not apply, and named in the README's key table and the writer test.
// Each record is written token by token into its line; no tree of values is built.
class JsonWriter final : public RecordWriter {
public:
    JsonWriter(const std::optional<RunConditions>& conditions,
               const std::optional<RunProvenance>& provenance)
        : populationMask_(conditions && conditions->populationMask) {
        // The program and the options of the run, the same in every record: their text is
        // made once.
        using Json = nlohmann::ordered_json;
        Json program = nullptr;
        Json options = nullptr;
        if (provenance) {
            program = {{"name", provenance->program}, {"version", provenance->version}};
            options = Json::object();
            for (const auto& [name, value] : provenance->options) {
                options[name] = std::visit(
                    [](const auto& v) {
                        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
                            return Json(losslessUtf8(v));
                        } else {
                            return Json(v);
                        }
                    },
                    value);
            }
        }
        const auto text = [](const Json& value) {
            return value.dump(-1, ' ', false, Json::error_handler_t::replace);
        };
        tail_ = ",\"program\":" + text(program) + ",\"options\":" + text(options) + "}\n";
    }
    std::string header() const override { return {}; }
    std::string record(const DesignedRecord& r) const override {
        const Design& d = r.design;
        const bool checked = !r.skipped && d.status != DesignStatus::Refused;
        std::string line;
        line.reserve(lineCapacity(r));
        JsonText j(line);
        j.beginObject().member("schema", 1).member("name", losslessUtf8(r.name));
        writeStatus(j, r);
        if (checked) {
            writeCheckedInput(j, r);
        } else {
            j.key("snp");
            if (r.location) {
                j.beginObject();
                locationMembers(j, *r.location);
                j.endObject();
            } else {
                j.value(nullptr);
            }
            j.member("flanks", nullptr).member("parameters", nullptr).member("conditions", nullptr);
        }
        j.key("sets").beginArray();
        for (const DesignedSet& set : d.sets) {
            writeSet(j, r, set);
        }
        j.endArray();
        // Assay checks: how many sets carry a structure flag.
        j.key("flagged_sets");
        checked&& d.flaggedSets ? j.value(*d.flaggedSets) : j.value(nullptr);
        j.key("explain");
        if (checked && r.explanation) {
            writeExplanation(j, *r.explanation);
        } else {
            j.value(nullptr);
        }
        // The Ns and IUPAC codes no primer may cover, in the record's coordinates.
        j.key("masked").beginArray();
        const std::size_t offset = r.location ? r.location->offset : 0;
        for (const MaskedLetter& letter : r.masked) {
            j.beginObject()
                .member("position", letter.position + offset)
                .member("base", std::string(1, letter.base))
                .endObject();
        }
        j.endArray();
        // The population's variants no primer may cover (a run with a population VCF),
        // [] where none lies under the record's text; null in a run without one.
        j.key("masked_variants");
        if (populationMask_) {
            j.beginArray();
            for (const MaskedVariant& v : r.maskedVariants) {
                j.beginObject()
                    .member("name", losslessUtf8(v.name))
                    .member("start", v.start)
                    .member("end", v.end)
                    .member("af", v.alleleFrequency)
                    .endObject();
            }
            j.endArray();
        } else {
            j.value(nullptr);
        }
        j.key("relaxed");
        if (!r.skipped && d.relaxed) {
            j.beginObject()
                .member("parameter", d.relaxed->parameter)
                .member("from", losslessUtf8(d.relaxed->from))
                .member("to", losslessUtf8(d.relaxed->to))
                .endObject();
        } else {
            j.value(nullptr);
        }
        // Closes the record, as one line.
        line += tail_;
        return line;
    }

private:
    // Room for the whole line at once: a set takes about 1.2 kB, 5.7 kB with the structure
    // check (7.1 kB at most over 20000 random records), more with a genome's sites; a
    // record without a set under 2 kB.
    static std::size_t lineCapacity(const DesignedRecord& r) {
        const bool checked = !r.design.sets.empty() && r.design.sets.front().structure;
        return 2048 + r.design.sets.size() * (checked ? 6144 : 1536);
    }

    bool populationMask_;
    std::string tail_; // ,"program":...,"options":...}\n
};

} // namespace

std::unique_ptr<RecordWriter> makeJsonWriter(const std::optional<RunConditions>& conditions,
                                             const std::optional<RunProvenance>& provenance) {
    return std::make_unique<JsonWriter>(conditions, provenance);
}

} // namespace zelnor::formats
