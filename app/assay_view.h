// The assay view: a non-modal window with a primer set selector, the virtual gel and the
// primer map of the chosen set side by side, and "Save Picture..." (SVG, PNG or PDF of
// what it shows).
#pragma once

#include "design/core/design.h"
#include "views/drawings.h"

#include <QString>
#include <QWidget>
#include <cstddef>

class QComboBox;
class QPushButton;

namespace zelnor::app {

// One picture of the assay drawn to fit the widget.
class PictureWidget final : public QWidget {
public:
    PictureWidget(views::PictureKind kind, QWidget* parent);
    void showSet(const Design* design, std::size_t set, const QString& name);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    views::PictureKind kind_;
    const Design* design_ = nullptr;
    std::size_t set_ = 0;
    QString name_;
};

class AssayView final : public QWidget {
    Q_OBJECT

public:
    // A top-level window over `owner` (it closes with it) showing `design`, a copy.
    AssayView(const Design& design, const QString& name, QWidget* owner);

    // Shows another result, at `set`.
    void showResults(const Design& design, std::size_t set);
    void chooseSet(std::size_t set);
    std::size_t chosenSet() const;
    const Design& design() const { return design_; }

    // Saves the gel and the map of the chosen set side by side at `path` (the format by
    // its extension); empty on success, otherwise the reason.
    QString savePicture(const QString& path) const;

    QComboBox* setSelector;
    QPushButton* saveButton;
    PictureWidget* gel;
    PictureWidget* map;

private:
    void askAndSave();
    void refresh();

    Design design_;
    QString name_;
};

} // namespace zelnor::app
