/*
 * Builds the bare form, connects its design run, then adds the assay entries, so they precede any
 * menu section the caller adds to the returned window.
 */
#include "app/main_window.h"

#include "app/assay_entries.h"

#include <utility>

namespace zelnor::app {

std::unique_ptr<SNPform> makeMainWindow(RunDialogs& dialogs, DesignFunction design,
                                        OutcomeFunction outcome, QWidget* parent) {
    auto window = std::make_unique<SNPform>(parent);
    connectDesignRun(*window, dialogs, std::move(design), std::move(outcome));
    window->addResultsMenuSection(&addAssayEntries);
    return window;
}

} // namespace zelnor::app
