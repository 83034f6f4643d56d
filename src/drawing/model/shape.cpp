#include "drawing/model/shape.h"

namespace ovelin::drawing {

const std::vector<Shape>& Contents::shapes() const {
    if (parse_) {
        shapes_ = parse_();
        parse_ = nullptr;
    }
    return shapes_;
}

std::optional<Box> Contents::bounds(const Matrix& matrix) const {
    const auto measure = [this](const Matrix& under) {
        std::optional<Box> total;
        for (const Shape& shape : shapes()) unite(total, boundsOf(shape, under));
        return total;
    };
    if (!matrix.keepsAxes()) return measure(matrix);
    if (!ownBounds_) ownBounds_ = measure({});
    return *ownBounds_ ? std::optional(matrix.map(**ownBounds_)) : std::nullopt;
}

bool Contents::operator==(const Contents& other) const {
    if (this == &other) return true;
    if (!isParsed() && !other.isParsed() && source_ == other.source_) return true;
    return source_ == other.source_ && shapes() == other.shapes();
}

bool Shape::operator==(const Shape& other) const {
    const bool sameContents =
        contents == other.contents || (contents && other.contents && *contents == *other.contents);
    return sameContents && type == other.type && name == other.name && transform == other.transform &&
           path == other.path && text == other.text && bitmap == other.bitmap && embedded == other.embedded &&
           fill == other.fill && outline == other.outline && transparency == other.transparency &&
           overprintsFill == other.overprintsFill && overprintsOutline == other.overprintsOutline &&
           isLens == other.isLens && locked == other.locked && contentsLocked == other.contentsLocked &&
           dataFields == other.dataFields;
}

Shape makeCurve(Path path, ShapeType type) { return {.type = type, .path = share(std::move(path))}; }

Shape makeGroup(std::vector<Shape> members) {
    return {.type = ShapeType::Group, .contents = std::make_shared<const Contents>(std::move(members))};
}

Shape makeText(Text text) {
    return {.type = ShapeType::Text, .text = share(std::move(text)), .fill = Fill::uniform(Colour::black())};
}

Shape makeBitmap(Bitmap bitmap, const Matrix& place) {
    static const Shared<Path> unitSquare = share(Path::rectangle({0, 0, 1, 1}));
    return {.type = ShapeType::Bitmap,
            .transform = place,
            .path = unitSquare,
            .bitmap = share(std::move(bitmap))};
}

std::optional<Box> boundsOf(const Shape& shape, const Matrix& parent) {
    const Matrix matrix = shape.transform.then(parent);
    if (shape.hasMembers()) return shape.contents ? shape.contents->bounds(matrix) : std::nullopt;
    if (shape.text) return shape.text->bounds(matrix);
    return shape.path ? shape.path->bounds(matrix) : std::nullopt;
}

std::optional<Box> paintedBoundsOf(const Shape& shape, const Matrix& parent) {
    const Matrix matrix = shape.transform.then(parent);
    std::optional<Box> total;
    if (shape.hasMembers()) {
        if (!shape.contents) return total;
        for (const Shape& member : shape.contents->shapes()) unite(total, paintedBoundsOf(member, matrix));
        return total;
    }
    total = boundsOf(shape, parent);
    if (!total || shape.outline.type == OutlineType::None) return total;
    return total->grown(shape.outline.width * (shape.outline.scalesWithShape ? matrix.meanScale() : 1) / 2);
}

Path edgeOf(const Shape& shape) {
    if (shape.path) return *shape.path;
    Path edge{.fillRule = FillRule::NonZero};
    if (shape.text) {
        for (const GlyphRun& run : shape.text->layout().runs) edge.append(outlineOf(run));
    } else if (shape.contents) {
        for (const Shape& member : shape.contents->shapes())
            edge.append(edgeOf(member).transformed(member.transform));
    }
    return edge;
}

}  // namespace ovelin::drawing
