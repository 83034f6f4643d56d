#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "drawing/text/font.h"

struct fz_font;

namespace ovelin::drawing {

/// A font of an imported PDF: the glyphs that the file embeds (or that stand in for a font it only names),
/// and its program so that a writer can embed it again.
class ImportedFont final : public Font {
public:
    /// One object for each of MuPDF's fonts while any text uses it, so that copies share their glyphs; also
    /// one for fonts that draw alike, as the same font of a file read on several threads does. Any thread.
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

/// Strips a subset tag: six capitals and a plus sign.
std::string withoutSubsetTag(const std::string& name);

}  // namespace ovelin::drawing
