// Loads the workbook module of zelnor-cli on demand (see cli/workbook.h).
#include "cli/workbook.h"
#include "formats/fault.h"

#include <climits>
#include <dlfcn.h>
#include <new>
#include <string>
#include <unistd.h>

namespace zelnor::cli {

namespace {

// The folder of the running program, from /proc/self/exe.
std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return ".";
    }
    std::string folder(path, static_cast<std::size_t>(length));
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}

OrderWorkbookMaker loadWorkbookMaker() {
    const std::string module = programFolder() + "/" + ZELNOR_WORKBOOK_MODULE;
    // Kept loaded until the program ends.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        throw WorkbookUnavailable(std::string("cannot load the order workbook: ") +
                                  (reason != nullptr ? reason : module));
    }
    const auto maker = reinterpret_cast<OrderWorkbookMaker>(::dlsym(handle, orderWorkbookSymbol));
    if (maker == nullptr) {
        throw WorkbookUnavailable("cannot load the order workbook: " + module + " has no " +
                                  orderWorkbookSymbol);
    }
    return maker;
}

} // namespace

std::string orderSheetBytes(formats::OrderSheetFormat format, const formats::OrderSheet& sheet) {
    if (format != formats::OrderSheetFormat::Xlsx) {
        return formats::orderSheetText(sheet, format);
    }
    std::string bytes;
    std::string error;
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
    throw formats::Fault(static_cast<formats::FaultKind>(made - 1), error);
}

} // namespace zelnor::cli
