/*
 * Writes designed records as tab-separated lines, one per primer set, or a single line with empty
 * columns when a record was skipped or has no sets. The constructor fixes which optional column
 * groups the table has; the header and both kinds of line then test the same flags in the same
 * order. That shared order is all that ties a value to its column, so a column added in one place
 * must be added in all three. The helpers above the class turn parts of a set, or of the run's
 * provenance, into fields.
 */
#include "design/explain/explanation.h"
#include "formats/writers/field_text.h"
#include "formats/writers/genome_check_output.h"
#include "formats/writers/genome_placement.h"
#include "formats/writers/writer_factories.h"
#include "formats/writers/writer_fields.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zelnor::formats {

namespace {

// ---- assay checks (structure, template Tm, target Ta) ------------------------------

// The TSV columns of the assay checks, before reason: the lowest dG of each kind of
// structure, the number of flagged structures, each primer's template Tm and the
// distance from the target annealing temperature. Empty when the run did not compute them.
constexpr std::array<const char*, 16> assayColumns{"hairpin_min_dg",
                                                   "self_dimer_min_dg",
                                                   "cross_dimer_min_dg",
                                                   "end_dimer_min_dg",
                                                   "structure_flags",
                                                   "hairpin_flags",
                                                   "self_dimer_flags",
                                                   "cross_dimer_flags",
                                                   "end_dimer_flags",
                                                   "outer_forward_template_tm",
                                                   "inner_forward_template_tm",
                                                   "inner_forward_template_tm_other_allele",
                                                   "inner_reverse_template_tm",
                                                   "inner_reverse_template_tm_other_allele",
                                                   "outer_reverse_template_tm",
                                                   "target_ta_distance"};

// An absent value still yields a field, only an empty one, so the columns after it do not shift. A
// value of 0 is present and is written as a number.
std::string optionalField(const std::optional<double>& value) {
    return value ? numberField(*value) : std::string();
}

// The lowest dG among the structures that form; empty when none does.
template <typename Entries> std::string lowestDgField(const Entries& entries) {
    std::optional<double> lowest;
    for (const auto& entry : entries) {
        // Flags play no part here: an unflagged structure can supply the minimum. With found
        // entries at -2.0 and -5.5 and one at -9.0 that was not found, the result is -5.5.
        if (entry.figure.found && (!lowest || entry.figure.dg < *lowest)) {
            lowest = entry.figure.dg;
        }
    }
    return optionalField(lowest);
}

// How many of the entries are flagged.
template <typename Entries> std::string flagsField(const Entries& entries) {
    // No flagged entry gives "0", which a reader can tell from the empty field of a set whose
    // structure was not computed.
    return std::to_string(std::count_if(entries.begin(), entries.end(),
                                        [](const auto& entry) { return entry.figure.flagged; }));
}

// Returns the fields in the order of assayColumns: nine from the structure checks, then seven
// temperatures, 16 in all. The caller writes them without checking the count, so the two lists
// must change together.
std::vector<std::string> assayFields(const DesignedSet& set) {
    std::vector<std::string> fields;
    if (set.structure) {
        const SetStructure& s = *set.structure;
        fields = {
            lowestDgField(s.hairpins),  lowestDgField(s.selfDimers), lowestDgField(s.crossDimers),
            lowestDgField(s.endDimers), std::to_string(s.flagCount), flagsField(s.hairpins),
            flagsField(s.selfDimers),   flagsField(s.crossDimers),   flagsField(s.endDimers)};
    } else {
        // Stands in for the nine structure fields above, keeping the temperatures in their own
        // columns.
        fields.assign(9, std::string());
    }
    // The temperatures are looked up whether or not the set has a structure, since each is
    // optional by itself.
    const auto tm = [&](PrimerRole role) { return optionalField(set.primer(role).templateTm); };
    const auto other = [&](PrimerRole role) {
        return optionalField(set.primer(role).templateTmOtherAllele);
    };
    // The elements of a braced list are const, so each is copied into the loop variable, and that
    // copy can then be moved into the result.
    for (std::string field : {tm(PrimerRole::OuterForward), tm(PrimerRole::InnerForward),
                              other(PrimerRole::InnerForward), tm(PrimerRole::InnerReverse),
                              other(PrimerRole::InnerReverse), tm(PrimerRole::OuterReverse),
                              optionalField(set.targetTaDistance)}) {
        fields.push_back(std::move(field));
    }
    return fields;
}

// The flagged bench checks of a set, as name@primer (name alone for a check of the set)
// joined by commas; empty when none is flagged.
std::string benchFlagsField(const DesignedSet& set) {
    // For example, check a flagged on inner_forward, b not flagged and c flagged for the whole set
    // give "a@inner_forward,c".
    std::string out;
    for (const BenchFlag& f : set.benchFlags) {
        if (!f.flagged) {
            continue;
        }
        if (!out.empty()) {
            out += ',';
        }
        out += f.name;
        if (f.primer) {
            out += '@';
            out += roleKey(*f.primer);
        }
    }
    return out;
}

// One value of the options comment line: JSON's literals and numbers, a text as a TSV field
// with the line's own separators escaped.
std::string provenanceField(const ProvenanceValue& value) {
    if (std::holds_alternative<std::nullptr_t>(value)) {
        return "null";
    }
    // get_if matches the stored alternative exactly and does not convert, so a true is never taken
    // for the int 1.
    if (const bool* b = std::get_if<bool>(&value)) {
        return *b ? "true" : "false";
    }
    if (const int* i = std::get_if<int>(&value)) {
        return std::to_string(*i);
    }
    if (const double* d = std::get_if<double>(&value)) {
        return numberField(*d);
    }
    // The four other alternatives have been ruled out by now, so the value must be a string.
    return tsvText(std::get<std::string>(value), ";=");
}

// The program and options comment lines of a run's provenance.
std::string provenanceLines(const RunProvenance& p) {
    // Builds two lines, each ending in a newline. Options a=1 and b=true give "# options: a=1;
    // b=true"; with no options the second line is just "# options:".
    std::string out = "# program: name=" + tsvText(p.program, ";=") +
                      "; version=" + tsvText(p.version, ";=") + "\n# options:";
    bool first = true;
    for (const auto& [name, value] : p.options) {
        out += first ? " " : "; ";
        first = false;
        out += name;
        out += '=';
        out += provenanceField(value);
    }
    return out + "\n";
}

class TsvWriter final : public RecordWriter {
public:
    // Without conditions the four optional column groups are all off, because each flag needs the
    // conditions to be present first. The genome columns depend on the input kind alone.
    TsvWriter(InputKind kind, const std::optional<RunConditions>& conditions,
              const std::optional<RunProvenance>& provenance)
        : genome_(kind == InputKind::Vcf), conditions_(conditions), provenance_(provenance),
          specificity_(conditions && conditions->genomeChecked),
          benchFlags_(conditions && conditions->benchFlags),
          orientations_(conditions && conditions->bothOrientations),
          populationMask_(conditions && conditions->populationMask) {}

    std::string header() const override {
        std::string out;
        if (conditions_) {
            const RunConditions& c = *conditions_;
            // The model name is read from a default-constructed ReactionConditions; the run's own
            // conditions supply the concentrations that follow.
            out = "# conditions: tm_model=" + ReactionConditions{}.tmModel;
            // A concentration that is not set is left out altogether, key included. Each entry can
            // start with its separator because tm_model always stands before it.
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
        if (provenance_) {
            out += provenanceLines(*provenance_);
        }
        out += "name\tstatus\trank";
        // Five columns for each role, in the order of roleNames, which record() also walks. The
        // line for a record without sets counts these as a fixed 20, so a new role or field has to
        // change that number too.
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
        // Genome input takes three columns here and other input one; record() matches this through
        // the tab inside its position text and a separate variants field.
        out += genome_ ? "\tchrom\tsnp_position\tvariants_under_primers" : "\tsnp_position";
        for (const char* column : assayColumns) {
            out += '\t';
            out += column;
        }
        if (specificity_) {
            for (const char* column : specificityColumns) {
                out += '\t';
                out += column;
            }
        }
        if (benchFlags_) {
            out += "\tbench_flag_count\tbench_flags";
        }
        if (orientations_) {
            out += "\torientation";
        }
        if (populationMask_) {
            out += "\tmasked_variants";
        }
        out += "\treason\n";
        return out;
    }

    std::string record(const DesignedRecord& r) const override {
        const Design& d = r.design;
        std::string out;
        const std::string name = tsvText(r.name);
        // A record from a genome always has its place: the VCF record's own position. The
        // columns follow the header whatever the record holds.
        std::string snpPosition;
        if (genome_ && r.location) {
            snpPosition = tsvText(r.location->chrom) + '\t' + std::to_string(r.location->position);
        } else if (d.status != DesignStatus::Refused && !r.skipped) {
            // Without a genome location the position comes from the design, and it stays empty for
            // a refused or skipped record.
            snpPosition = std::to_string(d.snp.position);
        }
        // The added tab leaves the chrom column empty: "57" becomes a tab and "57", and an empty
        // position becomes a lone tab, so two columns are filled either way.
        if (genome_ && !r.location) {
            snpPosition.insert(0, 1, '\t'); // no contig
        }
        // This branch writes tabs by count instead of by value, and must end up with as many
        // columns as the header.
        if (r.skipped || d.sets.empty()) {
            out += name;
            out += '\t';
            // The literal is wrapped in a string_view so that both arms of the conditional have a
            // common type. A skip takes precedence over the design's status.
            out += r.skipped ? std::string_view("skipped") : statusName(d.status);
            // rank, 20 primer columns, 10 product columns: all empty.
            out.append(1 + 20 + 10, '\t');
            // The 31 tabs just added each opened one empty field, from rank to ta_difference; this
            // one opens the position.
            out += '\t';
            out += snpPosition;
            if (genome_) {
                out += '\t'; // no set, no variants under its primers
            }
            out.append(assayColumns.size(), '\t'); // no set, no assay checks
            if (specificity_) {
                out.append(specificityColumns.size(), '\t'); // nor a specificity
            }
            if (benchFlags_) {
                out += "\t\t"; // nor bench flags
            }
            if (orientations_) {
                out += '\t';
            }
            if (populationMask_) {
                out += '\t';
                out += maskedVariantsField(r.maskedVariants);
            }
            out += '\t';
            std::string reason = r.skipped ? *r.skipped : reasonText(d);
            // Only a search that found nothing gets the explanation, in brackets after the reason.
            // The text is escaped once it is complete, so the summary is covered as well.
            if (!r.skipped && d.status == DesignStatus::NotFound && r.explanation) {
                reason += " (" + explainSummary(*r.explanation) + ")";
            }
            out += tsvText(reason);
            out += '\n';
            return out;
        }
        // Name, status and position are repeated on each set's line, so every line can be read by
        // itself.
        for (const DesignedSet& set : d.sets) {
            out += name;
            out += '\t';
            out += statusName(d.status);
            out += '\t';
            out += std::to_string(set.rank);
            for (const RoleName& role : roleNames) {
                const DesignedPrimer& p = set.primer(role.role);
                // The order must be that of the header's inner list: sequence, length, tm, start,
                // end. Only start and end pass through placed() with the record.
                for (const std::string& field :
                     {upperCase(p.sequence), std::to_string(p.length), numberField(p.tm),
                      std::to_string(placed(r, p.start)), std::to_string(placed(r, p.end))}) {
                    out += '\t';
                    out += field;
                }
            }
            // Ten product fields and then the position. For genome input the position text already
            // holds a tab between contig and number, so this one element fills two columns.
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
                out += variantsField(variantsUnderPrimers(r, set));
            }
            for (const std::string& field : assayFields(set)) {
                out += '\t';
                out += field;
            }
            if (specificity_) {
                for (const std::string& field : specificityFields(set)) {
                    out += '\t';
                    out += field;
                }
            }
            if (benchFlags_) {
                out += '\t';
                // An empty count means the set carries no bench checks; when it has some, the
                // stored count is written even if it is 0.
                out += set.benchFlags.empty() ? std::string() : std::to_string(set.benchFlagCount);
                out += '\t';
                out += tsvText(benchFlagsField(set));
            }
            if (orientations_) {
                out += set.swapped ? "\tswapped" : "\tstandard";
            }
            if (populationMask_) {
                out += '\t';
                // The value belongs to the record, so all its sets show the same one.
                out += maskedVariantsField(r.maskedVariants);
            }
            // A designed set has no reason to give, but the tab keeps the last column present.
            out += "\t\n";
        }
        return out;
    }

private:
    bool genome_;
    // The conditions and provenance are held as copies, so the writer does not depend on the
    // caller's objects after construction.
    std::optional<RunConditions> conditions_;
    std::optional<RunProvenance> provenance_;
    // These flags are set once and both methods are const, so the columns cannot change between
    // the header and a later record.
    bool specificity_;
    bool benchFlags_;
    bool orientations_;
    bool populationMask_;
};

} // namespace

std::unique_ptr<RecordWriter> makeTsvWriter(InputKind kind,
                                            const std::optional<RunConditions>& conditions,
                                            const std::optional<RunProvenance>& provenance) {
    return std::make_unique<TsvWriter>(kind, conditions, provenance);
}

} // namespace zelnor::formats
