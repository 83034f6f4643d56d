#pragma once

#include <string>
#include <vector>

#include "host/host.h"

// Wave and burst lines: nodes put into a single-path curve at equal steps and pushed alternately to
// either side of it, across the path. The burst line keeps the straight zigzag; the wave line is
// smoothed through the same nodes. The path's own nodes stay where they are.

namespace ovelin {

enum class LineStyle { Wave, Burst };

struct WaveOptions {
    LineStyle style = LineStyle::Wave;
    double step = 1;       ///< Along the path between the new nodes, mm.
    double amplitude = 1;  ///< Off the path, mm; a negative one mirrors the zigzag.
};

/// The distances of the new nodes along a path of `length`: every step, the last one left out, none
/// for a step that is not above 0 or that would make more than a million nodes.
std::vector<double> waveDistances(double length, double step);

/// The nodes of the zigzag in order: the path's own nodes at `nodeOffsets` (points `nodes`) and the
/// new ones at `distances` (on the path at `samples`), the new ones pushed against the normal first,
/// then along it, and so on.
std::vector<Point> zigzagNodes(const std::vector<double>& nodeOffsets,
                               const std::vector<HostCurvePoint>& nodes, const std::vector<double>& distances,
                               const std::vector<HostCurvePoint>& samples, double amplitude);

struct WaveResult {
    bool done = false;
    std::string message;  ///< The refusal, when not done.
    int inserted = 0;
};

/// Turns the active shape, a curve of one path, into the line, as one undo step "波浪线" or "爆炸线".
WaveResult makeWaveLine(HostDocument document, const WaveOptions& options);

}  // namespace ovelin
