// The workbook module of zelnor-cli (see cli/workbook.h): formats::orderWorkbook behind one
// C entry point, its failures handed back as a status and a line.
#include "cli/workbook.h"
#include "formats/fault.h"
#include "formats/order_workbook.h"

#include <exception>
#include <new>
#include <string>

extern "C" __attribute__((visibility("default"))) int
zelnorCliOrderWorkbook(const zelnor::formats::OrderSheet* sheet, std::string* bytes,
                       std::string* error) {
    try {
        *bytes = zelnor::formats::orderWorkbook(*sheet);
        return 0;
    } catch (const zelnor::formats::Fault& failure) {
        *error = failure.what();
        return 1 + static_cast<int>(failure.kind());
    } catch (const std::bad_alloc&) {
        return -1;
    } catch (const std::exception& failure) {
        *error = failure.what();
        return -2;
    }
}
