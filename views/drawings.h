// The pictures of an assay, drawn with QPainter from the structured result: one drawing
// code for the screen, SVG, PNG and PDF. Each function draws one primer set (`set`, an
// index into Design::sets) into `area`, scaled to fit and centred; a design without that
// set draws a one-line notice instead.
#pragma once

#include "design/core/design.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstddef>

class QPainter;

namespace zelnor::views {

// Assay: the gel and the map side by side, as the window's assay view shows them.
enum class PictureKind { Gel, PrimerMap, Assay };

// The size each picture is laid out for, in pixels at 96 dpi (points in a PDF).
QSizeF naturalSize(PictureKind kind);

// The virtual agarose gel: the 100 bp ladder and the three genotype lanes.
void drawGel(QPainter& painter, const QRectF& area, const Design& design, std::size_t set,
             const QString& recordName);

// The control amplicon to scale with the four primers, the SNP and the three products.
// `frame` names the coordinates the design's positions are in: empty for the record's
// own letters ("of the record"), a contig's name for a VCF record's design given in
// contig coordinates.
void drawPrimerMap(QPainter& painter, const QRectF& area, const Design& design, std::size_t set,
                   const QString& recordName, const QString& frame = QString());

void drawPicture(QPainter& painter, const QRectF& area, PictureKind kind, const Design& design,
                 std::size_t set, const QString& recordName, const QString& frame = QString());

} // namespace zelnor::views
