// Renders the pictures of a design of a sequence file, set 1, into a folder: the
// screenshots of the documentation are made with it.
//   views_render_example SEQUENCE_FILE OUT_DIR
#include "design/pipeline/pipeline.h"
#include "views/picture_file.h"

#include <QFile>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: views_render_example SEQUENCE_FILE OUT_DIR\n");
        return 64;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 66;
    }
    const QByteArray source = file.readAll();
    const zelnor::Design design =
        zelnor::runDesign(std::string_view(source.constData(), static_cast<std::size_t>(source.size())),
                          zelnor::ParameterTexts{});
    const QString out = QString::fromLocal8Bit(argv[2]);
    int status = 0;
    for (const auto& [kind, name] : {std::pair{zelnor::views::PictureKind::Gel, "gel"},
                                     std::pair{zelnor::views::PictureKind::PrimerMap, "map"}}) {
        for (const char* extension : {"svg", "png", "pdf"}) {
            const QString path = QStringLiteral("%1/example.%2.%3").arg(out, name, extension);
            const QString error = zelnor::views::savePicture(path, kind, design, 0, "example", qEnvironmentVariableIsSet("ZELNOR_NATURAL") ? zelnor::views::naturalSize(kind).toSize() : QSize());
            if (!error.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                status = 1;
            }
        }
    }
    return status;
}
