#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/geometry.h"

namespace ovelin::test {

/// The plates of one page as Ghostscript's separating device makes them: the independent judge of what
/// our PDF files print.
struct Plates {
    double dpi = 0;
    int width = 0;
    int height = 0;
    /// Coverage by ink name, 0 for none and 255 for full ink, rows from the top.
    std::map<std::string, std::vector<unsigned char>> plates;

    /// The ink's coverage, 0 to 100, at a point in millimetres from the page's lower-left corner; 0 for
    /// an ink that has no plate.
    double at(const std::string& ink, Point mm) const;
    /// The inks that put anything at that point.
    std::vector<std::string> inksAt(Point mm) const;
};

/// Separates page `page` (from 1) of a PDF with Ghostscript, as far as its trim box reaches (its media box
/// where it has none). Fails the test when Ghostscript fails.
/// By default Ghostscript grows every filled path by a fraction of a pixel, which glyphs drawn from a font
/// program escape; `exactFills` turns that off, so that the same letters as text and as curves ink alike.
Plates separateWithGhostscript(const std::string& pdf, double dpi = 36, int page = 1,
                               bool exactFills = false);

/// The same as far as the page's bleed box reaches: points count from the bleed box's lower-left corner.
Plates separateBleedWithGhostscript(const std::string& pdf, double dpi = 36, int page = 1);

/// How far the plates of the first pages of two PDF files lie apart: the share of pixels at `dpi` where some
/// plate differs by more than 5 % ink from the same pixel and from each of its neighbours in the other file
/// (edges may move a pixel), counted over the box `where`, in millimetres from the lower-left corner, and
/// outside it. An ink that only one file has counts as blank in the other.
struct PlatesApart {
    double inside = 0;
    double outside = 0;
};
/// `exactFills` as for separateWithGhostscript: for text against its outlines.
PlatesApart platesApart(const std::string& a, const std::string& b, double dpi = 72, const Box& where = {},
                        bool exactFills = false);

/// The text of a PDF as Ghostscript extracts it, through the fonts' ToUnicode maps.
std::string textWithGhostscript(const std::string& pdf);

/// What `qpdf --check` says of the file; empty when it finds nothing wrong.
std::string qpdfProblems(const std::string& pdf);

/// The objects of the file as qpdf lists them, one dictionary or stream per entry, uncompressed.
std::vector<std::string> qpdfObjects(const std::string& pdf);

/// How many of `objects` mention `what`.
size_t countObjects(const std::vector<std::string>& objects, const std::string& what);

}  // namespace ovelin::test
