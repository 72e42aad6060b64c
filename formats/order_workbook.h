// The order sheet as an .xlsx workbook (through libxlsxwriter), made whole in memory: the
// "Order" and "Plates" worksheets that formats/order_sheet_file.h describes. A library of
// its own (zelnor::formats_workbook): libxlsxwriter brings OpenSSL's libcrypto (for MD5),
// whose loading costs every program that links it some 4 ms at each start, so zelnor-cli
// loads it as a module only when a workbook is written.
#pragma once

#include "formats/order_sheet.h"

#include <string>

namespace zelnor::formats {

// The .xlsx bytes of `sheet`, for tests and callers that write them elsewhere. Throws
// Fault (Unwritable) when the workbook cannot be made.
std::string orderWorkbook(const OrderSheet& sheet);

} // namespace zelnor::formats
