/*
 * Draws a row of coloured squares with captions and places it as one group above the selection or
 * the layer's shapes. The reference range is taken before anything is drawn, so the new patches
 * are not part of what they are aligned to. Lengths are in millimetres, for which the document's
 * unit is switched and afterwards set back.
 */
#include "addin/colour/patches.h"

#include "addin/shared/command.h"
#include "addin/shared/names.h"

namespace ovelin {
namespace {

// Splits at each single space, so two spaces in a row give an empty part. The result has at least
// one part, even for an empty text.
std::vector<std::string> fields(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t space = text.find(' '); space != std::string::npos; space = text.find(' ', start)) {
        parts.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The count must not exceed the number of parts; patchCaption tests the size before each call.
std::string joined(const std::vector<std::string>& parts, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += (i ? "\r" : "") + parts[i];
    return text;
}

}  // namespace

std::string patchCaption(const std::string& text) {
    const std::vector<std::string> parts = fields(text);
    // "C:0 M:100 Y:100 K:0" has four parts and becomes four lines. A text with too few parts falls
    // through to the tests below.
    if (text.find("M:") != std::string::npos && parts.size() >= 4) return joined(parts, 4);
    if (text.find("R:") != std::string::npos && parts.size() >= 3) return joined(parts, 3);
    // Takes the part before the last as the number: "PANTONE 185 C" gives "PANTONE ", a line break
    // and "185C".
    if (text.find("PANTONE") != std::string::npos && parts.size() >= 2)
        return "PANTONE \r" + parts[parts.size() - 2] + "C";
    return text;
}

PatchResult makeColourPatches(HostDocument document, const std::vector<ListColour>& colours, bool fitPage) {
    PatchResult result;
    const Unit unit = document.Unit();
    document.SetUnit(Unit::Millimetre);
    HostLayer layer = document.ActiveLayer();
    HostShapeRange reference = document.SelectionRange();
    if (reference.Count() == 0) reference = layer.Shapes().All();
    HostApplication application;
    {
        CommandScope command(document, "生成色块");
        if (fitPage && reference.Count() > 0) {
            HostPage page = document.ActivePage();
            // A reference of 100 by 50 mm gives a page of 125 by 80 mm; the extra height leaves
            // room for the row above.
            page.SetSize(reference.Width() + 25, reference.Height() + 30);
            reference.AlignToPageCenter(Align::Centre);
        }
        HostShapeRange patches;
        for (const ListColour& colour : colours) {
            // Tested before counting, so a blank entry leaves no gap in the row.
            if (trimmed(colour.text).empty()) continue;
            ++result.patches;
            HostShape square = layer.CreateRectangle(0, 0, 10, 10);
            square.Outline().SetProperties(
                {.width = 0.1, .color = application.CreateCMYKColor(0, 0, 0, 100)});
            square.Fill().UniformColor().FromString(colour.colour);
            HostShape caption =
                layer.CreateArtisticText(0, 0, patchCaption(colour.text), 7, "arial", TextAlignment::Left);
            // Only the width is reduced. Square, gap and caption then take about 10 + 1 + 7.3 =
            // 18.3 mm of the 20 mm step, so neighbours do not overlap.
            if (caption.Width() > 7.3) caption.SetSize(7.3, caption.Height());
            caption.AlignToShape(Align::Left | Align::Top, square);
            caption.Move(square.Width() + 1, 0);
            square.Move(20.0 * result.patches, 0);
            caption.Move(20.0 * result.patches, 0);
            patches.Add(square);
            patches.Add(caption);
        }
        if (patches.Count() > 0) {
            if (reference.Count() > 0)
                patches.AlignToShapeRange(Align::HorizontalCentre | Align::Top, reference);
            // Top edges were level after the alignment, so moving by the row's own height plus 3
            // leaves a gap of 3 mm.
            patches.Move(0, patches.Height() + 3);
            result.group = patches.Group();
        }
    }
    document.SetUnit(unit);
    return result;
}

}  // namespace ovelin
