// The design run that the "Pick Primers" button starts: confirm, hide the window, run
// the design, show a warning or write the report, and always end the same way.
#pragma once

#include "design/pipeline/pipeline.h"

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
// report or one warning out.
using DesignFunction = std::function<DesignOutcome(std::string_view, const ParameterTexts&)>;

// One synchronous run over the window's current texts. `design` is the whole design:
// zelnor::designPrimers in the program, a stand-in in the window's tests.
void DesignRun(SNPform& window, RunDialogs& dialogs, const DesignFunction& design);

} // namespace zelnor::app
