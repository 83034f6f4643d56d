#include "drawing/model/shape.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace ovelin::drawing {

namespace {

/// Beyond a few, threads that parse imported pages wait on each other in the reader more than they gain.
constexpr size_t kParseThreads = 4;

}  // namespace

const std::vector<Shape>& Contents::shapes() const {
    if (parse_) {
        shapes_ = parse_();
        parse_ = nullptr;
    }
    return shapes_;
}

void Contents::parseTogether(std::vector<const Contents*> contents) {
    std::erase_if(contents, [](const Contents* each) { return !each || each->isParsed(); });
    std::sort(contents.begin(), contents.end());
    contents.erase(std::unique(contents.begin(), contents.end()), contents.end());
    if (contents.size() < 2) return;
    // Each thread takes a run of neighbouring contents at a time: the pages of a file that stand together
    // share more of what its reader must load for them.
    const size_t threads = std::min<size_t>(kParseThreads, contents.size());
    const size_t run = std::max<size_t>(1, contents.size() / (threads * 4));
    std::vector<std::optional<std::vector<Shape>>> parsed(contents.size());
    std::atomic<size_t> next = 0;
    const auto work = [&] {
        for (size_t first; (first = next.fetch_add(run)) < contents.size();) {
            for (size_t at = first; at < std::min(first + run, contents.size()); ++at) {
                try {
                    parsed[at] = contents[at]->parse_();
                } catch (...) {
                    // Parsed again when asked for, where the failure can be told.
                }
            }
        }
    };
    std::vector<std::thread> helpers;
    try {
        while (helpers.size() + 1 < threads) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads do the same work.
    }
    work();
    for (std::thread& helper : helpers) helper.join();
    for (size_t at = 0; at < contents.size(); ++at) {
        if (!parsed[at]) continue;
        contents[at]->shapes_ = std::move(*parsed[at]);
        contents[at]->parse_ = nullptr;
    }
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
    return {.type = ShapeType::Text, .fill = Fill::uniform(Colour::black()), .text = share(std::move(text))};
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
