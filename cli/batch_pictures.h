// The pictures of a run, drawn beside its records. --pictures: each designed record drawn
// in memory in the parallel stage, its files written in input order, so that the file
// names are in input order too. --gel and --map: the one record kept and drawn once the
// run is over. A record from a genome is drawn in its contig's coordinates.
#pragma once

#include "cli/pictures.h"
#include "formats/input_record.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace zelnor::cli {

class BatchPictures {
public:
    // `writer` is null when no picture is asked for. `plainTextName`: the name of a
    // plain-text record's pictures (it has no name of its own).
    BatchPictures(const PictureRequest& request, PictureWriter* writer, std::string plainTextName);

    // Whether the output is held until the run is over: --gel and --map need a
    // one-record input, which is known only when a second record arrives.
    bool holdsOutput() const { return single_; }

    // The parallel stage: safe on any thread.
    void render(const formats::DesignedRecord& record);

    // The ordered stage, before anything of the record is written: a second record of
    // --gel or --map (a skipped VCF record does not count) ends the run.
    void admit(const formats::DesignedRecord& record) const;

    // The ordered stage, after the record's output.
    void write(const formats::DesignedRecord& record);

    // Once the run is over.
    void finish();

private:
    std::string nameOf(const formats::DesignedRecord& record) const;

    PictureWriter* writer_;
    bool folder_;
    bool single_;
    std::string plainTextName_;
    std::mutex lock_;
    std::map<std::size_t, RenderedPictures> rendered_;
    std::optional<formats::DesignedRecord> only_;
};

} // namespace zelnor::cli
