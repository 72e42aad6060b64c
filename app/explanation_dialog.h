// "Explain This Result..." in the results box's context menu: a dialog with the funnel of
// the kept run as a small table and each suggested change with an "Apply" button that
// writes the suggested text into its box; the user then presses "Pick Primers" as usual.
// The results box itself keeps its text ("Not found! Please change the input ranges.").
#pragma once

#include "app/design_run.h"
#include "app/snp_form.h"
#include "design/core/design.h"
#include "design/core/records.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelnor::app {

inline constexpr const char* explainEntryText = "Explain This Result...";
inline constexpr const char* applyText = "Apply";

// What the dialog shows, as plain text. The window takes the explanation as a function,
// like the design, so that the window's tests run without it.
struct ExplanationRows {
    struct Stage {
        QString caption;
        std::uint64_t count = 0;
    };
    struct Change {
        QString box;  // the parameter box's name
        QString text; // the text to write into it
    };
    struct Suggestion {
        QString line; // "maxfragsize 400 -> 455 gives 3 sets"
        std::vector<Change> changes;
    };
    std::vector<Stage> funnel;
    QString firstEmpty; // the first filter that leaves nothing, or empty
    std::vector<Suggestion> suggestions;
    QString note; // what else there is to say (the boxes that cannot help), or empty
};

// The explanation of the run of a source text and its box texts.
using ExplainFunction = std::function<ExplanationRows(std::string_view, const ParameterTexts&)>;

// The inputs of the last run that reached the report stage: the run the window's kept
// result comes from.
class RunMemory {
public:
    // `design`, remembering the inputs and the result of every run it makes that is not
    // refused (the runs whose result the window keeps).
    DesignFunction remembering(DesignFunction design);

    struct Run {
        std::string source;
        ParameterTexts texts;
        Design design;
    };
    // The remembered run when it is the one `window` keeps the result of, else nothing.
    const Run* keptRun(const SNPform& window) const;

private:
    std::shared_ptr<std::optional<Run>> last_ = std::make_shared<std::optional<Run>>();
};

class ExplanationDialog : public QDialog {
    Q_OBJECT

public:
    // "Apply" writes into `window`'s boxes.
    ExplanationDialog(const ExplanationRows& rows, SNPform& window);
};

// The menu section (a ResultsMenuSection) with the one entry, disabled while the window
// keeps no result (before any run that reached the report stage).
ResultsMenuSection explanationSection(std::shared_ptr<const RunMemory> memory,
                                      ExplainFunction explain);

} // namespace zelnor::app
