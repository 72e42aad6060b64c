// A picture of an assay saved to a file, in the format its extension names: .svg
// (QSvgGenerator), .png (QImage) or .pdf (QPdfWriter). The file appears whole or not at
// all: it is written to a temporary file in the same folder and renamed into place.
#pragma once

#include "views/drawings.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <cstddef>
#include <optional>

namespace zelnor::views {

enum class PictureFormat { Svg, Png, Pdf };

// The format named by the path's extension (case-insensitive), or nothing.
std::optional<PictureFormat> pictureFormatOf(const QString& path);

// Draws `kind` of set `set` (an index into Design::sets) and saves it at `path`. A PNG is
// `pixelSize` pixels (by default twice the natural size, for sharp print); SVG and PDF are
// drawn at the natural size. Empty on success, otherwise one line saying what went wrong;
// an existing file at `path` is then left as it was.
QString savePicture(const QString& path, PictureKind kind, const Design& design, std::size_t set,
                    const QString& recordName, QSize pixelSize = QSize(),
                    const QString& frame = QString());

// The two halves of savePicture, for callers that draw on several threads and write in
// order: the picture's bytes in memory (nothing, and `error` set, when it cannot be
// drawn; safe on any thread), and the whole-or-nothing write of finished bytes.
std::optional<QByteArray> renderPicture(PictureFormat format, PictureKind kind,
                                        const Design& design, std::size_t set,
                                        const QString& recordName, QSize pixelSize, QString& error,
                                        const QString& frame = QString());
QString writePictureFile(const QString& path, const QByteArray& bytes);

} // namespace zelnor::views
