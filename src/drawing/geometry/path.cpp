/*
 * Builds outlines from lines and cubic curves, and measures them under a matrix. The shape
 * builders open one subpath, add sides and quarter curves to it in clockwise order and close it.
 * Measuring maps the points first and then feeds them to one running range per axis.
 */
#include "drawing/geometry/path.h"

#include <cmath>
#include <limits>

namespace ovelin::drawing {
namespace {

/// How far towards the corner the controls of a quarter circle lie.
constexpr double kArcHandle = 0.5522847498307936;

void roundCorner(SubPath& subPath, Point corner, Point to) {
    const Point from = subPath.end();
    subPath.curveTo(from + (corner - from) * kArcHandle, to + (corner - to) * kArcHandle, to);
    subPath.segments.back().endType = NodeType::Smooth;
}

/// The reach of a path along one axis.
struct Extent {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;

    void add(double value) {
        low = std::min(low, value);
        high = std::max(high, value);
    }

    /// Adds the turning points of a cubic whose ends have been added.
    void addCubic(double p0, double p1, double p2, double p3) {
        // A cubic stays within the range of its four points, so controls inside the known range
        // cannot widen it.
        if (p1 >= low && p1 <= high && p2 >= low && p2 <= high) return;
        const double a = p3 - p0 + 3 * (p1 - p2), b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
        const double discriminant = b * b - 4 * a * c;
        if (discriminant < 0) return;
        // Roots of the derivative divided by 3, in the form that avoids subtracting nearly equal
        // numbers. For 0, 4, 4, 0: a = 0, b = -8, c = 4, q = 8, so c / q gives t = 0.5 and the
        // value 3. A missing root becomes 0, which the test on t drops.
        const double q = -(b + std::copysign(std::sqrt(discriminant), b)) / 2;
        for (const double t : {a != 0 ? q / a : 0, q != 0 ? c / q : 0}) {
            const double s = 1 - t;
            if (t > 0 && s > 0) add(s * s * s * p0 + 3 * s * t * (s * p1 + t * p2) + t * t * t * p3);
        }
    }
};

}  // namespace

void SubPath::close() {
    if (end() != start) lineTo(start);
    closed = true;
}

Path Path::rectangle(const Box& box, const std::array<double, 4>& radii) {
    const Point corners[] = {
        {box.x, box.top()}, {box.right(), box.top()}, {box.right(), box.y}, {box.x, box.y}};
    const Point headings[] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    Path path;
    SubPath& subPath = path.moveTo(corners[0] + headings[0] * radii[0]);
    for (int side = 0; side < 4; ++side) {
        const int next = (side + 1) % 4;
        const Point sideEnd = corners[next] - headings[side] * radii[next];
        const Point left = sideEnd - subPath.end();
        // Two radii that use up a side leave no line between their curves. With both radii 0 the
        // line is added even when its length is 0, so a flat box keeps its four sides.
        const bool takenByCorners = radii[side] + radii[next] > 0 && std::hypot(left.x, left.y) < 1e-9;
        if (!takenByCorners) subPath.lineTo(sideEnd);
        if (radii[next] > 0)
            roundCorner(subPath, corners[next], corners[next] + headings[next] * radii[next]);
    }
    subPath.close();
    return path;
}

Path Path::ellipse(const Box& box) {
    const Point centre = box.centre();
    Path path;
    SubPath& subPath = path.moveTo({centre.x, box.top()});
    roundCorner(subPath, {box.right(), box.top()}, {box.right(), centre.y});
    roundCorner(subPath, {box.right(), box.y}, {centre.x, box.y});
    roundCorner(subPath, {box.x, box.y}, {box.x, centre.y});
    // Ending exactly on the start keeps close() from adding a line.
    roundCorner(subPath, {box.x, box.top()}, subPath.start);
    subPath.close();
    return path;
}

Path Path::line(Point from, Point to) {
    Path path;
    path.moveTo(from).lineTo(to);
    return path;
}

void Path::append(const Path& other) {
    subPaths.insert(subPaths.end(), other.subPaths.begin(), other.subPaths.end());
}

Path Path::transformed(const Matrix& matrix) const {
    Path result = *this;
    for (SubPath& subPath : result.subPaths) {
        subPath.start = matrix.map(subPath.start);
        for (Segment& segment : subPath.segments) {
            segment.end = matrix.map(segment.end);
            // The unused controls of a straight segment stay (0, 0); mapping them would make equal
            // paths compare as different.
            if (!segment.curved) continue;
            segment.control1 = matrix.map(segment.control1);
            segment.control2 = matrix.map(segment.control2);
        }
    }
    return result;
}

std::optional<Box> Path::bounds(const Matrix& matrix) const {
    if (subPaths.empty()) return std::nullopt;
    Extent x, y;
    for (const SubPath& subPath : subPaths) {
        Point from = matrix.map(subPath.start);
        x.add(from.x);
        y.add(from.y);
        for (const Segment& segment : subPath.segments) {
            // The end goes in before the curve's turning points, because addCubic relies on both
            // ends being in the range.
            const Point to = matrix.map(segment.end);
            x.add(to.x);
            y.add(to.y);
            if (segment.curved) {
                const Point first = matrix.map(segment.control1), second = matrix.map(segment.control2);
                x.addCubic(from.x, first.x, second.x, to.x);
                y.addCubic(from.y, first.y, second.y, to.y);
            }
            from = to;
        }
    }
    return Box::between({x.low, y.low}, {x.high, y.high});
}

}  // namespace ovelin::drawing
