#include "addin/layout/path_distribute.h"

#include <cmath>

#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"

namespace ovelin {
namespace {

/// A whole number of sets as a 16-bit count holds it: to the nearest, halves to even; none beyond.
std::optional<double> wholeSets(double quotient) {
    if (!std::isfinite(quotient)) return std::nullopt;
    const long long sets = roundHalfEven(quotient);
    if (sets > 32767 || sets < -32768) return std::nullopt;
    return static_cast<double>(sets);
}

/// With the objects kept upright, a direction of travel past 270 degrees adds the height to the run.
bool addsHeight(bool rotate, double normal) { return !rotate && static_cast<float>(normal - 90) > 270; }

}  // namespace

PathSpacing pathSpacingNamed(std::string_view text) {
    if (text == "指定数量") return PathSpacing::Count;
    if (text == "平均分布") return PathSpacing::Even;
    return PathSpacing::Fixed;
}

PathSide pathSideNamed(std::string_view text) {
    if (text == "上面") return PathSide::Above;
    if (text == "下面") return PathSide::Below;
    return PathSide::Centre;
}

PathSetsPlan planPathSets(PathSpacing spacing, double typed, int count, double totalWidth, double length) {
    const PathSetsPlan tooLong{std::nullopt, PathSetsRefusal::TooLong};
    switch (spacing) {
    case PathSpacing::Even: {
        if (totalWidth == 0) return {};
        const std::optional<double> fit = wholeSets(length / totalWidth);
        if (!fit) return {};
        const double sets = *fit - 1;
        if (!(sets >= 1)) return tooLong;
        return {PathSets{sets, (length - sets * totalWidth) / (sets * count)}};
    }
    case PathSpacing::Count:
        if (!(typed >= 1)) return tooLong;
        if (typed > 32767) return {};
        return {PathSets{typed, (length - typed * totalWidth) / (typed * count)}};
    case PathSpacing::Fixed: {
        const double across = totalWidth + count * typed;
        if (across == 0) return {};
        const std::optional<double> sets = wholeSets(length / across);
        if (!sets) return {};
        return {PathSets{*sets, typed}};
    }
    }
    return {};
}

int pathCopies(double sets) { return sets >= 2 ? static_cast<int>(std::floor(sets - 1)) : 0; }

PathStart pathStart(int button, double width, double height, double length) {
    switch (button) {
    case 18: return {width, false};
    case 20: return {width, true};
    case 22: return {width + height, false};
    case 24: return {width + height, true};
    case 26: return {2 * width + height, false};
    case 28: return {2 * width + height, true};
    case 29: return {length, false};
    default: return {0, true};
    }
}

double pathDistance(int button, const PathStart& start, double width, double run, double offset,
                    double length) {
    if (button == 17) return offset + run + width / 2;
    if (start.forwards) {
        const double d = start.at + width / 2 + run + offset;
        return d > length ? d - length : d;
    }
    const double d = start.at - width / 2 - offset - run;
    return d < 0 ? d + length : d;
}

double pathRunAfter(double width, double height, double gap, bool rotate, double normal) {
    double run = width + gap;
    if (addsHeight(rotate, normal)) run += height + gap;
    return run;
}

std::string refusePathOptions(const PathDistributeOptions& options) {
    std::string refusal;
    if (options.spacing == PathSpacing::Count)
        refusal = refuseNumber("数量", options.gap, 32767);
    else if (options.spacing == PathSpacing::Fixed)
        refusal = refuseOffset("间距", options.gap);
    if (refusal.empty()) refusal = refuseOffset("偏离路径", options.distance);
    if (refusal.empty()) refusal = refuseOffset("偏移", options.offset);
    return refusal;
}

PathDistributeResult distributeAlongPath(HostDocument document, HostShape path, const HostShapeRange& objects,
                                         const PathDistributeOptions& options) {
    PathDistributeResult result;
    document.SetUnit(Unit::Millimetre);
    // A typed count of sets is known before the path is touched: its copies are counted then.
    if (options.spacing == PathSpacing::Count && options.fill)
        if (result.message = refuseShapes("数量", std::floor(options.gap) * objects.Count());
            !result.message.empty())
            return result;
    ReferencePointScope reference(document, ReferencePoint::BottomLeft);
    CommandScope command(document, options.button == 17 ? "分布到路径" : "增强分布");
    path.ConvertToCurves();

    const std::vector<HostShape> selected = objects.Items();
    if (selected.empty()) return result;
    double totalWidth = 0;
    for (const HostShape& shape : selected) totalWidth += shape.Width();
    const HostCurve curve = path.Curve();
    const double length = curve.Length();
    const PathSetsPlan plan =
        planPathSets(options.spacing, options.gap, static_cast<int>(selected.size()), totalWidth, length);
    if (!plan.sets) {
        if (plan.refusal == PathSetsRefusal::TooLong) result.message = "选择的物体，超过了路径排列！";
        return result;
    }
    const double gap = plan.sets->gap;

    // The objects, then each set of copies in turn. Every set lies in front of the objects and behind
    // the sets before it. Each set is copied from the last one made, which puts it on top at no cost
    // that grows with the copies, so the sets are taken in the reverse of their making.
    HostShapeRange working;
    working.AddRange(objects);
    if (options.fill) {
        std::vector<std::vector<HostShape>> sets;
        HostShapeRange source = objects;
        for (int copy = pathCopies(plan.sets->sets); copy > 0; --copy) {
            source = source.Duplicate(0, 0);
            sets.push_back(source.Items());
        }
        std::vector<HostShape> copies;
        copies.reserve(sets.size() * selected.size());
        for (auto set = sets.rbegin(); set != sets.rend(); ++set)
            copies.insert(copies.end(), set->begin(), set->end());
        working.AddShapes(copies);
    }
    const std::vector<HostShape> items = working.Items();
    const size_t count = items.size();

    // Each object as it stands, before any of them moves: its size and its rotation centre from its
    // lower-left corner.
    struct Measure {
        double width, height, centreX, centreY;
    };
    std::vector<Measure> measures;
    measures.reserve(count);
    for (const HostShape& shape : items) {
        const Box box = shape.GetBoundingBox();  // its corner is the position, at reference point 5
        measures.push_back(
            {box.width, box.height, shape.RotationCenterX() - box.x, shape.RotationCenterY() - box.y});
    }

    // The centres' distances along the path and the points there. The path is read for all that are
    // left at once; only where an upright object's height joins the run are the later ones read again.
    const HostSubPath along = curve.SubPaths().Item(1);
    const PathStart start = pathStart(options.button, path.Width(), path.Height(), length);
    std::vector<HostCurvePoint> points;
    points.reserve(count);
    double run = 0;
    while (points.size() < count) {
        std::vector<double> distances;
        distances.reserve(count - points.size());
        double ahead = run;
        for (size_t i = points.size(); i < count; ++i) {
            distances.push_back(
                pathDistance(options.button, start, measures[i].width, ahead, options.offset, length));
            ahead += measures[i].width + gap;
        }
        for (const HostCurvePoint& point : along.PointsAt(distances)) {
            const Measure& m = measures[points.size()];
            points.push_back(point);
            run += pathRunAfter(m.width, m.height, gap, options.rotate, point.normal);
            if (addsHeight(options.rotate, point.normal)) break;
        }
    }

    // The rotation centre goes onto the path point, shifted to the side along the normal; turning about
    // it there is turning on the path and then shifting.
    constexpr double kPi = 3.1415926;
    for (size_t i = 0; i < count; ++i) {
        HostShape shape = items[i];
        const Measure& m = measures[i];
        const HostCurvePoint& at = points[i];
        const double radians = at.normal * kPi / 180;
        const double off = options.side == PathSide::Above   ? m.centreY + options.distance
                           : options.side == PathSide::Below ? -(m.centreY + options.distance)
                                                             : 0;
        shape.SetPosition(at.point.x - m.centreX + std::cos(radians) * off,
                          at.point.y - m.centreY + std::sin(radians) * off);
        if (options.rotate) shape.Rotate(static_cast<float>(at.normal - 90));
    }
    result.group = working.Group();
    result.placed = static_cast<int>(count);
    result.done = true;
    return result;
}

}  // namespace ovelin
