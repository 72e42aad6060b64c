// The texts of single fields in the data outputs: a record's status and reason, a text as
// one TSV field, a number as every writer gives it.
#pragma once

#include "design/core/design.h"

#include <string>
#include <string_view>

namespace zelnor::formats {

// The one-line reason of a record that has no set: the fixed text, then what exactly
// was refused (for not-found records the fixed text alone).
std::string reasonText(const Design& design);

// The status words of the data outputs: "designed", "not_found", "refused" (and for a
// skipped record, "skipped").
std::string_view statusName(DesignStatus status);

// A text as one TSV field, so that every reader of tab-separated values (pandas, R, awk)
// gets the same rows and, percent-decoded, the same bytes: '%' becomes "%25", and so
// does every byte a reader would take as structure or cannot hold as text: '#' (%23),
// '"' (%22), the controls 0x00 to 0x1F and 0x7F (a tab %09, a line feed %0A, NUL %00),
// the C1 controls U+0080 to U+009F, and every byte outside well-formed UTF-8 (0xFF: %FF).
// Other UTF-8 is kept as it is; so is a text without any of these. alsoEscaped names
// more ASCII characters to escape (the separators of a list within a field).
std::string tsvText(std::string_view text, std::string_view alsoEscaped = {});

// A text of any bytes as well-formed UTF-8 that percent-decodes back to those bytes, for
// a format that holds any character but only UTF-8 (a JSON string): '%' becomes "%25",
// and so does every byte outside well-formed UTF-8 (0xFF: %FF, a surrogate or an overlong
// form byte by byte); everything else, controls and other UTF-8 too, is kept as it is
// (the format escapes what it must). So a name reads the same in every output once
// decoded, as tsvText's do, and a text without '%' or invalid bytes is unchanged.
std::string losslessUtf8(std::string_view text);

// A double in the shortest form that reads back as the same value, '.' as decimal
// point in every locale ("61.234", "57", "1e-05"); "nan", "inf", "-inf" for the others.
std::string numberField(double value);

} // namespace zelnor::formats
