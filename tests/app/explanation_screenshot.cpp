// Renders the documentation's screenshot of "Explain This Result...": the dialog for the
// bundled example with a product size window of at most 100 bases, as the offscreen
// platform draws it.
//   app_explanation_screenshot SEQUENCE_FILE OUT.png
#include "app/design_run.h"
#include "app/explanation_dialog.h"
#include "app/explanation_rows.h"
#include "app/main_window.h"
#include "app/snp_form.h"
#include "tests/common/app_fixture.h"
#include "tests/common/example_design.h"

#include <QApplication>

namespace {

class NoDialogs final : public zelnor::app::RunDialogs {
public:
    bool confirm(QWidget&) override { return false; }
    void warn(QWidget&, const QString&) override {}
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const zelnor::testing::ProgramInput input = zelnor::testing::readProgramInput(
        argc, argv, "app_explanation_screenshot SEQUENCE_FILE OUT.png");
    if (input.status != 0) {
        return input.status;
    }
    zelnor::ParameterTexts texts;
    texts.maxfragsize = "100";
    zelnor::testing::useScreenshotFont();
    NoDialogs dialogs;
    const auto mainWindow = zelnor::app::makeMainWindow(dialogs, zelnor::testing::realDesign(),
                                                        zelnor::testing::realOutcome());
    zelnor::app::SNPform& window = *mainWindow;
    zelnor::app::ExplanationDialog dialog(
        zelnor::app::explainForWindow(zelnor::testing::viewOf(input.source), texts), window);
    dialog.show();
    QApplication::processEvents();
    return zelnor::testing::savePng(dialog.grab(), input.out);
}
