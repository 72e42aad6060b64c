// The virtual gel: title, the suggested agarose percentage, the ladder lane with its sizes
// and the three genotype lanes with every band labelled.
#include "views/drawing_style.h"
#include "views/drawings.h"
#include "views/gel_model.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace zelnor::views {

namespace {

using style::Anchor;

// The laid-out gel, pixels at 96 dpi.
constexpr double gelWidth = 680.0;
constexpr double gelHeight = 660.0;
// The 78 pixels left of the panel hold the ladder's size labels, which are right-aligned to end at
// 70.
constexpr double panelLeft = 78.0;
constexpr double panelRight = 646.0;
constexpr double panelTop = 92.0;
// The 48 pixels under the panel take two lines of notes, with their baselines at 634 and 652.
constexpr double panelBottom = 612.0;
constexpr double bandHeight = 5.0;
constexpr double bandFraction = 0.45; // of the lane's width
// Sample bands sit left of the lane's centre, their size labels right of them.
constexpr double sampleShift = -0.12; // of the lane's width

// Three significant digits without trailing zeros, so 3.0 prints as 3 and 1.5 as 1.5.
QString percentText(double percent) {
    return QString::number(percent, 'g', 3);
}

// Turns a fraction of the run into a height on the panel: 0.07 gives 92 + 0.07 * 520 = 128.4 and
// 0.93 gives 575.6. The wells end at 106, so a band at topDistance stays clear of them.
double yOf(double distance) {
    return panelTop + distance * (panelBottom - panelTop);
}

} // namespace

// The assay picture sets the map to the right of the gel: 680 + 900 = 1580 wide and as tall as the
// taller part, 660. The map's size repeats mapWidth and mapHeight of the map drawing, so they must
// change together.
QSizeF naturalSize(PictureKind kind) {
    const QSizeF map(900.0, 440.0);
    switch (kind) {
    case PictureKind::Gel:
        break;
    case PictureKind::PrimerMap:
        return map;
    case PictureKind::Assay:
        return QSizeF(gelWidth + map.width(), std::max(gelHeight, map.height()));
    }
    return QSizeF(gelWidth, gelHeight);
}

void drawPicture(QPainter& painter, const QRectF& area, PictureKind kind, const Design& design,
                 std::size_t set, const QString& recordName, const QString& frame) {
    switch (kind) {
    case PictureKind::Gel:
        drawGel(painter, area, design, set, recordName);
        return;
    case PictureKind::PrimerMap:
        drawPrimerMap(painter, area, design, set, recordName, frame);
        return;
    case PictureKind::Assay:
        break;
    }
    const QSizeF whole = naturalSize(PictureKind::Assay);
    const QSizeF map = naturalSize(PictureKind::PrimerMap);
    painter.save();
    // The rectangles below are in the coordinates of the 1580 by 660 picture, so this has to come
    // before them.
    style::fitInto(painter, area, whole);
    // The map covers only 440 of the 660 units of height, so the ground is painted for the whole
    // picture first.
    painter.fillRect(QRectF(QPointF(0, 0), whole), Qt::white);
    drawGel(painter, QRectF(0, 0, gelWidth, whole.height()), design, set, recordName);
    // Centred on the gel's height: (660 - 440) / 2 puts the map's top at 110. Each part gets a
    // rectangle of its natural size, which keeps both at one scale.
    drawPrimerMap(painter, QRectF(QPointF(gelWidth, (whole.height() - map.height()) / 2.0), map),
                  design, set, recordName, frame);
    painter.restore();
}

void drawGel(QPainter& painter, const QRectF& area, const Design& design, std::size_t set,
             const QString& recordName) {
    painter.save();
    style::beginDrawing(painter, area, QSizeF(gelWidth, gelHeight));
    // This has to come before design.sets[set], which would otherwise be read out of range. The
    // early return needs its own restore() to match the save() above.
    if (design.status != DesignStatus::Designed || set >= design.sets.size()) {
        style::drawNoSetNotice(painter, QSizeF(gelWidth, gelHeight));
        painter.restore();
        return;
    }
    const DesignedSet& chosen = design.sets[set];
    const GelLayout gel = layoutGel(chosen);

    // Title and the gel to run.
    painter.setPen(style::ink);
    painter.setFont(style::font(17, true));
    // The title may use the width less a margin of 16 on both sides, 648 pixels.
    style::text(painter, 16, 28,
                style::titleLine(painter, recordName,
                                 QStringLiteral(": primer set %1, virtual gel").arg(chosen.rank),
                                 gelWidth - 32),
                Anchor::Left);
    // Kept as text because the warning at the bottom names the same percentage.
    const QString percent = percentText(gel.agarosePercent);
    painter.setFont(style::font(13));
    style::text(
        painter, 16, 50,
        QStringLiteral("Suggested: %1% agarose, 100 bp ladder. Band sizes in bp.").arg(percent),
        Anchor::Left);

    // Lane captions above the wells.
    const double laneWidth = (panelRight - panelLeft) / 4.0;
    // The centre of a lane's bands (and of its well and caption).
    const auto laneCentre = [&](int lane) {
        // Lanes are 568 / 4 = 142 pixels wide. The ladder, lane 0, is centred at 78 + 71 = 149;
        // lane 1 shifts left by 0.12 of a lane to 78 + 1.38 * 142 = 273.96, which leaves room for
        // its size labels on the right.
        return panelLeft + (lane + 0.5 + (lane > 0 ? sampleShift : 0.0)) * laneWidth;
    };
    painter.setFont(style::font(14, true));
    style::text(painter, laneCentre(0), panelTop - 10, QString::fromStdString(gel.ladder.label),
                Anchor::Centre);
    // Column 0 belongs to the ladder, so sample i stands in column i + 1, here and where the bands
    // are drawn.
    for (int lane = 0; lane < 3; ++lane) {
        style::text(painter, laneCentre(lane + 1), panelTop - 10,
                    QString::fromStdString(gel.samples[lane].label), Anchor::Centre);
    }

    // The gel and its wells.
    painter.fillRect(QRectF(panelLeft, panelTop, panelRight - panelLeft, panelBottom - panelTop),
                     style::gelBackground);
    // A well is as wide as the bands below it and shares their centre.
    for (int lane = 0; lane < 4; ++lane) {
        const double width = laneWidth * bandFraction;
        painter.fillRect(QRectF(laneCentre(lane) - width / 2.0, panelTop + 6, width, 8),
                         QColor(0x0d, 0x0d, 0x0d));
    }

    const QFont labelFont = style::font(12);
    // The least distance between the baselines of two labels, a little under the font's full
    // height.
    const double labelGap = QFontMetricsF(labelFont).height() * 0.95;
    // Added to a label's height to get its baseline, so that the digits are centred on that height
    // and do not stand on it.
    const double ascentHalf = QFontMetricsF(labelFont).capHeight() / 2.0;
    painter.setFont(labelFont);

    // Bands of one lane with their size labels, spread so that they never overlap.
    const auto drawLane = [&](const GelLane& lane, int index, bool labelsLeft) {
        const double centre = laneCentre(index);
        const double width = laneWidth * bandFraction;
        std::vector<double> ys;
        // ys keeps where the bands really are, index for index with lane.bands. The labels may
        // move away from it, while the leaders and brackets still point to it.
        for (const GelBand& band : lane.bands) {
            const double y = yOf(band.distance);
            ys.push_back(y);
            const QColor colour = band.kind == BandKind::Ladder      ? style::ladderBand
                                  : band.kind == BandKind::OffTarget ? style::offTargetBand
                                                                     : style::gelBand;
            painter.fillRect(QRectF(centre - width / 2.0, y - bandHeight / 2.0, width, bandHeight),
                             colour);
        }
        // Largest first, so the bands run down the gel and ys ascend.
        const std::vector<double> labelYs =
            spreadLabels(ys, labelGap, panelTop + 20, panelBottom - 4);
        // A label's height comes from labelYs and its band's from ys; the two differ only where
        // labels were pushed apart or back inside the limits.
        for (std::size_t i = 0; i < lane.bands.size(); ++i) {
            const double y = labelYs[i];
            const QString size = QString::number(lane.bands[i].size);
            if (labelsLeft) {
                // Set again for each label, because the leader of the one before may have left the
                // pen grey.
                painter.setPen(style::ink);
                style::text(painter, panelLeft - 8, y + ascentHalf, size, Anchor::Right);
                // A leader from a label moved off its band.
                if (std::abs(y - ys[i]) > 1.0) {
                    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 0.8));
                    painter.drawLine(QPointF(panelLeft - 6, y), QPointF(panelLeft, ys[i]));
                }
            } else {
                // Off-target labels take the colour of their bands; the labels of the control and
                // both alleles share one colour.
                painter.setPen(lane.bands[i].kind == BandKind::OffTarget ? style::offTargetBand
                                                                         : style::gelBand);
                const QString label = size + QStringLiteral(" bp");
                style::text(painter, centre + width / 2.0 + 6, y + ascentHalf, label, Anchor::Left);
                // The leader bridges the 6 pixels between the band's right edge and its label. A
                // shift of one pixel or less gets none.
                if (std::abs(y - ys[i]) > 1.0) {
                    painter.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 0.8));
                    painter.drawLine(QPointF(centre + width / 2.0, ys[i]),
                                     QPointF(centre + width / 2.0 + 5, y));
                }
            }
        }
        // Bands the gel cannot tell apart: an orange bracket left of them and a "!".
        for (std::size_t i = 0; i < lane.bands.size(); ++i) {
            if (!lane.bands[i].unresolved) {
                continue;
            }
            std::size_t last = i;
            // Takes in the flagged bands that follow directly. With only bands 1 and 2 flagged,
            // the bracket runs from ys[1] - 5 to ys[2] + 5.
            while (last + 1 < lane.bands.size() && lane.bands[last + 1].unresolved) {
                ++last;
            }
            const double x = centre - width / 2.0 - 7;
            const double top = ys[i] - 5;
            const double bottom = ys[last] + 5;
            QPainterPath bracket;
            bracket.moveTo(x + 4, top);
            bracket.lineTo(x, top);
            bracket.lineTo(x, bottom);
            bracket.lineTo(x + 4, bottom);
            painter.setPen(QPen(style::warning, 2.0));
            // The path is open, but drawPath would still fill it with a brush that was set.
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(bracket);
            painter.setFont(style::font(13, true));
            style::text(painter, x - 4, (top + bottom) / 2.0 + 5, QStringLiteral("!"),
                        Anchor::Right);
            // The size labels are drawn in whatever font is current, so the next lane needs this
            // one back.
            painter.setFont(labelFont);
            // Together with the loop's own step this goes on after the bracketed bands, so none of
            // them starts a second bracket.
            i = last;
        }
    };
    // The ladder's labels stand outside the panel on its left, the samples' labels inside it
    // beside their bands.
    drawLane(gel.ladder, 0, true);
    for (int lane = 0; lane < 3; ++lane) {
        drawLane(gel.samples[lane], lane + 1, false);
    }

    // What the reader needs to know about the picture.
    painter.setPen(style::ink);
    painter.setFont(style::font(12));
    // Held in a variable because its width decides where the off-target note starts.
    const QString calibration =
        QStringLiteral("Bands placed by log10(size), calibrated on the ladder.");
    style::text(painter, 16, panelBottom + 22, calibration, Anchor::Left);
    // The genome check's predicted off-target products, after it on the same line.
    if (gel.offTargetBands > 0) {
        // The width is measured in the font the calibration text was drawn in, and 8 pixels are
        // left between the two notes.
        const double after = 16 + style::textWidth(style::font(12), calibration) + 8;
        painter.setPen(QPen(style::offTargetBand.darker(170)));
        painter.setFont(style::font(12, true));
        style::text(painter, after, panelBottom + 22,
                    QStringLiteral("Purple: %1 band%2 of predicted off-target products.")
                        .arg(gel.offTargetBands)
                        .arg(gel.offTargetBands == 1 ? QString() : QStringLiteral("s")),
                    Anchor::Left);
        painter.setPen(style::ink);
        painter.setFont(style::font(12));
    }
    if (gel.anyUnresolved) {
        painter.setPen(QPen(style::warning.darker(160)));
        painter.setFont(style::font(12, true));
        // The ratio as a whole percentage: 1.05 on a 3 % gel gives 5. Rounding to no decimals
        // hides the floating-point remainder of the subtraction.
        const QString ratio =
            QString::number((resolvableRatio(gel.agarosePercent) - 1.0) * 100.0, 'f', 0);
        style::text(painter, 16, panelBottom + 40,
                    QStringLiteral("! Bands less than %1% apart in size: the %2% gel does not "
                                   "separate them.")
                        .arg(ratio, percent),
                    Anchor::Left);
    }
    painter.restore();
}

} // namespace zelnor::views
