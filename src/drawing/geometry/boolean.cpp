#include "drawing/geometry/boolean.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace ovelin::drawing {
namespace {

namespace cl = ClipperLib;

/// Clipper counts in whole steps: 1e-5 of a unit, so a millimetre drawing keeps 10 nm.
constexpr double kScale = 1e5;

cl::IntPoint toInt(Point p) {
    return {static_cast<cl::cInt>(std::llround(p.x * kScale)),
            static_cast<cl::cInt>(std::llround(p.y * kScale))};
}
Point toPoint(const cl::IntPoint& p) { return {p.X / kScale, p.Y / kScale}; }

Point lerp(Point a, Point b, double t) { return a + (b - a) * t; }

struct Cubic {
    Point p0, p1, p2, p3;

    Point at(double t) const {
        const double s = 1 - t;
        return p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
    }
    /// The part from 0 to t.
    Cubic head(double t) const {
        const Point a = lerp(p0, p1, t), b = lerp(p1, p2, t), c = lerp(p2, p3, t);
        const Point d = lerp(a, b, t), e = lerp(b, c, t);
        return {p0, a, d, lerp(d, e, t)};
    }
    /// The part from t to 1.
    Cubic tail(double t) const {
        const Point a = lerp(p0, p1, t), b = lerp(p1, p2, t), c = lerp(p2, p3, t);
        const Point d = lerp(a, b, t), e = lerp(b, c, t);
        return {lerp(d, e, t), e, c, p3};
    }
    /// The part from `from` to `to`, which may run backwards.
    Cubic part(double from, double to) const {
        if (from > to) {
            const Cubic forward = part(to, from);
            return {forward.p3, forward.p2, forward.p1, forward.p0};
        }
        const Cubic left = to >= 1 ? *this : head(to);
        return to <= 0 || from <= 0 ? left : left.tail(from / to);
    }
};

/// Where a vertex of a flattened polygon came from: it ends the polygon's edge that leads to it, which lies
/// on segment `segment` of its subpath and ends there at parameter `t`.
struct Vertex {
    Point exact;
    int segment = -1;  ///< -1 for the first vertex of an open subpath, which ends no edge.
    double t = 0;
};

struct Ring {
    int path = 0;  ///< Which operand.
    const SubPath* source = nullptr;
    std::vector<Vertex> vertices;
    bool closed = true;
};

/// Where one flattened vertex sits.
struct Place {
    int ring = 0;
    int index = 0;
};

struct PointHash {
    size_t operator()(const cl::IntPoint& p) const {
        return std::hash<cl::cInt>()(p.X) * 1000003u ^ std::hash<cl::cInt>()(p.Y);
    }
};

/// A stretch of a result edge along a source segment.
struct Along {
    int ring = -1;
    int segment = -1;
    double from = 0;
    double to = 0;
};

class Flattening {
public:
    explicit Flattening(double tolerance) : tolerance_(std::max(tolerance, 1e-6)) {}

    /// Adds the subpaths of one operand, closed ones as areas and open ones as lines.
    void add(int operand, const Path& path, cl::Paths& areas, cl::Paths* lines) {
        for (const SubPath& subPath : path.subPaths) {
            if (subPath.segments.empty()) continue;
            const bool closed = subPath.closed;
            if (!closed && !lines) continue;
            Ring ring{operand, &subPath, {}, closed};
            // A closed subpath that does not come back by a segment of its own closes with a plain line.
            const bool closedBySegment = closed && subPath.end() == subPath.start;
            ring.vertices.push_back({subPath.start,
                                     closedBySegment ? static_cast<int>(subPath.segments.size()) - 1 : -1,
                                     closedBySegment ? 1.0 : 0.0});
            for (size_t s = 0; s < subPath.segments.size(); ++s) {
                const Segment& segment = subPath.segments[s];
                const Point from = subPath.startOf(s);
                const int steps =
                    segment.curved ? stepsFor({from, segment.control1, segment.control2, segment.end}) : 1;
                const Cubic cubic{from, segment.control1, segment.control2, segment.end};
                for (int k = 1; k <= steps; ++k) {
                    const double t = static_cast<double>(k) / steps;
                    ring.vertices.push_back({k == steps ? segment.end : cubic.at(t), static_cast<int>(s), t});
                }
            }
            if (closed && ring.vertices.size() > 1 &&
                ring.vertices.back().exact == ring.vertices.front().exact) {
                ring.vertices.pop_back();
            }
            if (ring.vertices.size() < 2) continue;
            cl::Path polygon;
            polygon.reserve(ring.vertices.size());
            const int index = static_cast<int>(rings_.size());
            for (size_t v = 0; v < ring.vertices.size(); ++v) {
                const cl::IntPoint p = toInt(ring.vertices[v].exact);
                if (!polygon.empty() && polygon.back() == p) continue;
                polygon.push_back(p);
                places_[p].push_back({index, static_cast<int>(v)});
            }
            (closed ? areas : *lines).push_back(std::move(polygon));
            rings_.push_back(std::move(ring));
        }
    }

    /// Gives back a result polygon or polyline with the source curves restored.
    void restore(const cl::Path& polygon, bool closed, Path& out) const {
        const size_t count = polygon.size();
        if (count < (closed ? 3u : 2u)) return;
        const size_t edges = closed ? count : count - 1;
        std::vector<std::optional<Along>> along(edges);
        for (size_t e = 0; e < edges; ++e) along[e] = sourceOf(polygon[e], polygon[(e + 1) % count]);

        // A closed result starts where one stretch ends and another begins, so that no stretch is cut.
        size_t first = 0;
        if (closed) {
            for (size_t e = 0; e < edges; ++e) {
                if (!continues(along[(e + edges - 1) % edges], along[e])) {
                    first = e;
                    break;
                }
            }
        }
        SubPath& subPath = out.moveTo(exactAt(polygon[first]));
        size_t e = 0;
        while (e < edges) {
            const size_t at = (first + e) % edges;
            const std::optional<Along>& stretch = along[at];
            size_t length = 1;
            while (e + length < edges &&
                   continues(along[(at + length - 1) % edges], along[(at + length) % edges])) {
                ++length;
            }
            const Point end = exactAt(polygon[(at + length) % count]);
            const Segment* segment = stretch ? &segmentOf(*stretch) : nullptr;
            if (segment && segment->curved) {
                const Along& last = *along[(at + length - 1) % edges];
                const Ring& ring = rings_[stretch->ring];
                const Cubic whole{ring.source->startOf(stretch->segment), segment->control1,
                                  segment->control2, segment->end};
                const Cubic piece = whole.part(stretch->from, last.to);
                subPath.curveTo(piece.p1 + (subPath.end() - piece.p0), piece.p2 + (end - piece.p3), end);
                const double tEnd = last.to;
                // Where a curve was cut, the result has a new corner.
                subPath.segments.back().endType = tEnd >= 1 ? segment->endType : NodeType::Cusp;
            } else if (subPath.end() != end) {
                subPath.lineTo(end);
            }
            e += length;
        }
        if (closed) subPath.close();
    }

private:
    int stepsFor(const Cubic& c) const {
        const Point d1 = c.p0 - c.p1 * 2 + c.p2, d2 = c.p1 - c.p2 * 2 + c.p3;
        const double bend = std::max(std::hypot(d1.x, d1.y), std::hypot(d2.x, d2.y));
        const int steps = static_cast<int>(std::ceil(std::sqrt(0.75 * bend / tolerance_)));
        return std::clamp(steps, 1, 400);
    }

    const Segment& segmentOf(const Along& along) const {
        return rings_[along.ring].source->segments[along.segment];
    }

    /// Whether `next` goes on along the same curve where `previous` stops.
    bool continues(const std::optional<Along>& previous, const std::optional<Along>& next) const {
        if (!previous || !next || previous->ring != next->ring || previous->segment != next->segment)
            return false;
        if (!segmentOf(*next).curved) return false;
        const bool forward = previous->to >= previous->from, nextForward = next->to >= next->from;
        return forward == nextForward && std::abs(previous->to - next->from) < 1e-9;
    }

    Point exactAt(const cl::IntPoint& p) const {
        const auto found = places_.find(p);
        if (found == places_.end()) return toPoint(p);
        const Place& place = found->second.front();
        return rings_[place.ring].vertices[place.index].exact;
    }

    /// The stretch of the edge from vertex `index` of `ring` to the next (or previous) one.
    std::optional<Along> edge(int ringIndex, int index, bool forward) const {
        const Ring& ring = rings_[ringIndex];
        const int count = static_cast<int>(ring.vertices.size());
        const int next = index + (forward ? 1 : -1);
        if (!ring.closed && (next < 0 || next >= count)) return std::nullopt;
        const int to = (next + count) % count;
        // The edge belongs to the segment of the vertex it leads to, walking forwards.
        const int head = forward ? to : index, tail = forward ? index : to;
        const Vertex& end = ring.vertices[head];
        if (end.segment < 0) return std::nullopt;
        const Vertex& start = ring.vertices[tail];
        const double startT = start.segment == end.segment && start.t < end.t ? start.t : 0;
        return forward ? Along{ringIndex, end.segment, startT, end.t}
                       : Along{ringIndex, end.segment, end.t, startT};
    }

    static bool between(Point p, Point a, Point b, double& share) {
        const Point ab = b - a, ap = p - a;
        const double length2 = ab.x * ab.x + ab.y * ab.y;
        if (length2 <= 0) return false;
        share = (ap.x * ab.x + ap.y * ab.y) / length2;
        const double cross = std::abs(ap.x * ab.y - ap.y * ab.x) / std::sqrt(length2);
        return share >= -1e-9 && share <= 1 + 1e-9 && cross <= 3 / kScale;
    }

    std::optional<Along> sourceOf(const cl::IntPoint& a, const cl::IntPoint& b) const {
        const auto fromA = places_.find(a), fromB = places_.find(b);
        if (fromA != places_.end() && fromB != places_.end()) {
            for (const Place& pa : fromA->second) {
                for (const Place& pb : fromB->second) {
                    if (pa.ring != pb.ring) continue;
                    const int count = static_cast<int>(rings_[pa.ring].vertices.size());
                    const bool closed = rings_[pa.ring].closed;
                    const int forward = pb.index - pa.index;
                    if (forward == 1 || (closed && forward == 1 - count))
                        return edge(pa.ring, pa.index, true);
                    if (forward == -1 || (closed && forward == count - 1))
                        return edge(pa.ring, pa.index, false);
                }
            }
        }
        // A new corner where outlines cross lies inside a flattened edge next to a known vertex.
        const Point pointA = toPoint(a), pointB = toPoint(b);
        if (fromA != places_.end()) {
            for (const Place& pa : fromA->second) {
                if (auto along = partOfEdge(pa, pointB, true)) return along;
            }
        }
        if (fromB != places_.end()) {
            for (const Place& pb : fromB->second) {
                if (auto along = partOfEdge(pb, pointA, false)) return along;
            }
        }
        return std::nullopt;
    }

    /// The stretch from a known vertex to a point on one of its two edges (or from the point to it).
    std::optional<Along> partOfEdge(const Place& known, Point other, bool knownFirst) const {
        const Ring& ring = rings_[known.ring];
        for (const bool forward : {true, false}) {
            const std::optional<Along> whole = edge(known.ring, known.index, forward);
            if (!whole) continue;
            const int count = static_cast<int>(ring.vertices.size());
            const Point from = ring.vertices[known.index].exact;
            const Point to = ring.vertices[(known.index + (forward ? 1 : -1) + count) % count].exact;
            double share = 0;
            if (!between(other, from, to, share)) continue;
            const double t = whole->from + (whole->to - whole->from) * share;
            return knownFirst ? Along{known.ring, whole->segment, whole->from, t}
                              : Along{known.ring, whole->segment, t, whole->from};
        }
        return std::nullopt;
    }

    double tolerance_;
    std::vector<Ring> rings_;
    std::unordered_map<cl::IntPoint, std::vector<Place>, PointHash> places_;
};

cl::PolyFillType fillTypeOf(const Path& path) {
    return path.fillRule == FillRule::NonZero ? cl::pftNonZero : cl::pftEvenOdd;
}

/// The area of polygons under a fill rule, as polygons that do not overlap. Every vertex is kept, so that
/// the flattened curves can still be told by their vertices.
cl::Paths resolve(const cl::Paths& areas, cl::PolyFillType fill) {
    cl::Clipper clipper;
    clipper.PreserveCollinear(true);
    clipper.AddPaths(areas, cl::ptSubject, true);
    cl::Paths resolved;
    clipper.Execute(cl::ctUnion, resolved, fill, fill);
    return resolved;
}

Path run(cl::Clipper& clipper, cl::ClipType type, cl::PolyFillType subjectFill, cl::PolyFillType clipFill,
         const Flattening& flattening, bool withLines) {
    Path result;
    if (withLines) {
        cl::PolyTree tree;
        clipper.Execute(type, tree, subjectFill, clipFill);
        cl::Paths closed, open;
        cl::ClosedPathsFromPolyTree(tree, closed);
        cl::OpenPathsFromPolyTree(tree, open);
        for (const cl::Path& polygon : closed) flattening.restore(polygon, true, result);
        for (const cl::Path& line : open) flattening.restore(line, false, result);
    } else {
        cl::Paths solution;
        clipper.Execute(type, solution, subjectFill, clipFill);
        for (const cl::Path& polygon : solution) flattening.restore(polygon, true, result);
    }
    return result;
}

}  // namespace

Path combine(const Path& subject, const Path& clip, BooleanOperation operation, double tolerance) {
    Flattening flattening(tolerance);
    cl::Paths subjectAreas, subjectLines, clipAreas;
    flattening.add(0, subject, subjectAreas, &subjectLines);
    flattening.add(1, clip, clipAreas, nullptr);

    cl::Clipper clipper;
    clipper.PreserveCollinear(true);
    clipper.AddPaths(subjectAreas, cl::ptSubject, true);
    clipper.AddPaths(clipAreas, cl::ptClip, true);
    const bool withLines = !subjectLines.empty() && operation != BooleanOperation::Union;
    if (withLines) clipper.AddPaths(subjectLines, cl::ptSubject, false);
    const cl::ClipType type = operation == BooleanOperation::Union          ? cl::ctUnion
                              : operation == BooleanOperation::Intersection ? cl::ctIntersection
                                                                            : cl::ctDifference;
    Path result = run(clipper, type, fillTypeOf(subject), fillTypeOf(clip), flattening, withLines);
    if (operation == BooleanOperation::Union) {
        for (const SubPath& subPath : subject.subPaths) {
            if (!subPath.closed && !subPath.segments.empty()) result.subPaths.push_back(subPath);
        }
    }
    return result;
}

Path unite(const std::vector<Path>& paths, double tolerance) {
    Flattening flattening(tolerance);
    cl::Clipper clipper;
    clipper.PreserveCollinear(true);
    // Each operand is first resolved under its own fill rule, so that one rule serves the union of all.
    for (size_t p = 0; p < paths.size(); ++p) {
        cl::Paths areas;
        flattening.add(static_cast<int>(p), paths[p], areas, nullptr);
        clipper.AddPaths(resolve(areas, fillTypeOf(paths[p])), cl::ptSubject, true);
    }
    cl::Paths solution;
    clipper.Execute(cl::ctUnion, solution, cl::pftNonZero, cl::pftNonZero);
    Path result;
    for (const cl::Path& polygon : solution) flattening.restore(polygon, true, result);
    return result;
}

double areaOf(const Path& path, double tolerance) {
    Flattening flattening(tolerance);
    cl::Paths areas;
    Path closed = path;
    for (SubPath& subPath : closed.subPaths) subPath.closed = true;
    flattening.add(0, closed, areas, nullptr);
    double area = 0;
    for (const cl::Path& polygon : resolve(areas, fillTypeOf(path))) area += cl::Area(polygon);
    return std::abs(area) / (kScale * kScale);
}

}  // namespace ovelin::drawing
