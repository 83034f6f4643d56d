#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "drawing/pdf/content.h"
#include "drawing/text/text.h"

namespace ovelin::drawing {

class PdfOutput;

/// The fonts of one PDF file: each font that has a TrueType or OpenType program is embedded once, as a
/// subset of the glyphs that the file shows, with a ToUnicode map built from the characters that the
/// glyphs stand for, so that the text can be searched and copied.
class FontWriter {
public:
    /// Whether the run's glyphs can be shown as text; the others are drawn as curves.
    bool embeds(const Font& font) const;
    /// Shows the glyphs of `run` with the current fill colour. `matrix` maps the text's own space to the
    /// content's.
    void show(const GlyphRun& run, const Story& story, const Matrix& matrix, PdfOutput& out,
              Content& content);
    /// Writes the fonts that were shown. Throws HostError for a program that cannot be read.
    void finish(PdfOutput& out);

private:
    struct Embedded {
        std::shared_ptr<const Font> font;
        int number = 0;                             ///< Of the Type0 font, reserved at first use.
        std::map<uint32_t, std::u32string> glyphs;  ///< What each glyph shown stands for.
    };
    std::map<const Font*, Embedded> fonts_;
    mutable std::map<const Font*, bool> embeddable_;
};

}  // namespace ovelin::drawing
