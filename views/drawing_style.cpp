/*
 * Gives the drawings a common font, page set-up, text placement and number format. A drawing first
 * calls beginDrawing, which changes the painter's transform, and from then on works in its own
 * natural coordinates whatever the target's size. The text helpers measure with the painter's
 * current font, so it has to be set before they are called.
 */
#include "views/drawing_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <array>
#include <charconv>

namespace zelnor::views::style {

QFont font(double pixels, bool bold) {
    QFont face(QStringLiteral("Liberation Sans"));
    face.setStyleHint(QFont::SansSerif);
    // Rounds to the nearest whole pixel and keeps at least 1, since Qt rejects a pixel size of 0
    // or less.
    face.setPixelSize(std::max(1, static_cast<int>(pixels + 0.5)));
    face.setBold(bold);
    // Glyph positions independent of the device's resolution, so that the screen, SVG,
    // PNG and PDF lay text out alike.
    face.setHintingPreference(QFont::PreferNoHinting);
    return face;
}

// The smaller ratio wins so that both sides fit: a 100 x 100 picture in a 200 x 100 area keeps
// scale 1 with 50 free on either side. Both sides of `natural` must be non-zero, as they are
// divisors.
void fitInto(QPainter& painter, const QRectF& area, const QSizeF& natural) {
    const double scale = std::min(area.width() / natural.width(), area.height() / natural.height());
    painter.translate(area.center());
    painter.scale(scale, scale);
    painter.translate(-natural.width() / 2.0, -natural.height() / 2.0);
}

void beginDrawing(QPainter& painter, const QRectF& area, const QSizeF& natural) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    fitInto(painter, area, natural);
    // Filled after the fit, so the rectangle is in natural coordinates and the margins around the
    // picture stay unpainted.
    painter.fillRect(QRectF(QPointF(0, 0), natural), Qt::white);
}

void drawNoSetNotice(QPainter& painter, const QSizeF& natural) {
    painter.setFont(font(16));
    painter.setPen(ink);
    text(painter, natural.width() / 2.0, natural.height() / 2.0,
         QStringLiteral("No primer set to draw."), Anchor::Centre);
}

double textWidth(const QFont& face, const QString& line) {
    return QFontMetricsF(face).horizontalAdvance(line);
}

QString titleLine(const QPainter& painter, const QString& name, const QString& rest, double width) {
    const QFontMetricsF metrics(painter.font());
    // `rest` is measured first and the name gets what remains. If `rest` alone exceeds `width`,
    // the room is 0 and `rest` still appears in full.
    const double room = std::max(0.0, width - metrics.horizontalAdvance(rest));
    return metrics.elidedText(name, Qt::ElideMiddle, room) + rest;
}

void text(QPainter& painter, double x, double baseline, const QString& line, Anchor anchor) {
    const double width = textWidth(painter.font(), line);
    double left = x;
    if (anchor == Anchor::Centre) {
        left = x - width / 2.0;
    } else if (anchor == Anchor::Right) {
        left = x - width;
    }
    painter.drawText(QPointF(left, baseline), line);
}

QString oneDecimal(double x) {
    // The largest double takes 309 digits before the point.
    std::array<char, 320> buffer{};
    // to_chars ignores the locale and writes no terminating null, hence the length taken from
    // written.ptr. 0.25 is an exact tie and gives "0.2".
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer.data(), static_cast<qsizetype>(written.ptr - buffer.data()));
}

QString celsius(double tm) {
    return oneDecimal(tm) + QStringLiteral(" \u00b0C");
}

} // namespace zelnor::views::style
