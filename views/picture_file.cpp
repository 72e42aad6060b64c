/*
 * Turns a primer design into SVG, PNG or PDF bytes and puts them on disk. savePicture chains the
 * steps: the path's suffix picks the format, renderPicture checks the request and draws into
 * memory, and writePictureFile stores the result. Nothing on disk is touched until drawing has
 * succeeded. Failures travel back as text, and an empty string from the two functions that write
 * means success. No state is kept between calls.
 */
#include "views/picture_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cmath>
#include <sys/stat.h>

namespace zelnor::views {

std::optional<PictureFormat> pictureFormatOf(const QString& path) {
    // Only the text after the last dot counts, in any case: "run.1.PNG" gives "png". A name
    // without a dot gives an empty suffix and so no format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg")) {
        return PictureFormat::Svg;
    }
    if (suffix == QLatin1String("png")) {
        return PictureFormat::Png;
    }
    if (suffix == QLatin1String("pdf")) {
        return PictureFormat::Pdf;
    }
    return std::nullopt;
}

namespace {

QString kindName(PictureKind kind) {
    switch (kind) {
    case PictureKind::Gel:
        return QStringLiteral("gel");
    case PictureKind::PrimerMap:
        return QStringLiteral("primer map");
    case PictureKind::Assay:
        // Assay leaves the switch for the final return, which also serves a value outside the
        // enum.
        break;
    }
    return QStringLiteral("gel and primer map");
}

// Draws into `file` (a buffer in memory); false when the painter could not start on it.
bool render(QIODevice& file, PictureFormat format, PictureKind kind, const Design& design,
            std::size_t set, const QString& recordName, QSize pixelSize, const QString& frame) {
    const QSizeF natural = naturalSize(kind);
    const QRectF area(QPointF(0, 0), natural);
    switch (format) {
    case PictureFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(natural.toSize());
        // The view box keeps the fractional natural size that toSize() rounds, so drawing
        // coordinates match `area` exactly.
        svg.setViewBox(area);
        svg.setTitle(QStringLiteral("%1, %2").arg(recordName, kindName(kind)));
        svg.setDescription(QStringLiteral("Zelnor PCR Primer Designer"));
        QPainter painter;
        if (!painter.begin(&svg)) {
            return false;
        }
        drawPicture(painter, area, kind, design, set, recordName, frame);
        // The generator writes its document to the device when painting ends, so this result is
        // part of whether the drawing worked.
        return painter.end();
    }
    case PictureFormat::Png: {
        QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            return false;
        }
        // A new QImage holds uninitialised pixels, so it needs filling before anything is drawn
        // over it.
        image.fill(Qt::white);
        QPainter painter;
        if (!painter.begin(&image)) {
            return false;
        }
        drawPicture(painter, QRectF(QPointF(0, 0), QSizeF(pixelSize)), kind, design, set,
                    recordName, frame);
        // The painter must let go of the image before it is encoded.
        painter.end();
        return image.save(&file, "PNG");
    }
    case PictureFormat::Pdf: {
        QPdfWriter pdf(&file);
        // One point a unit: the page is the picture's natural size.
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(natural, QPageSize::Point));
        // With no margins, width() and height() below span the whole page. They are read back from
        // the writer, so the drawing fits the page as set, in whole units.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(QStringLiteral("%1, %2").arg(recordName, kindName(kind)));
        pdf.setCreator(QStringLiteral("Zelnor PCR Primer Designer"));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            return false;
        }
        drawPicture(painter, QRectF(0, 0, pdf.width(), pdf.height()), kind, design, set, recordName,
                    frame);
        return painter.end();
    }
    }
    return false;
}

} // namespace

std::optional<QByteArray> renderPicture(PictureFormat format, PictureKind kind,
                                        const Design& design, std::size_t set,
                                        const QString& recordName, QSize pixelSize, QString& error,
                                        const QString& frame) {
    // `set` counts from 0 but the message counts from 1: with two sets, index 2 is refused as
    // "primer set 3".
    if (design.status != DesignStatus::Designed || set >= design.sets.size()) {
        error = QStringLiteral("the design has no primer set %1 to draw").arg(set + 1);
        return std::nullopt;
    }
    // A default QSize is -1 x -1, hence invalid, and means twice the natural size: 420.3 x 300
    // becomes 841 x 600. A size of 0 x 0 is valid to Qt, so it passes here and is refused below.
    if (!pixelSize.isValid()) {
        const QSizeF natural = naturalSize(kind);
        pixelSize = QSize(static_cast<int>(std::lround(2 * natural.width())),
                          static_cast<int>(std::lround(2 * natural.height())));
    }
    // The limit applies to every format, though only PNG uses the size. A side of 20000 passes and
    // 20001 does not. At four bytes a pixel the largest image takes 1.6 billion bytes; if that
    // allocation fails, render returns false.
    if (pixelSize.isEmpty() || pixelSize.width() > 20000 || pixelSize.height() > 20000) {
        error = QStringLiteral("a picture of %1 x %2 pixels cannot be drawn")
                    .arg(pixelSize.width())
                    .arg(pixelSize.height());
        return std::nullopt;
    }
    QBuffer picture;
    picture.open(QIODevice::WriteOnly);
    if (!render(picture, format, kind, design, set, recordName, pixelSize, frame)) {
        error = QStringLiteral("the %1 could not be drawn").arg(kindName(kind));
        return std::nullopt;
    }
    picture.close();
    return picture.data();
}

QString writePictureFile(const QString& path, const QByteArray& bytes) {
    struct stat target {};
    // stat follows links, so a link to a device counts as a device. A path that does not exist
    // yet, or a directory, goes on to QSaveFile.
    if (::stat(QFile::encodeName(path).constData(), &target) == 0 && !S_ISREG(target.st_mode) &&
        !S_ISDIR(target.st_mode)) {
        // A device or a named pipe (/dev/stdout): written in place, since a temporary
        // file renamed over it would replace the node with a plain file.
        QFile device(path);
        // flush pushes out Qt's own buffer, so that a late write error shows up here.
        if (!device.open(QIODevice::WriteOnly) || device.write(bytes) != bytes.size() ||
            !device.flush()) {
            return QStringLiteral("%1: cannot write (%2)").arg(path, device.errorString());
        }
        device.close();
        // Closing can fail too and returns nothing, so the error state is checked afterwards.
        if (device.error() != QFileDevice::NoError) {
            return QStringLiteral("%1: cannot write (%2)").arg(path, device.errorString());
        }
        return {};
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("%1: cannot write (%2)").arg(path, file.errorString());
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return QStringLiteral("%1: cannot write (%2)").arg(path, file.errorString());
    }
    // Only commit replaces the old file; leaving earlier discards the temporary one.
    if (!file.commit()) {
        return QStringLiteral("%1: cannot write (%2)").arg(path, file.errorString());
    }
    return {};
}

QString savePicture(const QString& path, PictureKind kind, const Design& design, std::size_t set,
                    const QString& recordName, QSize pixelSize, const QString& frame) {
    const std::optional<PictureFormat> format = pictureFormatOf(path);
    if (!format) {
        return QStringLiteral("%1: unknown picture format; the name must end in .svg, .png or .pdf")
            .arg(path);
    }
    // Drawn in memory first, so that the file on disk is only open for the short write of
    // finished bytes (to a temporary file beside it, renamed into place).
    QString error;
    const std::optional<QByteArray> bytes =
        renderPicture(*format, kind, design, set, recordName, pixelSize, error, frame);
    if (!bytes) {
        // renderPicture's messages lack the path, so it is added here; those of writePictureFile
        // already carry it.
        return QStringLiteral("%1: %2").arg(path, error);
    }
    return writePictureFile(path, *bytes);
}

} // namespace zelnor::views
