#include "app/design_run.h"

#include "app/snp_form.h"
#include "design/core/messages.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>
#include <exception>
#include <string>
#include <utility>

namespace zelnor::app {

namespace {

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A message box with no icon, neither in the box nor on its buttons (some styles put
// standard icons on OK and Cancel).
void clearIcons(QMessageBox& box) {
    box.setIcon(QMessageBox::NoIcon);
    for (QAbstractButton* button : box.buttons()) {
        button->setIcon(QIcon());
    }
}

// The design reached the report stage and the box `result` now holds its report, or
// the run stopped at a warning.
void runStages(SNPform& window, RunDialogs& dialogs, const DesignFunction& design,
               const OutcomeFunction& outcomeOf) {
    const std::string source = window.gcode->toPlainText().toStdString();
    Design result = design(source, window.parameterTexts());
    const DesignOutcome outcome = outcomeOf(result);
    if (outcome.kind == DesignOutcome::Kind::Warning) {
        dialogs.warn(window, QString::fromStdString(outcome.text));
        return;
    }
    window.result->setPlainText(QString::fromStdString(outcome.text));
    window.keepResults(std::move(result));
}

} // namespace

bool MessageBoxDialogs::confirm(QWidget& window) {
    QMessageBox box(&window);
    box.setWindowTitle(fromView(messages::windowTitle));
    box.setTextFormat(Qt::PlainText);
    box.setText(fromView(messages::confirmation));
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    // Escape and the title bar's close button both answer Cancel.
    box.setEscapeButton(QMessageBox::Cancel);
    clearIcons(box);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Ok);
}

void MessageBoxDialogs::warn(QWidget& window, const QString& text) {
    QMessageBox box(&window);
    box.setWindowTitle(fromView(messages::warningTitle));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    clearIcons(box);
    box.exec();
}

void DesignRun(SNPform& window, RunDialogs& dialogs, const DesignFunction& design,
               const OutcomeFunction& outcome) {
    if (dialogs.confirm(window)) {
        // Window managers place a window anew when it is mapped again; pinning the position
        // of its client area brings the user's window back where it was.
        const QPoint place = window.geometry().topLeft();
        window.hide();
        if (QWindow* handle = window.windowHandle()) {
            handle->setPosition(place);
        }
        try {
            runStages(window, dialogs, design, outcome);
        } catch (const std::exception& failure) {
            // The design has no message for this (memory exhausted by a huge search, for
            // one); the run still ends in order and the window comes back.
            dialogs.warn(window, QStringLiteral("The design run could not be completed (%1).")
                                     .arg(QString::fromUtf8(failure.what())));
        }
    }

    // The ending, after a Cancel, a warning and the report alike.
    if (window.result->toPlainText().isEmpty()) {
        window.result->setPlainText(fromView(messages::notFound));
    }
    window.show();
}

void connectDesignRun(SNPform& window, RunDialogs& dialogs, DesignFunction design,
                      OutcomeFunction outcome) {
    QObject::connect(window.design, &QPushButton::clicked, &window,
                     [&window, &dialogs, run = std::move(design), render = std::move(outcome)] {
                         DesignRun(window, dialogs, run, render);
                     });
}

} // namespace zelnor::app
