/*
 * Replaces one colour by another in the shapes of a document, page, layer or selection, all within
 * one undo step. For each page the shapes are listed first, with group members and clip contents
 * as the options and the host version allow; then each shape may get a border, and its colours are
 * compared and overwritten one at a time. Named inks can be matched by ink alone, in which case
 * the tint found is carried over to the new colour. The active page and the selection are noted at
 * the start and used to restore the view at the end.
 */
#include "addin/colour/replace.h"

#include <chrono>
#include <cmath>

#include "addin/colour/colours.h"
#include "addin/shared/command.h"
#include "addin/shared/numbers.h"

namespace ovelin {
namespace {

using Clock = std::chrono::steady_clock;

// Document and page scope share a case because the caller passes one page at a time. Layer and
// selection ignore the page; the caller then has just the active page in its list, so they are
// searched once. Groups are not entered here: that is left to the caller.
HostShapeRange scopeRange(HostDocument document, const HostPage& page, const ReplaceOptions& options) {
    switch (options.scope) {
    case ReplaceScope::Document:
    case ReplaceScope::Page: return page.FindShapes("", ShapeType::Any, false);
    case ReplaceScope::Layer: return document.ActiveLayer().FindShapes("", ShapeType::Any, false);
    case ReplaceScope::Selection: return document.SelectionRange();
    }
    return {};
}

// Groups are absent because their members are listed as shapes of their own when the groups option
// is on.
bool takesColours(ShapeType type) {
    using enum ShapeType;
    return type == Rectangle || type == Ellipse || type == Curve || type == Polygon || type == Bitmap ||
           type == Text || type == Dimension || type == Connector;
}

// Each statement of the border stands alone: one the host refuses (a negative width) is skipped and the
// next still runs.
template <class Statement>
void tryStatement(Statement&& statement) {
    try {
        std::forward<Statement>(statement)();
    } catch (const HostError&) {
    }
}

void addBorder(HostShape shape, const ReplaceOptions& options) {
    // Only a shape whose outline width is 0 gets a border, so an existing outline is not
    // overwritten.
    if (!options.border || shape.Outline().Width() != 0) return;
    const HostFill fill = shape.Fill();
    // The fill must still hold the colour searched for, so this has to run before the colours of
    // the shape are replaced.
    if (!fill.UniformColor().IsSame(options.find)) return;
    HostOutline outline = shape.Outline();
    if (options.border->width) tryStatement([&] { outline.SetWidth(*options.border->width); });
    tryStatement([&] { shape.SetOverprintOutline(options.border->overprint); });
    // The outline keeps the width it has: a shape without one gets a hairline.
    tryStatement(
        [&] { outline.SetProperties({.width = outline.Width(), .color = fill.UniformColor().Clone()}); });
}

// Lives for the shapes of one page. The destructor ends the progress display, so this also happens
// when the loop is left early or by an exception.
class Progress {
public:
    Progress(HostStatus status, int page, int total) : status_(status), total_(total) {
        status_.BeginProgress("页面 " + std::to_string(page) + ": 替换颜色...", true);
    }
    ~Progress() { status_.EndProgress(); }
    /// False once the person cancelled.
    bool step() {
        ++done_;
        const auto now = Clock::now();
        // The host is asked at most five times a second, which keeps many small shapes from being
        // slowed by display calls. A cancellation is therefore noticed at the next update, not at
        // each shape.
        if (now - last_ < std::chrono::milliseconds(200)) return true;
        last_ = now;
        // Step 3 of 8 gives 37.5 and shows as 38. The total cannot be 0, since a page without
        // shapes gets no Progress.
        status_.SetProgress(int(std::lround(100.0 * done_ / total_)));
        return !status_.Aborted();
    }

private:
    HostStatus status_;
    int total_;
    int done_ = 0;
    Clock::time_point last_{};
};

}  // namespace

int tintOfTint(double found, double replacement) {
    // Both tints are rounded first, and the integer division then cuts off the remainder: 50 and
    // 75 give 3750 / 100 = 37.
    return int(std::lround(found)) * int(std::lround(replacement)) / 100;
}

long long mixTint(long long a, long long b, long long tint) {
    // The tint is the percentage of a, and the rest comes from b: a = 0, b = 255 and tint 40 give
    // 60 * 255 / 100 = 153. At 100 the result is a, at 0 it is b.
    return roundHalfEven(double((100 - tint) * b + tint * a) / 100);
}

// Changes the colour passed in, so a caller that needs the full colour again has to pass a copy.
void tintColour(HostColor& colour, double tint) {
    HostApplication application;
    HostColor white = application.CreateCMYKColor(0, 0, 0, 0);
    // From version 11 the host blends with white itself. Older ones get the mix worked out below,
    // component by component, in the colour's own model.
    if (application.VersionMajor() >= 11) {
        colour.BlendWith(white, tint);
        return;
    }
    const long long t = roundHalfEven(tint);
    const auto mix = [&](double a, double b) {
        return double(mixTint(roundHalfEven(a), roundHalfEven(b), t));
    };
    switch (colour.Type()) {
    case ColorType::CMYK:
        // White is zero in all four inks, so no conversion is needed here: magenta 80 at tint 50
        // becomes 40. The other models convert white first, so that like components are mixed.
        colour.CMYKAssign(mix(colour.CMYKCyan(), 0), mix(colour.CMYKMagenta(), 0),
                          mix(colour.CMYKYellow(), 0), mix(colour.CMYKBlack(), 0));
        break;
    case ColorType::RGB:
        white.ConvertToRGB();
        colour.RGBAssign(mix(colour.RGBRed(), white.RGBRed()), mix(colour.RGBGreen(), white.RGBGreen()),
                         mix(colour.RGBBlue(), white.RGBBlue()));
        break;
    case ColorType::HSB:
        white.ConvertToHSB();
        colour.HSBAssign(mix(colour.HSBHue(), white.HSBHue()),
                         mix(colour.HSBSaturation(), white.HSBSaturation()),
                         mix(colour.HSBBrightness(), white.HSBBrightness()));
        break;
    case ColorType::HLS:
        white.ConvertToHLS();
        colour.HLSAssign(mix(colour.HLSHue(), white.HLSHue()),
                         mix(colour.HLSLightness(), white.HLSLightness()),
                         mix(colour.HLSSaturation(), white.HLSSaturation()));
        break;
    case ColorType::Gray:
        white.ConvertToGray();
        colour.GrayAssign(mix(colour.GrayLevel(), white.GrayLevel()));
        break;
    case ColorType::YIQ:
        white.ConvertToYIQ();
        colour.YIQAssign(mix(colour.YIQLuma(), white.YIQLuma()), mix(colour.YIQChromaI(), white.YIQChromaI()),
                         mix(colour.YIQChromaQ(), white.YIQChromaQ()));
        break;
    case ColorType::Lab:
        white.ConvertToLab();
        colour.LabAssign(mix(colour.LabLightness(), white.LabLightness()), mix(colour.LabA(), white.LabA()),
                         mix(colour.LabB(), white.LabB()));
        break;
    default: break;  // models without components to mix stay as they are
    }
}

bool sameColour(const HostColor& a, const HostColor& b) {
    if (HostApplication().VersionMajor() >= 11) return a.IsSame(b);
    return a.GetModelFields() == b.GetModelFields();
}

bool replaceColour(HostColor colour, const ReplaceOptions& options) {
    if (colour.IsNull() || colour.Type() == ColorType::None) return false;
    // Both colours have to be named inks for this way; otherwise the whole colour has to match, as
    // below.
    if (options.preserveTints && isNamedColour(colour) && isNamedColour(options.find)) {
        // The ink alone decides, whatever the tint, so one search finds an ink at 100 and at 30
        // percent alike.
        if (colour.NamedId() != options.find.NamedId()) return false;
        const double tint = colour.Tint();
        // A copy, because the tint is set anew for each colour found and options.replace has to
        // stay whole for the next one. An ink found at 50 percent and replaced by one at 80 gets
        // 40.
        HostColor replacement = options.replace.Clone();
        if (isNamedColour(replacement))
            replacement.SetTint(tintOfTint(tint, replacement.Tint()));
        else
            tintColour(replacement, tint);
        colour.CopyAssign(replacement);
        return true;
    }
    if (!sameColour(colour, options.find)) return false;
    colour.CopyAssign(options.replace);
    return true;
}

ReplaceResult replaceColours(HostDocument document, const ReplaceOptions& options) {
    HostApplication application;
    ReplaceResult result;
    HostPage active = document.ActivePage();
    std::vector<HostPage> pages{active};
    if (options.scope == ReplaceScope::Document) pages = document.Pages().Items();
    // Taken before the command runs, because the selection is gone when it ends.
    const HostShapeRange selection = document.SelectionRange();
    const ColourParts parts{.fills = options.fills,
                            .fountains = options.fountains,
                            .outlines = options.outlines,
                            .characters = options.insideText && options.fills};
    // Below version 13 the contents of clips are not added to the list, only the range and, if
    // asked for, the members of its groups.
    const bool intoClips = application.VersionMajor() >= 13;
    {
        CommandScope command(document, "替换颜色");
        for (const HostPage& page : pages) {
            const HostShapeRange range = scopeRange(document, page, options);
            std::vector<HostShape> shapes;
            if (intoClips) {
                shapes = shapesWithClips(range, options.groups);
            } else {
                shapes = options.groups ? range.Shapes().FindShapes("", ShapeType::Any, true).Items()
                                        : range.Items();
            }
            if (shapes.empty()) continue;
            Progress progress(application.Status(), page.Index(), int(shapes.size()));
            for (const HostShape& shape : shapes) {
                // Counts each shape walked, also one whose type takes no colours; result.replaced
                // counts single colours, so a shape can add several to it.
                ++result.shapes;
                if (takesColours(shape.Type()))
                    attempt(result.tally, [&] {
                        // The border comes first and takes the old fill colour. If outlines are
                        // wanted, the visit below then meets it as an outline colour and replaces
                        // it along with the fill.
                        addBorder(shape, options);
                        forEachColour(shape, parts, [&](HostColor colour, ColourPart) {
                            if (replaceColour(colour, options)) ++result.replaced;
                        });
                    });
                if (!progress.step()) {
                    result.cancelled = true;
                    break;
                }
            }
        }
    }
    // The batch's end clears the selection; the person's stays as it was.
    if (options.scope == ReplaceScope::Document) active.Activate();
    selection.CreateSelection();
    return result;
}

}  // namespace ovelin
