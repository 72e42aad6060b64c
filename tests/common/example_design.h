// A sequence file read whole and designed, for the Qt tests and the documentation's
// screenshot programs; with ZELNOR_EXAMPLE_SEQUENCE defined, the bundled example too.
#pragma once

#include "design/pipeline/pipeline_testing.h"

#include <QByteArray>
#include <QFile>
#include <QPixmap>
#include <QString>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string_view>

namespace zelnor::testing {

inline std::string_view viewOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The whole file, or nothing when it cannot be read.
inline std::optional<QByteArray> readSequenceFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

inline Design designOf(const QByteArray& source, const ParameterTexts& texts = {}) {
    return runDesign(viewOf(source), texts);
}

#ifdef ZELNOR_EXAMPLE_SEQUENCE
// The example the test was built with: without it the test cannot run at all.
inline QByteArray exampleSource() {
    const std::optional<QByteArray> source =
        readSequenceFile(QString::fromUtf8(ZELNOR_EXAMPLE_SEQUENCE));
    if (!source) {
        qFatal("cannot read %s", ZELNOR_EXAMPLE_SEQUENCE);
    }
    return *source;
}

inline QString exampleSequence() {
    return QString::fromUtf8(exampleSource());
}

inline Design exampleDesign() {
    return designOf(exampleSource());
}
#endif

// The command line `PROGRAM SEQUENCE_FILE OUT` of a screenshot program: the sequence
// file's bytes and OUT, or, after the message on standard error, the exit status
// (sysexits.h: 64 a wrong command line, 66 an unreadable file).
struct ProgramInput {
    QByteArray source;
    QString out;
    int status = 0;
};

inline ProgramInput readProgramInput(int argc, char** argv, const char* usage) {
    ProgramInput input;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s\n", usage);
        input.status = 64;
        return input;
    }
    const std::optional<QByteArray> source = readSequenceFile(QString::fromLocal8Bit(argv[1]));
    if (!source) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        input.status = 66;
        return input;
    }
    input.source = *source;
    input.out = QString::fromLocal8Bit(argv[2]);
    return input;
}

// Saves a screenshot as PNG: 0, or 74 (EX_IOERR) after the message on standard error.
inline int savePng(const QPixmap& picture, const QString& path) {
    if (!picture.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 74;
    }
    return 0;
}

} // namespace zelnor::testing
