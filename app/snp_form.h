// The one window of the program: the source box, the fifteen parameter boxes, the
// "Pick Primers" button and the results box, each at its fixed place.
#pragma once

#include "app/design_run.h"
#include "design/core/records.h"

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelnor::app {

class SNPform : public QWidget {
    Q_OBJECT

public:
    // The size of the client area at first opening, pixels at 96 dpi.
    static constexpr int clientWidth = 1034;
    static constexpr int clientHeight = 509;

    // Clicking `design` starts a DesignRun of `designFunction` that shows its message
    // boxes through `dialogs`, which must outlive the window.
    SNPform(RunDialogs& dialogs, DesignFunction designFunction, QWidget* parent = nullptr);

    // The texts of the fifteen parameter boxes, exactly as they stand.
    ParameterTexts parameterTexts() const;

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

private:
    QLineEdit* addParameterBox(const char* name, const QRect& place);
    QLabel* addLabel(const char* name, const QRect& place, const char* caption,
                     Qt::Alignment alignment = Qt::AlignLeft);
    QPlainTextEdit* addTextArea(const char* name, const QRect& place);
};

} // namespace zelnor::app
