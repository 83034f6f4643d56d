#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "drawing/text/font.h"

struct fz_font;
struct fz_context;
struct pdf_obj;

namespace ovelin::drawing {

class PdfSource;

/// Where a font of an imported page is defined in its file, so that text written again can show its glyphs
/// through that very definition: its program, encoding, widths and ToUnicode map as the file has them.
struct FontOrigin {
    std::shared_ptr<const PdfSource> source;
    int object = 0;  ///< The font dictionary.
    /// For a composite font, its CIDFont dictionary; 0 for a simple font, shown in codes of one byte.
    int descendant = 0;
    /// Whether a composite font takes CIDs as its codes, two bytes each, written horizontally (Identity-H),
    /// so that its own dictionary serves; any other is shown through its CIDFont under Identity-H.
    bool identity = false;
    /// The glyph of each code of a simple font, or of each CID of a composite one. Empty where they are the
    /// same.
    std::vector<uint16_t> glyphs;
    /// The codes of a simple font whose glyph above its encoding does not name: found by other means, and
    /// shown as the missing glyph by readers that go by the names. A glyph is written in a code that names it
    /// where there is one.
    std::vector<uint8_t> guessed;
    /// The widths that readers move by after each code (CID), in thousandths of an em, as the file gives
    /// them: runs of codes of one width, in order, and the width of the others.
    struct Widths {
        uint16_t first;
        uint16_t last;
        int width;
    };
    std::vector<Widths> widths;
    int otherWidth = 0;

    int widthOf(uint32_t code) const;
};

/// A font of an imported PDF: the glyphs that the file embeds (or that stand in for a font it only names),
/// and its program so that a writer can embed it again.
class ImportedFont final : public Font {
public:
    /// One object for each of MuPDF's fonts while any text uses it, so that copies share their glyphs; also
    /// one for fonts that draw alike, as the same font of a file read on several threads does. Any thread;
    /// a font of a thread's private context (see PrivateMupdf) is its own, is used and let go of on that
    /// thread alone, and stands for no font of another context.
    static std::shared_ptr<const ImportedFont> of(fz_font* font);
    ~ImportedFont() override;
    ImportedFont(const ImportedFont&) = delete;
    ImportedFont& operator=(const ImportedFont&) = delete;

    /// Without the subset tag: "Helvetica-Bold", not "ABCDEF+Helvetica-Bold".
    std::string name() const override { return name_; }
    const Path& outline(uint32_t glyph) const override;
    double advance(uint32_t glyph) const override;
    /// The embedded TrueType, OpenType or CFF bytes; none for a font that was not embedded or is Type 1.
    std::optional<FontProgram> program() const override { return program_; }

    bool isBold() const { return bold_; }
    bool isItalic() const { return italic_; }
    /// The MuPDF font, for drawing/pdf.
    fz_font* font() const { return font_; }

private:
    explicit ImportedFont(fz_font* font);

    fz_font* font_;
    fz_context* own_ = nullptr;  ///< The private context it was made in; null for the shared ones.
    std::string name_;
    bool bold_ = false;
    bool italic_ = false;
    std::optional<FontProgram> program_;
    /// MuPDF's other fonts that this one stands for, kept alive with it; guarded by the lock of `of`.
    mutable std::vector<fz_font*> aliases_;
    mutable std::mutex glyphsLock_;
    mutable std::unordered_map<uint32_t, Path> outlines_;
    mutable std::unordered_map<uint32_t, double> advances_;
};

/// The fonts that a page's resources define, with where each is defined: looked for once a page, before its
/// contents run, through the forms, patterns and Type 3 fonts that the resources reach. Finding them gives a
/// simple font's glyph table the glyphs that its encoding names.
class PageFonts {
public:
    explicit PageFonts(std::shared_ptr<const PdfSource> source) : source_(std::move(source)) {}
    PageFonts(const PageFonts&) = delete;
    PageFonts& operator=(const PageFonts&) = delete;

    /// MuPDF's part: loads the fonts of `resources` as the interpreter does, which finds them in MuPDF's
    /// store, and keeps them until `release`. Does nothing the second time. May jump.
    void find(fz_context* context, pdf_obj* resources);
    /// The font as the page's text holds it: `font`, with where the page's file defines MuPDF's font
    /// `mupdf` kept alongside where the resources define it by reference (see originOf).
    std::shared_ptr<const Font> fontOf(fz_font* mupdf, std::shared_ptr<const ImportedFont> font);
    /// Lets go of the fonts that `find` kept.
    void release(fz_context* context);

private:
    void walk(fz_context* context, pdf_obj* resources, int depth);
    void note(fz_context* context, void* font, pdf_obj* dictionary) noexcept;

    std::shared_ptr<const PdfSource> source_;
    bool searched_ = false;
    std::vector<pdf_obj*> walked_;
    std::vector<void*> kept_;  ///< pdf_font_desc*, one reference each.
    std::map<fz_font*, std::shared_ptr<const FontOrigin>> origins_;
    std::map<fz_font*, std::shared_ptr<const Font>> held_;
};

/// Where the file that a text's font came from defines it: kept beside the font in the text's own
/// reference to it, so that one font that two files share (alike in every byte) is shown through each
/// file's definition, and the file lives as long as text of it does. Null for a font not held so.
const FontOrigin* originOf(const std::shared_ptr<const Font>& font);
/// Whether object `object` of `source` is a font dictionary (of `subtype` Type0 when `composite`, else of
/// any other), so that an origin read from elsewhere can be trusted. Any thread.
bool definesFont(const PdfSource& source, int object, bool composite);
/// `font` held with where `origin` says its file defines it, as a text's runs hold it.
std::shared_ptr<const Font> withOrigin(std::shared_ptr<const Font> font,
                                       std::shared_ptr<const FontOrigin> origin);

/// Strips a subset tag: six capitals and a plus sign.
std::string withoutSubsetTag(const std::string& name);

}  // namespace ovelin::drawing
