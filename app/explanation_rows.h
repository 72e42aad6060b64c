// The dialog's rows from an explanation of the design. Header-only: the window library
// takes the explanation as a function, and only the program (and the tests that run the
// real design) link the explanation itself.
#pragma once

#include "app/explanation_dialog.h"
#include "design/zelnor.h"

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

namespace zelnor::app {

inline QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The funnel, the first empty filter, the suggestions shown (or the pair when no single
// change helps) and the boxes that cannot help alone.
inline ExplanationRows explanationRows(const Explanation& explanation) {
    ExplanationRows rows;
    for (const FunnelCount& entry : explanation.funnel.counts) {
        rows.funnel.push_back({qtText(funnelStageCaption(entry.stage)), entry.count});
    }
    if (const auto empty = explanation.funnel.firstEmpty()) {
        rows.firstEmpty = qtText(funnelStageCaption(*empty));
    }
    if (explanation.status != DesignStatus::NotFound) {
        return rows;
    }
    const auto add = [&rows](const Suggestion& suggestion) {
        ExplanationRows::Suggestion row{qtText(suggestionText(suggestion)), {}};
        for (const ParameterChange& change : suggestion.changes) {
            row.changes.push_back({qtText(change.parameter), qtText(change.to)});
        }
        rows.suggestions.push_back(std::move(row));
    };
    for (std::size_t k = 0; k < explanation.suggestions.size() && k < shownSuggestions; ++k) {
        add(explanation.suggestions[k]);
    }
    if (explanation.suggestions.empty()) {
        if (explanation.pair) {
            rows.note = "No single change helps; the best pair of changes:";
            add(*explanation.pair);
        } else if (!explanation.pairSearchComplete) {
            rows.note = "No single change helps; no pair of changes found within the time allowed.";
        } else {
            rows.note = "No change of one or two window boxes gives a primer set.";
        }
    }
    if (!explanation.cannotHelp.empty()) {
        std::string names;
        for (const std::string& name : explanation.cannotHelp) {
            names += (names.empty() ? "" : ", ") + name;
        }
        rows.note +=
            (rows.note.isEmpty() ? "" : " ") + QString("Cannot help alone: ") + qtText(names) + ".";
    }
    return rows;
}

// The explanation as the window calls it.
inline ExplanationRows explainForWindow(std::string_view source, const ParameterTexts& texts) {
    return explanationRows(explainDesign(source, checkRequest(texts)));
}

} // namespace zelnor::app
