#pragma once

#include <algorithm>
#include <numbers>

// Space has x to the right, y up, and angles in degrees, anticlockwise.

namespace ovelin {

inline constexpr double kMmPerInch = 25.4;
inline constexpr double kMmPerPoint = kMmPerInch / 72;

constexpr double toRadians(double degrees) { return degrees * std::numbers::pi / 180; }
constexpr double toDegrees(double radians) { return radians * 180 / std::numbers::pi; }

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
    constexpr Point operator+(Point other) const { return {x + other.x, y + other.y}; }
    constexpr Point operator-(Point other) const { return {x - other.x, y - other.y}; }
    constexpr Point operator-() const { return {-x, -y}; }
    constexpr Point operator*(double factor) const { return {x * factor, y * factor}; }
};

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
};

/// An upright rectangle: its lower-left corner and its size.
struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static constexpr Box between(Point a, Point b) {
        const double left = std::min(a.x, b.x), bottom = std::min(a.y, b.y);
        return {left, bottom, std::max(a.x, b.x) - left, std::max(a.y, b.y) - bottom};
    }
    static constexpr Box around(Point centre, Size size) {
        return {centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height};
    }

    bool operator==(const Box&) const = default;
    constexpr double right() const { return x + width; }
    constexpr double top() const { return y + height; }
    constexpr Point centre() const { return {x + width / 2, y + height / 2}; }
    constexpr Size size() const { return {width, height}; }

    constexpr Box grown(double margin) const {
        return {x - margin, y - margin, width + 2 * margin, height + 2 * margin};
    }
    constexpr Box moved(Point by) const { return {x + by.x, y + by.y, width, height}; }
    constexpr Box united(const Box& other) const {
        return between({std::min(x, other.x), std::min(y, other.y)},
                       {std::max(right(), other.right()), std::max(top(), other.top())});
    }

    /// Edges count as inside, here and in touches().
    constexpr bool contains(Point p) const { return p.x >= x && p.x <= right() && p.y >= y && p.y <= top(); }
    constexpr bool contains(const Box& other) const {
        return contains(Point{other.x, other.y}) && contains(Point{other.right(), other.top()});
    }
    constexpr bool touches(const Box& other) const {
        return x <= other.right() && other.x <= right() && y <= other.top() && other.y <= top();
    }
};

/// Maps (x, y) to (a x + c y + e, b x + d y + f), as in PDF.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static constexpr Matrix translation(Point by) { return {1, 0, 0, 1, by.x, by.y}; }
    static constexpr Matrix scaling(double x, double y) { return {x, 0, 0, y, 0, 0}; }
    /// Exact for quarter turns.
    static Matrix rotation(double degrees);

    bool operator==(const Matrix&) const = default;

    constexpr Point map(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    constexpr Point mapVector(Point v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    /// The box around the four mapped corners.
    Box map(const Box& box) const;

    /// This transform, followed by `next`.
    constexpr Matrix then(const Matrix& next) const {
        const Point x = next.mapVector({a, b}), y = next.mapVector({c, d}), origin = next.map(Point{e, f});
        return {x.x, x.y, y.x, y.y, origin.x, origin.y};
    }
    /// The same transform with `pivot` in the part of the origin.
    constexpr Matrix about(Point pivot) const {
        return translation(-pivot).then(*this).then(translation(pivot));
    }
    /// Throws HostError when there is none.
    Matrix inverse() const;

    constexpr double determinant() const { return a * d - b * c; }
    /// The factor by which lengths grow, on average over the directions.
    double meanScale() const;
    /// Whether upright boxes stay upright boxes.
    constexpr bool keepsAxes() const { return (b == 0 && c == 0) || (a == 0 && d == 0); }
};

}  // namespace ovelin
