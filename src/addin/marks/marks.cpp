#include "addin/marks/marks.h"

#include <cmath>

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

/// A 5 x 3 mm patch at the page origin, without outline.
HostShape patch(HostLayer layer, const HostColor& colour) {
    HostShape shape = layer.CreateRectangle2(0, 0, 5, 3);
    shape.Fill().ApplyUniformFill(colour);
    shape.Outline().SetNoOutline();
    return shape;
}

/// A white mark text, 1.4 times as wide as Arial at 10 points sets it; as curves unless `keepText`.
HostShape markText(HostLayer layer, const std::string& text, bool keepText) {
    HostShape shape = layer.CreateArtisticText(1.85, 0.3, text, 10, "Arial", TextAlignment::Centre);
    shape.Fill().UniformColor().CMYKAssign(0, 0, 0, 0);
    shape.Stretch(1.4, 1.0);
    if (!keepText) shape.ConvertToCurves();
    return shape;
}

void centreOn(HostShape shape, const HostShape& target) {
    const Box box = shape.GetBoundingBox(), on = target.GetBoundingBox();
    shape.Move(on.centre().x - box.centre().x, on.centre().y - box.centre().y);
}

HostShape groupOf(std::initializer_list<HostShape> shapes) {
    HostShapeRange range;
    for (const HostShape& shape : shapes) range.Add(shape);
    return range.Group();
}

/// The colour bar's items, each a patch with its letter or name, side by side from the page origin.
HostShape colourBar(HostLayer layer, const MarkOptions& options, Tally& tally) {
    HostApplication application;
    const double scale = options.values.length / 3;
    std::vector<HostShape> items;
    static constexpr const char* kLetters[] = {"C", "M", "Y", "K"};
    for (int n = 0; n < 4; ++n) {
        if (!options.processPatches[n]) continue;
        attempt(tally, [&] {
            HostShape square = patch(layer, application.CreateCMYKColor(n == 0 ? 100 : 0, n == 1 ? 100 : 0,
                                                                        n == 2 ? 100 : 0, n == 3 ? 100 : 0));
            HostShape letter = markText(layer, kLetters[n], false);
            centreOn(letter, square);
            items.push_back(groupOf({square, letter}));
        });
    }
    for (const auto& [name, colourText] : options.spotPatches) {
        attempt(tally, [&] {
            // A colour text that names no colour gives no patch.
            const HostColor colour = application.CreateColorFromString(colourText);
            std::string shown = name;
            for (const std::string_view word : {std::string_view("PANTONE"), std::string_view(" Process")})
                for (auto at = shown.find(word); at != std::string::npos; at = shown.find(word, at))
                    shown.erase(at, word.size());
            HostShape square = patch(layer, colour);
            HostShape text = markText(layer, shown, true);
            text.SetSize(4, text.Height() - 0.5);
            centreOn(text, square);
            items.push_back(groupOf({square, text}));
        });
    }
    if (items.empty()) return {};
    const double step = std::floor(5 * scale);
    for (std::size_t i = 0; i < items.size(); ++i) {
        attempt(tally, [&] {
            items[i].SetSize(std::floor(items[i].Width() * scale), options.values.length);
            items[i].Move(step * static_cast<double>(i), 0);
        });
    }
    HostShapeRange bar;
    for (const HostShape& item : items) bar.Add(item);
    return bar.Group();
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
    // The colour bar on the label's line, before or after the label, grouped with it.
    HostShape bar;
    attempt(result.tally, [&] { bar = colourBar(layer, options, result.tally); });
    if (!bar.IsNull()) {
        attempt(result.tally, [&] {
            const double labelWidth = result.label.IsNull() ? 0 : result.label.Width();
            bar.Move(result.box.x + v.bleed + labelWidth + 5, result.box.top() + v.offset + (v.length - 3));
            if (result.label.IsNull()) return;
            const Box barBox = bar.GetBoundingBox(), labelBox = result.label.GetBoundingBox();
            if (options.barBeforeLabel) {
                bar.Move(labelBox.x - barBox.x, labelBox.centre().y - barBox.centre().y);
                result.label.Move(barBox.width + 2, 0);
            } else {
                result.label.Move(0, barBox.centre().y - labelBox.centre().y);
            }
        });
    }
    attempt(result.tally, [&] {
        if (!result.label.IsNull() && !bar.IsNull())
            result.labelLine = groupOf({result.label, bar});
        else
            result.labelLine = result.label.IsNull() ? bar : result.label;
        if (!result.labelLine.IsNull()) result.marks.Add(result.labelLine);
    });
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
