// Loads the drawing module of zelnor-cli on demand (see PictureWriter).
#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/pictures.h"

#include <climits>
#include <dlfcn.h>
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

} // namespace

std::unique_ptr<PictureWriter> openPictureWriter(const PictureRequest& request) {
    const std::string module = programFolder() + "/" + ZELNOR_PICTURES_MODULE;
    // Kept loaded until the program ends: Qt's own clean-up runs at exit.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        throw PictureError(exitSoftware, std::string("cannot load the picture drawing: ") +
                                             (reason != nullptr ? reason : module));
    }
    const auto factory =
        reinterpret_cast<PictureWriterFactory>(::dlsym(handle, pictureWriterSymbol));
    if (factory == nullptr) {
        throw PictureError(exitSoftware, "cannot load the picture drawing: " + module + " has no " +
                                             pictureWriterSymbol);
    }
    int status = exitSoftware;
    std::string error;
    // The module draws; the files are written here, where the signal handlers know of
    // their temporary files.
    PictureRequest withWriter = request;
    withWriter.save = writeWholeFile;
    PictureWriter* writer = factory(&withWriter, &status, &error);
    if (writer == nullptr) {
        throw PictureError(status, error);
    }
    return std::unique_ptr<PictureWriter>(writer);
}

} // namespace zelnor::cli
