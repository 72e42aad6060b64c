/*
 * Draws gels, primer maps and the assay sheet in memory with Qt and passes the finished bytes to
 * the save function of the request. The factory at the end builds the writer and turns its
 * exceptions into a status and a text. One record goes through drawSingle, which draws and saves
 * in one call. A batch is split: renderRecord is const and changes no member, while writeRecord
 * claims file names and counts missing sets, so its call order decides the names. The assay sheet
 * takes its own path, with all pages drawn into one file.
 */
#include "cli/pictures.h"

#include "cli/exit_status.h"
#include "views/assay_sheet.h"
#include "views/picture_file.h"

#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace zelnor::cli {

namespace {

// Qt's own diagnostics (a missing runtime directory, say) would add lines to standard
// error; the program says what failed itself.
void quietQt(QtMsgType, const QMessageLogContext&, const QString&) {}

// The length is passed along because a string_view need not end in a null byte.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// QGuiApplication keeps referring to argc and argv for as long as it lives, so they have static
// storage rather than being locals of the constructor.
int fakeArgc = 1;
char fakeName[] = "zelnor-cli";
char* fakeArgv[] = {fakeName, nullptr};

} // namespace

// Each byte gives exactly one byte, so a two-byte UTF-8 letter becomes "__" and a cut at 120 bytes
// can't leave half a character. For example "../a b" first becomes ".._a_b", then "_._a_b".
std::string safeFileName(std::string_view name) {
    std::string safe;
    for (const char c : name.substr(0, 120)) {
        const auto byte = static_cast<unsigned char>(c);
        // ASCII letters and digits only: the application object sets the locale from the
        // environment, under which <cctype> would also let some bytes above 0x7f through.
        const bool alphanumeric = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                                  (byte >= 'a' && byte <= 'z');
        safe += alphanumeric || c == '.' || c == '-' || c == '_' ? c : '_';
    }
    if (safe.empty()) {
        return "record";
    }
    if (safe.front() == '.') {
        safe.front() = '_';
    }
    return safe;
}

// Uniqueness is settled after cleaning, since different record names can clean to the same text:
// "a b" and "a/b" both give "a_b".
std::string PictureNames::claim(std::string_view recordName) {
    return names_.claim(safeFileName(recordName));
}

namespace {

class OffscreenPictureWriter final : public PictureWriter {
public:
    explicit OffscreenPictureWriter(const PictureRequest& request);
    void drawSingle(const Design& design, const std::string& name,
                    const std::string& frame) override;
    RenderedPictures renderRecord(const Design& design, std::string_view name,
                                  const std::string& frame) const override;
    std::string writeRecord(const RenderedPictures& rendered, std::string_view name) override;
    std::size_t missingSets() const override { return missingSets_; }
    void writeAssaySheet(const std::vector<SheetRecord>& records) override;

private:
    // Writes a finished file through request_.save. Throws PictureError (74).
    void save(const std::string& path, const QByteArray& bytes) const;

    // A copy, because openPictureWriter passes the address of a local that is gone by the time the
    // writer is used.
    PictureRequest request_;
    PictureNames names_;
    std::size_t missingSets_ = 0;
    // Stays null when the process already had an application object, which this writer then uses
    // without owning it.
    std::unique_ptr<QGuiApplication> application_;
};

OffscreenPictureWriter::OffscreenPictureWriter(const PictureRequest& request) : request_(request) {
    // The offscreen platform draws without a display; fonts come from fontconfig.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Must come before the application is constructed, which is when Qt picks its platform. A
        // value already in the environment wins.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Installed ahead of the application so that messages from its start-up are dropped too.
    qInstallMessageHandler(quietQt);
    if (QGuiApplication::instance() == nullptr) {
        application_ = std::make_unique<QGuiApplication>(fakeArgc, fakeArgv);
    }
    // mkpath also succeeds when the folder is already there. A throw from here reaches the
    // factory, which reports it and returns null.
    if (!request_.folder.empty() && !QDir().mkpath(fromUtf8(request_.folder))) {
        throw PictureError(exitOutputError,
                           "cannot create the pictures folder '" + request_.folder + "'");
    }
}

void OffscreenPictureWriter::drawSingle(const Design& design, const std::string& name,
                                        const std::string& frame) {
    if (design.status != DesignStatus::Designed) {
        return; // the run's own message and status say why there is nothing to draw
    }
    // Sets are counted from 1 in the request and from 0 in the design, so the request must hold at
    // least 1. With two sets found, 2 draws index 1 and 3 throws.
    if (request_.set > design.sets.size()) {
        throw PictureError(exitNotFound, "no primer set " + std::to_string(request_.set) +
                                             " to draw: the design found " +
                                             std::to_string(design.sets.size()));
    }
    // The gel is saved before the map is drawn; if the map then fails, nothing here removes the
    // gel.
    for (const auto& [path, kind] : {std::pair{request_.gel, views::PictureKind::Gel},
                                     std::pair{request_.map, views::PictureKind::PrimerMap}}) {
        if (path.empty()) {
            continue;
        }
        const std::optional<views::PictureFormat> format = views::pictureFormatOf(fromUtf8(path));
        if (!format) {
            throw PictureError(exitUsage, path + ": unknown picture format; the name must end in "
                                                 ".svg, .png or .pdf");
        }
        // Drawn in memory first, so that the file is only open for the short write of
        // finished bytes.
        QString error;
        const std::optional<QByteArray> bytes =
            views::renderPicture(*format, kind, design, request_.set - 1, fromUtf8(name), QSize(),
                                 error, fromUtf8(frame));
        if (!bytes) {
            throw PictureError(exitOutputError, path + ": " + error.toStdString());
        }
        save(path, *bytes);
    }
}

void OffscreenPictureWriter::save(const std::string& path, const QByteArray& bytes) const {
    const std::string error = request_.save(
        path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!error.empty()) {
        throw PictureError(exitOutputError, error);
    }
}

// A drawing failure is stored in the result instead of thrown, so that writeRecord can raise it
// when the record's turn comes. A designed record with neither files nor an error means the wanted
// set does not exist.
RenderedPictures OffscreenPictureWriter::renderRecord(const Design& design, std::string_view name,
                                                      const std::string& frame) const {
    RenderedPictures rendered;
    if (design.status != DesignStatus::Designed) {
        return rendered;
    }
    rendered.designed = true;
    rendered.setsFound = design.sets.size();
    if (request_.set > design.sets.size()) {
        return rendered;
    }
    // pictureFormatOf takes a file name, so the bare format is dressed up as one, such as
    // "picture.png".
    const std::optional<views::PictureFormat> format =
        views::pictureFormatOf(fromUtf8("picture." + request_.format));
    for (const auto& [suffix, kind] : {std::pair{".gel.", views::PictureKind::Gel},
                                       std::pair{".map.", views::PictureKind::PrimerMap}}) {
        QString error;
        const std::optional<QByteArray> bytes =
            views::renderPicture(format.value_or(views::PictureFormat::Svg), kind, design,
                                 request_.set - 1, fromUtf8(name), QSize(), error, fromUtf8(frame));
        // The gel may already be in files when the map fails; writeRecord looks at the error first
        // and writes neither.
        if (!bytes) {
            rendered.error = "record '" + std::string(name) + "': " + error.toStdString();
            return rendered;
        }
        rendered.files.emplace_back(suffix + request_.format, bytes->toStdString());
    }
    return rendered;
}

std::string OffscreenPictureWriter::writeRecord(const RenderedPictures& rendered,
                                                std::string_view name) {
    if (!rendered.designed) {
        return {};
    }
    if (!rendered.error.empty()) {
        throw PictureError(exitSoftware, rendered.error);
    }
    // Claimed before the check for files, so a record without the wanted set still uses up its
    // name. A later record of the same name gets the same number whichever set was asked for.
    const std::string file = names_.claim(name);
    if (rendered.files.empty()) {
        ++missingSets_;
        return "record '" + std::string(name) + "': no primer set " + std::to_string(request_.set) +
               " to draw (" + std::to_string(rendered.setsFound) + " found)";
    }
    // The folder's own bytes, as given: a name that is not UTF-8 still names it.
    const std::string folder =
        request_.folder.ends_with('/') ? request_.folder : request_.folder + "/";
    for (const auto& [suffix, bytes] : rendered.files) {
        // The three parts join as in "out/" + "a_b" + ".gel.svg".
        const std::string error = request_.save(folder + file + suffix, bytes);
        if (!error.empty()) {
            throw PictureError(exitOutputError, error);
        }
    }
    return {};
}

void OffscreenPictureWriter::writeAssaySheet(const std::vector<SheetRecord>& records) {
    std::vector<views::AssaySheetPage> pages;
    pages.reserve(records.size());
    for (const SheetRecord& record : records) {
        // Index 0 rather than the requested set: a SheetRecord's design holds only the set to
        // print.
        pages.push_back({record.design, 0, fromUtf8(record.name), fromUtf8(record.frame)});
    }
    views::BenchConditions conditions;
    conditions.reactions = request_.reactions;
    conditions.magnesiumMilliMolar = request_.magnesiumMilliMolar;
    conditions.dntpMilliMolar = request_.dntpMilliMolar;
    QString error;
    const std::optional<QByteArray> bytes = views::renderAssaySheet(pages, conditions, error);
    if (!bytes) {
        throw PictureError(exitOutputError, request_.assaySheet + ": " + error.toStdString());
    }
    save(request_.assaySheet, *bytes);
}

} // namespace

} // namespace zelnor::cli

// C linkage keeps the symbol's name unmangled, so that the loader finds it by pictureWriterSymbol.
// The caller owns the returned writer. PictureError is caught first because it is a std::exception
// too, and the general handler would replace its status with exitSoftware.
extern "C" __attribute__((visibility("default"))) zelnor::cli::PictureWriter*
zelnorCliPictureWriter(const zelnor::cli::PictureRequest* request, int* status,
                       std::string* error) {
    try {
        return new zelnor::cli::OffscreenPictureWriter(*request);
    } catch (const zelnor::cli::PictureError& failure) {
        *status = failure.status();
        *error = failure.what();
    } catch (const std::exception& failure) {
        *status = zelnor::cli::exitSoftware;
        *error = std::string("the pictures could not be started (") + failure.what() + ")";
    }
    return nullptr;
}
