// The primer map: the control amplicon to scale along the top strand, with the record's
// coordinates, the four primers as arrows on their strands, the SNP and each primer's
// deliberate mismatch, and the three products as bars.
#include "views/drawing_style.h"
#include "views/drawings.h"
#include "views/gel_model.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace zelnor::views {

namespace {

using style::Anchor;

constexpr double mapWidth = 900.0;
constexpr double mapHeight = 440.0;
constexpr double scaleLeft = 60.0;
constexpr double scaleRight = 840.0;
constexpr double topStrandY = 180.0;
constexpr double bottomStrandY = 192.0;
// Arrows sit this far off their strand; the mismatch marks bridge the gap.
constexpr double arrowOffset = 16.0;
constexpr double arrowHeight = 10.0;
constexpr double labelRowStep = 16.0;

// The record's letter positions onto the picture: base p covers [x(p), x(p + 1)).
struct Scale {
    std::size_t first = 1;
    std::size_t last = 1;
    double at(double position) const {
        const double span = static_cast<double>(last - first + 1);
        return scaleLeft +
               (position - static_cast<double>(first)) / span * (scaleRight - scaleLeft);
    }
    double centreOf(std::size_t position) const { return at(static_cast<double>(position) + 0.5); }
};

// A round tick step that gives five to ten ticks.
std::size_t tickStep(std::size_t span) {
    std::size_t step = 1;
    while (true) {
        for (const std::size_t factor : {1U, 2U, 5U}) {
            if (span / (step * factor) <= 8) {
                return step * factor;
            }
        }
        step *= 10;
    }
}

struct PrimerDrawing {
    PrimerRole role;
    QString label;
    QColor fill;
};

QString primerName(PrimerRole role, char allele) {
    switch (role) {
    case PrimerRole::OuterForward:
        return QStringLiteral("FO");
    case PrimerRole::InnerForward:
        return QStringLiteral("FI-%1").arg(QChar(allele).toUpper());
    case PrimerRole::InnerReverse:
        return QStringLiteral("RI-%1").arg(QChar(allele).toUpper());
    case PrimerRole::OuterReverse:
        break;
    }
    return QStringLiteral("RO");
}

// An arrow from `left` to `right` at `y` (its centre line), the head at the 3' end.
QPolygonF arrowShape(double left, double right, double y, bool pointsRight) {
    const double half = arrowHeight / 2.0;
    const double head = std::min(8.0, (right - left) / 2.0);
    if (pointsRight) {
        return QPolygonF({QPointF(left, y - half), QPointF(right - head, y - half),
                          QPointF(right, y), QPointF(right - head, y + half),
                          QPointF(left, y + half)});
    }
    return QPolygonF({QPointF(right, y - half), QPointF(left + head, y - half), QPointF(left, y),
                      QPointF(left + head, y + half), QPointF(right, y + half)});
}

// A label over the SNP's dashed line or a tick: on a white box, so that it stays legible.
void maskedText(QPainter& painter, double x, double baseline, const QString& line, Anchor anchor) {
    const QFontMetricsF metrics(painter.font());
    const double width = metrics.horizontalAdvance(line);
    const double left = anchor == Anchor::Left     ? x
                        : anchor == Anchor::Centre ? x - width / 2.0
                                                   : x - width;
    painter.fillRect(QRectF(left - 2, baseline - metrics.ascent(), width + 4, metrics.height()),
                     Qt::white);
    style::text(painter, x, baseline, line, anchor);
}

} // namespace

void drawPrimerMap(QPainter& painter, const QRectF& area, const Design& design, std::size_t set,
                   const QString& recordName, const QString& frame) {
    const QString coordinates = frame.isEmpty() ? QStringLiteral("the record") : frame;
    painter.save();
    style::beginDrawing(painter, area, QSizeF(mapWidth, mapHeight));
    if (design.status != DesignStatus::Designed || set >= design.sets.size()) {
        style::drawNoSetNotice(painter, QSizeF(mapWidth, mapHeight));
        painter.restore();
        return;
    }
    const DesignedSet& chosen = design.sets[set];
    const DesignedPrimer& outerForward = chosen.primer(PrimerRole::OuterForward);
    const DesignedPrimer& outerReverse = chosen.primer(PrimerRole::OuterReverse);
    const Scale scale{outerForward.start, std::max(outerReverse.end, outerForward.start)};
    const DesignedSnp& snp = design.snp;
    const QString alleles =
        QStringLiteral("%1/%2").arg(QChar(snp.alleles[0])).arg(QChar(snp.alleles[1]));

    // Title.
    painter.setPen(style::ink);
    painter.setFont(style::font(17, true));
    style::text(painter, 16, 28,
                style::titleLine(painter, recordName,
                                 QStringLiteral(": primer set %1, primer map").arg(chosen.rank),
                                 mapWidth - 32),
                Anchor::Left);
    painter.setFont(style::font(13));
    style::text(painter, 16, 50,
                QStringLiteral("Control amplicon %1 to %2 (%3 bp) of %6; SNP %4 at %5.")
                    .arg(scale.first)
                    .arg(scale.last)
                    .arg(chosen.outerProductSize)
                    .arg(alleles)
                    .arg(snp.position)
                    .arg(coordinates),
                Anchor::Left);

    // The SNP: a dashed line through both strands and the products, its alleles on top.
    const double snpX = scale.centreOf(snp.position);
    painter.setPen(QPen(style::ink, 1.0, Qt::DashLine));
    painter.drawLine(QPointF(snpX, 108), QPointF(snpX, 396));
    painter.setFont(style::font(13, true));
    painter.setPen(style::ink);
    const QString snpLabel = QStringLiteral("SNP %1 (%2)").arg(alleles).arg(snp.position);
    const double snpLabelWidth = style::textWidth(painter.font(), snpLabel);
    const double snpLabelX =
        std::clamp(snpX, scaleLeft + snpLabelWidth / 2.0, scaleRight - snpLabelWidth / 2.0);
    style::text(painter, snpLabelX, 100, snpLabel, Anchor::Centre);

    // The two strands.
    painter.setPen(QPen(style::ink, 2.0));
    painter.drawLine(QPointF(scaleLeft, topStrandY), QPointF(scaleRight, topStrandY));
    painter.drawLine(QPointF(scaleLeft, bottomStrandY), QPointF(scaleRight, bottomStrandY));
    painter.setFont(style::font(12));
    style::text(painter, scaleLeft - 6, topStrandY + 4, QStringLiteral("5'"), Anchor::Right);
    style::text(painter, scaleRight + 6, topStrandY + 4, QStringLiteral("3'"), Anchor::Left);
    style::text(painter, scaleLeft - 6, bottomStrandY + 8, QStringLiteral("3'"), Anchor::Right);
    style::text(painter, scaleRight + 6, bottomStrandY + 8, QStringLiteral("5'"), Anchor::Left);

    // The primers: forward ones above the top strand pointing right, reverse ones below
    // the bottom strand pointing left; labels stacked in rows so that none overlap.
    const std::array<PrimerDrawing, 4> primers{{
        {PrimerRole::OuterForward, {}, style::forwardLight},
        {PrimerRole::InnerForward, {}, style::forwardDark},
        {PrimerRole::InnerReverse, {}, style::reverseDark},
        {PrimerRole::OuterReverse, {}, style::reverseLight},
    }};
    const QFont labelFont = style::font(12);
    painter.setFont(labelFont);
    for (const bool forward : {true, false}) {
        std::vector<std::pair<double, double>> extents;
        std::vector<QString> labels;
        std::vector<const DesignedPrimer*> shown;
        for (const PrimerDrawing& drawing : primers) {
            const DesignedPrimer& primer = chosen.primer(drawing.role);
            if ((primer.strand == Strand::Forward) != forward) {
                continue;
            }
            QString label = QStringLiteral("%1  %2 bp, Tm %3")
                                .arg(primerName(drawing.role, primer.allele))
                                .arg(primer.length)
                                .arg(style::celsius(primer.tm));
            // With a genome check: the primer's binding sites in the genome.
            if (chosen.specificity) {
                const PrimerSites& sites =
                    chosen.specificity->primers[static_cast<std::size_t>(drawing.role)];
                label += sites.repetitive
                             ? QStringLiteral(", %1 sites (repetitive)").arg(sites.sites)
                         : sites.sites == 1 ? QStringLiteral(", 1 site")
                                            : QStringLiteral(", %1 sites").arg(sites.sites);
            }
            const double width = style::textWidth(labelFont, label);
            const double left = scale.at(static_cast<double>(primer.start));
            const double right = scale.at(static_cast<double>(primer.end) + 1.0);
            // A label starts at the primer's 5' end and reads towards its 3' end.
            const double from =
                std::clamp(forward ? left : right - width, 4.0, mapWidth - 4.0 - width);
            extents.emplace_back(from, from + width);
            labels.push_back(label);
            shown.push_back(&primer);

            const double y = forward ? topStrandY - arrowOffset : bottomStrandY + arrowOffset;
            painter.setPen(QPen(style::ink, 0.8));
            painter.setBrush(drawing.fill);
            painter.drawPolygon(arrowShape(left, right, y, forward));
            // The deliberate mismatch: a black triangle from the arrow to the strand it
            // fails to pair with there.
            if (primer.mismatchPosition != 0) {
                const double x = scale.centreOf(primer.mismatchPosition);
                const double base = forward ? y + arrowHeight / 2.0 : y - arrowHeight / 2.0;
                const double tip = forward ? topStrandY - 1.5 : bottomStrandY + 1.5;
                painter.setBrush(style::ink);
                painter.setPen(Qt::NoPen);
                painter.drawPolygon(
                    QPolygonF({QPointF(x - 3.5, base), QPointF(x + 3.5, base), QPointF(x, tip)}));
            }
        }
        const std::vector<int> rows = stackRows(extents, 10.0);
        painter.setPen(style::ink);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const double baseline = forward ? topStrandY - 28 - rows[i] * labelRowStep
                                            : bottomStrandY + 40 + rows[i] * labelRowStep;
            maskedText(painter, extents[i].first, baseline, labels[i], Anchor::Left);
        }
    }

    // The coordinate ruler.
    const double rulerY = 276.0;
    painter.setPen(QPen(style::ink, 1.0));
    painter.drawLine(QPointF(scaleLeft, rulerY), QPointF(scaleRight, rulerY));
    const std::size_t step = tickStep(scale.last - scale.first + 1);
    painter.setFont(style::font(11));
    for (std::size_t tick = (scale.first + step - 1) / step * step; tick <= scale.last;
         tick += step) {
        const double x = scale.centreOf(tick);
        painter.drawLine(QPointF(x, rulerY), QPointF(x, rulerY + 5));
        maskedText(painter, x, rulerY + 18, QString::number(tick), Anchor::Centre);
    }

    // The products: the control and each allele's product as bars with their sizes. A
    // product runs from one primer's 5' end to the other's, so each end of its bar is
    // drawn over that primer's site in that primer's colour, the middle in a neutral
    // grey, and the label names the two primers.
    struct Bar {
        PrimerRole left;  // the forward primer
        PrimerRole right; // the reverse primer
        QString label;
    };
    const auto fillOf = [&primers](PrimerRole role) {
        for (const PrimerDrawing& drawing : primers) {
            if (drawing.role == role) {
                return drawing.fill;
            }
        }
        return style::productBar;
    };
    const auto nameOf = [&chosen](PrimerRole role) {
        return primerName(role, chosen.primer(role).allele);
    };
    const auto barLabel = [&nameOf](const QString& what, PrimerRole left, PrimerRole right,
                                    int size) {
        return QStringLiteral("%1 (%2 + %3): %4 bp")
            .arg(what, nameOf(left), nameOf(right))
            .arg(size);
    };
    const std::array<Bar, 3> bars{{
        {PrimerRole::OuterForward, PrimerRole::OuterReverse,
         barLabel(QStringLiteral("Control"), PrimerRole::OuterForward, PrimerRole::OuterReverse,
                  chosen.outerProductSize)},
        {PrimerRole::InnerForward, PrimerRole::OuterReverse,
         barLabel(QStringLiteral("Allele %1").arg(QChar(chosen.forwardProduct.allele).toUpper()),
                  PrimerRole::InnerForward, PrimerRole::OuterReverse, chosen.forwardProduct.size)},
        {PrimerRole::OuterForward, PrimerRole::InnerReverse,
         barLabel(QStringLiteral("Allele %1").arg(QChar(chosen.reverseProduct.allele).toUpper()),
                  PrimerRole::OuterForward, PrimerRole::InnerReverse, chosen.reverseProduct.size)},
    }};
    const QFont barFont = style::font(12, true);
    painter.setFont(barFont);
    double barY = 310.0;
    constexpr double barHeight = 18.0;
    for (const Bar& bar : bars) {
        const DesignedPrimer& leftPrimer = chosen.primer(bar.left);
        const DesignedPrimer& rightPrimer = chosen.primer(bar.right);
        const double left = scale.at(static_cast<double>(leftPrimer.start));
        const double right = scale.at(static_cast<double>(rightPrimer.end) + 1.0);
        // A primer's site, at least 6 pixels wide so that its colour shows on a long
        // amplicon, at most half the bar.
        const double half = (right - left) / 2.0;
        const double leftEnd = std::min(
            half, std::max(6.0, scale.at(static_cast<double>(leftPrimer.end) + 1.0) - left));
        const double rightEnd =
            std::min(half, std::max(6.0, right - scale.at(static_cast<double>(rightPrimer.start))));
        painter.setPen(Qt::NoPen);
        painter.setBrush(style::productBar);
        painter.drawRect(QRectF(left, barY, right - left, barHeight));
        painter.setBrush(fillOf(bar.left));
        painter.drawRect(QRectF(left, barY, leftEnd, barHeight));
        painter.setBrush(fillOf(bar.right));
        painter.drawRect(QRectF(right - rightEnd, barY, rightEnd, barHeight));
        painter.setPen(QPen(style::ink, 0.8));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(left, barY, right - left, barHeight));

        // The label inside the grey middle when it fits there, else beside the bar.
        const double width = style::textWidth(barFont, bar.label);
        const double middleLeft = left + leftEnd;
        const double middleRight = right - rightEnd;
        painter.setPen(style::ink);
        if (width + 12 <= middleRight - middleLeft) {
            style::text(painter, (middleLeft + middleRight) / 2.0, barY + 13.5, bar.label,
                        Anchor::Centre);
        } else if (right + 8 + width <= mapWidth - 4) {
            style::text(painter, right + 8, barY + 13.5, bar.label, Anchor::Left);
        } else {
            style::text(painter, left - 8, barY + 13.5, bar.label, Anchor::Right);
        }
        barY += 26.0;
    }

    // Legend, two rows.
    painter.setFont(style::font(12));
    const double legendY = 410.0;
    painter.setBrush(style::ink);
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF(
        {QPointF(18, legendY - 10), QPointF(25, legendY - 10), QPointF(21.5, legendY - 3)}));
    painter.setPen(style::ink);
    style::text(painter, 32, legendY, QStringLiteral("deliberate mismatch"), Anchor::Left);
    style::text(painter, 200, legendY,
                QStringLiteral("Product bars: each end in the colour of the primer that makes it, "
                               "over that primer's site."),
                Anchor::Left);
    style::text(painter, 200, legendY + 18,
                QStringLiteral("FO, RO: outer primers; FI, RI: inner primers, named by the allele "
                               "each detects; coordinates of %1.")
                    .arg(coordinates),
                Anchor::Left);
    painter.restore();
}

} // namespace zelnor::views
