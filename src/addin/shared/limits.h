#pragma once

#include <string>
#include <string_view>

// What the program and a PDF can hold. A value whose result would pass one of these is refused before
// anything changes, with a short message that names the box and the limit. Values within them are the
// tools' own business, however odd.

namespace ovelin {

/// PDF's largest page, 200 inches (14,400 units), in millimetres: no page, sheet or length on one larger.
inline constexpr double kLargestPageMm = 5080;
/// The largest bitmap: pixels a side, and pixels in all.
inline constexpr double kLargestBitmapSide = 30000;
inline constexpr double kLargestBitmapPixels = 500e6;
/// The finest resolution a bitmap is painted at, in dpi.
inline constexpr double kHighestResolution = 10000;
/// The thinnest line a command draws, in millimetres: a platesetter prints a width of 0, or one that a
/// PDF's numbers write as 0, as the thinnest line it can make.
inline constexpr double kThinnestLineMm = 0.001;
/// What one command makes at most.
inline constexpr double kMostPagesMade = 10000;
inline constexpr double kMostShapesMade = 100000;

/// Empty when one command may make `count` pages; else "“<box>”太大：一次最多生成 10000 页".
std::string refusePages(std::string_view box, double count);
/// The same for shapes: "“<box>”太大：一次最多生成 100000 个对象".
std::string refuseShapes(std::string_view box, double count);
/// The same for shapes that no box asks for: "<what>太多：一次最多生成 100000 个对象".
std::string refuseShapesOf(std::string_view what, double count);
/// Empty when a page or sheet of `width` by `height` mm fits in a PDF; else
/// "“<box>”太大：页面不能超过 5080 毫米".
std::string refusePageSize(std::string_view box, double width, double height);
/// Empty when a length of `length` mm fits on a PDF page; else "“<box>”太大：不能超过 5080 毫米".
std::string refuseLength(std::string_view box, double length);
/// Empty when a shape of `width` by `height` mm fits on a PDF page; else
/// "“<box>”太大：图形不能超过 5080 毫米".
std::string refuseExtent(std::string_view box, double width, double height);
/// Empty when a count of rows, columns or the like is at most `most`; else "“<box>”太大：不能超过 <most>".
std::string refuseNumber(std::string_view box, double value, double most);
/// Empty when a bitmap may be painted at `dpi`; else "“<box>”太大：不能超过 10000 dpi".
std::string refuseResolution(std::string_view box, double dpi);
/// Empty when a bitmap of `width` by `height` mm at `dpi` fits; else the resolution's refusal, or
/// "“<box>”太大：位图每边不能超过 30000 像素，总共不能超过 5 亿像素".
std::string refuseBitmap(std::string_view box, double width, double height, double dpi);

/// Empty when `value` lies from `least` to `most`; else "“<box>”太大：不能超过 <most> <unit>" or
/// "“<box>”太小：不能小于 <least> <unit>". NaN and infinities are too large or too small, never within.
std::string refuseOutside(std::string_view box, double value, double least, double most,
                          std::string_view unit = "毫米");

/// The bounds of `refuseOutside` for three kinds of box: a length that may lie either way (a gap, an
/// offset, a shift), from minus to plus a page's length; a distance outwards, from 0; an outline's or a
/// mark's width, from the thinnest line.
std::string refuseOffset(std::string_view box, double value);
std::string refuseDistance(std::string_view box, double value);
std::string refuseLineWidth(std::string_view box, double value);

/// "“<box>”不是数字，请输入正确的数值！"
std::string refuseNoNumber(std::string_view box);

/// A number typed into a box, or why it is refused.
struct BoxNumber {
    double value = 0;
    std::string refusal;  ///< Empty when `value` stands.
    explicit operator bool() const { return refusal.empty(); }
};

/// The number at the start of a box's `text`, as `leadingNumber` reads it ("3mm" is 3), when it lies from
/// `least` to `most`; refused with `refuseNoNumber` when the text does not start with a number, and with
/// `refuseOutside` when the number is out of bounds.
BoxNumber boxNumber(std::string_view box, std::string_view text, double least, double most,
                    std::string_view unit = "毫米");
}  // namespace ovelin
