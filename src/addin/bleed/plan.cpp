/*
 * Works out the geometry and status texts of a bleed run with plain arithmetic, without touching
 * the document. edgeContact finds the edges a shape reaches, trimmedSize uses its counts, and the
 * remaining box and point functions turn a side's rule into the stretch, shift or bounds of a
 * piece.
 */
#include "addin/bleed/plan.h"

#include <cmath>

#include "addin/shared/numbers.h"

namespace ovelin {

EdgeContact edgeContact(const Box& trim, const Box& shape, double deviation) {
    EdgeContact contact;
    // kx and ky run from 0 to 2 and say how often trimmedSize subtracts the trim on each axis.
    contact.kx = (std::trunc(shape.right()) == std::trunc(trim.right())) + (shape.x == trim.x);
    contact.ky = (std::trunc(shape.top()) == std::trunc(trim.top())) + (shape.y == trim.y);
    const double distances[] = {trim.right() - shape.right(), shape.x - trim.x,
                                roundTo(trim.top(), 3) - roundTo(shape.top(), 3), shape.y - trim.y};
    // Right, left, top, bottom, the order the side indexes rely on. A shape reaching beyond the
    // trim has a negative distance.
    for (int side = 0; side < 4; ++side) contact.at[side] = distances[side] <= deviation;
    return contact;
}

std::optional<Size> trimmedSize(Size size, const EdgeContact& contact, double trim) {
    // 100 by 50 with kx 2, ky 0 and a trim of 1 keeps 98 by 50.
    const Size kept{size.width - contact.kx * trim, size.height - contact.ky * trim};
    if (kept.width <= 0 || kept.height <= 0) return std::nullopt;
    return kept;
}

Point pieceStretch(const BleedSideRule& rule, double factor) {
    return rule.acrossVertical ? Point{-factor, 1} : Point{1, -factor};
}

Point pieceShift(const BleedSideRule& rule, double shift) {
    return rule.acrossVertical ? Point{rule.inward * shift, 0} : Point{0, rule.inward * shift};
}

Box pieceBox(const Box& bounds, const BleedSideRule& rule, double factor, double shift) {
    Box piece = bounds;
    switch (rule.side) {
    case BleedSide::Right: piece = {bounds.right(), bounds.y, bounds.width * factor, bounds.height}; break;
    case BleedSide::Left:
        piece = {bounds.x - bounds.width * factor, bounds.y, bounds.width * factor, bounds.height};
        break;
    case BleedSide::Top: piece = {bounds.x, bounds.top(), bounds.width, bounds.height * factor}; break;
    case BleedSide::Bottom:
        piece = {bounds.x, bounds.y - bounds.height * factor, bounds.width, bounds.height * factor};
        break;
    }
    return piece.moved(pieceShift(rule, shift));
}

Box stripBox(const Box& trim, const BleedSideRule& rule, double bleed, double shift) {
    // A trim ending at 100 with a bleed of 3 and a shift of 0.5 gives a right strip from 99.5 to
    // 103.
    const double depth = bleed + shift;
    switch (rule.side) {
    case BleedSide::Right: return {trim.right() - shift, trim.y, depth, trim.height};
    case BleedSide::Left: return {trim.x - bleed, trim.y, depth, trim.height};
    case BleedSide::Top: return {trim.x - bleed, trim.top() - shift, trim.width + 2 * bleed, depth};
    case BleedSide::Bottom: return {trim.x - bleed, trim.y - bleed, trim.width + 2 * bleed, depth};
    }
    return trim;
}

BleedStatus bleedStatus(int done, int total) {
    BleedStatus status;
    const double n = done, all = total;
    // Later tests override earlier ones, so their order matters. With a total of 300 the texts
    // change at 101, 201, 281 and 297.
    if (n > all / 3) status.text = "已完成1/3。。。";
    if (n > 2 * all / 3) status.text = "已完成2/3。。。";
    if (n > 2.8 * all / 3) status = {"将完成。。。", 0xC000C0};
    if (n > all - 4) status = {"已完成。。。", 0xFF0000};
    return status;
}

}  // namespace ovelin
