#pragma once

#include <string>
#include <vector>

#include "host/geometry.h"

namespace ovelin::test {

/// What one page of a PDF paints, as MuPDF runs the file: the page's boxes, every stroked path, the box
/// of every filled path and of every glyph. Everything in millimetres in the page's own space (y up, from
/// the origin its boxes count from), so that places can be read off the file rather than the document.
struct PublishedPage {
    Box media, trim, bleed;  ///< The trim and bleed boxes are the media box where the page has none.
    /// Each subpath of a stroke as the points it passes through, curves followed in short lines.
    struct Stroke {
        std::vector<Point> points;
        double width = 0;
    };
    std::vector<Stroke> strokes;
    std::vector<Box> fills;
    struct Glyph {
        int unicode = 0;
        Box box;
    };
    std::vector<Glyph> glyphs;

    /// The stroke's points counted from the trim box's lower-left corner: places on the page as it was.
    Point onPage(Point point) const { return {point.x - trim.x, point.y - trim.y}; }
};

/// Runs page `page` (from 1) of the PDF; fails the test when MuPDF cannot.
PublishedPage readPublishedPage(const std::string& pdf, int page = 1);

/// The number of pages of the PDF.
int publishedPageCount(const std::string& pdf);

}  // namespace ovelin::test
