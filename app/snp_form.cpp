#include "app/snp_form.h"

#include "app/app_icon.h"
#include "design/core/messages.h"
#include "design/core/parameter_table.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <utility>

namespace zelnor::app {

namespace {

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr const char* sourceToolTip =
    "Please paste your sequence here and represent only one SNP in IUPAC codes (A/C: M, "
    "A/G: R, A/T: W, C/G: S, C/T: Y and G/T: K).";

// The button face: light grey (192, 192, 192). A style sheet, because the platform
// styles draw their own gradient over a palette colour; the border and the pressed
// and focused states keep it looking and behaving like a button.
constexpr const char* designButtonSheet =
    "QPushButton#design { background-color: rgb(192, 192, 192); color: black;"
    " border: 1px solid rgb(64, 64, 64); border-radius: 2px; }"
    "QPushButton#design:focus { border: 2px solid rgb(0, 0, 0); }"
    "QPushButton#design:pressed { background-color: rgb(160, 160, 160); }";

// The report writes sixteen lines per primer set (the last one a rule of asterisks).
constexpr int reportLinesPerSet = 16;

} // namespace

SNPform::SNPform(QWidget* parent) : QWidget(parent) {
    setObjectName("SNPform");
    setWindowTitle(fromView(messages::windowTitle));
    setWindowIcon(applicationIcon());
    resize(clientWidth, clientHeight);
    // The captions are laid out for a small sans serif: 8 pt Arial (Liberation Sans
    // through fontconfig on Linux) fits the longest of them in its 113 x 41 box.
    QFont windowFont("Arial", 8);
    windowFont.setStyleHint(QFont::SansSerif);
    setFont(windowFont);

    addLabel("Label1", {0, 0, 305, 25}, "Source Sequence:");
    addLabel("Label2", {608, 0, 57, 25}, "Minimum");
    addLabel("Label3", {696, 0, 65, 25}, "Maximum");
    addLabel("Label4", {512, 24, 73, 41}, "Specific Product Size:");
    addLabel("Label5", {512, 72, 73, 41}, "Specific Product Size Ratio:");
    addLabel("Label6", {512, 120, 73, 41}, "Tempreature of Annealing:");
    addLabel("Label7", {512, 168, 73, 41}, "Primer Tm:");
    addLabel("Label8", {512, 216, 73, 41}, "Primer Lenght:");
    addLabel("Label10", {776, 24, 113, 41}, "Inner Primers Concentration [nM]:");
    addLabel("Label9", {776, 72, 113, 41}, "Outer Primers Concentration [nM]:");
    addLabel("Label11", {776, 120, 113, 41}, "Monovalent Cations Concentration [mM]:");
    addLabel("Label13", {776, 168, 113, 41}, "Delta Tm Between Primer Pairs:");
    addLabel("Label12", {680, 304, 113, 41}, "Number of Results:", Qt::AlignRight);
    addLabel("Label14", {0, 336, 161, 25}, "Results:");

    gcode = addTextArea("gcode", {0, 24, 505, 305});
    gcode->setToolTip(sourceToolTip);
    // Lines break between the groups of a pasted sequence, or anywhere in a long run of
    // bases.
    gcode->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    minfragsize = addParameterBox("minfragsize", {592, 24, 73, 41});
    maxfragsize = addParameterBox("maxfragsize", {680, 24, 73, 41});
    minfracratio = addParameterBox("minfracratio", {592, 72, 73, 41});
    maxfracratio = addParameterBox("maxfracratio", {680, 72, 73, 41});
    minantemp = addParameterBox("minantemp", {592, 120, 73, 41});
    maxantmep = addParameterBox("maxantmep", {680, 120, 73, 41});
    mintm = addParameterBox("mintm", {592, 168, 73, 41});
    maxtm = addParameterBox("maxtm", {680, 168, 73, 41});
    minpl = addParameterBox("minpl", {592, 216, 73, 41});
    maxpl = addParameterBox("maxpl", {680, 216, 73, 41});
    cip = addParameterBox("cip", {896, 24, 73, 41});
    cop = addParameterBox("cop", {896, 72, 73, 41});
    cmc = addParameterBox("cmc", {896, 120, 73, 41});
    dtm = addParameterBox("dtm", {896, 168, 73, 41});
    nop = addParameterBox("nop", {800, 296, 73, 41});
    nop->setMaxLength(2);

    // The results box reaches below the first client area; enlarging the window shows
    // the rest of it.
    result = addTextArea("result", {0, 360, 977, 641});
    result->viewport()->setCursor(Qt::ArrowCursor);
    // The report is laid out in columns with tabs: a fixed-pitch font with tab stops
    // every 8 characters shows it as a terminal does, and its 129-character rule lines
    // fit the box's width at 9 pt (Courier New, Liberation Mono through fontconfig).
    QFont reportFont("Courier New", 9);
    reportFont.setStyleHint(QFont::TypeWriter);
    reportFont.setFixedPitch(true);
    result->setFont(reportFont);
    result->setTabStopDistance(8 * QFontMetricsF(reportFont).horizontalAdvance(QLatin1Char(' ')));

    design = new QPushButton("Pick Primers", this);
    design->setObjectName("design");
    design->setGeometry(520, 280, 145, 73);
    QFont buttonFont("Times New Roman", 12, QFont::Bold);
    design->setFont(buttonFont);
    design->setStyleSheet(designButtonSheet);
    design->setAutoDefault(false);

    // A 1-pixel vertical line from (760, 0) to (760, 264), both ends included.
    Line1 = new QFrame(this);
    Line1->setObjectName("Line1");
    Line1->setFrameShape(QFrame::VLine);
    Line1->setFrameShadow(QFrame::Plain);
    Line1->setLineWidth(1);
    Line1->setGeometry(760, 0, 1, 265);

    const QList<QWidget*> focusOrder = {
        gcode,     design,    minfragsize, maxfragsize, minfracratio, maxfracratio,
        minantemp, maxantmep, maxtm,       mintm,       maxpl,        minpl,
        cip,       cop,       cmc,         nop,         result,       dtm};
    for (qsizetype i = 1; i < focusOrder.size(); ++i) {
        setTabOrder(focusOrder[i - 1], focusOrder[i]);
    }
    gcode->setFocus();

    // A right-click on the results box: its editing entries and the features' entries.
    result->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(result, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        QMenu* menu = createResultsMenu(position);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(result->viewport()->mapToGlobal(position));
    });
}

void SNPform::keepResults(Design design) {
    kept_ = std::move(design);
    emit resultsKept();
}

const Design* SNPform::designedResults() const {
    return kept_ && kept_->status == DesignStatus::Designed && !kept_->sets.empty() ? &*kept_
                                                                                    : nullptr;
}

void SNPform::addResultsMenuSection(ResultsMenuSection section) {
    menuSections_.push_back(std::move(section));
}

std::size_t SNPform::setAt(const QPoint& position) const {
    const Design* design = designedResults();
    if (design == nullptr) {
        return 0;
    }
    const int line = result->cursorForPosition(position).blockNumber();
    const auto block = static_cast<std::size_t>(std::max(0, line) / reportLinesPerSet);
    return std::min(block, design->sets.size() - 1);
}

QMenu* SNPform::createResultsMenu(const QPoint& position) {
    QMenu* menu = result->createStandardContextMenu(position);
    const std::size_t chosen = setAt(position);
    for (const ResultsMenuSection& section : menuSections_) {
        menu->addSeparator();
        section(*menu, *this, chosen);
    }
    return menu;
}

ParameterTexts SNPform::parameterTexts() const {
    ParameterTexts texts;
    for (const ParameterInfo& info : parameterTable) {
        const auto* box = findChild<QLineEdit*>(
            QString::fromUtf8(info.name.data(), static_cast<qsizetype>(info.name.size())));
        texts.*info.text = box != nullptr ? box->text().toStdString() : std::string();
    }
    return texts;
}

QLineEdit* SNPform::addParameterBox(const char* name, const QRect& place) {
    // The initial text is the parameter's default.
    const ParameterInfo* info = findParameter(name);
    const std::string_view text = info != nullptr ? info->defaultText : std::string_view();
    auto* box =
        new QLineEdit(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), this);
    box->setObjectName(name);
    box->setGeometry(place);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

QLabel* SNPform::addLabel(const char* name, const QRect& place, const char* caption,
                          Qt::Alignment alignment) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

QPlainTextEdit* SNPform::addTextArea(const char* name, const QRect& place) {
    auto* box = new QPlainTextEdit(this);
    box->setObjectName(name);
    box->setGeometry(place);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of inserting a tab character.
    box->setTabChangesFocus(true);
    return box;
}

} // namespace zelnor::app
