// The one window of the program: the source box, the fifteen parameter boxes, the
// "Pick Primers" button and the results box, each at its fixed place.
#pragma once

#include "design/core/design.h"
#include "design/core/records.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace zelnor::app {

class SNPform;

// The name of the window's one record in pictures, order sheets and exported tables.
inline constexpr const char* windowRecordName = "SNP";

// One feature's entries in the results box's context menu: appended to `menu` (after the
// box's own editing entries) each time the menu opens. `chosenSet` is the primer set the
// user right-clicked on, an index into the kept results' sets (0 when there are none).
using ResultsMenuSection = std::function<void(QMenu& menu, SNPform& window, std::size_t chosenSet)>;

// The TSV of primer sets for a design and a record name (the batch command line's table).
using PrimerSetsTable = std::function<std::string(const Design&, const std::string& name)>;

class SNPform : public QWidget {
    Q_OBJECT

public:
    // The size of the client area at first opening, pixels at 96 dpi.
    static constexpr int clientWidth = 1034;
    static constexpr int clientHeight = 509;

    // The controls at their places with their default texts. The Click of `design` and
    // the results box's assay entries are wired by makeMainWindow (app/main_window.h), so
    // that the window knows neither the run nor its features.
    explicit SNPform(QWidget* parent = nullptr);

    // The texts of the fifteen parameter boxes, exactly as they stand.
    ParameterTexts parameterTexts() const;

    // The result of the last run that reached the report stage (sets found or not), or
    // nothing before the first such run. A Cancel or a warning leaves it as it was.
    const std::optional<Design>& keptResults() const { return kept_; }
    // Keeps `design` as the window's result and says so (resultsKept).
    void keepResults(Design design);
    // The kept result when it holds at least one primer set.
    const Design* designedResults() const;

    // The context menu of the results box: its own editing entries, then every section
    // added here, in order. The assay entries are added by the constructor.
    void addResultsMenuSection(ResultsMenuSection section);
    // The menu for a right-click at `position` (in the box's viewport), a child of the
    // box; the caller deletes it.
    QMenu* createResultsMenu(const QPoint& position);
    // The primer set shown at `position` of the results box: each set's block of the report
    // is sixteen lines.
    std::size_t setAt(const QPoint& position) const;

    // The writer behind "Export Primer Sets (TSV)..."; without one the entry is disabled.
    void setPrimerSetsTable(PrimerSetsTable table) { primerSetsTable_ = std::move(table); }
    const PrimerSetsTable& primerSetsTable() const { return primerSetsTable_; }

    // The open assay view, if any (it closes with the window).
    QPointer<QWidget> assayView;

    QPlainTextEdit* gcode;
    QLineEdit* minfragsize;
    QLineEdit* maxfragsize;
    QLineEdit* minfracratio;
    QLineEdit* maxfracratio;
    QLineEdit* minantemp;
    QLineEdit* maxantmep;
    QLineEdit* mintm;
    QLineEdit* maxtm;
    QLineEdit* minpl;
    QLineEdit* maxpl;
    QLineEdit* cip;
    QLineEdit* cop;
    QLineEdit* cmc;
    QLineEdit* dtm;
    QLineEdit* nop;
    QPlainTextEdit* result;
    QPushButton* design;
    QFrame* Line1;

signals:
    // A run reached the report stage: keptResults() is its result. What shows a result
    // (the assay view) follows it.
    void resultsKept();

private:
    std::optional<Design> kept_;
    std::vector<ResultsMenuSection> menuSections_;
    PrimerSetsTable primerSetsTable_;

    QLineEdit* addParameterBox(const char* name, const QRect& place);
    QLabel* addLabel(const char* name, const QRect& place, const char* caption,
                     Qt::Alignment alignment = Qt::AlignLeft);
    QPlainTextEdit* addTextArea(const char* name, const QRect& place);
};

} // namespace zelnor::app
