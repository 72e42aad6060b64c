// The window as the user meets it: controls, texts, places, focus order and limits.
#include "app/app_icon.h"
#include "app/design_run.h"
#include "app/main_window.h"
#include "app/snp_form.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>

using zelnor::app::SNPform;

namespace {

// A run must never start in these tests; both answers fail loudly.
class UnusedDialogs final : public zelnor::app::RunDialogs {
public:
    bool confirm(QWidget&) override {
        qFatal("unexpected confirmation box");
        // qFatal ends the process, so this value reaches no caller; it only gives the function a
        // return of the right type.
        return false;
    }
    void warn(QWidget&, const QString&) override { qFatal("unexpected warning box"); }
};

// Handed to makeMainWindow as the design step. Being called at all ends the test program, so a run
// started by accident cannot pass as an empty design.
zelnor::Design unusedDesign(std::string_view, const zelnor::ParameterTexts&) {
    qFatal("unexpected design run");
    return {};
}

zelnor::app::DesignOutcome unusedOutcome(const zelnor::Design&) {
    qFatal("unexpected report");
    return {};
}

// Object names, matched letter by letter by findChild, so an entry has to keep the spelling the
// window uses. A box left out here is skipped by parameterBoxesAreCentredSingleLines without any
// failure.
const QStringList parameterBoxes = {"minfragsize", "maxfragsize", "minfracratio", "maxfracratio",
                                    "minantemp",   "maxantmep",   "mintm",        "maxtm",
                                    "minpl",       "maxpl",       "cip",          "cop",
                                    "cmc",         "dtm",         "nop"};

// Tries the known control classes in turn. The fallback text differs from an empty string on
// purpose: a "gcode" of some other class would then fail its row, which expects "".
QString shownText(const QWidget* control) {
    if (const auto* box = qobject_cast<const QLineEdit*>(control)) {
        return box->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        return button->text();
    }
    if (const auto* area = qobject_cast<const QPlainTextEdit*>(control)) {
        return area->toPlainText();
    }
    return "<no text>";
}

} // namespace

// Qt Test calls init before and cleanup after each test function, and again for each data row, so
// text typed or sizes set in one row do not reach the next.
class SnpFormTest : public QObject {
    Q_OBJECT

private slots:
    // The wait matters for the focus and typing tests: QApplication::focusWidget() is null until a
    // window of the program is active. A failed check here makes Qt Test skip the test function.
    void init() {
        window = zelnor::app::makeMainWindow(dialogs, &unusedDesign, &unusedOutcome);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    // Destroys the window before the next init. Without this, the assignment there would build the
    // new window while the old one was still open and perhaps active.
    void cleanup() { window.reset(); }

    void controlTextsAndPlaces_data();
    void controlTextsAndPlaces();
    void windowOpensAtClientSizeAndResizes();
    void captionAndIcon();
    void parameterBoxesAreCentredSingleLines();
    void labelsWrapAndAlign_data();
    void labelsWrapAndAlign();
    void lineIsVertical();
    void multiLineBoxes_data();
    void multiLineBoxes();
    void reportLinesFitTheResultsBox();
    void sourceToolTip();
    void buttonFontAndFace();
    void focusStartsInSourceAndFollowsTheOrder();
    void nopTakesAtMostTwoCharacters_data();
    void nopTakesAtMostTwoCharacters();

private:
    // Declared before the window and therefore destroyed after it, because the window is built
    // with this object.
    UnusedDialogs dialogs;
    std::unique_ptr<SNPform> window;
};

void SnpFormTest::controlTextsAndPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");

    // The name serves both as the row's tag in the test log and as the object name to look up. The
    // three values must be streamed in the order and with the types of the columns above.
    const auto row = [](const char* name, QRect place, const char* text) {
        QTest::newRow(name) << QString(name) << place << QString(text);
    };
    row("gcode", {0, 24, 505, 305}, "");
    row("minfragsize", {592, 24, 73, 41}, "70");
    row("maxfragsize", {680, 24, 73, 41}, "400");
    row("minfracratio", {592, 72, 73, 41}, "1.1");
    row("maxfracratio", {680, 72, 73, 41}, "3");
    row("minantemp", {592, 120, 73, 41}, "55");
    row("maxantmep", {680, 120, 73, 41}, "65");
    row("mintm", {592, 168, 73, 41}, "50");
    row("maxtm", {680, 168, 73, 41}, "65");
    row("minpl", {592, 216, 73, 41}, "22");
    row("maxpl", {680, 216, 73, 41}, "28");
    row("cip", {896, 24, 73, 41}, "200");
    row("cop", {896, 72, 73, 41}, "200");
    row("cmc", {896, 120, 73, 41}, "50");
    row("dtm", {896, 168, 73, 41}, "3");
    row("nop", {800, 296, 73, 41}, "20");
    // The box reaches down to 360 + 641 = 1001, well below the opening height of 509;
    // windowOpensAtClientSizeAndResizes enlarges the window to exactly that height.
    row("result", {0, 360, 977, 641}, "");
    row("design", {520, 280, 145, 73}, "Pick Primers");
    row("Label1", {0, 0, 305, 25}, "Source Sequence:");
    row("Label2", {608, 0, 57, 25}, "Minimum");
    row("Label3", {696, 0, 65, 25}, "Maximum");
    row("Label4", {512, 24, 73, 41}, "Specific Product Size:");
    row("Label5", {512, 72, 73, 41}, "Specific Product Size Ratio:");
    row("Label6", {512, 120, 73, 41}, "Tempreature of Annealing:");
    row("Label7", {512, 168, 73, 41}, "Primer Tm:");
    row("Label8", {512, 216, 73, 41}, "Primer Lenght:");
    row("Label10", {776, 24, 113, 41}, "Inner Primers Concentration [nM]:");
    row("Label9", {776, 72, 113, 41}, "Outer Primers Concentration [nM]:");
    row("Label11", {776, 120, 113, 41}, "Monovalent Cations Concentration [mM]:");
    row("Label13", {776, 168, 113, 41}, "Delta Tm Between Primer Pairs:");
    row("Label12", {680, 304, 113, 41}, "Number of Results:");
    row("Label14", {0, 336, 161, 25}, "Results:");
}

void SnpFormTest::controlTextsAndPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);

    // The search goes through all levels of children, and a size of 1 rules out both a missing
    // control and a second one of the same name. QCOMPARE leaves the function on failure, so
    // front() is not reached on an empty list.
    const auto matches = window->findChildren<QWidget*>(name);
    QCOMPARE(matches.size(), 1);
    const QWidget* control = matches.front();
    // Geometry is relative to the parent, so the expected places hold only for direct children of
    // the window; inside a container the same numbers would mean another spot.
    QCOMPARE(control->parentWidget(), window.get());
    QCOMPARE(control->geometry(), place);
    QCOMPARE(shownText(control), text);
    // Visible here means shown along with its parents, not lying within the window's area: the
    // results box passes although its lower part is cut off at the opening size.
    QVERIFY(control->isVisible());
}

void SnpFormTest::windowOpensAtClientSizeAndResizes() {
    QCOMPARE(window->objectName(), QString("SNPform"));
    QCOMPARE(window->size(), QSize(1034, 509));
    QVERIFY(window->isWindow());
    // Resizable, so that the user can enlarge it to see all of the results box.
    QVERIFY(window->minimumSize() != window->maximumSize());
    window->resize(1034, 1001);
    QCOMPARE(window->size(), QSize(1034, 1001));
    // Enlarging only uncovers the box. Its geometry is the same as at the opening size, so a
    // layout that stretched or moved the controls would fail here.
    QCOMPARE(window->result->geometry(), QRect(0, 360, 977, 641));
}

void SnpFormTest::captionAndIcon() {
    QCOMPARE(window->windowTitle(), QString("Zelnor PCR Primer Designer"));
    const QIcon icon = window->windowIcon();
    QVERIFY(!icon.isNull());
    for (const int size : zelnor::app::iconSizes) {
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                 qPrintable(QString::number(size)));
        QCOMPARE(icon.pixmap(QSize(size, size)).size(), QSize(size, size));
    }
    // Only the two ends of the list are compared, so the order in which the icon reports its sizes
    // counts here, not just which sizes it holds.
    QCOMPARE(icon.availableSizes().first(), QSize(16, 16));
    QCOMPARE(icon.availableSizes().last(), QSize(256, 256));
}

void SnpFormTest::parameterBoxesAreCentredSingleLines() {
    for (const QString& name : parameterBoxes) {
        const auto* box = window->findChild<QLineEdit*>(name);
        QVERIFY2(box != nullptr, qPrintable(name));
        // Alignment is a set of flags; masking tests the horizontal part and leaves the vertical
        // one free.
        QVERIFY2(box->alignment() & Qt::AlignHCenter, qPrintable(name));
        QVERIFY2(!box->isReadOnly(), qPrintable(name));
        // A newly made QLineEdit supplies Qt's own default limit, so the test shows that "nop"
        // alone is restricted without writing that number down.
        QCOMPARE(box->maxLength(), name == "nop" ? 2 : QLineEdit().maxLength());
    }
}

void SnpFormTest::labelsWrapAndAlign_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rightAligned");
    for (int i = 1; i <= 14; ++i) {
        const QString name = QString("Label%1").arg(i);
        QTest::newRow(qPrintable(name)) << name << (i == 12);
    }
}

void SnpFormTest::labelsWrapAndAlign() {
    QFETCH(QString, name);
    QFETCH(bool, rightAligned);
    const auto* label = window->findChild<QLabel*>(name);
    QVERIFY(label != nullptr);
    QVERIFY(label->wordWrap());
    // Both flags are checked, since a centred label has neither: it would pass as "not
    // right-aligned" and fail only on the left flag. The bool casts give QCOMPARE the same type on
    // both sides.
    QCOMPARE(bool(label->alignment() & Qt::AlignRight), rightAligned);
    QCOMPARE(bool(label->alignment() & Qt::AlignLeft), !rightAligned);
    // Captions are shown as they stand, never read as rich text.
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

// A QRect takes a width and a height, not an end point: pixel rows 0 to 264 make a height of 264 -
// 0 + 1 = 265.
void SnpFormTest::lineIsVertical() {
    const auto* line = window->findChild<QFrame*>("Line1");
    QVERIFY(line != nullptr);
    QCOMPARE(line->frameShape(), QFrame::VLine);
    // From (760, 0) to (760, 264), both ends drawn.
    QCOMPARE(line->geometry(), QRect(760, 0, 1, 265));
}

void SnpFormTest::multiLineBoxes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("arrowCursor");
    QTest::newRow("gcode") << "gcode" << false;
    QTest::newRow("result") << "result" << true;
}

void SnpFormTest::multiLineBoxes() {
    QFETCH(QString, name);
    QFETCH(bool, arrowCursor);
    auto* area = window->findChild<QPlainTextEdit*>(name);
    QVERIFY(area != nullptr);
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(area->verticalScrollBar()->isVisible());
    QVERIFY(!area->isReadOnly());
    // By default a QPlainTextEdit takes Tab as a character; this setting is what lets the focus
    // order test pass through both boxes.
    QVERIFY(area->tabChangesFocus());
    // The pointer's shape over the text is set on the viewport, the child widget that shows the
    // text, not on the edit itself.
    QCOMPARE(area->viewport()->cursor().shape() == Qt::ArrowCursor, arrowCursor);

    // Several lines go in as typed.
    area->setFocus();
    QTest::keyClicks(area, "acgt");
    QTest::keyClick(area, Qt::Key_Return);
    QTest::keyClicks(area, "R");
    QCOMPARE(area->toPlainText(), QString("acgt\nR"));
}

void SnpFormTest::reportLinesFitTheResultsBox() {
    // The report's widest lines, its rule of 129 asterisks and its product line with
    // tabbed columns, each stay on one line of the box.
    const QString rule(129, '*');
    const QString product = "Product for allele 'g'           Size:  231           Product Tm:  "
                            "77.9           Annealing Temperature:  56.3";
    // The tabs belong in the sample: each one advances to the next tab stop, so the line is wider
    // than its character count suggests.
    const QString primer = "5'-3': tagttggagaaggagattaagaaccat\t\tTm= 55.7";
    window->result->setPlainText(rule + "\n" + product + "\n" + primer);
    QVERIFY(window->result->font().fixedPitch());
    const QTextDocument* report = window->result->document();
    // Each "\n" starts a new block, so three joined lines give three blocks. The loop then asks
    // each block for its lines on screen; a count of 2 would mean that it wrapped.
    QCOMPARE(report->blockCount(), 3);
    for (int i = 0; i < report->blockCount(); ++i) {
        QCOMPARE(report->findBlockByNumber(i).layout()->lineCount(), 1);
    }
}

void SnpFormTest::sourceToolTip() {
    QCOMPARE(window->gcode->toolTip(),
             QString("Please paste your sequence here and represent only one SNP in IUPAC codes "
                     "(A/C: M, A/G: R, A/T: W, C/G: S, C/T: Y and G/T: K)."));
    // Called without a name, findChildren also returns inner widgets such as viewports and scroll
    // bars, so the text must sit on the edit itself and on none of its parts.
    for (QWidget* other : window->findChildren<QWidget*>()) {
        if (other != window->gcode) {
            QVERIFY2(other->toolTip().isEmpty(), qPrintable(other->objectName()));
        }
    }
}

void SnpFormTest::buttonFontAndFace() {
    QPushButton* button = window->design;
    QCOMPARE(button->font().family(), QString("Times New Roman"));
    QCOMPARE(button->font().pointSize(), 12);
    QVERIFY(button->font().bold());

    // The grey face must really be drawn, not only asked for: sample the rendered button
    // between its border and its caption.
    const QImage face = button->grab().toImage();
    // The sampling points below are in widget coordinates. They fit the image only if it has one
    // pixel per unit, which this size check establishes first.
    QCOMPARE(face.size(), QSize(145, 73));
    // The first three points lie 6 pixels in from the edges near three corners (144 - 138 = 6, 72
    // - 66 = 6); the last is at the middle of the top, above the caption.
    for (const QPoint at : {QPoint(6, 6), QPoint(138, 6), QPoint(6, 66), QPoint(72, 8)}) {
        QCOMPARE(face.pixelColor(at), QColor(192, 192, 192));
    }
}

void SnpFormTest::focusStartsInSourceAndFollowsTheOrder() {
    QCOMPARE(QApplication::focusWidget(), window->gcode);
    // Tab stops after "gcode", ending at "gcode" again so that the whole circle is walked. The
    // order is not that of the places: "maxtm" comes before "mintm", "maxpl" before "minpl", and
    // "dtm" after "result".
    const QStringList order = {
        "design",    "minfragsize", "maxfragsize", "minfracratio", "maxfracratio", "minantemp",
        "maxantmep", "maxtm",       "mintm",       "maxpl",        "minpl",        "cip",
        "cop",       "cmc",         "nop",         "result",       "dtm",          "gcode"};
    for (const QString& next : order) {
        // The key goes to whichever widget holds the focus now, so the loop follows the real chain
        // and stops at the first step that differs.
        QWidget* from = QApplication::focusWidget();
        QVERIFY(from != nullptr);
        QTest::keyClick(from, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
    // Tab moved on from the multi-line boxes instead of typing into them.
    QCOMPARE(window->gcode->toPlainText(), QString());
    QCOMPARE(window->result->toPlainText(), QString());
}

void SnpFormTest::nopTakesAtMostTwoCharacters_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::newRow("third character onto the default") << "20"
                                                      << "5"
                                                      << "20";
    QTest::newRow("three typed into an empty box") << ""
                                                   << "123"
                                                   << "12";
    QTest::newRow("one character") << ""
                                   << "7"
                                   << "7";
}

void SnpFormTest::nopTakesAtMostTwoCharacters() {
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QLineEdit* box = window->nop;
    box->setText(before);
    box->setFocus();
    // Moves the cursor to the end and drops any selection. With "20" selected, typing "5" would
    // replace it and give "5" instead of testing the limit.
    box->end(false);
    QTest::keyClicks(box, typed);
    QCOMPARE(box->text(), after);
}

// Supplies main, which creates the QApplication before the test object. As the Q_OBJECT class is
// declared in a .cpp file, its moc output has to be included after it.
QTEST_MAIN(SnpFormTest)
#include "snp_form_test.moc"
