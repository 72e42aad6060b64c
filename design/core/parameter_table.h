// The fifteen parameters of a design, one row each: the one list that the command line,
// the window, the benchmarks, the fuzz targets and the tests read.
#pragma once

#include "design/core/records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace zelnor {

struct ParameterInfo {
    std::string_view name;        // the box's name, also the command-line option without "--"
    std::string_view defaultText; // the window's initial text
    std::string_view caption;     // the window's row caption
    std::string_view column;      // "Minimum", "Maximum" or "" for a single box
    std::string_view unit;        // "bases", "degC", "nM", "mM" or "" for a ratio or count
    std::string_view help;        // one line for --help
    bool wholeNumber;             // read into a 16-bit field (rounded, halves to even)
    // The values the checks accept on their own (pair rules such as min <= max and the
    // primer length span come on top). Whole-number boxes: after rounding.
    double lowest;
    double highest;
    std::string ParameterTexts::*text;
    // The field it fills in DesignParameters: one of the two, the other is null.
    std::int16_t DesignParameters::*wholeField;
    double DesignParameters::*realField;
};

namespace detail {
inline constexpr double unbounded = std::numeric_limits<double>::infinity();
} // namespace detail

// In the window's layout order: the two columns row by row, then the single boxes.
inline constexpr std::array<ParameterInfo, 15> parameterTable{{
    {"minfragsize", "70", "Specific Product Size:", "Minimum", "bases",
     "minimum specific product size, bases", true, 1, 32767, &ParameterTexts::minfragsize,
     &DesignParameters::minfragsize, nullptr},
    {"maxfragsize", "400", "Specific Product Size:", "Maximum", "bases",
     "maximum specific product size, bases (also the most bases used on each side of the SNP)",
     true, 1, 32767, &ParameterTexts::maxfragsize, &DesignParameters::maxfragsize, nullptr},
    {"minfracratio", "1.1", "Specific Product Size Ratio:", "Minimum", "",
     "minimum ratio of the two specific product sizes (exclusive)", false, -detail::unbounded,
     detail::unbounded, &ParameterTexts::minfracratio, nullptr, &DesignParameters::minfracratio},
    {"maxfracratio", "3", "Specific Product Size Ratio:", "Maximum", "",
     "maximum ratio of the two specific product sizes (exclusive)", false, -detail::unbounded,
     detail::unbounded, &ParameterTexts::maxfracratio, nullptr, &DesignParameters::maxfracratio},
    {"minantemp", "55", "Tempreature of Annealing:", "Minimum", "degC",
     "minimum annealing temperature, degrees C", false, -32768, 32767, &ParameterTexts::minantemp,
     nullptr, &DesignParameters::minantemp},
    {"maxantmep", "65", "Tempreature of Annealing:", "Maximum", "degC",
     "maximum annealing temperature, degrees C", false, -32768, 32767, &ParameterTexts::maxantmep,
     nullptr, &DesignParameters::maxantmep},
    {"mintm", "50", "Primer Tm:", "Minimum", "degC", "minimum primer Tm, degrees C", false, -32768,
     32767, &ParameterTexts::mintm, nullptr, &DesignParameters::mintm},
    {"maxtm", "65", "Primer Tm:", "Maximum", "degC", "maximum primer Tm, degrees C", false, -32768,
     32767, &ParameterTexts::maxtm, nullptr, &DesignParameters::maxtm},
    {"minpl", "22", "Primer Lenght:", "Minimum", "bases", "minimum primer length, bases", true, 3,
     32767, &ParameterTexts::minpl, &DesignParameters::minpl, nullptr},
    {"maxpl", "28", "Primer Lenght:", "Maximum", "bases", "maximum primer length, bases", true, 3,
     32767, &ParameterTexts::maxpl, &DesignParameters::maxpl, nullptr},
    {"cip", "200", "Inner Primers Concentration [nM]:", "", "nM", "inner primers concentration, nM",
     true, 1, 32767, &ParameterTexts::cip, &DesignParameters::cip, nullptr},
    {"cop", "200", "Outer Primers Concentration [nM]:", "", "nM", "outer primers concentration, nM",
     true, 1, 32767, &ParameterTexts::cop, &DesignParameters::cop, nullptr},
    {"cmc", "50", "Monovalent Cations Concentration [mM]:", "", "mM",
     "monovalent cations concentration, mM", true, 1, 32767, &ParameterTexts::cmc,
     &DesignParameters::cmc, nullptr},
    {"dtm", "3", "Delta Tm Between Primer Pairs:", "", "degC",
     "allowed Tm difference between primer pairs, degrees C", false, -detail::unbounded,
     detail::unbounded, &ParameterTexts::dtm, nullptr, &DesignParameters::dtm},
    {"nop", "20", "Number of Results:", "", "", "number of results (at most 99)", true, -32768, 99,
     &ParameterTexts::nop, &DesignParameters::nop, nullptr},
}};

// The row of a box by its name, or nullptr.
constexpr const ParameterInfo* findParameter(std::string_view name) {
    for (const ParameterInfo& info : parameterTable) {
        if (info.name == name) {
            return &info;
        }
    }
    return nullptr;
}

// The value a box's text gave, from the accepted parameters.
constexpr double parameterValue(const DesignParameters& parameters, const ParameterInfo& info) {
    return info.wholeField != nullptr ? static_cast<double>(parameters.*info.wholeField)
                                      : parameters.*info.realField;
}

} // namespace zelnor
