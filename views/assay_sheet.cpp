/*
 * Draws a one-page A4 assay sheet for a chosen primer set and joins the sheets of several assays
 * into one PDF. saveAssaySheet calls renderAssaySheet, which checks the pages, collects the primer
 * names of the whole batch and then has drawAssaySheetPage draw each page. There the sections are
 * stacked from the top: a section helper takes the y to start at and returns the y for whatever
 * follows, so the order of the calls is the layout. The painter's font and pen are shared state
 * that carries over from one helper to the next.
 */
#include "views/assay_sheet.h"

#include "formats/order_sheet.h"
#include "views/drawing_style.h"
#include "views/drawings.h"
#include "views/gel_model.h"
#include "views/picture_file.h"

#include <QBuffer>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace zelnor::views {

namespace {

using style::Anchor;

// A4 in points; everything below is laid out in points.
constexpr double pageWidth = 595.0;
constexpr double pageHeight = 842.0;
constexpr double margin = 36.0;
// 595 - 36 = 559, which leaves 523 points between the margins.
constexpr double contentRight = pageWidth - margin;
constexpr double lineStep = 10.5;
constexpr double bodySize = 8.0;
constexpr double headingSize = 10.5;

// Micro as the bench writes it.
QString bench(const std::string& text) {
    // A plain, case-sensitive substring replacement: "5 U/uL" becomes "5 U/µL", with the capital U
    // left alone.
    return QString::fromStdString(text)
        .replace(QStringLiteral("uL"), QStringLiteral("\u00b5L"))
        .replace(QStringLiteral("uM"), QStringLiteral("\u00b5M"));
}

// Volumes under 1 microlitre get three decimals, because two would blur small pipetting steps:
// 0.125 prints as "0.125", 12.5 as "12.50". Zero is left out of the small case and prints as
// "0.00".
QString volume(double microLitres) {
    return QString::number(microLitres, 'f',
                           microLitres != 0.0 && std::abs(microLitres) < 1.0 ? 3 : 2);
}

QFont mono(double size) {
    QFont face(QStringLiteral("Liberation Mono"));
    face.setStyleHint(QFont::TypeWriter);
    // setPixelSize takes a whole number and rejects zero, so the size is rounded half up and kept
    // at 1 or more: 8.0 gives 8, 10.5 gives 11. The style hint above lets Qt pick another
    // typewriter face where Liberation Mono is not installed.
    face.setPixelSize(std::max(1, static_cast<int>(size + 0.5)));
    face.setHintingPreference(QFont::PreferNoHinting);
    return face;
}

// The short label used in the primer table and in the flags. Inner primers carry their allele in
// upper case, so an inner forward primer for 'a' is "FI-A"; outer primers have no allele part. The
// switch has no default, so a compiler can warn when a role is added, and OuterReverse leaves it
// to reach the final return.
QString roleName(PrimerRole role, const DesignedPrimer& primer) {
    switch (role) {
    case PrimerRole::OuterForward:
        return QStringLiteral("FO");
    case PrimerRole::InnerForward:
        return QStringLiteral("FI-%1").arg(QChar(primer.allele).toUpper());
    case PrimerRole::InnerReverse:
        return QStringLiteral("RI-%1").arg(QChar(primer.allele).toUpper());
    case PrimerRole::OuterReverse:
        break;
    }
    return QStringLiteral("RO");
}

// A section heading with a rule under it; returns the first baseline below it.
double heading(QPainter& painter, double left, double right, double y, const QString& title) {
    painter.setFont(style::font(headingSize, true));
    painter.setPen(style::ink);
    style::text(painter, left, y, title, Anchor::Left);
    painter.setPen(QPen(style::ink, 0.5));
    painter.drawLine(QPointF(left, y + 3), QPointF(right, y + 3));
    // The rule lies 3 points under the title and the next baseline one line step below the rule: y
    // = 100 gives 113.5. The bold heading font is still set on return, so callers set their own
    // before they write.
    return y + 3 + lineStep;
}

// One row of a table: each text at its column's left edge (or right edge for numbers).
struct Column {
    double x;
    Anchor anchor;
};
// Stops at the shorter of the two lists, so a surplus text or column is skipped and not read out
// of range. Cells use the painter's current font and pen, and nothing here wraps or shortens a
// text too wide for its column.
void row(QPainter& painter, double y, const std::vector<Column>& columns,
         const QStringList& texts) {
    for (qsizetype i = 0; i < texts.size() && i < static_cast<qsizetype>(columns.size()); ++i) {
        style::text(painter, columns[static_cast<std::size_t>(i)].x, y, texts[i],
                    columns[static_cast<std::size_t>(i)].anchor);
    }
}

// Places its two lines at fixed distances from the top margin, with baselines at 50 and 66, and so
// needs no start y from the caller.
double drawTitle(QPainter& painter, const AssaySheetPage& page, const DesignedSet& set) {
    const DesignedSnp& snp = page.design.snp;
    painter.setPen(style::ink);
    painter.setFont(style::font(16, true));
    style::text(painter, margin, margin + 14,
                style::titleLine(painter, page.name,
                                 QStringLiteral(": assay sheet, primer set %1").arg(set.rank),
                                 contentRight - margin),
                Anchor::Left);
    painter.setFont(style::font(bodySize + 1));
    const QString where = page.frame.isEmpty() ? QStringLiteral("of the record")
                                               : QStringLiteral("on %1").arg(page.frame);
    // Each chained arg call fills the lowest-numbered marker still left, so the calls have to stay
    // in the order of %1 to %10. The forward product supplies the first allele and size, the
    // reverse product the second.
    style::text(painter, margin, margin + 30,
                QStringLiteral("SNP %1/%2 (%3) at %4 %5. Tetra-primer ARMS-PCR: allele %6 %7 bp, "
                               "allele %8 %9 bp, control %10 bp.")
                    .arg(QChar(snp.alleles[0]))
                    .arg(QChar(snp.alleles[1]))
                    .arg(QChar(snp.code).toUpper())
                    .arg(snp.position)
                    .arg(where)
                    .arg(QChar(set.forwardProduct.allele).toUpper())
                    .arg(set.forwardProduct.size)
                    .arg(QChar(set.reverseProduct.allele).toUpper())
                    .arg(set.reverseProduct.size)
                    .arg(set.outerProductSize),
                Anchor::Left);
    // 36 + 52 = 88, which is 22 points below the second line and leaves room for the first
    // heading.
    return margin + 52;
}

// names holds one entry per role in the order of PrimerRole. A list that is too short gives blank
// name cells, since QStringList::value returns an empty string for an index out of range.
double drawPrimers(QPainter& painter, double y, const DesignedSet& set, const QStringList& names,
                   const ReactionMix& mix) {
    y = heading(painter, margin, contentRight, y, QStringLiteral("Primers (5'->3')"));
    const std::vector<Column> columns{{margin, Anchor::Left},        {margin + 30, Anchor::Left},
                                      {margin + 130, Anchor::Left},  {margin + 418, Anchor::Right},
                                      {margin + 462, Anchor::Right}, {contentRight, Anchor::Right}};
    painter.setFont(style::font(bodySize, true));
    row(painter, y, columns, {"", "Name", "Sequence", "Length", "Tm", "Final"});
    y += lineStep;
    for (std::size_t i = 0; i < primerRoleCount; ++i) {
        // The cast relies on the roles being numbered from 0 without gaps; the same index also
        // picks the name.
        const auto role = static_cast<PrimerRole>(i);
        const DesignedPrimer& primer = set.primer(role);
        const bool inner = role == PrimerRole::InnerForward || role == PrimerRole::InnerReverse;
        // Set again for each row, because the sequence at the end of the previous pass left the
        // monospaced font on the painter.
        painter.setFont(style::font(bodySize));
        // The empty third text keeps the later cells in their columns. The sequence goes there
        // separately, as it needs another font than the rest of the row.
        row(painter, y, columns,
            {roleName(role, primer), names.value(static_cast<qsizetype>(i)), QString(),
             QStringLiteral("%1 nt").arg(primer.length), style::celsius(primer.tm),
             QStringLiteral("%1 nM").arg(inner ? mix.innerNanoMolar : mix.outerNanoMolar)});
        painter.setFont(mono(bodySize));
        style::text(painter, columns[2].x, y, QString::fromStdString(primer.sequence).toUpper(),
                    Anchor::Left);
        y += lineStep;
    }
    painter.setFont(style::font(bodySize));
    // Both concentrations are divided by the smaller one, so the smaller side of the ratio reads
    // 1: 1000 nM inner and 100 nM outer give 10:1, equal amounts give 1:1. The floor of 1e-9
    // prevents a division by zero when a concentration is 0.
    style::text(
        painter, margin, y,
        QStringLiteral("Inner:outer primer ratio %1:%2 (%3 nM each inner, %4 nM each outer: "
                       "cip and cop of the run). Tm: SantaLucia 1998 nearest-neighbour.")
            .arg(QString::number(mix.innerNanoMolar / std::max(1e-9, std::min(mix.innerNanoMolar,
                                                                              mix.outerNanoMolar)),
                                 'g', 3))
            .arg(QString::number(mix.outerNanoMolar / std::max(1e-9, std::min(mix.innerNanoMolar,
                                                                              mix.outerNanoMolar)),
                                 'g', 3))
            .arg(mix.innerNanoMolar)
            .arg(mix.outerNanoMolar),
        Anchor::Left);
    // 1.6 line steps are 16.8 points, the gap to the next section's heading.
    return y + lineStep * 1.6;
}

double drawMix(QPainter& painter, double y, const ReactionMix& mix,
               const BenchConditions& conditions) {
    y = heading(painter, margin, contentRight, y, QStringLiteral("Reaction mix"));
    const std::vector<Column> columns{{margin, Anchor::Left},
                                      {margin + 220, Anchor::Left},
                                      {margin + 300, Anchor::Left},
                                      {margin + 420, Anchor::Right},
                                      {contentRight, Anchor::Right}};
    painter.setFont(style::font(bodySize, true));
    // The 25 is typed into this heading, while the total row prints reactionMicroLitres, so the
    // two have to be changed together. The lone % at the end of the last heading is no marker for
    // arg, as no digit follows it, and is printed as it stands.
    row(painter, y, columns,
        {"Component", "Stock", "Final", "1 x 25 \u00b5L",
         QStringLiteral("Master mix, %1 + 10 %").arg(conditions.reactions)});
    y += lineStep;
    painter.setFont(style::font(bodySize));
    double master = 0.0;
    for (const MixComponent& component : mix.components) {
        // Adds up what forMaster returns for each component, including those whose row says "1 µL
        // to each well". The printed total therefore depends on forMaster giving 0 for components
        // outside the master mix.
        master += mix.forMaster(component);
        row(painter, y, columns,
            {bench(component.component), bench(component.stock), bench(component.finalAmount),
             QStringLiteral("%1 \u00b5L").arg(volume(component.perReaction)),
             component.inMasterMix
                 ? QStringLiteral("%1 \u00b5L").arg(volume(mix.forMaster(component)))
                 : QStringLiteral("1 \u00b5L to each well")});
        y += lineStep;
    }
    painter.setFont(style::font(bodySize, true));
    // The total for one reaction is the constant, not a sum of the rows above; only the master mix
    // column is added up.
    row(painter, y, columns,
        {"Total", "", "", QStringLiteral("%1 \u00b5L").arg(volume(reactionMicroLitres)),
         QStringLiteral("%1 \u00b5L").arg(volume(master))});
    y += lineStep;
    painter.setFont(style::font(bodySize));
    // Exactly one source of magnesium is named. When it comes from the buffer, the buffer's
    // constant is printed and mix.magnesiumMilliMolar is not used.
    const QString magnesium =
        mix.magnesiumFromBuffer
            ? QStringLiteral("MgCl2: the buffer's %1 mM (no Mg2+ given to the design).")
                  .arg(bufferMagnesiumMilliMolar)
            : QStringLiteral("MgCl2: %1 mM, as given to the design (--mg); the buffer is Mg-free.")
                  .arg(mix.magnesiumMilliMolar);
    // The well gets 1 µL less than the full reaction, which leaves room for the component pipetted
    // into each well: 24.00 of 25 µL. The reaction count has one decimal because the 10 % surplus
    // can make it a fraction, as 8 reactions plus 10 % are 8.8.
    style::text(painter, margin, y,
                magnesium +
                    QStringLiteral(" Master mix for %1 reactions (%2 + 10 %), %3 \u00b5L a well.")
                        .arg(QString::number(mix.masterReactions, 'f', 1))
                        .arg(conditions.reactions)
                        .arg(volume(reactionMicroLitres - 1.0)),
                Anchor::Left);
    return y + lineStep * 1.6;
}

// Column positions are offsets from left, so the table moves with its column; right only sets the
// length of the heading's rule.
double drawCycling(QPainter& painter, double left, double right, double y, const DesignedSet& set) {
    const CyclingProgram program = cyclingProgram(set);
    y = heading(painter, left, right, y, QStringLiteral("Cycling program (a suggestion)"));
    const std::vector<Column> columns{
        {left, Anchor::Left}, {left + 150, Anchor::Right}, {left + 200, Anchor::Right}};
    bool cycledShown = false;
    for (const CycleStep& step : program.steps) {
        // The cycle count is printed once, ahead of the first cycled step, and the cycled steps
        // are indented below it. This reads correctly only if they follow one another in
        // program.steps, as a later group would get no count of its own.
        if (step.cycled && !cycledShown) {
            painter.setFont(style::font(bodySize, true));
            style::text(painter, left, y, QStringLiteral("%1 cycles:").arg(program.cycles),
                        Anchor::Left);
            y += lineStep;
            cycledShown = true;
        }
        painter.setFont(style::font(bodySize));
        // Whole minutes are shown as minutes: 60 gives "1 min" and 300 "5 min", but 90 stays "90
        // s". The test for at least 60 keeps 0 seconds from becoming "0 min".
        const QString time = step.seconds >= 60 && step.seconds % 60 == 0
                                 ? QStringLiteral("%1 min").arg(step.seconds / 60)
                                 : QStringLiteral("%1 s").arg(step.seconds);
        row(painter, y, columns,
            {(step.cycled ? QStringLiteral("   ") : QString()) + QString::fromStdString(step.name),
             style::celsius(step.celsius), time});
        y += lineStep;
    }
    style::text(painter, left, y, QStringLiteral("Hold at 4-10 \u00b0C."), Anchor::Left);
    y += lineStep;
    painter.setFont(style::font(bodySize - 1.0));
    // Each entry is drawn as one line without wrapping, so the sentence is broken by hand to fit
    // the column, 306 points wide on this page. A longer text needs another entry.
    const QStringList basis{
        QStringLiteral("Basis: annealing at the lower of the set's two annealing temperatures"),
        QStringLiteral("(%1 and %2); extension 1 min per kb of the largest product")
            .arg(style::celsius(set.forwardProduct.annealingTemp),
                 style::celsius(set.reverseProduct.annealingTemp)),
        QStringLiteral("(%1 bp), at least 30 s; a standard Taq in its 1X buffer.")
            .arg(program.largestProduct)};
    for (const QString& line : basis) {
        style::text(painter, left, y, line, Anchor::Left);
        y += lineStep - 1;
    }
    return y + lineStep * 0.6;
}

// gel has to be the layout of this same set, because its agarose percentage is printed below the
// bands. Sizes keep the order of genotype.bands and are joined into one line, as in "320, 180 bp".
double drawBands(QPainter& painter, double left, double right, double y, const DesignedSet& set,
                 const GelLayout& gel) {
    y = heading(painter, left, right, y, QStringLiteral("Expected bands"));
    painter.setFont(style::font(bodySize));
    for (const GenotypeBands& genotype : set.genotypes) {
        QStringList sizes;
        for (const int band : genotype.bands) {
            sizes << QString::number(band);
        }
        style::text(
            painter, left, y,
            QStringLiteral("%1:  %2 bp")
                .arg(QString::fromStdString(genotype.genotype), sizes.join(QStringLiteral(", "))),
            Anchor::Left);
        y += lineStep;
    }
    style::text(painter, left, y,
                QStringLiteral("On a %1 % agarose gel with a 100 bp ladder.")
                    .arg(QString::number(gel.agarosePercent, 'g', 3)),
                Anchor::Left);
    return y + lineStep * 1.6;
}

// The genome check of the set: specific, or what speaks against it.
QString specificityLine(const DesignedSet& set) {
    const SetSpecificity& check = *set.specificity;
    const QString genome = QString::fromStdString(check.genome);
    // The verdict is taken from the check itself; the other results are read only to explain a
    // negative one.
    if (check.specific) {
        return QStringLiteral("Specificity (%1): specific; the target locus found, no off-target "
                              "product predicted.")
            .arg(genome);
    }
    QStringList problems;
    if (!check.targetFound) {
        problems << QStringLiteral("the target locus was not found with all four primers");
    }
    // check.primers is indexed by role, in the same order as set.primer, so the label and the site
    // count belong to the same primer.
    for (std::size_t i = 0; i < primerRoleCount; ++i) {
        if (check.primers[i].repetitive) {
            const auto role = static_cast<PrimerRole>(i);
            problems << QStringLiteral("%1 is repetitive (%2 sites)")
                            .arg(roleName(role, set.primer(role)))
                            .arg(check.primers[i].sites);
        }
    }
    if (check.predictedProducts > 0) {
        problems << QStringLiteral("%1 off-target product(s) predicted, the smallest %2 bp")
                        .arg(check.predictedProducts)
                        .arg(check.smallestPredictedSize);
    }
    // Several reasons end up in one sentence, for example "not specific: FO is repetitive (900
    // sites); 2 off-target product(s) predicted, the smallest 310 bp."
    return QStringLiteral("Specificity (%1): not specific: %2.")
        .arg(genome, problems.join(QStringLiteral("; ")));
}

// The flags of the set: the gel's, the genome check's when there was one, and the
// structure check's.
QStringList flagLines(const DesignedSet& set, const GelLayout& gel) {
    QStringList lines;
    if (gel.anyUnresolved) {
        lines
            << QStringLiteral(
                   "Gel: two bands of a lane closer than a %1 % gel resolves (marked on the gel).")
                   .arg(QString::number(gel.agarosePercent, 'g', 3));
    }
    if (set.specificity) {
        lines << specificityLine(set);
    }
    // A structure check that was not run is stated on the sheet, whereas a genome check that was
    // not run leaves no line. The early return also protects the dereference that follows.
    if (!set.structure) {
        lines << QStringLiteral("Structure: not checked in this run.");
        return lines;
    }
    const SetStructure& structure = *set.structure;
    const auto name = [&set](PrimerRole role) { return roleName(role, set.primer(role)); };
    const auto dg = [](const StructureFigure& figure) {
        return QStringLiteral("dG %1 kcal/mol").arg(style::oneDecimal(figure.dg));
    };
    // Collects hairpins, self-dimers, cross-dimers and 3'-end dimers in that order. The thresholds
    // are not applied here: only the flagged mark of each figure is read.
    QStringList flagged;
    for (const PrimerStructure& hairpin : structure.hairpins) {
        if (hairpin.figure.flagged) {
            flagged
                << QStringLiteral("%1 hairpin %2").arg(name(hairpin.primer), dg(hairpin.figure));
        }
    }
    for (const auto* group : {&structure.selfDimers}) {
        for (const PairStructure& pair : *group) {
            if (pair.figure.flagged) {
                // A self-dimer is two copies of one primer, so one label is enough; the dimers
                // below name both partners.
                flagged
                    << QStringLiteral("%1 self-dimer %2").arg(name(pair.first), dg(pair.figure));
            }
        }
    }
    for (const PairStructure& pair : structure.crossDimers) {
        if (pair.figure.flagged) {
            flagged << QStringLiteral("%1/%2 dimer %3")
                           .arg(name(pair.first), name(pair.second), dg(pair.figure));
        }
    }
    for (const PairStructure& pair : structure.endDimers) {
        if (pair.figure.flagged) {
            flagged << QStringLiteral("%1/%2 3'-end dimer %3")
                           .arg(name(pair.first), name(pair.second), dg(pair.figure));
        }
    }
    if (flagged.isEmpty()) {
        lines << QStringLiteral("Structure: no hairpin or dimer below its threshold.");
    } else {
        // The count comes before the list, as in "2 flagged: FI-A hairpin dG -3.1 kcal/mol; FO/RO
        // dimer dG -7.4 kcal/mol".
        lines << QStringLiteral("Structure: %1 flagged: %2")
                     .arg(flagged.size())
                     .arg(flagged.join(QStringLiteral("; ")));
    }
    return lines;
}

double drawFlags(QPainter& painter, double left, double right, double y, const DesignedSet& set,
                 const GelLayout& gel) {
    y = heading(painter, left, right, y, QStringLiteral("Flags"));
    painter.setFont(style::font(bodySize));
    // Taken after setFont, so that the ascent belongs to the body font and not to the heading's.
    const QFontMetricsF metrics(painter.font());
    for (const QString& flag : flagLines(set, gel)) {
        // Wrapped to the column, at most six lines a flag.
        const QRectF box(left, y - metrics.ascent(), right - left, 6 * lineStep);
        // Text drawn into a rectangle starts at its top edge, while y is a baseline, so the box
        // was raised by the ascent. Its height is 6 x 10.5 = 63 points. The measured height can
        // exceed that, as it covers the whole wrapped text.
        const QRectF used = painter.boundingRect(box, Qt::TextWordWrap, flag);
        painter.drawText(box, Qt::TextWordWrap, flag);
        // Advances by the height really used, capped at the box, plus 2 points. A one-line flag
        // thus takes little room, and a very long one cannot push the map down by more than 65
        // points.
        y += std::min(used.height(), box.height()) + 2;
    }
    return y;
}

} // namespace

QSizeF assaySheetPageSize() {
    return {pageWidth, pageHeight};
}

// area goes only to beginDrawing; the layout below works in page points. The painter's state is
// saved at the start and restored on both ways out, so the caller gets it back unchanged.
void drawAssaySheetPage(QPainter& painter, const QRectF& area, const AssaySheetPage& page,
                        const QStringList& primerNames, const BenchConditions& conditions,
                        int pageNumber, int pageCount) {
    painter.save();
    style::beginDrawing(painter, area, assaySheetPageSize());
    // page.set is a zero-based index, tested before sets is accessed. A page without that set
    // shows a notice here, while renderAssaySheet refuses such a page before drawing.
    if (page.design.status != DesignStatus::Designed || page.set >= page.design.sets.size()) {
        style::drawNoSetNotice(painter, assaySheetPageSize());
        painter.restore();
        return;
    }
    const DesignedSet& set = page.design.sets[page.set];
    // The mix and the gel layout are computed once and handed to the sections that print their
    // figures, so the tables, the bands and the flags agree.
    const ReactionMix mix = reactionMix(page.design, conditions);
    const GelLayout gel = layoutGel(set);

    double y = drawTitle(painter, page, set);
    y = drawPrimers(painter, y, set, primerNames, mix);
    y = drawMix(painter, y, mix, conditions);

    // Left column: the cycling program and the bands; right column: the gel.
    const double split = margin + 318;
    const double top = y;
    double left = drawCycling(painter, margin, split - 12, top, set);
    left = drawBands(painter, margin, split - 12, left, set, gel);
    const double gelWidth = contentRight - split;
    const QSizeF gelNatural = naturalSize(PictureKind::Gel);
    // The height follows from the column width and the gel's natural proportions, so the picture
    // is not distorted.
    const double gelHeight = gelWidth * gelNatural.height() / gelNatural.width();
    // Raised by 8 points because top is the baseline of the left column's heading, not its upper
    // edge.
    drawGel(painter, QRectF(split, top - 8, gelWidth, gelHeight), page.design, page.set, page.name);
    // Continues below whichever column reaches further down, so the flags overlap neither the text
    // nor the gel.
    y = std::max(left, top - 8 + gelHeight + 4);
    y = drawFlags(painter, margin, contentRight, y, set, gel) + 4;

    // The primer map across the page, above the footer.
    const QSizeF mapNatural = naturalSize(PictureKind::PrimerMap);
    const double mapWidth = contentRight - margin;
    // What is left down to 842 - 36 - 14 = 792, which is 18 points above the footer's baseline at
    // 810. With y = 600 that is 192 points; it turns negative if the sections above end below 792.
    const double room = pageHeight - margin - 14 - y;
    const double mapHeight = std::min(room, mapWidth * mapNatural.height() / mapNatural.width());
    // The map has its natural height at full width, or less when room is short. The lower limit of
    // 0 keeps a negative room from giving a rectangle of negative height.
    drawPrimerMap(painter, QRectF(margin, y, mapWidth, std::max(0.0, mapHeight)), page.design,
                  page.set, page.name, page.frame);

    painter.setFont(style::font(bodySize - 1));
    painter.setPen(style::ink);
    style::text(painter, margin, pageHeight - margin + 4,
                QStringLiteral("Zelnor PCR Primer Designer. The mix and the cycling program are "
                               "suggestions from the design; check them against your reagents."),
                Anchor::Left);
    style::text(painter, contentRight, pageHeight - margin + 4,
                QStringLiteral("Page %1 of %2").arg(pageNumber).arg(pageCount), Anchor::Right);
    painter.restore();
}

// Returns the PDF's bytes, or nullopt with the reason in error; on success error is left as it
// was. The pages are all checked before the PDF is begun, so one unusable page rejects the whole
// batch.
std::optional<QByteArray> renderAssaySheet(const std::vector<AssaySheetPage>& pages,
                                           const BenchConditions& conditions, QString& error) {
    if (pages.empty()) {
        error = QStringLiteral("there is no assay to print");
        return std::nullopt;
    }
    // The order sheet's names: the same records in the same order give the same names.
    formats::OrderSheet names;
    for (const AssaySheetPage& page : pages) {
        if (page.design.status != DesignStatus::Designed || page.set >= page.design.sets.size()) {
            error = QStringLiteral("'%1' has no primer set %2 to print")
                        .arg(page.name)
                        .arg(page.set + 1);
            return std::nullopt;
        }
        // All sets are added before any page is drawn, in page order. The lookup further down
        // counts on each add appending one line per primer role, in role order.
        names.add(page.name.toStdString(), page.design.sets[page.set]);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before the buffer is closed and read, so the PDF is
        // complete by then.
        QPdfWriter pdf(&buffer);
        pdf.setResolution(72); // one point a unit
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // Without writer margins, width() and height() cover the full page; the sheet keeps its
        // own margin of 36 points.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(pages.size() == 1
                         ? QStringLiteral("%1, assay sheet").arg(pages.front().name)
                         : QStringLiteral("Assay sheets, %1 assays").arg(pages.size()));
        pdf.setCreator(QStringLiteral("Zelnor PCR Primer Designer"));
        // Declared after the writer so that it is destroyed first, also on the early returns: a
        // painter must not outlive the device it paints on.
        QPainter painter;
        if (!painter.begin(&pdf)) {
            error = QStringLiteral("the assay sheet could not be drawn");
            return std::nullopt;
        }
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // The painter starts on a first page that already exists, so a new one is requested
            // only from the second sheet on; otherwise the PDF would open with a blank page.
            if (i > 0 && !pdf.newPage()) {
                error = QStringLiteral("the assay sheet could not be drawn");
                return std::nullopt;
            }
            QStringList primerNames;
            for (std::size_t role = 0; role < primerRoleCount; ++role) {
                primerNames << QString::fromStdString(
                    names.lines()[i * primerRoleCount + role].name);
            }
            drawAssaySheetPage(painter, QRectF(0, 0, pdf.width(), pdf.height()), pages[i],
                               primerNames, conditions, static_cast<int>(i + 1),
                               static_cast<int>(pages.size()));
        }
        // Ending the painter finishes the document, so its result is checked before the bytes are
        // handed out.
        if (!painter.end()) {
            error = QStringLiteral("the assay sheet could not be drawn");
            return std::nullopt;
        }
    }
    buffer.close();
    return buffer.data();
}

// The PDF is rendered fully in memory first, so a drawing error leaves the file at path untouched.
// Such an error gets the path in front, as in "out.pdf: there is no assay to print"; otherwise the
// result of writePictureFile is passed on.
QString saveAssaySheet(const QString& path, const std::vector<AssaySheetPage>& pages,
                       const BenchConditions& conditions) {
    QString error;
    const std::optional<QByteArray> bytes = renderAssaySheet(pages, conditions, error);
    if (!bytes) {
        return QStringLiteral("%1: %2").arg(path, error);
    }
    return writePictureFile(path, *bytes);
}

} // namespace zelnor::views
