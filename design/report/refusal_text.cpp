/*
 * Turns a refusal kind and its detail record into one line of text for people, and the kind alone
 * into a short fixed name for data outputs. A ready-made text in the detail takes precedence;
 * otherwise the kind decides which fields of the record are read, so the other fields may stay
 * unset. Small helpers render characters, limits and position lists, and the pieces are then
 * joined into the sentence.
 */
#include "design/report/refusal_text.h"

#include "design/core/parameter_table.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace zelnor {

namespace {

// A printable character as itself in quotes, anything else as its byte value.
std::string characterText(char c) {
    // Plain char may be signed, and a byte such as 0xE9 would then be negative and give a negative
    // index into the hex table. The space, 0x20, falls outside the quoted range and appears as
    // 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7f) {
        std::string quoted(3, '\'');
        quoted[1] = c;
        return quoted;
    }
    constexpr char hex[] = "0123456789ABCDEF";
    return std::string("0x") + hex[byte >> 4] + hex[byte & 0x0F];
}

std::string limitText(double value) {
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char buffer[32];
    // Without a precision argument, to_chars writes the shortest digits that read back as the same
    // double, so 500.0 becomes "500", whatever the locale. It adds no terminating null, hence the
    // string is built from the end pointer.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

// "3, 6 and 9"; with more to follow, "1, 2, ..., 10 and more".
std::string positionsText(const std::vector<std::size_t>& positions, bool more) {
    std::string out;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (i > 0) {
            // The closing " and " is used only when the list is complete; otherwise the last
            // position takes a comma and "and more" ends the text. A single position gets no
            // separator.
            out += i + 1 == positions.size() && !more ? " and " : ", ";
        }
        out += std::to_string(positions[i]);
    }
    if (more) {
        out += " and more";
    }
    return out;
}

} // namespace

// Joins the parts; one append at a time (GCC 12 warns falsely on chains of operator+).
template <class... Parts> std::string join(const Parts&... parts) {
    // The fold runs from left to right, so parts appear in argument order. Each must be something
    // std::string::append accepts on its own, which is why callers convert numbers and single
    // characters to strings first.
    std::string out;
    (out.append(parts), ...);
    return out;
}

std::string refusalDetailText(RefusalKind kind, const RefusalDetail& detail) {
    if (!detail.text.empty()) {
        return detail.text;
    }
    switch (kind) {
    case RefusalKind::InvalidSequence:
        return join(
            std::string_view("character "), characterText(detail.character),
            std::string_view(" at position "), std::to_string(detail.textIndex),
            std::string_view(" is not a base, a two-base IUPAC code or a skipped character"));
    case RefusalKind::NoSnp:
        return "no two-base IUPAC code (M, R, W, S, Y, K) marks the SNP";
    case RefusalKind::MoreThanOneSnp:
        return join(std::string_view("IUPAC codes at positions "),
                    positionsText(detail.snpPositions, detail.moreSnpCodes),
                    std::string_view(": one SNP per sequence"));
    case RefusalKind::InvalidRange: {
        std::string out = join(detail.box, std::string_view(" '"), detail.boxText,
                               std::string_view("' "), detail.rule);
        // The box name is the key into the parameter table. When it is not found there, the line
        // ends after the rule, with no range given.
        if (const ParameterInfo* info = findParameter(detail.box)) {
            // Only a range open at both ends gets this wording; with one infinite end the other
            // branch prints "inf" or "-inf" beside the finite limit.
            if (std::isinf(info->lowest) && std::isinf(info->highest)) {
                out.append("; any number of the double range is allowed");
            } else {
                out.append(join(std::string_view("; allowed "), limitText(info->lowest),
                                std::string_view(" to "), limitText(info->highest)));
                if (!info->unit.empty()) {
                    out.append(" ").append(info->unit);
                }
            }
        }
        return out;
    }
    case RefusalKind::FlanksTooShort:
        return join(std::string_view("the "), detail.side, std::string_view(" flank has "),
                    std::to_string(detail.basesFound), std::string_view(" bases, at least "),
                    std::to_string(detail.basesNeeded), std::string_view(" are needed"));
    // None is listed instead of a default label, so a compiler that checks enum switches can point
    // out a kind added later without a text here.
    case RefusalKind::None:
        break;
    }
    return {};
}

// These strings go into data outputs, so changing one changes what readers of that output have to
// match. None yields an empty string.
std::string refusalKindName(RefusalKind kind) {
    switch (kind) {
    case RefusalKind::InvalidSequence:
        return "invalid_sequence";
    case RefusalKind::NoSnp:
        return "no_snp";
    case RefusalKind::MoreThanOneSnp:
        return "more_than_one_snp";
    case RefusalKind::InvalidRange:
        return "invalid_range";
    case RefusalKind::FlanksTooShort:
        return "flanks_too_short";
    case RefusalKind::None:
        break;
    }
    return {};
}

} // namespace zelnor
