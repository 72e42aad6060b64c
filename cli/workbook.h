// The .xlsx order sheet of zelnor-cli, made by a module the program loads only when it
// writes one (lib/zelnor/zelnor-cli-workbook.so beside the program's bin folder):
// libxlsxwriter needs OpenSSL's libcrypto, whose loading was some 4 ms of every run's
// start, for the few runs that write a workbook.
#pragma once

#include "formats/order_sheet.h"

#include <stdexcept>
#include <string>

namespace zelnor::cli {

// The workbook module could not be loaded (an incomplete installation): exit status 70.
class WorkbookUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of `sheet` in `format` (the text sheets made here, the workbook by the
// module). Throws formats::Fault as formats::orderSheetBytes does, WorkbookUnavailable
// when the module cannot be loaded.
std::string orderSheetBytes(formats::OrderSheetFormat format, const formats::OrderSheet& sheet);

// The module's entry point: 0 with `bytes` set, or the failure with `error` set:
// 1 + the formats::FaultKind of a fault, -1 for memory exhausted, -2 for anything else.
using OrderWorkbookMaker = int (*)(const formats::OrderSheet* sheet, std::string* bytes,
                                   std::string* error);
inline constexpr const char* orderWorkbookSymbol = "zelnorCliOrderWorkbook";

} // namespace zelnor::cli
