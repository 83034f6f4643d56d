/*
 * Runs small drawing commands on a host document and keeps no state of its own between calls.
 * Commands on a single object fetch it themselves and return zero, false, null or a short text
 * when it is missing, while the two-curve commands throw through twoSelected.
 * textToCurvesWithRecord and textFromRecord form a pair: the first leaves a record in a data field
 * and a size in the shape's name, and the second needs both. Lengths are read in the document's
 * unit, so several commands set millimetres or inches before they measure. Host collections are
 * numbered from 1.
 */
#include "addin/boxdie/dev.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "addin/layout/path_distribute.h"
#include "addin/shared/command.h"
#include "addin/shared/numbers.h"

namespace ovelin {
namespace {

constexpr double kPi = 3.1415926;  // to eight figures, by which the ticks and zigzags turn

/// The active object when it has a curve (converting nothing); null otherwise.
HostShape activeCurve(HostDocument document) {
    HostShape shape = document.ActiveShape();
    // The shape is tested before its curve is asked for, so callers need a single null test for
    // both cases.
    if (shape.IsNull() || shape.Curve().IsNull()) return {};
    return shape;
}

/// The first selected object when it has a curve.
HostShape selectedCurve(HostDocument document) {
    const HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0) return {};
    HostShape shape = selection.Item(1);
    return shape.Curve().IsNull() ? HostShape{} : shape;
}

/// Half a length in whole steps of 2, as a 16-bit count: none when it does not fit.
std::optional<int> halfSteps(double length) {
    // This rounding serves only the range test, which must precede the cast, as casting a double
    // that does not fit an int is undefined. A length of 65535 gives 32767.5, rounds to 32768 and
    // is refused; 65534 gives 32767 and passes.
    const double half = std::round(length / 2);
    if (!std::isfinite(half) || std::abs(half) > std::numeric_limits<short>::max()) return std::nullopt;
    return int(roundHalfEven(length / 2));
}

/// The active curve for the tick and zigzag commands, with the document measured in millimetres from
/// the page's lower-left corner, and half its length in whole steps of 2: none without an active curve,
/// without a subpath, or when the count does not fit.
struct CurveInSteps {
    HostCurve curve;
    // Empty whenever the command must stop. The curve may still be set then, so callers test this
    // field and not the curve.
    std::optional<int> steps;
};

CurveInSteps activeCurveInSteps(HostDocument document) {
    const HostShape shape = activeCurve(document);
    if (shape.IsNull()) return {};
    // Set before Length() is read, because the count of 2 mm steps rests on that number, but after
    // the null test, so that a call without a curve leaves the document's settings alone.
    document.SetUnit(Unit::Millimetre);
    document.SetReferencePoint(ReferencePoint::BottomLeft);
    const HostCurve curve = shape.Curve();
    const std::optional<int> steps = halfSteps(curve.Length());
    if (!steps || curve.SubPaths().Count() == 0) return {curve, std::nullopt};
    return {curve, steps};
}

// Keeps empty parts and returns one part more than there are separators: "0##1" gives "0", "" and
// "1", and an empty text gives one empty part. readTextRecord counts its fields on this.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts{{}};
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::string yesNo(bool value) { return value ? "True" : "False"; }

}  // namespace

// Number and order of the fields must match readTextRecord. Text "Ab" in Arial at 12.5, format 1,
// no underline, bold, layout 2 becomes "Ab#Arial#12.5#1##0#True#False#2", the doubled "#" holding
// the empty field.
std::string writeTextRecord(const TextCurveRecord& record) {
    // The size is a Single: at most seven significant digits.
    char size[32];
    // to_chars writes no terminating zero, so the returned end pointer gives the string its
    // length. Seven digits with sign and exponent cannot fill 32 characters.
    const auto end =
        std::to_chars(size, size + sizeof size, float(record.size), std::chars_format::general, 7).ptr;
    return record.text + "#" + record.font + "#" + std::string(size, end) + "#" +
           formatNumber(record.format) + "##" + formatNumber(record.underline) + "#" + yesNo(record.bold) +
           "#" + yesNo(record.italic) + "#" + formatNumber(record.layout);
}

std::optional<TextCurveRecord> readTextRecord(const std::string& stored) {
    std::vector<std::string> fields = split(stored, '#');
    if (fields.size() < 9) return std::nullopt;
    // Everything before this index is text. "A#B#Arial#12#0##0#False#False#1" has ten fields, so
    // tail is 2: fields 0 and 1 are joined again as "A#B" and field 2 is the font.
    const std::size_t tail = fields.size() - 8;
    TextCurveRecord record;
    for (std::size_t i = 0; i < tail; ++i) record.text += (i ? "#" : "") + fields[i];
    record.font = fields[tail];
    record.size = leadingNumber(fields[tail + 1]);
    record.format = int(leadingNumber(fields[tail + 2]));
    // Skips tail + 3, the empty field.
    record.underline = int(leadingNumber(fields[tail + 4]));
    record.bold = fields[tail + 5] == "True";
    record.italic = fields[tail + 6] == "True";
    record.layout = int(leadingNumber(fields[tail + 7]));
    return record;
}

bool centreGuides(HostDocument document) {
    HostShape shape = document.ActiveShape();
    if (shape.IsNull()) return false;
    const Box box = shape.GetBoundingBox();
    UndoScope step(document, "中心辅助线");  // both guides, one step; the shape stays active
    // A box that starts at x = 10 and is 40 wide puts this guide at x = 30. Box and guides share
    // the document's unit, whichever it is, so none is set.
    document.ActiveLayer().CreateGuide(box.x + box.width / 2, 0, 90);
    document.ActiveLayer().CreateGuide(0, box.y + box.height / 2, 0);
    return true;
}

int raiseInnerNodes(HostDocument document) {
    const HostShape shape = activeCurve(document);
    if (shape.IsNull() || shape.Curve().SubPaths().Count() == 0) return 0;
    const HostNodes nodes = shape.Curve().SubPaths().Item(1).Nodes();
    const int n = nodes.Count();
    // With one or two nodes the loop does not run, and the max below turns the -1 of a single node
    // into 0. No unit is set here, so the 1 is in the document's current one.
    for (int i = 2; i <= n - 1; ++i) nodes.Item(i).Move(0, 1);
    return std::max(0, n - 2);
}

std::string matrixReport(HostDocument document) {
    const HostShape shape = document.ActiveShape();
    if (shape.IsNull()) return "";
    const Matrix m = shape.GetMatrix();
    const std::pair<const char*, double> values[] = {{"d11:", m.a}, {"d12:", m.b}, {"d21:", m.c},
                                                     {"d22:", m.d}, {"tx:", m.e},  {"ty:", m.f}};
    std::string text;
    for (const auto& [label, value] : values) text += label + formatNumber(value) + "\r";
    return text;
}

int nodesEveryTwo(HostDocument document) {
    const CurveInSteps along = activeCurveInSteps(document);
    if (!along.steps) return 0;
    const HostCurve& curve = along.curve;
    // A length of 10 mm gives 5 steps and n = 4: nodes at 2, 4, 6 and 8 mm, none at the end. One
    // step or fewer makes n zero or negative, so neither loop runs and nothing is divided by n.
    const int n = *along.steps - 1;
    const auto path = [&] { return curve.SubPaths().Item(1); };
    for (int i = 1; i <= n; ++i) path().AddNodeAt(2.0 * i, CurveMeasure::Length);
    for (int i = 1; i <= n; ++i) {
        // Ticks go by fraction, not by 2 mm. On a 10 mm path with n = 4 they stand at 2.5, 5, 7.5
        // and 10 mm, so the last is on the end point and they do not coincide with the new nodes.
        const double at = double(i) / n;
        const Point p = path().GetPointPosition(at, CurveMeasure::Fraction);
        // Degrees to radians for cos and sin. The subtraction below points the tick against this
        // angle: at 90 degrees it runs from p to 2 mm lower in y.
        const double r = path().PerpendicularAngleAt(at, CurveMeasure::Fraction) * kPi / 180;
        document.ActiveLayer().CreateLineSegment(p.x, p.y, p.x - 2 * std::cos(r), p.y - 2 * std::sin(r));
    }
    return std::max(0, n);
}

int zigzagNodes(HostDocument document, bool everyPath) {
    const CurveInSteps along = activeCurveInSteps(document);
    // Fewer than one step: no fraction to place nodes at, nothing to move.
    if (!along.steps || *along.steps - 1 < 1) return 0;
    const HostCurve& curve = along.curve;
    const int n = *along.steps - 1, k = n;
    // One entry for each fraction from 0 to 1 with both ends, hence n + 1.
    std::vector<Point> offsets(std::size_t(n) + 1);
    const int paths = everyPath ? curve.SubPaths().Count() : 1;
    for (int s = 1; s <= paths; ++s) {
        const auto path = [&] { return curve.SubPaths().Item(s); };
        for (int j = 0; j <= k; ++j) {
            const double t = double(j) / k;
            const double r = path().PerpendicularAngleAt(t, CurveMeasure::Fraction) * kPi / 180;
            path().AddNodeAt(t, CurveMeasure::Fraction);
            offsets[std::size_t(j)] = {2 * std::cos(r), 2 * std::sin(r)};
        }
    }
    // Moves wait until the nodes are placed, because a moved node would change the length and
    // normals that later fractions are measured on.
    const HostNodes nodes = curve.Nodes();
    // Keeps the index inside both the offsets and the curve's nodes.
    const int moved = std::min(n + 1, nodes.Count());
    for (int j = 0; j < moved; ++j) {
        const Point d = offsets[std::size_t(j)];
        // Offset j belongs to node j + 1. Even j adds it and odd j subtracts it, which makes the
        // zigzag.
        nodes.Item(j + 1).Move(j % 2 == 0 ? d.x : -d.x, j % 2 == 0 ? d.y : -d.y);
    }
    return moved;
}

bool textToCurvesWithRecord(HostDocument document) {
    HostShape shape = document.ActiveShape();
    if (shape.IsNull() || shape.Type() != ShapeType::Text) return false;
    // What the record and the name need is read before ConvertToCurves, since the text can no
    // longer be asked for afterwards.
    const double width = shape.Width(), height = shape.Height();
    const HostTextRange range = shape.Text().Range();
    TextCurveRecord record;
    record.text = range.Text();
    record.font = range.FontName();
    record.size = range.FontSize();
    record.format = range.FontStyle();
    record.underline = range.Underline();
    record.bold = range.Bold();
    record.italic = range.Italic();
    record.layout = int(range.Alignment());
    shape.ConvertToCurves();
    shape.DataFields().Item(1).SetValue(writeTextRecord(record));
    // Gives a name such as "30ab12", in the document's unit of the moment; the name does not say
    // which unit that was.
    shape.SetName(formatNumber(width) + "ab" + formatNumber(height));
    return true;
}

HostShape textFromRecord(HostDocument document) {
    const HostShape curve = document.ActiveShape();
    if (curve.IsNull() || curve.DataFields().Count() == 0) return {};
    const std::optional<TextCurveRecord> record = readTextRecord(curve.DataFields().Item(1).Value());
    const auto ab = curve.Name().find("ab");
    // These refusals come before anything is created, so the page stays as it was.
    if (!record || record->text.empty() || ab == std::string::npos) return {};
    // For "30ab12" the mark is at index 2: the part before it gives 30, the part from index 4
    // gives 12.
    const double width = leadingNumber(curve.Name().substr(0, ab)),
                 height = leadingNumber(curve.Name().substr(ab + 2));
    HostShape text = document.ActiveLayer().CreateArtisticText(
        -1, 1, record->text, record->size, record->font, static_cast<TextAlignment>(record->layout));
    // Style, size and alignment go in this order: the style can change the text's extent, and the
    // extent decides where its right and top edges lie.
    text.Text().FullRange().SetFontStyle(record->format);
    // Without two positive numbers the text keeps the extent its font size gives it.
    if (width > 0 && height > 0) text.SetSize(width, height);
    text.AlignToShape(Align::Right | Align::Top, curve);
    return text;
}

int channelMixerRow(HostDocument document) {
    const HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0 || selection.Item(1).Type() != ShapeType::Bitmap) return 0;
    const HostShape bitmap = selection.Item(1);
    // Bitmap width plus a gap of 0.25: a width of 10 puts the right-hand copies at 10.25, 20.5 and
    // 30.75.
    const double step = bitmap.GetSize().width + 0.25;
    const auto mix = [](HostShape copy, int level) {
        copy.Bitmap().ApplyEffect(
            "Channel Mixer",
            "ChannelMixerEffect InputColourModel=11,OutputChannel=1,PreviewOutputOnly=0,Level1=100|0|0|0,"
            "Level2=0|" +
                std::to_string(level) + "|0|0,Level3=0|0|100|0,Level4=0|0|0|100");
    };
    HostShape copy = bitmap;
    // Each duplicate is made from the one before, already mixed, so the effects add up: the third
    // copy has gone through 102, 104 and 106.
    for (int level : {102, 104, 106}) mix(copy = copy.Duplicate(step, 0), level);
    // Starts again from the original, so that the left-hand copies carry nothing of the right-hand
    // ones.
    copy = bitmap;
    for (int level : {98, 96, 94}) mix(copy = copy.Duplicate(-step, 0), level);
    return 6;
}

bool channelMixerBlack(HostDocument document) {
    const HostShape shape = document.ActiveShape();
    if (shape.IsNull() || shape.Type() != ShapeType::Bitmap) return false;
    shape.Bitmap().ApplyEffect("Channel Mixer",
                               "ChannelMixerEffect InputColourModel=3,OutputChannel=3,PreviewOutputOnly=0,"
                               "Level1=0|0|0|100,Level2=0|0|0|0,Level3=0|0|0|0,Level4=0|0|0|0");
    return true;
}

int insideDots(HostDocument document) {
    HostShape shape = document.ActiveShape();
    if (shape.IsNull()) return 0;
    document.SetUnit(Unit::Millimetre);
    // Converts the object itself, not a copy, and it stays converted even when no dot is drawn.
    shape.ConvertToCurves();
    const HostCurve curve = shape.Curve();
    const Box box = shape.GetBoundingBox();
    // Without width or height the grid has no step.
    if (curve.IsNull() || !(box.width > 0) || !(box.height > 0)) return 0;
    // Twenty steps span each side, so a box of 40 by 20 is sampled every 2 and 1 mm. A step of
    // zero would keep the loops below from ending.
    const double dx = box.width / 20, dy = box.height / 20;
    int dots = 0;
    for (double x = box.x; x <= box.x + box.width; x += dx)
        for (double y = box.y; y <= box.y + box.height; y += dy)
            if (curve.IsPointInside(x, y)) {
                document.ActiveLayer().CreateEllipse2(x, y, 0.5, 0.5);
                ++dots;
            }
    return dots;
}

void emptyStep(HostDocument document) { UndoScope step(document, "2"); }

std::string listCurveNodes(HostDocument document) {
    // Clicks, search tolerance and dot radius are all read in this unit, so it is set before them.
    document.SetUnit(Unit::Inch);
    HostShape shape = document.ActiveShape();
    if (shape.IsNull()) return "Select a single curve shape.";
    if (document.SelectionRange().Count() > 1) return "Select only 1 shape please.";
    if (shape.Type() != ShapeType::Curve) return "Please select a curve type shape";
    std::vector<int> picked;
    // An empty result ends the loop, while a click that hits no node is passed over. A node
    // clicked twice counts twice.
    while (const std::optional<HostPick> click = document.WaitUserClick()) {
        const std::optional<HostNode> node = shape.Curve().FindNodeAtPoint(click->x, click->y, 0.01);
        if (!node) continue;
        picked.push_back(node->Index());
        const Point at = node->GetPosition();
        HostShape mark = document.ActiveLayer().CreateEllipse2(at.x, at.y, 0.01, 0.01);
        // No handle to the dots is kept, so the clean-up finds them by this name. Both strings
        // must match, and any other shape of that name on the active page is deleted too.
        mark.SetName("just_a_circle");
        mark.Fill().ApplyUniformFill(HostApplication().CreateRGBColor(255, 0, 0));
        mark.Outline().SetNoOutline();
    }
    for (HostShape mark : document.ActivePage().Shapes().FindShapes("just_a_circle").Items()) mark.Delete();
    shape.Select();
    return picked.empty() ? "" : formatNumber(int(picked.size())) + " nodes are in the array";
}

int drawNodeLines(HostDocument document) {
    const HostShape shape = selectedCurve(document);
    if (shape.IsNull()) return 0;
    const HostNodes nodes = shape.Curve().Nodes();
    const int n = nodes.Count();
    int lines = 0;
    for (int i = 1; i <= n - 1; i += 2, ++lines) {
        const Point a = nodes.Item(i).GetPosition(), b = nodes.Item(i + 1).GetPosition();
        document.ActiveLayer().CreateLineSegment(a.x, a.y, b.x, b.y);
    }
    return lines;
}

int equalizeNodes(HostDocument document) {
    const HostShape shape = selectedCurve(document);
    if (shape.IsNull()) return 0;
    const HostCurve curve = shape.Curve();
    double shortest = std::numeric_limits<double>::infinity();
    const HostSegments segments = curve.Segments();
    // Zero lengths are passed over, as halving could never bring the other segments down to a
    // limit of 0.
    for (int i = 1; i <= segments.Count(); ++i)
        if (const double length = segments.Item(i).Length(); length > 0)
            shortest = std::min(shortest, length);
    if (!std::isfinite(shortest)) return 0;
    int added = 0;
    // The limit stays as measured before the first split. Straight segments of 10 and 4 give a
    // limit of 4: one pass makes two of 5, the next four of 2.5, the third finds nothing longer
    // and ends the loop, with 3 nodes added.
    for (bool again = true; again;) {
        again = false;
        const HostSegments pass = curve.Segments();
        // Back to front, so that a new node leaves the numbers of the segments still to come.
        for (int i = pass.Count(); i >= 1; --i) {
            HostSegment segment = curve.Segments().Item(i);
            if (segment.Length() > shortest) {
                segment.AddNodeAt(0.5, CurveMeasure::Fraction);
                ++added;
                again = true;
            }
        }
    }
    return added;
}

std::string clipNote(HostDocument document) {
    const HostShape shape = document.ActiveShape();
    return !shape.IsNull() && !shape.PowerClip().IsNull() ? "d" : "";
}

HostShape widthNodes(HostDocument document, HostShape path, const HostShapeRange& objects) {
    UndoScope step(document, "增强分布");
    document.SetUnit(Unit::Millimetre);
    const Box box = path.GetBoundingBox();
    HostShape work;
    // The given path is left unedited: a curve is duplicated in place, and any other shape is
    // replaced by a rectangle set at its box's left and top.
    if (path.Type() == ShapeType::Curve) {
        work = path.Duplicate(0, 0);
    } else {
        work = document.ActiveLayer().CreateRectangle(0, 0, path.Width(), path.Height());
        HostOutlineProperties outline;
        outline.color = HostApplication().CreateCMYKColor(0, 100, 100, 0);
        outline.width = 0.1;
        work.Outline().SetProperties(outline);
        work.Fill().ApplyNoFill();
        work.ConvertToCurves();
        work.SetPosition(box.x, box.y + box.height);
    }
    const auto first = [&] { return work.Curve().SubPaths().Item(1); };
    const HostNodes nodes = first().Nodes();
    const int count = nodes.Count();
    Point corner;
    // Looks for a node exactly on the box's top-left corner, with no tolerance. If there is none,
    // corner ends up holding the last node's position.
    for (int k = 1; k <= count; ++k) {
        corner = nodes.Item(k).GetPosition();
        if (corner.y == box.y + box.height && corner.x == box.x) break;
    }
    double total = 0;
    for (int i = 1; i <= objects.Count(); ++i) {
        total += objects.Item(i).Width();
        // The node is created 1 mm along the path and then placed, so its final position depends
        // on the running total alone. Widths of 10 and 20 put nodes 10 and 30 mm right of the
        // corner, at its height.
        first().AddNodeAt(1.0, CurveMeasure::Length).PlaceAt(corner.x + total, corner.y);
    }
    document.ClearSelection();
    return work;
}

AlongPathOutcome fiveAlongPath(HostDocument document, HostShape path, const HostShapeRange& objects) {
    UndoScope step(document, "增强分布");
    PathDistributeOptions options;
    options.spacing = PathSpacing::Count;
    options.gap = 5;  // sets
    options.side = PathSide::Above;
    options.distance = 5;
    options.rotate = true;
    options.fill = true;
    PathDistributeResult result = distributeAlongPath(document, path, objects, options);
    // Ungrouping falls within the same undo step as the placing. A null group is left alone, and
    // the distributor's message is passed on either way.
    if (!result.group.IsNull()) result.group.Ungroup();
    return {result.placed, result.message};
}

namespace {

// The curve commands work on two objects; with fewer they change nothing and say so.
HostShapeRange twoSelected(HostDocument document) {
    HostShapeRange selection = document.SelectionRange();
    if (selection.Count() < 2) throw HostError("请选择两个对象！");
    return selection;
}

}  // namespace

void relieveCurves(HostDocument document, BevelKind kind, double L, double W, double H) {
    // Called before the command scope opens, so that too small a selection throws with unit and
    // shapes untouched.
    HostShapeRange selection = twoSelected(document);
    CommandScope command(document, "2");
    document.SetUnit(Unit::Millimetre);
    selection.ConvertToCurves();
    BevelOptions options;
    options.kind = kind;
    // The slope behind a crossing is tried first: the narrow one for both kinds.
    options.side = kind == BevelKind::Inner ? BevelSide::Left : BevelSide::Right;
    options.width = L;
    options.extra = W;
    options.shift = H;
    embossLines(selection.Item(1), selection.Item(2), options);
}

void markCrossings(HostDocument document) {
    HostShapeRange selection = twoSelected(document);
    document.SetUnit(Unit::Millimetre);
    // If a later line throws, as the missing-curve test does, unwinding destroys this scope and so
    // closes the step.
    UndoScope step(document, "2");
    selection.ConvertToCurves();
    const HostShape a = selection.Item(1), b = selection.Item(2);
    if (a.Curve().IsNull() || b.Curve().IsNull()) throw HostError("请选择两条曲线！");
    const HostCurve other = b.Curve();
    const auto path = [&] { return a.Curve().SubPaths().Item(1); };
    const auto inside = [&](double x, double y) { return other.IsOnCurve(x, y, 0.01) == PointPlace::Inside; };
    const int outlines = other.SubPaths().Count();
    // Each subpath of the second curve is crossed separately. New nodes divide the first path
    // without reshaping it, so they do not shift its crossings with the subpaths still to come.
    for (int i = 1; i <= outlines; ++i) {
        const HostCrossPoints crossings = path().GetIntersections(other.SubPaths().Item(i));
        for (int c = 1; c <= crossings.Count(); ++c) {
            const HostCrossPoint& p = crossings.Item(c);
            path().AddNodeAt(p.Offset);
            if (inside(p.PositionX - 0.5, p.PositionY)) path().AddNodeAt(p.Offset - 0.5);
            if (inside(p.PositionX + 0.5, p.PositionY)) path().AddNodeAt(p.Offset + 0.5);
        }
    }
    const HostNodes nodes = path().Nodes();
    const int count = nodes.Count();
    // Moves come last, since a moved node would bend the path and displace crossings not yet
    // handled.
    for (int j = 1; j <= count; ++j) {
        HostNode node = nodes.Item(j);
        const Point at = node.GetPosition();
        if (inside(at.x, at.y)) node.Move(0, 1);
    }
}

}  // namespace ovelin
