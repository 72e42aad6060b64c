#include "design/report/results_report.h"

#include "design/result/design_assembly.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace zelnor {

namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view productGap = "           "; // eleven spaces

void appendPrimerLine(std::string& out, const DesignedPrimer& primer) {
    out += "5'-3': ";
    out += primer.sequence;
    out += "\t\tTm=";
    out += roundedText(primer.tm);
    out += lineEnd;
}

void appendProductLine(std::string& out, const DesignedProduct& product) {
    out += "Product for allele '";
    out += product.allele;
    out += '\'';
    out += productGap;
    out += "Size: ";
    out += numberText(static_cast<double>(product.size));
    out += productGap;
    out += "Product Tm: ";
    out += roundedText(product.tm);
    out += productGap;
    out += "Annealing Temperature: ";
    out += roundedText(product.annealingTemp);
    out += lineEnd;
}

void appendBlock(std::string& out, const DesignedSet& set) {
    const DesignedPrimer& fi = set.primer(PrimerRole::InnerForward);
    const DesignedPrimer& ri = set.primer(PrimerRole::InnerReverse);
    out += "Forward Inner Primer (Allele '";
    out += fi.allele;
    out += "'):";
    out += lineEnd;
    appendPrimerLine(out, fi);
    out += lineEnd;
    out += "Reverse Inner Primer (Allele '";
    out += ri.allele;
    out += "'):";
    out += lineEnd;
    appendPrimerLine(out, ri);
    out += lineEnd;
    out += "Forward Outer Primer:";
    out += lineEnd;
    appendPrimerLine(out, set.primer(PrimerRole::OuterForward));
    out += lineEnd;
    out += "Reverse Outer Primer:";
    out += lineEnd;
    appendPrimerLine(out, set.primer(PrimerRole::OuterReverse));
    out += lineEnd;
    appendProductLine(out, set.forwardProduct);
    appendProductLine(out, set.reverseProduct);
    out += "Product size of two outer primers: ";
    out += numberText(static_cast<double>(set.outerProductSize));
    out += lineEnd;
    out.append(129, '*');
    out += lineEnd;
}

} // namespace

// std::to_chars is locale-independent, unlike printf and iostreams: the window sets the
// process locale, which could otherwise turn the decimal point into a comma.
std::string numberText(double x) {
    std::string out(1, x < 0 ? '-' : ' ');
    // "%.15g" of a double needs at most 24 characters (sign, 15 digits, point, e-308).
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(x),
                                      std::chars_format::general, 15);
    out.append(buffer.data(), result.ptr);
    return out;
}

std::string roundedText(double x) {
    // Fixed notation with one decimal rounds the exact binary value, a true tie to the
    // even digit. The largest double takes 309 digits before the point.
    std::array<char, 320> buffer{};
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed, 1);
    double rounded = x;
    std::from_chars(buffer.data(), written.ptr, rounded);
    return numberText(rounded);
}

std::string ResultsReport(const std::vector<DesignedSet>& sets) {
    std::string report;
    for (const DesignedSet& set : sets) {
        appendBlock(report, set);
    }
    return report;
}

std::string ResultsReport(const Design& design) {
    return ResultsReport(design.sets);
}

std::string ResultsReport(const DesignWorkspace& workspace, const DesignParameters& parameters) {
    // Only the texts, Tm values and sizes reach the report, so no placement is needed.
    return ResultsReport(assembleSets(workspace, parameters, FlankPlacement{}));
}

} // namespace zelnor
