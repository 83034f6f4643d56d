#pragma once

#include <optional>
#include <vector>

#include "host/geometry.h"

// The mathematics of single cubic Béziers: true arc length, the parameter at a length, flattening to a
// tolerance, crossings of two curves and the joining of two pieces into one. A straight line is the
// cubic with its controls a third of the way from each end, so that its parameter runs evenly.

namespace ovelin::drawing {

struct Cubic {
    Point p0, p1, p2, p3;

    static Cubic line(Point from, Point to) {
        return {from, from + (to - from) * (1.0 / 3), from + (to - from) * (2.0 / 3), to};
    }

    Point at(double t) const;
    Point derivative(double t) const;
    /// The direction of travel: the derivative, or where that vanishes (a control on its end), the
    /// direction a step further on.
    Point direction(double t) const;
    /// The two pieces either side of `t`.
    std::pair<Cubic, Cubic> split(double t) const;
    /// The piece between two parameters.
    Cubic piece(double from, double to) const;
    /// How far the controls lie from the line between the ends.
    double flatness() const;
};

/// The length along the curve between two parameters, to about 1e-9 of it.
double arcLength(const Cubic& c, double from = 0, double to = 1);

/// The parameter at which `length` along the curve from its start is reached; clamped to 0..1.
double parameterAtLength(const Cubic& c, double length, double whole);

/// Points along the curve, each within `tolerance` of it, the start left out; `parameters`, when given,
/// receives each point's parameter.
void flatten(const Cubic& c, double tolerance, std::vector<Point>& points,
             std::vector<double>* parameters = nullptr);

/// The shortest distance from `p` to the curve.
double distanceTo(const Cubic& c, Point p);

struct CubicCrossing {
    double t = 0;  ///< On the first curve.
    double u = 0;  ///< On the second.
    Point at;
};

/// Where two curves cross or touch, in order along the first, each once. Straight lines that lie on
/// each other give no crossings; curves that do give some points of the shared stretch.
std::vector<CubicCrossing> crossings(const Cubic& a, const Cubic& b);

struct JoinedCubic {
    Cubic curve;
    /// How far the joined curve strays at most from the two pieces: 0 when they were one curve.
    double deviation = 0;
};

/// One curve in place of two that meet end to start. Pieces of one curve give that curve back; other
/// pairs give the curve with the same ends and end directions that lies closest to them.
JoinedCubic joinCubics(const Cubic& first, const Cubic& second);

}  // namespace ovelin::drawing
