#pragma once

#include <array>
#include <optional>
#include <vector>

#include "host/geometry.h"
#include "host/kinds.h"

namespace ovelin::drawing {

/// A straight line or a cubic Bézier, from where the segment before it ends.
struct Segment {
    Point control1;  ///< Both controls are (0, 0) unless `curved`.
    Point control2;
    Point end;
    bool curved = false;
    NodeType endType = NodeType::Cusp;

    bool operator==(const Segment&) const = default;
};

/// A closed subpath holds its closing segment: the last one ends at `start`.
struct SubPath {
    Point start;
    std::vector<Segment> segments;
    bool closed = false;

    bool operator==(const SubPath&) const = default;

    Point end() const { return segments.empty() ? start : segments.back().end; }
    Point startOf(size_t segment) const { return segment == 0 ? start : segments[segment - 1].end; }
    size_t nodeCount() const { return segments.size() + (closed && !segments.empty() ? 0 : 1); }

    void lineTo(Point to) { segments.push_back({.end = to}); }
    void curveTo(Point control1, Point control2, Point to) {
        segments.push_back({control1, control2, to, true});
    }
    /// Adds a line back to the start unless the subpath already ends there.
    void close();
};

enum class FillRule { EvenOdd, NonZero };

struct Path {
    std::vector<SubPath> subPaths;
    FillRule fillRule = FillRule::EvenOdd;

    /// Starts top-left and runs clockwise. The radii are top-left, top-right, bottom-right, bottom-left.
    static Path rectangle(const Box& box, const std::array<double, 4>& radii = {});
    /// Starts at the top and runs clockwise.
    static Path ellipse(const Box& box);
    static Path line(Point from, Point to);

    bool operator==(const Path&) const = default;

    SubPath& moveTo(Point start) { return subPaths.emplace_back(SubPath{.start = start}); }
    void append(const Path& other);
    Path transformed(const Matrix& matrix) const;
    /// The tight box of the path under `matrix`; none for a path without nodes.
    std::optional<Box> bounds(const Matrix& matrix = {}) const;
};

/// Widens `total` to hold `more`.
inline void unite(std::optional<Box>& total, const std::optional<Box>& more) {
    if (more) total = total ? total->united(*more) : *more;
}

}  // namespace ovelin::drawing
