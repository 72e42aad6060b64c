// The window over the whole design: what the user reads in the results box is the report
// that the design and zelnor-cli give for the same input.
#include "app/design_run.h"
#include "app/main_window.h"
#include "app/snp_form.h"
#include "design/core/messages.h"
#include "design/pipeline/pipeline_testing.h"
#include "tests/common/app_fixture.h"
#include "tests/common/example_design.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <memory>

using zelnor::app::SNPform;
using zelnor::testing::ConfirmingDialogs;
using zelnor::testing::exampleSequence;

namespace {

// The box shows lines; the report ends them with CR LF.
QString asShown(const std::string& report) {
    // "a\r\nb\r\n" becomes "a\nb\n", which is what toPlainText() gives for the same lines.
    return QString::fromStdString(report).replace("\r\n", "\n");
}

const QString notFound = QString::fromUtf8(zelnor::messages::notFound.data());

} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    // Each test and each data row gets a new window with its boxes at their initial texts, and a
    // dialog object without warnings.
    void init() {
        dialogs = ConfirmingDialogs{};
        window = zelnor::app::makeMainWindow(dialogs, zelnor::testing::realDesign(),
                                             zelnor::testing::realOutcome());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    void reportIsTheDesignsReport();
    void reportIsWhatTheCommandLinePrints();
    void laterRuns_data();
    void laterRuns();

private:
    void pressPickPrimers() { QTest::mouseClick(window->design, Qt::LeftButton); }

    ConfirmingDialogs dialogs;
    std::unique_ptr<SNPform> window;
};

// Runs the same sequence through the window and through designPrimers(). The window's boxes are
// left alone and the direct call takes a default ParameterTexts, so this also fails if the initial
// box texts and those defaults drift apart in a way that changes the report.
void EndToEndTest::reportIsTheDesignsReport() {
    window->gcode->setPlainText(exampleSequence());
    pressPickPrimers();

    const zelnor::ReportOrWarning direct =
        zelnor::designPrimers(exampleSequence().toStdString(), zelnor::ParameterTexts{});
    QCOMPARE(direct.kind, zelnor::ReportOrWarning::Kind::Report);
    // An empty report would be shown as the fallback text, so the comparison below needs a real
    // one.
    QVERIFY(!direct.text.empty());
    QCOMPARE(window->result->toPlainText(), asShown(direct.text));
    QVERIFY(dialogs.warnings.isEmpty());
    QVERIFY(window->isVisible());
}

void EndToEndTest::reportIsWhatTheCommandLinePrints() {
    QProcess cli;
    // Only the sequence file is passed, so the program works with its own default parameters, as
    // the untouched window does.
    cli.start(ZELNOR_CLI_PROGRAM, {ZELNOR_EXAMPLE_SEQUENCE});
    // Allows up to 60 seconds for the whole design; on a timeout or a failed start, the process's
    // error text becomes the test's message.
    QVERIFY2(cli.waitForFinished(60000), qPrintable(cli.errorString()));
    QCOMPARE(cli.exitCode(), 0);
    const QString printed = QString::fromUtf8(cli.readAllStandardOutput()).replace("\r\n", "\n");

    window->gcode->setPlainText(exampleSequence());
    pressPickPrimers();
    QVERIFY(!printed.isEmpty());
    QCOMPARE(window->result->toPlainText(), printed);
}

// Each row describes the second of two runs in one window. The first is the same for all rows and
// leaves a report in the box.
void EndToEndTest::laterRuns_data() {
    QTest::addColumn<QString>("box");     // a parameter box changed for the second run
    QTest::addColumn<QString>("boxText"); // its text then
    QTest::addColumn<QString>("secondSource");
    QTest::addColumn<QString>("warning");  // of the second run, or empty
    QTest::addColumn<bool>("reportStays"); // the first run's report is still shown
    QTest::addColumn<bool>("showsNotFound");

    const QString example = exampleSequence();
    QTest::newRow("nothing found after sets") << "minantemp"
                                              << "64" << example << "" << false << true;
    // The appended R is a second SNP code beside the one already in the example, so the run ends
    // in a warning and the first report stays.
    QTest::newRow("two SNPs after a report")
        << "minantemp"
        << "55" << example + "R"
        << "Source sequence has more than one SNP." << true << false;
    QTest::newRow("invalid range after a report")
        << "minpl"
        << "29" << example << "The input range is invalid." << true << false;
    QTest::newRow("short flanks after a report")
        << "minantemp"
        << "55"
        << "acgtRacgt"
        << "Please add more nucleotides at SNP flanking regions." << true << false;
}

// Makes a successful run, changes one parameter box and the source, runs again, and checks what
// has become of the first report.
void EndToEndTest::laterRuns() {
    QFETCH(QString, box);
    QFETCH(QString, boxText);
    QFETCH(QString, secondSource);
    QFETCH(QString, warning);
    QFETCH(bool, reportStays);
    QFETCH(bool, showsNotFound);

    window->gcode->setPlainText(exampleSequence());
    pressPickPrimers();
    const QString firstReport = window->result->toPlainText();
    // Without a real first report, the check that it stays would compare nothing of interest.
    QVERIFY(firstReport.startsWith("Forward Inner Primer"));

    window->findChild<QLineEdit*>(box)->setText(boxText);
    window->gcode->setPlainText(secondSource);
    pressPickPrimers();

    // The list covers both runs, so this also shows that the first one gave no warning.
    QCOMPARE(dialogs.warnings, warning.isEmpty() ? QStringList{} : QStringList{warning});
    // The two flags exclude each other: a refused run keeps the old report, while a run that finds
    // nothing replaces it with the fallback text.
    if (reportStays) {
        QCOMPARE(window->result->toPlainText(), firstReport);
    }
    if (showsNotFound) {
        QCOMPARE(window->result->toPlainText(), notFound);
    }
    QVERIFY(window->isVisible());
}

QTEST_MAIN(EndToEndTest)
#include "end_to_end_test.moc"
