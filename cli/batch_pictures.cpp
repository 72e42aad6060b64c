/*
 * Splits picture making between threads that draw and an ordered stage that writes. The two meet
 * in rendered_, keyed by the record's index and guarded by lock_, so a record's render must be
 * over before its write. In the single-picture mode nothing is drawn until finish, from the copy
 * that write keeps. Within the ordered stage, admit must precede write for the same record,
 * because write fills the field that admit tests.
 */
#include "cli/batch_pictures.h"

#include "cli/exit_status.h"
#include "cli/output.h"
#include "formats/design_writers.h"

#include <utility>

namespace zelnor::cli {

namespace {

std::string frameOf(const formats::DesignedRecord& record) {
    return record.location ? record.location->chrom : std::string();
}

} // namespace

// A null writer turns both modes off, so no other method reaches the pointer.
BatchPictures::BatchPictures(const PictureRequest& request, PictureWriter* writer,
                             std::string plainTextName)
    : writer_(writer), folder_(writer != nullptr && !request.folder.empty()),
      single_(writer != nullptr && request.single()), plainTextName_(std::move(plainTextName)) {}

std::string BatchPictures::nameOf(const formats::DesignedRecord& record) const {
    return record.kind == formats::InputKind::PlainText ? plainTextName_ : record.name;
}

void BatchPictures::render(const formats::DesignedRecord& record) {
    if (!folder_ || record.skipped) {
        return;
    }
    // Only a record from a genome needs its positions moved (a copy of its design).
    RenderedPictures drawn =
        record.location
            ? writer_->renderRecord(formats::placedDesign(record), nameOf(record), frameOf(record))
            : writer_->renderRecord(record.design, nameOf(record), std::string());
    // Drawing is done before the lock is taken, so threads wait for each other only while storing;
    // the writer must therefore bear concurrent renderRecord calls.
    const std::lock_guard<std::mutex> hold(lock_);
    rendered_[record.index] = std::move(drawn);
}

void BatchPictures::admit(const formats::DesignedRecord& record) const {
    if (single_ && only_ && !record.skipped) {
        throw PictureError(exitUsage, "--gel and --map draw a one-record input; this one "
                                      "has more records: use --pictures DIR");
    }
}

void BatchPictures::write(const formats::DesignedRecord& record) {
    if (record.skipped) {
        return;
    }
    if (single_) {
        only_ = record;
    }
    if (!folder_) {
        return;
    }
    RenderedPictures drawn;
    {
        // The lock covers only the move out of the map, not the file writing below, so drawing
        // threads are not held up. Erasing the entry limits the map to pictures drawn but not yet
        // written.
        const std::lock_guard<std::mutex> hold(lock_);
        const auto found = rendered_.find(record.index);
        if (found != rendered_.end()) {
            drawn = std::move(found->second);
            rendered_.erase(found);
        }
    }
    const std::string note = writer_->writeRecord(drawn, nameOf(record));
    // A picture that fails this way is reported and the run goes on.
    if (!note.empty()) {
        sayFailure(note);
    }
}

void BatchPictures::finish() {
    // Empty when no single picture was asked for or when every record was skipped.
    if (only_) {
        writer_->drawSingle(formats::placedDesign(*only_), nameOf(*only_), frameOf(*only_));
    }
}

} // namespace zelnor::cli
