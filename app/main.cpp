// zelnor: the desktop window. Closing the window ends the program.
#include "app/app_icon.h"
#include "app/design_run.h"
#include "app/snp_form.h"
#include "design/pipeline/pipeline.h"

#include <QApplication>
#include <string_view>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("zelnor");
    QApplication::setApplicationVersion(ZELNOR_VERSION);
    // Lets Wayland and the desktop match the window to zelnor.desktop and its icon.
    QGuiApplication::setDesktopFileName("zelnor");

    QApplication::setWindowIcon(zelnor::app::applicationIcon());

    zelnor::app::MessageBoxDialogs dialogs;
    zelnor::app::SNPform window(dialogs,
                                [](std::string_view source, const zelnor::ParameterTexts& texts) {
                                    return zelnor::designPrimers(source, texts);
                                });
    window.show();
    return application.exec();
}
