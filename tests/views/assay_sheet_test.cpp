// The assay sheet as a technician reads it: the text that pdftotext (poppler-utils)
// extracts from the PDF holds the primers, the mix, the annealing temperature and the
// bands of every genotype, one page per assay; a sheet that cannot be made leaves no file.
#include "design/pipeline/pipeline_testing.h"
#include "tests/common/example_design.h"
#include "views/assay_sheet.h"
#include "views/drawing_style.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using zelnor::Design;
using zelnor::views::AssaySheetPage;

namespace {

// Converts the PDF with the layout kept and the text sent to standard output, which the "-"
// argument asks for. A failed conversion comes back as text too, starting with "pdftotext failed:
// ", so the caller's search for sheet text fails and its message shows the reason.
QString pdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral(ZELNOR_PDFTOTEXT),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A program that cannot be started also makes waitForFinished return false, so it takes this
    // branch just as a timeout after 60 seconds or a non-zero exit code does.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return QStringLiteral("pdftotext failed: ") +
               QString::fromUtf8(process.readAllStandardError());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Runs of spaces as one, so that a table's columns read as words.
QString squeezed(QString text) {
    // Only spaces and tabs are joined. Line breaks must stay, so that a match cannot run across
    // two rows, and so must form feeds, because the tests count pages by them.
    return text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

} // namespace

class AssaySheetTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests, and a failure here stops them from running. Three
    // sets are the least that will do, since the tests below index sets 0, 1 and 2 without
    // checking again.
    void initTestCase() {
        design = zelnor::testing::exampleDesign();
        QCOMPARE(design.status, zelnor::DesignStatus::Designed);
        QVERIFY(design.sets.size() >= 3);
        QVERIFY(folder.isValid());
    }
    void pageHoldsPrimersMixCyclingAndBands_data();
    void pageHoldsPrimersMixCyclingAndBands();
    void aBatchIsOnePagePerAssayNamedAsTheOrderSheet();
    void aSheetThatCannotBeMadeLeavesNoFile();

private:
    // Shared by the tests of the class. A test that needs another state changes its own copy, so
    // the tests do not depend on their order.
    Design design;
    QTemporaryDir folder;
};

void AssaySheetTest::pageHoldsPrimersMixCyclingAndBands_data() {
    // The index into design.sets, counted from 0; the sheet prints it counted from 1, so index 2
    // is "primer set 3".
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("reactions");
    QTest::addColumn<double>("magnesium"); // 0: not given
    QTest::newRow("set 1, defaults") << 0 << 96 << 0.0;
    QTest::newRow("set 3, 48 reactions, 2.5 mM Mg2+") << 2 << 48 << 2.5;
}

void AssaySheetTest::pageHoldsPrimersMixCyclingAndBands() {
    QFETCH(int, set);
    QFETCH(int, reactions);
    QFETCH(double, magnesium);
    zelnor::views::BenchConditions conditions;
    conditions.reactions = reactions;
    // For 0 the optional magnesium stays empty, which selects the buffer's own magnesium instead
    // of asking for a mix with 0 mM.
    if (magnesium > 0) {
        conditions.magnesiumMilliMolar = magnesium;
    }
    const QString path = folder.filePath(QStringLiteral("sheet%1.pdf").arg(set));
    // An empty string means success and anything else is the error text, so comparing with
    // QString() prints the error when saving fails.
    QCOMPARE(
        zelnor::views::saveAssaySheet(
            path, {AssaySheetPage{design, static_cast<std::size_t>(set), "rs42", {}}}, conditions),
        QString());
    const QString text = squeezed(pdfText(path));
    const zelnor::DesignedSet& chosen = design.sets[static_cast<std::size_t>(set)];
    QVERIFY2(text.contains(QStringLiteral("rs42: assay sheet, primer set %1").arg(set + 1)),
             qPrintable(text));
    // The four primers, upper case, with their order names, lengths and Tm.
    const QStringList suffixes = {
        "FO", QStringLiteral("FI_%1").arg(QChar(chosen.forwardProduct.allele).toUpper()),
        QStringLiteral("RI_%1").arg(QChar(chosen.reverseProduct.allele).toUpper()), "RO"};
    // The suffixes are matched to chosen.primers by index, so their order FO, FI, RI, RO has to be
    // the order of the primers in the set.
    for (std::size_t i = 0; i < zelnor::primerRoleCount; ++i) {
        const zelnor::DesignedPrimer& primer = chosen.primers[i];
        // The first arg call fills %1 and %2 together; the later calls fill the lowest marker
        // left, which makes the length %3 and the Tm %4. The parts are joined by single spaces,
        // which works only because the page text was squeezed.
        const QString line = QStringLiteral("rs42_%1 %2 %3 nt %4")
                                 .arg(suffixes[static_cast<qsizetype>(i)],
                                      QString::fromStdString(primer.sequence).toUpper())
                                 .arg(primer.length)
                                 .arg(zelnor::views::style::celsius(primer.tm));
        QVERIFY2(text.contains(line), qPrintable(line + "\n" + text));
    }
    // The annealing temperature of the cycling program: the lower of the set's two.
    const double ta =
        std::min(chosen.forwardProduct.annealingTemp, chosen.reverseProduct.annealingTemp);
    QVERIFY2(
        text.contains(QStringLiteral("Annealing %1 30 s").arg(zelnor::views::style::celsius(ta))),
        qPrintable(text));
    QVERIFY(text.contains("Cycling program (a suggestion)"));
    // The bands of each genotype.
    for (const zelnor::GenotypeBands& genotype : chosen.genotypes) {
        // The sizes are joined in the order the set stores them, so the sheet must list the bands
        // in that same order, not merely mention them.
        QStringList sizes;
        for (const int band : genotype.bands) {
            sizes << QString::number(band);
        }
        const QString line = QStringLiteral("%1: %2 bp")
                                 .arg(QString::fromStdString(genotype.genotype), sizes.join(", "));
        QVERIFY2(text.contains(line), qPrintable(line));
    }
    // The mix: one reaction and the master mix of N + 10 %, the magnesium said as it is.
    QVERIFY(text.contains(QStringLiteral("Master mix, %1 + 10 %").arg(reactions)));
    // The spare tenth is not rounded up to whole reactions: 96 gives 105.6 and 48 gives 52.8.
    QVERIFY(text.contains(QStringLiteral("Master mix for %1 reactions")
                              .arg(QString::number(reactions * 1.1, 'f', 1))));
    QVERIFY(text.contains("Inner:outer primer ratio 1:1 (200 nM each inner, 200 nM each outer"));
    if (magnesium > 0) {
        QVERIFY(text.contains(QStringLiteral("MgCl2: %1 mM, as given").arg(magnesium)));
    } else {
        QVERIFY(text.contains("MgCl2: the buffer's 1.5 mM"));
    }
    // The flags: the window's run has no structure check, and says so.
    QVERIFY(text.contains("Structure: not checked in this run."));
    // The pictures are on the page.
    QVERIFY(text.contains(QStringLiteral("rs42: primer set %1, virtual gel").arg(set + 1)));
    QVERIFY(text.contains(QStringLiteral("rs42: primer set %1, primer map").arg(set + 1)));
    // pdftotext ends a page with a form feed, so exactly one of them means that the whole sheet
    // fitted on one page.
    QCOMPARE(text.count(QChar('\f')), 1);
}

void AssaySheetTest::aBatchIsOnePagePerAssayNamedAsTheOrderSheet() {
    // The check results go into a copy; the first and third pages and the other tests still need
    // the design without them.
    Design checked = design;
    zelnor::SetStructure structure;
    structure.hairpins[1].primer = zelnor::PrimerRole::InnerForward;
    // The value -4.25 is exact in binary, so it is a true tie when rounded to one decimal and goes
    // to the even digit: the page must say -4.2, not -4.3.
    structure.hairpins[1].figure = {-4.25, 40.0, true, true};
    structure.flagCount = 1;
    checked.sets[1].structure = structure;
    zelnor::SetSpecificity specificity;
    specificity.genome = "ecoli.fa";
    specificity.targetFound = true;
    specificity.predictedProducts = 2;
    specificity.smallestPredictedSize = 812;
    checked.sets[1].specificity = specificity;
    // Two pages share the name rs1, and the second of them gets the primer prefix rs1-2 to keep
    // the order names apart. The suffix does not come from the set number: the third page uses set
    // 3 and still has plain rs2 names.
    const std::vector<AssaySheetPage> pages = {
        {design, 0, "rs1", {}}, {checked, 1, "rs1", {}}, {design, 2, "rs2", "chr7"}};
    const QString path = folder.filePath("batch.pdf");
    QCOMPARE(zelnor::views::saveAssaySheet(path, pages, {}), QString());
    // The variable holds the path for a copy to look at, since the temporary folder is deleted
    // with the test object. QFile::copy does not overwrite, so an existing file at that path stays
    // as it is.
    if (qEnvironmentVariableIsSet("ZELNOR_KEEP_SHEET")) {
        QFile::copy(path, qEnvironmentVariable("ZELNOR_KEEP_SHEET"));
    }
    // The form feed after the last page would leave an empty piece at the end; skipping it makes
    // the list size the page count.
    const QStringList text = squeezed(pdfText(path)).split(QChar('\f'), Qt::SkipEmptyParts);
    QCOMPARE(text.size(), 3);
    QVERIFY(text[0].contains("rs1: assay sheet, primer set 1") && text[0].contains("rs1_FO "));
    QVERIFY(text[1].contains("rs1: assay sheet, primer set 2") && text[1].contains("rs1-2_FO "));
    // Which allele the inner forward primer of set 2 carries depends on the design, so either
    // letter is accepted.
    QVERIFY2(text[1].contains("Structure: 1 flagged: FI-G hairpin dG -4.2 kcal/mol") ||
                 text[1].contains("Structure: 1 flagged: FI-A hairpin dG -4.2 kcal/mol"),
             qPrintable(text[1]));
    QVERIFY2(
        text[1].contains("Specificity (ecoli.fa): not specific: 2 off-target product(s) predicted, "
                         "the smallest 812 bp."),
        qPrintable(text[1]));
    // The first page's design has no genome check, so the line is left out altogether, and the
    // second page's result must not spill over to it.
    QVERIFY(!text[0].contains("Specificity"));
    QVERIFY(text[2].contains("rs2_RO ") && text[2].contains("on chr7"));
    for (int page = 0; page < 3; ++page) {
        QVERIFY(text[page].contains(QStringLiteral("Page %1 of 3").arg(page + 1)));
    }
}

void AssaySheetTest::aSheetThatCannotBeMadeLeavesNoFile() {
    Design notFound = design;
    notFound.status = zelnor::DesignStatus::NotFound;
    notFound.sets.clear();
    const QString path = folder.filePath("none.pdf");
    // Three requests without a sheet to draw: no pages at all, a page whose design has no sets,
    // and a set index one past the last.
    for (const std::vector<AssaySheetPage>& pages :
         {std::vector<AssaySheetPage>{}, std::vector<AssaySheetPage>{{notFound, 0, "rs1", {}}},
          std::vector<AssaySheetPage>{{design, design.sets.size(), "rs1", {}}}}) {
        QVERIFY(!zelnor::views::saveAssaySheet(path, pages, {}).isEmpty());
        QVERIFY(!QFile::exists(path));
    }
    // Here the pages are good and only the target folder is missing, so the error has to come from
    // the writing itself.
    QVERIFY(!zelnor::views::saveAssaySheet(folder.filePath("no/such/folder/x.pdf"),
                                           {AssaySheetPage{design, 0, "rs1", {}}}, {})
                 .isEmpty());
}

QTEST_MAIN(AssaySheetTest)
#include "assay_sheet_test.moc"
