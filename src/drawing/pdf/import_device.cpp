#include "drawing/pdf/import_device.h"

#include <mupdf/pdf.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

#include "drawing/pdf/budget.h"
#include "drawing/pdf/import_colour.h"
#include "drawing/pdf/import_font.h"
#include "drawing/pdf/import_image.h"
#include "drawing/pdf/mupdf.h"
#include "drawing/pdf/page_run.h"
#include "host/error.h"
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
    /// Of every ink at full tint, for DeviceN spaces of several spots or of spots and process inks.
    float equivalents[FZ_MAX_COLORS][4] = {};
    bool severalInks = false;
    int ink = -1;      ///< That ink; -1 when no single one is.
    int profile = -1;  ///< The number of the ICC profile that measures the values; -1 for none.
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
    raw.profile = iccProfileNumber(context, space);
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
    raw.severalInks = raw.n > 1;
    if (raw.severalInks)
        for (int i = 0; i < raw.n; ++i) {
            float full[FZ_MAX_COLORS] = {};
            full[i] = 1;
            fz_convert_color(context, space, full, fz_device_cmyk(context), raw.equivalents[i], nullptr,
                             fz_default_color_params);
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

/// One shape of those that paint a colour of several inks, one above the other.
struct InkPart {
    Colour colour;
    bool overprint = false;
    bool zeros = false;    ///< Overprinting in mode 0.
    bool removes = false;  ///< Takes its colour's inks out of what lies below.
};

/// What a raw colour is in our terms. A colour of process inks and spots, or of several spots, is Split:
/// painted by several shapes, one a part, that print as the one colour does.
struct ReadColour {
    enum class Kind { Colour, Invisible, Inexpressible, Split } kind = Kind::Inexpressible;
    Colour colour;
    std::vector<InkPart> parts;
    /// Overprinting, the colour paints each of its components, zero or not, whatever the overprint mode.
    bool zeros = false;
};

/// A value as the file wrote it. MuPDF hands colour over in floats, where 0.1 is 0.100000001490116: the
/// decimal with the fewest digits that reads as the same float is what the file said.
double decimal(float value) {
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    double read = value;
    if (written.ec == std::errc()) std::from_chars(text, written.ptr, read);
    return read;
}

double fraction(float value) { return std::clamp(decimal(value), 0.0, 1.0); }

/// A fraction in per cent, as the file wrote it: the decimal point moves two places, where 0.29 times 100
/// is 28.999999999999996.
double percent(float value) {
    const double exact = fraction(value);
    char text[48];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, exact, std::chars_format::scientific);
    if (written.ec != std::errc()) return exact * 100;
    const std::string_view shown(text, size_t(written.ptr - text));
    const size_t e = shown.find('e');
    int exponent = 0;
    const char* from = shown.data() + e + 1 + (shown[e + 1] == '+');
    if (std::from_chars(from, written.ptr, exponent).ec != std::errc()) return exact * 100;
    const std::string moved = std::string(shown.substr(0, e)) + "e" + std::to_string(exponent + 2);
    double read = exact * 100;
    std::from_chars(moved.data(), moved.data() + moved.size(), read);
    return read;
}
/// A fraction in the 0 to 255 of grey and RGB, to 15 digits, where 0.29 times 255 is 73.94999999999999.
double byte(float value) {
    const double scaled = fraction(value) * 255;
    char text[32];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, scaled, std::chars_format::general, 15);
    double read = scaled;
    if (written.ec == std::errc()) std::from_chars(text, written.ptr, read);
    return read;
}

}  // namespace

/// What the device builds; an ordinary C++ object beside MuPDF's device.
class PageBuilder {
public:
    struct Level {
        /// A soft mask is a Mask while its own shapes are drawn, then Masked for what it masks.
        enum class Kind { Root, Clip, Group, ImageMask, Mask, Masked } kind = Kind::Root;
        Shape container;
        std::vector<Shape> members;
        bool isolated = false;
        bool knockout = false;
        int blend = FZ_BLEND_NORMAL;
        float alpha = 1;
        bool ownSpace = false;           ///< Of a group: it blends in a colour space other than CMYK.
        const fz_image* mask = nullptr;  ///< Of an image-mask clip.
        bool luminosity = false;         ///< Of a soft mask: by luminosity and over black, not by alpha.
        bool byAlpha = false;            ///< Of a soft mask: by the alpha of what it paints.
        bool inGrey = false;             ///< Of a soft mask: its luminosity is measured in grey.
        std::vector<Shape> maskShapes;   ///< Of a masked level.
    };

    explicit PageBuilder(const PdfFragment& page) : page_(page), fonts_(page.source), area_(page.bounds) {
        levels_.push_back({});
    }

    /// MuPDF's part of showing text: finds where the page's fonts are defined, the first time. May jump.
    void findFonts(fz_context* context) { fonts_.find(context, resources); }
    void releaseFonts(fz_context* context) { fonts_.release(context); }
    pdf_obj* resources = nullptr;  ///< The page's.

    bool stopped() const { return inexpressible_ || failed_; }
    bool inexpressible() const { return inexpressible_; }
    bool failed() const { return failed_; }
    const std::string& reason() const { return reason_; }
    /// Whether what MuPDF paints now is to be left alone: the parse stopped, or the operator that paints it
    /// cannot be expressed and stays as it came.
    bool skipping() const { return stopped() || opFlag_; }

    /// The operator being run paints what our shapes cannot express. Outside an operator, or when the
    /// operator cannot be taken out of the page by itself, that keeps the whole page as it came.
    void cannotExpress(const char* what, bool mesh = false) {
        if (!opActive_) return giveUp(what);
        if (!opFlag_) opMesh_ = mesh;
        opMesh_ = opMesh_ && mesh;
        if (!opFlag_) opFlag_ = what;
    }

    /// Brackets each operator of the page's own content.
    void beginOp() {
        opActive_ = true;
        opFlag_ = nullptr;
        opDepth_ = levels_.size();
        opMembers_ = levels_.back().members.size();
        phantom_ = 0;
        opBox_.reset();
    }
    /// The area that an operator that cannot be expressed painted; none for one that can, for one that paints
    /// nothing that shows, or for one that cannot be taken out by itself, which gives up the page.
    std::optional<Box> endOp() {
        opActive_ = false;
        if (!opFlag_ || stopped()) return std::nullopt;
        const char* what = opFlag_;
        opFlag_ = nullptr;
        if (levels_.size() != opDepth_ || phantom_ != 0) {
            giveUp(what);
            return std::nullopt;
        }
        if (reason_.empty()) reason_ = what;
        levels_.back().members.resize(opMembers_);
        // An operator that paints nothing, or nothing that shows, has nothing to keep: hidden optional
        // content among it.
        if (!opBox_) return std::nullopt;
        const Box visible = visibleArea();
        const Box& painted = *opBox_;
        if (painted.x >= visible.right() || painted.y >= visible.top() || painted.right() <= visible.x ||
            painted.top() <= visible.y)
            return std::nullopt;
        return Box::between(
            {std::max(painted.x, visible.x), std::max(painted.y, visible.y)},
            {std::min(painted.right(), visible.right()), std::min(painted.top(), visible.top())});
    }
    bool opIsMesh() const { return opMesh_; }
    /// Ends an operator that only sets state, which cannot be kept by itself.
    void endStateOp() {
        opActive_ = false;
        if (opFlag_ && !stopped()) giveUp(opFlag_);
        opFlag_ = nullptr;
    }
    /// Widens the area that the operator paints, in shape space.
    void touched(fz_rect rect) {
        if (!opActive_ || fz_is_empty_rect(rect)) return;
        if (fz_is_infinite_rect(rect)) return unite(opBox_, visibleArea());
        unite(opBox_, Box::between({rect.x0, rect.y0}, {rect.x1, rect.y1}));
    }
    /// An embedded object that prints `content` over the page's resources.
    void embed(std::string content, const Box& bounds, bool mesh) {
        auto fragment = std::make_shared<PdfFragment>(page_);
        fragment->content = std::move(content);
        fragment->bounds = bounds;
        Shape shape = makeCurve(Path::rectangle(bounds), mesh ? ShapeType::Mesh : ShapeType::Embedded);
        shape.embedded = std::move(fragment);
        add(std::move(shape));
    }
    /// A level that something we leave alone opened, such as a soft mask.
    void pushPhantom() { ++phantom_; }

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

    /// `overprint`: whether the colour paints over what lies below, where only the inks that a separation or
    /// DeviceN space names are painted.
    ReadColour colourOf(const RawColour& raw, bool overprint) {
        ReadColour read = deviceColourOf(raw, overprint);
        if (raw.profile >= 0 && read.kind == ReadColour::Kind::Colour) {
            read.colour.profile = profile(raw.profile);
            // A profile of another model than MuPDF read the values in cannot measure them.
            if (read.colour.profile && read.colour.profile->model != read.colour.type) return {};
        }
        // The overprint mode only spares the zeros of device CMYK: grey, RGB and Lab, and colour measured by
        // a profile, reach the plates converted and paint every process ink, as a separation or DeviceN
        // space of all four does. Kept on the shape, that holds once its colour is changed or converted.
        if (overprint && read.kind == ReadColour::Kind::Colour &&
            (read.zeros || read.colour.profile || read.colour.type == ColorType::Gray ||
             read.colour.type == ColorType::RGB || read.colour.type == ColorType::Lab))
            overprintsZeros = true;
        return read;
    }

    /// The profile of that number, the same object for every colour of the page that it measures.
    const Shared<ColourProfile>& profile(int number) {
        Shared<ColourProfile>& held = profiles_[number];
        if (!held) held = iccProfile(number);
        return held;
    }

    ReadColour deviceColourOf(const RawColour& raw, bool overprint) {
        using Kind = ReadColour::Kind;
        if (raw.unreadable) return {};
        const float* v = raw.values;
        switch (raw.type) {
        case FZ_COLORSPACE_GRAY: return {Kind::Colour, Colour::gray(byte(v[0]))};
        case FZ_COLORSPACE_RGB: return {Kind::Colour, Colour::rgb(byte(v[0]), byte(v[1]), byte(v[2]))};
        case FZ_COLORSPACE_BGR: return {Kind::Colour, Colour::rgb(byte(v[2]), byte(v[1]), byte(v[0]))};
        case FZ_COLORSPACE_CMYK:
            return {Kind::Colour, Colour::cmyk(percent(v[0]), percent(v[1]), percent(v[2]), percent(v[3]))};
        case FZ_COLORSPACE_LAB:
            return {Kind::Colour, {ColorType::Lab, {decimal(v[0]), decimal(v[1]), decimal(v[2]), 0}}};
        case FZ_COLORSPACE_SEPARATION: return separationColour(raw, overprint);
        default: return {};
        }
    }

    /// Adds a painted shape to the innermost level.
    void add(Shape shape) {
        if (opFlag_) return;
        shape.overprintsZeros = overprintsZeros && (shape.overprintsFill || shape.overprintsOutline);
        if (++count_ > kMostShapes) return giveUp("too many objects");
        shareStyles(shape);
        levels_.back().members.push_back(std::move(shape));
    }
    std::vector<Shape>& members() { return levels_.back().members; }
    /// Makes the shape share its fill, outline and transparency with the shapes of the page that have
    /// equal ones: most shapes of a page are painted alike.
    void shareStyles(Shape& shape) {
        fills_.share(shape.fill);
        outlines_.share(shape.outline);
        transparencies_.share(shape.transparency);
    }
    Level::Kind innermost() const { return levels_.back().kind; }

    void pushClip(Shape container) {
        if (opFlag_) return pushPhantom();
        if (levels_.size() > kDeepestNesting) return giveUp("clips nested too deep");
        levels_.push_back({.kind = Level::Kind::Clip, .container = std::move(container)});
    }
    /// A soft mask by luminosity over black can be a fountain transparency of the one shape it masks.
    void pushMask(bool luminosity, bool byAlpha, bool inGrey) {
        if (opFlag_) return pushPhantom();
        if (levels_.size() > kDeepestNesting) return giveUp("soft masks nested too deep");
        levels_.push_back(
            {.kind = Level::Kind::Mask, .luminosity = luminosity, .byAlpha = byAlpha, .inGrey = inGrey});
    }
    /// The mask's own shapes are drawn; what follows is what it masks.
    void endMask() {
        if (opFlag_ && phantom_ > 0) return;
        if (levels_.back().kind != Level::Kind::Mask) return fail("a mask that was not begun");
        Level& level = levels_.back();
        level.kind = Level::Kind::Masked;
        level.maskShapes = std::move(level.members);
        level.members.clear();
    }
    /// MuPDF clips an image by its own soft mask; our bitmaps carry it as their alpha.
    void pushImageMask(const fz_image* mask) {
        if (opFlag_) return pushPhantom();
        if (levels_.size() > kDeepestNesting) return giveUp("clips nested too deep");
        levels_.push_back({.kind = Level::Kind::ImageMask, .mask = mask});
    }
    void pushGroup(bool isolated, bool knockout, int blend, float alpha, bool ownSpace) {
        if (opFlag_) return pushPhantom();
        if (levels_.size() > kDeepestNesting) return giveUp("groups nested too deep");
        // The group of the page itself lies on white paper, where isolation changes nothing.
        const bool ofPage = levels_.size() == 1 && levels_[0].members.empty() && !sawGroup_;
        sawGroup_ = true;
        levels_.push_back({.kind = Level::Kind::Group,
                           .isolated = isolated && !ofPage,
                           .knockout = knockout,
                           .blend = blend,
                           .alpha = alpha,
                           .ownSpace = ownSpace});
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
    /// `profile`: of the default space that device colour of the image's kind stands for, -1 for none.
    void image(fz_image* image, const Matrix& ctm, float alpha, bool overprint, const RawColour& ink,
               int profile);
    /// An image in inks of a separation or DeviceN space that are not one spot: a bitmap an ink.
    void imageByInks(fz_image* image, const Matrix& ctm, float alpha, bool overprint, const RawColour& inks);

    /// The JPEG 2000 bytes of the image that the operator being run shows, which MuPDF does not keep; set by
    /// the tee around the operator.
    struct PendingJpx {
        const unsigned char* data = nullptr;
        size_t size = 0;
        const char* deviceSpace = nullptr;
        bool alphaInside = false;
        /// For an indexed space: its palette, the highest index, and the image's /Decode, if it has one.
        const unsigned char* palette = nullptr;
        size_t paletteSize = 0;
        int highest = -1;
        float decode[2] = {};
        bool hasDecode = false;
    } pendingJpx;
    void mask(fz_image* image, const Matrix& ctm, const RawColour& raw, float alpha, bool overprint);
    void shade(const fz_shade& shade, const Matrix& ctm, Box area, float alpha, bool overprint);
    void addFountain(const std::vector<Colour>& colours, const fz_shade& shade, const Matrix& ctm,
                     const Box& area, float alpha, bool overprint);

    fz_cookie cookie{};
    /// Whether what is painted now overprints in mode 0.
    bool overprintsZeros = false;
    Path scratch;  ///< The path that MuPDF's walker fills, mapped by `walkMatrix`.
    Matrix walkMatrix;
    /// Of a shading's function, sized at the first shading: a page without any need not clear 70 kB.
    std::vector<RawColour> samples;

private:
    ReadColour separationColour(const RawColour& raw, bool overprint);
    ReadColour splitColour(const RawColour& raw, bool overprint);
    /// Adds `shape` once for each part of a split colour, each with the part's colour as its fill or its
    /// outline; false, having added nothing, where the parts cannot stand for the colour.
    bool addParts(const Shape& shape, const ReadColour& colour, bool outline, float alpha);
    std::optional<Shape> maskedByFountain(Level& level) const;
    std::optional<Shape> clippedByMask(Level& level) const;

    const PdfFragment& page_;
    PageFonts fonts_;
    Box area_;
    std::vector<Level> levels_;
    bool opActive_ = false;
    const char* opFlag_ = nullptr;
    bool opMesh_ = false;
    size_t opDepth_ = 0;
    size_t opMembers_ = 0;
    int phantom_ = 0;
    std::optional<Box> opBox_;
    size_t count_ = 0;
    bool sawGroup_ = false;
    bool inexpressible_ = false;
    bool failed_ = false;
    std::string reason_;
    std::map<std::string, Shared<Ink>> inks_;
    std::map<int, Shared<ColourProfile>> profiles_;
    CowPool<Fill> fills_;
    CowPool<Outline> outlines_;
    CowPool<Transparency> transparencies_;
    /// Whether colours of several inks split into a part for every ink they name, zero or not, as the
    /// samples of one shading must, so that their parts line up.
    bool everyInk_ = false;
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

ReadColour PageBuilder::splitColour(const RawColour& raw, bool overprint) {
    using Kind = ReadColour::Kind;
    // Each ink as a shape of its own: the process inks first, knocking out what lies below unless the
    // colour overprints, then each spot overprinting them. Overprinting, the inks that the space names are
    // painted, zero or not, and the others left alone.
    Cmyk process{};
    bool named[4] = {};
    int processNamed = 0;
    std::vector<int> spots;
    for (int i = 0; i < raw.n; ++i) {
        const std::string name = raw.names[i];
        int component = 0;
        if (name == "None") continue;
        if (name == "All") return {};
        if (isProcessInk(raw.names[i], component)) {
            process[component] = percent(raw.values[i]);
            named[component] = true;
            ++processNamed;
        } else {
            spots.push_back(i);
        }
    }
    if (!raw.severalInks && !spots.empty()) return {};
    ReadColour read{.kind = Kind::Split};
    const Colour cmyk = Colour::cmyk(process[0], process[1], process[2], process[3]);
    if (!overprint) {
        read.parts.push_back({.colour = cmyk});
    } else if (processNamed == 4) {
        read.parts.push_back({.colour = cmyk, .overprint = true, .zeros = true});
    } else if (processNamed > 0 && everyInk_) {
        // Where the samples of a shading take a named ink through zero, a part of CMYK would paint the ink
        // at zero in some and leave it alone in others: each named ink is a part of its own.
        for (int i = 0; i < 4; ++i) {
            if (!named[i]) continue;
            Cmyk alone{};
            alone[i] = process[i];
            read.parts.push_back(
                {.colour = Colour::cmyk(alone[0], alone[1], alone[2], alone[3]), .overprint = true});
        }
    } else if (processNamed > 0) {
        Cmyk zero{};
        bool anyZero = false, anyInk = false;
        for (int i = 0; i < 4; ++i) {
            if (!named[i]) continue;
            if (process[i] > 0)
                anyInk = true;
            else
                zero[i] = 100, anyZero = true;
        }
        if (anyZero)
            read.parts.push_back(
                {.colour = Colour::cmyk(zero[0], zero[1], zero[2], zero[3]), .removes = true});
        if (anyInk) read.parts.push_back({.colour = cmyk, .overprint = true});
    }
    for (const int i : spots) {
        if (!overprint && raw.values[i] == 0 && !everyInk_) continue;
        const std::string name = raw.names[i];
        Shared<Ink>& ink = inks_[name];
        const float* e = raw.equivalents[i];
        if (!ink) ink = share(Ink{name, {percent(e[0]), percent(e[1]), percent(e[2]), percent(e[3])}});
        read.parts.push_back({.colour = Colour::spot(ink, percent(raw.values[i])), .overprint = true});
    }
    if (read.parts.empty()) return {Kind::Invisible};
    return read;
}

ReadColour PageBuilder::separationColour(const RawColour& raw, bool overprint) {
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
    // Overprinting, such a space leaves alone the inks it does not name, which our colours cannot say unless
    // it names one spot ink or all four process inks.
    int named = 0, processNamed = 0;
    for (int i = 0; i < raw.n; ++i) {
        int component = 0;
        if (std::strcmp(raw.names[i], "None") == 0) continue;
        ++named;
        processNamed += isProcessInk(raw.names[i], component);
    }
    const bool oneColour =
        !overprint || named == 0 || (named == 1 && processNamed == 0) || (named == 4 && processNamed == 4);
    if (!oneColour || spotsInUse > 1 || (spotsInUse == 1 && processInUse) || (everyInk_ && named > 1))
        return splitColour(raw, overprint);
    if (spotsInUse == 0) {
        if (raw.n == 1 && std::strcmp(raw.names[0], "None") == 0) return {Kind::Invisible};
        // Overprinting, only a space of all four process inks comes here, and it paints them all.
        return {.kind = Kind::Colour,
                .colour = Colour::cmyk(process[0], process[1], process[2], process[3]),
                .zeros = overprint && processNamed == 4};
    }
    if (spotsInUse > 1 || processInUse || raw.ink < 0) return {};
    const std::string name = raw.names[raw.ink];
    Shared<Ink>& ink = inks_[name];
    const float* e = raw.equivalent;
    if (!ink) ink = share(Ink{name, {percent(e[0]), percent(e[1]), percent(e[2]), percent(e[3])}});
    return {Kind::Colour, Colour::spot(ink, percent(raw.values[raw.ink]))};
}

/// Whether a shape and all within it paint without blending with what lies below.
bool blendsNormally(const Shape& shape) {
    if (shape.transparency->mergeMode != MergeMode::Normal) return false;
    return !shape.contents ||
           std::all_of(shape.contents->shapes().begin(), shape.contents->shapes().end(), blendsNormally);
}

/// Whether a shape paints all it touches opaquely, in its own colour: then it hides what lies below it
/// alike in a knockout group and in any other.
bool hidesWhatIsBelow(const Shape& shape) {
    if (shape.transparency->type != TransparencyType::None ||
        shape.transparency->mergeMode != MergeMode::Normal || shape.overprintsFill ||
        shape.overprintsOutline || shape.embedded || shape.bitmap)
        return false;
    return !shape.contents ||
           std::all_of(shape.contents->shapes().begin(), shape.contents->shapes().end(), hidesWhatIsBelow);
}

/// Gives the one shape that paints in `shape` the transparency of a group around it alone: through clip
/// containers that hold nothing else, as clipping does not change how a shape blends. False, changing
/// nothing, where the shape has a transparency that does not combine with the group's.
bool takeGroupTransparency(Shape& shape, MergeMode mode, float alpha) {
    if (shape.isClip() && shape.fill->type == FillType::None && shape.outline->type == OutlineType::None &&
        shape.contents->shapes().size() == 1) {
        Shape inner = shape.contents->shapes().front();
        if (!takeGroupTransparency(inner, mode, alpha)) return false;
        shape.contents = std::make_shared<const Contents>(std::vector<Shape>{std::move(inner)});
        return true;
    }
    const Transparency& own = shape.transparency;
    if (shape.contents || own.mergeMode != MergeMode::Normal ||
        (own.type != TransparencyType::None && own.type != TransparencyType::Uniform))
        return false;
    const double opacity = (own.type == TransparencyType::Uniform ? 1 - own.level / 100 : 1) * alpha;
    shape.transparency = Transparency{
        .type = TransparencyType::Uniform,
        .level = (1 - opacity) * 100,
        .target = own.type == TransparencyType::Uniform ? own.target : TransparencyTarget::FillAndOutline,
        .mergeMode = mode};
    return true;
}

/// What a soft mask masks, as one shape with the mask as its fountain transparency: when the mask is a
/// grey fountain by luminosity over black that covers all it masks.
std::optional<Shape> PageBuilder::maskedByFountain(Level& level) const {
    if (!level.luminosity || level.maskShapes.size() != 1) return std::nullopt;
    // The mask may come clipped to its group's box: then the fountain shows only within the clip.
    const Shape* mask = &level.maskShapes.front();
    std::optional<Box> covered = boundsOf(*mask);
    if (mask->isClip() && mask->contents->shapes().size() == 1) {
        mask = &mask->contents->shapes().front();
        const std::optional<Box> inner = boundsOf(*mask);
        if (!covered || !inner) return std::nullopt;
        covered = Box::between(
            {std::max(covered->x, inner->x), std::max(covered->y, inner->y)},
            {std::min(covered->right(), inner->right()), std::min(covered->top(), inner->top())});
    }
    if (mask->fill->type != FillType::Fountain || !mask->fill->fountain ||
        mask->outline->type != OutlineType::None || mask->contents || mask->transform != Matrix{} ||
        mask->transparency != Transparency{})
        return std::nullopt;
    // What it masks as one shape: several, or one that holds others or is transparent, as a group of ours.
    const Shape& first = level.members.front();
    const bool alone = level.members.size() == 1 && !first.contents && first.transparency == Transparency{};
    Shape shape = alone ? first : makeGroup(level.members);
    for (const FountainStop& stop : mask->fill->fountain->stops)
        if (stop.colour.type != ColorType::Gray) return std::nullopt;
    const std::optional<Box> painted = paintedBoundsOf(shape);
    if (!covered || !painted || !covered->grown(1e-6).contains(*painted)) return std::nullopt;
    shape.transparency = Transparency{.type = TransparencyType::Fountain, .fountain = mask->fill->fountain};
    return shape;
}

/// What a soft mask masks as clipped by the mask's one shape, when that shape paints the mask in one
/// level throughout: by alpha an opaque shape, by luminosity over black one grey. A grey below white lets
/// the masked shapes show by as much, as a uniform transparency.
std::optional<Shape> PageBuilder::clippedByMask(Level& level) const {
    if ((!level.luminosity && !level.byAlpha) || level.maskShapes.size() != 1) return std::nullopt;
    // The mask may come clipped to its group's box, as a container of the one shape.
    std::vector<const Shape*> chain = {&level.maskShapes.front()};
    while (chain.back()->isClip() && chain.back()->fill->type == FillType::None &&
           chain.back()->outline->type == OutlineType::None && chain.back()->contents->shapes().size() == 1)
        chain.push_back(&chain.back()->contents->shapes().front());
    const Shape& mask = *chain.back();
    if (mask.type != ShapeType::Curve || !mask.path || mask.contents || mask.text || mask.bitmap ||
        mask.embedded || mask.fill->type != FillType::Uniform || mask.outline->type != OutlineType::None ||
        mask.transparency != Transparency{} || mask.overprintsFill || mask.transform != Matrix{})
        return std::nullopt;
    double opacity = 1;
    if (level.luminosity) {
        if (mask.fill->colour.type != ColorType::Gray || mask.fill->colour.profile) return std::nullopt;
        opacity = mask.fill->colour.components[0] / 255;
        // Measured in another space, a grey between black and white need not come back as itself.
        if (opacity < 1 && !level.inGrey) return std::nullopt;
    }
    if (opacity <= 0) return std::nullopt;
    // What is masked, as one shape that blends as they do together.
    Shape masked;
    if (level.members.size() == 1 &&
        (opacity >= 1 ||
         takeGroupTransparency(level.members.front(), MergeMode::Normal, static_cast<float>(opacity)))) {
        masked = std::move(level.members.front());
    } else {
        masked = makeGroup(std::move(level.members));
        if (opacity < 1)
            masked.transparency =
                Transparency{.type = TransparencyType::Uniform, .level = (1 - opacity) * 100};
    }
    // The mask's shape, and the containers around it, become containers that clip what is masked.
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        Shape container = **link;
        container.fill = Fill{};
        container.contents = std::make_shared<const Contents>(std::vector<Shape>{std::move(masked)});
        masked = std::move(container);
    }
    return masked;
}

void PageBuilder::pop(Level::Kind kind) {
    if (phantom_ > 0) {
        --phantom_;
        return;
    }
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
    if (kind == Level::Kind::Masked) {
        if (level.members.empty()) return;
        if (auto masked = maskedByFountain(level)) return parent.push_back(std::move(*masked));
        if (auto clipped = clippedByMask(level)) return parent.push_back(std::move(*clipped));
        return cannotExpress("a soft mask");
    }
    if (kind == Level::Kind::ImageMask) {
        if (level.members.empty()) return;
        // The image's parts, one an ink, each carry the mask.
        const auto maskedByLevel = [&](const Shape& shape) {
            const Image* image = shape.bitmap ? shape.bitmap->image.get() : nullptr;
            if (const auto* whole = dynamic_cast<const ImportedImage*>(image))
                return whole->isMaskedBy(level.mask);
            if (const auto* part = dynamic_cast<const ImportedInkPlane*>(image))
                return part->isMaskedBy(level.mask);
            return false;
        };
        const bool planes = std::all_of(level.members.begin(), level.members.end(), [](const Shape& shape) {
            return shape.bitmap && dynamic_cast<const ImportedInkPlane*>(shape.bitmap->image.get());
        });
        if ((level.members.size() != 1 && !planes) ||
            !std::all_of(level.members.begin(), level.members.end(), maskedByLevel))
            return cannotExpress("a clip by an image");
        for (Shape& member : level.members) parent.push_back(std::move(member));
        return;
    }
    // A member knocks out the ones before it only where it lets anything show through: shapes that hide
    // what lies below paint a knockout group as any other group.
    const bool onePainted = level.members.size() == 1 && !level.members.front().contents;
    if (level.knockout && !onePainted &&
        !std::all_of(level.members.begin(), level.members.end(), hidesWhatIsBelow))
        return cannotExpress("a knockout group");
    const MergeMode mode = mergeModeOf(level.blend);
    // Isolation matters only to members that blend with what lies below them.
    const bool isolationMatters =
        level.isolated && !std::all_of(level.members.begin(), level.members.end(), blendsNormally);
    if (mode == MergeMode::Normal && level.alpha >= 1) {
        if (isolationMatters) return cannotExpress("an isolated group over blending shapes");
        for (Shape& member : level.members) parent.push_back(std::move(member));
        return;
    }
    if (level.members.empty()) return;
    // One shape in a group blends as the group does.
    if (level.members.size() == 1 && takeGroupTransparency(level.members.front(), mode, level.alpha)) {
        shareStyles(level.members.front());
        return parent.push_back(std::move(level.members.front()));
    }
    // Several shapes that blend as one: a group of ours that carries the transparency, which is written as
    // a group that is neither isolated nor knocks out, blending in the colour space of the page.
    if (isolationMatters) return cannotExpress("an isolated group over blending shapes");
    if (level.ownSpace) return cannotExpress("a group that blends in a colour space of its own");
    Shape group = makeGroup(std::move(level.members));
    group.transparency =
        Transparency{.type = TransparencyType::Uniform, .level = (1 - level.alpha) * 100, .mergeMode = mode};
    parent.push_back(std::move(group));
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

namespace {

/// Whether the parts of a colour each paint inks of their own and leave the others alone, so that each
/// blends with what lay below the colour alone, transparent too. A part that knocks out or takes inks out
/// blends with the parts before it, and transparent they would not print as the one colour.
bool partsApart(const std::vector<InkPart>& parts) {
    return parts.size() < 2 || std::all_of(parts.begin(), parts.end(), [](const InkPart& part) {
               return part.overprint && !part.removes;
           });
}

}  // namespace

bool PageBuilder::addParts(const Shape& shape, const ReadColour& colour, bool outline, float alpha) {
    if (alpha < 1 && !partsApart(colour.parts)) return false;
    for (const InkPart& part : colour.parts) {
        Shape piece = shape;
        if (outline) {
            piece.outline.edit().colour = part.colour;
            piece.overprintsOutline = part.overprint;
        } else {
            piece.fill = Fill::uniform(part.colour);
            piece.overprintsFill = part.overprint;
        }
        piece.transparency = transparencyOf(alpha, TransparencyTarget::FillAndOutline);
        if (part.removes) {
            if (outline || shape.type != ShapeType::Curve) return false;
            piece.transparency =
                Transparency{.type = TransparencyType::Uniform, .mergeMode = MergeMode::RemoveInks};
        }
        const bool zeros = overprintsZeros;
        overprintsZeros = part.zeros;
        add(std::move(piece));
        overprintsZeros = zeros;
    }
    return true;
}

void PageBuilder::fill(const RawColour& raw, bool evenOdd, float alpha, bool overprint) {
    const ReadColour colour = colourOf(raw, overprint);
    if (colour.kind == ReadColour::Kind::Invisible) return;
    if (colour.kind == ReadColour::Kind::Inexpressible)
        return cannotExpress("a colour of no ink we can name");
    scratch.fillRule = evenOdd ? FillRule::EvenOdd : FillRule::NonZero;
    if (colour.kind == ReadColour::Kind::Split) {
        if (!addParts(makeCurve(std::move(scratch)), colour, false, alpha))
            cannotExpress("a colour of several inks that is transparent");
        return;
    }
    Shape shape = makeCurve(std::move(scratch));
    shape.fill = Fill::uniform(colour.colour);
    shape.transparency = transparencyOf(alpha, TransparencyTarget::FillAndOutline);
    shape.overprintsFill = overprint;
    add(std::move(shape));
}

void PageBuilder::stroke(const RawColour& raw, const fz_stroke_state& stroke, const Matrix& ctm, float alpha,
                         bool overprint) {
    const ReadColour colour = colourOf(raw, overprint);
    if (colour.kind == ReadColour::Kind::Invisible) return;
    if (colour.kind == ReadColour::Kind::Inexpressible)
        return cannotExpress("a colour of no ink we can name");
    // A pen that a skewed or stretched space deforms stays in that space.
    const std::optional<double> scale = conformalScale(ctm);
    Path path = scale ? std::move(scratch) : scratch.transformed(ctm.inverse());
    path.fillRule = FillRule::NonZero;
    const Matrix transform = scale ? Matrix{} : ctm;
    Outline outline = outlineOf(stroke, colour.colour, scale.value_or(1), !scale);
    const Transparency transparency = transparencyOf(alpha, TransparencyTarget::FillAndOutline);

    if (colour.kind == ReadColour::Kind::Split) {
        Shape shape = makeCurve(std::move(path));
        shape.transform = transform;
        shape.outline = std::move(outline);
        if (!addParts(shape, colour, true, alpha))
            cannotExpress("a colour of several inks that is transparent");
        return;
    }
    // A fill and a stroke of one path, one after the other, are one shape.
    std::vector<Shape>& siblings = members();
    if (!siblings.empty()) {
        Shape& last = siblings.back();
        if (last.type == ShapeType::Curve && !last.contents && last.outline->type == OutlineType::None &&
            last.fill->type != FillType::None && last.transform == transform &&
            last.transparency == transparency && last.path && last.path->subPaths == path.subPaths &&
            (!overprint || !last.overprintsFill || last.overprintsZeros == overprintsZeros)) {
            last.outline = std::move(outline);
            last.overprintsOutline = overprint;
            // An overprinting fill keeps its mode; the condition above made an overprinting stroke's the
            // same.
            if (!last.overprintsFill) last.overprintsZeros = overprint && overprintsZeros;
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
    shape.fill = Fill{};
    ReadColour split;
    if (fill) {
        const ReadColour colour = colourOf(*fill, overprint);
        if (colour.kind == ReadColour::Kind::Split) split = colour;
        if (colour.kind == ReadColour::Kind::Inexpressible)
            return cannotExpress("a colour of no ink we can name");
        if (colour.kind == ReadColour::Kind::Invisible) return;
        if (colour.kind != ReadColour::Kind::Split) shape.fill = Fill::uniform(colour.colour);
        shape.overprintsFill = overprint;
    }
    if (outline) {
        const ReadColour colour = colourOf(*outline, overprint);
        if (colour.kind == ReadColour::Kind::Split) split = colour;
        if (colour.kind == ReadColour::Kind::Inexpressible)
            return cannotExpress("a colour of no ink we can name");
        if (colour.kind == ReadColour::Kind::Invisible) return;
        shape.outline = outlineOf(*stroke, colour.colour, ctm.meanScale(), false);
        shape.overprintsOutline = overprint;
    }
    if (split.kind == ReadColour::Kind::Split && fill && outline)
        return cannotExpress("text of several inks");
    shape.transparency = transparencyOf(alpha, TransparencyTarget::FillAndOutline);

    Story story;
    TextLayout layout;
    const Matrix linear{ctm.a, ctm.b, ctm.c, ctm.d, 0, 0};
    std::optional<Point> first;
    for (const fz_text_span* span = text.head; span; span = span->next) {
        auto font = ImportedFont::of(span->font);
        const Matrix emToShape =
            Matrix{span->trm.a, span->trm.b, span->trm.c, span->trm.d, 0, 0}.then(linear);
        // The size as the file meant it: a whole or simple number of points, not the float's tail of the
        // matrices it came through. The glyphs keep their exact placement.
        CharacterStyle style{.fontName = font->name(),
                             .size = std::round(emToShape.meanScale() / kMmPerPoint * 1e4) / 1e4,
                             .bold = font->isBold(),
                             .italic = font->isItalic()};
        const size_t before = story.characters.size();
        GlyphRun run{.font = fonts_.fontOf(span->font, std::move(font)),
                     .emToShape = emToShape,
                     .styleRun = story.runs.size()};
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
    if (split.kind == ReadColour::Kind::Split) {
        if (!addParts(shape, split, outline != nullptr, alpha))
            cannotExpress("a colour of several inks that is transparent");
        return;
    }
    add(std::move(shape));
}

void PageBuilder::image(fz_image* image, const Matrix& ctm, float alpha, bool overprint, const RawColour& ink,
                        int profile) {
    int component = 0;
    if (ink.type == FZ_COLORSPACE_SEPARATION &&
        (ink.n > 1 || isProcessInk(ink.names[0], component) || std::strcmp(ink.names[0], "None") == 0))
        return imageByInks(image, ctm, alpha, overprint, ink);
    auto imported = ImportedImage::of(image, profile);
    if (!imported) return cannotExpress("an image of inks we cannot hold");
    if (pendingJpx.data && !imported->jpx())
        imported->keepJpx(std::make_shared<const EncodedJpx>(EncodedJpx{
            .bytes = std::string(reinterpret_cast<const char*>(pendingJpx.data), pendingJpx.size),
            .deviceSpace = pendingJpx.deviceSpace ? pendingJpx.deviceSpace : "",
            .alphaInside = pendingJpx.alphaInside,
            .palette = pendingJpx.palette ? std::string(reinterpret_cast<const char*>(pendingJpx.palette),
                                                        pendingJpx.paletteSize)
                                          : std::string(),
            .highest = pendingJpx.highest,
            .decode = pendingJpx.hasDecode ? std::vector<float>(pendingJpx.decode, pendingJpx.decode + 2)
                                           : std::vector<float>()}));
    Bitmap bitmap{.image = imported};
    if (imported->format().mode == ImageMode::Duotone) {
        const ReadColour colour = colourOf(ink, overprint);
        if (colour.kind != ReadColour::Kind::Colour || colour.colour.type != ColorType::Spot)
            return cannotExpress("an image of inks we cannot hold");
        bitmap.inks.push_back(colour.colour);
    }
    // MuPDF lays an image's first row at y = 0 of the unit square, ours at y = 1.
    Shape shape = makeBitmap(std::move(bitmap), Matrix{1, 0, 0, -1, 0, 1}.then(ctm));
    shape.transparency = transparencyOf(alpha, TransparencyTarget::FillAndOutline);
    shape.overprintsFill = overprint;
    // The overprint mode is not for images: one overprinting paints all its components, zeros too.
    if (imported->format().mode != ImageMode::Duotone) overprintsZeros = true;
    add(std::move(shape));
}

void PageBuilder::imageByInks(fz_image* image, const Matrix& ctm, float alpha, bool overprint,
                              const RawColour& inks) {
    // The process inks as one CMYK image, knocking out what lies below unless the image overprints, then
    // each spot as a duotone of its own ink overprinting them. Overprinting, the inks that the space names
    // are painted, zero or not, and the others left alone: CMYK paints all four, so unless the space names
    // all four, each process ink is a duotone of its own too. Each duotone carries its ink's own tint to
    // its plate; the ink's CMYK equivalent is only how it looks.
    struct Part {
        std::shared_ptr<const Image> image;
        std::optional<Colour> ink;
        bool overprint = true;
    };
    std::vector<int> process(4, -1);
    std::vector<int> spots;
    for (int i = 0; i < inks.n; ++i) {
        int component = 0;
        if (std::strcmp(inks.names[i], "None") == 0) continue;
        if (std::strcmp(inks.names[i], "All") == 0) return cannotExpress("an image of inks we cannot hold");
        if (isProcessInk(inks.names[i], component))
            process[component] = i;
        else
            spots.push_back(i);
    }
    const long named = std::count_if(process.begin(), process.end(), [](int c) { return c >= 0; });
    std::vector<Part> parts;
    const auto addPart = [&](const std::vector<int>& channels, std::optional<Colour> ink) {
        auto made = ImportedInkPlane::of(image, channels);
        if (!made) return false;
        parts.push_back({std::move(made), std::move(ink)});
        return true;
    };
    if (named > 0 && (!overprint || named == 4)) {
        if (!addPart(process, std::nullopt)) return cannotExpress("an image of inks we cannot hold");
    } else {
        for (int c = 0; c < 4; ++c) {
            if (process[c] < 0) continue;
            Cmyk full{};
            full[c] = 100;
            if (!addPart({process[c]}, Colour::cmyk(full[0], full[1], full[2], full[3])))
                return cannotExpress("an image of inks we cannot hold");
        }
    }
    for (const int i : spots) {
        Shared<Ink>& ink = inks_[inks.names[i]];
        const float* e = inks.severalInks ? inks.equivalents[i] : inks.equivalent;
        if (!ink)
            ink = share(Ink{inks.names[i], {percent(e[0]), percent(e[1]), percent(e[2]), percent(e[3])}});
        if (!addPart({i}, Colour::spot(ink, 100))) return cannotExpress("an image of inks we cannot hold");
    }
    if (parts.empty()) return;  // 'None' alone paints nothing.
    // The first part knocks out what the image does not overprint.
    if (!overprint) parts.front().overprint = false;
    // Overprinting, each part paints inks of its own; else each blends with the ones before it.
    if (parts.size() > 1 && !overprint && (alpha < 1 || ImportedInkPlane::hasPartialAlpha(image)))
        return cannotExpress("an image of several inks that is transparent");
    const bool zeros = overprintsZeros;
    for (Part& part : parts) {
        Bitmap bitmap{.image = std::move(part.image)};
        if (part.ink) bitmap.inks.push_back(*part.ink);
        // MuPDF lays an image's first row at y = 0 of the unit square, ours at y = 1.
        Shape shape = makeBitmap(std::move(bitmap), Matrix{1, 0, 0, -1, 0, 1}.then(ctm));
        shape.transparency = transparencyOf(alpha, TransparencyTarget::FillAndOutline);
        shape.overprintsFill = part.overprint;
        // Overprinting CMYK of a space that names all four inks paints them at zero too.
        overprintsZeros = !part.ink || zeros;
        add(std::move(shape));
    }
    overprintsZeros = zeros;
}

void PageBuilder::mask(fz_image* image, const Matrix& ctm, const RawColour& raw, float alpha,
                       bool overprint) {
    const ReadColour colour = colourOf(raw, overprint);
    if (colour.kind == ReadColour::Kind::Invisible) return;
    auto imported = ImportedImage::of(image);
    if (colour.kind != ReadColour::Kind::Colour || !imported ||
        imported->format().mode != ImageMode::BlackAndWhite)
        return cannotExpress("a mask of inks we cannot hold");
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
    std::vector<ReadColour> read;
    read.reserve(samples.size());
    everyInk_ = true;
    for (const RawColour& raw : samples) read.push_back(colourOf(raw, overprint));
    everyInk_ = false;
    if (read.front().kind == ReadColour::Kind::Split) {
        // A shading of several inks is a fountain an ink, each part's the same in every sample.
        const std::vector<InkPart>& first = read.front().parts;
        for (const ReadColour& sample : read) {
            if (sample.kind != ReadColour::Kind::Split || sample.parts.size() != first.size())
                return cannotExpress("a shading in colours we cannot name");
            for (size_t p = 0; p < first.size(); ++p)
                if (sample.parts[p].colour.ink != first[p].colour.ink || sample.parts[p].removes ||
                    sample.parts[p].colour.type != first[p].colour.type)
                    return cannotExpress("a shading in colours we cannot name");
        }
        if (alpha < 1 && !partsApart(first))
            return cannotExpress("a shading of several inks that is transparent");
        // A named process ink at zero throughout has no fountain of its own to paint it.
        for (size_t p = 0; p < first.size(); ++p)
            if (first[p].colour.type == ColorType::CMYK && first[p].overprint && !first[p].zeros &&
                std::all_of(read.begin(), read.end(), [p](const ReadColour& sample) {
                    const auto& c = sample.parts[p].colour.components;
                    return std::all_of(c.begin(), c.end(), [](double v) { return v == 0; });
                }))
                return cannotExpress("a shading in colours we cannot name");
        const bool zeros = overprintsZeros;
        for (size_t p = 0; p < first.size(); ++p) {
            std::vector<Colour> colours;
            for (const ReadColour& sample : read) colours.push_back(sample.parts[p].colour);
            overprintsZeros = first[p].zeros;
            addFountain(colours, shade, ctm, area, alpha, first[p].overprint);
        }
        overprintsZeros = zeros;
        return;
    }
    std::vector<Colour> colours;
    colours.reserve(samples.size());
    for (const ReadColour& colour : read) {
        if (colour.kind != ReadColour::Kind::Colour)
            return cannotExpress("a shading in colours we cannot name");
        if (!colours.empty() &&
            (colour.colour.type != colours.front().type || colour.colour.ink != colours.front().ink ||
             colour.colour.profile != colours.front().profile))
            return cannotExpress("a shading that changes inks");
        colours.push_back(colour.colour);
    }
    addFountain(colours, shade, ctm, area, alpha, overprint);
}

void PageBuilder::addFountain(const std::vector<Colour>& colours, const fz_shade& shade, const Matrix& ctm,
                              const Box& area, float alpha, bool overprint) {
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
    shape.fill = Fill{.type = FillType::Fountain, .fountain = share(std::move(fountain))};
    shape.transparency = transparencyOf(alpha, TransparencyTarget::FillAndOutline);
    shape.overprintsFill = overprint;
    add(std::move(shape));
}

namespace {

struct ImportDevice {
    fz_device base;
    PageBuilder* builder;
    /// The /DefaultGray, /DefaultRGB and /DefaultCMYK of the resources in force; held.
    fz_default_colorspaces* defaults;
    /// The profile of the file's output intent: device colour is measured by it anyway. -1 for none.
    int intentProfile;
};

PageBuilder& builderOf(fz_device* device) { return *reinterpret_cast<ImportDevice*>(device)->builder; }

/// The space that colour of `space` is measured in where it is painted: for device grey, RGB or CMYK, the
/// default space of that kind that the resources in force name, where that is a profile's other than the
/// output intent's; else `space`.
fz_colorspace* spaceInForce(fz_context* context, fz_device* device, fz_colorspace* space) {
    const fz_default_colorspaces* defaults = reinterpret_cast<ImportDevice*>(device)->defaults;
    const int intent = reinterpret_cast<ImportDevice*>(device)->intentProfile;
    if (!defaults || !space) return space;
    fz_colorspace* stands = nullptr;
    if (space == fz_device_gray(context)) stands = fz_default_gray(context, defaults);
    if (space == fz_device_rgb(context)) stands = fz_default_rgb(context, defaults);
    if (space == fz_device_cmyk(context)) stands = fz_default_cmyk(context, defaults);
    const int profile = iccProfileNumber(context, stands);
    return profile >= 0 && profile != intent ? stands : space;
}

void setDefaults(fz_context* context, fz_device* device, fz_default_colorspaces* defaults) {
    fz_default_colorspaces*& held = reinterpret_cast<ImportDevice*>(device)->defaults;
    fz_default_colorspaces* kept = fz_keep_default_colorspaces(context, defaults);
    fz_drop_default_colorspaces(context, held);
    held = kept;
}

void dropDevice(fz_context* context, fz_device* device) {
    fz_drop_default_colorspaces(context, reinterpret_cast<ImportDevice*>(device)->defaults);
    reinterpret_cast<ImportDevice*>(device)->defaults = nullptr;
}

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
    builder.touched(fz_bound_path(context, path, nullptr, ctm));
    if (builder.skipping()) return;
    const RawColour raw = readColour(context, spaceInForce(context, device, space), colour);
    walk(context, builder, path, ctm);
    builder.overprintsZeros = params.op && !params.opm;
    builder.guard([&] { builder.fill(raw, evenOdd, alpha, params.op); });
}

void strokePath(fz_context* context, fz_device* device, const fz_path* path, const fz_stroke_state* stroke,
                fz_matrix ctm, fz_colorspace* space, const float* colour, float alpha,
                fz_color_params params) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    builder.touched(fz_bound_path(context, path, stroke, ctm));
    if (builder.skipping()) return;
    const RawColour raw = readColour(context, spaceInForce(context, device, space), colour);
    walk(context, builder, path, ctm);
    builder.overprintsZeros = params.op && !params.opm;
    builder.guard([&] { builder.stroke(raw, *stroke, matrixOf(ctm), alpha, params.op); });
}

void clipPath(fz_context* context, fz_device* device, const fz_path* path, int evenOdd, fz_matrix ctm,
              fz_rect) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    if (builder.skipping()) return builder.pushPhantom();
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
    builder.touched(fz_bound_text(context, text, nullptr, ctm));
    if (builder.skipping()) return;
    for (const fz_text_span* span = text->head; span; span = span->next)
        if (fz_font_t3_procs(context, span->font)) return builder.cannotExpress("a Type 3 font");
    builder.findFonts(context);
    const RawColour raw = readColour(context, spaceInForce(context, device, space), colour);
    builder.overprintsZeros = params.op && !params.opm;
    builder.guard([&] { builder.text(*text, matrixOf(ctm), &raw, nullptr, nullptr, alpha, params.op); });
}

void strokeText(fz_context* context, fz_device* device, const fz_text* text, const fz_stroke_state* stroke,
                fz_matrix ctm, fz_colorspace* space, const float* colour, float alpha,
                fz_color_params params) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    builder.touched(fz_bound_text(context, text, stroke, ctm));
    if (builder.skipping()) return;
    for (const fz_text_span* span = text->head; span; span = span->next)
        if (fz_font_t3_procs(context, span->font)) return builder.cannotExpress("a Type 3 font");
    builder.findFonts(context);
    const RawColour raw = readColour(context, spaceInForce(context, device, space), colour);
    builder.overprintsZeros = params.op && !params.opm;
    builder.guard([&] { builder.text(*text, matrixOf(ctm), nullptr, &raw, stroke, alpha, params.op); });
}

void ignoreText(fz_context* context, fz_device* device, const fz_text* text, fz_matrix ctm) {
    // Invisible text, such as the words over a scan, stays searchable.
    PageBuilder& builder = builderOf(device);
    if (builder.skipping()) return;
    for (const fz_text_span* span = text->head; span; span = span->next)
        if (fz_font_t3_procs(context, span->font)) return;
    builder.findFonts(context);
    builder.guard([&] { builder.text(*text, matrixOf(ctm), nullptr, nullptr, nullptr, 1, false); });
}

void fillImage(fz_context* context, fz_device* device, fz_image* image, fz_matrix ctm, float alpha,
               fz_color_params params) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    builder.touched(fz_transform_rect(fz_unit_rect, ctm));
    if (builder.skipping()) return;
    RawColour ink;
    fz_colorspace* space = image->colorspace;
    if (space && fz_colorspace_is_indexed(context, space)) space = space->u.indexed.base;
    if (space && fz_colorspace_type(context, space) == FZ_COLORSPACE_SEPARATION) {
        float full[FZ_MAX_COLORS] = {1};
        ink = readColour(context, space, full);
    }
    builder.overprintsZeros = params.op && !params.opm;
    // A default space stands for a device space also where that is the base of the image's palette.
    const int profile = iccProfileNumber(context, spaceInForce(context, device, space));
    builder.guard([&] { builder.image(image, matrixOf(ctm), alpha, params.op, ink, profile); });
}

void fillImageMask(fz_context* context, fz_device* device, fz_image* image, fz_matrix ctm,
                   fz_colorspace* space, const float* colour, float alpha, fz_color_params params) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    builder.touched(fz_transform_rect(fz_unit_rect, ctm));
    if (builder.skipping()) return;
    const RawColour raw = readColour(context, spaceInForce(context, device, space), colour);
    builder.overprintsZeros = params.op && !params.opm;
    builder.guard([&] { builder.mask(image, matrixOf(ctm), raw, alpha, params.op); });
}

void fillShade(fz_context* context, fz_device* device, fz_shade* shade, fz_matrix ctm, float alpha,
               fz_color_params params) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    builder.touched(fz_bound_shade(context, shade, ctm));
    if (builder.skipping()) return;
    if ((shade->type != FZ_LINEAR && shade->type != FZ_RADIAL) || !shade->use_function)
        return builder.cannotExpress("a mesh or function shading", true);
    constexpr size_t kFunctionSamples = sizeof shade->function / sizeof shade->function[0];
    builder.samples.resize(kFunctionSamples);
    for (size_t i = 0; i < builder.samples.size(); ++i)
        builder.samples[i] =
            readColour(context, spaceInForce(context, device, shade->colorspace), shade->function[i]);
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
        builder.overprintsZeros = params.op && !params.opm;
        builder.shade(*shade, matrixOf(ctm), area, alpha, params.op);
    });
}

void popClip(fz_context*, fz_device* device) {
    PageBuilder& builder = builderOf(device);
    builder.guard([&] {
        using Kind = PageBuilder::Level::Kind;
        const Kind kind = builder.innermost();
        builder.pop(kind == Kind::ImageMask || kind == Kind::Masked ? kind : Kind::Clip);
    });
}

void beginGroup(fz_context* context, fz_device* device, fz_rect, fz_colorspace* space, int isolated,
                int knockout, int blend, float alpha) {
    PageBuilder& builder = builderOf(device);
    const bool ownSpace = space && fz_colorspace_type(context, space) != FZ_COLORSPACE_CMYK;
    builder.guard([&] { builder.pushGroup(isolated, knockout, blend, alpha, ownSpace); });
}

void endGroup(fz_context*, fz_device* device) {
    PageBuilder& builder = builderOf(device);
    builder.guard([&] { builder.pop(PageBuilder::Level::Kind::Group); });
}

/// What our shapes cannot hold, and which opens a level of its own that a later pop closes.
void inexpressibleLevel(fz_device* device, const char* what, fz_rect area) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    builder.touched(area);
    builder.cannotExpress(what);
    builder.pushPhantom();
}

void clipStrokePath(fz_context* context, fz_device* device, const fz_path* path,
                    const fz_stroke_state* stroke, fz_matrix ctm, fz_rect) {
    inexpressibleLevel(device, "a clip by an outline", fz_bound_path(context, path, stroke, ctm));
}

void clipText(fz_context* context, fz_device* device, const fz_text* text, fz_matrix ctm, fz_rect) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    if (builder.skipping()) return builder.pushPhantom();
    for (const fz_text_span* span = text->head; span; span = span->next)
        if (fz_font_t3_procs(context, span->font))
            return inexpressibleLevel(device, "a clip by Type 3 text",
                                      fz_bound_text(context, text, nullptr, ctm));
    // Text that clips clips by the outlines of its glyphs.
    builder.guard([&] {
        const Matrix toShape = matrixOf(ctm);
        Path outlines{.fillRule = FillRule::NonZero};
        for (const fz_text_span* span = text->head; span; span = span->next) {
            const auto font = ImportedFont::of(span->font);
            for (int i = 0; i < span->len; ++i) {
                const fz_text_item& item = span->items[i];
                if (item.gid < 0) continue;
                const Matrix place{span->trm.a, span->trm.b, span->trm.c, span->trm.d, item.x, item.y};
                outlines.append(
                    font->outline(static_cast<uint32_t>(item.gid)).transformed(place.then(toShape)));
            }
        }
        builder.pushClip(makeCurve(std::move(outlines)));
    });
}

void clipStrokeText(fz_context* context, fz_device* device, const fz_text* text,
                    const fz_stroke_state* stroke, fz_matrix ctm, fz_rect) {
    inexpressibleLevel(device, "a clip by text", fz_bound_text(context, text, stroke, ctm));
}

void clipImageMask(fz_context*, fz_device* device, fz_image* mask, fz_matrix ctm, fz_rect) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    builder.touched(fz_transform_rect(fz_unit_rect, ctm));
    if (builder.skipping()) return builder.pushPhantom();
    builder.guard([&] { builder.pushImageMask(mask); });
}

void beginMask(fz_context* context, fz_device* device, fz_rect area, int luminosity, fz_colorspace* space,
               const float* backdrop, fz_color_params) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return;
    builder.touched(area);
    if (builder.skipping()) return builder.pushPhantom();
    // Over anything but black, what the mask leaves unpainted still shows.
    const int type = space ? fz_colorspace_type(context, space) : FZ_COLORSPACE_GRAY;
    const bool overBlack =
        !backdrop || (type == FZ_COLORSPACE_GRAY && backdrop[0] == 0) ||
        (type == FZ_COLORSPACE_RGB && backdrop[0] == 0 && backdrop[1] == 0 && backdrop[2] == 0) ||
        (type == FZ_COLORSPACE_CMYK && backdrop[3] == 1);
    builder.guard(
        [&] { builder.pushMask(luminosity && overBlack, !luminosity, type == FZ_COLORSPACE_GRAY); });
}

void endMask(fz_context*, fz_device* device) {
    PageBuilder& builder = builderOf(device);
    builder.guard([&] { builder.endMask(); });
}

int beginTile(fz_context*, fz_device* device, fz_rect area, fz_rect, float, float, fz_matrix, int) {
    PageBuilder& builder = builderOf(device);
    if (builder.stopped()) return 0;
    builder.touched(area);
    builder.cannotExpress("a tiling pattern");
    return 0;
}

// The page's own operators pass through a tee: to MuPDF's interpreter, which drives our device, and to
// writers that keep them as content, so that an operator whose painting our shapes cannot express stays
// as it came. Its content is the state that leads up to it (the graphics state, clips and text state,
// without what was painted), the operator with its path, and the ends of what is still open.

enum class Role {
    State,   ///< Sets the graphics or text state.
    Path,    ///< Builds the current path, or marks it as the next clip.
    Paint,   ///< Paints or ends the current path.
    Show,    ///< Paints a shading, an image, a form or text.
    Marked,  ///< Marked content and compatibility sections; optional content is the interpreter's.
    End,
};

struct Tee {
    pdf_processor super;
    pdf_processor* run;
    pdf_processor* state;  ///< Into `stateBuffer`: what leads up to the current operator.
    pdf_processor* path;   ///< Into `pathBuffer`: the path being built.
    pdf_processor* piece;  ///< Into `pieceBuffer`: the current operator.
    fz_buffer* stateBuffer;
    fz_buffer* pathBuffer;
    fz_buffer* pieceBuffer;
    PageBuilder* builder;
    pdf_obj* resources;
    /// Whether the fill and the stroke are in ICC-based colour of a profile that does not convert, by depth
    /// of q (deeper ones count as device colour). Printers read those values in the space's alternate, which
    /// our colours would not say.
    unsigned char iccFill[64];
    unsigned char iccStroke[64];
    /// The text rendering mode, by depth of q like the colours.
    unsigned char render[64];
    int depth;  ///< Of q within the state.
    int inText;
    int shownInText;  ///< Whether the text object has shown text yet.
    int clipPending;
};

std::string_view contentsOf(fz_context* context, fz_buffer* buffer) {
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(context, buffer, &data);
    return {reinterpret_cast<const char*>(data), size};
}

/// After a painting operator: keeps it as content when the device could not express it.
void keepIfInexpressible(fz_context* context, Tee& tee, bool withPath) {
    PageBuilder& builder = *tee.builder;
    const std::optional<Box> bounds = builder.endOp();
    if (!bounds) return;
    const std::string_view state = contentsOf(context, tee.stateBuffer);
    const std::string_view path = withPath ? contentsOf(context, tee.pathBuffer) : std::string_view();
    const std::string_view piece = contentsOf(context, tee.pieceBuffer);
    const int depth = tee.depth;
    const bool inText = tee.inText;
    builder.guard([&] {
        std::string content;
        content.reserve(state.size() + path.size() + piece.size() + 3 * depth + 4);
        content.append(state).append(path).append(piece);
        if (inText) content += "ET\n";
        for (int i = 0; i < depth; ++i) content += "Q\n";
        builder.embed(std::move(content), *bounds, builder.opIsMesh());
    });
}

template <auto A, auto B>
constexpr bool isMember() {
    if constexpr (std::is_same_v<decltype(A), decltype(B)>)
        return A == B;
    else
        return false;
}

/// Whether a colour space, by its resource name or itself, is ICC-based with a profile that does not convert,
/// also as the base of an index.
bool isIccBased(fz_context* context, pdf_obj* resources, pdf_obj* space, int depth = 0) {
    if (depth > 8 || !space) return false;
    if (pdf_is_name(context, space)) {
        pdf_obj* named = pdf_dict_get(context, pdf_dict_get(context, resources, PDF_NAME(ColorSpace)), space);
        return named && named != space && isIccBased(context, resources, named, depth + 1);
    }
    if (!pdf_is_array(context, space)) return false;
    pdf_obj* family = pdf_array_get(context, space, 0);
    if (pdf_name_eq(context, family, PDF_NAME(ICCBased))) return !isMarkedIccSpace(context, space);
    if (pdf_name_eq(context, family, PDF_NAME(Indexed)) || pdf_name_eq(context, family, PDF_NAME(I)))
        return isIccBased(context, resources, pdf_array_get(context, space, 1), depth + 1);
    return false;
}

bool isIccName(fz_context* context, pdf_obj* resources, const char* name) {
    if (!name) return false;
    pdf_obj* named = pdf_dict_gets(context, pdf_dict_get(context, resources, PDF_NAME(ColorSpace)), name);
    return isIccBased(context, resources, named, 1);
}

/// Whether the operator paints in ICC-based colour.
template <auto Member, typename... Args>
bool paintsIcc(fz_context* context, const Tee& tee, Args... args) {
    const int level = std::min(tee.depth, 63);
    const bool fill = tee.iccFill[level], stroke = tee.iccStroke[level];
    using P = pdf_processor;
    if constexpr (isMember<Member, &P::op_f>() || isMember<Member, &P::op_F>() ||
                  isMember<Member, &P::op_fstar>())
        return fill;
    if constexpr (isMember<Member, &P::op_S>() || isMember<Member, &P::op_s>()) return stroke;
    if constexpr (isMember<Member, &P::op_B>() || isMember<Member, &P::op_Bstar>() ||
                  isMember<Member, &P::op_b>() || isMember<Member, &P::op_bstar>())
        return fill || stroke;
    if constexpr (isMember<Member, &P::op_TJ>() || isMember<Member, &P::op_Tj>() ||
                  isMember<Member, &P::op_squote>() || isMember<Member, &P::op_dquote>())
        return fill || stroke;
    if constexpr (isMember<Member, &P::op_Do_image>()) {
        const char* name = std::get<0>(std::tuple<Args...>(args...));
        pdf_obj* image =
            pdf_dict_gets(context, pdf_dict_get(context, tee.resources, PDF_NAME(XObject)), name);
        return isIccBased(context, tee.resources, pdf_dict_get(context, image, PDF_NAME(ColorSpace)));
    }
    if constexpr (isMember<Member, &P::op_BI>())
        return isIccName(context, tee.resources, std::get<1>(std::tuple<Args...>(args...)));
    if constexpr (isMember<Member, &P::op_sh>()) {
        const char* name = std::get<0>(std::tuple<Args...>(args...));
        pdf_obj* shading =
            pdf_dict_gets(context, pdf_dict_get(context, tee.resources, PDF_NAME(Shading)), name);
        return isIccBased(context, tee.resources, pdf_dict_get(context, shading, PDF_NAME(ColorSpace)));
    }
    return false;
}

/// The buffers that hold what noteJpx handed the builder, for the caller to drop after the operator.
struct JpxBuffers {
    fz_buffer* bytes = nullptr;
    fz_buffer* palette = nullptr;
};

/// Whether a colour space of an image dictionary is one that the image's bytes and our writing carry: a
/// device space, or an ICC-based one whose profile converts; its name when it is a device space.
bool carriedSpace(fz_context* context, pdf_obj* space, const char*& device) {
    device = nullptr;
    if (pdf_name_eq(context, space, PDF_NAME(DeviceGray)) ||
        pdf_name_eq(context, space, PDF_NAME(DeviceRGB)) ||
        pdf_name_eq(context, space, PDF_NAME(DeviceCMYK))) {
        device = pdf_to_name(context, space);
        return true;
    }
    return isMarkedIccSpace(context, space);
}

/// When the image of that name is in JPEG 2000, hands its bytes to the builder for the operator that shows
/// it, with the palette of an indexed space, since its code stream holds indices.
JpxBuffers noteJpx(fz_context* context, Tee& tee, const char* name) {
    pdf_obj* image = pdf_dict_gets(context, pdf_dict_get(context, tee.resources, PDF_NAME(XObject)), name);
    pdf_obj* filter = pdf_dict_get(context, image, PDF_NAME(Filter));
    if (pdf_is_array(context, filter) && pdf_array_len(context, filter) == 1)
        filter = pdf_array_get(context, filter, 0);
    if (!pdf_name_eq(context, filter, PDF_NAME(JPXDecode))) return {};
    pdf_obj* space = pdf_dict_get(context, image, PDF_NAME(ColorSpace));
    pdf_obj* decode = pdf_dict_get(context, image, PDF_NAME(Decode));
    PageBuilder::PendingJpx pending;
    JpxBuffers held;
    const char* device = nullptr;
    pdf_obj* family = pdf_is_array(context, space) ? pdf_array_get(context, space, 0) : nullptr;
    if (pdf_name_eq(context, family, PDF_NAME(Indexed)) || pdf_name_eq(context, family, PDF_NAME(I))) {
        // Indices written again with the same palette and decoding read the same.
        pdf_obj* lookup = pdf_array_get(context, space, 3);
        pending.highest = pdf_array_get_int(context, space, 2);
        if (!carriedSpace(context, pdf_array_get(context, space, 1), device) || pending.highest < 0 ||
            pending.highest > 255 ||
            (decode && (!pdf_is_array(context, decode) || pdf_array_len(context, decode) != 2)))
            return {};
        if (decode) {
            pending.hasDecode = true;
            pending.decode[0] = pdf_array_get_real(context, decode, 0);
            pending.decode[1] = pdf_array_get_real(context, decode, 1);
        }
        if (pdf_is_string(context, lookup)) {
            pending.palette = reinterpret_cast<const unsigned char*>(pdf_to_str_buf(context, lookup));
            pending.paletteSize = pdf_to_str_len(context, lookup);
        } else if (pdf_is_stream(context, lookup)) {
            held.palette = pdf_load_stream(context, lookup);
            pending.paletteSize =
                fz_buffer_storage(context, held.palette, const_cast<unsigned char**>(&pending.palette));
        } else {
            return {};
        }
    } else if (decode || (space && !carriedSpace(context, space, device))) {
        return {};  // A space of its own that the image's bytes alone do not carry.
    }
    fz_try(context) { held.bytes = pdf_load_raw_stream(context, image); }
    fz_catch(context) {
        fz_drop_buffer(context, held.palette);
        fz_rethrow(context);
    }
    pending.size = fz_buffer_storage(context, held.bytes, const_cast<unsigned char**>(&pending.data));
    pending.deviceSpace = device;
    pending.alphaInside = pdf_dict_get_int(context, image, PDF_NAME(SMaskInData)) != 0;
    tee.builder->pendingJpx = pending;
    return held;
}

template <typename Op>
struct Forward;

template <typename... Args>
struct Forward<void (*)(fz_context*, pdf_processor*, Args...)> {
    template <auto Member, Role role>
    static void call(fz_context* context, pdf_processor* processor, Args... args) {
        Tee& tee = *reinterpret_cast<Tee*>(processor);
        // The interpreter counts hidden optional content on the tee; the runner skips what it hides.
        tee.run->hidden = tee.super.hidden;
        const auto send = [&](pdf_processor* to) {
            if (to && to->*Member) (to->*Member)(context, to, args...);
        };
        if constexpr (role == Role::State) {
            if constexpr (isMember<Member, &pdf_processor::op_Q>()) {
                if (tee.depth == 0) return send(tee.run);  // A Q without its q changes nothing.
                --tee.depth;
            }
            if constexpr (isMember<Member, &pdf_processor::op_q>()) {
                ++tee.depth;
                if (tee.depth < 64) {
                    tee.iccFill[tee.depth] = tee.iccFill[tee.depth - 1];
                    tee.iccStroke[tee.depth] = tee.iccStroke[tee.depth - 1];
                    tee.render[tee.depth] = tee.render[tee.depth - 1];
                }
            }
            const int level = std::min(tee.depth, 63);
            if constexpr (isMember<Member, &pdf_processor::op_Tr>())
                tee.render[level] = static_cast<unsigned char>(std::get<0>(std::tuple<Args...>(args...)));
            if constexpr (isMember<Member, &pdf_processor::op_cs>())
                tee.iccFill[level] =
                    isIccName(context, tee.resources, std::get<0>(std::tuple<Args...>(args...)));
            if constexpr (isMember<Member, &pdf_processor::op_CS>())
                tee.iccStroke[level] =
                    isIccName(context, tee.resources, std::get<0>(std::tuple<Args...>(args...)));
            if constexpr (isMember<Member, &pdf_processor::op_g>() ||
                          isMember<Member, &pdf_processor::op_rg>() ||
                          isMember<Member, &pdf_processor::op_k>())
                tee.iccFill[level] = 0;
            if constexpr (isMember<Member, &pdf_processor::op_G>() ||
                          isMember<Member, &pdf_processor::op_RG>() ||
                          isMember<Member, &pdf_processor::op_K>())
                tee.iccStroke[level] = 0;
            if constexpr (isMember<Member, &pdf_processor::op_BT>()) tee.inText = 1, tee.shownInText = 0;
            if constexpr (isMember<Member, &pdf_processor::op_ET>()) tee.inText = 0;
            send(tee.state);
            tee.builder->beginOp();
            send(tee.run);
            // A state operator paints only what MuPDF held back, such as text that clips: that cannot be
            // kept as the operator alone.
            tee.builder->endStateOp();
        } else if constexpr (role == Role::Path) {
            if constexpr (isMember<Member, &pdf_processor::op_W>() ||
                          isMember<Member, &pdf_processor::op_Wstar>())
                tee.clipPending = 1;
            send(tee.path);
            send(tee.run);
        } else if constexpr (role == Role::Paint || role == Role::Show) {
            fz_clear_buffer(context, tee.pieceBuffer);
            send(tee.piece);
            tee.builder->beginOp();
            if (paintsIcc<Member>(context, tee, args...))
                tee.builder->cannotExpress("colour by an ICC profile that does not convert");
            JpxBuffers jpx;
            if constexpr (isMember<Member, &pdf_processor::op_Do_image>())
                jpx = noteJpx(context, tee, std::get<0>(std::tuple<Args...>(args...)));
            fz_try(context) { send(tee.run); }
            fz_always(context) {
                tee.builder->pendingJpx = {};
                fz_drop_buffer(context, jpx.bytes);
                fz_drop_buffer(context, jpx.palette);
            }
            fz_catch(context) { fz_rethrow(context); }
            if constexpr (isMember<Member, &pdf_processor::op_TJ>() ||
                          isMember<Member, &pdf_processor::op_Tj>() ||
                          isMember<Member, &pdf_processor::op_squote>() ||
                          isMember<Member, &pdf_processor::op_dquote>()) {
                // MuPDF holds shown text back until the graphics state changes; saving and restoring it
                // paints the text now, within its own operator. Text that clips is held for the whole text
                // object.
                const unsigned char render = tee.render[std::min(tee.depth, 63)];
                if (render < 4) {
                    tee.run->op_q(context, tee.run);
                    tee.run->op_Q(context, tee.run);
                }
                // Text shown before in the same text object moved the text position, which the state does
                // not replay: text kept as it came would start in the wrong place.
                if (tee.shownInText && tee.builder->skipping())
                    tee.builder->giveUp("text kept after other text of its text object");
            }
            keepIfInexpressible(context, tee, role == Role::Paint);
            if constexpr (role == Role::Paint) {
                // What is left of a path once painted is the clip it may set.
                if (tee.clipPending) {
                    const std::string_view path = contentsOf(context, tee.pathBuffer);
                    fz_append_data(context, tee.stateBuffer, path.data(), path.size());
                    tee.state->op_n(context, tee.state);
                }
                tee.clipPending = 0;
                fz_clear_buffer(context, tee.pathBuffer);
            }
            if constexpr (isMember<Member, &pdf_processor::op_TJ>() ||
                          isMember<Member, &pdf_processor::op_Tj>() ||
                          isMember<Member, &pdf_processor::op_squote>() ||
                          isMember<Member, &pdf_processor::op_dquote>()) {
                tee.shownInText = 1;
            }
        } else if constexpr (role == Role::Marked) {
            send(tee.run);
        } else {
            send(tee.run);
            send(tee.state);
            send(tee.path);
            send(tee.piece);
        }
    }
};

#define OVELIN_TEE(op, role) \
    tee.super.op = Forward<decltype(pdf_processor::op)>::call<&pdf_processor::op, Role::role>

void setUpTee(Tee& tee) {
    OVELIN_TEE(op_w, State);
    OVELIN_TEE(op_j, State);
    OVELIN_TEE(op_J, State);
    OVELIN_TEE(op_M, State);
    OVELIN_TEE(op_d, State);
    OVELIN_TEE(op_ri, State);
    OVELIN_TEE(op_i, State);
    OVELIN_TEE(op_gs_begin, State);
    OVELIN_TEE(op_gs_BM, State);
    OVELIN_TEE(op_gs_ca, State);
    OVELIN_TEE(op_gs_CA, State);
    OVELIN_TEE(op_gs_SMask, State);
    OVELIN_TEE(op_gs_end, State);
    OVELIN_TEE(op_q, State);
    OVELIN_TEE(op_Q, State);
    OVELIN_TEE(op_cm, State);
    OVELIN_TEE(op_m, Path);
    OVELIN_TEE(op_l, Path);
    OVELIN_TEE(op_c, Path);
    OVELIN_TEE(op_v, Path);
    OVELIN_TEE(op_y, Path);
    OVELIN_TEE(op_h, Path);
    OVELIN_TEE(op_re, Path);
    OVELIN_TEE(op_S, Paint);
    OVELIN_TEE(op_s, Paint);
    OVELIN_TEE(op_F, Paint);
    OVELIN_TEE(op_f, Paint);
    OVELIN_TEE(op_fstar, Paint);
    OVELIN_TEE(op_B, Paint);
    OVELIN_TEE(op_Bstar, Paint);
    OVELIN_TEE(op_b, Paint);
    OVELIN_TEE(op_bstar, Paint);
    OVELIN_TEE(op_n, Paint);
    OVELIN_TEE(op_W, Path);
    OVELIN_TEE(op_Wstar, Path);
    OVELIN_TEE(op_BT, State);
    OVELIN_TEE(op_ET, State);
    OVELIN_TEE(op_Tc, State);
    OVELIN_TEE(op_Tw, State);
    OVELIN_TEE(op_Tz, State);
    OVELIN_TEE(op_TL, State);
    OVELIN_TEE(op_Tf, State);
    OVELIN_TEE(op_Tr, State);
    OVELIN_TEE(op_Ts, State);
    OVELIN_TEE(op_Td, State);
    OVELIN_TEE(op_TD, State);
    OVELIN_TEE(op_Tm, State);
    OVELIN_TEE(op_Tstar, State);
    OVELIN_TEE(op_TJ, Show);
    OVELIN_TEE(op_Tj, Show);
    OVELIN_TEE(op_squote, Show);
    OVELIN_TEE(op_dquote, Show);
    OVELIN_TEE(op_d0, State);
    OVELIN_TEE(op_d1, State);
    OVELIN_TEE(op_CS, State);
    OVELIN_TEE(op_cs, State);
    OVELIN_TEE(op_SC_pattern, State);
    OVELIN_TEE(op_sc_pattern, State);
    OVELIN_TEE(op_SC_shade, State);
    OVELIN_TEE(op_sc_shade, State);
    OVELIN_TEE(op_SC_color, State);
    OVELIN_TEE(op_sc_color, State);
    OVELIN_TEE(op_G, State);
    OVELIN_TEE(op_g, State);
    OVELIN_TEE(op_RG, State);
    OVELIN_TEE(op_rg, State);
    OVELIN_TEE(op_K, State);
    OVELIN_TEE(op_k, State);
    OVELIN_TEE(op_BI, Show);
    OVELIN_TEE(op_sh, Show);
    OVELIN_TEE(op_Do_image, Show);
    OVELIN_TEE(op_Do_form, Show);
    OVELIN_TEE(op_MP, Marked);
    OVELIN_TEE(op_DP, Marked);
    OVELIN_TEE(op_BMC, Marked);
    OVELIN_TEE(op_BDC, Marked);
    OVELIN_TEE(op_EMC, Marked);
    OVELIN_TEE(op_BX, Marked);
    OVELIN_TEE(op_EX, Marked);
    OVELIN_TEE(op_gs_OP, State);
    OVELIN_TEE(op_gs_op, State);
    OVELIN_TEE(op_gs_OPM, State);
    OVELIN_TEE(op_gs_UseBlackPtComp, State);
    OVELIN_TEE(op_END, End);
    tee.super.close_processor = [](fz_context* context, pdf_processor* processor) {
        Tee& self = *reinterpret_cast<Tee*>(processor);
        for (pdf_processor* child : {self.run, self.state, self.path, self.piece})
            if (child) pdf_close_processor(context, child);
    };
    tee.super.drop_processor = [](fz_context* context, pdf_processor* processor) {
        Tee& self = *reinterpret_cast<Tee*>(processor);
        for (pdf_processor* child : {self.run, self.state, self.path, self.piece})
            pdf_drop_processor(context, child);
        for (fz_buffer* buffer : {self.stateBuffer, self.pathBuffer, self.pieceBuffer})
            fz_drop_buffer(context, buffer);
    };
}

#undef OVELIN_TEE

fz_device* newImportDevice(fz_context* context, PageBuilder& builder, pdf_document* document,
                           fz_default_colorspaces* defaults) {
    fz_device* device = fz_new_device_of_size(context, sizeof(ImportDevice));
    reinterpret_cast<ImportDevice*>(device)->builder = &builder;
    reinterpret_cast<ImportDevice*>(device)->defaults = fz_keep_default_colorspaces(context, defaults);
    reinterpret_cast<ImportDevice*>(device)->intentProfile = -1;
    pdf_obj* intents = pdf_dict_getp(context, pdf_trailer(context, document), "Root/OutputIntents");
    for (int i = 0, n = pdf_array_len(context, intents); i < n; ++i)
        if (pdf_obj* profile =
                pdf_dict_get(context, pdf_array_get(context, intents, i), PDF_NAME(DestOutputProfile))) {
            reinterpret_cast<ImportDevice*>(device)->intentProfile = iccStreamProfileNumber(context, profile);
            break;
        }
    device->set_default_colorspaces = setDefaults;
    device->drop_device = dropDevice;
    device->fill_path = fillPath;
    device->stroke_path = strokePath;
    device->clip_path = clipPath;
    device->clip_stroke_path = clipStrokePath;
    device->fill_text = fillText;
    device->stroke_text = strokeText;
    device->clip_text = clipText;
    device->clip_stroke_text = clipStrokeText;
    device->ignore_text = ignoreText;
    device->fill_shade = fillShade;
    device->fill_image = fillImage;
    device->fill_image_mask = fillImageMask;
    device->clip_image_mask = clipImageMask;
    device->pop_clip = popClip;
    device->begin_mask = beginMask;
    device->end_mask = endMask;
    device->begin_group = beginGroup;
    device->end_group = endGroup;
    device->begin_tile = beginTile;
    return device;
}

}  // namespace

ParsedPage parsePage(const PdfFragment& page) {
    PageBuilder builder(page);
    // Out here, so that a jump inside the run leaves them as they were set.
    fz_device* device = nullptr;
    fz_device* budgeted = nullptr;
    Tee* tee = nullptr;
    PaintBudget budget;
    const std::string what =
        "无法解析“" + page.source->name() + "”的第 " + std::to_string(page.page + 1) + " 页";
    try {
        withPageRun(what, page, [&](fz_context* context, const PageRun& run) {
            fz_try(context) {
                spendOnType3Glyphs(context, run.document, run.page, budget);
                device = newImportDevice(context, builder, run.document, run.defaults);
                budgeted = newBudgetDevice(context, device, budget);
                tee = static_cast<Tee*>(pdf_new_processor(context, sizeof(Tee)));
                tee->builder = &builder;
                tee->resources = run.resources;
                builder.resources = run.resources;
                // Before the first text: finding them gives their glyph tables the glyphs their
                // encodings name, which the interpreter then shows.
                builder.findFonts(context);
                setUpTee(*tee);
                tee->super.usage = "View";
                tee->stateBuffer = fz_new_buffer(context, 1024);
                tee->pathBuffer = fz_new_buffer(context, 256);
                tee->pieceBuffer = fz_new_buffer(context, 256);
                tee->state = pdf_new_buffer_processor(context, tee->stateBuffer, 1);
                tee->path = pdf_new_buffer_processor(context, tee->pathBuffer, 1);
                tee->piece = pdf_new_buffer_processor(context, tee->pieceBuffer, 1);
                tee->run = pdf_new_run_processor(context, budgeted, run.toShape, "View", nullptr,
                                                 run.defaults, &builder.cookie);
                pdf_process_contents(context, &tee->super, run.document, run.resources,
                                     pdf_dict_get(context, run.page, PDF_NAME(Contents)), &builder.cookie);
                pdf_close_processor(context, &tee->super);
                fz_close_device(context, budgeted);
                fz_close_device(context, device);
            }
            fz_always(context) {
                builder.releaseFonts(context);
                pdf_drop_processor(context, &tee->super);
                fz_drop_device(context, budgeted);
                fz_drop_device(context, device);
            }
            fz_catch(context) { fz_rethrow(context); }
        });
    } catch (const HostError&) {
        refuseIfSpent(budget, what);
        throw;
    }
    ParsedPage parsed;
    parsed.shapes = builder.finish();
    parsed.inexpressible = builder.inexpressible() || builder.failed();
    parsed.reason = builder.reason();
    return parsed;
}

}  // namespace ovelin::drawing
