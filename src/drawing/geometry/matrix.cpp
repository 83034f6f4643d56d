/*
 * Builds rotations, maps boxes, inverts matrices and measures mean scale for affine transforms
 * held as six numbers.
 */
#include <cmath>

#include "host/error.h"
#include "host/geometry.h"

namespace ovelin {

Matrix Matrix::rotation(double degrees) {
    const double turn = std::fmod(degrees, 360);
    double cosine = std::cos(toRadians(turn)), sine = std::sin(toRadians(turn));
    // The computed cosine of 90 degrees is about 6e-17, so quarter turns are rounded to exact 0, 1
    // or -1.
    if (std::fmod(turn, 90) == 0) {
        cosine = std::round(cosine);
        sine = std::round(sine);
    }
    return {cosine, sine, -sine, cosine, 0, 0};
}

Box Matrix::map(const Box& box) const {
    // Both diagonals are mapped, since under a 45 degree turn one alone can collapse to a line.
    return Box::between(map(Point{box.x, box.y}), map(Point{box.right(), box.top()}))
        .united(Box::between(map(Point{box.x, box.top()}), map(Point{box.right(), box.y})));
}

Matrix Matrix::inverse() const {
    const double det = determinant();
    // Rejects zero, subnormal, infinite and NaN determinants before they divide anything.
    if (!std::isnormal(det)) throw HostError("对象的尺寸无效");
    return {d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
}

double Matrix::meanScale() const { return std::sqrt(std::abs(determinant())); }

}  // namespace ovelin
