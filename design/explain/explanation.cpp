#include "design/explain/explanation.h"

#include "design/core/parameter_table.h"
#include "design/explain/funnel_tables.h"
#include "design/input/parameter_checks.h"
#include "design/pipeline/pipeline.h"
#include "design/select/primer_set_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zelnor {

namespace {

// The pair search lists every step of both knobs; a knob with more steps than this (a
// ratio or dtm far outside its usual range) is left out of it.
constexpr long long maxPairSteps = 100000;

// The 16-bit range of the boxes that the checks round to whole numbers.
constexpr long long lowest16 = std::numeric_limits<std::int16_t>::min();
constexpr long long highest16 = std::numeric_limits<std::int16_t>::max();

// One window box as the search moves it: along a grid of whole numbers (whole-number
// boxes) or tenths (the others), in the one direction that widens what passes.
struct Knob {
    const ParameterInfo* info = nullptr;
    int direction = 0;    // -1: a lower value widens the window, +1: a higher one
    double present = 0.0; // the value the run used
    double width = 0.0;   // the present window's width, at least one step
    long long first = 0;  // grid index of the first value beyond the present one
    long long steps = 0;  // grid values from `first` to the bound, inclusive (0: none)
    // The length boxes change which outer candidates are listed (the list's end depends
    // on the longest length), so each of their few values is tried in turn.
    bool tryEach = false;

    bool whole() const { return info->wholeNumber; }
    long long index(long long step) const { return first + direction * (step - 1); }
};

// Grid index k as box text: k itself, or k tenths ("48.5", "48", "-0.5").
std::string gridText(const Knob& knob, long long k) {
    if (knob.whole()) {
        return std::to_string(k);
    }
    const long long magnitude = std::llabs(k);
    std::string text = k < 0 ? "-" : "";
    text += std::to_string(magnitude / 10);
    if (magnitude % 10 != 0) {
        text += "." + std::to_string(magnitude % 10);
    }
    return text;
}

// The value the checks read from grid index k.
double gridValue(const Knob& knob, long long k) {
    return knob.whole() ? static_cast<double>(k) : readNumber(gridText(knob, k)).value_or(0.0);
}

// The first grid index strictly beyond `value` in the knob's direction.
long long firstBeyond(const Knob& knob, double value) {
    if (knob.whole()) {
        return static_cast<long long>(value) + knob.direction; // the value is whole already
    }
    long long k = static_cast<long long>(std::floor(value * 10.0)) - 2 * knob.direction;
    while (knob.direction > 0 ? !(gridValue(knob, k) > value) : !(gridValue(knob, k) < value)) {
        k += knob.direction;
    }
    return k;
}

// The first grid index at or beyond `value` in the knob's direction.
long long firstAtOrBeyond(const Knob& knob, double value) {
    long long k = static_cast<long long>(std::floor(value * 10.0)) - 2 * knob.direction;
    while (knob.direction > 0 ? gridValue(knob, k) < value : gridValue(knob, k) > value) {
        k += knob.direction;
    }
    return k;
}

double presentValue(const DesignParameters& p, std::string_view name) {
    if (name == "minfragsize")
        return p.minfragsize;
    if (name == "maxfragsize")
        return p.maxfragsize;
    if (name == "minfracratio")
        return p.minfracratio;
    if (name == "maxfracratio")
        return p.maxfracratio;
    if (name == "minantemp")
        return p.minantemp;
    if (name == "maxantmep")
        return p.maxantmep;
    if (name == "mintm")
        return p.mintm;
    if (name == "maxtm")
        return p.maxtm;
    if (name == "minpl")
        return p.minpl;
    if (name == "maxpl")
        return p.maxpl;
    return p.dtm;
}

// The present window of a box: its pair's max - min, dtm's own value.
double presentWidth(const DesignParameters& p, std::string_view name) {
    if (name == "minfragsize" || name == "maxfragsize")
        return p.maxfragsize - p.minfragsize;
    if (name == "minfracratio" || name == "maxfracratio")
        return p.maxfracratio - p.minfracratio;
    if (name == "minantemp" || name == "maxantmep")
        return p.maxantmep - p.minantemp;
    if (name == "mintm" || name == "maxtm")
        return p.maxtm - p.mintm;
    if (name == "minpl" || name == "maxpl")
        return p.maxpl - p.minpl;
    return std::fabs(p.dtm);
}

// Every knob with its range: from the present value to the value beyond which the box no
// longer filters anything (read off the funnel's ranges and the input's length), held to
// the box's valid range and the pair rules of the checks.
std::vector<Knob> makeKnobs(const PreparedDesign& prepared, const FunnelRanges& ranges) {
    const DesignParameters& p = prepared.parameters;
    const long long before = static_cast<long long>(prepared.scan.snpSite.letterPos) - 1;
    const long long after = static_cast<long long>(prepared.scan.letterCount) -
                            static_cast<long long>(prepared.scan.snpSite.letterPos);
    // A Tm or temperature that is not finite gives no grid to walk.
    const bool primerRange = ranges.anyPrimer && std::isfinite(ranges.lowestPrimerTm) &&
                             std::isfinite(ranges.highestPrimerTm);
    const bool annealingRange = ranges.anyProduct && std::isfinite(ranges.lowestAnnealingTemp) &&
                                std::isfinite(ranges.highestAnnealingTemp);
    std::vector<Knob> knobs;
    for (const std::string_view name : relaxableParameters) {
        Knob knob;
        knob.info = findParameter(name);
        knob.direction = name.substr(0, 3) == "min" ? -1 : +1;
        knob.present = presentValue(p, name);
        knob.width = std::max(presentWidth(p, name), knob.whole() ? 1.0 : 0.1);
        // Where the walk starts. Beyond some value a box lets nothing pass whatever its
        // exact value: a minimum ratio at or above the largest size ratio, a maximum ratio
        // of 1 or less (the larger size over the smaller is at least 1), a negative dtm. The
        // walk starts there, so that a box typed far out is still walked back in few steps.
        double start = knob.present;
        if (name == "minfracratio" && ranges.anyWindowProduct) {
            start = std::min(start, static_cast<double>(ranges.largestWindowSize) /
                                        static_cast<double>(ranges.smallestWindowSize));
        } else if (name == "maxfracratio") {
            start = std::max(start, 1.0);
        } else if (name == "dtm") {
            start = std::max(start, -1.0);
        }
        // Ratios and dtm have no bound of their own; far outside any product's range a grid
        // walk makes no sense (and would not fit the step counts).
        if (!knob.whole() && !(std::fabs(start) < 1e12)) {
            knobs.push_back(knob);
            continue;
        }
        knob.first = firstBeyond(knob, start);
        knob.tryEach = name == "minpl" || name == "maxpl";
        // The last grid index worth trying, or nothing when the box cannot widen anything.
        std::optional<long long> last;
        if (name == "minfragsize") {
            last = static_cast<long long>(knob.info->lowest);
        } else if (name == "maxfragsize") {
            // Flanks end with the input; a product is at most a flank plus a primer long.
            last = std::min(highest16, std::max(before, after) + p.maxpl);
        } else if (name == "minfracratio") {
            last = 9; // 0.9: below 1 the ratio (larger over smaller) always passes
        } else if (name == "maxfracratio") {
            if (ranges.anyWindowProduct) {
                const double largest = static_cast<double>(ranges.largestWindowSize) /
                                       static_cast<double>(ranges.smallestWindowSize);
                last = firstBeyond(knob, largest);
            }
        } else if (name == "minantemp" && annealingRange) {
            last = std::max(lowest16 * 10, firstAtOrBeyond(knob, ranges.lowestAnnealingTemp));
        } else if (name == "maxantmep" && annealingRange) {
            last = std::min(highest16 * 10, firstAtOrBeyond(knob, ranges.highestAnnealingTemp));
        } else if (name == "mintm" && primerRange) {
            last = std::max(lowest16 * 10, firstAtOrBeyond(knob, ranges.lowestPrimerTm));
        } else if (name == "maxtm" && primerRange) {
            last = std::min(highest16 * 10, firstAtOrBeyond(knob, ranges.highestPrimerTm));
        } else if (name == "minpl") {
            // At most 20 bases between the two lengths.
            last = std::max(static_cast<long long>(knob.info->lowest), p.maxpl - 20LL);
        } else if (name == "maxpl") {
            last = std::min(highest16, p.minpl + 20LL);
        } else if (name == "dtm" && primerRange) {
            last = firstAtOrBeyond(knob, ranges.highestPrimerTm - ranges.lowestPrimerTm);
        }
        if (last) {
            knob.steps = std::max(0LL, knob.direction * (*last - knob.first) + 1);
        }
        knobs.push_back(knob);
    }
    return knobs;
}

// The grid of a knob joined with the grid the same box has in a run where more candidates
// pass: from the value nearer the present one to the bound farther away. The present value
// and window stay those of the run as given, so relative changes are measured alike.
Knob widest(const Knob& knob, const Knob& relaxed) {
    if (relaxed.steps <= 0) {
        return knob;
    }
    Knob out = knob;
    if (knob.steps <= 0) {
        out.first = relaxed.first;
        out.steps = relaxed.steps;
        return out;
    }
    const long long d = knob.direction;
    const long long lastKnob = knob.index(knob.steps);
    const long long lastRelaxed = relaxed.index(relaxed.steps);
    out.first = d > 0 ? std::min(knob.first, relaxed.first) : std::max(knob.first, relaxed.first);
    const long long last =
        d > 0 ? std::max(lastKnob, lastRelaxed) : std::min(lastKnob, lastRelaxed);
    out.steps = d * (last - out.first) + 1;
    return out;
}

// The funnel of a run as the request has it: under both orientations the two orientations'
// funnels combined, each kept too. `tables` are the window's orientation's.
struct RunFunnel {
    Funnel funnel;
    std::vector<Funnel> orientations;
};
RunFunnel runFunnel(std::string_view source, const PreparedDesign& tables,
                    const DesignRequest& request) {
    RunFunnel out;
    out.funnel = designFunnel(tables);
    if (!request.options().bothOrientations) {
        return out;
    }
    auto other = primerTables(source, request, true);
    if (const auto* swapped = std::get_if<PreparedDesign>(&other)) {
        out.orientations = {out.funnel, designFunnel(*swapped)};
        out.funnel =
            combinedFunnel(out.orientations[0], out.orientations[1], tables.parameters.nop);
    }
    return out;
}

// The knobs of the run with `moved` at its bound. A box's grid is read off the candidates
// of the run as given (the primers' Tm range, the products' annealing range, the sizes in
// the windows); with another box moved, more candidates may pass and the grid reach
// farther, or a grid exist where the run as given had no candidate to read one from.
std::vector<Knob> knobsWith(const Knob& moved, std::string_view source,
                            const DesignRequest& request) {
    ParameterTexts relaxed = request.texts();
    relaxed.*moved.info->text = gridText(moved, moved.index(moved.steps));
    auto prepared = primerTables(source, checkRequest(relaxed, request.options()));
    if (std::holds_alternative<Warning>(prepared)) {
        return {};
    }
    const PreparedDesign& tables = std::get<PreparedDesign>(prepared);
    return makeKnobs(
        tables, runFunnel(source, tables, checkRequest(relaxed, request.options())).funnel.ranges);
}

// The options of a design run whose sets are only counted. The structure check and the
// template Tms change no count, so they are left out (most of a checked run's time); so
// is the order by structure, unless --distinct thins the sets, where the order decides
// which near duplicates are kept.
DesignOptions countingOptions(const DesignOptions& options) {
    DesignOptions counting = options;
    counting.checkStructure = false;
    // Whether a record is designed does not depend on it (a record with no set without a
    // flag reports its flagged sets), and it costs a structure check per set.
    counting.avoidFlags = false;
    if (!counting.distinct) {
        counting.ranking = SetRanking::Ta;
    }
    return counting;
}

// Design runs at changed box texts, counted. The texts as given keep the request's check;
// changed ones are checked for their run.
class Trials {
public:
    Trials(std::string_view source, const DesignRequest& request)
        : source_(source), request_(request.withOptions(countingOptions(request.options()))) {}

    // The sets the design reports with each knob moved by its step count (0: as given).
    int sets(const std::vector<std::pair<const Knob*, long long>>& moves) {
        ParameterTexts texts = request_.texts();
        bool changed = false;
        for (const auto& [knob, step] : moves) {
            if (step > 0) {
                texts.*knob->info->text = gridText(*knob, knob->index(step));
                changed = true;
            }
        }
        ++runs_;
        // Without --distinct the count does not depend on which sets the search keeps (no
        // check or order of the counting run drops any), so the search may stop at nop.
        SetSearchFunction search = &PrimerSetCount;
        if (request_.options().distinct) {
            search = &PrimerSetSearch;
        }
        const Design design = changed ? runDesign(source_, checkRequest(texts, request_.options()),
                                                  workspace_, search)
                                      : runDesign(source_, request_, workspace_, search);
        return design.status == DesignStatus::Designed ? static_cast<int>(design.sets.size()) : 0;
    }

    int runs() const { return runs_; }
    const ParameterTexts& texts() const { return request_.texts(); }

private:
    std::string_view source_;
    DesignRequest request_;
    DesignWorkspace workspace_;
    int runs_ = 0;
};

ParameterChange changeOf(const Knob& knob, long long step, const ParameterTexts& texts) {
    ParameterChange change;
    change.parameter = std::string(knob.info->name);
    change.from = texts.*knob.info->text;
    change.to = gridText(knob, knob.index(step));
    change.relativeChange =
        std::fabs(gridValue(knob, knob.index(step)) - knob.present) / knob.width;
    return change;
}

// The smallest step count in (0, limit] at which `gives` holds, when it holds at `limit`
// (checked by the caller) and never at 0; the sets at that step come back in `sets`.
template <class Gives>
long long smallestStep(long long limit, int limitSets, Gives gives, int& sets) {
    long long failing = 0;
    long long passing = limit;
    sets = limitSets;
    while (passing - failing > 1) {
        const long long middle = failing + (passing - failing) / 2;
        const int found = gives(middle);
        if (found > 0) {
            passing = middle;
            sets = found;
        } else {
            failing = middle;
        }
    }
    return passing;
}

// The most steps of a knob whose relative change stays below `below` (it grows with the
// step count), 0 when even one step does not.
long long stepsBelow(const Knob& knob, const ParameterTexts& texts, double below) {
    long long low = 0;
    long long high = knob.steps;
    while (low < high) {
        const long long middle = low + (high - low + 1) / 2;
        if (changeOf(knob, middle, texts).relativeChange < below) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

// The smallest change of one knob alone, or nothing; with `below`, only a change whose
// relative change lies below it (one that would come first).
std::optional<Suggestion> singleChange(const Knob& knob, Trials& trials,
                                       double below = std::numeric_limits<double>::infinity()) {
    const long long limit = below < std::numeric_limits<double>::infinity()
                                ? stepsBelow(knob, trials.texts(), below)
                                : knob.steps;
    if (limit <= 0) {
        return std::nullopt;
    }
    const auto gives = [&](long long step) { return trials.sets({{&knob, step}}); };
    long long step = 0;
    int sets = 0;
    if (knob.tryEach) {
        for (long long s = 1; s <= limit && sets == 0; ++s) {
            sets = gives(s);
            step = s;
        }
        if (sets == 0) {
            return std::nullopt;
        }
    } else {
        const int atLimit = gives(limit);
        if (atLimit == 0) {
            return std::nullopt;
        }
        step = smallestStep(limit, atLimit, gives, sets);
    }
    Suggestion suggestion;
    suggestion.changes.push_back(changeOf(knob, step, trials.texts()));
    suggestion.sets = sets;
    suggestion.relativeChange = suggestion.changes.front().relativeChange;
    return suggestion;
}

// The relative changes of a knob's steps 1..steps, ascending.
std::vector<double> relativeSteps(const Knob& knob) {
    std::vector<double> relative;
    relative.reserve(static_cast<std::size_t>(knob.steps));
    for (long long s = 1; s <= knob.steps; ++s) {
        relative.push_back(std::fabs(gridValue(knob, knob.index(s)) - knob.present) / knob.width);
    }
    return relative;
}

// The steps a knob may take within a relative change of t.
long long stepsWithin(const std::vector<double>& relative, double t) {
    return std::upper_bound(relative.begin(), relative.end(), t) - relative.begin();
}

// The best pair of two knobs, none of which helps alone: the smallest t such that moving
// each by at most t of its window gives a set, then each step count lowered as far as it
// goes with the other fixed. Returns nothing when even both at their bounds give none or
// the budget ends first (`complete` is then cleared).
std::optional<Suggestion> pairChange(const Knob& a, const Knob& b, Trials& trials, int budgetEnd,
                                     bool& complete) {
    const auto budgetLeft = [&] { return trials.runs() < budgetEnd; };
    if (!budgetLeft()) {
        complete = false;
        return std::nullopt;
    }
    const auto gives = [&](long long stepA, long long stepB) {
        return trials.sets({{&a, stepA}, {&b, stepB}});
    };
    int sets = gives(a.steps, b.steps);
    if (sets == 0) {
        return std::nullopt;
    }
    const std::vector<double> relativeA = relativeSteps(a);
    const std::vector<double> relativeB = relativeSteps(b);
    std::vector<double> thresholds = relativeA;
    thresholds.insert(thresholds.end(), relativeB.begin(), relativeB.end());
    std::sort(thresholds.begin(), thresholds.end());
    thresholds.erase(std::unique(thresholds.begin(), thresholds.end()), thresholds.end());

    // Smallest threshold index that gives a set (the last one does).
    long long failing = -1;
    long long passing = static_cast<long long>(thresholds.size()) - 1;
    while (passing - failing > 1) {
        if (!budgetLeft()) {
            complete = false;
            return std::nullopt;
        }
        const long long middle = failing + (passing - failing) / 2;
        const double t = thresholds[static_cast<std::size_t>(middle)];
        const int found = gives(stepsWithin(relativeA, t), stepsWithin(relativeB, t));
        if (found > 0) {
            passing = middle;
            sets = found;
        } else {
            failing = middle;
        }
    }
    const double t = thresholds[static_cast<std::size_t>(passing)];
    long long stepA = stepsWithin(relativeA, t);
    long long stepB = stepsWithin(relativeB, t);
    // Each knob alone gives nothing at its bound, so neither step count can reach 0.
    if (stepB > 1) {
        stepB = smallestStep(
            stepB, sets, [&](long long s) { return gives(stepA, s); }, sets);
    }
    if (stepA > 1) {
        stepA = smallestStep(
            stepA, sets, [&](long long s) { return gives(s, stepB); }, sets);
    }
    Suggestion suggestion;
    suggestion.changes.push_back(changeOf(a, stepA, trials.texts()));
    suggestion.changes.push_back(changeOf(b, stepB, trials.texts()));
    suggestion.sets = sets;
    suggestion.relativeChange =
        std::max(suggestion.changes[0].relativeChange, suggestion.changes[1].relativeChange);
    return suggestion;
}

double changeSum(const Suggestion& suggestion) {
    double sum = 0.0;
    for (const ParameterChange& change : suggestion.changes) {
        sum += change.relativeChange;
    }
    return sum;
}

std::string countText(std::uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace

Explanation explainDesign(std::string_view source, const DesignRequest& request,
                          const ExplainOptions& options) {
    Explanation explanation;
    auto prepared = primerTables(source, request);
    if (std::holds_alternative<Warning>(prepared)) {
        return explanation;
    }
    const PreparedDesign& tables = std::get<PreparedDesign>(prepared);
    RunFunnel funnel = runFunnel(source, tables, request);
    explanation.funnel = std::move(funnel.funnel);
    explanation.orientationFunnels = std::move(funnel.orientations);

    Trials trials(source, request);
    const int sets = trials.sets({});
    explanation.status = sets > 0 ? DesignStatus::Designed : DesignStatus::NotFound;
    explanation.sets = static_cast<std::size_t>(sets);
    if (sets > 0) {
        explanation.designRuns = trials.runs();
        return explanation;
    }

    const std::vector<Knob> knobs = makeKnobs(tables, explanation.funnel.ranges);
    // With nop 0 or below no set is ever kept, whatever the windows.
    const bool anySetKept = tables.parameters.nop > 0;
    // With smallestOnly a box is searched only below the smallest change found so far: a
    // tie keeps the earlier box, as the sort below does.
    double smallest = std::numeric_limits<double>::infinity();
    for (const Knob& knob : knobs) {
        std::optional<Suggestion> found;
        if (anySetKept) {
            found = options.smallestOnly ? singleChange(knob, trials, smallest)
                                         : singleChange(knob, trials);
        }
        if (found) {
            smallest = std::min(smallest, found->relativeChange);
            explanation.suggestions.push_back(std::move(*found));
        } else if (!options.smallestOnly) {
            explanation.cannotHelp.emplace_back(knob.info->name);
        }
    }
    std::stable_sort(explanation.suggestions.begin(), explanation.suggestions.end(),
                     [](const Suggestion& x, const Suggestion& y) {
                         return x.relativeChange < y.relativeChange;
                     });

    if (anySetKept && explanation.suggestions.empty()) {
        const int budgetEnd = trials.runs() + options.pairRunBudget;
        // Each box's grid for a pair is that of the run with the other box at its bound
        // joined with its own (a filter the run as given left empty, such as the products
        // before the annealing window, has no grid of its own to offer).
        std::vector<std::vector<Knob>> widened(knobs.size());
        for (std::size_t i = 0; i < knobs.size(); ++i) {
            if (knobs[i].steps > 0) {
                widened[i] = knobsWith(knobs[i], source, request);
            }
        }
        for (std::size_t i = 0; i < knobs.size(); ++i) {
            for (std::size_t j = i + 1; j < knobs.size(); ++j) {
                const Knob a = widened[j].empty() ? knobs[i] : widest(knobs[i], widened[j][i]);
                const Knob b = widened[i].empty() ? knobs[j] : widest(knobs[j], widened[i][j]);
                // Both length boxes at once would break the 20-base span rule.
                if (a.tryEach && b.tryEach) {
                    continue;
                }
                if (a.steps <= 0 || b.steps <= 0) {
                    continue;
                }
                if (a.steps > maxPairSteps || b.steps > maxPairSteps) {
                    explanation.pairSearchComplete = false; // not searched: no claim
                    continue;
                }
                std::optional<Suggestion> found =
                    pairChange(a, b, trials, budgetEnd, explanation.pairSearchComplete);
                if (!found) {
                    continue;
                }
                if (!explanation.pair ||
                    std::pair(found->relativeChange, changeSum(*found)) <
                        std::pair(explanation.pair->relativeChange, changeSum(*explanation.pair))) {
                    explanation.pair = std::move(found);
                }
            }
        }
    }
    explanation.designRuns = trials.runs();
    return explanation;
}

std::string suggestionText(const Suggestion& suggestion) {
    std::string text;
    for (const ParameterChange& change : suggestion.changes) {
        if (!text.empty()) {
            text += " and ";
        }
        text += change.parameter + " " + change.from + " -> " + change.to;
    }
    return text + " gives " + countText(static_cast<std::uint64_t>(suggestion.sets), "set", "sets");
}

std::string explainSummary(const Explanation& explanation) {
    if (explanation.status == DesignStatus::Refused) {
        return {};
    }
    std::string text;
    if (const auto empty = explanation.funnel.firstEmpty()) {
        text = "first empty filter: " + std::string(funnelStageCaption(*empty));
    }
    if (explanation.status == DesignStatus::Designed) {
        return text;
    }
    text += "; ";
    if (!explanation.suggestions.empty()) {
        text += suggestionText(explanation.suggestions.front());
    } else if (explanation.pair) {
        text += suggestionText(*explanation.pair);
    } else if (!explanation.pairSearchComplete) {
        text += "no change of one window box helps; no pair found within the time allowed";
    } else {
        text += "no change of one or two window boxes helps";
    }
    return text;
}

std::string explainText(const Explanation& explanation) {
    if (explanation.status == DesignStatus::Refused) {
        return "The input was refused: nothing to explain.\n";
    }
    // Under both orientations each line gives the run's count and each orientation's.
    const std::vector<Funnel>& each = explanation.orientationFunnels;
    std::string text =
        each.size() == 2 ? "Funnel (both orientations, ranked together):\n" : "Funnel:\n";
    for (const FunnelCount& entry : explanation.funnel.counts) {
        text += "  " + std::string(funnelStageCaption(entry.stage)) + ": " +
                std::to_string(entry.count);
        if (each.size() == 2) {
            text += " (standard " + std::to_string(each[0].count(entry.stage)) + ", swapped " +
                    std::to_string(each[1].count(entry.stage)) + ")";
        }
        text += "\n";
    }
    if (const auto empty = explanation.funnel.firstEmpty()) {
        text += "First empty filter: " + std::string(funnelStageCaption(*empty)) + "\n";
    }
    if (explanation.status == DesignStatus::Designed) {
        return text;
    }
    for (std::size_t k = 0; k < explanation.suggestions.size() && k < shownSuggestions; ++k) {
        text += suggestionText(explanation.suggestions[k]) + "\n";
    }
    if (explanation.suggestions.empty()) {
        if (explanation.pair) {
            text += "No single change helps; " + suggestionText(*explanation.pair) + "\n";
        } else if (!explanation.pairSearchComplete) {
            text += "No single change helps; no pair of changes found within the time allowed\n";
        } else {
            text += "No single change or pair of changes helps\n";
        }
    }
    if (!explanation.cannotHelp.empty()) {
        text += "Cannot help alone:";
        for (const std::string& name : explanation.cannotHelp) {
            text += " " + name;
        }
        text += "\n";
    }
    return text;
}

} // namespace zelnor
