#include "design/report/results_report.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace zelnor {

namespace {

// The lower-case complement of a base; any other character stands for itself.
char complementOf(char base) {
    switch (base) {
    case 'a':
        return 't';
    case 'c':
        return 'g';
    case 'g':
        return 'c';
    case 't':
        return 'a';
    default:
        return base;
    }
}

char lastBase(const std::string& primer) {
    return primer.empty() ? '?' : primer.back();
}

constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view productGap = "           "; // eleven spaces

void appendPrimerLine(std::string& out, const std::string& primer, double tm) {
    out += "5'-3': ";
    out += primer;
    out += "\t\tTm=";
    out += roundedText(tm);
    out += lineEnd;
}

void appendProductLine(std::string& out, char allele, const AlleleProduct& product) {
    out += "Product for allele '";
    out += allele;
    out += '\'';
    out += productGap;
    out += "Size: ";
    out += numberText(static_cast<double>(product.size));
    out += productGap;
    out += "Product Tm: ";
    out += roundedText(product.productTm);
    out += productGap;
    out += "Annealing Temperature: ";
    out += roundedText(product.annealingTemp);
    out += lineEnd;
}

void appendBlock(std::string& out, const DesignWorkspace& ws, const PrimerSet& set) {
    const auto index = [](int i) { return static_cast<std::size_t>(i); };
    const AlleleProduct& reverse = ws.innerReverseProducts.at(index(set.reverseProduct));
    const AlleleProduct& forward = ws.innerForwardProducts.at(index(set.forwardProduct));
    const std::string& fi = ws.innerForwardPrimers.at(index(forward.innerSlot));
    const double fiTm = ws.innerForwardTm.at(index(forward.innerSlot));
    const std::string& ri = ws.innerReversePrimers.at(index(reverse.innerSlot));
    const double riTm = ws.innerReverseTm.at(index(reverse.innerSlot));
    const OuterForwardPrimer& fo = ws.outerForwardPrimers.at(index(reverse.outerSlot));
    const OuterReversePrimer& ro = ws.outerReversePrimers.at(index(forward.outerSlot));
    const char forwardAllele = lastBase(fi);
    const char reverseAllele = complementOf(lastBase(ri));
    // From the 5' end of FO to the base paired with the 5' end of RO, SNP included: the
    // two products overlap by both inner primers less the SNP they share.
    const long long outerProductSize = static_cast<long long>(forward.size) + reverse.size -
                                       static_cast<long long>(ri.size()) + 1 -
                                       static_cast<long long>(fi.size());

    out += "Forward Inner Primer (Allele '";
    out += forwardAllele;
    out += "'):";
    out += lineEnd;
    appendPrimerLine(out, fi, fiTm);
    out += lineEnd;
    out += "Reverse Inner Primer (Allele '";
    out += reverseAllele;
    out += "'):";
    out += lineEnd;
    appendPrimerLine(out, ri, riTm);
    out += lineEnd;
    out += "Forward Outer Primer:";
    out += lineEnd;
    appendPrimerLine(out, fo.sequence, fo.tm);
    out += lineEnd;
    out += "Reverse Outer Primer:";
    out += lineEnd;
    appendPrimerLine(out, ro.sequence, ro.tm);
    out += lineEnd;
    appendProductLine(out, forwardAllele, forward);
    appendProductLine(out, reverseAllele, reverse);
    out += "Product size of two outer primers: ";
    out += numberText(static_cast<double>(outerProductSize));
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

std::string ResultsReport(const DesignWorkspace& workspace, const DesignParameters& parameters) {
    std::string report;
    const std::size_t wanted = parameters.nop > 0 ? static_cast<std::size_t>(parameters.nop) : 0;
    for (std::size_t r = 0; r < workspace.resultList.size() && r < wanted; ++r) {
        appendBlock(report, workspace, workspace.resultList[r]);
    }
    return report;
}

} // namespace zelnor
