// The assay entries of the results box's context menu: "Show Gel and Primer Map...",
// "Export Primer Sets (TSV)...", "Copy Order Sheet" and "Save Assay Sheet (PDF)...", over
// the window's kept results.
#pragma once

#include "design/core/design.h"

#include <QString>
#include <cstddef>

class QMenu;

namespace zelnor::app {

class SNPform;

inline constexpr const char* showAssayText = "Show Gel and Primer Map...";
inline constexpr const char* exportSetsText = "Export Primer Sets (TSV)...";
inline constexpr const char* copyOrderSheetText = "Copy Order Sheet";
inline constexpr const char* saveAssaySheetText = "Save Assay Sheet (PDF)...";

// The menu section (a ResultsMenuSection): the four entries, disabled while the window
// keeps no primer set (and the export also while the window has no table writer).
void addAssayEntries(QMenu& menu, SNPform& window, std::size_t chosenSet);

// The order sheet of one set, as zelnor-cli --order-sheet writes it in TSV (the same
// rows, names and columns): the header row, then one tab-separated row per primer, FO,
// FI, RI, RO, named <name>_FO, <name>_FI_<allele>, <name>_RI_<allele>, <name>_RO, in
// wells A1 to A4 of plate 1. Line ends are "\n".
QString orderSheet(const DesignedSet& set, const QString& name);

// Opens the assay view for the kept results at `chosenSet`, or brings the open one to
// the front showing them. The open view follows every later run that reaches the
// report: redrawn at the best set of its result, or closed when it found no set.
void showAssayView(SNPform& window, std::size_t chosenSet);

// Writes the assay sheet of the kept results' set `chosenSet` (the record "SNP", a master
// mix of 96 reactions, the buffer's Mg2+) to `path` as PDF, whole or not at all; empty on
// success, otherwise the one line that says why not.
QString saveAssaySheet(const SNPform& window, std::size_t chosenSet, const QString& path);

// Writes the kept results' primer sets to `path` as TSV, whole or not at all; empty on
// success, otherwise the one line that says why not.
QString exportPrimerSets(const SNPform& window, const QString& path);

} // namespace zelnor::app
