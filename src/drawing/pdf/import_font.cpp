#include "drawing/pdf/import_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "drawing/pdf/fragment.h"
#include "drawing/pdf/mupdf.h"

namespace ovelin::drawing {
namespace {

/// Collects an outline into a path, mapping nothing: MuPDF gives it in ems already.
struct OutlineWalk {
    Path* path;
    static OutlineWalk& of(void* arg) { return *static_cast<OutlineWalk*>(arg); }
};

const fz_path_walker kOutlineWalker = {
    [](fz_context*, void* arg, float x, float y) {
        OutlineWalk::of(arg).path->moveTo({x, y});
    },
    [](fz_context*, void* arg, float x, float y) {
        Path& path = *OutlineWalk::of(arg).path;
        if (!path.subPaths.empty()) path.subPaths.back().lineTo({x, y});
    },
    [](fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
        Path& path = *OutlineWalk::of(arg).path;
        if (!path.subPaths.empty()) path.subPaths.back().curveTo({x1, y1}, {x2, y2}, {x3, y3});
    },
    [](fz_context*, void* arg) {
        Path& path = *OutlineWalk::of(arg).path;
        if (!path.subPaths.empty()) path.subPaths.back().close();
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

bool isType1(const unsigned char* data, size_t size) {
    return (size >= 2 && data[0] == '%' && data[1] == '!') ||
           (size >= 2 && data[0] == 0x80 && data[1] == 0x01);
}

/// Whether two of MuPDF's fonts draw alike: the same program, name, styles and widths. Threads that read
/// one file at once each open it, so one font of the file comes to them as several of MuPDF's.
bool drawAlike(fz_font* a, fz_font* b) {
    if (!a->buffer || !b->buffer || a->t3procs || b->t3procs) return false;
    if (a->buffer->len != b->buffer->len ||
        std::memcmp(a->buffer->data, b->buffer->data, a->buffer->len) != 0)
        return false;
    if (std::strcmp(a->name, b->name) != 0 || std::memcmp(&a->flags, &b->flags, sizeof a->flags) != 0)
        return false;
    if (a->width_default != b->width_default || a->width_count != b->width_count) return false;
    return a->width_count == 0 || std::memcmp(a->width_table, b->width_table,
                                              sizeof(short) * static_cast<size_t>(a->width_count)) == 0;
}

/// How many fonts stay alive after their last text went: more than a book uses, few enough to cost little.
constexpr size_t kRecentFonts = 64;

std::mutex& fontsLock() {
    static std::mutex lock;
    return lock;
}

/// The fonts of this thread's private context, as `of` keeps them for the shared ones; let go of before
/// that context goes.
struct PrivateFonts {
    std::map<fz_font*, std::weak_ptr<const ImportedFont>> known;
    std::deque<std::shared_ptr<const ImportedFont>> recent;
};
thread_local PrivateFonts* privateFonts = nullptr;

}  // namespace

std::string withoutSubsetTag(const std::string& name) {
    if (name.size() > 7 && name[6] == '+' &&
        std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
        return name.substr(7);
    return name;
}

std::shared_ptr<const ImportedFont> ImportedFont::of(fz_font* font) {
    // MuPDF's fonts stay alive while ours does, its own and those it stands for, so a live entry cannot
    // stand for another font. The fonts used last stay alive although no text holds them: pages that are
    // let go once looked at and read again, or read one after another, find their fonts and glyph outlines
    // ready. Never destroyed: at exit MuPDF may be gone before them.
    static auto& shared = *new PrivateFonts;
    const bool own = privateMupdf() != nullptr;
    if (own && !privateFonts) {
        privateFonts = new PrivateFonts;
        atPrivateMupdfEnd([] { delete std::exchange(privateFonts, nullptr); });
    }
    auto& known = own ? privateFonts->known : shared.known;
    auto& recent = own ? privateFonts->recent : shared.recent;
    // Only this thread reaches its private fonts.
    std::unique_lock guard(fontsLock(), std::defer_lock);
    if (!own) guard.lock();
    const auto keep = [&recent](std::shared_ptr<const ImportedFont> used) {
        if (std::find(recent.begin(), recent.end(), used) != recent.end()) return used;
        recent.push_back(used);
        if (recent.size() > kRecentFonts) recent.pop_front();
        return used;
    };
    if (auto existing = known[font].lock()) return keep(std::move(existing));
    std::erase_if(known, [](const auto& entry) { return entry.second.expired(); });
    for (const auto& [other, entry] : known) {
        auto alike = entry.lock();
        if (!alike || alike->font_ != other || !drawAlike(other, font)) continue;
        withMupdf({}, [&](fz_context* context) { fz_keep_font(context, font); });
        alike->aliases_.push_back(font);
        known[font] = alike;
        return keep(std::move(alike));
    }
    std::shared_ptr<const ImportedFont> made(new ImportedFont(font));
    known[font] = made;
    return keep(std::move(made));
}

ImportedFont::ImportedFont(fz_font* font) : font_(font), own_(privateMupdf()) {
    const char* name = nullptr;
    const unsigned char* data = nullptr;
    size_t size = 0;
    withMupdf("无法读取字体", [&](fz_context* context) {
        fz_keep_font(context, font);
        // MuPDF keeps 31 bytes of a name; an embedded face has all of it.
        name = fz_font_name(context, font);
        auto* face = static_cast<FT_Face>(fz_font_ft_face(context, font));
        const char* full = face ? FT_Get_Postscript_Name(face) : nullptr;
        if (name && full && std::strlen(name) == sizeof(font->name) - 1 &&
            std::strncmp(full, name, sizeof(font->name) - 1) == 0)
            name = full;
        bold_ = fz_font_is_bold(context, font);
        italic_ = fz_font_is_italic(context, font);
        unsigned char* storage = nullptr;
        if (font->buffer) size = fz_buffer_storage(context, font->buffer, &storage);
        data = storage;
    });
    name_ = withoutSubsetTag(name ? name : "");
    if (data && size && !isType1(data, size))
        program_ =
            FontProgram{std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size), 0};
}

ImportedFont::~ImportedFont() {
    try {
        requireMupdfContext(own_, "font");
        withMupdf({}, [this](fz_context* context) {
            fz_drop_font(context, font_);
            for (fz_font* alias : aliases_) fz_drop_font(context, alias);
        });
    } catch (...) {
        // A font that cannot be let go of is only a leak.
    }
}

// --- Where a page's fonts are defined ----------------------------------------------------------------

namespace {

/// Forms within forms and fonts within Type 3 glyphs are followed this deep.
constexpr int kDeepestResources = 16;

/// What a text's reference to its font holds besides the font, in place of a deleter: the font itself
/// lives as long as the reference does, and the reference finds where its file defines it.
struct HeldWithOrigin {
    std::shared_ptr<const Font> font;
    std::shared_ptr<const FontOrigin> origin;
    void operator()(const Font*) const noexcept {}
};

/// Gives each code of a simple font the glyph that its encoding names, in MuPDF's own table, which the
/// interpreter then shows; and gives the codes whose glyph the encoding does not name. MuPDF finds a glyph by
/// other means for a code that a named base encoding leaves out (MacRoman's B3), or whose name the program
/// lacks, so that one glyph stood for several codes, while readers that go by the names, Ghostscript among
/// them, show the missing glyph there: such a code now shows it too. A name the program lacks that stands for
/// a character the program maps keeps MuPDF's glyph, as those readers take it, but is still not the code a
/// glyph is written in. Only a program that names its glyphs and is not TrueType (whose codes go through its
/// cmap) is judged, and only the codes that the encoding names or a named base encoding leaves out: the
/// others are the program's own encoding's. May jump.
std::vector<uint8_t> nameGlyphs(fz_context* context, pdf_font_desc* font, pdf_obj* dictionary) {
    std::vector<uint8_t> guessed;
    guessed.reserve(256);
    if (!font->font || font->font->t3procs || !font->cid_to_gid || font->cid_to_gid_len < 256) return guessed;
    const char* names[256] = {};
    pdf_obj* encoding = pdf_dict_get(context, dictionary, PDF_NAME(Encoding));
    pdf_obj* base =
        pdf_is_dict(context, encoding) ? pdf_dict_get(context, encoding, PDF_NAME(BaseEncoding)) : encoding;
    const char* baseName = pdf_is_name(context, base) ? pdf_to_name(context, base) : "";
    bool named = false;  // Whether the encoding names every code, leaving none to the program's own.
    for (const char* known : {"StandardEncoding", "MacRomanEncoding", "MacExpertEncoding", "WinAnsiEncoding"})
        if (std::strcmp(baseName, known) == 0) {
            pdf_load_encoding(names, baseName);
            named = true;
        }
    pdf_obj* differences = pdf_dict_get(context, encoding, PDF_NAME(Differences));
    for (int i = 0, code = 0, n = pdf_array_len(context, differences); i < n; ++i) {
        pdf_obj* item = pdf_array_get(context, differences, i);
        if (pdf_is_int(context, item))
            code = pdf_to_int(context, item);
        else if (pdf_is_name(context, item) && code >= 0 && code < 256)
            names[code++] = pdf_to_name(context, item);
    }
    auto* face = static_cast<FT_Face>(fz_font_ft_face(context, font->font));
    if (!face) return guessed;
    // MuPDF's own FreeType calls hold this lock; its fz_lock is a debugging wrapper where NDEBUG is unset.
    context->locks.lock(context->locks.user, FZ_LOCK_FREETYPE);
    const char* format = FT_Get_Font_Format(face);
    // Characters are looked up in the program's Unicode map, whichever map MuPDF chose for the face.
    FT_CharMap chosen = face->charmap;
    bool unicode = false;
    for (int i = 0; i < face->num_charmaps && !unicode; ++i)
        unicode = face->charmaps[i]->encoding == FT_ENCODING_UNICODE &&
                  FT_Set_Charmap(face, face->charmaps[i]) == 0;
    if (FT_HAS_GLYPH_NAMES(face) && format && std::strcmp(format, "TrueType") != 0) {
        for (int code = 0; code < 256; ++code) {
            // A code that a named encoding leaves out names no glyph.
            if (!names[code] && !named) continue;
            const FT_UInt glyph =
                names[code] ? FT_Get_Name_Index(face, const_cast<FT_String*>(names[code])) : 0;
            unsigned short& shown = font->cid_to_gid[code];
            if (glyph != 0) {
                if (glyph <= 0xFFFF) shown = static_cast<unsigned short>(glyph);
                continue;
            }
            const int character = names[code] ? fz_unicode_from_glyph_name(names[code]) : 0;
            if (character <= 0 || !unicode || FT_Get_Char_Index(face, static_cast<FT_ULong>(character)) == 0)
                shown = 0;
            guessed.push_back(static_cast<uint8_t>(code));
        }
    }
    face->charmap = chosen;
    context->locks.unlock(context->locks.user, FZ_LOCK_FREETYPE);
    return guessed;
}

}  // namespace

void PageFonts::find(fz_context* context, pdf_obj* resources) {
    if (searched_) return;
    searched_ = true;
    walk(context, resources, 0);
}

void PageFonts::walk(fz_context* context, pdf_obj* resources, int depth) {
    if (!pdf_is_dict(context, resources) || depth > kDeepestResources) return;
    // A resource dictionary reached twice, as shared ones and cycles are, is walked once.
    if (std::find(walked_.begin(), walked_.end(), resources) != walked_.end()) return;
    try {
        walked_.push_back(resources);
    } catch (...) {
        return;
    }
    auto* document = static_cast<pdf_document*>(source_->document());
    pdf_obj* fonts = pdf_dict_get(context, resources, PDF_NAME(Font));
    for (int i = 0, n = pdf_dict_len(context, fonts); i < n; ++i) {
        pdf_obj* dictionary = pdf_dict_get_val(context, fonts, i);
        if (!pdf_is_dict(context, dictionary)) continue;
        pdf_font_desc* font = nullptr;
        fz_var(font);
        fz_try(context) { font = pdf_load_font(context, document, resources, dictionary); }
        fz_catch(context) {
            // The interpreter meets the same damage and says so, if the font is used at all.
            font = nullptr;
        }
        if (font) note(context, font, dictionary);
        if (pdf_name_eq(context, pdf_dict_get(context, dictionary, PDF_NAME(Subtype)), PDF_NAME(Type3)))
            walk(context, pdf_dict_get(context, dictionary, PDF_NAME(Resources)), depth + 1);
    }
    for (pdf_obj* kind : {PDF_NAME(XObject), PDF_NAME(Pattern)}) {
        pdf_obj* named = pdf_dict_get(context, resources, kind);
        for (int i = 0, n = pdf_dict_len(context, named); i < n; ++i)
            walk(context, pdf_dict_get(context, pdf_dict_get_val(context, named, i), PDF_NAME(Resources)),
                 depth + 1);
    }
}

void PageFonts::note(fz_context* context, void* loaded, pdf_obj* dictionary) noexcept {
    auto* font = static_cast<pdf_font_desc*>(loaded);
    try {
        kept_.push_back(font);
    } catch (...) {
        pdf_drop_font(context, font);
        return;
    }
    if (!font->font || origins_.contains(font->font)) return;
    const bool composite =
        pdf_name_eq(context, pdf_dict_get(context, dictionary, PDF_NAME(Subtype)), PDF_NAME(Type0));
    std::vector<uint8_t> guessed;
    try {
        if (!composite) guessed = nameGlyphs(context, font, dictionary);
    } catch (...) {
        return;
    }
    if (!pdf_is_indirect(context, dictionary)) return;
    try {
        // Every page of a book that uses the font shares one origin: the tables are the font's, not the
        // page's.
        static std::mutex lock;
        static std::map<std::pair<const PdfSource*, int>, std::weak_ptr<const FontOrigin>> known;
        const std::pair<const PdfSource*, int> key{source_.get(), pdf_to_num(context, dictionary)};
        {
            const std::lock_guard guard(lock);
            if (auto shared = known[key].lock()) {
                origins_[font->font] = std::move(shared);
                return;
            }
        }
        auto origin = std::make_shared<FontOrigin>();
        origin->source = source_;
        origin->object = pdf_to_num(context, dictionary);
        if (composite) {
            pdf_obj* descendant =
                pdf_array_get(context, pdf_dict_get(context, dictionary, PDF_NAME(DescendantFonts)), 0);
            if (!pdf_is_indirect(context, descendant) || !pdf_is_dict(context, descendant)) return;
            origin->descendant = pdf_to_num(context, descendant);
            origin->identity = pdf_name_eq(context, pdf_dict_get(context, dictionary, PDF_NAME(Encoding)),
                                           PDF_NAME(Identity_H));
            // CIDs are glyphs unless a map says otherwise.
            size_t cids = 0;
            if (font->to_ttf_cmap)
                cids = 0x10000;
            else if (font->cid_to_gid)
                cids = std::min<size_t>(font->cid_to_gid_len, 0x10000);
            origin->glyphs.resize(cids);
            for (size_t cid = 0; cid < cids; ++cid)
                origin->glyphs[cid] =
                    static_cast<uint16_t>(pdf_font_cid_to_gid(context, font, static_cast<int>(cid)));
        } else {
            origin->glyphs.resize(256);
            for (int code = 0; code < 256; ++code)
                origin->glyphs[code] = static_cast<uint16_t>(pdf_font_cid_to_gid(context, font, code));
            origin->guessed = std::move(guessed);
        }
        for (int i = 0; i < font->hmtx_len; ++i)
            origin->widths.push_back({font->hmtx[i].lo, font->hmtx[i].hi, font->hmtx[i].w});
        origin->otherWidth = font->dhmtx.w;
        const std::lock_guard guard(lock);
        std::erase_if(known, [](const auto& entry) { return entry.second.expired(); });
        if (auto shared = known[key].lock()) {
            origins_[font->font] = std::move(shared);
            return;
        }
        known[key] = origin;
        origins_[font->font] = std::move(origin);
    } catch (...) {
        // Without its origin the font's text is written from its glyphs.
    }
}

int FontOrigin::widthOf(uint32_t code) const {
    // The runs are in order of their first codes; this is MuPDF's own search, so that where runs overlap
    // the width is the one that placed the glyphs.
    int low = 0, high = static_cast<int>(widths.size()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (code < widths[middle].first)
            high = middle - 1;
        else if (code > widths[middle].last)
            low = middle + 1;
        else
            return widths[middle].width;
    }
    return otherWidth;
}

std::shared_ptr<const Font> PageFonts::fontOf(fz_font* mupdf, std::shared_ptr<const ImportedFont> font) {
    const auto origin = origins_.find(mupdf);
    if (origin == origins_.end()) return font;
    std::shared_ptr<const Font>& held = held_[mupdf];
    if (!held || held.get() != font.get()) held = withOrigin(std::move(font), origin->second);
    return held;
}

bool definesFont(const PdfSource& source, int object, bool composite) {
    bool font = false;
    try {
        withMupdf({}, [&](fz_context* context) {
            auto* document = static_cast<pdf_document*>(source.document());
            if (object <= 0 || object >= pdf_xref_len(context, document)) return;
            pdf_obj* reference = pdf_new_indirect(context, document, object, 0);
            pdf_obj* dictionary = pdf_resolve_indirect(context, reference);
            pdf_obj* subtype = pdf_dict_get(context, dictionary, PDF_NAME(Subtype));
            font = pdf_name_eq(context, pdf_dict_get(context, dictionary, PDF_NAME(Type)), PDF_NAME(Font)) &&
                   pdf_is_name(context, subtype) &&
                   (composite == pdf_name_eq(context, subtype, PDF_NAME(Type0)) ||
                    (composite && pdf_name_eq(context, subtype, PDF_NAME(CIDFontType0))) ||
                    (composite && pdf_name_eq(context, subtype, PDF_NAME(CIDFontType2))));
            pdf_drop_obj(context, reference);
        });
    } catch (...) {
        return false;
    }
    return font;
}

std::shared_ptr<const Font> withOrigin(std::shared_ptr<const Font> font,
                                       std::shared_ptr<const FontOrigin> origin) {
    const Font* raw = font.get();
    return std::shared_ptr<const Font>(raw, HeldWithOrigin{std::move(font), std::move(origin)});
}

const FontOrigin* originOf(const std::shared_ptr<const Font>& font) {
    const auto* held = std::get_deleter<HeldWithOrigin>(font);
    return held ? held->origin.get() : nullptr;
}

void PageFonts::release(fz_context* context) {
    for (void* font : kept_) pdf_drop_font(context, static_cast<pdf_font_desc*>(font));
    kept_.clear();
}

const Path& ImportedFont::outline(uint32_t glyph) const {
    const std::lock_guard guard(glyphsLock_);
    if (auto found = outlines_.find(glyph); found != outlines_.end()) return found->second;
    Path& path = outlines_[glyph];
    path.fillRule = FillRule::NonZero;
    OutlineWalk walk{&path};
    requireMupdfContext(own_, "font");
    try {
        withMupdf("无法读取字形", [&](fz_context* context) {
            fz_path* outline = fz_outline_glyph(context, font_, static_cast<int>(glyph), fz_identity);
            if (!outline) return;
            fz_try(context) { fz_walk_path(context, outline, &kOutlineWalker, &walk); }
            fz_always(context) { fz_drop_path(context, outline); }
            fz_catch(context) { fz_rethrow(context); }
        });
    } catch (...) {
        // A damaged glyph draws as nothing rather than stopping the page.
        path.subPaths.clear();
    }
    return path;
}

double ImportedFont::advance(uint32_t glyph) const {
    const std::lock_guard guard(glyphsLock_);
    if (auto found = advances_.find(glyph); found != advances_.end()) return found->second;
    float width = 0;
    requireMupdfContext(own_, "font");
    try {
        withMupdf("无法读取字形", [&](fz_context* context) {
            width = fz_advance_glyph(context, font_, static_cast<int>(glyph), 0);
        });
    } catch (...) {
        width = 0;
    }
    return advances_[glyph] = width;
}

}  // namespace ovelin::drawing
