#include "addin/marks/marks.h"

#include "platform/prompts.h"

namespace ovelin {
namespace {

HostShape cropLine(HostLayer layer, const CropLine& line, double width) {
    HostShape shape = layer.CreateLineSegment(line.from.x, line.from.y, line.to.x, line.to.y);
    HostOutline outline = shape.Outline();
    outline.SetWidth(width);
    outline.Color().SetRegistration();
    return shape;
}

/// A circle of radius L / 3 with a 12 mm bar through it and a bar L long across it, at the page origin.
HostShape buildCross(HostDocument document, HostLayer layer, const MarkValues& values) {
    const double radius = values.length / 3;
    HostShapeRange parts;
    parts.Add(layer.CreateEllipse2(0, 0, radius, radius));
    parts.Add(layer.CreateLineSegment(-6, 0, 6, 0));
    parts.Add(layer.CreateLineSegment(0, -1.5 * radius, 0, 1.5 * radius));
    HostShape cross = parts.Group();
    cross.Fill().ApplyNoFill();
    HostOutline outline = cross.Outline();
    outline.SetWidth(values.lineWidth);
    outline.Color().SetRegistration();
    document.ClearSelection();
    return cross;
}

void centreOn(HostShape shape, Point centre) {
    const Box box = shape.GetBoundingBox();
    shape.Move(centre.x - box.centre().x, centre.y - box.centre().y);
}

}  // namespace

bool fitPageToSelection(HostDocument document) {
    HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0) {
        showMessage("没有选择物件，请选择物件");
        return false;
    }
    for (const HostShape& shape : selection.Items()) {
        const auto lock = [](const HostShape& candidate) {
            const HostPowerClip clip = candidate.PowerClip();
            if (!clip.IsNull() && !clip.LockContents()) HostPowerClip(clip).SetLockContents(true);
        };
        if (shape.Type() == ShapeType::Group)
            for (const HostShape& child : shape.Shapes().All().Items()) lock(child);
        else
            lock(shape);
    }
    const Box box = selection.GetBoundingBox();
    HostPage page = document.ActivePage();
    page.SetSize(box.width, box.height);
    // The range moves as one block.
    selection.AlignToPageCenter(Align::Centre);
    return true;
}

MarksResult drawCropMarks(HostDocument document, const MarkOptions& options) {
    MarksResult result;
    document.SetUnit(Unit::Millimetre);
    HostLayer layer = document.ActiveLayer();
    if (document.SelectionRange().Count() == 0) document.SelectRanges({layer.Shapes().All()});
    HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0) {
        showMessage("文件内没有物件");
        return result;
    }
    const MarkValues& v = options.values;
    if (options.fitPage && fitPageToSelection(document)) {
        selection = document.SelectionRange();
        attempt(result.tally, [&] {
            document.ActivePage().SetSize(selection.Width() + 2 * (v.length + v.offset),
                                          selection.Height() + 2 * (v.length + v.offset));
        });
    }
    result.drawn = true;
    result.box = selection.GetBoundingBox();
    std::vector<Box> pieces;
    for (const HostShape& shape : selection.Items()) pieces.push_back(shape.GetBoundingBox());

    auto lines = innerCutLines(result.box, pieces, v, options.singleCut);
    const auto corners = cornerLines(result.box, v);
    lines.insert(lines.end(), corners.begin(), corners.end());
    for (const CropLine& line : lines)
        attempt(result.tally, [&] { result.marks.Add(cropLine(layer, line, options.cropLineWidth)); });

    if (const std::string text = jobLabelText(options.label); !text.empty()) {
        attempt(result.tally, [&] {
            const double scale = v.length / 3;
            HostShape label =
                layer.CreateArtisticText(result.box.x + v.bleed + 2, result.box.top() + v.offset + 0.5, text,
                                         scale * options.font.size, options.font.name);
            HostColor colour = label.Fill().UniformColor();
            if (options.registrationLabel)
                colour.SetRegistration();
            else
                colour.CMYKAssign(0, 0, 0, 100);
            if (label.Width() > 120) label.SetSize(120, label.Height());
            result.label = label;
        });
    }
    document.ClearSelection();

    if (options.crosses) {
        const auto placements =
            registrationCrosses(result.box, v, options.centredCrosses, options.leftAndRightCrosses);
        HostShape cross;
        attempt(result.tally, [&] { cross = buildCross(document, layer, v); });
        for (std::size_t i = 0; i < placements.size() && !cross.IsNull(); ++i) {
            attempt(result.tally, [&] {
                HostShape placed = i == 0 ? cross : cross.Duplicate();
                if (placements[i].turned != (i != 0 && placements[0].turned)) placed.Rotate(90);
                centreOn(placed, placements[i].centre);
                result.marks.Add(placed);
            });
        }
    }
    return result;
}

}  // namespace ovelin
