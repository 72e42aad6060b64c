// The pictures zelnor-cli draws: --gel FILE and --map FILE for a one-record design, and
// --pictures DIR for a batch (DIR/<name>.gel.<format> and DIR/<name>.map.<format> per
// designed record). Drawn offscreen: no display is needed.
#pragma once

#include "design/core/design.h"
#include "formats/unique_names.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelnor::cli {

struct PictureRequest {
    std::string gel;            // --gel FILE, or empty
    std::string map;            // --map FILE, or empty
    std::string folder;         // --pictures DIR, or empty
    std::string format = "svg"; // --picture-format: svg, png or pdf
    std::size_t set = 1;        // --set N, 1-based
    // --assay-sheet FILE.pdf, or empty, and what its pages take beyond the design.
    std::string assaySheet;
    int reactions = 96;                        // --reactions N
    std::optional<double> magnesiumMilliMolar; // --mg, when given
    std::optional<double> dntpMilliMolar;      // --dntp, when given
    // Writes a finished file (set by the program: whole or not at all, as -o is, its
    // temporary file removed on a signal). Returns empty, or the line that says why the
    // file could not be written.
    std::function<std::string(const std::string& path, std::string_view bytes)> save;

    bool single() const { return !gel.empty() || !map.empty(); }
    bool any() const { return single() || !folder.empty() || !assaySheet.empty(); }
};

// One page of the assay sheet: a designed record's design holding only the set to print
// (positions as its map shows them), its name and its coordinates' name.
struct SheetRecord {
    Design design;
    std::string name;
    std::string frame;
};

// A picture that could not be drawn or written: one line and the exit status.
// Default visibility: thrown in the drawing module, caught in the program.
class __attribute__((visibility("default"))) PictureError : public std::runtime_error {
public:
    PictureError(int status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// A record name made safe as a file name: letters, digits, '.', '-' and '_' stay, any
// other byte becomes '_'; a leading '.' becomes '_' (no hidden files, no "." or ".."); at
// most 120 bytes; an empty name is "record".
std::string safeFileName(std::string_view name);

// Hands out the file names of a batch in input order: a name already taken (compared
// without regard to case, for case-insensitive file systems) gets "-2", "-3", ... so that
// the same input always gives the same names.
class PictureNames {
public:
    std::string claim(std::string_view recordName);

private:
    formats::CaseUniqueNames names_;
};

// The pictures of one record, drawn and not yet written.
struct RenderedPictures {
    bool designed = false; // a designed record: it gets files, or a note
    std::size_t setsFound = 0;
    std::vector<std::pair<std::string, std::string>> files; // name suffix (".gel.svg"), bytes
    std::string error;                                      // a picture that could not be drawn
};

// The drawing, behind an interface: it lives in a module of its own (Qt Gui and Svg) that
// zelnor-cli loads only when a picture is asked for, so that every other run keeps the
// small footprint of a program without Qt.
class PictureWriter {
public:
    virtual ~PictureWriter() = default;
    // --gel and --map for the one record. Throws PictureError: 1 when the design has no
    // set N, 74 when a file cannot be written.
    // `frame`: the coordinates the design's positions are in, named on the map (empty:
    // the record's own letters; a contig's name for a VCF record in contig coordinates).
    virtual void drawSingle(const Design& design, const std::string& name,
                            const std::string& frame) = 0;
    // --pictures, in two steps so that a batch draws on all its threads: the gel and the
    // map of a designed record drawn in memory (others have none), safe on any thread;
    // then, in input order, the files named and written. writeRecord throws PictureError
    // (74) when a file cannot be written. A record with fewer than N sets gets no
    // pictures: the returned line says so (empty otherwise).
    virtual RenderedPictures renderRecord(const Design& design, std::string_view name,
                                          const std::string& frame) const = 0;
    virtual std::string writeRecord(const RenderedPictures& pictures, std::string_view name) = 0;
    // Records of --pictures that had no set N.
    virtual std::size_t missingSets() const = 0;
    // --assay-sheet: one page per record, in order, written whole or not at all. Throws
    // PictureError (74) when the file cannot be written.
    virtual void writeAssaySheet(const std::vector<SheetRecord>& records) = 0;
};

// Loads the drawing module (lib/zelnor/zelnor-cli-pictures.so beside the program's bin
// folder) and starts it offscreen. Throws PictureError: 70 when the module cannot be
// loaded, 74 when the --pictures folder cannot be created.
std::unique_ptr<PictureWriter> openPictureWriter(const PictureRequest& request);

// The module's entry point: a writer, or nothing with `status` and `error` set.
using PictureWriterFactory = PictureWriter* (*)(const PictureRequest* request, int* status,
                                                std::string* error);
inline constexpr const char* pictureWriterSymbol = "zelnorCliPictureWriter";

} // namespace zelnor::cli
