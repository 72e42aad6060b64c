// Renders the documentation's screenshot of the assay view: the window's assay view for
// the bundled example, set 1, as the offscreen platform draws it.
//   app_assay_screenshot SEQUENCE_FILE OUT.png
#include "app/assay_view.h"
#include "app/snp_form.h"
#include "design/pipeline/pipeline.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: app_assay_screenshot SEQUENCE_FILE OUT.png\n");
        return 64;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 66;
    }
    const QByteArray source = file.readAll();
    const zelnor::Design design = zelnor::runDesign(
        std::string_view(source.constData(), static_cast<std::size_t>(source.size())),
        zelnor::ParameterTexts{});
    QFont font("Arial", 9);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
    zelnor::app::AssayView view(design, zelnor::app::windowRecordName, nullptr);
    view.resize(1280, 560);
    view.show();
    QApplication::processEvents();
    if (!view.grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 74;
    }
    return 0;
}
