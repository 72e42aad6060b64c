// The window's tests and screenshot programs: dialogs that answer by themselves, the
// design and outcome functions the program gives the window, the screenshots' font.
#pragma once

#include "app/design_run.h"
#include "design/zelnor.h"

#include <QApplication>
#include <QFont>
#include <QString>
#include <QStringList>
#include <string_view>

namespace zelnor::testing {

// Confirms every run; keeps the warnings.
class ConfirmingDialogs final : public app::RunDialogs {
public:
    QStringList warnings;
    bool confirm(QWidget&) override { return true; }
    void warn(QWidget&, const QString& text) override { warnings << text; }
};

// The whole design, as the program runs it for the window.
inline app::DesignFunction realDesign() {
    return [](std::string_view source, const ParameterTexts& texts) {
        DesignScratch scratch;
        return runDesign(source, checkRequest(texts), scratch);
    };
}

inline app::OutcomeFunction realOutcome() {
    return [](const Design& design) { return app::outcomeOf(design); };
}

// The documentation's screenshots are drawn in Arial 9 (any sans-serif where it is
// missing), so that they look alike on every machine that makes them.
inline void useScreenshotFont() {
    QFont font("Arial", 9);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
}

} // namespace zelnor::testing
