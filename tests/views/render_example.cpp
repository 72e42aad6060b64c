// Renders the pictures of a design of a sequence file, set 1, into a folder: the
// screenshots of the documentation are made with it.
//   views_render_example SEQUENCE_FILE OUT_DIR
#include "tests/common/example_design.h"
#include "views/picture_file.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    // Comes first because Qt's fonts and text drawing need an application object, here also for
    // the SVG and PDF files.
    QGuiApplication application(argc, argv);
    const zelnor::testing::ProgramInput input =
        zelnor::testing::readProgramInput(argc, argv, "views_render_example SEQUENCE_FILE OUT_DIR");
    if (input.status != 0) {
        return input.status;
    }
    const zelnor::Design design = zelnor::testing::designOf(input.source);
    const QString& out = input.out;
    int status = 0;
    // Two kinds times three extensions give six files, from example.gel.svg to example.map.pdf.
    for (const auto& [kind, name] : {std::pair{zelnor::views::PictureKind::Gel, "gel"},
                                     std::pair{zelnor::views::PictureKind::PrimerMap, "map"}}) {
        for (const char* extension : {"svg", "png", "pdf"}) {
            const QString path = QStringLiteral("%1/example.%2.%3").arg(out, name, extension);
            // The 0 is the zero-based index of set 1. The environment variable only has to be set,
            // even to an empty value; without it an invalid QSize is passed, which names no size.
            const QString error =
                zelnor::views::savePicture(path, kind, design, 0, "example",
                                           qEnvironmentVariableIsSet("ZELNOR_NATURAL")
                                               ? zelnor::views::naturalSize(kind).toSize()
                                               : QSize());
            if (!error.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                // A failed picture does not end the loops: the others are still tried, and the
                // exit status stays 1.
                status = 1;
            }
        }
    }
    return status;
}
