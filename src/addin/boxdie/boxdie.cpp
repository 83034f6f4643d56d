#include "addin/boxdie/boxdie.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"
#include "platform/prompts.h"

namespace ovelin {

namespace {

void appendOutline(HostCurve& curve, const DieOutline& outline) {
    HostSubPath path = curve.CreateSubPath(outline.start.x, outline.start.y);
    for (std::size_t i = 0; i < outline.segments.size(); ++i) {
        const DieSegment& segment = outline.segments[i];
        // The closing segment back to the start is the subpath's closing, when it is straight.
        if (!outline.open && i + 1 == outline.segments.size() && !segment.curve &&
            segment.to == outline.start)
            break;
        if (segment.curve)
            path.AppendCurveSegment(segment.to.x, segment.to.y, segment.c1.x, segment.c1.y, segment.c2.x,
                                    segment.c2.y);
        else
            path.AppendLineSegment(segment.to.x, segment.to.y);
    }
    if (!outline.open) path.SetClosed(true);
}

/// The box of a piece that is a plain upright rectangle; none for any other outline.
std::optional<Box> rectangleOf(const DiePiece& piece) {
    const DieOutline& outline = piece.outline;
    if (!piece.cuts.empty() || outline.open) return std::nullopt;
    std::vector<Point> corners{outline.start};
    for (const DieSegment& segment : outline.segments) {
        if (segment.curve) return std::nullopt;
        corners.push_back(segment.to);
    }
    if (corners.size() == 5 && corners.back() == corners.front()) corners.pop_back();
    if (corners.size() != 4) return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i) {
        const Point a = corners[i], b = corners[(i + 1) % 4];
        if (a.x != b.x && a.y != b.y) return std::nullopt;
    }
    const Box box = outline.bounds();
    if (!(box.width > 0) || !(box.height > 0)) return std::nullopt;
    return box;
}

/// The outlines of a drawn piece where the page has them: its curve's subpaths, a cubic's controls taken
/// from the points a third and two thirds along it.
std::vector<DieOutline> outlinesOf(const HostShape& shape) {
    std::vector<DieOutline> outlines;
    const HostCurve curve = shape.Curve();
    const HostSubPaths subPaths = curve.SubPaths();
    for (int i = 1; i <= subPaths.Count(); ++i) {
        const HostSubPath sub = subPaths.Item(i);
        DieOutline outline;
        outline.open = !sub.Closed();
        outline.start = sub.StartNode().GetPosition();
        const HostSegments segments = sub.Segments();
        for (int j = 1; j <= segments.Count(); ++j) {
            const HostSegment segment = segments.Item(j);
            const Point from = segment.StartNode().GetPosition(), to = segment.EndNode().GetPosition();
            if (segment.Type() != SegmentType::Curve) {
                outline.segments.push_back({to});
                continue;
            }
            // B(1/3) = (8 P0 + 12 C1 + 6 C2 + P3) / 27 and B(2/3) = (P0 + 6 C1 + 12 C2 + 8 P3) / 27.
            const Point third = segment.GetPointPosition(1.0 / 3, CurveMeasure::Parameter);
            const Point twoThirds = segment.GetPointPosition(2.0 / 3, CurveMeasure::Parameter);
            const Point u{27 * third.x - 8 * from.x - to.x, 27 * third.y - 8 * from.y - to.y};
            const Point v{27 * twoThirds.x - from.x - 8 * to.x, 27 * twoThirds.y - from.y - 8 * to.y};
            outline.segments.push_back({to,
                                        true,
                                        {(2 * u.x - v.x) / 18, (2 * u.y - v.y) / 18},
                                        {(2 * v.x - u.x) / 18, (2 * v.y - u.y) / 18}});
        }
        outlines.push_back(std::move(outline));
    }
    return outlines;
}

/// Gives every edge of the pieces one stroke, as a cutting table follows it: a piece that shares edges
/// with one before it keeps only the rest of its outline, as open curves, and one with nothing left goes.
/// Returns the pieces that are left.
std::vector<HostShape> cutEachEdgeOnce(HostDocument document, const std::vector<HostShape>& pieces) {
    std::vector<std::vector<DieOutline>> outlines;
    for (const HostShape& piece : pieces) outlines.push_back(outlinesOf(piece));
    const auto once = strokeOnce(outlines);
    std::vector<HostShape> left;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        HostShape piece = pieces[i];
        if (once[i] && once[i]->empty()) {
            piece.Delete();
            continue;
        }
        if (once[i]) {
            HostCurve curve = document.CreateCurve();
            for (const DieOutline& run : *once[i]) appendOutline(curve, run);
            if (piece.Type() != ShapeType::Curve) piece.ConvertToCurves();
            piece.Curve().CopyAssign(curve);
        }
        left.push_back(piece);
    }
    return left;
}

}  // namespace

HostCurve dieCurve(HostDocument document, const DieOutline& outline) {
    HostCurve curve = document.CreateCurve();
    appendOutline(curve, outline);
    return curve;
}

HostCurve dieCurve(HostDocument document, const DiePiece& piece) {
    HostCurve curve = dieCurve(document, piece.outline);
    for (const DieOutline& cut : piece.cuts) appendOutline(curve, cut);
    return curve;
}

DieResult drawDie(HostDocument document, DieOptions& options, const DieImposition& imposition) {
    DieResult result;
    document.SetUnit(Unit::Millimetre);
    if ((result.refusal = checkDie(options))) return result;
    if (imposition.enabled && options.mode != DieMode::Fitted) {
        // The copies are counted before the first piece is drawn: a count past what one command makes
        // would fill memory, and one past a whole number is no count at all.
        const double columns = std::abs(leadingNumber(imposition.columns));
        const double rows = std::abs(leadingNumber(imposition.rows));
        std::string refusal = refuseShapes("左右", columns);
        if (refusal.empty()) refusal = refuseShapes("上下", rows);
        if (refusal.empty()) refusal = refuseShapes("左右、上下", columns * rows);
        if (!refusal.empty()) {
            result.refusal = DieRefusal{refusal};
            return result;
        }
    }
    if (imposition.enabled && options.mode != DieMode::Fitted) {
        // Copies lie side by side: a gap may be none, never an overlap, and fits on a sheet.
        for (const auto& [label, gap] :
             {std::pair{"左右开位", &imposition.columnGap}, {"上下开位", &imposition.rowGap}})
            if (std::string refusal = refuseDistance(label, leadingNumber(*gap)); !refusal.empty()) {
                result.refusal = DieRefusal{refusal};
                return result;
            }
    }
    result.plan = planDie(options);
    if (imposition.enabled && options.mode != DieMode::Fitted) {
        // Each copy is a group of the pieces.
        double pieces = 1;
        for (const DiePiece& piece : result.plan.pieces) pieces += piece.outline.segments.empty() ? 0 : 1;
        const double cells =
            std::abs(leadingNumber(imposition.columns)) * std::abs(leadingNumber(imposition.rows));
        if (std::string refusal = refuseShapes("左右、上下", cells * pieces); !refusal.empty()) {
            result.refusal = DieRefusal{refusal};
            return result;
        }
    }
    for (int i = 0; i < 10; ++i) options.sizes[i] = result.plan.sizes[i];
    // The die is cut from one sheet: laid out, it must fit on a PDF page. A die too wide or too tall
    // names the largest of the boxes that make it so.
    double left = 0, bottom = 0, right = 0, top = 0;
    bool first = true;
    for (const DiePiece& piece : result.plan.pieces) {
        if (piece.outline.segments.empty()) continue;
        const Box b = piece.outline.bounds();
        left = first ? b.x : std::min(left, b.x);
        bottom = first ? b.y : std::min(bottom, b.y);
        right = first ? b.x + b.width : std::max(right, b.x + b.width);
        top = first ? b.y + b.height : std::max(top, b.y + b.height);
        first = false;
    }
    struct Field {
        int index;
        const char* label;
    };
    // Only the boxes that the style draws: the lock's with the safety lock, the lock bottom's with its
    // styles.
    const auto drawn = [&](int index) {
        if (index == 6 || index == 7) return options.safetyLock;
        return (index != 8 && index != 9) || options.style == DieStyle::TuckLock ||
               options.style == DieStyle::TuckFlat;
    };
    const auto refuse = [&](std::initializer_list<Field> fields, double width, double height) {
        Field largest = *fields.begin();
        for (const Field& field : fields)
            if (drawn(field.index) &&
                !(leadingNumber(options.sizes[field.index]) <= leadingNumber(options.sizes[largest.index])))
                largest = field;
        std::string refusal = refuseExtent(largest.label, width, height);
        if (!refusal.empty()) result.refusal = DieRefusal{refusal, largest.index};
        return !refusal.empty();
    };
    if (refuse({{0, "长"}, {1, "宽"}, {3, "粘位"}, {7, "锁扣 W"}, {9, "扣底 W"}}, right - left, 0))
        return result;
    if (refuse({{2, "高"}, {5, "插口"}, {4, "翼仔"}, {6, "锁扣 H"}, {8, "扣底 H"}}, 0, top - bottom))
        return result;
    {
        CommandScope command(document, "生成盒模");
        HostLayer layer = document.ActiveLayer();
        std::vector<HostShape> pieces;
        for (const DiePiece& piece : result.plan.pieces) {
            if (piece.outline.segments.empty()) continue;
            // A piece that is a plain rectangle is drawn as one; the others are free curves.
            const std::optional<Box> box = rectangleOf(piece);
            HostShape shape = box ? layer.CreateRectangle2(box->x, box->y, box->width, box->height)
                                  : layer.CreateCurve(dieCurve(document, piece));
            if (!piece.name.empty()) shape.SetName(piece.name);
            pieces.push_back(shape);
        }
        const bool imposing = imposition.enabled && options.mode != DieMode::Fitted;
        // A die alone is cut once here; copies once they stand where they meet.
        if (!imposing) pieces = cutEachEdgeOnce(document, pieces);
        document.ClearSelection();
        document.SelectShapes(pieces);
        result.die = imposing ? document.SelectionShape().Group() : document.SelectionShape().Combine();
        // The names mark pieces for the copies' arrangement; the one curve of all of them is none of them.
        if (!imposing) result.die.SetName("");
        result.die.Fill().ApplyNoFill();
        HostOutlineProperties outline;
        outline.width = 0.75;
        outline.color = HostApplication().CreateSpotColor(kDieInk, {0, 100, 0, 0}, 100);
        outline.lineCaps = LineCap::Round;
        outline.lineJoin = LineJoin::Round;
        result.die.Outline().SetProperties(outline);
        result.die.SetOverprintOutline(true);
        if (imposing) {
            result.die = imposeDies(result.die, options, imposition);
            // Back to front: the die first, and in each copy its pieces in the order they were drawn.
            std::vector<HostShape> all;
            const std::vector<HostShape> copies = result.die.Shapes().All().Items();
            for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy) {
                const std::vector<HostShape> pieces = copy->Shapes().All().Items();
                all.insert(all.end(), pieces.rbegin(), pieces.rend());
            }
            cutEachEdgeOnce(document, all);
        }
    }
    result.die.Select();
    return result;
}

HostShape imposeDies(HostShape die, const DieOptions& options, const DieImposition& imposition) {
    const auto number = [](const std::string& text) { return leadingNumber(text); };
    const double columns = number(imposition.columns), rows = number(imposition.rows);
    const double rowGap = number(imposition.rowGap);
    const double L = number(options.sizes[0]), W = number(options.sizes[1]), g = number(options.sizes[3]);
    const double k = number(options.sizes[5]);
    const double W0 = die.Width(), H0 = die.Height();
    const double X = number(imposition.columnGap) + W0;
    const double T = W + k;
    const double s = options.safetyLock ? 1 : 0, lh = number(options.sizes[6]);
    const double P1 = H0 + rowGap - T + s * lh, P2 = 2 * (H0 + rowGap) - T + s * lh;
    const int code = options.style == DieStyle::DoubleTuck ? 0 : options.style == DieStyle::HalfFlat ? 3 : 1;
    std::vector<HostShape> copies{die};
    for (int i = 1; i < int(columns * rows); ++i) copies.push_back(die.Duplicate(0, 0));
    const int n = int(copies.size());
    if (code != 1 || imposition.arrangement == 0) {
        const double Y = code == 0 ? P1 : H0 + rowGap;
        int c = 0, r = 0;
        for (HostShape& copy : copies) {
            if (r >= rows) r = 0, ++c;
            copy.Move(c * X, r * Y);
            ++r;
        }
    } else {
        for (int j = 0; j < columns; ++j) {
            int firsts = 0, seconds = 0;
            for (int row = 1; row <= rows; ++row) {
                const int index = row + j * int(rows);
                if (index > n) break;
                HostShape copy = copies[std::size_t(index - 1)];
                if (row % 2 == 1) {
                    copy.Move(j * X, firsts++ * P2);
                    continue;
                }
                if (imposition.arrangement == 2) {
                    // The panels of the second copy run the other way round: W, L, W, L, glue flap.
                    for (HostShape part : copy.Shapes().FindShapes("M").Items()) part.Move(-2 * (L + W), 0);
                    if (HostShape glue = copy.Shapes().FindShape("Z"); !glue.IsNull()) {
                        glue.Move(2 * L + W + glue.Width(), 0);
                        glue.Flip(Flip::Horizontal);
                    }
                    copy.Move(W - 2 * g, 0);
                    copy.Rotate(180);
                    copy.Move(j * X + g, seconds++ * P2 + P1);
                } else {
                    copy.Rotate(180);
                    copy.Move(j * X - W + g, seconds++ * P2 + P1);
                }
            }
        }
    }
    HostShapeRange block;
    for (const HostShape& copy : copies) block.Add(copy);
    return block.Group();
}

HostShape sizeLabel(HostDocument document, const DieOptions& options) {
    document.SetUnit(Unit::Millimetre);
    HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0) {
        showMessage("没有选择物件，请选择物件", "温馨提示", MessageIcon::Information);
        return {};
    }
    const std::string text =
        "尺寸" + options.sizes[0] + "x" + options.sizes[1] + "x" + options.sizes[2] + "mm";
    CommandScope command(document, "尺寸标注");  // made and placed, one step
    HostShape label = document.ActiveLayer().CreateArtisticText(-1, 1, text, 40, "方正大黑简体");
    const Box box = selection.GetBoundingBox();
    const Box own = label.GetBoundingBox();
    label.Move(box.x + box.width / 2 - (own.x + own.width / 2), box.y + box.height + 5 - own.y);
    return label;
}

}  // namespace ovelin
