// Why a run found what it found, and when it found nothing, the smallest change of one
// window box (or, failing that, of two) that gives a primer set.
//
// Only asked for on demand: the design path itself never computes any of it.
#pragma once

#include "design/core/design.h"
#include "design/core/design_options.h"
#include "design/core/records.h"
#include "design/core/request.h"
#include "design/explain/funnel.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelnor {

// The window boxes a relaxation may change, in the order of the parameter table. The
// concentrations are lab conditions and nop an output choice: never suggested.
inline constexpr std::string_view relaxableParameters[] = {
    "minfragsize", "maxfragsize", "minfracratio", "maxfracratio", "minantemp", "maxantmep",
    "mintm",       "maxtm",       "minpl",        "maxpl",        "dtm"};

struct ParameterChange {
    std::string parameter; // the box's name
    std::string from;      // the box text as given
    std::string to;        // the suggested box text
    // |to - from| over the width of the box's present window (max - min of its pair; dtm
    // itself for dtm), at least one step of the box.
    double relativeChange = 0.0;
    bool operator==(const ParameterChange&) const = default;
};

struct Suggestion {
    std::vector<ParameterChange> changes; // one, or two for a pair
    int sets = 0;                         // sets the design reports with the change(s)
    double relativeChange = 0.0;          // the largest of the changes'
    bool operator==(const Suggestion&) const = default;
};

struct ExplainOptions {
    // Design runs the search for a pair of changes may spend (a deterministic stand-in
    // for a time limit: a run on a default-size input takes one to three milliseconds).
    int pairRunBudget = 400;
    // Only the smallest single change is wanted (--relax): each box is searched only for
    // changes smaller than the smallest found so far, so suggestions holds that one first
    // (the same first suggestion, the boxes' set counts growing with their change as the
    // search of each box already takes them to) and cannotHelp stays empty.
    bool smallestOnly = false;
};

struct Explanation {
    DesignStatus status = DesignStatus::Refused;
    std::size_t sets = 0; // sets of the run as given
    Funnel funnel;        // empty when the input was refused
    // Under both orientations: the funnel of each, the window's orientation first, then
    // the swapped one; `funnel` is then their combinedFunnel, the run's. Empty otherwise.
    std::vector<Funnel> orientationFunnels;
    // Not found only: every window box one change of which alone gives a set, the smallest
    // change of each, smallest relative change first (ties in parameter table order).
    std::vector<Suggestion> suggestions;
    // Not found only: the boxes no change of which alone gives a set within its valid range.
    std::vector<std::string> cannotHelp;
    // Not found and no single change helps: the best pair of changes found, if any.
    std::optional<Suggestion> pair;
    // false when the pair search ended before it had tried every pair: the run budget ran
    // out, or a box had more grid values than the search lists
    bool pairSearchComplete = true;
    int designRuns = 0; // design runs spent, the first included
    bool operator==(const Explanation&) const = default;
};

// Runs the design as the request asks (its texts and design options, as the run to explain
// had them) and explains its outcome.
Explanation explainDesign(std::string_view source, const DesignRequest& request,
                          const ExplainOptions& options = {});

// How many suggestions are shown to a user (the rest are kept in the record).
inline constexpr std::size_t shownSuggestions = 5;

// One line per funnel stage ("  forward inner primers: 7"), the first empty filter, then
// one line per shown suggestion ("maxfragsize 400 -> 455 gives 3 sets"), the pair, and the
// boxes that cannot help. Lines end in '\n'.
std::string explainText(const Explanation& explanation);

// One line for a reason column: "first empty filter: <stage>; <best suggestion>" (or the
// pair, or that nothing helps). Empty for a refused input.
std::string explainSummary(const Explanation& explanation);

// "maxfragsize 400 -> 455 gives 3 sets"; a pair joins its two changes with " and ".
std::string suggestionText(const Suggestion& suggestion);

} // namespace zelnor
