/*
 * Checks sizes, counts and typed numbers against fixed limits and answers with a message, empty
 * when the value stands. The simple checks test only an upper bound through within();
 * refuseOutside tests both ends, and the box helpers build on it. boxNumber joins parsing and
 * checking.
 */
#include "addin/shared/limits.h"

#include <algorithm>

#include "addin/shared/numbers.h"

namespace ovelin {
namespace {

std::string named(std::string_view box) { return "“" + std::string(box) + "”太大："; }

// NaN passes no bound.
bool within(double value, double most) { return value <= most; }

}  // namespace

// Only the upper bound is tested, here and in the checks down to refuseBitmap: 0 and negative
// values pass, while NaN is refused as too large.
std::string refusePages(std::string_view box, double count) {
    return within(count, kMostPagesMade) ? "" : named(box) + "一次最多生成 10000 页";
}

std::string refuseShapes(std::string_view box, double count) {
    return within(count, kMostShapesMade) ? "" : named(box) + "一次最多生成 100000 个对象";
}

std::string refuseShapesOf(std::string_view what, double count) {
    return within(count, kMostShapesMade) ? "" : std::string(what) + "太多：一次最多生成 100000 个对象";
}

std::string refusePageSize(std::string_view box, double width, double height) {
    return within(width, kLargestPageMm) && within(height, kLargestPageMm)
               ? ""
               : named(box) + "页面不能超过 5080 毫米";
}

std::string refuseLength(std::string_view box, double length) {
    return within(length, kLargestPageMm) ? "" : named(box) + "不能超过 5080 毫米";
}

std::string refuseExtent(std::string_view box, double width, double height) {
    return within(width, kLargestPageMm) && within(height, kLargestPageMm)
               ? ""
               : named(box) + "图形不能超过 5080 毫米";
}

std::string refuseNumber(std::string_view box, double value, double most) {
    // The message drops any fraction of `most`, so the limit should be a whole number.
    return within(value, most) ? "" : named(box) + "不能超过 " + std::to_string(static_cast<long long>(most));
}

std::string refuseResolution(std::string_view box, double dpi) {
    return within(dpi, kHighestResolution) ? "" : named(box) + "不能超过 10000 dpi";
}

std::string refuseBitmap(std::string_view box, double width, double height, double dpi) {
    // The resolution goes first, so that its own message wins over the one about pixels.
    if (std::string refusal = refuseResolution(box, dpi); !refusal.empty()) return refusal;
    // At 25.4 mm to the inch, 2540 mm at 300 dpi is 30000 pixels, just within a side's limit. A
    // square of that size is still refused, as its 900 million pixels pass the total of 500
    // million.
    const double across = width / 25.4 * dpi, down = height / 25.4 * dpi;
    return within(across, kLargestBitmapSide) && within(down, kLargestBitmapSide) &&
                   within(across * down, kLargestBitmapPixels)
               ? ""
               : named(box) + "位图每边不能超过 30000 像素，总共不能超过 5 亿像素";
}

std::string refuseOutside(std::string_view box, double value, double least, double most,
                          std::string_view unit) {
    const std::string after = unit.empty() ? "" : " " + std::string(unit);
    // Both tests are negated so that NaN, which fails every comparison, is caught by this first
    // one and reported as too small. Values equal to a bound pass.
    if (!(value >= least)) return "“" + std::string(box) + "”太小：不能小于 " + formatNumber(least) + after;
    if (!(value <= most)) return named(box) + "不能超过 " + formatNumber(most) + after;
    return {};
}

std::string refuseOffset(std::string_view box, double value) {
    return refuseOutside(box, value, -kLargestPageMm, kLargestPageMm);
}

std::string refuseDistance(std::string_view box, double value) {
    return refuseOutside(box, value, 0, kLargestPageMm);
}

std::string refuseLineWidth(std::string_view box, double value) {
    return refuseOutside(box, value, kThinnestLineMm, kLargestPageMm);
}

std::string refuseNoNumber(std::string_view box) {
    return "“" + std::string(box) + "”不是数字，请输入正确的数值！";
}

BoxNumber boxNumber(std::string_view box, std::string_view text, double least, double most,
                    std::string_view unit) {
    const std::optional<double> value = startingNumber(text);
    if (!value) return {0, refuseNoNumber(box)};
    // An out-of-bounds number is returned along with its refusal, so callers must test the result
    // before using the value: "3mm" with a `most` of 2 gives 3 and a message.
    return {*value, refuseOutside(box, *value, least, most, unit)};
}

}  // namespace ovelin
