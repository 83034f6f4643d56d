#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drawing/model/style.h"
#include "drawing/text/font.h"

namespace ovelin::drawing {

struct CharacterStyle {
    std::string fontName = "Arial";  ///< Kept also when no such font is installed.
    double size = 12;                ///< Points, in the shape's own space.
    bool bold = false;
    bool italic = false;
    int underline = 0;       ///< 0 none, 1 single, 2 single thick, 3 and more double.
    OptionalCow<Fill> fill;  ///< Without them the characters take the shape's fill and outline.
    OptionalCow<Outline> outline;

    bool operator==(const CharacterStyle&) const = default;
};

struct StyleRun {
    size_t length = 0;
    CharacterStyle style;

    bool operator==(const StyleRun&) const = default;
};

/// What a text says and how it is styled. An artistic text starts its first baseline at the origin.
struct Story {
    std::u32string characters;
    std::vector<StyleRun> runs;  ///< They cover the characters exactly; an empty story has one of length 0.
    std::optional<Box> frame;    ///< Makes it paragraph text.
    TextAlignment alignment = TextAlignment::None;

    bool operator==(const Story&) const = default;
};

struct PlacedGlyph {
    uint32_t glyph = 0;
    Point origin;                 ///< In the shape's own space.
    uint32_t firstCharacter = 0;  ///< The characters that it stands for.
    uint32_t characterCount = 1;

    bool operator==(const PlacedGlyph&) const = default;
};

/// Glyphs of one font, size and style.
struct GlyphRun {
    std::shared_ptr<const Font> font;
    Matrix emToShape;     ///< Size, stretch and slant; no translation.
    size_t styleRun = 0;  ///< Index into Story::runs.
    std::vector<PlacedGlyph> glyphs;
    Path decoration;  ///< Underlines, in the shape's own space, painted like the glyphs.
};

struct TextLayout {
    std::vector<GlyphRun> runs;
    bool overflows = false;  ///< Some characters did not fit the frame.
};

/// A story with its glyphs. Immutable.
class Text {
public:
    /// Set in the installed fonts when the layout is first asked for.
    explicit Text(Story story) : story_(std::move(story)) {}
    /// An imported text, which keeps its file's glyphs and places until its characters or fonts change.
    Text(Story story, TextLayout layout)
        : story_(std::move(story)),
          layout_(std::make_shared<const TextLayout>(std::move(layout))),
          imported_(true) {}

    const Story& story() const { return story_; }
    bool keepsImportedGlyphs() const { return imported_; }
    const TextLayout& layout() const;

    /// The box that hugs the glyphs under `matrix`; none when nothing shows.
    std::optional<Box> bounds(const Matrix& matrix = {}) const;

    bool operator==(const Text& other) const;

private:
    Story story_;
    /// Shared by the texts that tell the same short story, as marks on every sheet do.
    mutable std::shared_ptr<const TextLayout> layout_;
    /// The box in the text's own space, once asked for; upright maps need no more than that.
    mutable std::optional<std::optional<Box>> ownBounds_;
    bool imported_ = false;
};

/// Sets a story in the installed fonts: shaped per style run, lines broken at '\r' and '\n' and, in a
/// frame, wherever Latin words or CJK characters allow. A font that is not installed, or that lacks a
/// character, draws with a fallback face while the story keeps its name.
TextLayout layoutStory(const Story& story);

/// The glyphs and underlines of a run as one path in the shape's own space.
Path outlineOf(const GlyphRun& run);

/// One glyph of a font at the size and slant `emToShape` gives it, with its origin at (0, 0): the same
/// object for every character that shows it, while any shape holds it, so that texts turned into curves
/// share their glyphs in memory and in the files written. Any thread.
Shared<Path> sharedOutline(const std::shared_ptr<const Font>& font, uint32_t glyph, const Matrix& emToShape);

}  // namespace ovelin::drawing
