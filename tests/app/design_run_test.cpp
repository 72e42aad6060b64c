// The design run through the window: confirmation, hiding, warning, report and the
// ending, with the message boxes answered by the test and a stand-in design.
#include "app/design_run.h"
#include "app/main_window.h"
#include "app/snp_form.h"
#include "design/core/messages.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

using zelnor::ParameterTexts;
using zelnor::app::DesignOutcome;
using zelnor::app::SNPform;

namespace {

// Only a pointer is passed, so fromUtf8 reads up to the terminating NUL: the message has to stay a
// NUL-terminated literal.
const QString notFound = QString::fromUtf8(zelnor::messages::notFound.data());

// Answers the boxes as a row asks and notes what the user would have seen then.
class ScriptedDialogs final : public zelnor::app::RunDialogs {
public:
    // What confirm() returns. endings() sets it to false just for the Cancelled rows.
    bool answer = true;
    int confirmations = 0;
    // The two visibility flags start at the opposite of what the tests expect, so a box that is
    // never asked for fails the check instead of passing by default.
    bool visibleAtConfirmation = false;
    QStringList warnings;
    bool visibleAtWarning = true;

    bool confirm(QWidget& window) override {
        ++confirmations;
        visibleAtConfirmation = window.isVisible();
        return answer;
    }
    // Collects the texts instead of keeping the last one, so a test can also see that there was no
    // warning, or more than one.
    void warn(QWidget& window, const QString& text) override {
        warnings << text;
        visibleAtWarning = window.isVisible();
    }
};

// Stands in for the design: hands back a prepared outcome and keeps what it was given.
struct StandInDesign {
    DesignOutcome outcome;
    // Makes the call end in an exception after it has been recorded, which is how the Failed rows
    // are produced.
    bool throws = false;
    int calls = 0;
    std::string source;
    ParameterTexts texts;
    // Starts as true because the tests expect a hidden window: only a real call made while the
    // window is hidden turns it to false.
    bool windowVisible = true;
    // Not owned. init() sets it once the window exists; while it is null, a call records the
    // window as not visible.
    const QWidget* window = nullptr;

    // Records everything before it may throw, so the number of calls and the visibility can be
    // checked for a failing design too.
    zelnor::Design operator()(std::string_view given, const ParameterTexts& parameters) {
        ++calls;
        // Copied into a string of its own, because the view is only good for the length of the
        // call and the tests read the source after the run.
        source = std::string(given);
        texts = parameters;
        windowVisible = window != nullptr && window->isVisible();
        if (throws) {
            throw std::runtime_error("stand-in failure");
        }
        // The value carries nothing: render() ignores its argument and returns the prepared
        // outcome, so the rows decide the ending through `outcome` alone.
        return zelnor::Design{};
    }
    // The window's rendering of the result: the prepared outcome.
    DesignOutcome render(const zelnor::Design&) const { return outcome; }
};

// Counts how often the window was hidden.
class HideCounter final : public QObject {
public:
    int hides = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            ++hides;
        }
        // False lets the event go on to the window; true would swallow it, and not just Hide
        // events, since the filter sees them all.
        return false;
    }
};

// How a run is meant to end. endings() derives the dialog's answer, the outcome's kind and the
// exception from this one value, so a row cannot ask for a contradictory mix.
enum class Ends { Cancelled, Warned, Reported, Failed };

} // namespace

// Lets a test table hold an Ends column and QFETCH read it back. The macro specialises a Qt
// template, so it has to stand at global scope, after the enum and before the first use.
Q_DECLARE_METATYPE(Ends)

class DesignRunTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the window, counters or texts of the one before.
    void init() {
        design = StandInDesign{};
        dialogs = ScriptedDialogs{};
        window = zelnor::app::makeMainWindow(
            dialogs, [this](std::string_view s, const ParameterTexts& t) { return design(s, t); },
            [this](const zelnor::Design& d) { return design.render(d); });
        // Has to follow both the reset of `design`, which clears the pointer, and the creation of
        // the window.
        design.window = window.get();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The counter is a QObject and cannot be assigned afresh like the other two, so its count
        // is set back by hand. Doing so after the window is shown leaves only the hides of the
        // test itself.
        window->installEventFilter(&hideCounter);
        hideCounter.hides = 0;
    }
    void cleanup() { window.reset(); }

    void endings_data();
    void endings();
    void reportLineEndsShowAsLines();
    void boxesFeedTheirOwnFields_data();
    void boxesFeedTheirOwnFields();
    void sourceGoesInAsUtf8();
    void realConfirmationBox_data();
    void realConfirmationBox();
    void realWarningBoxWhileHidden();

private:
    // Presses the button as the user does and waits for the run to end.
    void pressPickPrimers() { QTest::mouseClick(window->design, Qt::LeftButton); }

    StandInDesign design;
    ScriptedDialogs dialogs;
    HideCounter hideCounter;
    // Declared last, so it is destroyed first if it still exists: its callbacks point into this
    // object and its event filter is the member above.
    std::unique_ptr<SNPform> window;
};

// Each row gives the text in the results box before the run, the ending to force, the text the
// design hands over, and the text expected in the box afterwards.
void DesignRunTest::endings_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<Ends>("ends");
    QTest::addColumn<QString>("designText"); // the report or the warning
    QTest::addColumn<QString>("after");

    const QString report = "Forward Inner Primer: ...\nReverse Outer Primer: ...\n";
    const QString earlier = "an earlier report\n";
    const QString noSnp = "Please add one SNP at source sequence.";

    // An empty box ends up with the fallback text even when the user cancels. The rows with a
    // space or a line break show that "empty" means no characters at all: such texts are kept, not
    // trimmed away.
    QTest::newRow("cancel on an empty box") << "" << Ends::Cancelled << "" << notFound;
    QTest::newRow("cancel on a report") << earlier << Ends::Cancelled << "" << earlier;
    QTest::newRow("cancel on a single space") << " " << Ends::Cancelled << ""
                                              << " ";
    QTest::newRow("cancel on a line break") << "\n"
                                            << Ends::Cancelled << ""
                                            << "\n";
    QTest::newRow("warning on an empty box") << "" << Ends::Warned << noSnp << notFound;
    QTest::newRow("warning after an earlier report") << earlier << Ends::Warned << noSnp << earlier;
    QTest::newRow("warning on a single space") << " " << Ends::Warned << noSnp << " ";
    QTest::newRow("warning on the fallback text") << notFound << Ends::Warned << noSnp << notFound;
    QTest::newRow("report into an empty box") << "" << Ends::Reported << report << report;
    QTest::newRow("report replaces an earlier one")
        << earlier << Ends::Reported << report << report;
    // An empty report counts as a result, so unlike a warning it replaces the earlier report, here
    // with the fallback text.
    QTest::newRow("nothing found after sets were found")
        << earlier << Ends::Reported << "" << notFound;
    QTest::newRow("nothing found on a single space") << " " << Ends::Reported << "" << notFound;
    // An exception leaves the box as a warning does: the earlier report stays, and an empty box
    // gets the fallback text.
    QTest::newRow("design fails unexpectedly") << earlier << Ends::Failed << "" << earlier;
    QTest::newRow("design fails on an empty box") << "" << Ends::Failed << "" << notFound;
}

// Sets up one row, presses the button once and checks the box, the dialogs, the hiding and the
// calls. The click returns after the run has ended, so the checks can follow directly.
void DesignRunTest::endings() {
    QFETCH(QString, before);
    QFETCH(Ends, ends);
    QFETCH(QString, designText);
    QFETCH(QString, after);

    window->result->setPlainText(before);
    window->gcode->setPlainText("acgtRacgt");
    dialogs.answer = ends != Ends::Cancelled;
    // Also filled in for Cancelled and Failed rows, where it plays no part: a cancelled run makes
    // no call, and a throwing design yields nothing to render.
    design.outcome = {ends == Ends::Warned ? DesignOutcome::Kind::Warning
                                           : DesignOutcome::Kind::Report,
                      designText.toStdString()};
    design.throws = ends == Ends::Failed;

    pressPickPrimers();

    QCOMPARE(dialogs.confirmations, 1);
    QVERIFY(dialogs.visibleAtConfirmation);
    QCOMPARE(window->result->toPlainText(), after);
    QVERIFY(window->isVisible());
    if (ends == Ends::Cancelled) {
        // The window never went away and the design never started.
        QCOMPARE(hideCounter.hides, 0);
        QCOMPARE(design.calls, 0);
        QVERIFY(dialogs.warnings.isEmpty());
        return;
    }
    // One hide for the whole run, and the design was called while the window was away.
    QCOMPARE(hideCounter.hides, 1);
    QCOMPARE(design.calls, 1);
    QVERIFY(!design.windowVisible);
    switch (ends) {
    case Ends::Warned:
        QCOMPARE(dialogs.warnings, QStringList{designText});
        QVERIFY(!dialogs.visibleAtWarning);
        break;
    case Ends::Failed:
        QCOMPARE(dialogs.warnings.size(), 1);
        // Looks for the exception's text inside the warning, so the wording around it may change
        // without breaking the test.
        QVERIFY(dialogs.warnings.front().contains("stand-in failure"));
        QVERIFY(!dialogs.visibleAtWarning);
        break;
    // Reported is the case left here, since Cancelled has returned above.
    default:
        QVERIFY(dialogs.warnings.isEmpty());
        break;
    }
    // The other boxes are never written by a run.
    QCOMPARE(window->gcode->toPlainText(), QString("acgtRacgt"));
    QCOMPARE(window->nop->text(), QString("20"));
}

void DesignRunTest::reportLineEndsShowAsLines() {
    // The report ends its lines with CR LF; the box shows lines, not stray characters.
    design.outcome = {DesignOutcome::Kind::Report, "first line\r\nsecond line\r\n"};
    pressPickPrimers();
    QCOMPARE(window->result->toPlainText(), QString("first line\nsecond line\n"));
    // Two line ends make three blocks, the last one empty. A CR taken as a line break of its own
    // would raise the count.
    QCOMPARE(window->result->document()->blockCount(), 3);
}

void DesignRunTest::boxesFeedTheirOwnFields_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("field");
    const QStringList boxes = {"minfragsize", "maxfragsize", "minfracratio", "maxfracratio",
                               "minantemp",   "maxantmep",   "mintm",        "maxtm",
                               "minpl",       "maxpl",       "cip",          "cop",
                               "cmc",         "dtm",         "nop"};
    // The row number doubles as the index into `fields` in the test, so the name lists here and
    // there and the order of `fields` must stay the same.
    for (int i = 0; i < boxes.size(); ++i) {
        QTest::newRow(qPrintable(boxes[i])) << boxes[i] << i;
    }
}

void DesignRunTest::boxesFeedTheirOwnFields() {
    QFETCH(QString, box);
    QFETCH(int, field);
    // Each box gets a text of its own, spaces kept: the design sees them unchanged.
    const QStringList names = {"minfragsize", "maxfragsize", "minfracratio", "maxfracratio",
                               "minantemp",   "maxantmep",   "mintm",        "maxtm",
                               "minpl",       "maxpl",       "cip",          "cop",
                               "cmc",         "dtm",         "nop"};
    for (int i = 0; i < names.size(); ++i) {
        // The names must be object names of line edits in the window. Box 2, minfracratio, gets "
        // 2", for instance: the numbers differ, so two swapped fields show up, and the leading
        // space shows up any trimming.
        window->findChild<QLineEdit*>(names[i])->setText(QString(" %1").arg(i));
    }
    design.outcome = {DesignOutcome::Kind::Report, "report"};
    pressPickPrimers();
    QCOMPARE(design.calls, 1);

    const ParameterTexts& t = design.texts;
    const std::string fields[] = {t.minfragsize, t.maxfragsize, t.minfracratio, t.maxfracratio,
                                  t.minantemp,   t.maxantmep,   t.mintm,        t.maxtm,
                                  t.minpl,       t.maxpl,       t.cip,          t.cop,
                                  t.cmc,         t.dtm,         t.nop};
    // For the row maxantmep, `field` is 5, so t.maxantmep has to equal " 5", the text still in
    // that box.
    QCOMPARE(QString::fromStdString(fields[field]), window->findChild<QLineEdit*>(box)->text());
}

void DesignRunTest::sourceGoesInAsUtf8() {
    // Tabs and line breaks are the source's own; a non-ASCII letter reaches the scan as
    // UTF-8 bytes so that it refuses it.
    window->gcode->setPlainText(QString::fromUtf8("ac\tgt\nR\xc3\xa9"));
    design.outcome = {DesignOutcome::Kind::Warning, "Invalid input sequence."};
    pressPickPrimers();
    // Nine bytes: seven ASCII characters, then C3 A9 for the one accented letter.
    QCOMPARE(design.source, std::string("ac\tgt\nR\xc3\xa9"));
}

void DesignRunTest::realConfirmationBox_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("OK clicked") << "ok" << true;
    QTest::newRow("Cancel clicked") << "cancel" << false;
    QTest::newRow("Return takes the default") << "return" << true;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("closed") << "close" << false;
}

namespace {

// Calls `answer` with the first modal box that opens.
void whenModalOpens(std::function<void(QMessageBox&)> answer) {
    // Must be armed before the call that opens the box, because that call blocks until the box is
    // closed. The timer keeps firing in the box's own event loop.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer = std::move(answer)] {
        // The cast gives null when nothing modal is open or when it is not a message box; the
        // timer then simply tries again 10 ms later.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        // Stopped before the answer runs, since the answer may lead to a second box that this
        // timer must not pick up. deleteLater() instead of delete, because this lambda belongs to
        // a connection of the timer and is still running.
        poll->stop();
        poll->deleteLater();
        answer(*box);
    });
    poll->start();
}

// Drops the '&' of keyboard mnemonics and sorts, because both the mnemonics and the order of the
// buttons depend on the platform's style.
QStringList buttonTexts(const QMessageBox& box) {
    QStringList texts;
    for (const QAbstractButton* button : box.buttons()) {
        texts << button->text().remove('&');
    }
    texts.sort();
    return texts;
}

bool anyButtonIcon(const QMessageBox& box) {
    for (const QAbstractButton* button : box.buttons()) {
        if (!button->icon().isNull()) {
            return true;
        }
    }
    return false;
}

} // namespace

void DesignRunTest::realConfirmationBox() {
    QFETCH(QString, how);
    QFETCH(bool, accepted);

    QString title, text;
    QStringList buttons;
    // Filled in while the box is open, since it can't be examined once confirm() has returned. The
    // flags start as false, so a callback that never ran fails the checks.
    bool iconless = false, okIsDefault = false, plain = false;
    whenModalOpens([&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        buttons = buttonTexts(box);
        iconless =
            box.icon() == QMessageBox::NoIcon && box.iconPixmap().isNull() && !anyButtonIcon(box);
        okIsDefault = box.defaultButton() == box.button(QMessageBox::Ok);
        plain = box.textFormat() == Qt::PlainText;
        if (how == "ok") {
            box.button(QMessageBox::Ok)->click();
        } else if (how == "cancel") {
            box.button(QMessageBox::Cancel)->click();
        } else if (how == "return") {
            QTest::keyClick(&box, Qt::Key_Return);
        } else if (how == "escape") {
            QTest::keyClick(&box, Qt::Key_Escape);
        } else {
            box.close();
        }
    });

    zelnor::app::MessageBoxDialogs real;
    // Blocks until the callback above has answered the box, so the captured locals are complete,
    // and still alive, when they are used.
    QCOMPARE(real.confirm(*window), accepted);
    QCOMPARE(title, QString("Zelnor PCR Primer Designer"));
    QCOMPARE(text, QString::fromUtf8(zelnor::messages::confirmation.data()));
    QCOMPARE(buttons, (QStringList{"Cancel", "OK"}));
    QVERIFY(iconless);
    QVERIFY(okIsDefault);
    QVERIFY(plain);
}

void DesignRunTest::realWarningBoxWhileHidden() {
    // The whole run with the real boxes: OK at the confirmation, then the warning.
    window->result->setPlainText("an earlier report");
    design.outcome = {DesignOutcome::Kind::Warning, "The input range is invalid."};

    QString title, text;
    QStringList buttons;
    bool iconless = false, windowHidden = false;
    whenModalOpens([&](QMessageBox& confirmation) {
        // Armed before OK is clicked, as the click lets the run go on to the warning. The outer
        // timer has already stopped, so each box gets its own answer.
        whenModalOpens([&](QMessageBox& box) {
            title = box.windowTitle();
            text = box.text();
            buttons = buttonTexts(box);
            iconless = box.icon() == QMessageBox::NoIcon && !anyButtonIcon(box);
            windowHidden = !window->isVisible();
            box.button(QMessageBox::Ok)->click();
        });
        confirmation.button(QMessageBox::Ok)->click();
    });

    zelnor::app::MessageBoxDialogs real;
    zelnor::app::DesignRun(
        *window, real, [this](std::string_view s, const ParameterTexts& t) { return design(s, t); },
        [this](const zelnor::Design& d) { return design.render(d); });

    QCOMPARE(title, QString("Warning!"));
    QCOMPARE(text, QString("The input range is invalid."));
    QCOMPARE(buttons, QStringList{"OK"});
    QVERIFY(iconless);
    QVERIFY(windowHidden);
    QVERIFY(window->isVisible());
    QCOMPARE(window->result->toPlainText(), QString("an earlier report"));
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(DesignRunTest)
#include "design_run_test.moc"
