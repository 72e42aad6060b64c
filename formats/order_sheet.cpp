/*
 * Turns designed records into order lines and renders those lines as delimited text. Adding a
 * record claims a unique name, then appends one line per primer role, each with a well computed
 * from the number of assays already held. That number is derived from the line count, so lines
 * must enter in whole groups of primerRoleCount. The header and field builders fix one column
 * order, which the text writer joins row by row. No file is opened here: a path is only inspected
 * for its extension.
 */
#include "formats/order_sheet.h"

#include "design/core/bases.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace zelnor::formats {

namespace {

// Order forms take plain names: letters, digits and a few marks.
std::string orderName(std::string_view recordName) {
    std::string name;
    for (const char c : recordName) {
        // std::isalnum is undefined for negative values other than EOF, so the char is converted
        // first. The test against 0x80 keeps a locale from admitting non-ASCII letters; a two-byte
        // UTF-8 letter becomes two underscores.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = byte < 0x80 && (std::isalnum(byte) != 0 || c == '.' || c == '-' ||
                                           c == '_' || c == ':');
        name += plain ? c : '_';
    }
    return name.empty() ? std::string("SNP") : name;
}

// One decimal of the double's exact value, an exact tie to the even digit, as the
// report rounds (std::to_chars is exact); the trailing zero kept ("57.0").
std::string oneDecimal(double tm) {
    std::array<char, 320> buffer{}; // the largest double has 309 digits before the point
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), tm,
                                       std::chars_format::fixed, 1);
    // std::to_chars writes no terminating null, so written.ptr marks the end. Both 57.25 and 57.75
    // are exact ties in binary and give "57.2" and "57.8".
    return std::string(buffer.data(), written.ptr);
}

std::string csvField(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        return field;
    }
    std::string quoted = "\"";
    for (const char c : field) {
        // An inner quote is doubled, so a"b comes out as "a""b".
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

// A tab or a line break inside a TSV field would shift the columns.
std::string tsvField(std::string field) {
    // Each character is replaced one for one, so a CR LF pair leaves two spaces and the field
    // keeps its length.
    std::replace_if(
        field.begin(), field.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; },
        ' ');
    return field;
}

} // namespace

std::string WellPlace::name() const {
    return std::string(1, static_cast<char>('A' + row)) + std::to_string(column + 1);
}

WellPlace wellOf(std::size_t assay, PrimerRole role) {
    // For assay 8 (zero-based), onPlate is 8, the row is 8 % 8 = 0 and the column is 8 / 8 * 4 +
    // role, so its first primer lands in A5. Assay 24 wraps to onPlate 0 on plate 2.
    const std::size_t onPlate = assay % assaysPerPlate;
    WellPlace place;
    place.plate = assay / assaysPerPlate + 1;
    place.row = onPlate % wellRows;
    // The division must come first: it truncates to the block of columns, which is then scaled.
    // The role's numeric value is the offset inside the block, so the order of the enum decides
    // the order of the wells.
    place.column = onPlate / wellRows * primerRoleCount + static_cast<std::size_t>(role);
    return place;
}

OrderSheet::OrderSheet(OrderOptions options) : options_(std::move(options)) {}

std::string OrderSheet::claim(std::string_view recordName) {
    // Cleaning comes before claiming because different inputs can clean to the same name: "a b"
    // and "a_b" both become "a_b", and the second must still get a suffix.
    return names_.claim(orderName(recordName));
}

bool OrderSheet::add(std::string_view recordName, const Design& design) {
    // The set number is 1-based and unsigned, so zero is rejected here before the subtraction
    // below could wrap around.
    if (design.status != DesignStatus::Designed || options_.set == 0 ||
        options_.set > design.sets.size()) {
        return false;
    }
    return add(recordName, design.sets[options_.set - 1]);
}

bool OrderSheet::add(std::string_view recordName, const DesignedSet& set) {
    struct Row {
        PrimerRole role;
        const char* suffix;
    };
    constexpr std::array<Row, primerRoleCount> rows{{{PrimerRole::OuterForward, "_FO"},
                                                     {PrimerRole::InnerForward, "_FI"},
                                                     {PrimerRole::InnerReverse, "_RI"},
                                                     {PrimerRole::OuterReverse, "_RO"}}};
    const std::size_t assay = assayCount();
    // Claimed once per set, so its lines share one base name; a claim inside the loop would give
    // each primer a different suffix.
    const std::string record = claim(recordName);
    for (const Row& row : rows) {
        const DesignedPrimer& primer = set.primer(row.role);
        OrderLine line;
        line.record = record;
        line.name = record + row.suffix;
        // An allele of '\0' adds nothing to the name. With record "rs1", an inner forward primer
        // for allele 'a' is named "rs1_FI_A".
        if (primer.allele != '\0') {
            line.name += '_';
            line.name += upperBase(primer.allele);
        }
        line.sequence = upperCase(primer.sequence);
        line.length = static_cast<int>(primer.sequence.size());
        line.tm = primer.tm;
        const WellPlace place = wellOf(assay, row.role);
        line.plate = place.plate;
        line.well = place.name();
        lines_.push_back(std::move(line));
    }
    return true;
}

std::size_t OrderSheet::plateCount() const {
    // Rounds up: 24 assays give 47 / 24 = 1 plate, 25 give 48 / 24 = 2, and an empty sheet gives
    // 0.
    return (assayCount() + assaysPerPlate - 1) / assaysPerPlate;
}

const std::vector<std::string>& orderSheetHeader() {
    static const std::vector<std::string> header{"Name",  "Sequence",     "Length", "Tm",
                                                 "Scale", "Purification", "Plate",  "Well"};
    return header;
}

std::vector<std::string> orderFields(const OrderLine& line, const OrderOptions& options) {
    // The order must match orderSheetHeader(), and the workbook writer picks fields by index, so a
    // moved column has to be changed there too.
    return {line.name,     line.sequence,        std::to_string(line.length), oneDecimal(line.tm),
            options.scale, options.purification, std::to_string(line.plate),  line.well};
}

std::string orderSheetText(const OrderSheet& sheet, OrderSheetFormat format) {
    const bool csv = format == OrderSheetFormat::Csv;
    const auto appendRow = [csv](std::string& out, const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) {
                out += csv ? ',' : '\t';
            }
            out += csv ? csvField(fields[i]) : tsvField(fields[i]);
        }
        out += '\n';
    };
    std::string text;
    appendRow(text, orderSheetHeader());
    for (const OrderLine& line : sheet.lines()) {
        appendRow(text, orderFields(line, sheet.options()));
    }
    return text;
}

std::optional<OrderSheetFormat> orderSheetFormatOf(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "run.v2/orders" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return std::nullopt;
    }
    const std::string extension = lowerCase(path.substr(dot + 1));
    if (extension == "tsv") {
        return OrderSheetFormat::Tsv;
    }
    if (extension == "csv") {
        return OrderSheetFormat::Csv;
    }
    if (extension == "xlsx") {
        return OrderSheetFormat::Xlsx;
    }
    return std::nullopt;
}

} // namespace zelnor::formats
