/*
 * Fills the assay part of the results box's context menu and does the work behind its entries.
 * addAssayEntries fixes the enabled states when the menu is built, while the handlers ask the
 * window for its designed results again when they run, so they act on the current result. The
 * functions that write files hand back a message on failure, which the menu handlers show in a
 * warning box. Set indexes count from zero throughout.
 */
#include "app/assay_entries.h"

#include "app/assay_view.h"
#include "app/snp_form.h"
#include "formats/order_sheet.h"
#include "views/assay_sheet.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>

namespace zelnor::app {

namespace {

QString recordName() {
    return QString::fromUtf8(windowRecordName);
}

} // namespace

QString orderSheet(const DesignedSet& set, const QString& name) {
    formats::OrderSheet sheet;
    sheet.add(name.toStdString(), set);
    return QString::fromStdString(formats::orderSheetText(sheet, formats::OrderSheetFormat::Tsv));
}

void showAssayView(SNPform& window, std::size_t chosenSet) {
    const Design* design = window.designedResults();
    if (design == nullptr) {
        return;
    }
    // qobject_cast passes null through, so a window with no view recorded takes the creation
    // branch. An open view is reused and keeps the connection made when it was created, so
    // repeated openings do not stack up handlers.
    auto* view = qobject_cast<AssayView*>(window.assayView.data());
    if (view == nullptr) {
        // The constructor starts at set 0; the showResults call after this block moves new and
        // reused views alike to the requested set. The view is also the context object of the
        // connection below, so Qt drops that connection when the view is destroyed and the lambda
        // never runs with a dangling view pointer.
        view = new AssayView(*design, recordName(), &window);
        window.assayView = view;
        // The view shows the window's current result, never an earlier one: a new run
        // with primer sets redraws it at the best set, one without closes it (the entry
        // that opens it is disabled then too).
        QObject::connect(&window, &SNPform::resultsKept, view, [&window, view] {
            if (const Design* current = window.designedResults()) {
                view->showResults(*current, 0);
            } else {
                view->close();
            }
        });
    }
    view->showResults(*design, chosenSet);
    view->show();
    view->raise();
    view->activateWindow();
}

QString exportPrimerSets(const SNPform& window, const QString& path) {
    const Design* design = window.designedResults();
    if (design == nullptr || !window.primerSetsTable()) {
        return QStringLiteral("There are no primer sets to export.");
    }
    const std::string table = window.primerSetsTable()(*design, windowRecordName);
    QSaveFile file(path);
    // The steps run left to right and stop at the first failure; a short write counts as one. The
    // target is replaced only by commit, so leaving earlier discards the temporary data and an
    // existing file at the path keeps its content.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(table.data(), static_cast<qint64>(table.size())) !=
            static_cast<qint64>(table.size()) ||
        !file.commit()) {
        return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    }
    return {};
}

QString saveAssaySheet(const SNPform& window, std::size_t chosenSet, const QString& path) {
    const Design* design = window.designedResults();
    if (design == nullptr) {
        return QStringLiteral("There is no primer set to print.");
    }
    // The index may come from a menu built for an earlier result, so it is capped at the last set:
    // index 4 with three sets gives min(4, 2) = 2. The subtraction relies on a designed result
    // holding at least one set.
    const std::size_t set = std::min(chosenSet, design->sets.size() - 1);
    return views::saveAssaySheet(path, {views::AssaySheetPage{*design, set, recordName(), {}}}, {});
}

void addAssayEntries(QMenu& menu, SNPform& window, std::size_t chosenSet) {
    const bool haveSets = window.designedResults() != nullptr;

    QAction* show = menu.addAction(QString::fromUtf8(showAssayText));
    show->setEnabled(haveSets);
    QObject::connect(show, &QAction::triggered, &window,
                     [&window, chosenSet] { showAssayView(window, chosenSet); });

    QAction* exportSets = menu.addAction(QString::fromUtf8(exportSetsText));
    exportSets->setEnabled(haveSets && static_cast<bool>(window.primerSetsTable()));
    // No chosenSet is captured, because the table writer receives the whole design rather than one
    // set.
    QObject::connect(exportSets, &QAction::triggered, &window, [&window] {
        const QString path = QFileDialog::getSaveFileName(
            &window, QStringLiteral("Export Primer Sets"),
            recordName() + QStringLiteral("-primer-sets.tsv"),
            QStringLiteral("Tab-separated values (*.tsv);;All files (*)"));
        if (path.isEmpty()) {
            return;
        }
        const QString error = exportPrimerSets(window, path);
        if (!error.isEmpty()) {
            QMessageBox::warning(&window, QStringLiteral("Export Primer Sets"), error);
        }
    });

    QAction* copy = menu.addAction(QString::fromUtf8(copyOrderSheetText));
    copy->setEnabled(haveSets);
    QObject::connect(copy, &QAction::triggered, &window, [&window, chosenSet] {
        // Fetched again rather than captured, since a pointer taken while building the menu could
        // be stale by the time of the click.
        if (const Design* design = window.designedResults()) {
            QGuiApplication::clipboard()->setText(orderSheet(
                design->sets[std::min(chosenSet, design->sets.size() - 1)], recordName()));
        }
    });

    QAction* sheet = menu.addAction(QString::fromUtf8(saveAssaySheetText));
    sheet->setEnabled(haveSets);
    QObject::connect(sheet, &QAction::triggered, &window, [&window, chosenSet] {
        // The proposed name counts sets from one: chosenSet 0 gives "-set1-assay-sheet.pdf".
        const QString path = QFileDialog::getSaveFileName(
            &window, QStringLiteral("Save Assay Sheet"),
            QStringLiteral("%1-set%2-assay-sheet.pdf").arg(recordName()).arg(chosenSet + 1),
            QStringLiteral("PDF document (*.pdf)"));
        if (path.isEmpty()) {
            return;
        }
        // A name without the extension takes it.
        const QString target = path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                                   ? path
                                   : path + QStringLiteral(".pdf");
        const QString error = saveAssaySheet(window, chosenSet, target);
        if (!error.isEmpty()) {
            QMessageBox::warning(&window, QStringLiteral("Save Assay Sheet"), error);
        }
    });
}

} // namespace zelnor::app
