#include "addin/shared/limits.h"

#include <algorithm>

namespace ovelin {
namespace {

std::string named(std::string_view box) { return "“" + std::string(box) + "”太大："; }

// NaN passes no bound.
bool within(double value, double most) { return value <= most; }

}  // namespace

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
    return within(value, most) ? "" : named(box) + "不能超过 " + std::to_string(static_cast<long long>(most));
}

std::string refuseResolution(std::string_view box, double dpi) {
    return within(dpi, kHighestResolution) ? "" : named(box) + "不能超过 10000 dpi";
}

std::string refuseBitmap(std::string_view box, double width, double height, double dpi) {
    if (std::string refusal = refuseResolution(box, dpi); !refusal.empty()) return refusal;
    const double across = width / 25.4 * dpi, down = height / 25.4 * dpi;
    return within(across, kLargestBitmapSide) && within(down, kLargestBitmapSide) &&
                   within(across * down, kLargestBitmapPixels)
               ? ""
               : named(box) + "位图每边不能超过 30000 像素，总共不能超过 5 亿像素";
}

}  // namespace ovelin
