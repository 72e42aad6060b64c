// Loads the drawing module of zelnor-cli on demand (see PictureWriter).
#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/module_loader.h"
#include "cli/pictures.h"

#include <string>

namespace zelnor::cli {

std::unique_ptr<PictureWriter> openPictureWriter(const PictureRequest& request) {
    std::string loadError;
    const auto factory = reinterpret_cast<PictureWriterFactory>(moduleSymbol(
        ZELNOR_PICTURES_MODULE, pictureWriterSymbol, "cannot load the picture drawing", loadError));
    if (factory == nullptr) {
        throw PictureError(exitSoftware, loadError);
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
