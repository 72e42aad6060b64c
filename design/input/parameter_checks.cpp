#include "design/input/parameter_checks.h"

#include "design/core/messages.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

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

Warning invalidRange() {
    return Warning{std::string(messages::invalidRange)};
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

    // Product size pair.
    if (!readNumber(texts.maxfragsize) || !readNumber(texts.minfragsize)) {
        return invalidRange();
    }
    const auto minfragsize = readInt16(texts.minfragsize);
    const auto maxfragsize = readInt16(texts.maxfragsize);
    if (!minfragsize || !maxfragsize || *maxfragsize < *minfragsize) {
        return invalidRange();
    }

    // Product size ratio pair, compared as doubles.
    const auto maxfracratio = readNumber(texts.maxfracratio);
    if (!maxfracratio) {
        return invalidRange();
    }
    const auto minfracratio = readNumber(texts.minfracratio);
    if (!minfracratio || *minfracratio > *maxfracratio) {
        return invalidRange();
    }

    // Annealing temperature pair: compared by the rounded 16-bit values, kept unrounded.
    const auto minantemp = readNumber(texts.minantemp);
    if (!minantemp) {
        return invalidRange();
    }
    const auto maxantmep = readNumber(texts.maxantmep);
    if (!maxantmep) {
        return invalidRange();
    }
    const auto minantempRounded = toInt16(*minantemp);
    const auto maxantmepRounded = toInt16(*maxantmep);
    if (!minantempRounded || !maxantmepRounded || *maxantmepRounded < *minantempRounded) {
        return invalidRange();
    }

    // Primer Tm pair, likewise.
    const auto maxtm = readNumber(texts.maxtm);
    if (!maxtm) {
        return invalidRange();
    }
    const auto mintm = readNumber(texts.mintm);
    if (!mintm) {
        return invalidRange();
    }
    const auto mintmRounded = toInt16(*mintm);
    const auto maxtmRounded = toInt16(*maxtm);
    if (!mintmRounded || !maxtmRounded || *maxtmRounded < *mintmRounded) {
        return invalidRange();
    }

    // maxpl first, then the six remaining boxes in one check.
    if (!readNumber(texts.maxpl)) {
        return invalidRange();
    }
    const auto dtm = readNumber(texts.dtm);
    if (!readNumber(texts.minpl) || !readNumber(texts.cip) || !readNumber(texts.cop) ||
        !readNumber(texts.cmc) || !dtm || !readNumber(texts.nop)) {
        return invalidRange();
    }

    // Primer length pair. The span is taken in int so that it cannot wrap around.
    const auto minpl = readInt16(texts.minpl);
    const auto maxpl = readInt16(texts.maxpl);
    if (!minpl || !maxpl || int{*maxpl} - int{*minpl} > 20 || *maxpl < *minpl) {
        return invalidRange();
    }

    const auto cip = readInt16(texts.cip);
    const auto cop = readInt16(texts.cop);
    const auto cmc = readInt16(texts.cmc);
    const auto nop = readInt16(texts.nop);
    if (!cip || !cop || !cmc || !nop) {
        return invalidRange();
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

    // Values the later stages cannot work with: a primer needs at least its three
    // 3'-terminal bases, a product at least one base, the Tm formula takes the logarithm
    // of each concentration, and the result list holds at most 99 sets.
    if (p.minpl < 3 || p.minfragsize < 1 || p.cip <= 0 || p.cop <= 0 || p.cmc <= 0 || p.nop > 99) {
        return invalidRange();
    }
    return p;
}

} // namespace zelnor
