#include "addin/layout/bevel.h"

#include <algorithm>
#include <cmath>

#include "addin/shared/command.h"

namespace ovelin {
namespace {

constexpr double kProbe = 0.1;     // How far round a crossing the cutter is looked for, mm.
constexpr double kOutline = 0.01;  // Within this of the outline a point is on it.
constexpr double kInside = 0.02;   // Deeper than this a point is inside.

const char* const kSelectTwo = "只选择2个对象，其中底线纹为2个以上线条群组，并保证在底层！";

bool inside(const HostCurve& cutter, Point p, double tolerance) {
    return cutter.IsOnCurve(p.x, p.y, tolerance) == PointPlace::Inside;
}
bool onOutline(const HostCurve& cutter, Point p) {
    return cutter.IsOnCurve(p.x, p.y, kOutline) == PointPlace::OnOutline;
}

/// Whether the cutter lies round the crossing at all: a line that only touches it gets no slope.
bool cutterAround(const HostCurve& cutter, double x, double y) {
    const double d = kProbe;
    const Point probes[] = {{x - d, y - d}, {x - d, y}, {x, y - d}, {x - d, y + d},
                            {x + d, y + d}, {x + d, y}, {x, y + d}, {x + d, y - d}};
    return std::any_of(std::begin(probes), std::end(probes),
                       [&](Point p) { return inside(cutter, p, kOutline); });
}

void embossLine(HostShape line, const HostCurve& cutter, const BevelOptions& options) {
    const Point shift = line.Width() > line.Height() ? Point{0, options.shift} : Point{options.shift, 0};
    const HostCurve curve = line.Curve();
    const auto path = [&curve] { return curve.SubPaths().Item(1); };
    const double length = path().Length();
    const auto accepted = [&](double offset) {
        const Point p = path().GetPointPosition(std::clamp(offset, 0.0, length));
        if (options.kind == BevelKind::Inner) return inside(cutter, p, kInside);
        return !onOutline(cutter, p) && !inside(cutter, p, kInside);
    };
    const HostSubPaths outlines = cutter.SubPaths();
    const int outlineCount = outlines.Count();
    for (int i = 1; i <= outlineCount; ++i) {
        // Nodes go in without changing the line's shape, so the offsets stay true as they are added.
        const HostCrossPoints crossings = path().GetIntersections(outlines.Item(i));
        if (crossings.Count() == 0) continue;
        const double span = std::abs(crossings.Item(crossings.Count()).Offset - crossings.Item(1).Offset);
        for (int c = 1; c <= crossings.Count(); ++c) {
            const HostCrossPoint& crossing = crossings.Item(c);
            path().AddNodeAt(crossing.Offset);
            if (!cutterAround(cutter, crossing.PositionX, crossing.PositionY)) continue;
            for (const double offset : slopeOffsets(crossing.Offset, span, options, accepted))
                path().AddNodeAt(offset);
        }
    }
    HostNodes nodes = path().Nodes();
    const int count = nodes.Count();
    for (int j = 1; j <= count; ++j) {
        HostNode node = nodes.Item(j);
        const Point p = node.GetPosition();
        const bool moves = options.kind == BevelKind::Inner
                               ? inside(cutter, p, kOutline)
                               : onOutline(cutter, p) || inside(cutter, p, kInside);
        if (moves) node.Move(shift.x, shift.y);
    }
}

/// The top-level shape that holds `shape`, or the shape itself.
HostShape outermost(HostShape shape) {
    for (HostShape parent = shape.ParentGroup(); !parent.IsNull(); parent = parent.ParentGroup())
        shape = parent;
    return shape;
}

/// Whether `a` lies behind `b`: on a lower layer, or lower among the shapes of the same one. Shapes on
/// different pages keep the order they were selected in.
bool behind(const HostShape& a, const HostShape& b) {
    if (!(a.Page() == b.Page())) return true;
    const HostLayer la = a.Layer(), lb = b.Layer();
    if (!(la == lb)) {
        const HostLayers layers = a.Page().Layers();
        for (int i = 1; i <= layers.Count(); ++i) {
            if (layers.Item(i) == la) return true;
            if (layers.Item(i) == lb) return false;
        }
        return true;
    }
    return outermost(a).ZOrder() > outermost(b).ZOrder();
}

}  // namespace

std::vector<double> slopeOffsets(double offset, double span, const BevelOptions& options,
                                 const std::function<bool(double)>& accepted) {
    const double narrow = options.width, wide = options.width + options.extra;
    const bool inner = options.kind == BevelKind::Inner, left = options.side == BevelSide::Left;
    // The inner bevel puts its narrow slope after a crossing going right, the outer one going left.
    const bool narrowAhead = inner != left;
    const double first = narrowAhead ? offset + narrow : offset - narrow;
    const double second = narrowAhead ? offset - wide : offset + wide;
    std::vector<double> offsets;
    double current = accepted(first) ? first : second;
    if (!inner && span < (left ? narrow : wide)) {
        // Crossings this close get one more node; the one before it stays as it is.
        offsets.push_back(current);
        current = left ? offset - narrow : offset + wide;
    }
    if (accepted(current)) offsets.push_back(current);
    return offsets;
}

HostShape embossLines(HostShape lines, HostShape cutter, const BevelOptions& options) {
    lines.ConvertToCurves();
    cutter.ConvertToCurves();
    if (cutter.Type() == ShapeType::Group)
        cutter = cutter.Shapes().FindShapes("", ShapeType::Curve).Combine();
    const HostCurve outline = cutter.Curve();
    const HostShapeRange members = lines.Shapes().FindShapes("", ShapeType::Curve);
    for (int i = 1; i <= members.Count(); ++i) embossLine(members.Item(i), outline, options);
    return cutter;
}

BevelResult makeBevel(HostDocument document, const BevelOptions& options) {
    BevelResult result;
    document.SetUnit(Unit::Millimetre);
    const HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0) {
        result.message = "请选择对象！";
        return result;
    }
    if (selection.Count() != 2) {
        result.message = kSelectTwo;
        return result;
    }
    HostShape lines = selection.Item(1), cutter = selection.Item(2);
    if (!behind(lines, cutter)) std::swap(lines, cutter);
    if (lines.Type() != ShapeType::Group) {
        result.message = kSelectTwo;
        return result;
    }
    CommandScope command(document, options.kind == BevelKind::Inner ? "内斜面" : "外斜面");
    HostShape group = cutter;
    HostShape used = embossLines(lines, cutter, options);
    used.Delete();
    if (!(group == used) && group.Exists()) group.Delete();
    result.done = true;
    return result;
}

}  // namespace ovelin
