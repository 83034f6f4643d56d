#pragma once

#include <vector>

#include "drawing/geometry/path.h"

// Area booleans of paths. The areas are flattened into polygons, clipped, and every stretch of the result
// that runs along a source segment is given back as that segment, or as the part of it that survives: a
// curve stays a curve with its own controls, and only the new corners where outlines cross are new. Edges
// that two operands share exactly are found, so shapes that touch weld without a seam.

namespace ovelin::drawing {

enum class BooleanOperation {
    Union,         ///< Everything either covers.
    Intersection,  ///< What both cover.
    Difference,    ///< What the subject covers and the clip does not.
};

/// How far a flattened curve may stray from the curve, in the paths' unit.
inline constexpr double kBooleanTolerance = 0.002;

/// Both paths are areas, each under its own fill rule; the result is under the even-odd rule. Open subpaths
/// of the subject are lines: an intersection keeps their parts inside the clip, a difference those outside,
/// and a union keeps them whole. Open subpaths of the clip bound nothing and are left out. An empty result
/// has no subpaths.
Path combine(const Path& subject, const Path& clip, BooleanOperation operation,
             double tolerance = kBooleanTolerance);

/// The union of all of them at once.
Path unite(const std::vector<Path>& paths, double tolerance = kBooleanTolerance);

/// The area the path covers under its fill rule, in square units; open subpaths count as closed.
double areaOf(const Path& path, double tolerance = kBooleanTolerance);

}  // namespace ovelin::drawing
