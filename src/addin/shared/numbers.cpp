/*
 * Reads numbers from typed or stored text, rounds them and writes them back, independent of the
 * locale: the decimal sign is a point. The three readers share numberLength, which finds where a
 * number ends, and readNumber, which converts that piece. They differ in what they do with text
 * that is no number or has something after it.
 */
#include "addin/shared/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ovelin {
namespace {

constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// The length of the number at the start of `text`, or 0 when there is none.
std::size_t numberLength(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t digits = 0;
    while (at < text.size() && isDigit(text[at])) ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && isDigit(text[at])) ++at, ++digits;
    }
    // A sign or point alone is no number, but "5." and ".5" are, since one digit on either side is
    // enough.
    if (digits == 0) return 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        // The exponent counts only when it has a digit; otherwise the number ends before the "e".
        // So "2e3x" has length 3, and "1e+" has length 1 and reads as 1.
        if (exponent < text.size() && isDigit(text[exponent])) {
            while (exponent < text.size() && isDigit(text[exponent])) ++exponent;
            at = exponent;
        }
    }
    return at;
}

std::string_view withoutLeadingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

double readNumber(std::string_view number) {
    // from_chars takes no "+" sign.
    const bool negative = !number.empty() && number.front() == '-';
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) number.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large gives infinity; too small gives 0. Tell them apart by the exponent's sign.
        const auto e = number.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (error != std::errc()) {
        return 0;
    }
    // The sign was taken off before parsing, so it also applies to an overflow: "-1e999" gives
    // minus infinity.
    return negative ? -value : value;
}

}  // namespace

double leadingNumber(std::string_view text) {
    text = withoutLeadingBlanks(text);
    const std::size_t length = numberLength(text);
    // Text without a number gives 0, just as "0" does; a caller that must tell them apart needs
    // startingNumber.
    return length == 0 ? 0 : readNumber(text.substr(0, length));
}

std::optional<double> startingNumber(std::string_view text) {
    text = withoutLeadingBlanks(text);
    const std::size_t length = numberLength(text);
    if (length == 0) return std::nullopt;
    return readNumber(text.substr(0, length));
}

std::optional<double> strictNumber(std::string_view text) {
    text = withoutLeadingBlanks(text);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    const std::size_t length = numberLength(text);
    // The number must fill the text once the blanks at its ends are gone: " 12 " gives 12, while
    // "3mm" and "1 2" give none.
    if (length == 0 || length != text.size()) return std::nullopt;
    return readNumber(text);
}

long long roundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    // A little below the largest long long, about 9.22e18, so that the cast further down cannot
    // overflow. Larger values and infinities become the type's extremes.
    constexpr double kLimit = 9.2e18;
    if (value >= kLimit) return std::numeric_limits<long long>::max();
    if (value <= -kLimit) return std::numeric_limits<long long>::min();
    const double floor = std::floor(value);
    const double fraction = value - floor;
    auto result = static_cast<long long>(floor);
    // At exactly one half the floor is kept when even: 2.5 gives 2 and 3.5 gives 4. For -2.5 the
    // floor is -3 and the remainder -1, hence the test against 0 rather than 1; the result is -2.
    if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0)) ++result;
    return result;
}

int roundHalfEvenToInt(double value) {
    // Clamped before the cast, so 3e9 gives the largest int instead of a wrapped value.
    return static_cast<int>(std::clamp<long long>(roundHalfEven(value), std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

double roundTo(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    // The decimal text is rounded half to even on the exact value, which is what a person expects of
    // "2.5" and what the binary value of "2.675" (a little below it) gives.
    char buffer[400];
    // A double has at most 309 digits before the point, so the buffer holds any value with its
    // sign, the point and up to 89 decimals.
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    double rounded = 0;
    std::from_chars(buffer, end, rounded);
    // Rounding -0.001 to two decimals reads back as minus zero; this returns plain 0.
    return rounded == 0 ? 0.0 : rounded;
}

std::string formatNumber(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    char buffer[64];
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is written 0.3. Values below 0.0001
    // or from 1E+15 up get an exponent.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    std::string text(buffer, end);
    // "1e+20" is written "1E+20"; the exponent keeps at least one digit, as to_chars gives it.
    if (const auto e = text.find('e'); e != std::string::npos) {
        text[e] = 'E';
        // to_chars writes at least two exponent digits. The character after "e" is the sign, so a
        // 0 at e + 2 is padding: "1e-05" becomes "1E-5".
        if (e + 2 < text.size() && text[e + 2] == '0' && e + 3 < text.size()) text.erase(e + 2, 1);
    }
    return text;
}

std::string formatNumber(long long value) {
    // The longest value, the most negative one, takes 20 characters.
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

}  // namespace ovelin
