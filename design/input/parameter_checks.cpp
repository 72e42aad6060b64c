#include "design/input/parameter_checks.h"

#include "design/core/messages.h"
#include "design/core/parameter_table.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

namespace zelnor {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only the space character is trimmed; a tab or any other blank is part of the text.
std::string_view trimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The decimal exponent of the leading non-zero digit of a validated unsigned numeric text
// (value = 0.d... x 10^result), saturated far beyond the double range. Used only to tell
// overflow from underflow when the text lies outside the double range.
long long leadingDecimalExponent(std::string_view body) {
    long long digitsBeforePoint = 0;
    long long leadingZerosAfterPoint = 0;
    bool seenPoint = false;
    bool seenNonZero = false;
    std::size_t i = 0;
    for (; i < body.size() && body[i] != 'e' && body[i] != 'E'; ++i) {
        const char c = body[i];
        if (c == '.') {
            seenPoint = true;
        } else if (!seenNonZero && c == '0') {
            if (seenPoint) {
                ++leadingZerosAfterPoint;
            }
        } else {
            seenNonZero = true;
            if (!seenPoint) {
                ++digitsBeforePoint;
            }
        }
    }
    long long exponent = 0;
    if (i < body.size()) {
        ++i; // the exponent letter
        bool negative = false;
        if (body[i] == '+' || body[i] == '-') {
            negative = body[i] == '-';
            ++i;
        }
        constexpr long long saturation = 1'000'000'000LL;
        for (; i < body.size(); ++i) {
            if (exponent < saturation) {
                exponent = exponent * 10 + (body[i] - '0');
            }
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    return (digitsBeforePoint > 0 ? digitsBeforePoint : -leadingZerosAfterPoint) + exponent;
}

// Checks the grammar: digits with at most one point and at least one digit, then an
// optional exponent letter with an optional sign and at least one digit.
bool isUnsignedDecimal(std::string_view body) {
    std::size_t i = 0;
    std::size_t digits = 0;
    bool seenPoint = false;
    for (; i < body.size(); ++i) {
        const char c = body[i];
        if (isDigit(c)) {
            ++digits;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i == body.size()) {
        return true;
    }
    if (body[i] != 'e' && body[i] != 'E') {
        return false;
    }
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
        ++i;
    }
    if (i == body.size()) {
        return false;
    }
    for (; i < body.size(); ++i) {
        if (!isDigit(body[i])) {
            return false;
        }
    }
    return true;
}

// The box's 16-bit value, or nothing when the text is not numeric or does not fit.
std::optional<std::int16_t> readInt16(std::string_view text) {
    const auto number = readNumber(text);
    if (!number) {
        return std::nullopt;
    }
    return toInt16(*number);
}

// The one warning of this stage, with the box that failed and the rule it broke.
Warning invalidRange(std::string_view box, std::string_view text, std::string rule) {
    Warning warning{std::string(messages::invalidRange), RefusalKind::InvalidRange, {}};
    warning.detail.box = std::string(box);
    warning.detail.boxText = std::string(text);
    warning.detail.rule = std::move(rule);
    return warning;
}

// The bounds a box accepts on its own, from its row of the parameter table.
double lowestOf(std::string_view box) {
    return findParameter(box)->lowest;
}

double highestOf(std::string_view box) {
    return findParameter(box)->highest;
}

// A whole-number bound as the rule names it.
std::string wholeText(double bound) {
    return std::to_string(static_cast<long long>(bound));
}

constexpr std::string_view notNumeric = "is not a number";
constexpr std::string_view not16Bit = "does not round to a whole number from -32768 to 32767";

// The checks on the accepted values, in their order (it decides which box a refusal
// names), after the pair and 16-bit checks.
std::optional<Warning> valueBounds(const DesignParameters& p, const ParameterTexts& texts) {
    // Values the later stages cannot work with (the bounds of the parameter table): a
    // primer needs at least its three 3'-terminal bases, a product at least one base, the
    // Tm formula takes the logarithm of each concentration, and the result list holds at
    // most 99 sets. The order of these checks decides which box a refusal names.
    if (p.minpl < lowestOf("minpl")) {
        return invalidRange("minpl", texts.minpl,
                            "is below " + wholeText(lowestOf("minpl")) +
                                " (a primer needs its three 3' bases)");
    }
    if (p.minfragsize < lowestOf("minfragsize")) {
        return invalidRange("minfragsize", texts.minfragsize,
                            "is below " + wholeText(lowestOf("minfragsize")));
    }
    for (const auto& [box, value] :
         {std::pair{"cip", p.cip}, std::pair{"cop", p.cop}, std::pair{"cmc", p.cmc}}) {
        if (value < lowestOf(box)) {
            return invalidRange(box, texts.*findParameter(box)->text,
                                "is not above " + wholeText(lowestOf(box) - 1) +
                                    " (the Tm takes its logarithm)");
        }
    }
    if (p.nop > highestOf("nop")) {
        return invalidRange("nop", texts.nop, "is above " + wholeText(highestOf("nop")));
    }
    // A numeric text beyond the double range (1e309, a 400-digit number) reads as an
    // infinity, which no output can write as the number the run used; the whole-number
    // boxes have failed their 16-bit conversion already.
    for (const auto& [box, value] :
         {std::pair{"maxfracratio", p.maxfracratio}, std::pair{"minfracratio", p.minfracratio},
          std::pair{"dtm", p.dtm}}) {
        if (!std::isfinite(value)) {
            return invalidRange(box, texts.*findParameter(box)->text,
                                "is beyond the double range (at most 1.7976931348623157e308 "
                                "either side of 0)");
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<double> readNumber(std::string_view text) {
    std::string_view body = trimSpaces(text);
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (!isUnsignedDecimal(body)) {
        return std::nullopt;
    }
    // std::from_chars is locale-independent and correctly rounded.
    double magnitude = 0.0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), magnitude,
                                              std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        magnitude =
            leadingDecimalExponent(body) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc{} || end != body.data() + body.size()) {
        return std::nullopt;
    }
    return negative ? -magnitude : magnitude;
}

std::optional<std::int16_t> toInt16(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // The default rounding mode rounds to nearest, halves to the even neighbour.
    const double rounded = std::nearbyint(value);
    if (rounded < std::numeric_limits<std::int16_t>::min() ||
        rounded > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(rounded);
}

StageResult<DesignParameters> ParameterChecks(const ParameterTexts& texts) {
    DesignParameters p;
    // The first box among those given that is not numeric.
    const auto firstNotNumeric = [&](std::initializer_list<std::string_view> boxes) -> Warning {
        for (const std::string_view box : boxes) {
            const std::string& text = texts.*findParameter(box)->text;
            if (!readNumber(text)) {
                return invalidRange(box, text, std::string(notNumeric));
            }
        }
        return invalidRange(*boxes.begin(), texts.*findParameter(*boxes.begin())->text,
                            std::string(notNumeric));
    };
    const auto notWhole = [&](std::string_view box) {
        return invalidRange(box, texts.*findParameter(box)->text, std::string(not16Bit));
    };
    const auto below = [&](std::string_view box, std::string_view other) {
        return invalidRange(box, texts.*findParameter(box)->text,
                            "is below " + std::string(other) + " (" +
                                texts.*findParameter(other)->text + ")");
    };

    // Product size pair.
    if (!readNumber(texts.maxfragsize) || !readNumber(texts.minfragsize)) {
        return firstNotNumeric({"maxfragsize", "minfragsize"});
    }
    const auto minfragsize = readInt16(texts.minfragsize);
    const auto maxfragsize = readInt16(texts.maxfragsize);
    if (!minfragsize) {
        return notWhole("minfragsize");
    }
    if (!maxfragsize) {
        return notWhole("maxfragsize");
    }
    if (*maxfragsize < *minfragsize) {
        return below("maxfragsize", "minfragsize");
    }

    // Product size ratio pair, compared as doubles.
    const auto maxfracratio = readNumber(texts.maxfracratio);
    if (!maxfracratio) {
        return firstNotNumeric({"maxfracratio"});
    }
    const auto minfracratio = readNumber(texts.minfracratio);
    if (!minfracratio) {
        return firstNotNumeric({"minfracratio"});
    }
    if (*minfracratio > *maxfracratio) {
        return below("maxfracratio", "minfracratio");
    }

    // Annealing temperature pair: compared by the rounded 16-bit values, kept unrounded.
    const auto minantemp = readNumber(texts.minantemp);
    if (!minantemp) {
        return firstNotNumeric({"minantemp"});
    }
    const auto maxantmep = readNumber(texts.maxantmep);
    if (!maxantmep) {
        return firstNotNumeric({"maxantmep"});
    }
    const auto minantempRounded = toInt16(*minantemp);
    const auto maxantmepRounded = toInt16(*maxantmep);
    if (!minantempRounded) {
        return notWhole("minantemp");
    }
    if (!maxantmepRounded) {
        return notWhole("maxantmep");
    }
    if (*maxantmepRounded < *minantempRounded) {
        return below("maxantmep", "minantemp");
    }

    // Primer Tm pair, likewise.
    const auto maxtm = readNumber(texts.maxtm);
    if (!maxtm) {
        return firstNotNumeric({"maxtm"});
    }
    const auto mintm = readNumber(texts.mintm);
    if (!mintm) {
        return firstNotNumeric({"mintm"});
    }
    const auto mintmRounded = toInt16(*mintm);
    const auto maxtmRounded = toInt16(*maxtm);
    if (!mintmRounded) {
        return notWhole("mintm");
    }
    if (!maxtmRounded) {
        return notWhole("maxtm");
    }
    if (*maxtmRounded < *mintmRounded) {
        return below("maxtm", "mintm");
    }

    // maxpl first, then the six remaining boxes in one check.
    if (!readNumber(texts.maxpl)) {
        return firstNotNumeric({"maxpl"});
    }
    const auto dtm = readNumber(texts.dtm);
    if (!readNumber(texts.minpl) || !readNumber(texts.cip) || !readNumber(texts.cop) ||
        !readNumber(texts.cmc) || !dtm || !readNumber(texts.nop)) {
        return firstNotNumeric({"minpl", "cip", "cop", "cmc", "dtm", "nop"});
    }

    // Primer length pair. The span is taken in int so that it cannot wrap around.
    const auto minpl = readInt16(texts.minpl);
    const auto maxpl = readInt16(texts.maxpl);
    if (!minpl) {
        return notWhole("minpl");
    }
    if (!maxpl) {
        return notWhole("maxpl");
    }
    if (int{*maxpl} - int{*minpl} > 20) {
        return invalidRange("maxpl", texts.maxpl,
                            "is more than 20 above minpl (" + texts.minpl + ")");
    }
    if (*maxpl < *minpl) {
        return below("maxpl", "minpl");
    }

    const auto cip = readInt16(texts.cip);
    const auto cop = readInt16(texts.cop);
    const auto cmc = readInt16(texts.cmc);
    const auto nop = readInt16(texts.nop);
    for (const auto& [box, value] : {std::pair{"cip", cip}, std::pair{"cop", cop},
                                     std::pair{"cmc", cmc}, std::pair{"nop", nop}}) {
        if (!value) {
            return notWhole(box);
        }
    }

    p.minfragsize = *minfragsize;
    p.maxfragsize = *maxfragsize;
    p.minfracratio = *minfracratio;
    p.maxfracratio = *maxfracratio;
    p.minantemp = *minantemp;
    p.maxantmep = *maxantmep;
    p.mintm = *mintm;
    p.maxtm = *maxtm;
    p.minpl = *minpl;
    p.maxpl = *maxpl;
    p.cip = *cip;
    p.cop = *cop;
    p.cmc = *cmc;
    p.dtm = *dtm;
    p.nop = *nop;

    if (auto refused = valueBounds(p, texts)) {
        return std::move(*refused);
    }
    return p;
}

DesignRequest checkRequest(const ParameterTexts& texts, const DesignOptions& options) {
    return DesignRequest(texts, ParameterChecks(texts), options);
}

} // namespace zelnor
