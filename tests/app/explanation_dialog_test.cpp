// "Explain This Result..." over the real design and its explanation: the entry follows the
// kept result, the dialog shows the funnel and the suggestions, "Apply" writes the text
// into its box, and the next run with it finds sets. The results box keeps its texts.
#include "app/design_run.h"
#include "app/explanation_dialog.h"
#include "app/explanation_rows.h"
#include "app/main_window.h"
#include "app/snp_form.h"
#include "design/pipeline/pipeline_testing.h"
#include "tests/common/app_fixture.h"
#include "tests/common/example_design.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using zelnor::Design;
using zelnor::app::ExplanationDialog;
using zelnor::app::ExplanationRows;
using zelnor::app::SNPform;
using zelnor::testing::ConfirmingDialogs;
using zelnor::testing::exampleSequence;

namespace {

// Finds the entry by its exact text and gives null when the menu has none, so callers can tell a
// missing entry from a disabled one.
QAction* explainEntry(QMenu& menu) {
    for (QAction* action : menu.actions()) {
        if (action->text() == zelnor::app::explainEntryText) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

class ExplanationDialogTest : public QObject {
    Q_OBJECT

private slots:
    // `runs` links the two halves: the design is wrapped so that its results are remembered there,
    // and the menu section reads them from there. Both must get the same object, or the entry
    // would never see a run.
    void init() {
        dialogs = ConfirmingDialogs{};
        runs = std::make_shared<zelnor::app::RunMemory>();
        window =
            zelnor::app::makeMainWindow(dialogs, runs->remembering(zelnor::testing::realDesign()),
                                        zelnor::testing::realOutcome());
        window->addResultsMenuSection(
            zelnor::app::explanationSection(runs, &zelnor::app::explainForWindow));
        window->gcode->setPlainText(exampleSequence());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        menu.reset(); // a child of the results box: before the window
        window.reset();
    }

    void theEntryFollowsTheKeptResult();
    void aNotFoundRunExplainsItselfAndApplyLeadsToSets();
    void aDesignedRunShowsTheFunnelOnly();
    void applyWritesEveryChangeOfAPair();

private:
    void pickPrimers() { QTest::mouseClick(window->design, Qt::LeftButton); }
    // Builds a new menu each time, so the entry reflects the runs made so far. The previous menu
    // is deleted on the way, so an action from an earlier call must not be used after the next
    // one.
    QAction* entry() {
        menu.reset(window->createResultsMenu(QPoint(4, 4)));
        return explainEntry(*menu);
    }
    // Gives null when the entry is missing or disabled. The dialog is looked up right after the
    // trigger, so this relies on the entry opening it without blocking and as a child of the
    // window.
    ExplanationDialog* openExplanation() {
        QAction* action = entry();
        if (action == nullptr || !action->isEnabled()) {
            return nullptr;
        }
        action->trigger();
        return window->findChild<ExplanationDialog*>();
    }

    ConfirmingDialogs dialogs;
    std::shared_ptr<zelnor::app::RunMemory> runs;
    std::unique_ptr<SNPform> window;
    // Declared after the window, so it is also destroyed before it if cleanup() has not emptied
    // it.
    std::unique_ptr<QMenu> menu;
};

void ExplanationDialogTest::theEntryFollowsTheKeptResult() {
    QVERIFY(entry() != nullptr);
    QVERIFY(!entry()->isEnabled()); // before any run
    // With this limit the example yields no sets, which gives the entry a failed search to
    // explain.
    window->maxfragsize->setText("100");
    pickPrimers();
    QVERIFY(entry()->isEnabled()); // nothing found: there is something to explain
    // A refused run keeps the earlier result, and the entry explains that one.
    window->minfragsize->setText("x");
    pickPrimers();
    QCOMPARE(dialogs.warnings.size(), 1);
    QVERIFY(entry()->isEnabled());
    ExplanationDialog* dialog = openExplanation();
    QVERIFY(dialog != nullptr);
    // The label still begins with maxfragsize 100, the value of the first run: the refused one
    // with "x" has not taken its place.
    QVERIFY(dialog->findChild<QLabel*>("suggestion0")->text().startsWith("maxfragsize 100 -> "));
}

// Follows the user's whole path: a run without sets, the explanation, "Apply", and a second run
// that succeeds with the suggested value.
void ExplanationDialogTest::aNotFoundRunExplainsItselfAndApplyLeadsToSets() {
    window->maxfragsize->setText("100");
    pickPrimers();
    QCOMPARE(window->result->toPlainText(), QString("Not found! Please change the input ranges."));
    ExplanationDialog* dialog = openExplanation();
    QVERIFY(dialog != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* table = dialog->findChild<QTableWidget*>("funnel");
    QCOMPARE(table->rowCount(), static_cast<int>(zelnor::funnelStageCount));
    QCOMPARE(table->item(0, 0)->text(), QString("forward inner primers"));
    // This label names a stage that let nothing through; the test of a successful run checks that
    // it is absent there.
    QVERIFY(dialog->findChild<QLabel*>("firstEmpty") != nullptr);
    const QString line = dialog->findChild<QLabel*>("suggestion0")->text();
    QVERIFY2(line.startsWith("maxfragsize 100 -> "), qPrintable(line));
    // Splits the label at single spaces and takes the fourth part. From a label beginning
    // "maxfragsize 100 -> 120", parts 0 to 3 are maxfragsize, 100, -> and 120, so this gives 120.
    const QString suggested = line.section(' ', 3, 3);

    QTest::mouseClick(dialog->findChild<QPushButton*>("apply0"), Qt::LeftButton);
    QCOMPARE(window->maxfragsize->text(), suggested);
    // The results box is untouched until the user runs the design again.
    QCOMPARE(window->result->toPlainText(), QString("Not found! Please change the input ranges."));
    pickPrimers();
    // Proves that the suggestion holds: the value taken from the label is enough for the real
    // design to find sets.
    QVERIFY(window->designedResults() != nullptr);
    QVERIFY(window->result->toPlainText().startsWith("Forward Inner Primer"));
}

void ExplanationDialogTest::aDesignedRunShowsTheFunnelOnly() {
    pickPrimers();
    QVERIFY(window->designedResults() != nullptr);
    ExplanationDialog* dialog = openExplanation();
    QVERIFY(dialog != nullptr);
    auto* table = dialog->findChild<QTableWidget*>("funnel");
    QCOMPARE(table->rowCount(), static_cast<int>(zelnor::funnelStageCount));
    // The last stage of the funnel must count exactly the sets that the window holds as its
    // result.
    QCOMPARE(table->item(table->rowCount() - 1, 1)->text(),
             QString::number(window->designedResults()->sets.size()));
    // Without suggestions there is no button to apply one, and without an empty stage no label for
    // it.
    QVERIFY(dialog->findChild<QPushButton*>("apply0") == nullptr);
    QVERIFY(dialog->findChild<QLabel*>("firstEmpty") == nullptr);
}

// Uses handmade rows and no design run, so a suggestion with two changes is certain to be there,
// whatever the real search would propose.
void ExplanationDialogTest::applyWritesEveryChangeOfAPair() {
    ExplanationRows rows;
    rows.funnel = {{"forward inner primers", 7}};
    // The text is only shown; what "Apply" writes comes from the list of box names and values
    // after it.
    rows.suggestions = {{"dtm 0 -> 0.4 and minfracratio 1.5 -> 1.4 gives 1 set",
                         {{"dtm", "0.4"}, {"minfracratio", "1.4"}}}};
    // Lives on the stack and writes into the window's boxes, so it has to go before the window
    // does; cleanup() runs later.
    ExplanationDialog dialog(rows, *window);
    QTest::mouseClick(dialog.findChild<QPushButton*>("apply0"), Qt::LeftButton);
    // One click has to write both boxes: a suggestion made of two changes is meant to be taken as
    // a whole.
    QCOMPARE(window->dtm->text(), QString("0.4"));
    QCOMPARE(window->minfracratio->text(), QString("1.4"));
}

QTEST_MAIN(ExplanationDialogTest)
#include "explanation_dialog_test.moc"
