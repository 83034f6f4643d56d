#include "drawing/pdf/import_device.h"

#include <mupdf/pdf.h>

#include <cmath>
#include <cstring>
#include <map>

#include "drawing/pdf/import_font.h"
#include "drawing/pdf/import_image.h"
#include "drawing/pdf/mupdf.h"
#include "platform/utf8.h"

// MuPDF calls the device from inside its own error handling. Each callback therefore first asks MuPDF all
// it needs, into plain values, and only then builds our shapes, inside a C++ try: no C++ object is alive
// while MuPDF may jump, and no C++ exception crosses MuPDF's frames.

namespace ovelin::drawing {
namespace {

/// Beyond these a page is kept as it came: they bound the work and the depth of what we build.
constexpr size_t kMostShapes = 400000;
constexpr size_t kDeepestNesting = 200;

Matrix matrixOf(fz_matrix m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

/// A colour as MuPDF hands it over, read out of its colour space.
struct RawColour {
    int type = FZ_COLORSPACE_NONE;
    int n = 0;
    float values[FZ_MAX_COLORS] = {};
    const char* names[FZ_MAX_COLORS] = {};
    float equivalent[4] = {};  ///< Of the one ink in use, at full tint, for separations.
    int ink = -1;              ///< That ink; -1 when no single one is.
    bool unreadable = false;
};

bool isProcessInk(const char* name, int& component) {
    static const char* const process[] = {"Cyan", "Magenta", "Yellow", "Black"};
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(name, process[i]) == 0) return component = i, true;
    return false;
}

/// MuPDF's part of reading a colour; may jump.
RawColour readColour(fz_context* context, fz_colorspace* space, const float* values) {
    RawColour raw;
    if (!space) return raw.unreadable = true, raw;
    raw.type = fz_colorspace_type(context, space);
    raw.n = fz_colorspace_n(context, space);
    if (raw.type == FZ_COLORSPACE_INDEXED) {
        fz_colorspace* base = space->u.indexed.base;
        const int index = std::clamp(static_cast<int>(std::lround(values[0])), 0, space->u.indexed.high);
        const int n = fz_colorspace_n(context, base);
        float looked[FZ_MAX_COLORS] = {};
        for (int i = 0; i < n; ++i) looked[i] = space->u.indexed.lookup[index * n + i] / 255.0f;
        if (fz_colorspace_type(context, base) == FZ_COLORSPACE_INDEXED) return raw.unreadable = true, raw;
        return readColour(context, base, looked);
    }
    for (int i = 0; i < raw.n && i < FZ_MAX_COLORS; ++i) raw.values[i] = values[i];
    if (raw.type != FZ_COLORSPACE_SEPARATION) return raw;
    int used = 0;
    for (int i = 0; i < raw.n; ++i) {
        raw.names[i] = fz_colorspace_colorant(context, space, i);
        if (!raw.names[i]) raw.names[i] = "";
        int process = 0;
        const bool counts = raw.values[i] != 0 || raw.n == 1;
        if (counts && std::strcmp(raw.names[i], "None") != 0 && std::strcmp(raw.names[i], "All") != 0 &&
            !isProcessInk(raw.names[i], process))
            ++used, raw.ink = i;
    }
    if (used != 1) raw.ink = -1;
    if (raw.ink >= 0) {
        float full[FZ_MAX_COLORS] = {};
        full[raw.ink] = 1;
        float cmyk[4] = {};
        fz_convert_color(context, space, full, fz_device_cmyk(context), cmyk, nullptr,
                         fz_default_color_params);
        for (int i = 0; i < 4; ++i) raw.equivalent[i] = cmyk[i];
    }
    return raw;
}

/// What a raw colour is in our terms.
struct ReadColour {
    enum class Kind { Colour, Invisible, Inexpressible } kind = Kind::Inexpressible;
    Colour colour;
};

double percent(float value) { return std::clamp(static_cast<double>(value), 0.0, 1.0) * 100; }

}  // namespace

/// What the device builds; an ordinary C++ object beside MuPDF's device.
class PageBuilder {
public:
    struct Level {
        enum class Kind { Root, Clip, Group, ImageMask } kind = Kind::Root;
        Shape container;
        std::vector<Shape> members;
        bool isolated = false;
        bool knockout = false;
        int blend = FZ_BLEND_NORMAL;
        float alpha = 1;
        const fz_image* mask = nullptr;  ///< Of an image-mask clip.
    };

    explicit PageBuilder(const PdfFragment& page) : area_(page.bounds) { levels_.push_back({}); }

    bool stopped() const { return inexpressible_ || failed_; }
    bool inexpressible() const { return inexpressible_; }
    bool failed() const { return failed_; }
    const std::string& reason() const { return reason_; }
    /// Stops the parse: building the shapes went wrong.
    void fail(const std::string& what) {
        if (!stopped()) reason_ = what;
        failed_ = true;
        cookie.abort = 1;
    }
    /// Stops the parse: the page holds `what`, which our shapes cannot express.
    void giveUp(const char* what) {
        if (!inexpressible_) reason_ = what;
        inexpressible_ = true;
        cookie.abort = 1;
    }

    /// Runs `build` so that nothing thrown escapes into MuPDF.
    template <typename F>
    void guard(F&& build) {
        if (stopped()) return;
        try {
            build();
        } catch (const std::exception& error) {
            fail(error.what());
        } catch (...) {
            fail("an unknown error");
        }
    }

    ReadColour colourOf(const RawColour& raw) {
        using Kind = ReadColour::Kind;
        if (raw.unreadable) return {};
        const float* v = raw.values;
        switch (raw.type) {
        case FZ_COLORSPACE_GRAY: return {Kind::Colour, Colour::gray(percent(v[0]) * 2.55)};
        case FZ_COLORSPACE_RGB:
            return {Kind::Colour,
                    Colour::rgb(percent(v[0]) * 2.55, percent(v[1]) * 2.55, percent(v[2]) * 2.55)};
        case FZ_COLORSPACE_BGR:
            return {Kind::Colour,
                    Colour::rgb(percent(v[2]) * 2.55, percent(v[1]) * 2.55, percent(v[0]) * 2.55)};
        case FZ_COLORSPACE_CMYK:
            return {Kind::Colour, Colour::cmyk(percent(v[0]), percent(v[1]), percent(v[2]), percent(v[3]))};
        case FZ_COLORSPACE_LAB: return {Kind::Colour, {ColorType::Lab, {v[0], v[1], v[2], 0}}};
        case FZ_COLORSPACE_SEPARATION: return separationColour(raw);
        default: return {};
        }
    }

    /// Adds a painted shape to the innermost level.
    void add(Shape shape) {
        if (++count_ > kMostShapes) return giveUp("too many objects");
        levels_.back().members.push_back(std::move(shape));
    }
    std::vector<Shape>& members() { return levels_.back().members; }
    Level::Kind innermost() const { return levels_.back().kind; }

    void pushClip(Shape container) {
        if (levels_.size() > kDeepestNesting) return giveUp("clips nested too deep");
        levels_.push_back({.kind = Level::Kind::Clip, .container = std::move(container)});
    }
    /// MuPDF clips an image by its own soft mask; our bitmaps carry it as their alpha.
    void pushImageMask(const fz_image* mask) {
        if (levels_.size() > kDeepestNesting) return giveUp("clips nested too deep");
        levels_.push_back({.kind = Level::Kind::ImageMask, .mask = mask});
    }
    void pushGroup(bool isolated, bool knockout, int blend, float alpha) {
        if (levels_.size() > kDeepestNesting) return giveUp("groups nested too deep");
        // The group of the page itself lies on white paper, where isolation changes nothing.
        const bool ofPage = levels_.size() == 1 && levels_[0].members.empty() && !sawGroup_;
        sawGroup_ = true;
        levels_.push_back({.kind = Level::Kind::Group,
                           .isolated = isolated && !ofPage,
                           .knockout = knockout,
                           .blend = blend,
                           .alpha = alpha});
    }
    void pop(Level::Kind kind);
    /// The area in which a shading shows: the innermost clip's, or the page's.
    Box visibleArea() const {
        for (auto level = levels_.rbegin(); level != levels_.rend(); ++level)
            if (level->kind == Level::Kind::Clip)
                if (auto box = boundsOf(level->container)) return *box;
        return area_;
    }

    std::vector<Shape> finish() {
        if (levels_.size() != 1) fail("clips or groups left open");
        return std::move(levels_.front().members);
    }

    void fill(const RawColour& raw, bool evenOdd, float alpha, bool overprint);
    void stroke(const RawColour& raw, const fz_stroke_state& stroke, const Matrix& ctm, float alpha,
                bool overprint);
    void text(const fz_text& text, const Matrix& ctm, const RawColour* fill, const RawColour* outline,
              const fz_stroke_state* stroke, float alpha, bool overprint);
    void image(fz_image* image, const Matrix& ctm, float alpha, bool overprint, const RawColour& ink);
    void mask(fz_image* image, const Matrix& ctm, const RawColour& raw, float alpha, bool overprint);
    void shade(const fz_shade& shade, const Matrix& ctm, Box area, float alpha, bool overprint);

    fz_cookie cookie{};
    Path scratch;  ///< The path that MuPDF's walker fills, mapped by `walkMatrix`.
    Matrix walkMatrix;
    std::vector<RawColour> samples = std::vector<RawColour>(256);  ///< Of a shading's function.

private:
    ReadColour separationColour(const RawColour& raw);

    Box area_;
    std::vector<Level> levels_;
    size_t count_ = 0;
    bool sawGroup_ = false;
    bool inexpressible_ = false;
    bool failed_ = false;
    std::string reason_;
    std::map<std::string, Shared<Ink>> inks_;
};

namespace {

MergeMode mergeModeOf(int blend) {
    switch (blend & FZ_BLEND_MODEMASK) {
    case FZ_BLEND_MULTIPLY: return MergeMode::Multiply;
    case FZ_BLEND_SCREEN: return MergeMode::Screen;
    case FZ_BLEND_OVERLAY: return MergeMode::Overlay;
    case FZ_BLEND_DARKEN: return MergeMode::Darken;
    case FZ_BLEND_LIGHTEN: return MergeMode::Lighten;
    case FZ_BLEND_COLOR_DODGE: return MergeMode::ColourDodge;
    case FZ_BLEND_COLOR_BURN: return MergeMode::ColourBurn;
    case FZ_BLEND_HARD_LIGHT: return MergeMode::HardLight;
    case FZ_BLEND_SOFT_LIGHT: return MergeMode::SoftLight;
    case FZ_BLEND_DIFFERENCE: return MergeMode::Difference;
    case FZ_BLEND_EXCLUSION: return MergeMode::Exclusion;
    case FZ_BLEND_HUE: return MergeMode::Hue;
    case FZ_BLEND_SATURATION: return MergeMode::Saturation;
    case FZ_BLEND_COLOR: return MergeMode::Colour;
    case FZ_BLEND_LUMINOSITY: return MergeMode::Luminosity;
    default: return MergeMode::Normal;
    }
}

Transparency transparencyOf(float alpha, TransparencyTarget target) {
    if (alpha >= 1) return {};
    return {
        .type = TransparencyType::Uniform, .level = (1 - std::max(0.0f, alpha)) * 100.0, .target = target};
}

}  // namespace

ReadColour PageBuilder::separationColour(const RawColour& raw) {
    using Kind = ReadColour::Kind;
    // Process inks named in a separation or DeviceN space print as CMYK; one spot ink prints as itself.
    Cmyk process{};
    bool processInUse = false;
    int spotsInUse = 0;
    for (int i = 0; i < raw.n; ++i) {
        const std::string name = raw.names[i];
        int component = 0;
        if (name == "None") continue;
        if (name == "All") {
            if (raw.n != 1) return {};
            return {Kind::Colour, Colour::registration(percent(raw.values[i]))};
        }
        if (isProcessInk(raw.names[i], component)) {
            process[component] = percent(raw.values[i]);
            processInUse |= raw.values[i] != 0;
        } else if (raw.values[i] != 0 || raw.n == 1) {
            ++spotsInUse;
        }
    }
    if (spotsInUse == 0) {
        if (raw.n == 1 && std::strcmp(raw.names[0], "None") == 0) return {Kind::Invisible};
        return {Kind::Colour, Colour::cmyk(process[0], process[1], process[2], process[3])};
    }
    if (spotsInUse > 1 || processInUse || raw.ink < 0) return {};
    const std::string name = raw.names[raw.ink];
    Shared<Ink>& ink = inks_[name];
    const float* e = raw.equivalent;
    if (!ink) ink = share(Ink{name, {percent(e[0]), percent(e[1]), percent(e[2]), percent(e[3])}});
    return {Kind::Colour, Colour::spot(ink, percent(raw.values[raw.ink]))};
}

void PageBuilder::pop(Level::Kind kind) {
    if (levels_.size() < 2 || levels_.back().kind != kind) return fail("unbalanced clips and groups");
    Level level = std::move(levels_.back());
    levels_.pop_back();
    std::vector<Shape>& parent = levels_.back().members;
    if (kind == Level::Kind::Clip) {
        if (level.members.empty()) return;
        level.container.contents = std::make_shared<const Contents>(std::move(level.members));
        parent.push_back(std::move(level.container));
        return;
    }
    if (kind == Level::Kind::ImageMask) {
        if (level.members.empty()) return;
        const Shape& only = level.members.front();
        const auto* image =
            only.bitmap ? dynamic_cast<const ImportedImage*>(only.bitmap->image.get()) : nullptr;
        if (level.members.size() != 1 || !image || image->image()->mask != level.mask)
            return giveUp("a clip by an image");
        parent.push_back(std::move(level.members.front()));
        return;
    }
    if (level.knockout) return giveUp("a knockout group");
    const MergeMode mode = mergeModeOf(level.blend);
    if (mode == MergeMode::Normal && level.alpha >= 1) {
        // Isolation matters only to members that blend with what lies below them.
        if (level.isolated &&
            !std::all_of(level.members.begin(), level.members.end(), [](const Shape& member) {
                return member.transparency.mergeMode == MergeMode::Normal && !member.contents;
            }))
            return giveUp("an isolated group over blending shapes");
        for (Shape& member : level.members) parent.push_back(std::move(member));
        return;
    }
    if (level.members.empty()) return;
    // One shape in a group blends as the group does.
    Shape& member = level.members.front();
    const Transparency& own = member.transparency;
    if (level.members.size() != 1 || member.contents || own.mergeMode != MergeMode::Normal ||
        (own.type != TransparencyType::None && own.type != TransparencyType::Uniform))
        return giveUp("a group of several shapes that blends");
    const double opacity = (own.type == TransparencyType::Uniform ? 1 - own.level / 100 : 1) * level.alpha;
    member.transparency = {
        .type = TransparencyType::Uniform,
        .level = (1 - opacity) * 100,
        .target = own.type == TransparencyType::Uniform ? own.target : TransparencyTarget::FillAndOutline,
        .mergeMode = mode};
    parent.push_back(std::move(member));
}

namespace {

/// Whether a matrix keeps circles round, and by how much it grows them.
std::optional<double> conformalScale(const Matrix& m) {
    const double scale = m.meanScale();
    const double tolerance = 1e-6 * std::max(1.0, scale);
    const bool turn = std::abs(m.a - m.d) < tolerance && std::abs(m.b + m.c) < tolerance;
    const bool mirror = std::abs(m.a + m.d) < tolerance && std::abs(m.b - m.c) < tolerance;
    if ((turn || mirror) && scale > 0) return scale;
    return std::nullopt;
}

Outline outlineOf(const fz_stroke_state& stroke, Colour colour, double scale, bool scalesWithShape) {
    Outline outline = Outline::solid(std::move(colour), stroke.linewidth * scale);
    outline.scalesWithShape = scalesWithShape;
    outline.cap = stroke.start_cap == FZ_LINECAP_ROUND    ? LineCap::Round
                  : stroke.start_cap == FZ_LINECAP_SQUARE ? LineCap::Square
                                                          : LineCap::Butt;
    outline.join = stroke.linejoin == FZ_LINEJOIN_ROUND   ? LineJoin::Round
                   : stroke.linejoin == FZ_LINEJOIN_BEVEL ? LineJoin::Bevel
                                                          : LineJoin::Miter;
    outline.miterLimit = stroke.miterlimit;
    if (stroke.dash_len > 0) {
        Dashes dashes{.phase = stroke.dash_phase * scale};
        for (int i = 0; i < stroke.dash_len && i < 32; ++i)
            dashes.lengths.push_back(stroke.dash_list[i] * scale);
        outline.dashes = share(std::move(dashes));
    }
    return outline;
}

}  // namespace

void PageBuilder::fill(const RawColour& raw, bool evenOdd, float alpha, bool overprint) {
    const ReadColour colour = colourOf(raw);
    if (colour.kind == ReadColour::Kind::Invisible) return;
    if (colour.kind == ReadColour::Kind::Inexpressible) return giveUp("a colour of no ink we can name");
    scratch.fillRule = evenOdd ? FillRule::EvenOdd : FillRule::NonZero;
    Shape shape = makeCurve(std::move(scratch));
    shape.fill = Fill::uniform(colour.colour);
    shape.transparency = transparencyOf(alpha, TransparencyTarget::FillAndOutline);
    shape.overprintsFill = overprint;
    add(std::move(shape));
}

void PageBuilder::stroke(const RawColour& raw, const fz_stroke_state& stroke, const Matrix& ctm, float alpha,
                         bool overprint) {
    const ReadColour colour = colourOf(raw);
    if (colour.kind == ReadColour::Kind::Invisible) return;
    if (colour.kind == ReadColour::Kind::Inexpressible) return giveUp("a colour of no ink we can name");
    // A pen that a skewed or stretched space deforms stays in that space.
    const std::optional<double> scale = conformalScale(ctm);
    Path path = scale ? std::move(scratch) : scratch.transformed(ctm.inverse());
    path.fillRule = FillRule::NonZero;
    const Matrix transform = scale ? Matrix{} : ctm;
    Outline outline = outlineOf(stroke, colour.colour, scale.value_or(1), !scale);
    const Transparency transparency = transparencyOf(alpha, TransparencyTarget::FillAndOutline);

    // A fill and a stroke of one path, one after the other, are one shape.
    std::vector<Shape>& siblings = members();
    if (!siblings.empty()) {
        Shape& last = siblings.back();
        if (last.type == ShapeType::Curve && !last.contents && last.outline.type == OutlineType::None &&
            last.fill.type != FillType::None && last.transform == transform &&
            last.transparency == transparency && last.path && last.path->subPaths == path.subPaths) {
            last.outline = std::move(outline);
            last.overprintsOutline = overprint;
            return;
        }
    }
    Shape shape = makeCurve(std::move(path));
    shape.transform = transform;
    shape.outline = std::move(outline);
    shape.transparency = transparency;
    shape.overprintsOutline = overprint;
    add(std::move(shape));
}

void PageBuilder::text(const fz_text& text, const Matrix& ctm, const RawColour* fill,
                       const RawColour* outline, const fz_stroke_state* stroke, float alpha, bool overprint) {
    Shape shape = makeText(Text(Story{}));
    shape.fill = {};
    if (fill) {
        const ReadColour colour = colourOf(*fill);
        if (colour.kind == ReadColour::Kind::Inexpressible) return giveUp("a colour of no ink we can name");
        if (colour.kind == ReadColour::Kind::Invisible) return;
        shape.fill = Fill::uniform(colour.colour);
        shape.overprintsFill = overprint;
    }
    if (outline) {
        const ReadColour colour = colourOf(*outline);
        if (colour.kind == ReadColour::Kind::Inexpressible) return giveUp("a colour of no ink we can name");
        if (colour.kind == ReadColour::Kind::Invisible) return;
        shape.outline = outlineOf(*stroke, colour.colour, ctm.meanScale(), false);
        shape.overprintsOutline = overprint;
    }
    shape.transparency = transparencyOf(alpha, TransparencyTarget::FillAndOutline);

    Story story;
    TextLayout layout;
    const Matrix linear{ctm.a, ctm.b, ctm.c, ctm.d, 0, 0};
    std::optional<Point> first;
    for (const fz_text_span* span = text.head; span; span = span->next) {
        auto font = ImportedFont::of(span->font);
        const Matrix emToShape =
            Matrix{span->trm.a, span->trm.b, span->trm.c, span->trm.d, 0, 0}.then(linear);
        CharacterStyle style{.fontName = font->name(),
                             .size = emToShape.meanScale() / kMmPerPoint,
                             .bold = font->isBold(),
                             .italic = font->isItalic()};
        const size_t before = story.characters.size();
        GlyphRun run{.font = font, .emToShape = emToShape, .styleRun = story.runs.size()};
        for (int i = 0; i < span->len; ++i) {
            const fz_text_item& item = span->items[i];
            if (item.gid < 0) {
                // More characters for the glyph before.
                if (item.ucs < 0) continue;
                story.characters.push_back(static_cast<char32_t>(item.ucs));
                if (!run.glyphs.empty()) ++run.glyphs.back().characterCount;
                continue;
            }
            const Point origin = ctm.map(Point{item.x, item.y});
            if (!first) first = origin;
            run.glyphs.push_back({.glyph = static_cast<uint32_t>(item.gid),
                                  .origin = origin,
                                  .firstCharacter = static_cast<uint32_t>(story.characters.size()),
                                  .characterCount = item.ucs >= 0 ? 1u : 0u});
            if (item.ucs >= 0) story.characters.push_back(static_cast<char32_t>(item.ucs));
        }
        story.runs.push_back({story.characters.size() - before, std::move(style)});
        layout.runs.push_back(std::move(run));
    }
    if (!first) return;
    for (GlyphRun& run : layout.runs)
        for (PlacedGlyph& glyph : run.glyphs) glyph.origin = glyph.origin - *first;
    shape.text = share(Text(std::move(story), std::move(layout)));
    shape.transform = Matrix::translation(*first);
    add(std::move(shape));
}

void PageBuilder::image(fz_image* image, const Matrix& ctm, float alpha, bool overprint,
                        const RawColour& ink) {
    auto imported = ImportedImage::of(image);
    if (!imported) return giveUp("an image of inks we cannot hold");
    Bitmap bitmap{.image = imported};
    if (imported->format().mode == ImageMode::Duotone) {
        const ReadColour colour = colourOf(ink);
        if (colour.kind != ReadColour::Kind::Colour || colour.colour.type != ColorType::Spot)
            return giveUp("an image of inks we cannot hold");
        bitmap.inks.push_back(colour.colour);
    }
    // MuPDF lays an image's first row at y = 0 of the unit square, ours at y = 1.
    Shape shape = makeBitmap(std::move(bitmap), Matrix{1, 0, 0, -1, 0, 1}.then(ctm));
    shape.transparency = transparencyOf(alpha, TransparencyTarget::FillAndOutline);
    shape.overprintsFill = overprint;
    add(std::move(shape));
}

void PageBuilder::mask(fz_image* image, const Matrix& ctm, const RawColour& raw, float alpha,
                       bool overprint) {
    const ReadColour colour = colourOf(raw);
    if (colour.kind == ReadColour::Kind::Invisible) return;
    auto imported = ImportedImage::of(image);
    if (colour.kind == ReadColour::Kind::Inexpressible || !imported ||
        imported->format().mode != ImageMode::BlackAndWhite)
        return giveUp("a mask of inks we cannot hold");
    // Its black pixels print in the outline's colour, the white ones not at all.
    Shape shape = makeBitmap(Bitmap{.image = imported}, Matrix{1, 0, 0, -1, 0, 1}.then(ctm));
    shape.outline = Outline::solid(colour.colour, 0);
    shape.transparency = transparencyOf(alpha, TransparencyTarget::FillAndOutline);
    shape.overprintsOutline = overprint;
    shape.overprintsFill = overprint;
    add(std::move(shape));
}

namespace {

/// The colour between two others, by component.
double componentGap(const Colour& actual, const Colour& from, const Colour& to, double at) {
    double gap = 0;
    for (size_t i = 0; i < actual.components.size(); ++i)
        gap = std::max(gap, std::abs(actual.components[i] -
                                     (from.components[i] + (to.components[i] - from.components[i]) * at)));
    return gap;
}

}  // namespace

void PageBuilder::shade(const fz_shade& shade, const Matrix& ctm, Box area, float alpha, bool overprint) {
    std::vector<Colour> colours;
    colours.reserve(samples.size());
    for (const RawColour& raw : samples) {
        const ReadColour colour = colourOf(raw);
        if (colour.kind != ReadColour::Kind::Colour) return giveUp("a shading in colours we cannot name");
        if (!colours.empty() &&
            (colour.colour.type != colours.front().type || colour.colour.ink != colours.front().ink))
            return giveUp("a shading that changes inks");
        colours.push_back(colour.colour);
    }
    // Keep the samples that a straight blend between their neighbours cannot stand for.
    const double tolerance =
        colours.front().type == ColorType::RGB || colours.front().type == ColorType::Gray ? 1 : 0.4;
    const size_t last = colours.size() - 1;
    std::vector<size_t> kept = {0};
    for (size_t from = 0; from < last;) {
        size_t to = from + 1;
        while (to < last) {
            const size_t next = to + 1;
            bool fits = true;
            for (size_t i = from + 1; i < next && fits; ++i)
                fits = componentGap(colours[i], colours[from], colours[next],
                                    static_cast<double>(i - from) / static_cast<double>(next - from)) <=
                       tolerance;
            if (!fits) break;
            to = next;
        }
        kept.push_back(to);
        from = to;
    }
    Fountain fountain{.type = shade.type == FZ_RADIAL ? FountainType::Radial : FountainType::Linear,
                      .start = {shade.u.l_or_r.coords[0][0], shade.u.l_or_r.coords[0][1]},
                      .end = {shade.u.l_or_r.coords[1][0], shade.u.l_or_r.coords[1][1]},
                      .startRadius = shade.type == FZ_RADIAL ? shade.u.l_or_r.coords[0][2] : 0,
                      .endRadius = shade.type == FZ_RADIAL ? shade.u.l_or_r.coords[1][2] : 0,
                      .extendsStart = shade.u.l_or_r.extend[0] != 0,
                      .extendsEnd = shade.u.l_or_r.extend[1] != 0,
                      .transform = matrixOf(shade.matrix).then(ctm)};
    for (const size_t index : kept)
        fountain.stops.push_back({static_cast<double>(index) / static_cast<double>(last), colours[index]});
    Shape shape = makeCurve(Path::rectangle(area), ShapeType::Rectangle);
    shape.fill = {.type = FillType::Fountain, .fountain = share(std::move(fountain))};
    shape.transparency = transparencyOf(alpha, TransparencyTarget::FillAndOutline);
    shape.overprintsFill = overprint;
    add(std::move(shape));
}

namespace {

struct ImportDevice {
    fz_device base;
    PageBuilder* builder;
};

PageBuilder& builderOf(fz_device* device) { return *reinterpret_cast<ImportDevice*>(device)->builder; }

void walkTo(PageBuilder& builder, Point point, bool start) {
    builder.guard([&] {
        const Point mapped = builder.walkMatrix.map(point);
        if (start || builder.scratch.subPaths.empty())
            builder.scratch.moveTo(mapped);
        else
            builder.scratch.subPaths.back().lineTo(mapped);
    });
}

const fz_path_walker kPathWalker = {
    [](fz_context*, void* arg, float x, float y) {
        walkTo(*static_cast<PageBuilder*>(arg), {x, y}, true);
    },
    [](fz_context*, void* arg, float x, float y) {
        walkTo(*static_cast<PageBuilder*>(arg), {x, y}, false);
    },
    [](fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
        auto& builder = *static_cast<PageBuilder*>(arg);
        builder.guard([&] {
            const Matrix& m = builder.walkMatrix;
            if (builder.scratch.subPaths.empty()) builder.scratch.moveTo(m.map(Point{x1, y1}));
            builder.scratch.subPaths.back().curveTo(m.map(Point{x1, y1}), m.map(Point{x2, y2}),
                                                    m.map(Point{x3, y3}));
        });
    },
    [](fz_context*, void* arg) {
        auto& builder = *static_cast<PageBuilder*>(arg);
        builder.guard([&] {
            if (!builder.scratch.subPaths.empty()) builder.scratch.subPaths.back().close();
        });
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

/// Walks `path` into the builder's scratch path, mapped by `ctm`.
void walk(fz_context* context, PageBuilder& builder, const fz_path* path, fz_matrix ctm) {
    builder.guard([&] {
        builder.scratch = Path{};
        builder.walkMatrix = matrixOf(ctm);
    });
    if (!builder.stopped()) fz_walk_path(context, path, &kPathWalker, &builder);
}

void fillPath(fz_context* context, fz_device* device, const fz_path* path, int evenOdd, fz_matrix ctm,
              fz_colorspace* space, const float* colour, float alpha, fz_color_params params) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    const RawColour raw = readColour(context, space, colour);
    walk(context, builder, path, ctm);
    builder.guard([&] { builder.fill(raw, evenOdd, alpha, params.op); });
}

void strokePath(fz_context* context, fz_device* device, const fz_path* path, const fz_stroke_state* stroke,
                fz_matrix ctm, fz_colorspace* space, const float* colour, float alpha,
                fz_color_params params) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    const RawColour raw = readColour(context, space, colour);
    walk(context, builder, path, ctm);
    builder.guard([&] { builder.stroke(raw, *stroke, matrixOf(ctm), alpha, params.op); });
}

void clipPath(fz_context* context, fz_device* device, const fz_path* path, int evenOdd, fz_matrix ctm,
              fz_rect) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    walk(context, builder, path, ctm);
    builder.guard([&] {
        builder.scratch.fillRule = evenOdd ? FillRule::EvenOdd : FillRule::NonZero;
        builder.pushClip(makeCurve(std::move(builder.scratch)));
    });
}

void fillText(fz_context* context, fz_device* device, const fz_text* text, fz_matrix ctm,
              fz_colorspace* space, const float* colour, float alpha, fz_color_params params) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    for (const fz_text_span* span = text->head; span; span = span->next)
        if (fz_font_t3_procs(context, span->font)) return builder.giveUp("a Type 3 font");
    const RawColour raw = readColour(context, space, colour);
    builder.guard([&] { builder.text(*text, matrixOf(ctm), &raw, nullptr, nullptr, alpha, params.op); });
}

void strokeText(fz_context* context, fz_device* device, const fz_text* text, const fz_stroke_state* stroke,
                fz_matrix ctm, fz_colorspace* space, const float* colour, float alpha,
                fz_color_params params) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    for (const fz_text_span* span = text->head; span; span = span->next)
        if (fz_font_t3_procs(context, span->font)) return builder.giveUp("a Type 3 font");
    const RawColour raw = readColour(context, space, colour);
    builder.guard([&] { builder.text(*text, matrixOf(ctm), nullptr, &raw, stroke, alpha, params.op); });
}

void ignoreText(fz_context* context, fz_device* device, const fz_text* text, fz_matrix ctm) {
    // Invisible text, such as the words over a scan, stays searchable.
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    for (const fz_text_span* span = text->head; span; span = span->next)
        if (fz_font_t3_procs(context, span->font)) return;
    builder.guard([&] { builder.text(*text, matrixOf(ctm), nullptr, nullptr, nullptr, 1, false); });
}

void fillImage(fz_context* context, fz_device* device, fz_image* image, fz_matrix ctm, float alpha,
               fz_color_params params) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    RawColour ink;
    if (image->colorspace && fz_colorspace_type(context, image->colorspace) == FZ_COLORSPACE_SEPARATION) {
        float full[FZ_MAX_COLORS] = {1};
        ink = readColour(context, image->colorspace, full);
    }
    builder.guard([&] { builder.image(image, matrixOf(ctm), alpha, params.op, ink); });
}

void fillImageMask(fz_context* context, fz_device* device, fz_image* image, fz_matrix ctm,
                   fz_colorspace* space, const float* colour, float alpha, fz_color_params params) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    const RawColour raw = readColour(context, space, colour);
    builder.guard([&] { builder.mask(image, matrixOf(ctm), raw, alpha, params.op); });
}

void fillShade(fz_context* context, fz_device* device, fz_shade* shade, fz_matrix ctm, float alpha,
               fz_color_params params) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    if ((shade->type != FZ_LINEAR && shade->type != FZ_RADIAL) || !shade->use_function)
        return builder.giveUp("a mesh or function shading");
    for (size_t i = 0; i < builder.samples.size(); ++i)
        builder.samples[i] = readColour(context, shade->colorspace, shade->function[i]);
    const fz_rect bounds = fz_bound_shade(context, shade, ctm);
    builder.guard([&] {
        Box area = builder.visibleArea();
        if (fz_is_valid_rect(bounds) && !fz_is_infinite_rect(bounds)) {
            const Box own = Box::between({bounds.x0, bounds.y0}, {bounds.x1, bounds.y1});
            const Box both =
                Box::between({std::max(own.x, area.x), std::max(own.y, area.y)},
                             {std::min(own.right(), area.right()), std::min(own.top(), area.top())});
            if (own.x > area.right() || own.y > area.top() || own.right() < area.x || own.top() < area.y)
                return;
            area = both;
        }
        builder.shade(*shade, matrixOf(ctm), area, alpha, params.op);
    });
}

void popClip(fz_context*, fz_device* device) {
    PageBuilder& builder = builderOf(device);
    builder.guard([&] {
        const auto kind = builder.innermost();
        builder.pop(kind == PageBuilder::Level::Kind::ImageMask ? kind : PageBuilder::Level::Kind::Clip);
    });
}

void beginGroup(fz_context*, fz_device* device, fz_rect, fz_colorspace*, int isolated, int knockout,
                int blend, float alpha) {
    PageBuilder& builder = builderOf(device);
    builder.guard([&] { builder.pushGroup(isolated, knockout, blend, alpha); });
}

void endGroup(fz_context*, fz_device* device) {
    PageBuilder& builder = builderOf(device);
    builder.guard([&] { builder.pop(PageBuilder::Level::Kind::Group); });
}

/// What our shapes cannot hold.
void inexpressible(fz_device* device, const char* what) { builderOf(device).giveUp(what); }

}  // namespace

ParsedPage parsePage(const PdfFragment& page) {
    PageBuilder builder(page);
    const Matrix& m = page.toShape;
    const fz_matrix toShape = {static_cast<float>(m.a), static_cast<float>(m.b), static_cast<float>(m.c),
                               static_cast<float>(m.d), static_cast<float>(m.e), static_cast<float>(m.f)};
    withMupdf(
        "无法解析“" + page.source->name() + "”的第 " + std::to_string(page.page + 1) + " 页",
        [&](fz_context* context) {
            auto* document = static_cast<pdf_document*>(page.source->document());
            pdf_page* loaded = pdf_load_page(context, document, page.page);
            fz_device* device = nullptr;
            fz_try(context) {
                device = fz_new_device_of_size(context, sizeof(ImportDevice));
                reinterpret_cast<ImportDevice*>(device)->builder = &builder;
                device->fill_path = fillPath;
                device->stroke_path = strokePath;
                device->clip_path = clipPath;
                device->clip_stroke_path = [](fz_context*, fz_device* d, const fz_path*,
                                              const fz_stroke_state*, fz_matrix,
                                              fz_rect) { inexpressible(d, "a clip by an outline"); };
                device->fill_text = fillText;
                device->stroke_text = strokeText;
                device->clip_text = [](fz_context*, fz_device* d, const fz_text*, fz_matrix, fz_rect) {
                    inexpressible(d, "a clip by text");
                };
                device->clip_stroke_text = [](fz_context*, fz_device* d, const fz_text*,
                                              const fz_stroke_state*, fz_matrix,
                                              fz_rect) { inexpressible(d, "a clip by text"); };
                device->ignore_text = ignoreText;
                device->fill_shade = fillShade;
                device->fill_image = fillImage;
                device->fill_image_mask = fillImageMask;
                device->clip_image_mask = [](fz_context*, fz_device* d, fz_image* mask, fz_matrix, fz_rect) {
                    PageBuilder& b = builderOf(d);
                    b.guard([&] { b.pushImageMask(mask); });
                };
                device->pop_clip = popClip;
                device->begin_mask = [](fz_context*, fz_device* d, fz_rect, int, fz_colorspace*, const float*,
                                        fz_color_params) { inexpressible(d, "a soft mask"); };
                device->begin_group = beginGroup;
                device->end_group = endGroup;
                device->begin_tile = [](fz_context*, fz_device* d, fz_rect, fz_rect, float, float, fz_matrix,
                                        int) {
                    inexpressible(d, "a tiling pattern");
                    return 0;
                };
                fz_rect media;
                fz_matrix pageMatrix;
                pdf_page_transform(context, loaded, &media, &pageMatrix);
                const fz_matrix ctm = fz_concat(fz_invert_matrix(pageMatrix), toShape);
                pdf_run_page_contents_with_usage(context, loaded, device, ctm, "Print", &builder.cookie);
                fz_close_device(context, device);
            }
            fz_always(context) {
                fz_drop_device(context, device);
                fz_drop_page(context, &loaded->super);
            }
            fz_catch(context) { fz_rethrow(context); }
        });
    ParsedPage parsed;
    parsed.shapes = builder.finish();
    parsed.inexpressible = builder.inexpressible() || builder.failed();
    parsed.reason = builder.reason();
    return parsed;
}

}  // namespace ovelin::drawing
