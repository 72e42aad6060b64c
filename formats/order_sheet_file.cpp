/*
 * Chooses an order sheet's format from the path's extension, builds all its bytes, and hands them
 * to an output sink that puts them in place.
 */
#include "formats/order_sheet_file.h"

#include "formats/fault.h"
#include "formats/output_sink.h"

#include <optional>

namespace zelnor::formats {

std::string orderSheetBytes(OrderSheetFormat format, const OrderSheet& sheet) {
    return format == OrderSheetFormat::Xlsx ? orderWorkbook(sheet) : orderSheetText(sheet, format);
}

void writeOrderSheet(const std::string& path, const OrderSheet& sheet) {
    const std::optional<OrderSheetFormat> format = orderSheetFormatOf(path);
    if (!format) {
        throw Fault(FaultKind::BadValue,
                    "cannot write '" + path + "': an order sheet ends in .tsv, .csv or .xlsx");
    }
    // Made whole before the target is touched.
    const std::string bytes = orderSheetBytes(*format, sheet);
    OutputSink sink(path, "the order sheet");
    // If this or the commit throws, the sink's destructor removes its temporary file, so an
    // existing regular target keeps its old content.
    sink.write(bytes);
    sink.commit();
}

} // namespace zelnor::formats
