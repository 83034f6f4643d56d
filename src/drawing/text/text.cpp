/*
 * Lays out styled stories as placed glyphs and keeps layouts, boxes and outlines for reuse.
 * Layouter splits a story at its line breaks, picks a face for each character, shapes stretches of
 * one style and face, breaks them into lines and places these downwards, in millimetres with y up.
 * Text makes its layout when first asked; short stories share one through a cache, and bounds are
 * measured from the same glyphs. The layout lock guards both that cache and what a Text fills in
 * late. It is not recursive, so code that holds it must not call Text::layout.
 */
#include "drawing/text/text.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "drawing/text/installed_font.h"

namespace ovelin::drawing {

namespace {

constexpr double kSlant = 0.2;  // Of an italic drawn with an upright face.

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000 || c == 0xA0; }
// A carriage return followed by a line feed is two of these characters; layout() steps over the
// pair as one break.
bool isLineBreak(char32_t c) { return c == U'\r' || c == U'\n' || c == 0x2028 || c == 0x2029; }

// Punctuation that may not start a line, and that which may not end one.
bool closes(char32_t c) {
    return std::u32string_view(U"，。、：；！？）」』》〉】〕”’…・ー,.:;!?)]}%").find(c) !=
           std::u32string_view::npos;
}
bool opens(char32_t c) {
    return std::u32string_view(U"（「『《〈【〔“‘([{").find(c) != std::u32string_view::npos;
}

// A resolved face for one style: the requested one when it is installed, otherwise the fallbacks. The CJK
// face, tens of megabytes, is found only when a character asks for it.
using Face = std::shared_ptr<const InstalledFont>;

// The mutable members are filled in without a lock: the object belongs to one Layouter, which
// works on one thread.
struct StyleFaces {
    std::shared_ptr<const InstalledFont> primary;
    std::shared_ptr<const InstalledFont> latin;
    mutable std::shared_ptr<const InstalledFont> cjk;
    bool bold = false;
    mutable bool cjkFound = false;

    const std::shared_ptr<const InstalledFont>& cjkFace() const {
        // The flag is set even if the search gives null, so a system without such a face is asked
        // once per style. The heavier face is swapped in before the first return, so pointers
        // taken from here stay right.
        if (!cjkFound) {
            cjkFound = true;
            cjk = InstalledFont::cjkFallback();
            // A family without a bold face is emboldened.
            if (bold && cjk && !cjk->isBold())
                if (auto heavier = cjk->emboldened()) cjk = std::move(heavier);
        }
        return cjk;
    }

    // Tries the requested face first, then the fallback that suits the script, then the other one.
    // For a character that no face has, the requested face is still returned and will show its
    // glyph 0; the result is null only when no face was found at all.
    const std::shared_ptr<const InstalledFont>& faceFor(char32_t c) const {
        if (primary && primary->has(c)) return primary;
        const bool east = isCjk(c);
        if (!east && latin && latin->has(c)) return latin;
        if (const auto& face = cjkFace(); face && face->has(c)) return face;
        if (east && latin && latin->has(c)) return latin;
        if (primary) return primary;
        // `cjk` can be read directly, since the call to cjkFace() above has already looked for it.
        const auto& preferred = east ? cjk : latin;
        return preferred ? preferred : east ? latin : cjk;
    }
};

// InstalledFont::find may return a lighter face of the right family for a bold style; it is then
// emboldened. Where no heavier variant can be made, the lighter face stays.
StyleFaces facesFor(const CharacterStyle& style) {
    StyleFaces faces{.primary = InstalledFont::find(style.fontName, style.bold, style.italic),
                     .latin = InstalledFont::latinFallback(style.bold, style.italic, style.fontName),
                     .bold = style.bold};
    if (style.bold)
        for (auto* face : {&faces.primary, &faces.latin})
            if (*face && !(*face)->isBold())
                if (auto heavier = (*face)->emboldened()) *face = std::move(heavier);
    return faces;
}

// One character of a paragraph with what it takes to place it.
struct Cell {
    char32_t character = 0;
    size_t styleRun = 0;
    const InstalledFont* font = nullptr;
    double width = 0;          // Of the glyphs whose cluster starts here, in millimetres.
    bool clusterStart = true;  // Whether a line may start here.
};

struct Glyph {
    const InstalledFont* font = nullptr;
    uint32_t glyph = 0;
    uint32_t cluster = 0;  // Index in the paragraph.
    double advance = 0;
    Point offset;
};

// The indices of cells and the clusters of glyphs both count from `begin`, so either can be used
// to look up the other.
struct Paragraph {
    size_t begin = 0;  // In the story.
    std::vector<Cell> cells;
    std::vector<Glyph> glyphs;
};

struct Line {
    size_t begin = 0, end = 0;  // Cells of the paragraph.
    size_t contentEnd = 0;      // Without the trailing spaces.
    bool lastOfParagraph = false;
};

// A negative size counts as 0, which makes the text vanish instead of turning it over.
double pointSize(const CharacterStyle& style) { return std::max(0.0, style.size) * kMmPerPoint; }

class Layouter {
public:
    explicit Layouter(const Story& story) : story_(story) {
        faces_.reserve(story.runs.size());
        for (const StyleRun& run : story.runs) faces_.push_back(facesFor(run.style));
        // The extra entry sits at index runs.size(), the index that runAt gives when no run covers
        // a character.
        faces_.emplace_back(facesFor(CharacterStyle{}));
        // One entry for each character that the runs cover, so runAt is a plain lookup: runs of 3
        // and 2 characters give 0 0 0 1 1.
        for (size_t run = 0; run < story.runs.size(); ++run)
            for (size_t i = 0; i < story.runs[run].length; ++i) runOf_.push_back(run);
    }

    TextLayout layout() {
        size_t begin = 0;
        const std::u32string& text = story_.characters;
        bool first = true;
        // The comparison includes the end of the text, so an empty story still has one empty
        // paragraph, and so does the end of a story that closes with a line break.
        while (begin <= text.size()) {
            size_t end = begin;
            while (end < text.size() && !isLineBreak(text[end])) ++end;
            // An overflow ends the layout; the lines placed before it remain in the result.
            if (!placeParagraph(shapeParagraph(begin, end), first)) {
                result_.overflows = true;
                break;
            }
            first = false;
            if (end >= text.size()) break;
            // In "ab\r\nc" the first paragraph ends at 2 and the next begins at 4. A lone return
            // or line feed moves on by 1.
            begin = end + (text[end] == U'\r' && end + 1 < text.size() && text[end + 1] == U'\n' ? 2 : 1);
        }
        return std::move(result_);
    }

private:
    size_t runAt(size_t index) const {
        // Characters past the end of the runs take the style of the last run that has any length.
        // Without such a run the index is runs.size(), for which styleOf gives the plain style.
        if (index < runOf_.size()) return runOf_[index];
        return runOf_.empty() ? story_.runs.size() : runOf_.back();
    }
    const CharacterStyle& styleOf(size_t run) const {
        static const CharacterStyle plain;
        return run < story_.runs.size() ? story_.runs[run].style : plain;
    }

    // Works in three passes: a face for each character, glyphs for each stretch, then widths and
    // cluster starts gathered from the glyphs back into the cells.
    Paragraph shapeParagraph(size_t begin, size_t end) const {
        Paragraph paragraph{.begin = begin};
        // Tabs have no glyph of their own and are set as spaces.
        std::u32string shaped = story_.characters.substr(begin, end - begin);
        std::replace(shaped.begin(), shaped.end(), U'\t', U' ');
        const std::u32string_view context(shaped);
        // The cells take their characters from the copy, so a tab is a space from here on, with
        // the width of one.
        for (size_t i = 0; i < context.size(); ++i) {
            const size_t run = runAt(begin + i);
            paragraph.cells.push_back({context[i], run, faces_[run].faceFor(context[i]).get()});
        }
        // Items of one style and one face are shaped together, within their paragraph's context.
        for (size_t start = 0; start < paragraph.cells.size();) {
            const Cell& head = paragraph.cells[start];
            size_t stop = start + 1;
            while (stop < paragraph.cells.size() && paragraph.cells[stop].styleRun == head.styleRun &&
                   paragraph.cells[stop].font == head.font)
                ++stop;
            // Cells without a face get no glyphs and keep a width of 0.
            if (head.font) {
                const double size = pointSize(styleOf(head.styleRun));
                for (const ShapedGlyph& shaped : head.font->shape(context, start, stop - start))
                    paragraph.glyphs.push_back({head.font, shaped.glyph, shaped.cluster,
                                                shaped.advance * size, shaped.offset * size});
            }
            start = stop;
        }
        // Cleared first, so that only cells named by a glyph's cluster become starts. A cluster of
        // several glyphs adds all their advances to one cell.
        for (Cell& cell : paragraph.cells) cell.clusterStart = false;
        for (const Glyph& glyph : paragraph.glyphs) {
            Cell& cell = paragraph.cells.at(glyph.cluster);
            cell.width += glyph.advance;
            cell.clusterStart = true;
        }
        // With no glyph to mark it, a cell without a face would otherwise never be a place to
        // break.
        for (Cell& cell : paragraph.cells)
            if (!cell.font) cell.clusterStart = true;
        return paragraph;
    }

    // The order of the tests is the rule. A space never starts a line, so it stays at the end of
    // the one before; after a space a break is allowed whatever follows; punctuation then forbids
    // some breaks; and what is left may break only beside a CJK character. So a line may part "中文"
    // but not "文。".
    static bool mayBreakBefore(const Paragraph& paragraph, size_t i) {
        if (i == 0 || i >= paragraph.cells.size() || !paragraph.cells[i].clusterStart) return false;
        const char32_t before = paragraph.cells[i - 1].character, here = paragraph.cells[i].character;
        if (isSpace(here)) return false;
        if (isSpace(before)) return true;
        if (closes(here) || opens(before)) return false;
        return isCjk(before) || isCjk(here);
    }

    // For cells that are all spaces this returns `begin`, which makes the content empty.
    static size_t trimmed(const Paragraph& paragraph, size_t begin, size_t end) {
        while (end > begin && isSpace(paragraph.cells[end - 1].character)) --end;
        return end;
    }

    double widthOf(const Paragraph& paragraph, size_t begin, size_t end) const {
        double width = 0;
        for (size_t i = begin; i < end; ++i) width += paragraph.cells[i].width;
        return width;
    }

    std::vector<Line> breakLines(const Paragraph& paragraph) const {
        const size_t count = paragraph.cells.size();
        std::vector<Line> lines;
        // Without a frame nothing limits the width, so a paragraph is one line, and being the last
        // it is not justified.
        if (!story_.frame) {
            lines.push_back({0, count, trimmed(paragraph, 0, count), true});
            return lines;
        }
        // The small allowance keeps rounding in the sum from pushing out a word that fits exactly.
        const double limit = story_.frame->width + 1e-9;
        size_t begin = 0;
        // An empty paragraph still yields one empty line, which takes up height.
        while (begin < count || lines.empty()) {
            size_t lastBreak = 0;
            double width = 0;
            size_t end = begin;
            // With cells 2 wide and a frame of 10, "abc def" reaches 10 after "d". The "e" is too
            // much, so the line goes back to the last break, before "d": it covers cells 0 to 4,
            // with content up to 3.
            for (; end < count; ++end) {
                if (end > begin && mayBreakBefore(paragraph, end)) lastBreak = end;
                const Cell& cell = paragraph.cells[end];
                // Spaces may hang past the edge.
                if (!isSpace(cell.character) && width + cell.width > limit && end > begin) {
                    // Without a break on this line the word itself is cut, going back to a cluster
                    // start so that a ligature is not divided.
                    if (lastBreak > begin) {
                        end = lastBreak;
                    } else {
                        // A word wider than the frame breaks where it must.
                        while (end > begin + 1 && !paragraph.cells[end].clusterStart) --end;
                    }
                    break;
                }
                width += cell.width;
            }
            lines.push_back({begin, end, trimmed(paragraph, begin, end), end >= count});
            begin = end;
        }
        return lines;
    }

    // Vertical measures of a line, in millimetres, from the styles and faces that it uses.
    struct Measures {
        double ascent = 0, descent = 0, gap = 0;
    };
    // Takes the largest ascent, descent and gap among the line's cells, trailing spaces included.
    // The descender is negative with y up, so its sign is turned.
    Measures measure(const Paragraph& paragraph, const Line& line) const {
        Measures measures;
        bool any = false;
        const auto take = [&](const InstalledFont* font, size_t run) {
            if (!font) return;
            const double size = pointSize(styleOf(run));
            const FaceMetrics& m = font->metrics();
            measures.ascent = std::max(measures.ascent, m.ascender * size);
            measures.descent = std::max(measures.descent, -m.descender * size);
            measures.gap = std::max(measures.gap, m.lineGap * size);
            any = true;
        };
        for (size_t i = line.begin; i < line.end; ++i)
            take(paragraph.cells[i].font, paragraph.cells[i].styleRun);
        // A line without any face, such as an empty one, is as high as the style at its position
        // would make it, so blank lines keep their height.
        if (!any) {
            const size_t run = runAt(paragraph.begin + line.begin);
            const StyleFaces& faces = faces_[std::min(run, faces_.size() - 1)];
            take((faces.primary ? faces.primary : faces.latin).get(), run);
        }
        return measures;
    }

    // Places the lines of a paragraph; false when one of them does not fit the frame.
    bool placeParagraph(const Paragraph& paragraph, bool first) {
        for (const Line& line : breakLines(paragraph)) {
            const Measures measures = measure(paragraph, line);
            if (first && !placedAny_) {
                // The first line hangs from the top of the frame by its ascent; without a frame
                // its baseline is 0.
                baseline_ = story_.frame ? story_.frame->top() - measures.ascent : 0;
            } else {
                // The larger of the two neighbouring gaps counts, not their sum. With ascent 9,
                // descent 2 and gap 1 on both lines, the baseline drops by 2 + 1 + 9 = 12.
                baseline_ -= previousDescent_ + std::max(previousGap_, measures.gap) + measures.ascent;
            }
            placedAny_ = true;
            previousDescent_ = measures.descent;
            previousGap_ = measures.gap;
            // Tested before the line is placed, so a line whose descent would reach below the
            // frame is left out whole. The allowance takes up rounding.
            if (story_.frame && baseline_ - measures.descent < story_.frame->y - 1e-6) return false;
            placeLine(paragraph, line);
        }
        return true;
    }

    void placeLine(const Paragraph& paragraph, const Line& line) {
        // Trailing spaces do not count, so right-aligned and centred text lines up by what is
        // seen.
        const double width = widthOf(paragraph, line.begin, line.contentEnd);
        double x = 0, stretch = 0;
        const TextAlignment alignment = story_.alignment;
        if (story_.frame) {
            const double room = story_.frame->width - width;
            x = story_.frame->x;
            if (alignment == TextAlignment::Right) x += room;
            if (alignment == TextAlignment::Centre) x += room / 2;
            // The last line of a paragraph keeps its natural width. On the others the room is
            // shared among the places where a line could break: 6 mm over 3 such places adds 2 mm
            // at each, between words and between CJK characters alike.
            if (alignment == TextAlignment::Justified && !line.lastOfParagraph && room > 0) {
                size_t gaps = 0;
                for (size_t i = line.begin + 1; i < line.contentEnd; ++i)
                    gaps += mayBreakBefore(paragraph, i);
                if (gaps) stretch = room / static_cast<double>(gaps);
            }
        } else {
            // Without a frame, 0 is the point that the text is aligned to: it ends there or is
            // centred on it. Justified text then starts there, as left-aligned text does.
            if (alignment == TextAlignment::Right) x = -width;
            if (alignment == TextAlignment::Centre) x = -width / 2;
        }

        // Where each cell starts on the line.
        std::vector<double> starts(line.end - line.begin + 1);
        double position = x;
        for (size_t i = line.begin; i < line.end; ++i) {
            // The same test as in the count above, so that the added stretches sum up to the room
            // exactly.
            if (i > line.begin && stretch > 0 && i < line.contentEnd && mayBreakBefore(paragraph, i))
                position += stretch;
            starts[i - line.begin] = position;
            position += paragraph.cells[i].width;
        }
        starts.back() = position;

        GlyphRun* current = nullptr;
        std::vector<double> cursor(line.end - line.begin, 0);  // Advance so far within each cluster.
        // Glyphs run in character order, so a line's are one stretch of them.
        const auto first = std::lower_bound(paragraph.glyphs.begin(), paragraph.glyphs.end(), line.begin,
                                            [](const Glyph& glyph, size_t at) { return glyph.cluster < at; });
        for (auto it = first; it != paragraph.glyphs.end() && it->cluster < line.end; ++it) {
            const Glyph& glyph = *it;
            const size_t run = paragraph.cells[glyph.cluster].styleRun;
            // A run has one font and one style. `current` points into the vector that grows here,
            // but it is replaced whenever an element is added, so it does not go stale.
            if (!current || current->font.get() != glyph.font || current->styleRun != run) {
                current = &result_.runs.emplace_back(GlyphRun{.font = shared(glyph.font, run),
                                                              .emToShape = emToShape(*glyph.font, run),
                                                              .styleRun = run});
            }
            // The glyphs of one cluster follow each other by their advances, starting at its cell.
            // Offsets move a glyph, such as an accent, without moving the next.
            double& within = cursor[glyph.cluster - line.begin];
            const double left = starts[glyph.cluster - line.begin] + within;
            within += glyph.advance;
            // Counts the characters that the cluster stands for, 3 for an "ffi" ligature, and
            // records them with the position in the whole story.
            size_t next = glyph.cluster + 1;
            while (next < paragraph.cells.size() && !paragraph.cells[next].clusterStart) ++next;
            current->glyphs.push_back({glyph.glyph,
                                       {left + glyph.offset.x, baseline_ + glyph.offset.y},
                                       static_cast<uint32_t>(paragraph.begin + glyph.cluster),
                                       static_cast<uint32_t>(next - glyph.cluster)});
        }
        underline(paragraph, line, starts);
    }

    // Underlines each stretch of underlined characters, without the spaces that end the line.
    void underline(const Paragraph& paragraph, const Line& line, const std::vector<double>& starts) {
        for (size_t i = line.begin; i < line.contentEnd;) {
            const size_t run = paragraph.cells[i].styleRun;
            size_t stop = i + 1;
            while (stop < line.contentEnd && paragraph.cells[stop].styleRun == run) ++stop;
            const CharacterStyle& style = styleOf(run);
            if (style.underline != 0) decorate(style, run, starts[i - line.begin], starts[stop - line.begin]);
            i = stop;
        }
    }

    // The style's own face sets the position and thickness, not the faces of the characters, so
    // the line keeps one height where Latin and CJK glyphs mix.
    void decorate(const CharacterStyle& style, size_t run, double from, double to) {
        const StyleFaces& faces = faces_[std::min(run, faces_.size() - 1)];
        const auto& face = faces.primary ? faces.primary : faces.latin;
        if (!face || to <= from) return;
        const double size = pointSize(style);
        const double thickness = face->metrics().underlineThickness * size * (style.underline == 2 ? 2 : 1);
        const double top = baseline_ + face->metrics().underlinePosition * size + thickness / 2;
        Path lines = Path::rectangle({from, top - thickness, to - from, thickness});
        // The second line leaves a gap of one thickness: in that same case it runs from -1.75 to
        // -2.25.
        if (style.underline >= 3)
            lines.append(Path::rectangle({from, top - 3 * thickness, to - from, thickness}));
        // The decoration belongs to the last run of that style on the line.
        for (auto it = result_.runs.rbegin(); it != result_.runs.rend(); ++it)
            if (it->styleRun == run) {
                it->decoration.fillRule = FillRule::NonZero;
                it->decoration.append(lines);
                return;
            }
        // When no run has this style, as for characters without glyphs, a run without glyphs
        // carries the lines.
        result_.runs.push_back(GlyphRun{.font = shared(face.get(), run),
                                        .emToShape = emToShape(*face, run),
                                        .styleRun = run,
                                        .decoration = lines});
    }

    // Cells and glyphs hold bare pointers, while the result must keep its fonts alive after the
    // Layouter is gone; this finds the owning pointer again, in the run's own faces first.
    std::shared_ptr<const Font> shared(const InstalledFont* font, size_t run) const {
        const StyleFaces& faces = faces_[std::min(run, faces_.size() - 1)];
        for (const Face* candidate :
             std::initializer_list<const Face*>{&faces.primary, &faces.latin, &faces.cjk})
            if (candidate->get() == font) return *candidate;
        for (const StyleFaces& other : faces_)
            for (const Face* candidate :
                 std::initializer_list<const Face*>{&other.primary, &other.latin, &other.cjk})
                if (candidate->get() == font) return *candidate;
        return nullptr;
    }

    // The slant moves a point sideways in proportion to its height: at size 5 the point (0, 1) in
    // ems goes to (1, 5). A face that is italic already is not slanted again.
    Matrix emToShape(const InstalledFont& font, size_t run) const {
        const CharacterStyle& style = styleOf(run);
        const double size = pointSize(style);
        const double slant = style.italic && !font.isItalic() ? kSlant * size : 0;
        return {size, 0, slant, size, 0, 0};
    }

    // Held by reference, so the story has to outlive the Layouter.
    const Story& story_;
    std::vector<StyleFaces> faces_;  // One per style run, and a last one for the default style.
    std::vector<size_t> runOf_;
    TextLayout result_;
    double baseline_ = 0;
    // Descent and gap of the line placed last, kept across paragraphs so that the next one
    // continues below it.
    double previousDescent_ = 0;
    double previousGap_ = 0;
    bool placedAny_ = false;
};

}  // namespace

namespace {

struct GlyphKey {
    const Font* font;
    uint32_t glyph;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& key) const {
        return std::hash<const void*>()(key.font) ^ (std::hash<uint32_t>()(key.glyph) * 0x9E3779B97F4A7C15u);
    }
};

/// A glyph's tight box in ems, measured once for all the texts that show it. The font is held weakly: its
/// address alone could be another font's later.
std::optional<Box> emBox(const std::shared_ptr<const Font>& font, uint32_t glyph) {
    struct Known {
        std::weak_ptr<const Font> font;
        std::optional<Box> box;
    };
    static std::mutex lock;
    static std::unordered_map<GlyphKey, Known, GlyphKeyHash> known;
    const GlyphKey key{font.get(), glyph};
    {
        const std::lock_guard guard(lock);
        // An entry left by a font that is gone locks to null and does not match, so it is measured
        // anew and overwritten.
        if (const auto found = known.find(key); found != known.end() && found->second.font.lock() == font)
            return found->second.box;
    }
    // Measured without the lock, so a slow outline does not hold up other threads. Two may measure
    // the same glyph, with the same result.
    const std::optional<Box> box = font->outline(glyph).bounds();
    const std::lock_guard guard(lock);
    // A full cache is emptied whole. Boxes are returned by value, so none in use is lost.
    if (known.size() >= 65536) known.clear();
    known[key] = {font, box};
    return box;
}

std::optional<Box> glyphBounds(const TextLayout& layout, const Matrix& matrix) {
    std::optional<Box> total;
    for (const GlyphRun& run : layout.runs) {
        for (const PlacedGlyph& placed : run.glyphs) {
            // Applied from left to right: ems to the glyph's size and slant, then to its place in
            // the layout, then by the caller's matrix. A glyph slanted by emToShape does not keep
            // the axes and is measured by its outline.
            const Matrix place = run.emToShape.then(Matrix::translation(placed.origin)).then(matrix);
            // Moved, sized or turned by quarters, a glyph's box is its box in ems mapped.
            if (place.keepsAxes()) {
                if (const std::optional<Box> box = emBox(run.font, placed.glyph))
                    unite(total, place.map(*box));
            } else {
                unite(total, run.font->outline(placed.glyph).bounds(place));
            }
        }
        unite(total, run.decoration.bounds(matrix));
    }
    return total;
}

std::mutex& layoutLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

std::optional<Box> Text::bounds(const Matrix& matrix) const {
    // Turned or slanted, the tight box is not the own one mapped: measure the glyphs again.
    if (!matrix.keepsAxes()) return glyphBounds(layout(), matrix);
    // Has to come before the lock is taken: layout() takes the same lock, and a second attempt by
    // this thread would hang.
    const TextLayout& glyphs = layout();
    std::optional<Box> own;
    {
        const std::lock_guard guard(layoutLock());
        // The outer optional tells whether the box has been measured, the inner one whether there
        // is anything to bound, so a text of blanks is measured once too.
        if (!ownBounds_) ownBounds_ = glyphBounds(glyphs, {});
        own = *ownBounds_;
    }
    if (!own) return std::nullopt;
    return matrix.map(*own);
}

bool Text::operator==(const Text& other) const {
    // Imported glyphs cannot be told from the story.
    return this == &other || (!imported_ && !other.imported_ && story_ == other.story_);
}

namespace {

/// A short story's glyphs and own box, made once for every text that tells it: the marks of a job repeat
/// the same few words on every sheet. Longer stories are rarely told twice and are laid out each time.
struct LaidOut {
    std::shared_ptr<const TextLayout> layout;
    std::optional<Box> own;
};

constexpr size_t kKeptStoryLength = 256;
constexpr size_t kKeptStories = 1024;

// Leaves out the frame, the alignment and the underlines; stories that differ only there share a
// hash, and the full comparison in keptLayout tells them apart.
size_t storyHash(const Story& story) {
    size_t hash = std::hash<std::u32string>()(story.characters);
    const auto mix = [&hash](size_t part) { hash ^= part + 0x9E3779B97F4A7C15u + (hash << 6) + (hash >> 2); };
    for (const StyleRun& run : story.runs) {
        mix(run.length);
        mix(std::hash<std::string>()(run.style.fontName));
        mix(std::hash<double>()(run.style.size));
        mix(run.style.bold * 2 + run.style.italic);
    }
    return hash;
}

std::optional<LaidOut> keptLayout(const Story& story) {
    // The caller then lays out the story itself and leaves its own box unset, to be measured when
    // bounds() first asks.
    if (story.characters.size() > kKeptStoryLength) return std::nullopt;
    // Called under the layout lock only.
    static std::unordered_multimap<size_t, std::pair<Story, LaidOut>> kept;
    const size_t hash = storyHash(story);
    const auto [begin, end] = kept.equal_range(hash);
    for (auto it = begin; it != end; ++it)
        if (it->second.first == story) return it->second.second;
    // Emptying the cache does not harm texts that use its layouts, since they share ownership.
    if (kept.size() >= kKeptStories) kept.clear();
    auto layout = std::make_shared<const TextLayout>(layoutStory(story));
    LaidOut laid{layout, glyphBounds(*layout, {})};
    kept.emplace(hash, std::pair{story, laid});
    return laid;
}

}  // namespace

const TextLayout& Text::layout() const {
    // Painters may ask from several threads; once set, a layout never changes.
    const std::lock_guard guard(layoutLock());
    // The lock is held while the story is laid out, so two threads cannot make the layout twice,
    // and others that ask meanwhile wait. The reference returned lasts as long as the text keeps
    // `layout_`.
    if (!layout_) {
        if (auto laid = keptLayout(story_)) {
            layout_ = std::move(laid->layout);
            // The box was measured along with the kept layout, so bounds() need not do it again.
            ownBounds_ = laid->own;
        } else {
            layout_ = std::make_shared<const TextLayout>(layoutStory(story_));
        }
    }
    return *layout_;
}

TextLayout layoutStory(const Story& story) { return Layouter(story).layout(); }

namespace {

/// A glyph at one size and slant. The font is held weakly: its address alone could be another font's later.
struct OutlineKey {
    const Font* font;
    uint32_t glyph;
    double a, b, c, d;

    bool operator==(const OutlineKey&) const = default;
};

struct OutlineKeyHash {
    size_t operator()(const OutlineKey& key) const {
        size_t hash = GlyphKeyHash()({key.font, key.glyph});
        for (double part : {key.a, key.b, key.c, key.d}) hash = hash * 31 + std::hash<double>()(part);
        return hash;
    }
};

// The path is held weakly as well, so the cache does not keep alive an outline that no shape uses.
struct KnownOutline {
    std::weak_ptr<const Font> font;
    std::weak_ptr<const Path> path;
};

}  // namespace

/// A glyph's outline without the subpaths that draw nothing: a font may give a space a lone point, which a
/// printer that grows fills paints as a dot.
Path drawnOutline(const Font& font, uint32_t glyph) {
    // A copy, so that removing subpaths leaves the outline cached in the font untouched.
    Path outline = font.outline(glyph);
    std::erase_if(outline.subPaths, [](const SubPath& subPath) { return subPath.segments.empty(); });
    return outline;
}

Shared<Path> sharedOutline(const std::shared_ptr<const Font>& font, uint32_t glyph, const Matrix& emToShape) {
    static std::mutex lock;
    static std::unordered_map<OutlineKey, KnownOutline, OutlineKeyHash> known;
    static size_t prunedAt = 0;
    const OutlineKey key{font.get(), glyph, emToShape.a, emToShape.b, emToShape.c, emToShape.d};
    {
        const std::lock_guard guard(lock);
        if (const auto found = known.find(key); found != known.end() && found->second.font.lock() == font)
            if (std::shared_ptr<const Path> path = found->second.path.lock()) return path;
    }
    Matrix shape = emToShape;
    // The outline is made at the origin to match the key; whoever places the glyph adds its
    // position.
    shape.e = shape.f = 0;
    auto made = std::make_shared<const Path>(drawnOutline(*font, glyph).transformed(shape));
    const std::lock_guard guard(lock);
    // A new key gives an entry whose font is null, which fails the test below and is then filled.
    // The second look is needed because the lock was released while the path was made, and it lets
    // both threads share one path.
    KnownOutline& entry = known[key];
    if (entry.font.lock() == font)
        if (std::shared_ptr<const Path> path = entry.path.lock()) return path;  // another thread was first
    entry = {font, made};
    // The glyphs no shape holds any more go now and then, at a cost that the growth pays for.
    if (known.size() > 2 * prunedAt + 1024) {
        std::erase_if(known, [](const auto& each) { return each.second.path.expired(); });
        prunedAt = known.size();
    }
    return made;
}

Path outlineOf(const GlyphRun& run) {
    // With the nonzero rule, glyphs that overlap, or an underline that crosses a descender,
    // normally add up where even-odd filling would cut holes.
    Path path{.fillRule = FillRule::NonZero};
    for (const PlacedGlyph& placed : run.glyphs)
        path.append(drawnOutline(*run.font, placed.glyph)
                        .transformed(run.emToShape.then(Matrix::translation(placed.origin))));
    path.append(run.decoration);
    return path;
}

}  // namespace ovelin::drawing
