#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "drawing/geometry/path.h"

namespace ovelin::drawing {

/// A font file that a PDF can embed: TrueType, OpenType or bare CFF bytes, and the face within them.
struct FontProgram {
    std::shared_ptr<const std::string> bytes;
    int faceIndex = 0;
};

/// A source of glyphs: an installed face, or one embedded in an imported file. Lengths are in ems.
class Font {
public:
    virtual ~Font() = default;

    virtual std::string name() const = 0;
    /// Filled by the non-zero rule. The reference lasts as long as the font.
    virtual const Path& outline(uint32_t glyph) const = 0;
    virtual double advance(uint32_t glyph) const = 0;
    /// None for a font known only by its outlines, which writers then draw as curves.
    virtual std::optional<FontProgram> program() const { return std::nullopt; }
};

}  // namespace ovelin::drawing
