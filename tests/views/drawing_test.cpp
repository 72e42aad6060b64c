// The pictures drawn offscreen: what the SVG says, the PNG's size, the file handling.
#include "design/pipeline/pipeline_testing.h"
#include "tests/common/example_design.h"
#include "views/drawing_style.h"
#include "views/drawings.h"
#include "views/picture_file.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QTest>

using zelnor::Design;
using zelnor::testing::exampleDesign;
using zelnor::views::PictureKind;

namespace {

// A file that cannot be opened gives an empty array, so the checks on its content fail instead of
// the read.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The vertical place of each text of an SVG, by its content (the first one of each).
QMap<QString, double> textRows(const QByteArray& svg) {
    QMap<QString, double> rows;
    // The first group is the y attribute and the second the text up to the next tag. The word
    // boundary before y keeps an attribute such as dy from matching.
    static const QRegularExpression element(
        QStringLiteral("<text[^>]*\\by=\"([-0-9.]+)\"[^>]*>([^<]*)</text>"));
    auto matches = element.globalMatch(QString::fromUtf8(svg));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString content = match.captured(2).trimmed();
        // The same text can occur more than once, as a band size does when several lanes have that
        // band; the first in document order decides its row.
        if (!rows.contains(content)) {
            rows.insert(content, match.captured(1).toDouble());
        }
    }
    return rows;
}

} // namespace

class DrawingTest : public QObject {
    Q_OBJECT

private slots:
    // Checked once for the whole class: several tests draw the set at index 1 without looking at
    // the number of sets again.
    void initTestCase() {
        design = exampleDesign();
        QCOMPARE(design.status, zelnor::DesignStatus::Designed);
        QVERIFY(design.sets.size() >= 2);
        QVERIFY(folder.isValid());
    }

    void oneDecimalRoundsAsTheReport_data();
    void oneDecimalRoundsAsTheReport();
    void gelSvgHoldsGenotypesAndSizes();
    void mapSvgHoldsPrimersSnpAndProducts();
    void genomeCheckShowsOnTheGelAndTheMap();
    void longNamesAreShortenedInTheTitle();
    void productBarsTakeTheirPrimersColours_data();
    void productBarsTakeTheirPrimersColours();
    void pngHasTheRequestedSize_data();
    void pngHasTheRequestedSize();
    void pdfIsAPdf();
    void withoutTheSetOnlyTheNoticeIsDrawn_data();
    void withoutTheSetOnlyTheNoticeIsDrawn();
    void refusedPicturesLeaveNoFile_data();
    void refusedPicturesLeaveNoFile();
    void failedSaveKeepsTheOldFile();

private:
    QString path(const QString& name) const { return folder.filePath(name); }

    // Tests that need a genome check or an empty result change a copy, so this one stays as the
    // example gave it.
    Design design;
    QTemporaryDir folder;
};

// 57.25 and 57.75 are exact in binary and so are real ties, which go to the even digit: 57.2 and
// 57.8. The doubles nearest to 57.35 and -0.05 lie slightly further from zero than written, so
// they are no ties and round away from it, to 57.4 and -0.1.
void DrawingTest::oneDecimalRoundsAsTheReport_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("exact tie goes to even") << 57.25 << "57.2";
    QTest::newRow("other exact tie") << 57.75 << "57.8";
    QTest::newRow("just above a tie in binary") << 57.35 << "57.4";
    QTest::newRow("trailing zero kept") << 57.0 << "57.0";
    QTest::newRow("negative") << -0.05 << "-0.1";
}

void DrawingTest::oneDecimalRoundsAsTheReport() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(zelnor::views::style::oneDecimal(value), text);
}

void DrawingTest::gelSvgHoldsGenotypesAndSizes() {
    const QString file = path("gel.svg");
    // Index 1 is the second set, and the title counts from 1, hence "primer set 2" below.
    QCOMPARE(zelnor::views::savePicture(file, PictureKind::Gel, design, 1, "rs42"), QString());
    const QByteArray svg = readAll(file);
    const zelnor::DesignedSet& set = design.sets[1];
    const QMap<QString, double> rows = textRows(svg);
    QVERIFY2(rows.contains("rs42: primer set 2, virtual gel"), svg.left(2000).constData());
    for (const zelnor::GenotypeBands& genotype : set.genotypes) {
        QVERIFY2(rows.contains(QString::fromStdString(genotype.genotype)),
                 genotype.genotype.c_str());
    }
    // Ladder labels are bare numbers while sample bands carry "bp", so a sample band of 500 bp
    // cannot stand in for a missing ladder label.
    for (const int ladder : {100, 500, 1000, 1500}) {
        QVERIFY(rows.contains(QString::number(ladder)));
    }
    const QString control = QStringLiteral("%1 bp").arg(set.outerProductSize);
    const QString forward = QStringLiteral("%1 bp").arg(set.forwardProduct.size);
    const QString reverse = QStringLiteral("%1 bp").arg(set.reverseProduct.size);
    QVERIFY(rows.contains(control));
    QVERIFY(rows.contains(forward));
    QVERIFY(rows.contains(reverse));
    // The larger product runs less far: its label is higher up.
    const QString larger = set.forwardProduct.size > set.reverseProduct.size ? forward : reverse;
    // The two allele sizes have to differ for the order check below, since equal sizes would share
    // one label and one row.
    const QString smaller = larger == forward ? reverse : forward;
    // The y axis of an SVG points down, so a smaller y is higher on the gel: the control on top,
    // then the larger allele product, then the smaller.
    QVERIFY(rows[control] < rows[larger]);
    QVERIFY(rows[larger] < rows[smaller]);
    QVERIFY(svg.contains("% agarose"));
}

// With a genome check: a predicted off-target product is a labelled band in each sample
// lane with the legend, and the map gives each primer's site count.
void DrawingTest::genomeCheckShowsOnTheGelAndTheMap() {
    zelnor::Design checked = design;
    zelnor::DesignedSet& set = checked.sets[0];
    zelnor::SetSpecificity specificity;
    // One count for each form of the label: 1 for the singular, 3 and 2 for the plural, and 1500
    // for the primer that is also flagged as repetitive.
    const std::size_t sites[] = {1, 3, 2, 1500};
    for (std::size_t k = 0; k < 4; ++k) {
        specificity.primers[k].sites = sites[k];
        specificity.primers[k].repetitive = k == 3;
    }
    zelnor::OffTargetProduct product;
    product.size = 1234;
    // Only a product marked as predicted gets a band; one that is merely listed is left off the
    // gel.
    product.predicted = true;
    specificity.offTargetProducts = {product};
    set.specificity = specificity;
    const QString gel = path("specific-gel.svg");
    QCOMPARE(zelnor::views::savePicture(gel, PictureKind::Gel, checked, 0, "rs42"), QString());
    const QByteArray gelSvg = readAll(gel);
    // One label in each of the three sample lanes. The ladder lane has none, and a single shared
    // label would give 1 here.
    QCOMPARE(gelSvg.count("1234 bp"), 3);
    QVERIFY(gelSvg.contains("Purple: 1 band of predicted off-target products."));
    // QColor::name gives lower-case hex digits, so the SVG is lowered too and the case in which
    // its writer puts colours does not matter.
    QVERIFY(gelSvg.toLower().contains(zelnor::views::style::offTargetBand.name().toLatin1()));
    const QString map = path("specific-map.svg");
    QCOMPARE(zelnor::views::savePicture(map, PictureKind::PrimerMap, checked, 0, "rs42"),
             QString());
    const QString mapSvg = QString::fromUtf8(readAll(map));
    QVERIFY(mapSvg.contains(", 1 site"));
    QVERIFY(mapSvg.contains(", 3 sites"));
    QVERIFY(mapSvg.contains(", 1500 sites (repetitive)"));
    // Without the check neither shows.
    const QString plain = path("plain-gel.svg");
    QCOMPARE(zelnor::views::savePicture(plain, PictureKind::Gel, design, 0, "rs42"), QString());
    // The design itself has no genome check, so neither the purple band nor its legend may appear.
    // The search for "off-target" covers the legend text.
    QVERIFY(!readAll(plain).contains("off-target"));
}

void DrawingTest::longNamesAreShortenedInTheTitle() {
    // A long name would push the set and the kind off the picture.
    const QString name = QString("rs_long_record_name_").repeated(15);
    // Both kinds are saved under one name, so the second picture also has to replace the first;
    // otherwise the search would find the gel's title instead of the map's.
    for (const auto& [kind, rest] :
         {std::pair{PictureKind::Gel, QString(": primer set 2, virtual gel")},
          std::pair{PictureKind::PrimerMap, QString(": primer set 2, primer map")}}) {
        const QString file = path("long.svg");
        QCOMPARE(zelnor::views::savePicture(file, kind, design, 1, name), QString());
        bool found = false;
        // The title is found by its ending, because how many characters of the name survive is
        // left to the drawing code. The ending is also the part that must not be cut.
        for (const QString& text : textRows(readAll(file)).keys()) {
            if (text.endsWith(rest)) {
                found = true;
                // Character 0x2026 is the ellipsis. The start of the name must remain, the cut
                // must be visible, and the whole title, with its added ending, must still be
                // shorter than the name alone.
                QVERIFY2(text.startsWith("rs_long_record_name_") && text.contains(QChar(0x2026)) &&
                             text.size() < name.size(),
                         qPrintable(text));
            }
        }
        QVERIFY2(found, qPrintable(rest));
    }
}

void DrawingTest::mapSvgHoldsPrimersSnpAndProducts() {
    const QString file = path("map.svg");
    QCOMPARE(zelnor::views::savePicture(file, PictureKind::PrimerMap, design, 0, "rs42"),
             QString());
    const QString svg = QString::fromUtf8(readAll(file));
    const zelnor::DesignedSet& set = design.sets[0];
    // The map prints alleles in upper case, so the stored letters are raised before they go into
    // the expected texts.
    const QChar forwardAllele = QChar(set.forwardProduct.allele).toUpper();
    const QChar reverseAllele = QChar(set.reverseProduct.allele).toUpper();
    QVERIFY(svg.contains("rs42: primer set 1, primer map"));
    QVERIFY(svg.contains(QStringLiteral("SNP A/G (%1)").arg(design.snp.position)));
    QVERIFY(svg.contains(QStringLiteral("FI-%1").arg(forwardAllele)));
    QVERIFY(svg.contains(QStringLiteral("RI-%1").arg(reverseAllele)));
    QVERIFY(svg.contains(QStringLiteral("Control (FO + RO): %1 bp").arg(set.outerProductSize)));
    // arg replaces each occurrence of the lowest marker, so one call puts the allele both after
    // "Allele" and into the primer name. With G and 231 this reads "Allele G (FI-G + RO): 231 bp".
    QVERIFY(svg.contains(QStringLiteral("Allele %1 (FI-%1 + RO): %2 bp")
                             .arg(forwardAllele)
                             .arg(set.forwardProduct.size)));
    QVERIFY(svg.contains(QStringLiteral("Allele %1 (FO + RI-%1): %2 bp")
                             .arg(reverseAllele)
                             .arg(set.reverseProduct.size)));
    QVERIFY(svg.contains("Product bars: each end in the colour of the primer that makes it"));
    const zelnor::DesignedPrimer& outer = set.primer(zelnor::PrimerRole::OuterForward);
    // The two spaces after FO are part of the label. The SVG is searched as written, without
    // joining spaces as is done for text taken from a PDF.
    QVERIFY(svg.contains(QStringLiteral("FO  %1 bp, Tm %2")
                             .arg(outer.length)
                             .arg(zelnor::views::style::oneDecimal(outer.tm))));
}

// The coloured (not grey) runs of one pixel row, left to right, each by its colour; a
// run cut by a grey or black mark (the SNP's dashed line) of the same colour on both
// sides counts once.
static QList<QRgb> colouredRuns(const QImage& image, int y) {
    // Walks the row from left to right and notes a colour where a coloured stretch begins. Red, a
    // grey mark, red and then blue give two entries, red and blue.
    QList<QRgb> runs;
    bool inside = false;
    for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // Greys, black and white have saturation 0. The limit of 60 out of 255 also leaves out
        // pale mixtures with the white background.
        const bool coloured = pixel.hsvSaturation() > 60;
        if (coloured && !inside) {
            // Its colour a few pixels inside, away from the antialiased edge.
            const QRgb colour = image.pixel(std::min(x + 3, image.width() - 1), y);
            // Only the run noted last is compared, so a colour that returns after a different one
            // is listed again. The callers rely on front and back being the true outer ends.
            if (runs.isEmpty() || runs.back() != colour) {
                runs << colour;
            }
        }
        inside = coloured;
    }
    return runs;
}

void DrawingTest::productBarsTakeTheirPrimersColours_data() {
    QTest::addColumn<int>("set");
    // At most three sets are drawn, or fewer if the design has fewer. Qt Test calls data functions
    // after initTestCase, so the design is already filled in here.
    for (int set = 0; set < std::min<int>(3, static_cast<int>(design.sets.size())); ++set) {
        QTest::newRow(qPrintable(QStringLiteral("set %1").arg(set + 1))) << set;
    }
}

void DrawingTest::productBarsTakeTheirPrimersColours() {
    // Read back from the drawing at its natural size: the primers' arrows (forward ones
    // above the strands, FO left of FI; reverse ones below, RI left of RO) and the three
    // product bars (control, forward allele, reverse allele, top down). Each bar's left
    // end has the colour of its forward primer, its right end that of its reverse primer.
    QFETCH(int, set);
    // At the natural size one drawing unit is one pixel, which is what lets the fixed row numbers
    // below hit the arrows and bars.
    const QSizeF natural = zelnor::views::naturalSize(PictureKind::PrimerMap);
    QImage image(natural.toSize(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and stray colours in them would be counted as runs.
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        zelnor::views::drawPrimerMap(painter, QRectF(QPointF(0, 0), natural), design,
                                     static_cast<std::size_t>(set), "rs42");
    }
    // Arrow centre lines: 16 pixels off the strands at 180 and 192; bars 18 high from 310,
    // every 26 pixels.
    const QList<QRgb> forwardArrows = colouredRuns(image, 164);
    // The arrows point along the strands at 180 and 192, so their centre lines are 180 - 16 = 164
    // for the forward primers and 192 + 16 = 208 for the reverse ones.
    const QList<QRgb> reverseArrows = colouredRuns(image, 208);
    // Exactly two runs are needed before the lists are indexed. More would mean that the row cuts
    // through something other than the two arrows.
    QCOMPARE(forwardArrows.size(), 2);
    QCOMPARE(reverseArrows.size(), 2);
    const QRgb fo = forwardArrows[0], fi = forwardArrows[1], ri = reverseArrows[0],
               ro = reverseArrows[1];
    // The four colours must differ, or a bar drawn with the wrong primer's colour would still
    // compare equal.
    QCOMPARE(QSet<QRgb>({fo, fi, ri, ro}).size(), 4);
    // Pairs of left and right end from the top bar down: the control is made by FO and RO, the
    // forward allele product by FI and RO, the reverse allele product by FO and RI.
    const QList<QList<QRgb>> expected = {{fo, ro}, {fi, ro}, {fo, ri}};
    for (int bar = 0; bar < 3; ++bar) {
        // Half of the bar height is added to reach its middle, so the rows read are 319, 345 and
        // 371.
        const QList<QRgb> runs = colouredRuns(image, 310 + 9 + 26 * bar);
        // The list must not be empty for front and back, and a bar in a single colour is wrong as
        // well. Runs between the two ends are not compared.
        QVERIFY2(runs.size() >= 2, qPrintable(QStringLiteral("bar %1").arg(bar)));
        QCOMPARE(runs.front(), expected[bar][0]);
        QCOMPARE(runs.back(), expected[bar][1]);
    }
}

void DrawingTest::pngHasTheRequestedSize_data() {
    QTest::addColumn<PictureKind>("kind");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("gel, given size") << PictureKind::Gel << QSize(800, 450) << QSize(800, 450);
    QTest::newRow("map, given size")
        << PictureKind::PrimerMap << QSize(1200, 900) << QSize(1200, 900);
    // An empty QSize means that no size was asked for, and the picture then gets twice its natural
    // width and height.
    QTest::newRow("gel, twice the natural size")
        << PictureKind::Gel << QSize()
        << (zelnor::views::naturalSize(PictureKind::Gel) * 2).toSize();
}

void DrawingTest::pngHasTheRequestedSize() {
    QFETCH(PictureKind, kind);
    QFETCH(QSize, requested);
    QFETCH(QSize, expected);
    // The upper-case extension is deliberate input: the format has to be recognised whatever the
    // case of the letters.
    const QString file = path("picture.PNG");
    QCOMPARE(zelnor::views::savePicture(file, kind, design, 0, "rs42", requested), QString());
    const QImage image(file, "PNG");
    QCOMPARE(image.size(), expected);
    // Something was drawn across the picture: many pixels of a coarse grid are not white.
    int inked = 0;
    // Every seventh pixel in both directions is enough. A picture of 800 x 450 gives 115 x 65 =
    // 7475 samples, of which more than 100 must be inked, so a blank image or a lone line of text
    // would hardly pass.
    for (int y = 0; y < expected.height(); y += 7) {
        for (int x = 0; x < expected.width(); x += 7) {
            inked += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    QVERIFY2(inked > 100, qPrintable(QString::number(inked)));
}

void DrawingTest::withoutTheSetOnlyTheNoticeIsDrawn_data() {
    QTest::addColumn<PictureKind>("kind");
    QTest::addColumn<bool>("found");
    QTest::newRow("gel, set past the last") << PictureKind::Gel << true;
    QTest::newRow("gel, nothing found") << PictureKind::Gel << false;
    QTest::newRow("map, set past the last") << PictureKind::PrimerMap << true;
    QTest::newRow("map, nothing found") << PictureKind::PrimerMap << false;
}

void DrawingTest::withoutTheSetOnlyTheNoticeIsDrawn() {
    QFETCH(PictureKind, kind);
    QFETCH(bool, found);
    Design drawn = design;
    // One past the last set. When nothing was found the list is empty and index 0 is already past
    // the end, so both cases ask for a set that does not exist.
    std::size_t set = drawn.sets.size();
    if (!found) {
        drawn.status = zelnor::DesignStatus::NotFound;
        drawn.sets.clear();
        set = 0;
    }
    // The drawing function is called directly, since savePicture refuses these requests and would
    // write nothing to look at.
    QBuffer svg;
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    const QSizeF natural = zelnor::views::naturalSize(kind);
    generator.setSize(natural.toSize());
    generator.setViewBox(QRectF(QPointF(0, 0), natural));
    {
        // The generator completes the SVG when painting ends, so the painter has to be gone before
        // the buffer is read.
        QPainter painter(&generator);
        zelnor::views::drawPicture(painter, QRectF(QPointF(0, 0), natural), kind, drawn, set,
                                   "rs42");
    }
    const QMap<QString, double> rows = textRows(svg.data());
    // The full list of texts is compared, not just searched, so a title, a ladder or a label drawn
    // beside the notice fails the test.
    QCOMPARE(rows.keys(), QStringList{"No primer set to draw."});
    // On the middle line of the picture.
    QVERIFY(std::abs(rows.first() - natural.height() / 2.0) < 1.0);
}

void DrawingTest::pdfIsAPdf() {
    const QString file = path("gel.pdf");
    QCOMPARE(zelnor::views::savePicture(file, PictureKind::Gel, design, 0, "rs42"), QString());
    // A PDF file begins with this marker, so a picture written in another format under the .pdf
    // name would be noticed.
    QVERIFY(readAll(file).startsWith("%PDF"));
}

void DrawingTest::refusedPicturesLeaveNoFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("set");
    QTest::addColumn<bool>("designed");
    QTest::addColumn<QString>("says");
    // The messages count sets from 1, so index 99 is refused as "no primer set 100". The rows with
    // a wrong extension use a good design, which leaves the format as the only reason to refuse.
    QTest::newRow("unknown extension") << "gel.jpg" << 0 << true << "unknown picture format";
    QTest::newRow("no extension") << "gel" << 0 << true << "unknown picture format";
    QTest::newRow("set out of range") << "out-of-range.svg" << 99 << true << "no primer set 100";
    QTest::newRow("nothing designed") << "gel.png" << 0 << false << "no primer set 1";
    QTest::newRow("missing folder") << "no/such/folder/gel.svg" << 0 << true << "cannot write";
}

void DrawingTest::refusedPicturesLeaveNoFile() {
    QFETCH(QString, name);
    QFETCH(int, set);
    QFETCH(bool, designed);
    QFETCH(QString, says);
    // A default design has no sets, so even index 0 is out of range.
    const Design none;
    const QString error =
        zelnor::views::savePicture(path(name), PictureKind::Gel, designed ? design : none,
                                   static_cast<std::size_t>(set), "rs42");
    QVERIFY2(error.contains(says), qPrintable(error));
    // A refusal must not leave an empty or half-written file behind that could pass for a picture.
    QVERIFY(!QFile::exists(path(name)));
}

void DrawingTest::failedSaveKeepsTheOldFile() {
    const QString file = path("kept.svg");
    {
        // The inner block closes the file, and so writes its content to disk, before savePicture
        // is called on the same path.
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old picture");
    }
    // The empty design makes the save fail although the path is writable, so the old file is lost
    // if the target is opened before the request is checked.
    QVERIFY(!zelnor::views::savePicture(file, PictureKind::Gel, Design{}, 0, "rs42").isEmpty());
    QCOMPARE(readAll(file), QByteArray("old picture"));
    // And a good save replaces it whole.
    QCOMPARE(zelnor::views::savePicture(file, PictureKind::Gel, design, 0, "rs42"), QString());
    QVERIFY(readAll(file).contains("<svg"));
    // The wildcard would also match a temporary file left beside the picture under a longer name;
    // exactly one entry shows that nothing was left over.
    QCOMPARE(QDir(folder.path()).entryList({"kept.svg*"}, QDir::Files), QStringList{"kept.svg"});
}

QTEST_MAIN(DrawingTest)
#include "drawing_test.moc"
