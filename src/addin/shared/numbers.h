#pragma once

#include <optional>
#include <string>
#include <string_view>

// Numbers as the operator types them and as settings keep them. Nothing here depends on the locale:
// the decimal point is always ".", and there is no grouping.

namespace ovelin {

/// The decimal number at the start of `text`, after leading blanks: an optional sign, digits with at most
/// one ".", and an exponent only where digits follow its "e". Whatever comes after it is ignored, so
/// "3mm" reads 3 and " -0.5 mm" reads -0.5. A text that does not start with a number reads 0.
double leadingNumber(std::string_view text);

/// The number that `leadingNumber` reads, or none when `text` does not start with one.
std::optional<double> startingNumber(std::string_view text);

/// The number that `text` is, blanks around it allowed, or none when anything else is in it.
std::optional<double> strictNumber(std::string_view text);

/// The nearest whole number, halves to the even one: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
/// Values beyond the range of long long are clamped to it; NaN gives 0.
long long roundHalfEven(double value);

/// The same rounding for a whole number a box holds, such as a page or a resolution: beyond the range of
/// int it is clamped to it, so that "1e308" or 4294967316 reads as very large rather than wrapping round
/// to -1 or 20.
int roundHalfEvenToInt(double value);

/// `value` rounded to `decimals` places after the point, halves to even.
double roundTo(double value, int decimals);

/// The shortest text of at most 15 significant digits that reads back as `value` rounded to 15 digits:
/// 0.1 + 0.2 gives "0.3", 2.50 gives "2.5", 1e20 gives "1E+20". Negative zero is "0".
std::string formatNumber(double value);

/// The decimal text of a whole number.
std::string formatNumber(long long value);
inline std::string formatNumber(int value) { return formatNumber(static_cast<long long>(value)); }

}  // namespace ovelin
