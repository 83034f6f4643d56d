/*
 * Answers a query's property paths from a Shape, returning an empty QueryValue where the shape has
 * no such property. Both matchesQuery overloads wrap the shape in a temporary ShapeSubject and
 * hand it to Query::matches, which reads values through property(). Plain attributes come straight
 * from the shape's own record. Clip contents and bounds go through whole(), while placement goes
 * through context(), which calls its callback at most once per subject and keeps the result.
 */
#include <algorithm>

#include "drawing/query/query.h"
#include "platform/utf8.h"

namespace ovelin::drawing {

namespace {

// Text is settled before the table because one ShapeType covers two names: a story with a frame is
// paragraph text, and text without one, or with no text object, is artistic.
std::string typeName(const Shape& shape) {
    if (shape.type == ShapeType::Text)
        return shape.text && shape.text->story().frame ? "text:paragraph" : "text:artistic";
    static constexpr std::pair<ShapeType, const char*> names[] = {
        {ShapeType::Rectangle, "rectangle"}, {ShapeType::Ellipse, "ellipse"},
        {ShapeType::Curve, "curve"},         {ShapeType::Polygon, "polygon"},
        {ShapeType::Bitmap, "bitmap"},       {ShapeType::Group, "group"},
        {ShapeType::Guideline, "guideline"}, {ShapeType::Blend, "blend"},
        {ShapeType::Extrusion, "extrude"},   {ShapeType::Embedded, "embedded"},
        {ShapeType::Contour, "contour"},     {ShapeType::Dimension, "dimension"},
        {ShapeType::Bevel, "bevel"},         {ShapeType::DropShadow, "dropshadow"},
        {ShapeType::Object3D, "3dobject"},   {ShapeType::ArtisticMedia, "artisticmedia"},
        {ShapeType::Connector, "connector"}, {ShapeType::Mesh, "mesh"},
        {ShapeType::Table, "table"},         {ShapeType::CustomEffect, "customeffect"},
        {ShapeType::Symbol, "symbol"},       {ShapeType::PerfectShape, "perfectshape"},
    };
    for (const auto& [type, name] : names)
        if (type == shape.type) return name;
    // A type absent from the table yields an empty text, which is still a value and not a missing
    // property.
    return "";
}

std::string fillTypeName(FillType type) {
    switch (type) {
    case FillType::Uniform: return "uniform";
    case FillType::Fountain: return "fountain";
    case FillType::Pattern: return "pattern";
    default: return "none";
    }
}

// The value that every style run of the text has in common; none when they differ.
template <typename Read>
QueryValue common(const Shape& shape, Read read) {
    // Without runs there is no first style to compare with, so the property counts as missing.
    if (!shape.text || shape.text->story().runs.empty()) return {};
    const auto& runs = shape.text->story().runs;
    const auto first = read(runs.front().style);
    // Equality is exact: runs in Arial, Arial give "Arial", while Arial, Times give nothing.
    if (!std::all_of(runs.begin(), runs.end(), [&](const StyleRun& run) { return read(run.style) == first; }))
        return {};
    return first;
}

}  // namespace

// Paths are compared as they come, so they must already be lower case.
QueryValue ShapeSubject::property(std::string_view path) const {
    const Shape& s = shape_;
    if (path == "type") return typeName(s);
    if (path == "name") return s.name;
    if (path == "locked") return s.locked;

    if (path == "fill.type") return fillTypeName(s.fill->type);
    if (path == "fill.color")
        return s.fill->type == FillType::Uniform ? QueryValue{s.fill->colour} : QueryValue{};
    if (path == "fill.overprint") return s.overprintsFill;

    const bool outlined = s.outline->type != OutlineType::None;
    if (path == "outline.type") return std::string(outlined ? "solid" : "none");
    if (path == "outline.color") return outlined ? QueryValue{s.outline->colour} : QueryValue{};
    if (path == "outline.overprint") return s.overprintsOutline;
    if (path == "outline.width") {
        if (!outlined) return QueryLength{0};
        // The parent's matrix is fetched only for outlines that scale with the shape. A width of
        // 0.5 under a mean scale of 2 reads as 1 mm; a fixed outline stays 0.5.
        const double scale = s.outline->scalesWithShape ? s.transform.then(context().parent).meanScale() : 1;
        return QueryLength{s.outline->width * scale};
    }

    // Asks whole(), since the shape's own record may come with null contents even when it is a
    // clip.
    if (path == "com.powerclip.isnull") return !whole().isClip();
    if (path == "com.powerclip.count")
        return whole().isClip() ? static_cast<double>(whole().contents->shapes().size()) : QueryValue{};

    if (s.type == ShapeType::Text && s.text) {
        if (path == "com.text.story.font")
            return common(s, [](const CharacterStyle& c) { return c.fontName; });
        if (path == "com.text.story.size") return common(s, [](const CharacterStyle& c) { return c.size; });
        if (path == "com.text.story.text") return encodeUtf8(s.text->story().characters);
    }

    static constexpr std::string_view extents[] = {"left", "right", "top", "bottom", "width", "height"};
    // Checking the name first keeps unknown paths from fetching the whole shape and computing its
    // bounds, and lets the last return below stand for height alone.
    if (std::find(std::begin(extents), std::end(extents), path) != std::end(extents)) {
        const auto box = boundsOf(whole(), context().parent);
        if (!box) return {};
        // Makes positions relative to the page's corner: with the corner at x = 10, a box starting
        // at 15 has left = 5. Width and height are unaffected.
        const Box b = box->moved(-context().pageCorner);
        if (path == "left") return QueryLength{b.x};
        if (path == "right") return QueryLength{b.right()};
        if (path == "top") return QueryLength{b.top()};
        if (path == "bottom") return QueryLength{b.y};
        if (path == "width") return QueryLength{b.width};
        return QueryLength{b.height};
    }
    return {};
}

bool matchesQuery(const Query& query, const Shape& shape, const ShapeQueryContext& context, Unit unit) {
    return query.matches(ShapeSubject(shape, context), unit);
}

// The subject stores the addresses of both callbacks, so they must outlive it; here it ends with
// the call.
bool matchesQuery(const Query& query, const Shape& own, const std::function<const Shape&()>& whole,
                  const std::function<ShapeQueryContext()>& place, Unit unit) {
    return query.matches(ShapeSubject(own, whole, place), unit);
}

}  // namespace ovelin::drawing
