#include "design/assay/assay_checks.h"

#include "design/core/bases.h"
#include "design/structure/primer_set_structure.h"
#include "design/structure/secondary_structure.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zelnor {

namespace {

StructureFigure figureOf(const CheckedStructure& checked) {
    return {checked.structure.dg, checked.structure.tm, checked.structure.found, checked.flagged};
}

// The top strand of the flanks with one allele at the SNP, and where its first letter
// sits in the record.
struct TopStrand {
    std::string bases;
    std::size_t firstLetter = 0; // letter position of bases[0]

    // The template site of a primer: the stretch it pairs with, written in the primer's
    // sense (the reverse complement for a reverse primer). Empty when the interval does
    // not lie on the flanks (a malformed record).
    std::string siteOf(const DesignedPrimer& primer) const {
        if (primer.start < firstLetter || primer.end < primer.start ||
            primer.end - firstLetter >= bases.size()) {
            return {};
        }
        const std::string_view stretch = std::string_view(bases).substr(
            primer.start - firstLetter, primer.end - primer.start + 1);
        return primer.strand == Strand::Forward ? std::string(stretch) : reverseComplement(stretch);
    }
};

TopStrand topStrand(const SnpFlanks& flanks, std::size_t snpPosition, char allele) {
    TopStrand top;
    top.bases = flanks.leftFlank;
    top.bases += lowerBase(allele);
    top.bases += flanks.rightFlank;
    top.firstLetter = snpPosition - flanks.leftFlank.size();
    return top;
}

// Template duplex Tms, once per primer text and site.
class TemplateTms {
public:
    explicit TemplateTms(const StructureModel& model) : model_(model) {}

    std::optional<double> operator()(const std::string& primer, const std::string& site) {
        if (site.size() != primer.size()) {
            return std::nullopt;
        }
        auto found = known_.find({primer, site});
        if (found == known_.end()) {
            const Structure duplex = model_.templateDuplex(primer, site);
            found = known_
                        .emplace(std::make_pair(primer, site),
                                 duplex.found ? std::optional<double>(duplex.tm) : std::nullopt)
                        .first;
        }
        return found->second;
    }

private:
    const StructureModel& model_;
    std::map<std::pair<std::string, std::string>, std::optional<double>> known_;
};

// The structure check of a set in a buffer with Mg2+: each dimer at the concentration of
// its primers (cip for the inner, cop for the outer ones; the mean of the two for a pair of
// an inner and an outer primer), hairpins (one strand, no concentration term: the same at
// any concentration) from the checker of the design. texts in PrimerRole order, so that 1
// and 2 are the inner primers.
class ConcentrationChecker {
public:
    ConcentrationChecker(const StructureConditions& conditions, const StructureThresholds& limits,
                         double innerNanoMolar, double outerNanoMolar, StructureChecker& folds)
        : thresholds_(limits), folds_(folds), inner_(at(conditions, innerNanoMolar), limits),
          outer_(at(conditions, outerNanoMolar), limits),
          mixed_(at(conditions, (innerNanoMolar + outerNanoMolar) / 2.0), limits) {}

    PrimerSetStructure check(const std::array<std::string_view, setPrimerCount>& texts) {
        const auto isInner = [](int k) { return k == 1 || k == 2; };
        const auto text = [&](int k) { return texts[static_cast<std::size_t>(k)]; };
        return judgeSetStructures(
            thresholds_, [&](int k) { return folds_.hairpinOf(text(k)); },
            [&](int x, int y) {
                StructureChecker& checker = isInner(x) && isInner(y)     ? inner_
                                            : !isInner(x) && !isInner(y) ? outer_
                                                                         : mixed_;
                return checker.dimersOf(text(x), text(y));
            });
    }

private:
    static StructureConditions at(StructureConditions conditions, double nanoMolar) {
        conditions.dnaNanoMolar = nanoMolar;
        return conditions;
    }
    StructureThresholds thresholds_;
    StructureChecker& folds_;
    StructureChecker inner_;
    StructureChecker outer_;
    StructureChecker mixed_;
};

char otherAllele(const DesignedSnp& snp, char allele) {
    const char upper = upperBase(allele);
    return snp.alleles[0] == upper ? snp.alleles[1] : snp.alleles[0];
}

} // namespace

StructureConditions assayConditions(const DesignParameters& parameters,
                                    const DesignOptions& options) {
    StructureConditions conditions;
    conditions.monovalentMilliMolar = parameters.cmc;
    conditions.divalentMilliMolar = options.divalentMilliMolar;
    conditions.dntpMilliMolar = options.dntpMilliMolar;
    return conditions;
}

namespace {

StructureChecker checkerFor(const DesignParameters& parameters, const DesignOptions& options) {
    StructureThresholds thresholds;
    thresholds.dimerDg = options.structureLimits.dimerDg;
    thresholds.endDimerDg = options.structureLimits.endDimerDg;
    thresholds.hairpinDg = options.structureLimits.hairpinDg;
    return StructureChecker(assayConditions(parameters, options), thresholds);
}

} // namespace

StructureChecker assayChecker(const Design& design, const DesignOptions& options) {
    return checkerFor(design.parameters, options);
}

class AssayStructureChecker::AtPrimerConcentrations {
public:
    AtPrimerConcentrations(const DesignParameters& parameters, StructureChecker& folds)
        : checker(folds.conditions(), folds.thresholds(), parameters.cip, parameters.cop, folds) {}
    ConcentrationChecker checker;
};

AssayStructureChecker::AssayStructureChecker(const DesignParameters& parameters,
                                             const DesignOptions& options)
    : folds_(checkerFor(parameters, options)) {
    // With Mg2+ the buffer is the bench's own: the dimers at the primers' concentrations.
    if (options.divalentMilliMolar > 0.0) {
        atPrimerConcentrations_ = std::make_unique<AtPrimerConcentrations>(parameters, folds_);
    }
}

AssayStructureChecker::~AssayStructureChecker() = default;

PrimerSetStructure
AssayStructureChecker::check(const std::array<std::string_view, setPrimerCount>& texts) {
    return atPrimerConcentrations_ ? atPrimerConcentrations_->checker.check(texts)
                                   : folds_.check(texts);
}

void AssayChecks(Design& design, const SnpFlanks& flanks, const DesignOptions& options) {
    if (design.status != DesignStatus::Designed) {
        return;
    }
    StructureChecker checker = assayChecker(design, options);
    AssayChecks(design, flanks, options, checker);
}

const StructureModel& TemplateModels::at(const StructureConditions& conditions) {
    const auto same = [&](const StructureConditions& c) {
        return c.monovalentMilliMolar == conditions.monovalentMilliMolar &&
               c.divalentMilliMolar == conditions.divalentMilliMolar &&
               c.dntpMilliMolar == conditions.dntpMilliMolar &&
               c.dnaNanoMolar == conditions.dnaNanoMolar &&
               c.temperatureC == conditions.temperatureC;
    };
    for (const auto& [made, model] : models_) {
        if (same(made)) {
            return model;
        }
    }
    if (models_.size() >= kept) {
        models_.clear();
    }
    models_.emplace_back(conditions, StructureModel(conditions));
    return models_.back().second;
}

void AssayChecks(Design& design, const SnpFlanks& flanks, const DesignOptions& options,
                 StructureChecker& checker) {
    TemplateModels models;
    AssayChecks(design, flanks, options, checker, models);
}

void AssayChecks(Design& design, const SnpFlanks& flanks, const DesignOptions& options,
                 StructureChecker& checker, TemplateModels& models) {
    if (design.status != DesignStatus::Designed) {
        return;
    }
    const StructureConditions& conditions = checker.conditions();
    const StructureThresholds& thresholds = checker.thresholds();
    // With Mg2+ the buffer is the bench's own: the dimers at the primers' concentrations.
    std::optional<ConcentrationChecker> atPrimerConcentrations;
    if (options.divalentMilliMolar > 0.0) {
        atPrimerConcentrations.emplace(conditions, thresholds, design.parameters.cip,
                                       design.parameters.cop, checker);
    }

    StructureConditions innerConditions = conditions;
    innerConditions.dnaNanoMolar = design.parameters.cip;
    StructureConditions outerConditions = conditions;
    outerConditions.dnaNanoMolar = design.parameters.cop;
    // Both looked up before either is used: a new entry may move the list's models.
    const StructureModel innerModel = models.at(innerConditions);
    const StructureModel outerModel = models.at(outerConditions);
    TemplateTms innerTms(innerModel);
    TemplateTms outerTms(outerModel);

    const std::size_t snp = design.snp.position;
    const std::array<TopStrand, 2> tops{topStrand(flanks, snp, design.snp.alleles[0]),
                                        topStrand(flanks, snp, design.snp.alleles[1])};
    const auto topWith = [&](char allele) -> const TopStrand& {
        return lowerBase(design.snp.alleles[1]) == lowerBase(allele) ? tops[1] : tops[0];
    };
    int flaggedSets = 0;
    for (DesignedSet& set : design.sets) {
        // The alignment tables grow with the product of the lengths: primers longer than
        // the check accepts (only far-out length boxes give them) keep no structure
        // figures and no template Tm, rather than end the run.
        if (std::any_of(set.primers.begin(), set.primers.end(), [](const DesignedPrimer& primer) {
                return primer.sequence.size() > maxStructureLength;
            })) {
            continue;
        }
        std::array<std::string_view, setPrimerCount> texts;
        for (std::size_t k = 0; k < primerRoleCount; ++k) {
            texts[k] = set.primers[k].sequence;
        }
        // In PrimerRole order, so that the pairs come out in that order too.
        const PrimerSetStructure checked =
            atPrimerConcentrations ? atPrimerConcentrations->check(texts) : checker.check(texts);
        SetStructure structure;
        for (std::size_t k = 0; k < primerRoleCount; ++k) {
            const auto role = static_cast<PrimerRole>(k);
            structure.hairpins[k] = {role, figureOf(checked.hairpins[k])};
            structure.selfDimers[k] = {role, role, figureOf(checked.selfDimers[k].dimer)};
            structure.endDimers[k] = {role, role, figureOf(checked.selfDimers[k].endDimer)};
        }
        for (std::size_t k = 0; k < checked.crossDimers.size(); ++k) {
            const PairStructures& pair = checked.crossDimers[k];
            const auto first = static_cast<PrimerRole>(pair.first);
            const auto second = static_cast<PrimerRole>(pair.second);
            structure.crossDimers[k] = {first, second, figureOf(pair.dimer)};
            structure.endDimers[primerRoleCount + k] = {first, second, figureOf(pair.endDimer)};
        }
        structure.flagCount = checked.flagCount();
        flaggedSets += structure.flagCount > 0 ? 1 : 0;
        set.structure = structure;

        for (std::size_t k = 0; k < primerRoleCount; ++k) {
            DesignedPrimer& primer = set.primers[k];
            const auto role = static_cast<PrimerRole>(k);
            const bool inner = role == PrimerRole::InnerForward || role == PrimerRole::InnerReverse;
            TemplateTms& tms = inner ? innerTms : outerTms;
            // Outer primers lie clear of the SNP: either allele gives their site.
            const char allele = inner ? primer.allele : design.snp.alleles[0];
            primer.templateTm = tms(primer.sequence, topWith(allele).siteOf(primer));
            if (inner) {
                primer.templateTmOtherAllele =
                    tms(primer.sequence, topWith(otherAllele(design.snp, allele)).siteOf(primer));
            }
        }
    }
    design.flaggedSets = flaggedSets;
}

} // namespace zelnor
