#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "drawing/pdf/content.h"
#include "drawing/text/text.h"

namespace ovelin::drawing {

class PdfOutput;
class PdfSource;
struct FontOrigin;

/// The fonts of one PDF file. A font of an imported file shows its glyphs through the file's own
/// definition (program, encoding, widths and ToUnicode map as they came, copied once), in the codes that
/// stand for them there. Any other font that has a TrueType or OpenType program is embedded once, as a
/// subset of the glyphs that the file shows, with a ToUnicode map built from the characters that the
/// glyphs stand for, so that the text can be searched and copied.
class FontWriter {
public:
    /// Whether the run's glyphs can be shown as text; the others are drawn as curves.
    bool shows(const GlyphRun& run);
    /// Shows the glyphs of `run` with the current fill colour. `matrix` maps the text's own space to the
    /// content's.
    void show(const GlyphRun& run, const Story& story, const Matrix& matrix, PdfOutput& out,
              Content& content);
    /// Writes the fonts that were shown, their programs packed when `compress` says so. A program that
    /// cannot be read makes `out.save` throw HostError.
    void finish(PdfOutput& out, bool compress);

private:
    /// A font shown through its file's definition.
    struct Reused {
        std::shared_ptr<const Font> font;  ///< As a text held it, with its origin.
        const FontOrigin* origin = nullptr;
        std::unordered_map<uint32_t, uint32_t> codes;  ///< The code that shows each glyph.
        bool twoBytes = false;
        int number = 0;  ///< Of the font resource, at first use.
        /// The file's CIDFont, under a Type0 font of ours (`number`) where the file's own encoding will not
        /// serve; 0 otherwise.
        int descendant = 0;
        std::map<uint32_t, std::u32string> shown;  ///< What each code shown stands for, for our Type0 font.
    };
    /// The font's definition in its file, if it can show every glyph of `run`; null otherwise.
    Reused* reusable(const GlyphRun& run);
    void showReused(Reused& reused, const GlyphRun& run, const Story& story, const Matrix& matrix,
                    PdfOutput& out, Content& content);
    bool embeds(const Font& font) const;

    /// By the file and the font dictionary.
    std::map<std::pair<const PdfSource*, int>, Reused> reused_;
    struct Embedded {
        std::shared_ptr<const Font> font;
        int number = 0;                             ///< Of the Type0 font, reserved at first use.
        std::map<uint32_t, std::u32string> glyphs;  ///< What each glyph shown stands for.
    };
    std::map<const Font*, Embedded> fonts_;
    mutable std::map<const Font*, bool> embeddable_;
};

}  // namespace ovelin::drawing
