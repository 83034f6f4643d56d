/*
 * Changes the colour mode of a document's bitmaps and, for the grey and CMYK kinds, of the fills
 * and outlines of its other shapes too. Each page's top shapes are walked recursively through
 * groups and clip contents, and every bitmap met is tested against the source mode before it is
 * converted in place, painted anew or re-made through a PSD file. A separate check walks the
 * bitmaps beforehand and returns a refusal text without changing anything. It has to be called
 * before the conversion, which does not test sizes itself.
 */
#include "addin/colour/convert.h"

#include "addin/colour/colours.h"
#include "addin/preflight/psd.h"
#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/walk.h"

namespace ovelin {
namespace {

// Works on the live colour, so the shape changes at once. A colour already in the wanted model is
// not converted again, and the bitmap kind matches neither test.
void convertColour(HostColor colour, ConversionKind kind) {
    if (colour.IsNull() || colour.Type() == ColorType::None) return;
    if (kind == ConversionKind::Gray && !colour.IsGray()) colour.ConvertToGray();
    if (kind == ConversionKind::Cmyk && !colour.IsCMYK()) colour.ConvertToCMYK();
}

HostBitmapOptions paintOptions(const ConversionOptions& options) {
    HostBitmapOptions paint;
    paint.mode = options.target;
    paint.resolution = options.resolution;
    paint.transparentBackground = true;
    return paint;
}

void repaint(HostShape bitmap, const ConversionOptions& options) {
    bitmap.ConvertToBitmap(paintOptions(options));
}

/// An RGB bitmap is made anew through a PSD file, as it would come back from an editor; it keeps its name.
void recreate(HostShape bitmap, const ConversionOptions& options) {
    // The name is read first, because the call below returns another shape, which has to be given
    // it.
    const std::string name = bitmap.Name();
    recreateThroughPsd(bitmap, paintOptions(options)).SetName(name);
}

/// Whether the conversion takes a bitmap of this mode; "all" leaves grey and black-and-white ones as they
/// are unless their pixels are converted where they stand.
bool takes(ImageMode mode, const ConversionOptions& options) {
    // The target mode plays no part here: with all sources and a CMYK target, a CMYK bitmap is
    // still taken and painted anew at the chosen resolution. A grey one is taken under "all" only
    // with keepResolution.
    switch (options.source) {
    case SourceMode::All:
        return options.keepResolution || (mode != ImageMode::Gray && mode != ImageMode::BlackAndWhite);
    case SourceMode::Rgb: return mode == ImageMode::RGB;
    case SourceMode::Cmyk: return mode == ImageMode::CMYK;
    case SourceMode::Gray: return mode == ImageMode::Gray;
    }
    return false;
}

void convertBitmap(HostShape shape, const ConversionOptions& options) {
    HostBitmap bitmap = shape.Bitmap();
    // The mode is read before anything is converted, since it decides both whether the bitmap is
    // taken and by which way it goes.
    const ImageMode mode = bitmap.Mode();
    if (!takes(mode, options)) return;
    if (options.keepResolution)
        bitmap.ConvertTo(options.target);
    else if (mode == ImageMode::RGB)
        recreate(shape, options);
    else
        repaint(shape, options);
}

void convertShape(HostShape shape, const ConversionOptions& options, Tally& tally) {
    const ShapeType type = shape.Type();
    if (type == ShapeType::Bitmap) {
        // Each bitmap is an attempt of its own, so one that the host refuses adds to the tally and
        // the walk goes on to the next shape.
        attempt(tally, [&] { convertBitmap(shape, options); });
        return;
    }
    if (type == ShapeType::Group) {
        // The group itself gets no attempt; its members are tried one by one, so a failing member
        // does not keep its neighbours from being converted.
        for (const HostShape& member : shape.Shapes().All().Items()) convertShape(member, options, tally);
        return;
    }
    if (options.kind != ConversionKind::Bitmaps)
        attempt(tally, [&] {
            forEachColour(shape, {.fills = true, .fountains = true, .outlines = true, .characters = false},
                          [&](HostColor colour, ColourPart part) {
                              // Pattern colours are visited but left as they are. Characters are
                              // not walked either: a text is converted by the fill and outline of
                              // its shape.
                              if (part != ColourPart::Pattern) convertColour(colour, options.kind);
                          });
        });
    // Clip contents are converted for every kind, also when only bitmaps are wanted, because a
    // bitmap may lie inside a clip.
    if (const HostPowerClip clip = shape.PowerClip(); !clip.IsNull())
        for (const HostShape& inner : clip.Shapes().All().Items()) convertShape(inner, options, tally);
}

}  // namespace

std::string conversionName(ConversionKind kind) {
    switch (kind) {
    case ConversionKind::Gray: return "颜色转换为灰色";
    case ConversionKind::Cmyk: return "颜色转换为CMYK";
    // The bitmap kind leaves the switch and takes the text after it, which also serves as the
    // return for a value outside the enum.
    case ConversionKind::Bitmaps: break;
    }
    return "位图转换";
}

std::string conversionMessage(ConversionKind kind) {
    switch (kind) {
    case ConversionKind::Gray: return "转换为灰色完毕！";
    case ConversionKind::Cmyk: return "转换为CMYK完毕！";
    case ConversionKind::Bitmaps: break;
    }
    return "图片转换完毕！";
}

std::string conversionRefusal(HostDocument document, const ConversionOptions& options) {
    // Only bitmaps painted anew take the resolution, whatever the kind: converting the pixels as they are
    // keeps theirs.
    if (options.keepResolution) return {};
    std::vector<HostPage> pages{document.ActivePage()};
    if (options.allPages) pages = document.Pages().Items();
    for (const HostPage& page : pages)
        for (const HostShape& shape : deepShapes(page)) {
            // Uses the same test as the conversion, so a bitmap that would be left alone cannot
            // cause a refusal. The first one that does not fit ends the search.
            if (shape.Type() != ShapeType::Bitmap || !takes(shape.Bitmap().Mode(), options)) continue;
            const Box box = shape.GetBoundingBox();
            if (std::string refusal = refuseBitmap("分辨率", box.width, box.height, options.resolution);
                !refusal.empty())
                return refusal;
        }
    return {};
}

Tally convertColourModes(HostDocument document, const ConversionOptions& options) {
    Tally tally;
    HostPage active = document.ActivePage();
    std::vector<HostPage> pages{active};
    if (options.allPages) pages = document.Pages().Items();
    {
        CommandScope command(document, conversionName(options.kind));
        for (const HostPage& page : pages)
            for (const HostShape& shape : page.Shapes().All().Items()) convertShape(shape, options, tally);
    }
    return tally;
}

}  // namespace ovelin
