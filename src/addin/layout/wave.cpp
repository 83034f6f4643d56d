/*
 * Rebuilds the active one-path curve as a zigzag through its own nodes and new ones pushed off to
 * alternate sides. makeWaveLine checks the selection, takes the new nodes' distances from
 * waveDistances, reads the points on the path and lets zigzagNodes merge both kinds in order.
 * Reading and refusing come before the undo step opens, so a refusal leaves no step behind.
 */
#include "addin/layout/wave.h"

#include <cmath>

#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"

namespace ovelin {

std::vector<double> waveDistances(double length, double step) {
    std::vector<double> distances;
    // The negated test also turns away a step that is not a number, which a plain step <= 0 would
    // let through.
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(length) || length / step > 1e6)
        return distances;
    // Length 10 and step 3 round to 3 steps, less one: nodes at 3 and 6. A step longer than the
    // path gives none, as the count is then 0 or below.
    const long long count = roundHalfEven(length / step) - 1;
    for (long long i = 1; i <= count; ++i) distances.push_back(double(i) * step);
    return distances;
}

std::vector<Point> zigzagNodes(const std::vector<double>& nodeOffsets,
                               const std::vector<HostCurvePoint>& nodes, const std::vector<double>& distances,
                               const std::vector<HostCurvePoint>& samples, double amplitude) {
    std::vector<Point> points;
    points.reserve(nodes.size() + samples.size());
    // Both lists are walked at once, so both must rise along the path; where an own node and a new
    // one share a distance, the own node goes first.
    size_t own = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        while (own < nodes.size() && nodeOffsets[own] <= distances[i]) points.push_back(nodes[own++].point);
        const double a = samples[i].normal * std::acos(-1.0) / 180;
        const double side = i % 2 == 0 ? -amplitude : amplitude;
        points.push_back({samples[i].point.x + std::cos(a) * side, samples[i].point.y + std::sin(a) * side});
    }
    while (own < nodes.size()) points.push_back(nodes[own++].point);
    return points;
}

WaveResult makeWaveLine(HostDocument document, const WaveOptions& options) {
    WaveResult result;
    document.SetUnit(Unit::Millimetre);
    if (document.SelectionRange().Count() == 0) {
        result.message = "没有选择物件，请选择物件";
        return result;
    }
    HostShape shape = document.ActiveShape();
    if (shape.IsNull() || shape.Type() != ShapeType::Curve) {
        result.message = "只能选择曲线对象！";
        return result;
    }
    HostCurve curve = shape.Curve();
    if (curve.SubPaths().Count() != 1) {
        result.message = "只能选择一个路径！";
        return result;
    }
    // Nodes pushed further than a page is long leave the page behind.
    result.message = refuseOffset("Y", options.amplitude);
    if (!result.message.empty()) return result;
    const HostSubPath path = curve.SubPaths().Item(1);
    const bool closed = path.Closed();
    const std::vector<double> distances = waveDistances(path.Length(), options.step);
    const std::vector<double> offsets = path.NodeOffsets();
    const std::vector<Point> points =
        zigzagNodes(offsets, path.PointsAt(offsets), distances, path.PointsAt(distances), options.amplitude);

    CommandScope command(document, options.style == LineStyle::Wave ? "波浪线" : "爆炸线");
    HostCurve made = document.CreateCurve();
    HostSubPath line = made.CreateSubPathThrough(points, closed);
    if (options.style == LineStyle::Wave) line.Smooth();
    curve.CopyAssign(made);
    result.done = true;
    result.inserted = int(distances.size());
    return result;
}

}  // namespace ovelin
