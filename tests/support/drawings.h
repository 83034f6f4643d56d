#pragma once

#include <vector>

#include "drawing/model/drawing.h"

// Small drawings for the tests of the writer and the painter.

namespace ovelin::test {

/// A rectangle filled with `colour`, overprinting when asked, without an outline.
drawing::Shape rectangle(Box box, drawing::Colour colour, bool overprint = false);

/// A drawing of one page of that size, holding `shapes` on its one layer.
drawing::Drawing onePage(Size size, std::vector<drawing::Shape> shapes);

}  // namespace ovelin::test
