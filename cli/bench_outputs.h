// What a run hands to the bench besides its report: --order-sheet FILE (.tsv, .csv or
// .xlsx: one row per primer of set N of each designed record, with its 96-well place) and
// --assay-sheet FILE.pdf (one page per designed record's set N). Both are gathered in the
// ordered stage, in input order, and written once the run is over, whole or not at all.
#pragma once

#include "cli/pictures.h"
#include "formats/input_record.h"
#include "formats/order_sheet.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zelnor::cli {

struct BenchRequest {
    std::string orderSheet;      // --order-sheet FILE, or empty
    formats::OrderOptions order; // --set, --scale, --purification
    bool assaySheet = false;     // --assay-sheet FILE.pdf (drawn by the picture writer)
    bool any() const { return !orderSheet.empty() || assaySheet; }
};

class BenchOutputs {
public:
    // `writer` draws the assay sheet; null when none is asked for. `plainTextName`: the
    // name of a plain-text record (it has none of its own).
    BenchOutputs(BenchRequest request, PictureWriter* writer, std::string plainTextName);

    // The ordered stage, after the record's output. A designed record without set N adds
    // nothing and says so on standard error.
    void write(const formats::DesignedRecord& record);

    // Once the run is over: the files written. Throws formats::Fault or WorkbookUnavailable
    // (order sheet) or PictureError (assay sheet) when one cannot be written.
    void finish();

    // Designed records that had no set N, and an assay sheet with no page.
    std::size_t missingSets() const { return missing_; }

private:
    BenchRequest request_;
    PictureWriter* writer_;
    std::string plainTextName_;
    formats::OrderSheet sheet_;
    std::vector<SheetRecord> pages_;
    std::size_t missing_ = 0;
};

} // namespace zelnor::cli
