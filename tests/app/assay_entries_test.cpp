// The assay entries of the results box's context menu over a real design: enabled only
// with kept primer sets, the assay view for the current result, the order sheet and the
// TSV export.
#include "app/assay_entries.h"
#include "app/assay_view.h"
#include "app/design_run.h"
#include "app/main_window.h"
#include "app/primer_sets_tsv.h"
#include "app/snp_form.h"
#include "design/pipeline/pipeline_testing.h"
#include "formats/design_writers.h"
#include "formats/order_sheet.h"
#include "tests/common/app_fixture.h"
#include "tests/common/example_design.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <memory>

using zelnor::Design;
using zelnor::app::DesignOutcome;
using zelnor::app::SNPform;
using zelnor::testing::ConfirmingDialogs;
using zelnor::testing::exampleDesign;

namespace {

// Serves on both sides of the export test: it is the table writer the window is given and the
// expected text. Fields other than name and design keep their defaults.
std::string tsvOf(const Design& design, const std::string& name) {
    const auto writer = zelnor::formats::makeWriter(zelnor::formats::OutputFormat::Tsv);
    zelnor::formats::DesignedRecord record;
    record.name = name;
    record.design = design;
    return writer->header() + writer->record(record);
}

// Matches the whole text, and gives nullptr when no action has it; several tests trigger the
// result unchecked, so a renamed entry would crash them there.
QAction* entry(QMenu& menu, const char* text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == QString::fromUtf8(text)) {
            return action;
        }
    }
    return nullptr;
}

enum class Next { Designed, NotFound, Refused };

} // namespace

// Has to stand at global scope, because the macro specialises a Qt template; it lets the runs of a
// data row travel through QVariant.
Q_DECLARE_METATYPE(Next)

class AssayEntriesTest : public QObject {
    Q_OBJECT

private slots:
    // The design is computed once for all tests. notFound differs from it in status and sets
    // alone, so the two outcomes share the remaining fields.
    void initTestCase() {
        designed = exampleDesign();
        QCOMPARE(designed.status, zelnor::DesignStatus::Designed);
        QVERIFY(designed.sets.size() >= 2);
        notFound = designed;
        notFound.status = zelnor::DesignStatus::NotFound;
        notFound.sets.clear();
    }
    void init() {
        dialogs = ConfirmingDialogs{};
        // Both callbacks read next and refuse through this at the time of the click, so run() can
        // choose the outcome after the window is built, and no design is computed here.
        window = zelnor::app::makeMainWindow(
            dialogs, [this](std::string_view, const zelnor::ParameterTexts&) { return next; },
            [this](const Design& d) {
                return refuse
                           ? DesignOutcome{DesignOutcome::Kind::Warning, "Invalid input sequence."}
                           : zelnor::app::outcomeOf(d);
            });
        window->setPrimerSetsTable(&tsvOf);
        window->show();
        // The tests click at widget positions and ask for cursor rectangles, which need a window
        // that is laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Runs after failed tests too, so no window reaches the next test; a test that has already
    // reset the window leaves an empty pointer, which is fine here.
    void cleanup() { window.reset(); }

    void menuHoldsTheEditingAndAssayEntries();
    void entriesFollowTheLastReportedRun_data();
    void entriesFollowTheLastReportedRun();
    void rightClickOpensTheMenu();
    void assayViewOpensForTheCurrentResult();
    void assayViewFollowsTheNextRun();
    void assayViewSavesWhatItShows();
    void orderSheetIsTheChosenSetsPrimers();
    void assaySheetIsTheChosenSets();
    void exportWritesTheBatchTable();
    void exportedTableCarriesTheStructureCheck();

private:
    // Stores the outcome first, then clicks the design button. Callers look at the window straight
    // afterwards, so the run has to be over when mouseClick returns.
    void run(const Design& design, bool refused = false) {
        next = design;
        refuse = refused;
        QTest::mouseClick(window->design, Qt::LeftButton);
    }
    // A point of the results box on the first line of set `set`'s block.
    QPoint pointOfSet(int set) const {
        // A set's report takes 16 text blocks and set counts from 0: set 1 starts at block 16, set
        // 2 at block 32. A change in the report's line count has to be followed here.
        const QTextBlock block = window->result->document()->findBlockByNumber(16 * set);
        QTextCursor cursor(block);
        window->result->setTextCursor(cursor);
        // Scrolling comes before the rectangle is taken, since cursorRect is in viewport
        // coordinates and a set further down would otherwise give a point outside the visible box.
        window->result->ensureCursorVisible();
        return window->result->cursorRect(cursor).center();
    }

    // Not changed after initTestCase; a test that needs other sets edits a copy.
    Design designed;
    Design notFound;
    Design next;
    bool refuse = false;
    ConfirmingDialogs dialogs;
    std::unique_ptr<SNPform> window;
};

void AssayEntriesTest::menuHoldsTheEditingAndAssayEntries() {
    std::unique_ptr<QMenu> menu(window->createResultsMenu(QPoint(4, 4)));
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts << action->text();
    }
    // The box's own editing entries come first; the assay entries follow a separator.
    QVERIFY2(texts.filter("Copy").size() >= 1 && texts.filter("Select All").size() == 1,
             qPrintable(texts.join('|')));
    const qsizetype show = texts.indexOf(zelnor::app::showAssayText);
    // A missing entry gives index -1 and fails here, and passing means show is at least 1, so the
    // lookup of show - 1 below stays in range.
    QVERIFY(show > texts.indexOf(texts.filter("Select All").front()));
    QVERIFY(menu->actions()[show - 1]->isSeparator());
    QCOMPARE(texts.mid(show, 3),
             (QStringList{zelnor::app::showAssayText, zelnor::app::exportSetsText,
                          zelnor::app::copyOrderSheetText}));
}

void AssayEntriesTest::entriesFollowTheLastReportedRun_data() {
    QTest::addColumn<QList<Next>>("runs");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("before any run") << QList<Next>{} << false;
    QTest::newRow("after sets were found") << QList<Next>{Next::Designed} << true;
    QTest::newRow("nothing found after sets")
        << QList<Next>{Next::Designed, Next::NotFound} << false;
    // The earlier sets remain on screen after a warning, so the entries still have something to
    // act on.
    QTest::newRow("a warning keeps the earlier sets")
        << QList<Next>{Next::Designed, Next::Refused} << true;
    QTest::newRow("a warning before any sets") << QList<Next>{Next::Refused} << false;
    QTest::newRow("sets after nothing found")
        << QList<Next>{Next::NotFound, Next::Designed} << true;
}

void AssayEntriesTest::entriesFollowTheLastReportedRun() {
    QFETCH(QList<Next>, runs);
    QFETCH(bool, enabled);
    for (const Next each : runs) {
        // A refused run still hands over a design with sets, so the row with a lone warning shows
        // that the entries follow the reported outcome and not the sets in the design.
        run(each == Next::NotFound ? notFound : designed, each == Next::Refused);
    }
    std::unique_ptr<QMenu> menu(window->createResultsMenu(QPoint(4, 4)));
    for (const char* text : {zelnor::app::showAssayText, zelnor::app::exportSetsText,
                             zelnor::app::copyOrderSheetText, zelnor::app::saveAssaySheetText}) {
        QAction* action = entry(*menu, text);
        QVERIFY(action != nullptr);
        QCOMPARE(action->isEnabled(), enabled);
    }
    // The run's messages and text are the usual ones.
    if (!runs.isEmpty() && runs.back() == Next::NotFound) {
        QCOMPARE(window->result->toPlainText(),
                 QString("Not found! Please change the input ranges."));
    }
}

void AssayEntriesTest::rightClickOpensTheMenu() {
    run(designed);
    QWidget* viewport = window->result->viewport();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10),
                            viewport->mapToGlobal(QPoint(10, 10)));
    // sendEvent returns while the menu is still open, which the next line relies on; a menu run
    // with exec would hold the call until it was closed.
    QApplication::sendEvent(viewport, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QAction* show = entry(*menu, zelnor::app::showAssayText);
    QVERIFY(show != nullptr && show->isEnabled());
    menu->close();
}

void AssayEntriesTest::assayViewOpensForTheCurrentResult() {
    run(designed);
    // Set indexes count from 0 here, while the texts shown to the user count from 1: index 1 is
    // primer set 2.
    QCOMPARE(window->setAt(pointOfSet(1)), std::size_t{1});
    std::unique_ptr<QMenu> menu(window->createResultsMenu(pointOfSet(1)));
    entry(*menu, zelnor::app::showAssayText)->trigger();
    auto* view = qobject_cast<zelnor::app::AssayView*>(window->assayView.data());
    QVERIFY(view != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QVERIFY(view->isWindow());
    QVERIFY(!view->isModal());
    QCOMPARE(view->design(), designed);
    QCOMPARE(view->chosenSet(), std::size_t{1});
    QCOMPARE(view->setSelector->count(), static_cast<int>(designed.sets.size()));

    // A later run and the entry again: the same view, showing the new result at its set.
    Design other = designed;
    // A single set makes the new result differ from the first in the selector's count, and leaves
    // index 0 as the one valid choice.
    other.sets.resize(1);
    run(other);
    std::unique_ptr<QMenu> again(window->createResultsMenu(QPoint(4, 4)));
    entry(*again, zelnor::app::showAssayText)->trigger();
    // The same pointer shows that the open view was reused and no second one was made.
    QCOMPARE(window->assayView.data(), view);
    QCOMPARE(view->design(), other);
    QCOMPARE(view->chosenSet(), std::size_t{0});
    QCOMPARE(view->setSelector->count(), 1);

    // It closes with the window (which owns the menus too).
    QPointer<QWidget> watched(view);
    // The unique_ptrs give up the menus before the window deletes them; otherwise both would
    // delete the same objects.
    menu.release();
    again.release();
    window.reset();
    QVERIFY(watched.isNull());
}

void AssayEntriesTest::assayViewFollowsTheNextRun() {
    // The view open at set 2 of one result; a second run with other sets, without using
    // the entry again: the view's model is the new result, at its best set, and what it
    // draws says so.
    run(designed);
    zelnor::app::showAssayView(*window, 1);
    auto* view = qobject_cast<zelnor::app::AssayView*>(window->assayView.data());
    QVERIFY(view != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    Design other = designed;
    // The swap puts a different set in front, and the ranks are then numbered again because they
    // moved along with their sets.
    std::swap(other.sets[0], other.sets[1]);
    other.sets.resize(2);
    other.sets[0].rank = 1;
    other.sets[1].rank = 2;
    other.sets[0].forwardProduct.size += 1000; // a size no set of the first run has
    run(other);
    QCOMPARE(window->assayView.data(), view);
    QCOMPARE(view->design(), other);
    QCOMPARE(view->chosenSet(), std::size_t{0});
    QCOMPARE(view->setSelector->count(), 2);
    QVERIFY2(
        view->setSelector->itemText(0).contains(QString::number(other.sets[0].forwardProduct.size)),
        qPrintable(view->setSelector->itemText(0)));
    QTemporaryDir folder;
    // An empty string means success; on failure the comparison prints the returned message.
    QCOMPARE(view->savePicture(folder.filePath("now.svg")), QString());
    QFile saved(folder.filePath("now.svg"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Reads the size from the drawing itself, so a view that updated its model and selector but
    // kept the old picture would fail.
    QVERIFY(
        saved.readAll().contains(QByteArray::number(other.sets[0].forwardProduct.size) + " bp"));

    // A warning leaves the window's result, and the view, as they were.
    run(designed, true);
    QCOMPARE(view->design(), other);

    // A run that finds nothing closes the view: there is no set to show.
    QPointer<QWidget> watched(view);
    run(notFound);
    QVERIFY(!view->isVisible());
    // The view is hidden at once but may be deleted later from the event loop; QTRY_VERIFY keeps
    // processing events until the pointer clears or the time runs out.
    QTRY_VERIFY(watched.isNull());
    QVERIFY(window->assayView.isNull());
}

void AssayEntriesTest::assayViewSavesWhatItShows() {
    run(designed);
    zelnor::app::showAssayView(*window, 2);
    auto* view = qobject_cast<zelnor::app::AssayView*>(window->assayView.data());
    QVERIFY(view != nullptr);
    QTemporaryDir folder;
    const QString path = folder.filePath("assay.svg");
    QCOMPARE(view->savePicture(path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    // Index 2 appears as primer set 3, and both the gel and the map have to be in the one file.
    QVERIFY(svg.contains("SNP: primer set 3, virtual gel"));
    QVERIFY(svg.contains("SNP: primer set 3, primer map"));
}

void AssayEntriesTest::orderSheetIsTheChosenSetsPrimers() {
    run(designed);
    std::unique_ptr<QMenu> menu(window->createResultsMenu(pointOfSet(1)));
    // Emptied first, so that text left from an earlier copy cannot pass for this one.
    QApplication::clipboard()->clear();
    entry(*menu, zelnor::app::copyOrderSheetText)->trigger();
    const QString copied = QApplication::clipboard()->text();
    const QStringList lines = copied.split('\n');
    // Header, four primers and the empty piece after the final newline make 6.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.back(), QString());
    // The header row of the command line's order sheet, and its rows for the record "SNP".
    QCOMPARE(lines[0], QString("Name\tSequence\tLength\tTm\tScale\tPurification\tPlate\tWell"));
    zelnor::formats::OrderSheet sheet;
    QVERIFY(sheet.add("SNP", designed.sets[1]));
    QCOMPARE(copied.toStdString(),
             zelnor::formats::orderSheetText(sheet, zelnor::formats::OrderSheetFormat::Tsv));

    const zelnor::DesignedSet& set = designed.sets[1];
    const QString forward = QChar(set.forwardProduct.allele).toUpper();
    const QString reverse = QChar(set.reverseProduct.allele).toUpper();
    // In the order of set.primers, since the loop pairs names[i] with primers[i]. The inner
    // primers carry their product's allele in upper case: allele a gives SNP_FI_A.
    const QStringList names = {"SNP_FO", "SNP_FI_" + forward, "SNP_RI_" + reverse, "SNP_RO"};
    for (int i = 0; i < 4; ++i) {
        const zelnor::DesignedPrimer& primer = set.primers[static_cast<std::size_t>(i)];
        const QStringList fields = lines[i + 1].split('\t');
        QCOMPARE(fields.size(), 8);
        QCOMPARE(fields[0], names[i]);
        QCOMPARE(fields[1], QString::fromStdString(primer.sequence).toUpper());
        QCOMPARE(fields[2].toInt(), static_cast<int>(primer.sequence.size()));
        QCOMPARE(fields[2].toInt(), primer.length);
        // Rounding to one decimal moves a value by at most 0.05, and the 1e-9 absorbs
        // floating-point error: 61.25 may be written as 61.2 or 61.3.
        QVERIFY(std::abs(fields[3].toDouble() - primer.tm) <= 0.05 + 1e-9);
        // In 61.0 the point is at index 2 and the size is 4, so this holds for exactly one digit
        // after it.
        QCOMPARE(fields[3].indexOf('.'), fields[3].size() - 2); // one decimal, always
        // The report shows the same Tm (without a trailing zero).
        const QString shown = "Tm= " + QString::number(fields[3].toDouble());
        // The line break keeps a shortened value from matching the start of a longer one: Tm= 61
        // would otherwise be found in Tm= 61.4.
        QVERIFY2(window->result->toPlainText().contains(shown + "\n"), qPrintable(shown));
        QCOMPARE(fields.mid(4),
                 (QStringList{"25 nmol", "desalted", "1", QString("A%1").arg(i + 1)}));
    }
}

void AssayEntriesTest::assaySheetIsTheChosenSets() {
    run(designed);
    const std::unique_ptr<QMenu> menu(window->createResultsMenu(pointOfSet(2)));
    QAction* action = entry(*menu, zelnor::app::saveAssaySheetText);
    QVERIFY(action != nullptr && action->isEnabled());
    QTemporaryDir folder;
    const QString path = folder.filePath("sheet.pdf");
    // The entry is checked for being enabled but not triggered; the sheet is written through the
    // function behind it, to a path the test knows.
    QCOMPARE(zelnor::app::saveAssaySheet(*window, window->setAt(pointOfSet(2)), path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF"));
    QProcess text;
    text.start(QStringLiteral(ZELNOR_PDFTOTEXT), {path, QStringLiteral("-")});
    // waitForFinished is false if the program did not start or took over a minute, and the exit
    // code is then not looked at.
    QVERIFY(text.waitForFinished(60000) && text.exitCode() == 0);
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(page.contains("SNP: assay sheet, primer set 3"), qPrintable(page));
    QVERIFY(page.contains(QString::fromStdString(designed.sets[2].primers[0].sequence).toUpper()));
    // Without kept sets there is nothing to print, and no file.
    run(notFound);
    // Index 0 is out of range once no sets are kept, so the call has to report a message and not
    // read a set.
    QVERIFY(!zelnor::app::saveAssaySheet(*window, 0, folder.filePath("none.pdf")).isEmpty());
    QVERIFY(!QFile::exists(folder.filePath("none.pdf")));
}

void AssayEntriesTest::exportWritesTheBatchTable() {
    run(designed);
    QTemporaryDir folder;
    const QString path = folder.filePath("sets.tsv");
    QCOMPARE(zelnor::app::exportPrimerSets(*window, path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compares the whole file, so the record name SNP, the header and the line ends have to match
    // as well as the sets.
    QCOMPARE(file.readAll().toStdString(), tsvOf(designed, "SNP"));

    // The parent folder does not exist, so the file cannot be opened and the message must not be
    // empty.
    QVERIFY(!zelnor::app::exportPrimerSets(*window, folder.filePath("no/such/folder/sets.tsv"))
                 .isEmpty());

    // Without a table writer the entry is disabled.
    window->setPrimerSetsTable({});
    // A new menu is made after the change, and the order sheet entry stays enabled because it does
    // not depend on the table writer.
    std::unique_ptr<QMenu> menu(window->createResultsMenu(QPoint(4, 4)));
    QVERIFY(!entry(*menu, zelnor::app::exportSetsText)->isEnabled());
    QVERIFY(entry(*menu, zelnor::app::copyOrderSheetText)->isEnabled());
}

void AssayEntriesTest::exportedTableCarriesTheStructureCheck() {
    // The window's run has no structure figures; the exported table has them, with the
    // conditions line, for the same sets.
    const QByteArray source = zelnor::testing::exampleSource();
    // Starts from the source text with default parameters and not from the window's result, so the
    // sets compared below have to come out the same from two separate designs.
    const std::string table = zelnor::app::primerSetsTsv(zelnor::testing::viewOf(source),
                                                         zelnor::ParameterTexts{}, "SNP");
    const QStringList lines = QString::fromStdString(table).split('\n', Qt::SkipEmptyParts);
    const QStringList plain =
        QString::fromStdString(tsvOf(designed, "SNP")).split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.front().startsWith("# conditions: tm_model=SantaLucia 1998 unified NN; "
                                     "monovalent_mM=50; mg_mM=0; dntp_mM=0;"));
    // The conditions line is the extra one, so everything after it is shifted by one: lines[1] is
    // the header plain[0], and lines[row] belongs to plain[row - 1].
    QCOMPARE(lines.size(), plain.size() + 1);
    const QStringList header = lines[1].split('\t');
    QCOMPARE(lines[1], plain[0]);
    const qsizetype hairpin = header.indexOf("hairpin_min_dg");
    const qsizetype templateTm = header.indexOf("inner_forward_template_tm");
    // indexOf gives -1 for a missing column; 0 is ruled out too, as mid(0, 0) would compare
    // nothing below.
    QVERIFY(hairpin > 0 && templateTm > 0);
    for (qsizetype row = 2; row < lines.size(); ++row) {
        const QStringList fields = lines[row].split('\t');
        const QStringList plainFields = plain[row - 1].split('\t');
        QVERIFY(!fields[templateTm].isEmpty());
        QVERIFY(plainFields[templateTm].isEmpty());
        // Columns from hairpin_min_dg onwards are left out, since the structure figures begin
        // there and the plain table has none.
        QCOMPARE(fields.mid(0, hairpin), plainFields.mid(0, hairpin)); // the same sets
    }
}

QTEST_MAIN(AssayEntriesTest)
#include "assay_entries_test.moc"
