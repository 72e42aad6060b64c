// The assay sheet: one printable A4 page per assay, what a technician takes to the bench.
// The record and its SNP; the four primers with their order names, sequences, lengths and
// Tm; the reaction mix for one 25 uL reaction and for a master mix of N reactions + 10 %;
// a suggested cycling program with its basis; the expected bands of each genotype with
// the virtual gel and the primer map; and every flag of the set (the structure check's,
// the gel's). Written as PDF (QPdfWriter), one page after another.
#pragma once

#include "design/core/design.h"
#include "views/bench_protocol.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <vector>

class QPainter;

namespace zelnor::views {

struct AssaySheetPage {
    Design design;       // positions as the primer map is to show them
    std::size_t set = 0; // index into design.sets
    QString name;        // the record's name
    QString frame;       // the coordinates' name on the map (empty: the record's)
};

// A4 portrait in points.
QSizeF assaySheetPageSize();

// One page into `area` (laid out at assaySheetPageSize and fitted). `primerNames` are
// the names of FO, FI, RI and RO as the order sheet gives them.
void drawAssaySheetPage(QPainter& painter, const QRectF& area, const AssaySheetPage& page,
                        const QStringList& primerNames, const BenchConditions& conditions,
                        int pageNumber, int pageCount);

// The PDF of the pages, in memory; the primer names as an order sheet of the same
// records in the same order names them (a repeated record name gets "-2", ...). Nothing,
// and `error` set, when there is no page or a page has no set to show.
std::optional<QByteArray> renderAssaySheet(const std::vector<AssaySheetPage>& pages,
                                           const BenchConditions& conditions, QString& error);

// renderAssaySheet written at `path`, whole or not at all. Empty on success, otherwise
// one line saying what went wrong (an existing file is then left as it was).
QString saveAssaySheet(const QString& path, const std::vector<AssaySheetPage>& pages,
                       const BenchConditions& conditions);

} // namespace zelnor::views
