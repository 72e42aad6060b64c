// The window as the program opens it: SNPform with the Click of its `design` button
// starting a DesignRun and the assay entries in its results box's context menu. Above the
// form, the run and the entries, each of which knows only the form.
#pragma once

#include "app/design_run.h"
#include "app/snp_form.h"

#include <QWidget>
#include <memory>

namespace zelnor::app {

// `design` is the whole design and `outcome` its rendering (zelnor::runDesign and
// zelnor::outcomeOf in the program, stand-ins in the window's tests); the message boxes
// are shown through `dialogs`, which must outlive the window.
std::unique_ptr<SNPform> makeMainWindow(RunDialogs& dialogs, DesignFunction design,
                                        OutcomeFunction outcome, QWidget* parent = nullptr);

} // namespace zelnor::app
