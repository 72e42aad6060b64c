// The design run that the "Pick Primers" button starts: confirm, hide the window, run
// the design, show a warning or write the report, and always end the same way.
#pragma once

#include "app/design_outcome.h"
#include "design/core/design.h"
#include "design/core/records.h"

#include <QString>
#include <functional>
#include <string_view>

class QWidget;

namespace zelnor::app {

class SNPform;

// The two message boxes of a run, behind an interface so that tests can answer them.
class RunDialogs {
public:
    virtual ~RunDialogs() = default;
    // The confirmation box over `window`; true for OK, false for Cancel or closing it.
    virtual bool confirm(QWidget& window) = 0;
    // The "Warning!" box with one OK button; returns when the user has dismissed it.
    virtual void warn(QWidget& window, const QString& text) = 0;
};

// The real message boxes: QMessageBox without icons.
class MessageBoxDialogs final : public RunDialogs {
public:
    bool confirm(QWidget& window) override;
    void warn(QWidget& window, const QString& text) override;
};

// The design as the window calls it: the source text and the parameter texts in, the
// structured result out.
using DesignFunction = std::function<Design(std::string_view, const ParameterTexts&)>;

// What the window shows for a result: the report or one warning.
using OutcomeFunction = std::function<DesignOutcome(const Design&)>;

// One synchronous run over the window's current texts. `design` is the whole design and
// `outcome` its rendering: zelnor::runDesign and outcomeOf in the program,
// stand-ins in the window's tests. A run that reaches the report stage leaves its result
// with the window (SNPform::keptResults).
void DesignRun(SNPform& window, RunDialogs& dialogs, const DesignFunction& design,
               const OutcomeFunction& outcome);

// Makes every Click of the window's `design` button start a DesignRun of `design` that
// shows its message boxes through `dialogs`, which must outlive the window.
void connectDesignRun(SNPform& window, RunDialogs& dialogs, DesignFunction design,
                      OutcomeFunction outcome);

} // namespace zelnor::app
