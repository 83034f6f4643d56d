#include "addin/layout/bevel.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "addin/shared/command.h"

namespace ovelin {
namespace {

constexpr double kProbe = 0.1;     // How far round a crossing the cutter is looked for, mm.
constexpr double kOutline = 0.01;  // Within this of the outline a point is on it.
constexpr double kInside = 0.02;   // Deeper than this a point is inside.

const char* const kSelectTwo = "只选择2个对象，其中底线纹为2个以上线条群组，并保证在底层！";

/// Which of the points lie on the kind's side of the outline: of a slope node, the side it may take;
/// of a line's node, the part that moves.
std::vector<bool> onSide(const HostCurve& cutter, const std::vector<Point>& points, BevelKind kind,
                         bool moving) {
    const std::vector<PointPlace> deep = cutter.PlacesOf(points, kInside);
    std::vector<bool> result(points.size());
    if (kind == BevelKind::Inner) {
        const std::vector<PointPlace> near = moving ? cutter.PlacesOf(points, kOutline) : deep;
        for (size_t i = 0; i < points.size(); ++i) result[i] = near[i] == PointPlace::Inside;
        return result;
    }
    const std::vector<PointPlace> outline = cutter.PlacesOf(points, kOutline);
    for (size_t i = 0; i < points.size(); ++i) {
        const bool under = outline[i] == PointPlace::OnOutline || deep[i] == PointPlace::Inside;
        result[i] = moving ? under : !under;
    }
    return result;
}

struct Crossing {
    double offset = 0;
    double span = 0;   ///< Between the first and last crossing of the line with the same outline.
    bool cut = false;  ///< Whether the cutter lies round it, rather than only touching the line there.
};

void embossLine(HostShape line, const HostCurve& cutter, const BevelOptions& options) {
    const Point shift = line.Width() > line.Height() ? Point{0, options.shift} : Point{options.shift, 0};
    const HostCurve curve = line.Curve();
    const auto path = [&curve] { return curve.SubPaths().Item(1); };

    // The crossings, outline after outline. Nodes go in without changing the line's shape, so the
    // offsets stay true however many are added, and the questions to the cutter can be asked together.
    std::vector<Crossing> crossings;
    std::vector<Point> probes;
    const HostSubPaths outlines = cutter.SubPaths();
    const int outlineCount = outlines.Count();
    for (int i = 1; i <= outlineCount; ++i) {
        const HostCrossPoints found = path().GetIntersections(outlines.Item(i));
        if (found.Count() == 0) continue;
        const double span = std::abs(found.Item(found.Count()).Offset - found.Item(1).Offset);
        for (int c = 1; c <= found.Count(); ++c) {
            const HostCrossPoint& at = found.Item(c);
            crossings.push_back({at.Offset, span});
            const double x = at.PositionX, y = at.PositionY, d = kProbe;
            probes.insert(probes.end(), {{x - d, y - d},
                                         {x - d, y},
                                         {x, y - d},
                                         {x - d, y + d},
                                         {x + d, y + d},
                                         {x + d, y},
                                         {x, y + d},
                                         {x + d, y - d}});
        }
    }
    const std::vector<PointPlace> around = cutter.PlacesOf(probes, kOutline);
    for (size_t c = 0; c < crossings.size(); ++c)
        crossings[c].cut = std::any_of(around.begin() + long(c * 8), around.begin() + long(c * 8 + 8),
                                       [](PointPlace place) { return place == PointPlace::Inside; });

    // Every offset a slope node might take, asked about at once.
    const double length = path().Length();
    std::vector<double> candidates;
    for (const Crossing& c : crossings) {
        if (!c.cut) continue;
        const SlopeTries tries = slopeTries(c.offset, options);
        candidates.insert(candidates.end(), {tries.first, tries.second, tries.narrow});
    }
    std::vector<double> clamped;
    for (const double offset : candidates) clamped.push_back(std::clamp(offset, 0.0, length));
    std::vector<Point> points;
    if (!clamped.empty())
        for (const HostCurvePoint& at : path().PointsAt(clamped)) points.push_back(at.point);
    const std::vector<bool> side = onSide(cutter, points, options.kind, false);
    std::map<double, bool> answers;
    for (size_t k = 0; k < candidates.size(); ++k) answers.emplace(candidates[k], side[k]);
    const auto accepted = [&answers](double offset) { return answers.at(offset); };

    for (const Crossing& c : crossings) {
        path().AddNodeAt(c.offset);
        if (!c.cut) continue;
        for (const double offset : slopeOffsets(c.offset, c.span, options, accepted))
            path().AddNodeAt(offset);
    }

    HostNodes nodes = path().Nodes();
    const int count = nodes.Count();
    std::vector<Point> positions;
    for (int j = 1; j <= count; ++j) positions.push_back(nodes.Item(j).GetPosition());
    const std::vector<bool> moves = onSide(cutter, positions, options.kind, true);
    for (int j = 1; j <= count; ++j)
        if (moves[size_t(j - 1)]) nodes.Item(j).Move(shift.x, shift.y);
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

SlopeTries slopeTries(double offset, const BevelOptions& options) {
    const double narrow = options.width, wide = options.width + options.extra;
    const bool inner = options.kind == BevelKind::Inner, left = options.side == BevelSide::Left;
    // The inner bevel puts its narrow slope after a crossing going right, the outer one going left.
    const bool narrowAhead = inner != left;
    return {narrowAhead ? offset + narrow : offset - narrow, narrowAhead ? offset - wide : offset + wide,
            left ? offset - narrow : offset + wide};
}

std::vector<double> slopeOffsets(double offset, double span, const BevelOptions& options,
                                 const std::function<bool(double)>& accepted) {
    const SlopeTries tries = slopeTries(offset, options);
    std::vector<double> offsets;
    double current = accepted(tries.first) ? tries.first : tries.second;
    const double limit = options.side == BevelSide::Left ? options.width : options.width + options.extra;
    if (options.kind == BevelKind::Outer && span < limit) {
        // Crossings this close get one more node; the one before it stays as it is.
        offsets.push_back(current);
        current = tries.narrow;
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
