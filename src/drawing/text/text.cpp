#include "drawing/text/text.h"

namespace ovelin::drawing {

std::optional<Box> Text::bounds(const Matrix& matrix) const {
    std::optional<Box> total;
    for (const GlyphRun& run : layout().runs) {
        for (const PlacedGlyph& placed : run.glyphs) {
            const Matrix place = run.emToShape.then(Matrix::translation(placed.origin)).then(matrix);
            unite(total, run.font->outline(placed.glyph).bounds(place));
        }
        unite(total, run.decoration.bounds(matrix));
    }
    return total;
}

bool Text::operator==(const Text& other) const {
    // Imported glyphs cannot be told from the story.
    return this == &other || (!imported_ && !other.imported_ && story_ == other.story_);
}

const TextLayout& Text::layout() const { return layout_.value(); }

Path outlineOf(const GlyphRun& run) {
    Path path{.fillRule = FillRule::NonZero};
    for (const PlacedGlyph& placed : run.glyphs)
        path.append(run.font->outline(placed.glyph)
                        .transformed(run.emToShape.then(Matrix::translation(placed.origin))));
    path.append(run.decoration);
    return path;
}

}  // namespace ovelin::drawing
