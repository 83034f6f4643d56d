/*
 * Draws the printer's marks round the selected artwork: crop lines, job label, colour bar,
 * registration crosses and gripper label, and can fit the page or place everything on a plate. The
 * checks come first and return before a mark is drawn; the page is fitted next, since that moves
 * the artwork and the lines must be computed again. Each mark is then built near the page origin
 * or the artwork's top left, and turned and moved to its place afterwards. Positions are taken
 * from `result.box`, sizes mostly from the mark length, with 3 mm as the length at which nothing
 * is scaled. A failing step is caught by its attempt and leaves a null shape, which the later
 * steps test for.
 */
#include "addin/marks/marks.h"

#include <cmath>

#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

// Registration colour prints on every separation, so the line shows on each plate. The width is a
// parameter because crop lines take `cropLineWidth`, while the crosses take the line width of the
// mark values.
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
    // One and a half radii each way make the bar exactly L long: with L = 3 the radius is 1 and
    // the bar runs from -1.5 to 1.5.
    parts.Add(layer.CreateLineSegment(0, -1.5 * radius, 0, 1.5 * radius));
    HostShape cross = parts.Group();
    // Fill and outline are set on the group, so that circle and bars take them together; without a
    // fill the circle does not hide what lies under it.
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
    // The start point is provisional: both uses in `colourBar` centre the text on its patch
    // afterwards.
    HostShape shape = layer.CreateArtisticText(1.85, 0.3, text, 10, "Arial", TextAlignment::Centre);
    shape.Fill().UniformColor().CMYKAssign(0, 0, 0, 0);
    shape.Stretch(1.4, 1.0);
    if (!keepText) shape.ConvertToCurves();
    return shape;
}

// Moves `shape` by the distance between the two box centres; `target` stays where it is.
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
    // Patches are built 5 x 3 mm and scaled at the end, so that 3 mm becomes the mark length: a
    // length of 6 gives scale 2.
    const double scale = options.values.length / 3;
    std::vector<HostShape> items;
    static constexpr const char* kLetters[] = {"C", "M", "Y", "K"};
    for (int n = 0; n < 4; ++n) {
        // A patch left out leaves no gap, since places are given by the index in `items` and not
        // by `n`: with only M and K chosen, M stands first and K right after it.
        if (!options.processPatches[n]) continue;
        attempt(tally, [&] {
            // Exactly one of the four inks is at 100, the one that `n` picks.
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
            // The patch is too narrow for a full colour name, so two common words are cut wherever
            // they occur. The search goes on from the place of the cut: "X Process Blue" becomes
            // "X Blue". A blank that followed a cut word stays.
            std::string shown = name;
            for (const std::string_view word : {std::string_view("PANTONE"), std::string_view(" Process")})
                for (auto at = shown.find(word); at != std::string::npos; at = shown.find(word, at))
                    shown.erase(at, word.size());
            HostShape square = patch(layer, colour);
            HostShape text = markText(layer, shown, true);
            // Whatever the name's length, it is squeezed or stretched to 4 mm, which leaves half a
            // millimetre on either side of the 5 mm patch once centred.
            text.SetSize(4, text.Height() - 0.5);
            centreOn(text, square);
            items.push_back(groupOf({square, text}));
        });
    }
    // With no patch chosen or none made, the null shape tells the caller that there is no bar.
    if (items.empty()) return {};
    // Step and width are both rounded down to whole millimetres, so patches 5 mm wide stay edge to
    // edge: a length of 3.5 gives 5.83, hence a width of 5 and a step of 5.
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

// The same move towards a fixed point, used for the crosses, whose places are computed and not
// taken from a shape.
void centreOn(HostShape shape, Point centre) {
    const Box box = shape.GetBoundingBox();
    shape.Move(centre.x - box.centre().x, centre.y - box.centre().y);
}

/// Turns the label line to the gripper side and lays it along the artwork; turns the gripper label.
void layOutBySide(const MarkOptions& options, const MarksResult& result, const HostShapeRange& artwork,
                  HostShape bar, HostShape gripperLabel, const std::vector<HostShape>& crosses,
                  Tally& tally) {
    const MarkValues& v = options.values;
    const bool md1 = options.centredCrosses, md3 = options.leftAndRightCrosses, md8 = options.barAtGripper;
    HostShape line = result.labelLine;
    // Gives a null shape for an index past the end, as when crosses are switched off or could not
    // be built; the label then keeps its place.
    const auto crossAt = [&](int index) {
        return index < static_cast<int>(crosses.size()) ? crosses[index] : HostShape();
    };
    // The crosses by their places: centred ones top, left, right, bottom; otherwise the left-top one comes
    // after the four along the bottom and top edges, unless there are none.
    const int leftTop = md3 ? 0 : 4;
    double angle = 0;
    Align barToLabel = Align::Top, lineToArtwork = Align::Left | Align::Bottom;
    HostShape labelCross;
    // Each case sets the turn, the artwork edge the line goes to, and `barToLabel`, the label edge
    // that faces the artwork. With `md8` the line stands at the gripper edge, otherwise at the
    // opposite one. The corner named in `lineToArtwork` is where the turned line begins: at the
    // right for a line turned by 180, for instance.
    switch (options.gripperSide) {
    case 3:
        barToLabel = md8 ? Align::Top : Align::Bottom;
        lineToArtwork = md8 ? (Align::Left | Align::Bottom) : (Align::Left | Align::Top);
        break;
    case 1:
        angle = 180;
        barToLabel = md8 ? Align::Bottom : Align::Top;
        lineToArtwork = md8 ? (Align::Right | Align::Top) : (Align::Right | Align::Bottom);
        labelCross = md1 ? crossAt(0) : crossAt(leftTop + 2);
        break;
    case 0:
        angle = -90;
        barToLabel = md8 ? Align::Right : Align::Left;
        lineToArtwork = md8 ? (Align::Left | Align::Top) : (Align::Right | Align::Top);
        if (md1) labelCross = crossAt(1);
        break;
    case 2:
        angle = 90;
        barToLabel = md8 ? Align::Left : Align::Right;
        lineToArtwork = md8 ? (Align::Right | Align::Bottom) : (Align::Left | Align::Bottom);
        if (md1) labelCross = crossAt(2);
        break;
    default: return;
    }
    if (!line.IsNull()) {
        attempt(tally, [&] {
            if (angle != 0) line.Rotate(angle);
            const bool across = options.gripperSide == 1 || options.gripperSide == 3;
            // The label's thickness is measured across the line, which after a quarter turn is its
            // width and no longer its height.
            const double thickness =
                result.label.IsNull() ? 0 : (across ? result.label.Height() : result.label.Width());
            // A label thicker than 3 mm gets the bar flush with its edge towards the artwork
            // instead of centred on it. Label and bar are members of the line's group, so this has
            // to happen before the line is aligned, as it can change the line's own box.
            if (thickness > 3 && !bar.IsNull() && !result.label.IsNull())
                bar.AlignToShape(barToLabel, result.label);
            line.AlignToShapeRange(lineToArtwork, artwork);
            const double h = line.Height(), w = line.Width();
            // With bleed 3 and offset 0 the line starts 7 mm in from the corner, or 27 mm in the
            // placement that also has crosses along the bottom and top edges.
            const double along = md3 ? v.bleed + v.offset + 4 : v.bleed + v.offset + 4 + (md1 ? 0 : 20);
            // Alignment leaves the line inside the artwork's edge. Moving it by its own thickness
            // plus the offset brings it just outside; `md8` decides the direction, because it
            // decides which edge was aligned to.
            switch (options.gripperSide) {
            case 3: line.Move(along, md8 ? -(h + v.offset) : h + v.offset); break;
            case 1: line.Move(-along, md8 ? h + v.offset : -(h + v.offset)); break;
            case 0:
                line.Move(md8 ? -(w + v.offset) : w + v.offset,
                          md3 ? -(v.offset + 20) : -(v.bleed + v.offset + 4));
                break;
            case 2:
                line.Move(md8 ? w + v.offset : -(w + v.offset), md3 ? v.offset + 20 : v.bleed + v.offset + 4);
                break;
            }
        });
    }
    // For a bottom gripper the label already has its place and direction from `drawCropMarks`. A
    // null `labelCross` means that it is turned where it stands.
    if (!gripperLabel.IsNull() && options.gripperSide != 3) {
        attempt(tally, [&] {
            gripperLabel.Rotate(angle);
            if (!labelCross.IsNull()) gripperLabel.AlignToShape(Align::Centre, labelCross);
        });
    }
}

/// Four crosses diagonally outside the corners of the artwork, both bars L long.
std::vector<HostShape> cornerCrosses(HostDocument document, HostLayer layer, const MarkValues& v,
                                     const HostShapeRange& artwork) {
    // The same distance the crop marks can reach: with bleed 3, length 3 and offset 0 the cross's
    // box lies 6 mm out from the artwork's corner on both axes.
    const double radius = v.length / 3, reach = v.length + v.offset + v.bleed;
    HostShape cross = groupOf({layer.CreateEllipse2(0, 0, radius, radius),
                               layer.CreateLineSegment(-v.length / 2, 0, v.length / 2, 0),
                               layer.CreateLineSegment(0, -1.5 * radius, 0, 1.5 * radius)});
    cross.Fill().ApplyNoFill();
    HostOutline outline = cross.Outline();
    outline.SetWidth(v.lineWidth);
    outline.Color().SetRegistration();
    document.ClearSelection();
    cross.AlignToShapeRange(Align::Left | Align::Bottom, artwork);
    cross.Move(-reach, -reach);
    std::vector<HostShape> crosses{cross};
    // The copies start from the first cross, already moved out at the bottom left, so each entry
    // names only the axes that change. The bottom right one aligns right and moves by `reach` in
    // x, and keeps the y it was copied with.
    const struct {
        Align align;
        double dx, dy;
    } corners[] = {
        {Align::Right, reach, 0}, {Align::Top, 0, reach}, {Align::Right | Align::Top, reach, reach}};
    for (const auto& corner : corners) {
        HostShape copy = cross.Duplicate();
        copy.AlignToShapeRange(corner.align, artwork);
        copy.Move(corner.dx, corner.dy);
        crosses.push_back(copy);
    }
    return crosses;
}

}  // namespace

bool fitPageToSelection(HostDocument document) {
    HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0) {
        showMessage("没有选择物件，请选择物件");
        return false;
    }
    // Clipped contents are locked to their frames before the move below, so that they travel with
    // them. For a group the check goes to its direct children.
    for (const HostShape& shape : selection.Items()) {
        const auto lock = [](const HostShape& candidate) {
            const HostPowerClip clip = candidate.PowerClip();
            // The shape comes in as const, so the setter is called on a copy of the clip object,
            // which refers to the same clip in the document.
            if (!clip.IsNull() && !clip.LockContents()) HostPowerClip(clip).SetLockContents(true);
        };
        if (shape.Type() == ShapeType::Group)
            for (const HostShape& child : shape.Shapes().All().Items()) lock(child);
        else
            lock(shape);
    }
    // Only the size of the box is used; its position is out of date once the selection has been
    // centred on the page.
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
    // With nothing selected, all of the active layer becomes the artwork. It is really selected,
    // not just collected, because `fitPageToSelection` reads the document's selection again.
    if (document.SelectionRange().Count() == 0) document.SelectRanges({layer.Shapes().All()});
    HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0) {
        showMessage("文件内没有物件");
        return result;
    }
    const MarkValues& v = options.values;
    {
        // Marks stand up to bleed, offset and length beyond the artwork, all of it on one page.
        const std::pair<const char*, double> boxes[] = {
            {"出血", v.bleed}, {"线长", v.length}, {"偏移", v.offset}, {"线粗", v.lineWidth}};
        const Box around = selection.GetBoundingBox();
        double reach = 0;
        for (const auto& [box, value] : boxes) reach += std::abs(value);
        // This runs before the page check, so a value out of range by itself is refused under its
        // own name and not as a page that grew too large.
        if (const std::string refusal = refuseMarkValues(v); !refusal.empty()) {
            showMessage(refusal);
            return result;
        }
        for (const auto& [box, value] : boxes) {
            std::string refusal;
            // Only a value that makes up at least a quarter of the reach is blamed for an
            // oversized page. One of four values always does, so the page size is tested at least
            // once. With 3, 3, 0 and 0.1 the reach is 6.1: bleed and length qualify, offset and
            // line width do not.
            if (std::abs(value) * 4 >= reach)
                refusal = refusePageSize(box, around.width + 2 * reach, around.height + 2 * reach);
            if (!refusal.empty()) {
                showMessage(refusal);
                return result;
            }
        }
        // The side-lay distance is passed as 0, since this command places no side-lay marks. A
        // plate text without a size skips the plate here and again at the end.
        if (const auto plate = plateSize(options.plate); options.ctp && plate)
            if (const std::string refusal = refuseCtp(*plate, options.gripperMargin, 0); !refusal.empty()) {
                showMessage(refusal);
                return result;
            }
    }
    // The crop lines round the artwork and each piece of it on its edges.
    const auto cropLines = [&] {
        std::vector<Box> pieces;
        for (const HostShape& shape : selection.Items()) pieces.push_back(shape.GetBoundingBox());
        // Sets the box that the label, bar and crosses are placed by, so the lambda must run again
        // whenever the artwork has moved. It reads `selection` by reference and sees the range as
        // it is then.
        result.box = selection.GetBoundingBox();
        auto lines = innerCutLines(result.box, pieces, v, options.singleCut);
        const auto corners = cornerLines(result.box, v);
        lines.insert(lines.end(), corners.begin(), corners.end());
        return lines;
    };
    auto lines = cropLines();
    // Every crop line is a shape, and marking what earlier marks made can ask for more than one command
    // makes. Counted where the artwork lies now: fitting the page only moves it.
    if (const std::string refusal = refuseShapesOf("角线", double(lines.size())); !refusal.empty()) {
        showMessage(refusal);
        return result;
    }
    // The page first takes the artwork's size, with the artwork centred on it, then grows by
    // length and offset on each side: 100 x 50 with length 3 and offset 0 gives 106 x 56. The
    // lines are computed again even if the resize fails, because the artwork has moved by then.
    if (options.fitPage && fitPageToSelection(document)) {
        selection = document.SelectionRange();
        attempt(result.tally, [&] {
            document.ActivePage().SetSize(selection.Width() + 2 * (v.length + v.offset),
                                          selection.Height() + 2 * (v.length + v.offset));
        });
        lines = cropLines();
    }
    // Set before the first mark is drawn: from here on a failing step goes to the tally and the
    // rest is still drawn.
    result.drawn = true;

    // Added to the marks all at once: one by one, each would be looked for among all before it.
    std::vector<HostShape> drawn;
    drawn.reserve(lines.size());
    for (const CropLine& line : lines)
        attempt(result.tally, [&] { drawn.push_back(cropLine(layer, line, options.cropLineWidth)); });
    result.marks.AddShapes(drawn);

    if (const std::string text = jobLabelText(options.label); !text.empty()) {
        attempt(result.tally, [&] {
            // The font size counts for a mark length of 3: size 8 becomes 16 with a length of 6.
            const double scale = v.length / 3;
            HostShape label =
                layer.CreateArtisticText(result.box.x + v.bleed + 2, result.box.top() + v.offset + 0.5, text,
                                         scale * options.font.size, options.font.name);
            HostColor colour = label.Fill().UniformColor();
            if (options.registrationLabel)
                colour.SetRegistration();
            else
                colour.CMYKAssign(0, 0, 0, 100);
            // A long label is condensed to 120 mm and keeps its height.
            if (label.Width() > 120) label.SetSize(120, label.Height());
            // Stored last, so a label that failed halfway stays null here and the steps below
            // treat it as absent.
            result.label = label;
        });
    }
    // The colour bar on the label's line, before or after the label, grouped with it.
    HostShape bar;
    attempt(result.tally, [&] { bar = colourBar(layer, options, result.tally); });
    if (!bar.IsNull()) {
        attempt(result.tally, [&] {
            const double labelWidth = result.label.IsNull() ? 0 : result.label.Width();
            // The label starts at bleed + 2, so + 5 after its width leaves about 3 mm between
            // label and bar.
            bar.Move(result.box.x + v.bleed + labelWidth + 5, result.box.top() + v.offset + (v.length - 3));
            if (result.label.IsNull()) return;
            const Box barBox = bar.GetBoundingBox(), labelBox = result.label.GetBoundingBox();
            // With the bar first, it takes over the label's left edge and middle height, and the
            // label moves right by the bar's width and a 2 mm gap. Otherwise the label only moves
            // up or down to the bar's middle. Both boxes were read before either move.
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
    // Only the document's selection is cleared; `selection` still holds the artwork, and the steps
    // below align to it.
    document.ClearSelection();

    std::vector<HostShape> crosses;
    if (options.crosses) {
        const auto placements =
            registrationCrosses(result.box, v, options.centredCrosses, options.leftAndRightCrosses);
        HostShape cross;
        attempt(result.tally, [&] { cross = buildCross(document, layer, v); });
        for (std::size_t i = 0; i < placements.size() && !cross.IsNull(); ++i) {
            HostShape placed;
            attempt(result.tally, [&] {
                placed = i == 0 ? cross : cross.Duplicate();
                // Copies are made after the first cross was turned and inherit that turn, so a
                // later one is rotated only where it differs from the first. If the first is
                // turned and the third is not, the third gets another quarter turn, which makes it
                // look unturned again.
                if (placements[i].turned != (i != 0 && placements[0].turned)) placed.Rotate(90);
                centreOn(placed, placements[i].centre);
                result.marks.Add(placed);
            });
            crosses.push_back(placed);  // null where it failed, so that the places keep their numbers
        }
    }

    HostShape gripperLabel;
    if (options.gripperLabel) {
        attempt(result.tally, [&] {
            gripperLabel =
                layer.CreateArtisticText(-1, 1, "咬        口", options.font.size, options.font.name);
            gripperLabel.ConvertToCurves();
            HostColor colour = gripperLabel.Fill().UniformColor();
            if (options.registrationLabel)
                colour.SetRegistration();
            else
                colour.CMYKAssign(0, 0, 0, 100);
            // Index 3 is the bottom cross of the centred set; 0 or 4 is the left-top one,
            // depending on whether crosses along the bottom and top come before it. `layOutBySide`
            // counts the same way, so a change to the order of placements touches both.
            const int on = options.centredCrosses ? 3 : options.leftAndRightCrosses ? 0 : 4;
            if (on < static_cast<int>(crosses.size())) gripperLabel.AlignToShape(Align::Centre, crosses[on]);
            result.marks.Add(gripperLabel);
        });
    }
    // Comes after the bar, label and crosses, since it aligns them to one another and to the
    // artwork.
    layOutBySide(options, result, selection, bar, gripperLabel, crosses, result.tally);
    if (options.cornerCrosses)
        attempt(result.tally, [&] {
            for (const HostShape& corner : cornerCrosses(document, layer, v, selection))
                result.marks.Add(corner);
        });
    document.ClearSelection();

    if (const auto plate = plateSize(options.plate); options.ctp && plate) {
        attempt(result.tally, [&] {
            // Cloned so that adding the artwork leaves `result.marks` with the marks alone.
            HostShapeRange everything = result.marks.Clone();
            everything.AddRange(selection);
            HostShape group = everything.Group();
            const bool across = options.gripperSide == 1 || options.gripperSide == 3;
            document.ActivePage().SetSize(across ? plate->width : plate->height,
                                          across ? plate->height : plate->width);
            // The group's outer edge is aligned to the page, so the reach of the marks is taken
            // off and the margin counts from the trim: margin 10 with a reach of 6 moves the group
            // 4 mm inwards.
            const double d = options.gripperMargin - v.bleed - v.length - v.offset;
            switch (options.gripperSide) {
            case 0: group.AlignToPage(Align::Left | Align::VerticalCentre), group.Move(d, 0); break;
            case 1: group.AlignToPage(Align::Top | Align::HorizontalCentre), group.Move(0, -d); break;
            case 2: group.AlignToPage(Align::Right | Align::VerticalCentre), group.Move(-d, 0); break;
            case 3: group.AlignToPage(Align::Bottom | Align::HorizontalCentre), group.Move(0, d); break;
            }
            group.Select();
        });
    }
    return result;
}

}  // namespace ovelin
