/*
 * Shows the gel and the primer map of one primer set in a window of its own and saves them as a
 * picture. AssayView owns a copy of the design, and its two PictureWidgets only point into that
 * copy. Every change of result or set ends in refresh, which hands both widgets the same design,
 * set and name, so the pictures cannot drift apart.
 */
#include "app/assay_view.h"

#include "views/picture_file.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelnor::app {

PictureWidget::PictureWidget(views::PictureKind kind, QWidget* parent)
    : QWidget(parent), kind_(kind) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(200, 150);
}

// Keeps the pointer without copying, so the design must outlive the widget's use of it. The view
// assigns new results into the same member, which leaves the pointer valid but still needs this
// call to trigger a repaint.
void PictureWidget::showSet(const Design* design, std::size_t set, const QString& name) {
    design_ = design;
    set_ = set;
    name_ = name;
    update();
}

QSize PictureWidget::sizeHint() const {
    // Two thirds of the laid-out size: the two pictures fit a common screen side by side.
    return (views::naturalSize(kind_) * (2.0 / 3.0)).toSize();
}

void PictureWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Painted even without a design, so the widget is plain white until its first showSet.
    painter.fillRect(rect(), Qt::white);
    if (design_ != nullptr) {
        views::drawPicture(painter, QRectF(rect()), kind_, *design_, set_, name_);
    }
}

// Qt::Window makes this a top-level window although it has a parent; the parent still owns it.
AssayView::AssayView(const Design& design, const QString& name, QWidget* owner)
    : QWidget(owner, Qt::Window), design_(design), name_(name) {
    setObjectName("AssayView");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Gel and Primer Map: %1").arg(name));

    setSelector = new QComboBox(this);
    setSelector->setObjectName("setSelector");
    saveButton = new QPushButton(QStringLiteral("Save Picture..."), this);
    saveButton->setObjectName("savePicture");
    gel = new PictureWidget(views::PictureKind::Gel, this);
    gel->setObjectName("gel");
    map = new PictureWidget(views::PictureKind::PrimerMap, this);
    map->setObjectName("map");

    auto* controls = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Primer set:"), this);
    caption->setBuddy(setSelector);
    controls->addWidget(caption);
    controls->addWidget(setSelector);
    controls->addStretch(1);
    controls->addWidget(saveButton);
    auto* pictures = new QHBoxLayout;
    // Stretch factors, not pixels: spare width is shared 680 to 900 between gel and map.
    pictures->addWidget(gel, 680);
    pictures->addWidget(map, 900);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(pictures, 1);

    connect(setSelector, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { askAndSave(); });
    // Comes last because it uses the selector, both pictures and the button.
    showResults(design, 0);
}

void AssayView::showResults(const Design& design, std::size_t set) {
    design_ = design;
    // Clearing and refilling the selector moves its current index, which would otherwise redraw
    // the pictures in the middle of the rebuild.
    const QSignalBlocker quiet(setSelector);
    setSelector->clear();
    for (const DesignedSet& each : design_.sets) {
        setSelector->addItem(QStringLiteral("%1 (products %2 and %3 bp)")
                                 .arg(each.rank)
                                 .arg(each.forwardProduct.size)
                                 .arg(each.reverseProduct.size));
    }
    chooseSet(set);
}

void AssayView::chooseSet(std::size_t set) {
    if (design_.sets.empty()) {
        refresh();
        return;
    }
    // With the signal blocked, the explicit refresh below is the only redraw. It is needed anyway,
    // since the same index in a new result emits no change signal.
    const QSignalBlocker quiet(setSelector);
    setSelector->setCurrentIndex(static_cast<int>(std::min(set, design_.sets.size() - 1)));
    refresh();
}

std::size_t AssayView::chosenSet() const {
    // An empty selector reports index -1, which becomes 0 here instead of wrapping to a huge
    // unsigned value.
    return static_cast<std::size_t>(std::max(0, setSelector->currentIndex()));
}

void AssayView::refresh() {
    gel->showSet(&design_, chosenSet(), name_);
    map->showSet(&design_, chosenSet(), name_);
    saveButton->setEnabled(!design_.sets.empty());
}

QString AssayView::savePicture(const QString& path) const {
    return views::savePicture(path, views::PictureKind::Assay, design_, chosenSet(), name_);
}

void AssayView::askAndSave() {
    QString selected;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save Picture"),
        QStringLiteral("%1-set%2.svg").arg(name_).arg(chosenSet() + 1),
        QStringLiteral("SVG picture (*.svg);;PNG image (*.png);;PDF document (*.pdf)"), &selected);
    if (path.isEmpty()) {
        return;
    }
    // A name without one of the three extensions takes the chosen filter's.
    QString target = path;
    if (!views::pictureFormatOf(target)) {
        // For example, "plate" with the PNG filter becomes "plate.png"; a filter naming neither
        // png nor pdf gives SVG.
        target += selected.contains("png") ? ".png" : selected.contains("pdf") ? ".pdf" : ".svg";
    }
    const QString error = savePicture(target);
    if (!error.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Save Picture"), error);
    }
}

} // namespace zelnor::app
