/*
 * Measures, cuts, flattens, intersects and joins cubic Bézier curves in double precision. Most of
 * it rests on splitting a curve into two cubics: flattening and the crossing search halve pieces
 * until they are nearly straight, carrying along the parameter range each piece covers on the
 * original curve. Lengths come instead from numerical integration of the speed, refined by halving
 * the range, and the search for a parameter at a given length builds on that. Joining first tries
 * to undo an earlier split exactly and falls back to a least-squares fit whose error it measures.
 * The functions keep no state between calls.
 */
#include "drawing/geometry/bezier.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ovelin::drawing {
namespace {

double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
double norm(Point a) { return std::hypot(a.x, a.y); }

Point lerp(Point a, Point b, double t) { return a + (b - a) * t; }

/// Distance from `p` to the straight stretch from `a` to `b`.
double distanceToStretch(Point p, Point a, Point b) {
    const Point ab = b - a;
    const double squared = dot(ab, ab);
    // Clamping makes points beyond an end measure to that end, and a stretch of no length measures
    // to `a` instead of dividing by zero.
    const double t = squared > 0 ? std::clamp(dot(p - a, ab) / squared, 0.0, 1.0) : 0;
    return norm(p - (a + ab * t));
}

// Gauss-Legendre with eight points on [-1, 1].
constexpr std::array<double, 4> kAbscissae{0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                           0.9602898564975363};
// Each weight serves the two points mirrored about the middle, which is why four entries do for
// eight points.
constexpr std::array<double, 4> kWeights{0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                         0.1012285362903763};

// Estimates the arc length by integrating the speed. The sum is for a range of length 2, so `half`
// scales it to the real one.
double gauss(const Cubic& c, double from, double to) {
    const double middle = (from + to) / 2, half = (to - from) / 2;
    double sum = 0;
    for (size_t i = 0; i < kAbscissae.size(); ++i)
        sum += kWeights[i] * (norm(c.derivative(middle - half * kAbscissae[i])) +
                              norm(c.derivative(middle + half * kAbscissae[i])));
    return sum * half;
}

// `whole` must be the gauss() estimate for the same range. It is compared with the sum of the two
// halves, and each half's estimate is handed down so that it is not computed again.
double adaptiveLength(const Cubic& c, double from, double to, double whole, int depth) {
    const double middle = (from + to) / 2;
    const double left = gauss(c, from, middle), right = gauss(c, middle, to);
    // The absolute term lets stretches of almost no length settle, and the depth limit ends the
    // halving at places such as cusps, where the estimates agree slowly.
    if (depth >= 20 || std::abs(left + right - whole) <= 1e-12 + 1e-11 * std::abs(whole)) return left + right;
    return adaptiveLength(c, from, middle, left, depth + 1) + adaptiveLength(c, middle, to, right, depth + 1);
}

// Appends only the end of each flat piece, so neighbouring pieces do not repeat their common point
// and the curve's start is never added. `from` and `to` are the range of the original curve that
// `c` covers: one split into two flat halves records the parameters 0.5 and 1.
void flattenInto(const Cubic& c, double from, double to, double tolerance, int depth,
                 std::vector<Point>& points, std::vector<double>* parameters) {
    // A curve stays within the convex hull of its control points, so it strays no further from the
    // chord than flatness() says.
    if (depth >= 24 || c.flatness() <= tolerance) {
        points.push_back(c.p3);
        if (parameters) parameters->push_back(to);
        return;
    }
    const auto [left, right] = c.split(0.5);
    const double middle = (from + to) / 2;
    flattenInto(left, from, middle, tolerance, depth + 1, points, parameters);
    flattenInto(right, middle, to, tolerance, depth + 1, points, parameters);
}

// The upright box round the four control points. The curve lies inside it, so boxes that stay
// apart prove that two pieces do not meet; boxes that touch prove nothing.
struct Hull {
    double left, bottom, right, top;

    explicit Hull(const Cubic& c)
        : left(std::min({c.p0.x, c.p1.x, c.p2.x, c.p3.x})),
          bottom(std::min({c.p0.y, c.p1.y, c.p2.y, c.p3.y})),
          right(std::max({c.p0.x, c.p1.x, c.p2.x, c.p3.x})),
          top(std::max({c.p0.y, c.p1.y, c.p2.y, c.p3.y})) {}

    bool touches(const Hull& o, double slack) const {
        return left <= o.right + slack && o.left <= right + slack && bottom <= o.top + slack &&
               o.bottom <= top + slack;
    }
    double size() const { return std::max(right - left, top - bottom); }
};

/// Newton's method on a(t) = b(u) from a first guess; false when it does not settle inside both curves.
bool refine(const Cubic& a, const Cubic& b, double& t, double& u) {
    for (int i = 0; i < 16; ++i) {
        const Point f = a.at(t) - b.at(u);
        if (norm(f) < 1e-13) return true;
        const Point da = a.derivative(t), db = b.derivative(u);
        const double determinant = cross(da, db);
        // The tangents are nearly parallel or one of them vanishes, so the step would be huge or
        // undefined.
        if (std::abs(determinant) < 1e-14 * (1 + dot(da, da) + dot(db, db))) return false;
        // Solve da * dt - db * du = -f.
        const double dt = cross(db, f) / determinant, du = cross(da, f) / determinant;
        t += dt;
        u += du;
        // The small margin admits a crossing on the very end of a curve; the caller clamps the
        // result. `t` and `u` have already been changed when this fails, so pass copies if the
        // first guess is still needed.
        if (t < -1e-9 || t > 1 + 1e-9 || u < -1e-9 || u > 1 + 1e-9) return false;
    }
    // A run that used up its steps is still accepted at a looser distance than the early exit asks
    // for.
    return norm(a.at(t) - b.at(u)) < 1e-9;
}

// One search for the crossings of two whole curves. It holds references, so the curves and the
// list must outlive it.
struct Crossing {
    const Cubic& a;
    const Cubic& b;
    std::vector<CubicCrossing>& found;
    int budget = 200000;  // Pieces that lie on each other could otherwise split without end.

    // `x` is always the piece of `a` over [x0, x1] and `y` the piece of `b` over [y0, y1]. Keep
    // that order in the recursive calls, because meetChords() refines on the whole curves with
    // these parameters.
    void search(const Cubic& x, double x0, double x1, const Cubic& y, double y0, double y1, int depth) {
        // The budget is shared by the whole recursion. Once it is spent the remaining pieces are
        // passed over, and the crossings found so far stand.
        if (--budget < 0) return;
        const Hull hx(x), hy(y);
        if (!hx.touches(hy, 1e-9)) return;
        constexpr double kFlat = 1e-4;
        if ((x.flatness() <= kFlat && y.flatness() <= kFlat) || depth >= 60) {
            meetChords(x, x0, x1, y, y0, y1);
            return;
        }
        // Halving the piece with the larger box shrinks the overlap fastest. If `x` is already
        // flat, `y` is not, so it is split even when its box is the smaller.
        if (hx.size() >= hy.size() && x.flatness() > kFlat) {
            const auto [left, right] = x.split(0.5);
            const double middle = (x0 + x1) / 2;
            search(left, x0, middle, y, y0, y1, depth + 1);
            search(right, middle, x1, y, y0, y1, depth + 1);
        } else {
            const auto [left, right] = y.split(0.5);
            const double middle = (y0 + y1) / 2;
            search(x, x0, x1, left, y0, middle, depth + 1);
            search(x, x0, x1, right, middle, y1, depth + 1);
        }
    }

    // Solves x.p0 + r * along = y.p0 + s * across. Chords from (0,0) to (2,0) and from (1,-1) to
    // (1,1) give a denominator of 4 and 0.5 for both; with `x` covering 0.25 to 0.5 of `a`, the
    // guess for t is 0.375.
    void meetChords(const Cubic& x, double x0, double x1, const Cubic& y, double y0, double y1) {
        const Point r = x.p3 - x.p0, s = y.p3 - y.p0, q = y.p0 - x.p0;
        const double denominator = cross(r, s);
        // Parallel chords and chords of no length yield no crossing, so stretches that run along
        // each other are not reported.
        if (std::abs(denominator) <= 1e-12 * norm(r) * norm(s) || norm(r) == 0 || norm(s) == 0) return;
        const double along = cross(q, s) / denominator, across = cross(q, r) / denominator;
        constexpr double kSlack = 1e-6;
        // The slack keeps a crossing at the joint of two pieces from being lost to rounding in
        // both; crossings() drops the double.
        if (along < -kSlack || along > 1 + kSlack || across < -kSlack || across > 1 + kSlack) return;
        double t = x0 + (x1 - x0) * std::clamp(along, 0.0, 1.0);
        double u = y0 + (y1 - y0) * std::clamp(across, 0.0, 1.0);
        double refinedT = t, refinedU = u;
        // The chords give only a first guess. When refine() fails, as it may where the curves
        // touch, that guess is kept.
        if (refine(a, b, refinedT, refinedU)) {
            t = std::clamp(refinedT, 0.0, 1.0);
            u = std::clamp(refinedU, 0.0, 1.0);
        }
        found.push_back({t, u, a.at(t)});
    }
};

}  // namespace

Point Cubic::at(double t) const {
    const double s = 1 - t;
    return p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
}

Point Cubic::derivative(double t) const {
    const double s = 1 - t;
    return (p1 - p0) * (3 * s * s) + (p2 - p1) * (6 * s * t) + (p3 - p2) * (3 * t * t);
}

// The result is not of unit length. Where the derivative vanishes, as at an end whose control
// point coincides with it, the direction is taken slightly further inside, then from the chord,
// which can itself be zero.
Point Cubic::direction(double t) const {
    const Point d = derivative(t);
    if (norm(d) > 1e-12) return d;
    const Point nudged = derivative(t < 0.5 ? t + 1e-6 : t - 1e-6);
    if (norm(nudged) > 1e-12) return nudged;
    return p3 - p0;
}

// De Casteljau's construction. Both halves take the same `middle`, so they join without a gap, and
// the outer ends are copied unchanged.
std::pair<Cubic, Cubic> Cubic::split(double t) const {
    const Point a = lerp(p0, p1, t), b = lerp(p1, p2, t), c = lerp(p2, p3, t);
    const Point ab = lerp(a, b, t), bc = lerp(b, c, t);
    const Point middle = lerp(ab, bc, t);
    return {{p0, a, ab, middle}, {middle, bc, c, p3}};
}

Cubic Cubic::piece(double from, double to) const {
    if (to <= from) return {at(from), at(from), at(from), at(from)};
    const Cubic tail = from > 0 ? split(from).second : *this;
    if (to >= 1) return tail;
    // `tail` has its own range from 0 to 1, so `to` must be rescaled: the piece from 0.25 to 0.75
    // ends at 0.5 / 0.75, two thirds of the tail. The divisor cannot be zero, since here from < to
    // < 1.
    return tail.split((to - from) / (1 - from)).first;
}

// Measured to the stretch, not to the endless line, so control points that overshoot the ends
// count as well.
double Cubic::flatness() const {
    return std::max(distanceToStretch(p1, p0, p3), distanceToStretch(p2, p0, p3));
}

double arcLength(const Cubic& c, double from, double to) {
    if (to <= from) return 0;
    return adaptiveLength(c, from, to, gauss(c, from, to), 0);
}

// `whole` is taken as the length of the entire curve. The search is Newton's method held inside a
// shrinking bracket; a length of 30 out of 100 starts at t = 0.3.
double parameterAtLength(const Cubic& c, double length, double whole) {
    if (!(length > 0) || !(whole > 0)) return 0;
    if (length >= whole) return 1;
    double low = 0, high = 1, t = length / whole, reached = arcLength(c, 0, t);
    for (int i = 0; i < 60; ++i) {
        const double miss = reached - length;
        if (std::abs(miss) <= 1e-10 * (1 + whole)) break;
        (miss < 0 ? low : high) = t;
        const double speed = norm(c.derivative(t));
        // Length grows with t at the rate of the speed, which makes this the Newton step. A step
        // that leaves the bracket, or a speed near zero, is replaced by bisection.
        double next = speed > 1e-12 ? t - miss / speed : (low + high) / 2;
        if (!(next > low && next < high)) next = (low + high) / 2;
        // Only the stretch between the old and new t is measured. arcLength() returns 0 for a
        // reversed range, hence the two cases with their signs.
        reached += next > t ? arcLength(c, t, next) : -arcLength(c, next, t);
        t = next;
    }
    return t;
}

void flatten(const Cubic& c, double tolerance, std::vector<Point>& points, std::vector<double>* parameters) {
    // The floor keeps a zero or negative tolerance from splitting a curved piece all the way to
    // the depth limit.
    flattenInto(c, 0, 1, std::max(tolerance, 1e-9), 0, points, parameters);
}

double distanceTo(const Cubic& c, Point p) {
    constexpr int kSamples = 32;
    int best = 0;
    double nearest = norm(c.at(0) - p);
    for (int i = 1; i <= kSamples; ++i) {
        const double d = norm(c.at(double(i) / kSamples) - p);
        if (d < nearest) nearest = d, best = i;
    }
    // Narrow down round the nearest sample.
    double low = std::max(0.0, (best - 1.0) / kSamples), high = std::min(1.0, (best + 1.0) / kSamples);
    // Each round drops a third of the range, on the assumption that the distance has a single dip
    // there.
    for (int i = 0; i < 60; ++i) {
        const double a = low + (high - low) / 3, b = high - (high - low) / 3;
        if (norm(c.at(a) - p) < norm(c.at(b) - p))
            high = b;
        else
            low = a;
    }
    // The best sample still counts in case the narrowing settled in a worse dip.
    return std::min(nearest, norm(c.at((low + high) / 2) - p));
}

std::vector<CubicCrossing> crossings(const Cubic& a, const Cubic& b) {
    std::vector<CubicCrossing> found;
    Crossing search{a, b, found};
    search.search(a, 0, 1, b, 0, 1, 0);
    std::sort(found.begin(), found.end(),
              [](const CubicCrossing& x, const CubicCrossing& y) { return x.t < y.t; });
    // Neighbouring pieces find a crossing on their common end each.
    std::vector<CubicCrossing> distinct;
    for (const CubicCrossing& crossing : found) {
        // Compared by place, not by parameter, so a point that `a` passes twice is kept once, with
        // the lower t.
        const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const CubicCrossing& kept) {
            return norm(kept.at - crossing.at) < 1e-7;
        });
        if (!seen) distinct.push_back(crossing);
    }
    return distinct;
}

// `second` is expected to start where `first` ends. The second value returned is the deviation,
// left for the caller to judge.
JoinedCubic joinCubics(const Cubic& first, const Cubic& second) {
    const Point start = first.p0, end = second.p3, middle = first.p3;
    const double scale = 1 + norm(first.p1 - start) + norm(middle - start) + norm(end - middle);
    const auto same = [&](const Cubic& x, const Cubic& y) {
        const double slack = 1e-9 * scale;
        return norm(x.p0 - y.p0) <= slack && norm(x.p1 - y.p1) <= slack && norm(x.p2 - y.p2) <= slack &&
               norm(x.p3 - y.p3) <= slack;
    };

    // Pieces of one curve: the split point divides the inner controls' line in the ratio t : 1 - t.
    const double before = norm(middle - first.p2), after = norm(second.p1 - middle);
    if (before + after > 0) {
        // Handles of length 1 and 3 at the joint give t = 0.25. The outer handles are then
        // stretched by 1 / t = 4 and 1 / (1 - t) = 4/3 to recover those of the whole curve.
        const double t = before / (before + after);
        if (t > 1e-9 && t < 1 - 1e-9) {
            const Cubic whole{start, start + (first.p1 - start) * (1 / t),
                              end + (second.p2 - end) * (1 / (1 - t)), end};
            const auto [left, right] = whole.split(t);
            // The ratio alone proves nothing, so the candidate is split again and must reproduce
            // both pieces.
            if (same(left, first) && same(right, second)) return {whole, 0};
        }
    }

    // Otherwise fit: the ends and the directions at them stay, the handle lengths are chosen by least
    // squares over points of both pieces.
    const auto unit = [](Point v) { return v * (1 / norm(v)); };
    // Control points lying on the start give no direction, so the first one away from it decides.
    // lastDirection() does the same from the end and points back into the curve.
    const auto firstDirection = [&]() {
        for (const Point p : {first.p1, first.p2, first.p3, second.p1, second.p2, end})
            if (norm(p - start) > 1e-12) return unit(p - start);
        return Point{1, 0};
    };
    const auto lastDirection = [&]() {
        for (const Point p : {second.p2, second.p1, second.p0, first.p2, first.p1, start})
            if (norm(p - end) > 1e-12) return unit(p - end);
        return Point{-1, 0};
    };
    const Point d1 = firstDirection(), d2 = lastDirection();

    constexpr int kPerPiece = 24;
    std::vector<Point> samples;
    for (const Cubic* piece : {&first, &second})
        for (int i = piece == &first ? 0 : 1; i <= kPerPiece; ++i)
            samples.push_back(piece->at(double(i) / kPerPiece));
    // Starting parameters follow the distance travelled along the samples, scaled to run from 0 to
    // 1.
    std::vector<double> u(samples.size(), 0);
    for (size_t i = 1; i < samples.size(); ++i) u[i] = u[i - 1] + norm(samples[i] - samples[i - 1]);
    const double chord = u.back();
    if (chord <= 0) return {{start, start, end, end}, 0};
    for (double& value : u) value /= chord;

    Cubic fitted{start, start + d1 * (chord / 3), end + d2 * (chord / 3), end};
    for (int round = 0; round < 6; ++round) {
        double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            const double t = u[i], s = 1 - t;
            const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
            const Point a1 = d1 * b1, a2 = d2 * b2;
            // What is left of the sample once the fixed ends have taken their share; the two
            // handles have to supply it.
            const Point rest = samples[i] - start * (b0 + b1) - end * (b2 + b3);
            c11 += dot(a1, a1), c12 += dot(a1, a2), c22 += dot(a2, a2);
            x1 += dot(a1, rest), x2 += dot(a2, rest);
        }
        const double determinant = c11 * c22 - c12 * c12;
        double alpha = chord / 3, beta = chord / 3;
        if (std::abs(determinant) > 1e-12 * (c11 * c22 + 1e-300)) {
            alpha = (x1 * c22 - x2 * c12) / determinant;
            beta = (c11 * x2 - c12 * x1) / determinant;
        }
        // A handle that is negative or almost nothing would turn or lose the direction at its end,
        // so both go back to a third of the length.
        if (!(alpha > 1e-6 * chord) || !(beta > 1e-6 * chord)) alpha = beta = chord / 3;
        fitted = {start, start + d1 * alpha, end + d2 * beta, end};
        // Move each sample's parameter to its nearest point on the new curve.
        for (size_t i = 1; i + 1 < samples.size(); ++i) {
            const Point offset = fitted.at(u[i]) - samples[i], speed = fitted.derivative(u[i]);
            const double s = 1 - u[i];
            const Point bend = (fitted.p2 - fitted.p1 * 2 + fitted.p0) * (6 * s) +
                               (fitted.p3 - fitted.p2 * 2 + fitted.p1) * (6 * u[i]);
            // The derivative of dot(offset, speed), which is zero where the curve is nearest to
            // the sample; the next line takes one Newton step.
            const double slope = dot(speed, speed) + dot(offset, bend);
            if (std::abs(slope) > 1e-12) u[i] = std::clamp(u[i] - dot(offset, speed) / slope, 0.0, 1.0);
        }
    }
    // Checked at twice the density of the fit, so that bulges between the fitted samples show up
    // too.
    double deviation = 0;
    for (const Cubic* piece : {&first, &second})
        for (int i = 0; i <= 2 * kPerPiece; ++i)
            deviation = std::max(deviation, distanceTo(fitted, piece->at(double(i) / (2 * kPerPiece))));
    return {fitted, deviation};
}

}  // namespace ovelin::drawing
