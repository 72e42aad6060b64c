// What the pictures share: fonts, colours and the scaling of a laid-out picture into an
// area.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace zelnor::views::style {

// Liberation Sans (Debian fonts-liberation), in pixels so that a picture looks the same
// on every device.
QFont font(double pixels, bool bold = false);

// Okabe & Ito's colour-blind safe palette (Okabe & Ito 2008, "Color Universal Design"),
// paired so that each pair also differs in grey: a dark and a light tone of each strand.
inline const QColor forwardDark{0x00, 0x72, 0xB2};  // blue
inline const QColor forwardLight{0x56, 0xB4, 0xE9}; // sky blue
inline const QColor reverseDark{0xD5, 0x5E, 0x00};  // vermillion
inline const QColor reverseLight{0xE6, 0x9F, 0x00}; // orange
inline const QColor ink{0x1a, 0x1a, 0x1a};
inline const QColor productBar{0xdd, 0xdd, 0xdd}; // the neutral middle of a product bar
inline const QColor gelBackground{0x26, 0x26, 0x26};
inline const QColor gelBand{0xf2, 0xf2, 0xf2};
inline const QColor ladderBand{0xb8, 0xb8, 0xb8};
inline const QColor warning{0xE6, 0x9F, 0x00}; // orange: light on the dark gel
// Okabe & Ito's reddish purple, lightened to read on the dark gel: the bands of predicted
// off-target products.
inline const QColor offTargetBand{0xE0, 0x8F, 0xC0};

// Maps a picture laid out in `natural` into `area`: uniform scale, centred. Call between
// save() and restore().
void fitInto(QPainter& painter, const QRectF& area, const QSizeF& natural);

// Starts a drawing laid out in `natural` on `area`: smooth lines and text, the drawing
// fitted into the area on white. Call after save().
void beginDrawing(QPainter& painter, const QRectF& area, const QSizeF& natural);
// What a drawing of `natural` size shows, at its centre, when there is no primer set to
// draw.
void drawNoSetNotice(QPainter& painter, const QSizeF& natural);

// One line of text whose left (or centre, or right) end sits at x, its baseline at y.
enum class Anchor { Left, Centre, Right };
void text(QPainter& painter, double x, double baseline, const QString& line, Anchor anchor);
double textWidth(const QFont& font, const QString& line);
// A title "<name><rest>" in the painter's font no wider than `width`: a long record name
// is shortened in its middle ("rs_very_lo…_name") so that `rest` always shows.
QString titleLine(const QPainter& painter, const QString& name, const QString& rest, double width);

// One decimal as the report rounds it: the exact binary value, a true tie to the even
// digit (QString::number rounds ties away from zero); the trailing zero is kept ("57.0").
QString oneDecimal(double x);
// A temperature with one decimal and its unit.
QString celsius(double tm);

} // namespace zelnor::views::style
