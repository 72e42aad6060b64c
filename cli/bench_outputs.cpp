#include "cli/bench_outputs.h"

#include "cli/interrupt.h"
#include "cli/output.h"
#include "cli/workbook.h"
#include "formats/design_writers.h"

#include <utility>

namespace zelnor::cli {

BenchOutputs::BenchOutputs(BenchRequest request, PictureWriter* writer, std::string plainTextName)
    : request_(std::move(request)), writer_(request_.assaySheet ? writer : nullptr),
      plainTextName_(std::move(plainTextName)), sheet_(request_.order) {}

void BenchOutputs::write(const formats::DesignedRecord& record) {
    if (!request_.any() || record.skipped || record.design.status != DesignStatus::Designed) {
        return; // the record's own output and the exit status say why it has no set
    }
    const std::string name =
        record.kind == formats::InputKind::PlainText ? plainTextName_ : record.name;
    const std::size_t set = request_.order.set;
    if (set == 0 || set > record.design.sets.size()) {
        ++missing_;
        sayFailure("record '" + name + "': no primer set " + std::to_string(set) +
                   " to order or print (" + std::to_string(record.design.sets.size()) + " found)");
        return;
    }
    if (!request_.orderSheet.empty()) {
        sheet_.add(name, record.design);
    }
    if (writer_ != nullptr) {
        // The page shows positions as the map does (a genome record in its contig's); only
        // set N is kept.
        SheetRecord page;
        page.design = formats::placedDesign(record);
        page.design.sets = {page.design.sets[set - 1]};
        page.name = name;
        page.frame = record.location ? record.location->chrom : std::string();
        pages_.push_back(std::move(page));
    }
}

void BenchOutputs::finish() {
    if (!request_.orderSheet.empty()) {
        // The format was checked with the command line. Written as -o is, its temporary
        // file removed on a signal.
        const std::string bytes = orderSheetBytes(formats::orderSheetFormatOf(request_.orderSheet)
                                                      .value_or(formats::OrderSheetFormat::Tsv),
                                                  sheet_);
        InterruptSafeOutput sink(request_.orderSheet, "the order sheet");
        sink.write(bytes);
        sink.commit();
    }
    if (writer_ != nullptr) {
        if (pages_.empty()) {
            ++missing_;
            sayFailure("no designed record to print: the assay sheet is not written");
            return;
        }
        writer_->writeAssaySheet(pages_);
    }
}

} // namespace zelnor::cli
