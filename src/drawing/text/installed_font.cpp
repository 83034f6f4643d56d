/*
 * Finds installed fonts through Fontconfig, opens them with FreeType and HarfBuzz, and hands out
 * faces shared by the whole process. A search goes from the public finders through findCached and
 * matchFont to loadFace, which maps the file and constructs the face; static maps keep the
 * answers, the faces and the files. FreeType gives names, metrics and outlines from the same bytes
 * that HarfBuzz shapes with, so those bytes must outlive both. Measures are divided by the units
 * per em on the way out. Opening, closing and loading glyphs take FreeType's one lock, while
 * shaping uses an immutable font without it.
 */
#include "drawing/text/installed_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>

#include <cctype>
#include <map>
#include <mutex>
#include <system_error>
#include <tuple>
#include <unordered_map>

namespace ovelin::drawing {

namespace {

// FreeType faces are not safe to share between threads; one lock serves them all, since outlines are
// read once per glyph and then kept.
std::mutex& freeTypeLock() {
    static std::mutex lock;
    return lock;
}

// Made on the first call and not released. A failed start leaves null, which the constructor of
// InstalledFont tests before it opens a face.
FT_Library freeType() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        FT_Init_FreeType(&made);
        return made;
    }();
    return library;
}

std::string lowered(std::string_view text) {
    std::string result(text);
    // std::tolower is undefined for negative values other than EOF, and the bytes of a non-ASCII
    // name are negative where char is signed, hence the cast.
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

}  // namespace

/// A CJK face runs to tens of megabytes, of which text uses a few glyphs: the file is mapped, so that
/// opening it reads no more than the tables and glyphs that are used.
class InstalledFont::File {
public:
    /// Null when the file cannot be read.
    static std::shared_ptr<const File> map(const std::string& path) {
        // The plain form of this call answers a failure with an empty blob; this one returns null,
        // which the test below relies on.
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
        if (!blob) return nullptr;
        return std::make_shared<const File>(blob, nullptr);
    }

    static std::shared_ptr<const File> hold(std::shared_ptr<const std::string> bytes) {
        // The blob only points at the characters and has no destroy callback, so the File has to
        // keep the string as well. Moving the shared pointer afterwards leaves the characters
        // where they are.
        hb_blob_t* blob = hb_blob_create(bytes->data(), static_cast<unsigned>(bytes->size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        return std::make_shared<const File>(blob, std::move(bytes));
    }

    // Takes over one reference to the blob, which the destructor gives back; a copied File would
    // give it back twice.
    File(hb_blob_t* blob, std::shared_ptr<const std::string> bytes) : blob_(blob), bytes_(std::move(bytes)) {}
    ~File() { hb_blob_destroy(blob_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    hb_blob_t* blob() const { return blob_; }
    std::string_view data() const {
        unsigned length = 0;
        const char* data = hb_blob_get_data(blob_, &length);
        return {data, length};
    }
    /// The whole file as a string, copied once, on the first call.
    std::shared_ptr<const std::string> bytes() const {
        // A held file has its string already and returns it uncopied. For a mapped one, threads
        // that arrive together wait while one of them copies, and `bytes_` does not change after
        // that.
        std::call_once(copied_, [this] {
            if (!bytes_) bytes_ = std::make_shared<const std::string>(data());
        });
        return bytes_;
    }

private:
    hb_blob_t* blob_;
    mutable std::once_flag copied_;
    mutable std::shared_ptr<const std::string> bytes_;
};

namespace {

// The faces made so far, by file, face index and emboldening: each file is mapped and parsed only once.
std::shared_ptr<const InstalledFont> loadFace(const std::string& path, int index, bool emboldened = false) {
    // FreeType's lock and library come first, so that they outlast the faces at exit.
    static const bool freeTypeFirst = (freeTypeLock(), freeType(), true);
    (void)freeTypeFirst;
    static std::mutex lock;
    static std::map<std::tuple<std::string, int, bool>, std::shared_ptr<const InstalledFont>> loaded;
    static std::map<std::string, std::shared_ptr<const InstalledFont::File>> files;
    const std::lock_guard guard(lock);
    // A new key gets a null entry here. A failure below leaves it null, so the next call tries
    // again; it is findCached that remembers a failed search.
    auto& face = loaded[{path, index, emboldened}];
    if (!face) {
        // Keyed by path alone, so the faces of one collection, and a face and its emboldened
        // variant, share a mapping.
        auto& file = files[path];
        if (!file) file = InstalledFont::File::map(path);
        if (!file) {
            files.erase(path);
            return nullptr;
        }
        try {
            face = std::make_shared<const InstalledFont>(file, index, emboldened, path);
        } catch (const std::runtime_error&) {
            return nullptr;
        }
    }
    return face;
}

// What FreeType's own emboldening adds to a stroke, in ems.
constexpr double kEmboldening = 1.0 / 24;

// What Fontconfig offers for a request. `sameFamily` tells a face that carries the wanted name
// from a substitute; findCached decides whether a substitute will do.
struct Match {
    std::string path;
    int index = 0;
    bool sameFamily = false;
};

std::optional<Match> matchFont(const std::string& family, bool bold, bool italic) {
    static std::mutex lock;
    const std::lock_guard guard(lock);
    // The configuration that the window's text uses too: reading a second one took as long as the first.
    static FcConfig* config = FcConfigReference(nullptr);
    if (!config) return std::nullopt;

    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // FcFontMatch expects a pattern completed by the configuration's rules and then by the
    // defaults, so both calls come before it.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return std::nullopt;

    Match match;
    // Strings read from `found` belong to it: the path is copied and the names are compared before
    // the pattern is destroyed.
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
        match.path = reinterpret_cast<char*>(file);
    FcPatternGetInteger(found, FC_INDEX, 0, &match.index);
    // Fontconfig always offers something; only a face that carries the name counts as that font.
    const std::string wanted = lowered(family);
    FcChar8* name = nullptr;
    // A face may list several family names, so they are tried in turn, and then the full names: a
    // request for "Foo Bold" is met by a face of family "Foo" whose full name is "Foo Bold".
    for (int i = 0; !match.sameFamily && FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        match.sameFamily = lowered(reinterpret_cast<char*>(name)) == wanted;
    for (int i = 0; !match.sameFamily && FcPatternGetString(found, FC_FULLNAME, i, &name) == FcResultMatch;
         ++i)
        match.sameFamily = lowered(reinterpret_cast<char*>(name)) == wanted;
    FcPatternDestroy(found);
    if (match.path.empty()) return std::nullopt;
    return match;
}

}  // namespace

// FcInit does nothing when the default configuration is loaded already. matchFont later takes a
// reference to that same configuration.
void readFontConfiguration() { FcInit(); }

std::thread readFontConfigurationAside() {
    try {
        return std::thread(readFontConfiguration);
    } catch (const std::system_error&) {
        readFontConfiguration();
        return {};
    }
}

namespace {

// Null answers are kept too, so a missing family is not searched for again under the same key, and
// a font installed meanwhile goes unnoticed there. `anyFamily` is part of the key because one name
// can give null when the family must match and a substitute when it need not.
std::shared_ptr<const InstalledFont> findCached(const std::string& family, bool bold, bool italic,
                                                bool anyFamily) {
    static std::mutex lock;
    static std::map<std::tuple<std::string, bool, bool, bool>, std::shared_ptr<const InstalledFont>> known;
    {
        const std::lock_guard guard(lock);
        if (const auto it = known.find({family, bold, italic, anyFamily}); it != known.end())
            return it->second;
    }
    // The lock is not held during the search, so known answers stay quick to reach. Two threads
    // may search for the same key at once; loadFace gives both the same face, so it does not
    // matter which stores it last.
    std::shared_ptr<const InstalledFont> face;
    if (const auto match = matchFont(family, bold, italic); match && (match->sameFamily || anyFamily))
        face = loadFace(match->path, match->index);
    const std::lock_guard guard(lock);
    known[{family, bold, italic, anyFamily}] = face;
    return face;
}

// Turns FreeType's outline callbacks into a Path in ems. `user` carries the builder through the C
// interface, and the callbacks return 0 because any other value stops the decomposition.
struct OutlineBuilder {
    Path path{.fillRule = FillRule::NonZero};
    double scale = 1;
    // Where the previous segment ended, which conicTo needs: FreeType passes only the control
    // point and the new end.
    Point last;

    Point at(const FT_Vector* v) const { return {v->x * scale, v->y * scale}; }
    SubPath& current() { return path.subPaths.back(); }

    static OutlineBuilder& of(void* user) { return *static_cast<OutlineBuilder*>(user); }
    static int moveTo(const FT_Vector* to, void* user) {
        auto& self = of(user);
        // FreeType does not announce the end of a contour, so the start of the next one closes it;
        // outline() closes the last.
        if (!self.path.subPaths.empty()) self.current().close();
        self.last = self.at(to);
        self.path.moveTo(self.last);
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user) {
        auto& self = of(user);
        self.last = self.at(to);
        self.current().lineTo(self.last);
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto& self = of(user);
        const Point c = self.at(control), end = self.at(to);
        // A quadratic curve is the cubic whose control points lie two thirds of the way from each
        // end to its one control point. From (0, 0) by (0.3, 0.6) to (0.6, 0), they are (0.2, 0.4)
        // and (0.4, 0.4).
        self.current().curveTo(self.last + (c - self.last) * (2.0 / 3), end + (c - end) * (2.0 / 3), end);
        self.last = end;
        return 0;
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto& self = of(user);
        self.last = self.at(to);
        self.current().curveTo(self.at(c1), self.at(c2), self.last);
        return 0;
    }
};

}  // namespace

// `lock` guards `outlines` alone. The glyph slot inside `face` is overwritten by each load and is
// guarded by FreeType's lock instead.
struct InstalledFont::Faces {
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;
    double unitsPerEm = 1000;
    mutable std::mutex lock;
    mutable std::unordered_map<uint32_t, Path> outlines;  // Nodes stay put, so references last.
};

InstalledFont::InstalledFont(std::shared_ptr<const std::string> bytes, int faceIndex, bool emboldened,
                             std::string path)
    : InstalledFont(File::hold(std::move(bytes)), faceIndex, emboldened, std::move(path)) {}

// Throws std::runtime_error when FreeType cannot open the bytes. The destructor does not run then,
// but neither face nor shaper exists yet, so nothing is left to release.
InstalledFont::InstalledFont(std::shared_ptr<const File> file, int faceIndex, bool emboldened,
                             std::string path)
    : file_(std::move(file)),
      faceIndex_(faceIndex),
      emboldened_(emboldened),
      extraAdvance_(emboldened ? kEmboldening : 0),
      path_(std::move(path)),
      faces_(std::make_unique<Faces>()) {
    {
        const std::lock_guard guard(freeTypeLock());
        // FreeType reads from this memory for as long as the face lives and makes no copy, which
        // is why `file_` must stay until FT_Done_Face.
        if (!freeType() ||
            FT_New_Memory_Face(freeType(), reinterpret_cast<const FT_Byte*>(file_->data().data()),
                               static_cast<FT_Long>(file_->data().size()), faceIndex_, &faces_->face) != 0)
            throw std::runtime_error("unreadable font");
    }
    FT_Face face = faces_->face;
    // A face without outlines may give 0 here; 1000 keeps the divisions by it finite.
    faces_->unitsPerEm = face->units_per_EM ? face->units_per_EM : 1000;
    family_ = face->family_name ? face->family_name : "";
    bold_ = emboldened_ || (face->style_flags & FT_STYLE_FLAG_BOLD);
    italic_ = face->style_flags & FT_STYLE_FLAG_ITALIC;

    const double em = faces_->unitsPerEm;
    if (FT_IS_SCALABLE(face)) {
        metrics_.ascender = face->ascender / em;
        metrics_.descender = face->descender / em;
        // `height` runs from baseline to baseline, so the gap is what ascender and descender leave
        // of it: 1200 - 900 - 200 is 100 units, or 0.1 em at 1000 units. A smaller height gives 0,
        // not a negative gap.
        metrics_.lineGap = std::max(0.0, (face->height - face->ascender + face->descender) / em);
        if (face->underline_thickness > 0) {
            metrics_.underlinePosition = face->underline_position / em;
            metrics_.underlineThickness = face->underline_thickness / em;
        }
    }
    // FreeType sets the version to 0xFFFF when the font has no OS/2 table. A weight of 600 or more
    // counts as bold even without the style flag, so facesFor does not embolden such a face.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF) {
        bold_ = bold_ || os2->usWeightClass >= 600;
    }

    // The shaper face refers to the blob and the font refers to the shaper face, so destroying our
    // reference below leaves both alive until hb_font_destroy.
    hb_face_t* shaperFace = hb_face_create(file_->blob(), static_cast<unsigned>(faceIndex_));
    faces_->shaper = hb_font_create(shaperFace);
    hb_face_destroy(shaperFace);
    hb_ot_font_set_funcs(faces_->shaper);
    const int units = static_cast<int>(faces_->unitsPerEm);
    // With the scale set to the units per em, HarfBuzz answers in font units: 1024 of 2048 is 0.5
    // em. The scale has to be set before the font becomes immutable, which in turn lets threads
    // shape with it at once.
    hb_font_set_scale(faces_->shaper, units, units);
    hb_font_make_immutable(faces_->shaper);
}

InstalledFont::~InstalledFont() {
    // Both libraries still point into the file's bytes; `file_` is released only after this body
    // has run.
    hb_font_destroy(faces_->shaper);
    const std::lock_guard guard(freeTypeLock());
    FT_Done_Face(faces_->face);
}

// Looks in the cache, builds the path under FreeType's lock, then stores it; the two locks are not
// held together. A glyph that fails to load, or has no outline, is stored as an empty path and not
// tried again.
const Path& InstalledFont::outline(uint32_t glyph) const {
    {
        const std::lock_guard guard(faces_->lock);
        if (const auto it = faces_->outlines.find(glyph); it != faces_->outlines.end()) return it->second;
    }
    OutlineBuilder builder{.scale = 1 / faces_->unitsPerEm};
    {
        const std::lock_guard guard(freeTypeLock());
        // Unscaled, the points come in font units, which the builder's scale turns into ems.
        if (FT_Load_Glyph(faces_->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ==
                0 &&
            faces_->face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            // The strength is in font units and loses its fraction: 2048 / 24 gives 85. It changes
            // the outline in the glyph slot, which the next load replaces, so the face itself
            // stays as it was.
            if (emboldened_)
                FT_Outline_Embolden(&faces_->face->glyph->outline,
                                    static_cast<FT_Pos>(kEmboldening * faces_->unitsPerEm));
            static const FT_Outline_Funcs funcs{&OutlineBuilder::moveTo,
                                                &OutlineBuilder::lineTo,
                                                &OutlineBuilder::conicTo,
                                                &OutlineBuilder::cubicTo,
                                                0,
                                                0};
            FT_Outline_Decompose(&faces_->face->glyph->outline, &funcs, &builder);
            if (!builder.path.subPaths.empty()) builder.current().close();
        }
    }
    const std::lock_guard guard(faces_->lock);
    // If another thread stored the glyph meanwhile, its path is kept and this one dropped, so
    // references handed out earlier stay valid.
    return faces_->outlines.try_emplace(glyph, std::move(builder.path)).first->second;
}

double InstalledFont::advance(uint32_t glyph) const {
    const double advance = hb_font_get_glyph_h_advance(faces_->shaper, glyph) / faces_->unitsPerEm;
    // Glyphs without an advance, such as combining marks, keep it at 0; otherwise they would push
    // the text apart. An advance of 0.5 becomes about 0.542 in an emboldened face.
    return advance > 0 ? advance + extraAdvance_ : advance;
}

std::string_view InstalledFont::programBytes() const {
    return emboldened_ ? std::string_view() : file_->data();
}

std::optional<FontProgram> InstalledFont::program() const {
    if (emboldened_) return std::nullopt;
    return FontProgram{file_->bytes(), faceIndex_};
}

std::shared_ptr<const InstalledFont> InstalledFont::emboldened() const {
    if (emboldened_ || path_.empty()) return nullptr;
    // The heavier variant is a face of its own in loadFace's map, because its outlines differ, but
    // it shares the mapped file.
    return loadFace(path_, faceIndex_, true);
}

uint32_t InstalledFont::glyphFor(char32_t character) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(faces_->shaper, character, &glyph) ? glyph : 0;
}

std::vector<ShapedGlyph> InstalledFont::shape(std::u32string_view context, size_t start,
                                              size_t length) const {
    // HarfBuzz is given the whole context and told which part to shape, so letters at the edges
    // can take the form that their neighbours ask for. Clusters therefore count from the start of
    // `context`, not from `start`.
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(context.data()),
                        static_cast<int>(context.size()), static_cast<unsigned>(start),
                        static_cast<int>(length));
    hb_buffer_guess_segment_properties(buffer);
    // Forced left to right whatever the script, so clusters come out in ascending order, which
    // placeLine's binary search needs.
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_shape(faces_->shaper, buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    const double em = faces_->unitsPerEm;
    // The arrays belong to the buffer, so the glyphs are copied out before it is destroyed. After
    // shaping, `codepoint` holds a glyph index.
    std::vector<ShapedGlyph> glyphs(count);
    for (unsigned i = 0; i < count; ++i)
        glyphs[i] = {infos[i].codepoint,
                     infos[i].cluster,
                     positions[i].x_advance / em,
                     {positions[i].x_offset / em, positions[i].y_offset / em}};
    hb_buffer_destroy(buffer);
    return glyphs;
}

std::shared_ptr<const InstalledFont> InstalledFont::find(const std::string& family, bool bold, bool italic) {
    if (family.empty()) return nullptr;
    return findCached(family, bold, italic, false);
}

std::shared_ptr<const InstalledFont> InstalledFont::latinFallback(bool bold, bool italic,
                                                                  const std::string& forFamily) {
    // Faces drawn to the same widths as common commercial ones, so that lines break where they did.
    static constexpr std::pair<std::string_view, const char*> twins[] = {
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"arial narrow", "Liberation Sans Narrow"},
        {"helvetica narrow", "Liberation Sans Narrow"},
        {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},
    };
    const std::string wanted = lowered(forFamily);
    // A twin that is not installed falls through to Liberation Sans, and that to whatever
    // Fontconfig offers for "sans-serif", so null is left for a system where no usable font is
    // found.
    for (const auto& [family, twin] : twins)
        if (wanted == family)
            if (auto face = findCached(twin, bold, italic, false)) return face;
    if (auto face = findCached("Liberation Sans", bold, italic, false)) return face;
    return findCached("sans-serif", bold, italic, true);
}

// Takes no style: StyleFaces emboldens the face itself for bold text. The last resort may lack CJK
// glyphs, so callers still ask has().
std::shared_ptr<const InstalledFont> InstalledFont::cjkFallback() {
    if (auto face = findCached("WenQuanYi Zen Hei", false, false, false)) return face;
    return findCached("sans-serif", false, false, true);
}

// Decides both which fallback face is asked first and where a line may break without a space.
bool isCjk(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) ||  // Hangul Jamo
           (c >= 0x2E80 && c <= 0x303F) ||  // radicals, ideographic description, CJK punctuation
           (c >= 0x3040 && c <= 0x31FF) ||  // kana, bopomofo, Hangul compatibility, strokes
           (c >= 0x3200 && c <= 0x9FFF) ||  // enclosed, compatibility, Extension A, unified ideographs
           (c >= 0xA960 && c <= 0xA97F) ||  // Hangul Jamo Extended-A
           (c >= 0xAC00 && c <= 0xD7FF) ||  // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||  // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);  // supplementary ideographs
}

}  // namespace ovelin::drawing
