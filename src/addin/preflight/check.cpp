#include "addin/preflight/check.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <string_view>

#include "addin/shared/attempt.h"
#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"
#include "addin/shared/progress.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

using enum Category;

HostBitmapOptions rasterOptions(ImageMode mode, int resolution) {
    HostBitmapOptions options;
    options.mode = mode;
    options.transparentBackground = true;
    options.resolution = std::clamp(resolution, 1, 10000);
    return options;
}

struct Cmyk {
    double c = 0, m = 0, y = 0, k = 0;
};

Cmyk cmykOf(const HostColor& colour) {
    if (colour.IsNull() || !colour.IsCMYK()) return {};
    return {colour.CMYKCyan(), colour.CMYKMagenta(), colour.CMYKYellow(), colour.CMYKBlack()};
}

std::string cmykText(const Cmyk& v) {
    return numberText(v.c) + "C" + numberText(v.m) + "M" + numberText(v.y) + "Y" + numberText(v.k) + "K";
}

bool isType(const HostColor& colour, ColorType type) { return !colour.IsNull() && colour.Type() == type; }

/// Whether a shape's transparency blends it with what lies below. A uniform one that takes the fill's inks
/// out of all below (merge mode 10) prints those inks at zero, as an overprinting colour of several inks
/// comes in from a PDF: it is no transparency of the customer's, and none goes out for it.
TransparencyType blendingType(const HostTransparency& transparency) {
    const TransparencyType type = transparency.Type();
    if (type == TransparencyType::Uniform && transparency.MergeMode() == MergeMode::RemoveInks)
        return TransparencyType::None;
    return type;
}

/// What a whole run reads once rather than at every shape: the limits as numbers, and the last font size
/// as written.
struct Limits {
    explicit Limits(const PreflightOptions& o) {
        for (int box = 0; box < 15; ++box) lenient[size_t(box)] = o.lenient(box);
        for (int box = 3; box <= 7; ++box) strictOr[size_t(box)] = o.strict(box).value_or(o.lenient(box));
    }
    std::array<double, 15> lenient{};
    std::array<double, 15> strictOr{};  ///< The limit when it is a number, else as `lenient`.

    /// A font size as the lists write it. Texts come in runs of one size, so the last one is kept.
    const std::string& sizeText(double points) const {
        if (sizeWritten_.empty() || !(points == size_) || std::signbit(points) != std::signbit(size_)) {
            size_ = points;
            sizeWritten_ = numberText(points);
        }
        return sizeWritten_;
    }

private:
    mutable double size_ = 0;
    mutable std::string sizeWritten_;
};

std::string blendingName(EmbeddedBlending blending) {
    switch (blending) {
    case EmbeddedBlending::SoftMask: return "软蒙版";
    case EmbeddedBlending::Knockout: return "挖空组";
    case EmbeddedBlending::BlendMode: return "混合模式";
    case EmbeddedBlending::Alpha: return "透明度";
    case EmbeddedBlending::MaskedImage: return "透明位图";
    }
    return "";
}

/// One call of the classifier: one shape, with the repair state of that shape.
/// Ends a look at a copy of a page that met something to repair: the walk checks that page itself.
struct LeftToWalk {};

class Classifier {
public:
    /// `looking`: the shape is in a copy of its page, taken on a thread that read the page ahead; what
    /// would be repaired is left to the walk on the document itself.
    Classifier(const PreflightOptions& options, const Limits& limits, FindingStore& store, int page,
               std::vector<LocatorStep>& path, bool looking)
        : o_(options), limits_(limits), store_(store), page_(page), path_(path), looking_(looking) {}

    void check(HostShape shape) {
        store_.countChecked();
        shape_ = shape;
        type_ = shape.Type();
        id_ = shape.Id();
        switch (type_) {
        case ShapeType::Bitmap: bitmap(); break;
        case ShapeType::Text: text(); break;
        case ShapeType::Group:
            // A group that blends as one is a transparent shape of its own, besides what its members are.
            if (shape.BlendsAsOne()) {
                transparency(false);
                if (rasterised_) break;
            }
            for (const HostShape& member : shape.Shapes().All().Items()) child(member);
            break;
        case ShapeType::Blend: record(Blend); break;
        case ShapeType::Extrusion: record(Extrusion); break;
        case ShapeType::Embedded:
            record(Embedded);
            inside(shape.EmbeddedContents());
            break;
        case ShapeType::Contour: record(Contour); break;
        case ShapeType::Dimension:
            if (repairs(9)) shape.Separate().ConvertToCurves();
            break;
        case ShapeType::DropShadow:
            if (!o_.finds(12)) break;
            if (repairs(8)) {
                shape.Separate();
                record(DropShadow, "", true);
            } else {
                record(DropShadow);
            }
            break;
        case ShapeType::Table: {
            const bool repair = repairs(9);
            if (repair) shape.BreakApartTable();
            record(Table, "", repair);
            break;
        }
        case ShapeType::Symbol: {
            if (looking_) throw LeftToWalk{};
            // Symbols are always turned into their objects, which are then checked like any others.
            record(Symbol, "", true);
            for (const HostShape& part : shape.Symbol().RevertToObjects().Items()) child(part);
            break;
        }
        case ShapeType::Mesh: mesh(); break;
        default: common(); break;
        }
    }

private:
    /// Whether a repair box is ticked; in a look at a copy, where nothing is repaired, it ends the look.
    bool repairs(int box) const {
        if (!o_.repairs(box)) return false;
        if (looking_) throw LeftToWalk{};
        return true;
    }

    void child(const HostShape& shape) {
        Tally tally;
        if (!attempt(tally, [&] { Classifier(o_, limits_, store_, page_, path_, looking_).check(shape); }))
            store_.countUnchecked();
    }

    Locator locator() const {
        Locator key{page_, {}};
        key.steps.reserve(path_.size() + 1);
        key.steps.assign(path_.begin(), path_.end());
        key.steps.push_back({type_, id_});
        return key;
    }

    std::string idText() const { return "(id:" + numberText(static_cast<double>(id_)) + "):"; }

    /// The object form: "(id: 5):details". An entry is marked when its own repair ran or the shape was
    /// made a bitmap before it was recorded.
    void record(Category category, const std::string& details = "", bool repaired = false,
                const std::string& qualifier = "", const std::string& notes = "") {
        recordBody(category, idText() + details, repaired, qualifier, notes);
    }

    void recordBody(Category category, std::string body, bool repaired, const std::string& qualifier = "",
                    const std::string& notes = "") {
        store_.add({category, page_, qualifier, std::move(body), notes, repaired || rasterised_, locator()});
    }

    /// The one conversion to a bitmap a shape may get in a call; later steps read what was read before.
    void rasterise(ImageMode mode, int resolution) {
        if (rasterised_) return;
        shape_.ConvertToBitmap(rasterOptions(mode, resolution));
        rasterised_ = true;
    }

    struct TransparencyFound {
        std::string qualifier;  ///< " " or "●射线".
        std::string version;    ///< "近似高版本透明" or empty.
    };

    /// The effect-transparency test of meshes and bitmaps; converts when asked to. `seeThrough`: the
    /// bitmap's own pixels let what is below show through, which is transparency whatever the shape's.
    std::optional<TransparencyFound> effectTransparency(bool seeThrough = false) {
        const HostTransparency transparency = shape_.Transparency();
        const TransparencyType type = blendingType(transparency);
        if ((type == TransparencyType::None && !seeThrough) || !o_.finds(10)) return std::nullopt;
        TransparencyFound found{" ", ""};
        if (HostApplication().VersionMajor() == 14 && static_cast<int>(transparency.MergeMode()) > 26) {
            store_.count(Counter::NewerTransparency);
            found.version = "近似高版本透明";
        }
        if (type == TransparencyType::Fountain && transparency.Fountain().Type() == FountainType::Radial) {
            found.qualifier = "●射线";
            store_.count(Counter::Radial);
        }
        if (repairs(6)) rasterise(ImageMode::CMYK, 600);
        return found;
    }

    void mesh() {
        if (!o_.finds(11)) return inside(shape_.EmbeddedContents());
        // The transparency is read before the mesh may become a bitmap; the shape is converted once.
        const auto found = effectTransparency();
        if (repairs(7)) rasterise(ImageMode::CMYK, 600);
        if (found) {
            store_.add({EffectTransparency, page_, "网状" + found->qualifier,
                        "id:" + numberText(double(id_)) + found->version, "", rasterised_, locator()});
            if (repairs(6)) return;
        }
        record(Mesh, "", rasterised_);
        if (!rasterised_) inside(shape_.EmbeddedContents());
    }

    /// What an embedded object or mesh prints with, listed under the categories of our own shapes with the
    /// object as the finding's shape. Nothing in it can be repaired where it stands: no entry is marked.
    void inside(const HostEmbeddedContents& used) {
        const auto isProcess = [](const std::string& ink) {
            return ink == "Cyan" || ink == "Magenta" || ink == "Yellow" || ink == "Black";
        };
        std::vector<std::string> spots;
        const auto spotsOf = [&](const HostInkSpace& space) {
            for (const std::string& ink : space.inks)
                if (!isProcess(ink) && std::find(spots.begin(), spots.end(), ink) == spots.end())
                    spots.push_back(ink);
        };
        for (const HostInkSpace& space : used.paint) spotsOf(space);
        for (const HostEmbeddedImage& image : used.images) spotsOf(image.space);
        if (o_.finds(7))
            for (const std::string& ink : spots) record(SpotColour, "内含 " + ink);
        if (o_.find[20] == 1)
            for (const HostInkSpace& space : used.paint)
                // The check has no category of Lab colour: inside an object it is listed with RGB, as
                // colour that is not the press's and must be converted before it prints.
                if (space.type == ColorType::RGB || space.type == ColorType::Lab)
                    record(RgbVector, std::string(space.iccBased ? "内含 ICC " : "内含 ") +
                                          (space.type == ColorType::Lab ? "Lab" : "RGB"));
        for (const HostEmbeddedImage& image : used.images) insideImage(image);
        // The transparency inside is listed like a shape's of ours, by what it is.
        if (o_.finds(10))
            for (const EmbeddedBlending blending : used.blending)
                record(Transparency, "内含 " + blendingName(blending), false, "(");
        if (o_.finds(13))
            for (const HostEmbeddedFont& font : used.fonts)
                record(Font, "内含 " + font.name + (font.type3 ? " Type 3" : font.embedded ? "" : " 未嵌入"));
    }

    void insideImage(const HostEmbeddedImage& image) {
        std::string modeText;
        switch (image.space.type) {
        case ColorType::RGB:
            modeText = "RGB位图";
            store_.count(Counter::RgbBitmaps);
            break;
        case ColorType::CMYK:
            modeText = "CMYK位图";
            store_.count(Counter::CmykBitmaps);
            break;
        case ColorType::Gray:
            modeText = "灰度位图";
            store_.count(Counter::GreyBitmaps);
            break;
        case ColorType::None:
            modeText = "黑白位图";
            store_.count(Counter::BlackAndWhiteBitmaps);
            break;
        case ColorType::Lab: modeText = "Lab位图"; break;
        default: modeText = "专色位图"; break;
        }
        if (image.space.iccBased) modeText = "ICC " + modeText;
        const int rx = image.resolutionX, ry = image.resolutionY;
        const std::string body = "#" + numberText(rx) + " x" + numberText(ry) + "dpi " + modeText + " 内含";
        bool flagged = false;
        if (o_.finds(2) && (rx < limits_.lenient[2] || ry < limits_.lenient[2])) {
            recordBody(LowResolution, body, false);
            flagged = true;
        }
        if (o_.finds(3) && (rx > limits_.strictOr[3] || ry > limits_.strictOr[3])) {
            recordBody(HighResolution, body, false);
            flagged = true;
        }
        if (!flagged) recordBody(NormalBitmap, body, false);
    }

    void text() {
        HostText text = shape_.Text();
        std::string overflow;
        if (!text.IsArtistic() && text.Overflow()) {
            overflow = "文本溢出";
            store_.count(Counter::TextOverflow);
        }
        const HostTextRange range = text.Range();
        HostOutline outline = shape_.Outline();
        OutlineType type = outline.Type();
        if (o_.finds(13) && range.Length() > 0) {
            record(Font, overflow + limits_.sizeText(range.FontSize()) + "pt " + range.FontName());
            if (o_.finds(4)) {
                HostColor fill = shape_.Fill().UniformColor();
                const HostColor fillNow = fill.Clone();
                // Without an outline its colour reads as none, which is never a rich black.
                HostColor line, lineNow;
                if (type != OutlineType::None) {
                    line = outline.Color();
                    lineNow = line.Clone();
                }
                // A new outline colour makes the outline solid.
                if (richBlack(fill, line, fillNow, lineNow)) type = outline.Type();
            }
        }
        // Text in RGB is RGB vector art too: its characters print through a conversion like any fill.
        if (o_.find[20] == 1 && range.Length() > 0) {
            const HostColor fill = shape_.Fill().UniformColor();
            const HostColor line = type == OutlineType::None ? HostColor() : outline.Color();
            const bool fillRgb = isType(fill, ColorType::RGB), lineRgb = isType(line, ColorType::RGB);
            if (fillRgb || lineRgb)
                record(RgbVector, fillRgb && !lineRgb ? "文字填充" : fillRgb ? "文字填充及边框" : "文字边框");
        }
        corners(outline, type, type == OutlineType::Solid ? outline.Width() : 0);
    }

    bool rich(const Cmyk& v) const {
        const auto& limit = limits_.strictOr;
        return v.c >= limit[4] && v.m >= limit[5] && v.y >= limit[6] && v.k >= limit[7];
    }

    /// `fill` and `outline` are the shape's live colours, `fillNow` and `outlineNow` their values as read
    /// once. Returns whether it repaired either.
    bool richBlack(HostColor& fill, HostColor& outline, const HostColor& fillNow,
                   const HostColor& outlineNow) {
        const Cmyk fillValues = cmykOf(fillNow), outlineValues = cmykOf(outlineNow);
        const bool fillRich = fillNow.IsCMYK() && rich(fillValues);
        const bool outlineRich = !outlineNow.IsNull() && outlineNow.IsCMYK() && rich(outlineValues);
        if (!fillRich && !outlineRich) return false;
        std::string details = fillRich && outlineRich ? "填充及边框" + cmykText(fillValues)
                              : fillRich              ? "填充" + cmykText(fillValues)
                                                      : "边框" + cmykText(outlineValues);
        const bool repair = repairs(3);
        if (repair) {
            if (fillRich) fill.CMYKAssign(0, 0, 0, 100);
            if (outlineRich) outline.CMYKAssign(0, 0, 0, 100);
        }
        record(RichBlack, details, repair);
        return repair;
    }

    /// `type` and `width` are the outline's as read; the width is only read for a solid one.
    void corners(HostOutline& outline, OutlineType type, double width) {
        if (type != OutlineType::Solid || width <= 0) return;
        HostOutlineProperties properties;
        if (repairs(16)) properties.lineJoin = LineJoin::Bevel;
        if (repairs(17)) {
            properties.lineJoin = LineJoin::Round;
            properties.lineCaps = LineCap::Round;
        }
        if (properties.lineJoin) outline.SetProperties(properties);
    }

    void bitmap() {
        HostBitmap bitmap = shape_.Bitmap();
        const ImageMode mode = bitmap.Mode();
        if (mode == ImageMode::Duotone && o_.finds(7)) {
            // A duotone's spot inks are spot colour as a fill's are, and a bitmap has no CMYK to repair them
            // to.
            const HostBitmapPalette inks = bitmap.Palette();
            for (int index = 1, count = inks.Count(); index <= count; ++index)
                if (const HostColor ink = inks.Item(index).Color(); ink.IsSpot())
                    record(SpotColour, "位图 " + ink.Name());
        }
        if ((mode == ImageMode::Duotone && !o_.finds(18)) ||
            (mode == ImageMode::BlackAndWhite && !o_.finds(19)))
            return;
        const int rx = bitmap.ResolutionX(), ry = bitmap.ResolutionY();
        std::string modeText;
        switch (mode) {
        case ImageMode::BlackAndWhite:
            modeText = "黑白位图";
            store_.count(Counter::BlackAndWhiteBitmaps);
            break;
        case ImageMode::CMYK:
            modeText = "CMYK位图";
            store_.count(Counter::CmykBitmaps);
            break;
        case ImageMode::RGB:
            modeText = "RGB位图";
            store_.count(Counter::RgbBitmaps);
            break;
        case ImageMode::Gray:
            modeText = "灰度位图";
            store_.count(Counter::GreyBitmaps);
            break;
        case ImageMode::Duotone:
            modeText = "双色位图";
            store_.count(Counter::DuotoneBitmaps);
            break;
        default: break;
        }
        const std::string resolution = "#" + numberText(rx) + " x" + numberText(ry) + "dpi " + modeText;
        const auto entry = [&](Category category, const std::string& extra, bool repaired) {
            recordBody(category, resolution + extra, repaired);
        };
        if (mode == ImageMode::BlackAndWhite && shape_.Outline().Type() == OutlineType::None &&
            shape_.Fill().Type() == FillType::None)
            entry(BlackAndWhiteProblem, "", false);
        bool flagged = false;
        const std::string name = shape_.Name();
        for (const char* part : {"Copy", "副本", "layer", "图层"}) {
            if (name.find(part) == std::string::npos) continue;
            entry(LayerBitmap, "", false);
            flagged = true;
            break;
        }
        const double angle = shape_.RotationAngle();
        if (o_.finds(5) && angle != 0) {
            entry(RotatedBitmap, numberText(roundTo(angle, 2)) + "度 ", false);
            flagged = true;
        }
        if (o_.finds(6) && bitmap.Cropped()) {
            entry(CroppedBitmap, "", false);
            flagged = true;
        }
        // A resampling to no resolution at all, or to more pixels than a bitmap holds, is refused: the
        // bitmap stays and the entry is not marked.
        const auto resample = [&](double wanted) {
            const long long dpi = roundHalfEven(wanted);
            if (dpi <= 0) return false;
            const Box box = shape_.GetBoundingBox();
            if (!refuseBitmap("", box.width, box.height, static_cast<double>(dpi)).empty()) return false;
            rasterise(mode, static_cast<int>(dpi));
            return true;
        };
        if (o_.finds(2) && (rx < limits_.lenient[2] || ry < limits_.lenient[2])) {
            const bool repaired = repairs(1) && resample(limits_.lenient[9]);
            entry(LowResolution, "", repaired);
            if (repaired) return;
            flagged = true;
        }
        if (o_.finds(3) && (rx > limits_.strictOr[3] || ry > limits_.strictOr[3])) {
            const bool repaired = repairs(2) && resample(limits_.lenient[10] - 5);
            entry(HighResolution, "", repaired);
            if (repaired) return;
            flagged = true;
        }
        if (const auto found = effectTransparency(o_.finds(10) && bitmap.Transparent())) {
            store_.add({EffectTransparency, page_, "位图" + found->qualifier, resolution + found->version, "",
                        rasterised_, locator()});
            if (repairs(6)) return;
            flagged = true;
        }
        if (!flagged) entry(NormalBitmap, "", false);
    }

    void common() {
        const int code = static_cast<int>(type_);
        if (code >= 1 && code <= 4) plain();
        if (type_ == ShapeType::PerfectShape) plain();
        closing();
    }

    void plain() {
        HostOutline outline = shape_.Outline();
        OutlineType type = outline.Type();
        double width = type == OutlineType::None ? 0 : outline.Width();
        if (o_.finds(1) && width > 0 && width <= limits_.lenient[1]) {
            const double repairWidth = limits_.lenient[8];
            const bool repair = repairs(0) && repairWidth > 0;  // a width of nothing repairs nothing
            if (repair) {
                outline.SetWidth(repairWidth);
                type = outline.Type();
                width = outline.Width();
            }
            record(Hairline, numberText(width) + "mm ", repair);
        }
        corners(outline, type, width);
        // The colours are read once, and again only after a repair has changed them.
        HostColor fill = shape_.Fill().UniformColor(), line = outline.Color();
        HostColor fillNow = fill.Clone(), lineNow = line.Clone();
        if (o_.finds(4) && richBlack(fill, line, fillNow, lineNow)) {
            fillNow = fill.Clone();
            lineNow = line.Clone();
        }
        const bool fillSpot = fillNow.IsSpot(), lineSpot = lineNow.IsSpot();
        if (o_.finds(7) && (fillSpot || lineSpot)) {
            const std::string details = fillSpot && !lineSpot ? "填充 " + fillNow.Name()
                                        : fillSpot            ? "填充及边框 " + fillNow.Name()
                                                              : "边框 " + lineNow.Name();
            const bool repair = repairs(5);
            if (repair) {
                if (fillSpot) fill.ConvertToCMYK();
                if (lineSpot) line.ConvertToCMYK();
                fillNow = fill.Clone();
                lineNow = line.Clone();
            }
            record(SpotColour, details, repair);
        }
        const bool fillRgb = isType(fillNow, ColorType::RGB), lineRgb = isType(lineNow, ColorType::RGB);
        if (o_.find[20] == 1 && (fillRgb || lineRgb)) {
            const auto rgb = [](const HostColor& c) {
                return "RGB(" + formatNumber(c.RGBRed()) + "," + formatNumber(c.RGBGreen()) + "," +
                       formatNumber(c.RGBBlue()) + ")";
            };
            record(RgbVector, fillRgb && !lineRgb ? "填充 " + rgb(fillNow)
                              : fillRgb           ? "填充及边框 " + rgb(fillNow)
                                                  : "边框 " + rgb(lineNow));
        }
        const bool whiteFill = fillNow.IsWhite() && shape_.OverprintFill();
        const bool whiteLine = lineNow.IsWhite() && shape_.OverprintOutline();
        if (o_.finds(9) && (whiteFill || whiteLine)) {
            const bool repair = repairs(4);
            if (repair) {
                shape_.SetOverprintFill(false);
                shape_.SetOverprintOutline(false);
            }
            record(WhiteOverprint,
                   whiteFill && !whiteLine ? "填充叠印"
                   : whiteFill             ? "填充和边框叠印"
                                           : "边框叠印",
                   repair);
        }
        if (type_ == ShapeType::Curve) {
            if (o_.finds(14)) recordBody(CurveOutline, "(id:" + numberText(double(id_)) + ")", false);
            transparency(true);
            if (rasterised_) return;
            HostCurve curve = shape_.Curve();
            const int nodes = curve.Nodes().Count();
            if (o_.finds(0) && nodes >= limits_.lenient[0]) record(HugeNodes, numberText(nodes));
            bool differ = false;
            const HostSubPaths subPaths = curve.SubPaths();
            for (int i = 1; i <= subPaths.Count() && !differ; ++i) {
                const HostSubPath subPath = subPaths.Item(i);
                differ = subPath.Closed() && subPath.Nodes().Count() != subPath.Segments().Count();
            }
            if (differ) record(ClosedPath);
        } else {
            transparency(false);
        }
    }

    void transparency(bool curveForm) {
        const HostTransparency transparency = shape_.Transparency();
        const TransparencyType type = blendingType(transparency);
        if (type == TransparencyType::None || (!curveForm && !o_.finds(10))) return;
        std::string version, problem;
        if (HostApplication().VersionMajor() == 14 && static_cast<int>(transparency.MergeMode()) > 26) {
            store_.count(Counter::NewerTransparency);
            version = "近似高版本透明";
        }
        const bool appliedToFill = transparency.AppliedTo() == TransparencyTarget::Fill;
        const bool problemFound = curveForm ? o_.finds(10) && !shape_.Curve().Closed() && appliedToFill &&
                                                  shape_.Outline().Type() == OutlineType::Solid
                                            : appliedToFill && shape_.Fill().Type() == FillType::None;
        if (problemFound) {
            store_.count(Counter::ProblemTransparency);
            problem = "问题透明";
        }
        std::string qualifier = "(";
        if (type == TransparencyType::Fountain && transparency.Fountain().Type() == FountainType::Radial) {
            qualifier = "●射线";
            store_.count(Counter::Radial);
        } else if (type == TransparencyType::Pattern && !transparency.Pattern().TransformWithShape()) {
            qualifier = "▲未锁定";
        }
        if (repairs(6)) rasterise(ImageMode::CMYK, 600);
        record(Transparency, problem + version, false, qualifier, problem);
    }

    void closing() {
        if (rasterised_) return;  // the shape that was checked is a bitmap now
        fountain();
        if (!shape_.Effects().Lens().IsNull() && shape_.Transparency().Type() == TransparencyType::None)
            record(Lens);
        if (shape_.Locked()) {
            store_.count(Counter::Locked);
            const bool repair = repairs(11);
            if (repair) {
                shape_.SetLocked(false);
                shape_.Document().MasterPage().UnlockAllShapes();
            }
            record(Locked, "", repair);
        }
        HostPowerClip clip = shape_.PowerClip();
        if (clip.IsNull()) return;
        store_.count(Counter::Clips);
        record(Clip);
        if (!clip.LockContents()) {
            store_.count(Counter::UnlockedClips);
            const bool repair = repairs(10);
            if (repair) clip.SetLockContents(true);
            record(UnlockedClip, "", repair);
        }
        path_.push_back({type_, id_});
        for (const HostShape& inside : clip.Shapes().All().Items()) child(inside);
        path_.pop_back();
    }

    void fountain() {
        HostFill fill = shape_.Fill();
        if (!o_.finds(8) || fill.Type() != FillType::Fountain) return;
        const HostFountainFill fountain = fill.Fountain();
        bool white = false;
        const HostFountainColors colours = fountain.Colors();
        for (int i = 1; i <= colours.Count() && !white; ++i) white = colours.Item(i).Color().IsWhite();
        std::string note;
        bool repair = false;
        if (shape_.OverprintFill() && white) {
            note = "白色叠印";
            store_.noteToken("白色叠印");
            repair = repairs(4);
            if (repair) shape_.SetOverprintFill(false);
        }
        const bool radial = fountain.Type() == FountainType::Radial;
        if (radial) store_.count(Counter::Radial);
        // A shape listed already by another check gets no entry of its own.
        const auto earlier = store_.ofShape(id_);
        if (!earlier.empty()) {
            for (Finding* finding : earlier)
                if (finding->qualifier == "●射线") store_.requalify(*finding, "＋渐变●射线");
            return;
        }
        record(Fountain, note, repair, radial ? "●射线" : "", note);
    }

    const PreflightOptions& o_;
    const Limits& limits_;
    FindingStore& store_;
    int page_;
    std::vector<LocatorStep>& path_;
    HostShape shape_;
    ShapeType type_ = ShapeType::Any;
    HostId id_ = 0;
    bool rasterised_ = false;
    bool looking_ = false;
};

}  // namespace

namespace {

void checkOne(const HostShape& shape, int page, const PreflightOptions& options, const Limits& limits,
              FindingStore& store, bool looking = false) {
    std::vector<LocatorStep> path;
    Tally tally;
    if (!attempt(tally, [&] { Classifier(options, limits, store, page, path, looking).check(shape); }))
        store.countUnchecked();
}

/// Gives the findings of a look at a copy of a page the document's ids: in their locators, and where
/// the text names the shape's id.
void renumber(FindingStore& store, const std::function<HostId(HostId)>& idOf) {
    for (Finding* finding : store.inOrderAdded()) {
        if (finding->locator.steps.empty()) continue;
        const HostId copy = finding->locator.steps.back().id;
        for (LocatorStep& step : finding->locator.steps) step.id = idOf(step.id);
        const std::string was = numberText(static_cast<double>(copy));
        const std::string is = numberText(static_cast<double>(finding->locator.steps.back().id));
        std::string& body = finding->body;
        for (const std::string_view opening : {"(id:", "id:"}) {
            if (body.compare(0, opening.size(), opening) != 0 ||
                body.compare(opening.size(), was.size(), was) != 0)
                continue;
            body.replace(opening.size(), was.size(), is);
            break;
        }
    }
}

}  // namespace

void checkShape(HostShape shape, int page, const PreflightOptions& options, FindingStore& store) {
    checkOne(shape, page, options, Limits(options), store);
}

PreflightRun runPreflight(HostDocument document, PreflightOptions& options, PreflightResults& results,
                          const std::function<void()>& replacing) {
    options.write();
    const int pageCount = document.Pages().Count();
    if (options.scope == "自定页") {
        const double a = options.lenient(13), b = options.lenient(14);
        if (a < 1 || a > pageCount || b < 0 || a > b || b > pageCount) {
            showMessage("请转入正确查找页码！", "温馨提示", MessageIcon::None);
            return {};
        }
    }
    if (options.scope == "当前页")
        options.limits[13] = options.limits[14] = formatNumber(document.ActivePage().Index());
    if (const std::string refusal = options.refusal(); !refusal.empty()) {
        showMessage(refusal, "温馨提示", MessageIcon::None);
        return {};
    }
    // The limits that must be numbers are refused before anything is looked at.
    for (const int box : {3, 4, 5, 6, 7}) {
        if (!options.strict(box)) {
            showMessage("“" + options.limits[static_cast<size_t>(box)] + "”不是数字，请输入正确的数值！",
                        "温馨提示", MessageIcon::None);
            return {};
        }
    }
    const auto start = std::chrono::steady_clock::now();
    if (replacing) replacing();
    results = PreflightResults{document, {}, pageCount, {}, 0};
    int first = 1, last = pageCount;
    if (options.scope != "全部页") {
        first = static_cast<int>(roundHalfEven(options.lenient(13)));
        last = static_cast<int>(roundHalfEven(options.lenient(14)));
    }
    {
        const Limits limits(options);
        CommandScope command(document, "印前检查");
        std::vector<HostPage> scope;
        for (int page = std::max(first, 1); page <= std::min(last, pageCount); ++page)
            scope.push_back(document.Pages().Item(page));
        // The threads that read the pages ahead classify each page as they read it, in a copy of it that
        // they alone see; here their findings join the others in page order. A page that is not as it was
        // imported, or that has something to repair, is checked here.
        const int firstPage = std::max(first, 1);
        const auto readingAhead =
            document.ReadPagesAhead(scope, [&options, firstPage](size_t place, const HostShapeRange& shapes) {
                auto found = std::make_shared<FindingStore>();
                const Limits own(options);
                for (const HostShape& shape : shapes.Items())
                    checkOne(shape, firstPage + static_cast<int>(place), options, own, *found, true);
                return std::shared_ptr<void>(std::move(found));
            });
        for (int page = firstPage; page <= std::min(last, pageCount); ++page) {
            HostPage current = document.Pages().Item(page);
            current.Activate();
            if (const auto look = document.TakePageLook(readingAhead, current); look.result) {
                auto& found = *static_cast<FindingStore*>(look.result.get());
                renumber(found, look.id);
                results.store.append(std::move(found));
            } else {
                for (const HostShape& shape : current.Shapes().All().Items())
                    checkOne(shape, page, options, limits, results.store);
            }
            // What the check only looked at is read again when next looked at: a book of any length is
            // checked in the memory of a few pages and the findings.
            document.ReleasePage(current);
            showProgress(page, pageCount);
        }
    }
    results.summary = summarize(results.store, options.find, options.repair, options.repairs(20));
    results.seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    PreflightRun run{true, "文档检查已毕！\r\r共检查了" + formatNumber(results.store.checked()) +
                               "个对象， 查找到" + formatNumber(results.summary.found) + "个对象\r用了" +
                               formatNumber(results.seconds) + "秒"};
    if (results.store.unchecked() > 0)
        run.message += "\r有" + formatNumber(results.store.unchecked()) + "个对象未能检查";
    showMessage(run.message, "检查结果", MessageIcon::None);
    return run;
}

}  // namespace ovelin
