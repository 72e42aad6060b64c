#include "cli/module_loader.h"

#include <climits>
#include <dlfcn.h>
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

} // namespace

void* moduleSymbol(const std::string& relativePath, const char* symbol, const std::string& what,
                   std::string& error) {
    const std::string module = programFolder() + "/" + relativePath;
    // Kept loaded until the program ends (Qt's own clean-up, for one, runs at exit).
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        error = what + ": " + (reason != nullptr ? std::string(reason) : module);
        return nullptr;
    }
    void* found = ::dlsym(handle, symbol);
    if (found == nullptr) {
        error = what + ": " + module + " has no " + symbol;
    }
    return found;
}

} // namespace zelnor::cli
