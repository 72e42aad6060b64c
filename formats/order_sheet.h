// The oligo order of designed assays: one row per primer of the chosen set of each
// designed record, with the columns an oligo supplier's upload form asks for, and the
// place of each primer on 96-well plates. The window's "Copy Order Sheet" and
// zelnor-cli --order-sheet build their rows here, so both name primers alike.
//
// Plates: an assay's four primers sit side by side in one row (FO, FI, RI, RO), the
// assays run down the plate: assay 1 in A1-A4, assay 2 in B1-B4, ... assay 8 in H1-H4,
// assay 9 in A5-A8, ... assay 24 in H9-H12; assay 25 starts plate 2 at A1.
#pragma once

#include "design/core/design.h"
#include "formats/unique_names.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelnor::formats {

// The rows' order columns, the same for every primer.
struct OrderOptions {
    std::size_t set = 1;                   // the set of each record to order, 1-based
    std::string scale = "25 nmol";         // synthesis scale
    std::string purification = "desalted"; // purification
};

struct OrderLine {
    std::string record;    // the record's name in the sheet (unique, see OrderSheet::add)
    std::string name;      // <record>_FO, <record>_FI_<allele>, <record>_RI_<allele>, <record>_RO
    std::string sequence;  // 5' to 3', upper case
    int length = 0;        // bases
    double tm = 0.0;       // degrees C, unrounded
    std::size_t plate = 1; // 1-based
    std::string well;      // "A1" to "H12"
};

inline constexpr std::size_t wellRows = 8;     // A to H
inline constexpr std::size_t wellColumns = 12; // 1 to 12
inline constexpr std::size_t assaysPerPlate = wellRows * wellColumns / primerRoleCount;

struct WellPlace {
    std::size_t plate = 1;    // 1-based
    std::size_t row = 0;      // 0 = A
    std::size_t column = 0;   // 0 = column 1
    std::string name() const; // "A1"
};

// The well of primer `role` of assay `assay` (0-based, in the order of the sheet).
WellPlace wellOf(std::size_t assay, PrimerRole role);

class OrderSheet {
public:
    explicit OrderSheet(OrderOptions options = {});

    // Adds the four primers of set N (OrderOptions::set) of a designed record, FO, FI,
    // RI, RO, under the record's name made fit for an order form (letters, digits and
    // ". - _ :" stay, any other byte becomes '_'; an empty name is "SNP") and unique in
    // the sheet: a name taken before, compared without case, gets "-2", "-3", ...
    // False, and nothing added, for a record without set N (not designed, or fewer sets).
    bool add(std::string_view recordName, const Design& design);
    bool add(std::string_view recordName, const DesignedSet& set);

    const std::vector<OrderLine>& lines() const { return lines_; }
    std::size_t assayCount() const { return lines_.size() / primerRoleCount; }
    std::size_t plateCount() const;
    const OrderOptions& options() const { return options_; }

private:
    std::string claim(std::string_view recordName);

    OrderOptions options_;
    std::vector<OrderLine> lines_;
    CaseUniqueNames names_;
};

// The sheet's columns, in order.
const std::vector<std::string>& orderSheetHeader();

// The fields of one row, in the header's order; the Tm with one decimal, rounded as the
// report rounds it ("57.0").
std::vector<std::string> orderFields(const OrderLine& line, const OrderOptions& options);

// The header row and one row per primer, '\n' line ends. Tab-separated for Tsv;
// comma-separated for Csv, a field holding a comma, a quote or a line break quoted
// (RFC 4180).
enum class OrderSheetFormat { Tsv, Csv, Xlsx };
std::string orderSheetText(const OrderSheet& sheet, OrderSheetFormat format);

// The format named by the path's extension (.tsv, .csv, .xlsx, any case), or nothing.
std::optional<OrderSheetFormat> orderSheetFormatOf(std::string_view path);

} // namespace zelnor::formats
