#pragma once

#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "drawing/text/font.h"

namespace ovelin::drawing {

/// A glyph as shaping placed it, in ems. `cluster` is the first character that it stands for.
struct ShapedGlyph {
    uint32_t glyph = 0;
    uint32_t cluster = 0;
    double advance = 0;
    Point offset;
};

/// Vertical measures of a face in ems, y up: the descender and the underline position are negative.
struct FaceMetrics {
    double ascender = 0.9;
    double descender = -0.2;
    double lineGap = 0;
    double underlinePosition = -0.1;
    double underlineThickness = 0.05;
};

/// A face of the installed fonts. Faces are read once and shared by every text that uses them; all
/// members may be called from any thread.
class InstalledFont final : public Font {
public:
    /// The face of that family closest to the style; null when no family of that name is installed.
    static std::shared_ptr<const InstalledFont> find(const std::string& family, bool bold = false,
                                                     bool italic = false);
    /// What draws Latin and other non-CJK characters of a font that is missing or lacks them: a face with
    /// the same widths where one is installed (Liberation Serif for Times New Roman), else Liberation Sans.
    static std::shared_ptr<const InstalledFont> latinFallback(bool bold, bool italic,
                                                              const std::string& forFamily = {});
    /// What draws Chinese, Japanese and Korean characters that a font lacks.
    static std::shared_ptr<const InstalledFont> cjkFallback();

    /// The same face drawn heavier, for a bold style of a family without a bold face. It has no program
    /// to embed, so writers draw its glyphs as curves; its advances grow with its strokes.
    std::shared_ptr<const InstalledFont> emboldened() const;

    /// The bytes of a font file, mapped from the file or held in memory; copied into a string only when a
    /// writer asks for the program.
    class File;

    /// `path` is where the file was found, which lets the face be emboldened.
    InstalledFont(std::shared_ptr<const File> file, int faceIndex, bool emboldened = false,
                  std::string path = {});
    InstalledFont(std::shared_ptr<const std::string> bytes, int faceIndex, bool emboldened = false,
                  std::string path = {});
    ~InstalledFont() override;
    InstalledFont(const InstalledFont&) = delete;
    InstalledFont& operator=(const InstalledFont&) = delete;

    std::string name() const override { return family_; }
    const std::string& path() const { return path_; }
    const Path& outline(uint32_t glyph) const override;
    double advance(uint32_t glyph) const override;
    std::optional<FontProgram> program() const override;
    /// The program's bytes where they lie, without the copy that program() makes of a mapped file; empty
    /// for an emboldened face. They last as long as the face.
    std::string_view programBytes() const;
    int faceIndex() const { return faceIndex_; }

    bool isBold() const { return bold_; }
    bool isItalic() const { return italic_; }
    const FaceMetrics& metrics() const { return metrics_; }
    /// The glyph that maps the character; 0 when the face lacks it.
    uint32_t glyphFor(char32_t character) const;
    bool has(char32_t character) const { return glyphFor(character) != 0; }

    /// Shapes `length` characters from `start` of `context`, left to right.
    std::vector<ShapedGlyph> shape(std::u32string_view context, size_t start, size_t length) const;

private:
    struct Faces;

    std::shared_ptr<const File> file_;
    int faceIndex_ = 0;
    bool emboldened_ = false;
    double extraAdvance_ = 0;  // Of an emboldened face, in ems.
    std::string path_;
    std::string family_;
    bool bold_ = false;
    bool italic_ = false;
    FaceMetrics metrics_;
    std::unique_ptr<Faces> faces_;
};

/// Whether a character is Chinese, Japanese or Korean, by its block.
bool isCjk(char32_t character);

/// Reads the system's font configuration and the font caches it names, some milliseconds' work that every
/// run needs before its first text. Safe from any thread; the faces found here and the window's share it.
void readFontConfiguration();
/// Reads it on a thread of its own while the caller goes on; join the thread before the first text (the
/// window's reads it too, and would read it a second time meanwhile). Reads it at once when no thread can
/// be had, and returns a thread that is not joinable.
std::thread readFontConfigurationAside();

}  // namespace ovelin::drawing
