// The order sheet as a file: .tsv and .csv as orderSheetText writes them, .xlsx (through
// libxlsxwriter) with two worksheets: "Order", the rows of the text sheets (length, Tm and
// plate as numbers), and "Plates", each 96-well plate as a grid of primer names, rows A
// to H down, columns 1 to 12 across.
#pragma once

#include "formats/order_sheet.h"
#include "formats/order_workbook.h"

#include <string>

namespace zelnor::formats {

// Writes `sheet` at `path` in the format its extension names, whole or not at all (a
// temporary file beside it, renamed into place; see OutputSink). Throws Fault (Unwritable)
// ("cannot write 'orders.xlsx': ...") when it cannot be written, or when the extension
// names no order sheet format.
void writeOrderSheet(const std::string& path, const OrderSheet& sheet);

// The bytes of `sheet` in `format`, made whole in memory. Throws Fault (Unwritable) when
// the workbook cannot be made.
std::string orderSheetBytes(OrderSheetFormat format, const OrderSheet& sheet);

} // namespace zelnor::formats
