#pragma once

#include <cstdint>
#include <string>

#include "drawing/geometry/path.h"

namespace ovelin::drawing {

/// A source of glyphs: an installed face, or one embedded in an imported file. Lengths are in ems.
class Font {
public:
    virtual ~Font() = default;

    virtual std::string name() const = 0;
    /// Filled by the non-zero rule. The reference lasts as long as the font.
    virtual const Path& outline(uint32_t glyph) const = 0;
    virtual double advance(uint32_t glyph) const = 0;
};

}  // namespace ovelin::drawing
