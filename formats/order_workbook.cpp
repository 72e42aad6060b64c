/*
 * Builds a workbook with libxlsxwriter in a scratch file, then reads that file back into a string
 * while a scope object takes care of deleting it. Cell writes go through a small wrapper that
 * remembers the first error, and these errors are judged only after the workbook is closed,
 * because closing also frees it. Both worksheets are filled from the same order lines: one as a
 * table, the other by decoding each line's plate and well into grid cells.
 */
#include "formats/order_workbook.h"

#include "formats/fault.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>
#include <xlsxwriter.h>

namespace zelnor::formats {

namespace {

// A private scratch file for libxlsxwriter, which writes a workbook only to a named file;
// removed when done.
class ScratchFile {
public:
    ScratchFile() {
        const char* folder = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset; otherwise the file would be aimed at the root folder.
        std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                              "/zelnor-order-XXXXXX";
        // mkstemp overwrites the X's in its argument with the name it chose, so it needs a
        // writable, null-terminated buffer.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkstemp(name.data());
        if (fd < 0) {
            throw Fault(FaultKind::Unwritable,
                        std::string("cannot make the order workbook: ") + std::strerror(errno));
        }
        ::close(fd);
        path_ = name.data();
    }
    ~ScratchFile() { ::unlink(path_.c_str()); }
    // Not copyable, because a copy's destructor would unlink the file while the other object still
    // names it.
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The first failure of the worksheet calls, so that a cell that cannot be written (a
// name longer than a cell holds) fails the workbook instead of leaving a gap.
struct Cells {
    lxw_worksheet* sheet;
    lxw_error first = LXW_NO_ERROR;
    void keep(lxw_error error) {
        // Later calls still run after a failure, but they don't replace the first error, which is
        // the one reported.
        if (first == LXW_NO_ERROR) {
            first = error;
        }
    }
    void text(std::size_t row, std::size_t column, const std::string& value,
              lxw_format* format = nullptr) {
        keep(worksheet_write_string(sheet, static_cast<lxw_row_t>(row),
                                    static_cast<lxw_col_t>(column), value.c_str(), format));
    }
    void number(std::size_t row, std::size_t column, double value, lxw_format* format = nullptr) {
        keep(worksheet_write_number(sheet, static_cast<lxw_row_t>(row),
                                    static_cast<lxw_col_t>(column), value, format));
    }
};

void writeOrderRows(Cells& cells, const OrderSheet& sheet, lxw_format* bold, lxw_format* tenths) {
    const std::vector<std::string>& header = orderSheetHeader();
    for (std::size_t column = 0; column < header.size(); ++column) {
        cells.text(0, column, header[column], bold);
    }
    std::size_t row = 1;
    for (const OrderLine& line : sheet.lines()) {
        const std::vector<std::string> fields = orderFields(line, sheet.options());
        cells.text(row, 0, fields[0]);
        cells.text(row, 1, fields[1]);
        // Length and plate are taken from the line as numbers, so fields[2] and fields[6] go
        // unused here. The other indexes follow the column order of orderFields().
        cells.number(row, 2, line.length);
        // The Tm as the text sheets give it: one decimal, rounded as the report rounds.
        cells.number(row, 3, std::strtod(fields[3].c_str(), nullptr), tenths);
        cells.text(row, 4, fields[4]);
        cells.text(row, 5, fields[5]);
        cells.number(row, 6, static_cast<double>(line.plate));
        cells.text(row, 7, fields[7]);
        ++row;
    }
    worksheet_set_column(cells.sheet, 0, 0, 24, nullptr);
    worksheet_set_column(cells.sheet, 1, 1, 34, nullptr);
    worksheet_set_column(cells.sheet, 4, 5, 13, nullptr);
    // Freezes the panes above row 1, so the header stays in view while scrolling.
    worksheet_freeze_panes(cells.sheet, 1, 0);
}

// Each plate: a title row ("Plate 1"), the column numbers, then rows A to H with the
// primer name in each well; an empty row between plates.
void writePlates(Cells& cells, const OrderSheet& sheet, lxw_format* bold) {
    // An empty sheet has no plates, yet one blank grid is still drawn.
    const std::size_t plates = std::max<std::size_t>(1, sheet.plateCount());
    // The three extra rows are the title, the column numbers and the gap, so a plate takes 11 rows
    // and plate 2 starts at zero-based row 11.
    const std::size_t rowsPerPlate = wellRows + 3;
    for (std::size_t plate = 0; plate < plates; ++plate) {
        const std::size_t top = plate * rowsPerPlate;
        cells.text(top, 0, "Plate " + std::to_string(plate + 1), bold);
        for (std::size_t column = 0; column < wellColumns; ++column) {
            cells.number(top + 1, column + 1, static_cast<double>(column + 1), bold);
        }
        for (std::size_t row = 0; row < wellRows; ++row) {
            cells.text(top + 2 + row, 0, std::string(1, static_cast<char>('A' + row)), bold);
        }
    }
    for (const OrderLine& line : sheet.lines()) {
        const std::size_t top = (line.plate - 1) * rowsPerPlate;
        // Reverses WellPlace::name(), so a well must be one capital letter followed by a number.
        // "B7" on plate 2 gives top 11, row 1 and column 7, hence cell (14, 7). The column needs
        // no subtraction because grid column 0 holds the row letters.
        const auto row = static_cast<std::size_t>(line.well[0] - 'A');
        const auto column = static_cast<std::size_t>(std::stoul(line.well.substr(1)));
        cells.text(top + 2 + row, column, line.name);
    }
    worksheet_set_column(cells.sheet, 0, 0, 6, nullptr);
    worksheet_set_column(cells.sheet, 1, static_cast<lxw_col_t>(wellColumns), 16, nullptr);
}

} // namespace

std::string orderWorkbook(const OrderSheet& sheet) {
    // Declared first so that the file outlasts the workbook and is removed on every return or
    // throw below.
    const ScratchFile scratch;
    lxw_workbook* workbook = workbook_new(scratch.path().c_str());
    if (workbook == nullptr) {
        throw Fault(FaultKind::Unwritable, "cannot make the order workbook");
    }
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* tenths = workbook_add_format(workbook);
    format_set_num_format(tenths, "0.0");
    Cells order{workbook_add_worksheet(workbook, "Order")};
    Cells plates{workbook_add_worksheet(workbook, "Plates")};
    // When either worksheet is missing nothing is written, but control still reaches
    // workbook_close, so the workbook is freed on that path too.
    if (order.sheet != nullptr && plates.sheet != nullptr) {
        writeOrderRows(order, sheet, bold, tenths);
        writePlates(plates, sheet, bold);
    }
    const lxw_error closed = workbook_close(workbook); // frees the workbook
    // The earliest cause wins: a missing worksheet, then a cell error in "Order", then one in
    // "Plates", and last the result of closing.
    const lxw_error failure = order.sheet == nullptr || plates.sheet == nullptr
                                  ? LXW_ERROR_MEMORY_MALLOC_FAILED
                              : order.first != LXW_NO_ERROR  ? order.first
                              : plates.first != LXW_NO_ERROR ? plates.first
                                                             : closed;
    if (failure != LXW_NO_ERROR) {
        throw Fault(FaultKind::Unwritable,
                    std::string("cannot make the order workbook: ") + lxw_strerror(failure));
    }
    std::ifstream file(scratch.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A scratch file that cannot be opened leaves the stream failed, so this throws instead of
    // returning an empty workbook.
    if (!file.good() && !file.eof()) {
        throw Fault(FaultKind::Unwritable,
                    "cannot make the order workbook: reading it back failed");
    }
    return bytes;
}

} // namespace zelnor::formats
