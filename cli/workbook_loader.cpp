// Loads the workbook module of zelnor-cli on demand (see cli/workbook.h).
#include "cli/module_loader.h"
#include "cli/workbook.h"
#include "formats/fault.h"

#include <new>
#include <string>

namespace zelnor::cli {

namespace {

// The cast is unchecked: the module's function must keep exactly the signature of
// OrderWorkbookMaker.
OrderWorkbookMaker loadWorkbookMaker() {
    std::string error;
    const auto maker = reinterpret_cast<OrderWorkbookMaker>(moduleSymbol(
        ZELNOR_WORKBOOK_MODULE, orderWorkbookSymbol, "cannot load the order workbook", error));
    if (maker == nullptr) {
        throw WorkbookUnavailable(error);
    }
    return maker;
}

} // namespace

// Text formats return before the module is looked up, so they work without it.
std::string orderSheetBytes(formats::OrderSheetFormat format, const formats::OrderSheet& sheet) {
    if (format != formats::OrderSheetFormat::Xlsx) {
        return formats::orderSheetText(sheet, format);
    }
    std::string bytes;
    std::string error;
    // The module reports failures as a status, which the lines below turn back into exceptions.
    const int made = loadWorkbookMaker()(&sheet, &bytes, &error);
    if (made == 0) {
        return bytes;
    }
    if (made == -1) {
        throw std::bad_alloc();
    }
    if (made == -2) {
        throw std::runtime_error(error);
    }
    // Undoes the module's 1 + kind: status 3 is kind 2, and kind 0 stays distinct from success.
    throw formats::Fault(static_cast<formats::FaultKind>(made - 1), error);
}

} // namespace zelnor::cli
