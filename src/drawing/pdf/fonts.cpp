#include "drawing/pdf/fonts.h"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "drawing/pdf/fragment.h"
#include "drawing/pdf/import_font.h"
#include "drawing/pdf/output.h"
#include "drawing/text/installed_font.h"
#include "host/error.h"

namespace ovelin::drawing {
namespace {

/// Whether the bytes are a TrueType or OpenType font or a collection of them, by their signature.
bool isSfnt(std::string_view bytes) {
    if (bytes.size() < 12) return false;
    const std::string_view tag(bytes.data(), 4);
    return tag == std::string_view("\0\1\0\0", 4) || tag == "true" || tag == "OTTO" || tag == "ttcf";
}

/// A font's program as the writer reads it. An installed face's is read where its file is mapped: a CJK
/// face runs to tens of megabytes, and copying them cost more than making the subset.
struct ProgramBytes {
    std::string_view bytes;
    int faceIndex = 0;
    std::shared_ptr<const std::string> held;  ///< Keeps a program in memory alive.
};

ProgramBytes programOf(const Font& font) {
    if (const auto* installed = dynamic_cast<const InstalledFont*>(&font))
        return {installed->programBytes(), installed->faceIndex(), nullptr};
    ProgramBytes program;
    if (auto given = font.program(); given && given->bytes)
        program = {*given->bytes, given->faceIndex, given->bytes};
    return program;
}

/// Whether the program keeps its outlines in a CFF table rather than as TrueType glyphs.
bool hasCff(const ProgramBytes& program) {
    hb_blob_t* blob = hb_blob_create(program.bytes.data(), static_cast<unsigned>(program.bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(program.faceIndex));
    hb_blob_destroy(blob);
    hb_blob_t* cffTable = hb_face_reference_table(face, HB_TAG('C', 'F', 'F', ' '));
    const bool cff = hb_blob_get_length(cffTable) > 0;
    hb_blob_destroy(cffTable);
    hb_face_destroy(face);
    return cff;
}

/// The glyphs that the file shows, out of face `faceIndex` of the program, at their own glyph numbers.
std::string subsetOf(const ProgramBytes& program, const std::map<uint32_t, std::u32string>& glyphs) {
    hb_blob_t* blob = hb_blob_create(program.bytes.data(), static_cast<unsigned>(program.bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(program.faceIndex));
    hb_blob_destroy(blob);
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    hb_face_t* made = nullptr;
    if (input) {
        hb_set_t* wanted = hb_subset_input_glyph_set(input);
        hb_set_add(wanted, 0);
        for (const auto& [glyph, characters] : glyphs) hb_set_add(wanted, glyph);
        hb_subset_input_set_flags(
            input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
        made = hb_subset_or_fail(face, input);
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(face);
    if (!made) throw HostError("无法嵌入字体");
    hb_blob_t* result = hb_face_reference_blob(made);
    unsigned length = 0;
    const char* data = hb_blob_get_data(result, &length);
    std::string bytes(data, length);
    hb_blob_destroy(result);
    hb_face_destroy(made);
    if (bytes.empty()) throw HostError("无法嵌入字体");
    return bytes;
}

/// The fonts of a map in the order they were first shown (by the object number each took then), which
/// every run of the same document repeats: the maps order them by where their sources and faces happen to
/// lie in memory.
template <typename Map>
std::vector<typename Map::mapped_type*> inOrderShown(Map& fonts) {
    std::vector<typename Map::mapped_type*> shown;
    shown.reserve(fonts.size());
    for (auto& [key, font] : fonts) shown.push_back(&font);
    std::sort(shown.begin(), shown.end(), [](const auto* a, const auto* b) { return a->number < b->number; });
    return shown;
}

std::string utf16Hex(const std::u32string& characters) { return pdfHexString(utf16BigEndian(characters)); }

std::string glyphHex(uint32_t glyph) {
    const std::string bytes{static_cast<char>(glyph >> 8 & 0xFF), static_cast<char>(glyph & 0xFF)};
    return pdfHexString(bytes);
}

std::string toUnicodeCMap(const std::map<uint32_t, std::u32string>& glyphs) {
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<uint32_t, const std::u32string*>> mapped;
    for (const auto& [glyph, characters] : glyphs)
        if (!characters.empty()) mapped.emplace_back(glyph, &characters);
    for (size_t start = 0; start < mapped.size(); start += 100) {
        const size_t end = std::min(mapped.size(), start + 100);
        cmap += std::to_string(end - start) + " beginbfchar\n";
        for (size_t i = start; i < end; ++i)
            cmap += glyphHex(mapped[i].first) + " " + utf16Hex(*mapped[i].second) + "\n";
        cmap += "endbfchar\n";
    }
    return cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

/// A PostScript name for the font: its name without what a name may not hold, after a subset tag.
std::string baseFontName(const Font& font, const std::map<uint32_t, std::u32string>& glyphs) {
    std::string name;
    for (const char c : font.name()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F && std::string_view("()<>[]{}/%# ").find(c) == std::string_view::npos)
            name += c;
    }
    if (name.empty()) name = "Font";
    size_t hash = std::hash<std::string>{}(font.name());
    for (const auto& [glyph, characters] : glyphs) hash = hash * 31 + glyph;
    std::string tag;
    for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
    return tag + "+" + name;
}

}  // namespace

bool FontWriter::embeds(const Font& font) const {
    auto [it, added] = embeddable_.try_emplace(&font, false);
    if (added) {
        it->second = isSfnt(programOf(font).bytes);
    }
    return it->second;
}

FontWriter::Reused* FontWriter::reusable(const GlyphRun& run) {
    const FontOrigin* origin = originOf(run.font);
    // Glyphs are placed in the text's own space, which a flat matrix has not.
    if (!origin || !origin->source || !(std::abs(run.emToShape.determinant()) > 1e-12)) return nullptr;
    auto [it, added] = reused_.try_emplace({origin->source.get(), origin->object});
    Reused& reused = it->second;
    if (added) {
        reused.font = run.font;
        reused.origin = origin;
        reused.twoBytes = origin->descendant != 0;
        // The first code of each glyph, one that names it before one that it was guessed for; a composite
        // font's CIDs, without a map, are its glyphs.
        std::vector<bool> guessed(origin->glyphs.size());
        for (const uint8_t code : origin->guessed)
            if (code < guessed.size()) guessed[code] = true;
        for (const bool named : {false, true})
            for (size_t code = origin->glyphs.size(); code-- > 0;)
                if (!named || !guessed[code])
                    reused.codes[origin->glyphs[code]] = static_cast<uint32_t>(code);
    }
    const bool identical = reused.twoBytes && reused.origin->glyphs.empty();
    for (const PlacedGlyph& placed : run.glyphs)
        if (identical ? placed.glyph > 0xFFFF : !reused.codes.contains(placed.glyph)) return nullptr;
    return &reused;
}

bool FontWriter::shows(const GlyphRun& run) { return reusable(run) || embeds(*run.font); }

void FontWriter::showReused(Reused& reused, const GlyphRun& run, const Story& story, const Matrix& matrix,
                            PdfOutput& out, Content& content) {
    const FontOrigin& origin = *reused.origin;
    if (!reused.number) {
        if (origin.descendant && !origin.identity) {
            reused.number = out.reserve();
            reused.descendant = out.addImportedObject(origin.source, origin.descendant);
        } else {
            reused.number = out.addImportedObject(origin.source, origin.object);
        }
    }
    // Each line of glyphs on one baseline is one TJ: the reader moves by each code's width as the file
    // gives it, and the numbers between make up the rest, each counted from where the ones before left off
    // so that rounding never adds up. A glyph off the baseline starts a line of its own.
    std::string ops = "BT\n" + content.use(ResourceKind::Font, reused.number) + " 1 Tf\n";
    const bool identical = reused.twoBytes && origin.glyphs.empty();
    const Matrix toText = run.emToShape.inverse();
    const Point first = run.glyphs.empty() ? Point{} : run.glyphs.front().origin;
    ops += matrixArray(run.emToShape.then(Matrix::translation(first)).then(matrix)).substr(1);
    ops.pop_back();
    ops += " Tm\n";
    Point line;         // Where the line starts, in ems from the first glyph.
    double along = 0;   // How far the reader has moved along it.
    std::string shown;  // The TJ array being written.
    const auto endLine = [&] {
        if (!shown.empty()) ops += "[" + shown + "] TJ\n";
        shown.clear();
    };
    for (const PlacedGlyph& placed : run.glyphs) {
        const uint32_t code = identical ? placed.glyph : reused.codes.at(placed.glyph);
        const Point at = toText.mapVector(placed.origin - first);
        // Off the line by more than a two-thousandth of a millimetre: a line of its own.
        const Point off = run.emToShape.mapVector({0, at.y - line.y});
        if (std::hypot(off.x, off.y) > 5e-4) {
            endLine();
            const std::string dx = pdfNumber(at.x - line.x, 6), dy = pdfNumber(at.y - line.y, 6);
            ops += dx + " " + dy + " Td\n";
            line.x += std::stod(dx);
            line.y += std::stod(dy);
            along = 0;
        }
        const double gap = (at.x - line.x - along) * 1000;
        if (std::abs(gap) >= 0.005) {
            const std::string number = pdfNumber(-gap, 2);
            shown += (shown.empty() || shown.back() == '>' ? "" : " ") + number;
            along -= std::stod(number) / 1000;
        }
        const std::string hex =
            reused.twoBytes ? glyphHex(code) : pdfHexString(std::string(1, static_cast<char>(code)));
        // Codes one after another without a number between go in one string.
        if (!shown.empty() && shown.back() == '>')
            shown.insert(shown.size() - 1, hex.substr(1, hex.size() - 2));
        else
            shown += hex;
        along += reused.origin->widthOf(code) / 1000.0;
        if (reused.descendant) {
            std::u32string& characters = reused.shown[code];
            if (characters.empty() && placed.firstCharacter < story.characters.size())
                characters = story.characters.substr(placed.firstCharacter, placed.characterCount);
        }
    }
    endLine();
    content << ops + "ET\n";
}

void FontWriter::show(const GlyphRun& run, const Story& story, const Matrix& matrix, PdfOutput& out,
                      Content& content) {
    if (Reused* reused = reusable(run)) return showReused(*reused, run, story, matrix, out, content);
    Embedded& embedded = fonts_[run.font.get()];
    if (!embedded.font) {
        embedded.font = run.font;
        embedded.number = out.reserve();
    }
    std::string ops = "BT\n" + content.use(ResourceKind::Font, embedded.number) + " 1 Tf\n";
    for (const PlacedGlyph& placed : run.glyphs) {
        if (placed.glyph > 0xFFFF) continue;
        const Matrix place = run.emToShape.then(Matrix::translation(placed.origin)).then(matrix);
        ops += matrixArray(place).substr(1);
        ops.pop_back();
        ops += " Tm " + glyphHex(placed.glyph) + " Tj\n";
        std::u32string& characters = embedded.glyphs[placed.glyph];
        if (characters.empty() && placed.firstCharacter < story.characters.size())
            characters = story.characters.substr(placed.firstCharacter, placed.characterCount);
    }
    content << ops + "ET\n";
}

void FontWriter::finish(PdfOutput& out, bool compress) {
    for (Reused* each : inOrderShown(reused_)) {
        Reused& reused = *each;
        if (!reused.descendant) continue;
        const std::string name = pdfName(baseFontName(*reused.font, reused.shown));
        const int toUnicode = out.addStream("<< >>", toUnicodeCMap(reused.shown));
        out.set(reused.number, "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                                   " /Encoding /Identity-H /DescendantFonts [" +
                                   objectRef(reused.descendant) + "] /ToUnicode " + objectRef(toUnicode) +
                                   " >>");
    }
    for (Embedded* each : inOrderShown(fonts_)) {
        Embedded& embedded = *each;
        const Font& font = *embedded.font;
        const ProgramBytes program = programOf(font);
        const bool cff = hasCff(program);
        const std::string name = pdfName(baseFontName(font, embedded.glyphs));

        std::optional<Box> bounds;
        std::string widths;
        for (const auto& [glyph, characters] : embedded.glyphs) {
            unite(bounds, font.outline(glyph).bounds());
            widths += std::to_string(glyph) + " [" + pdfNumber(font.advance(glyph) * 1000, 1) + "] ";
        }
        const Box box = bounds.value_or(Box{0, -0.2, 1, 1.1});
        const std::string bbox = "[" + pdfNumber(box.x * 1000, 0) + " " + pdfNumber(box.y * 1000, 0) + " " +
                                 pdfNumber(box.right() * 1000, 0) + " " + pdfNumber(box.top() * 1000, 0) +
                                 "]";

        // A large face takes milliseconds to cut down: that is done apart while the rest is written.
        const int subset = out.addStreamMadeApart(
            cff ? "<< /Subtype /OpenType >>" : "<< >>",
            [font = embedded.font, program, glyphs = embedded.glyphs] { return subsetOf(program, glyphs); },
            compress);
        const int descriptor =
            out.add("<< /Type /FontDescriptor /FontName " + name + " /Flags 4 /FontBBox " + bbox +
                    " /ItalicAngle 0 /Ascent " + pdfNumber(box.top() * 1000, 0) + " /Descent " +
                    pdfNumber(box.y * 1000, 0) + " /CapHeight " + pdfNumber(box.top() * 1000, 0) +
                    " /StemV 80 " + (cff ? "/FontFile3 " : "/FontFile2 ") + objectRef(subset) + " >>");
        const int descendant = out.add(
            std::string("<< /Type /Font /Subtype ") + (cff ? "/CIDFontType0" : "/CIDFontType2") +
            " /BaseFont " + name +
            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
            objectRef(descriptor) + " /DW 1000 /W [" + widths + "]" + (cff ? "" : " /CIDToGIDMap /Identity") +
            " >>");
        const int toUnicode = out.addStream("<< >>", toUnicodeCMap(embedded.glyphs));
        out.set(embedded.number, "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                                     " /Encoding /Identity-H /DescendantFonts [" + objectRef(descendant) +
                                     "] /ToUnicode " + objectRef(toUnicode) + " >>");
    }
}

}  // namespace ovelin::drawing
