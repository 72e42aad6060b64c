// Renders the documentation's screenshot of the assay view: the window's assay view for
// the bundled example, set 1, as the offscreen platform draws it.
//   app_assay_screenshot SEQUENCE_FILE OUT.png
#include "app/assay_view.h"
#include "app/snp_form.h"
#include "tests/common/app_fixture.h"
#include "tests/common/example_design.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const zelnor::testing::ProgramInput input =
        zelnor::testing::readProgramInput(argc, argv, "app_assay_screenshot SEQUENCE_FILE OUT.png");
    if (input.status != 0) {
        return input.status;
    }
    const zelnor::Design design = zelnor::testing::designOf(input.source);
    zelnor::testing::useScreenshotFont();
    zelnor::app::AssayView view(design, zelnor::app::windowRecordName, nullptr);
    view.resize(1280, 560);
    view.show();
    QApplication::processEvents();
    return zelnor::testing::savePng(view.grab(), input.out);
}
