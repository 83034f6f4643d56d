/*
 * Builds the smallest drawing model a test needs: a filled rectangle as a curve shape, and a
 * drawing whose single page has one layer that takes over the shapes passed in.
 */
#include "support/drawings.h"

namespace ovelin::test {

drawing::Shape rectangle(Box box, drawing::Colour colour, bool overprint) {
    drawing::Shape shape = drawing::makeCurve(drawing::Path::rectangle(box), ShapeType::Rectangle);
    shape.fill = drawing::Fill::uniform(std::move(colour));
    shape.overprintsFill = overprint;
    return shape;
}

drawing::Drawing onePage(Size size, std::vector<drawing::Shape> shapes) {
    drawing::Drawing drawing;
    drawing.pages.push_back({.info = {.size = size}, .layers = {{.shapes = std::move(shapes)}}});
    return drawing;
}

}  // namespace ovelin::test
