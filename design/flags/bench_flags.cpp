/*
 * Checks each set of a finished design against practical limits and stores the outcome in the set.
 * The four primers are tested one by one for hairpins, base runs, G/C at the 3' end and, for outer
 * primers, template Tm; then the two products are compared for band separation. Checks that pass
 * are recorded too, with their value and threshold. Hairpin Tm values are read from the set's
 * structure, so that must be filled in beforehand or the check has no value and stays unflagged.
 */
#include "design/flags/bench_flags.h"

#include "design/core/bases.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace zelnor {

namespace {

constexpr int endBases = 5;

// G or C, in either case.
bool isGcEitherCase(char c) {
    const char lower = lowerBase(c);
    return lower == 'g' || lower == 'c';
}

BenchFlag flag(std::string name, std::optional<PrimerRole> primer, std::optional<double> value,
               double threshold, bool flagged) {
    BenchFlag f;
    f.name = std::move(name);
    f.primer = primer;
    f.value = value;
    f.threshold = threshold;
    f.flagged = flagged;
    return f;
}

} // namespace

// The first letter starts a run of 1 because no base equals the initial '\0'. Case is ignored, so
// "gAAaT" gives 3; an empty primer gives 0.
int longestRun(std::string_view primer) {
    int longest = 0;
    int run = 0;
    char previous = '\0';
    for (const char c : primer) {
        const char lower = lowerBase(c);
        run = lower == previous ? run + 1 : 1;
        previous = lower;
        longest = std::max(longest, run);
    }
    return longest;
}

int threePrimeGc(std::string_view primer) {
    // The size test keeps the unsigned subtraction from wrapping on short primers, which are then
    // counted whole. "ACGTGCCA" starts at index 3 and counts TGCCA, giving 3.
    const std::size_t from = primer.size() > endBases ? primer.size() - endBases : 0;
    return static_cast<int>(std::count_if(primer.begin() + static_cast<std::ptrdiff_t>(from),
                                          primer.end(), isGcEitherCase));
}

// Sizes 300 and 280 differ by 20/300, about 0.067, which gives 3.0. Zero means that no tier fits,
// and the caller then leaves the percentage unset.
double separatingAgarose(int first, int second) {
    const int larger = std::max(first, second);
    if (larger <= 0) {
        return 0.0;
    }
    const double apart = static_cast<double>(std::abs(first - second)) / larger;
    if (apart >= 0.10) {
        return 2.0;
    }
    if (apart >= 0.05) {
        return 3.0;
    }
    if (apart >= 0.025) {
        return 4.0;
    }
    return 0.0;
}

void BenchFlags(Design& design, const StructureConditions& conditions, const BenchLimits& limits) {
    if (design.status != DesignStatus::Designed) {
        return;
    }
    // Built only after the status test, so a design without sets costs no checker.
    StructureChecker folds(conditions);
    BenchFlags(design, limits, folds);
}

void BenchFlags(Design& design, const BenchLimits& limits, StructureChecker& folds) {
    if (design.status != DesignStatus::Designed) {
        return;
    }
    for (DesignedSet& set : design.sets) {
        std::vector<BenchFlag> flags;
        // The lower annealing temperature of the two products serves as the reference for the
        // whole set.
        const double ta =
            std::min(set.forwardProduct.annealingTemp, set.reverseProduct.annealingTemp);
        for (std::size_t k = 0; k < primerRoleCount; ++k) {
            const DesignedPrimer& primer = set.primers[k];
            const auto role = static_cast<PrimerRole>(k);
            // Primers above maxStructureLength are not folded and get a default Structure.
            const Structure end = primer.sequence.size() <= maxStructureLength
                                      ? folds.endHairpinOf(primer.sequence)
                                      : Structure{};
            // A lower dg is a more stable hairpin, so only values strictly below the limit are
            // flagged.
            flags.push_back(flag("end_hairpin", role,
                                 end.found ? std::optional<double>(end.dg) : std::nullopt,
                                 limits.endHairpinDg, end.found && end.dg < limits.endHairpinDg));
            std::optional<double> hairpinTm;
            if (set.structure && set.structure->hairpins[k].figure.found) {
                hairpinTm = set.structure->hairpins[k].figure.tm;
            }
            // With ta 60 and a margin of 5, a hairpin melting at 55 or above is flagged.
            const double nearTa = ta - limits.hairpinTaMargin;
            flags.push_back(flag("hairpin_near_ta", role, hairpinTm, nearTa,
                                 hairpinTm && *hairpinTm >= nearTa));
            const int run = longestRun(primer.sequence);
            flags.push_back(flag("homopolymer", role, run, limits.homopolymerRun,
                                 run >= limits.homopolymerRun));
            const int gc = threePrimeGc(primer.sequence);
            flags.push_back(flag("end_gc", role, gc, limits.endGc, gc > limits.endGc));
            if (role == PrimerRole::OuterForward || role == PrimerRole::OuterReverse) {
                const double weak = ta - limits.outerTemplateTmMargin;
                flags.push_back(flag("outer_template_tm", role, primer.templateTm, weak,
                                     primer.templateTm && *primer.templateTm < weak));
            }
        }
        const int a = set.forwardProduct.size;
        const int b = set.reverseProduct.size;
        const int larger = std::max(a, b);
        // The stricter of the two limits applies: with 20 bases and a fraction of 0.1, a larger
        // product of 300 needs 30 apart, one of 150 needs 20.
        const double needed = std::max(static_cast<double>(limits.bandSeparationBases),
                                       limits.bandSeparationFraction * larger);
        const int apart = std::abs(a - b);
        BenchFlag bands = flag("band_separation", std::nullopt, apart, needed, apart < needed);
        const double agarose = separatingAgarose(a, b);
        if (agarose > 0.0) {
            bands.agarosePercent = agarose;
        }
        flags.push_back(std::move(bands));
        // The count has to be taken before the vector is moved into the set.
        set.benchFlagCount = static_cast<int>(std::count_if(
            flags.begin(), flags.end(), [](const BenchFlag& f) { return f.flagged; }));
        set.benchFlags = std::move(flags);
    }
}

} // namespace zelnor
