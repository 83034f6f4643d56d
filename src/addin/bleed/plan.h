#pragma once

#include <array>
#include <optional>
#include <string>

#include "host/geometry.h"
#include "host/kinds.h"

// The automatic bleed worked out as plain data: which edges of the trim a shape lies at, how much of it
// the automatic trim takes off, and where each side's mirrored piece goes. One table serves all four
// sides, for the pieces of single shapes and for the strips of the whole-to-bitmap mode alike.

namespace ovelin {

enum class BleedSide { Right = 0, Left = 1, Top = 2, Bottom = 3 };

struct BleedSideRule {
    BleedSide side;
    const char* name;      ///< Of the piece: "R", "L", "T", "B".
    ReferencePoint pivot;  ///< The middle of the edge that the piece is mirrored across.
    bool acrossVertical;   ///< Mirrored across a vertical edge (right, left): stretched in x.
    double inward;         ///< The sign of the inward shift along the stretched axis.
    bool holdsSidePieces;  ///< Top and bottom mirror the side pieces too, and so fill the corners.
};

inline constexpr std::array<BleedSideRule, 4> kBleedSides = {{
    {BleedSide::Right, "R", ReferencePoint::MiddleRight, true, -1, false},
    {BleedSide::Left, "L", ReferencePoint::MiddleLeft, true, +1, false},
    {BleedSide::Top, "T", ReferencePoint::TopMiddle, false, -1, true},
    {BleedSide::Bottom, "B", ReferencePoint::BottomMiddle, false, +1, true},
}};

/// How a shape lies against the trim box.
struct EdgeContact {
    std::array<bool, 4> at{};  ///< By BleedSide: within the deviation of that edge, or beyond it.
    int kx = 0;                ///< How many of its vertical sides lie on the trim's: the trim's width count.
    int ky = 0;

    bool any() const { return at[0] || at[1] || at[2] || at[3]; }
    bool operator==(const EdgeContact&) const = default;
};

/// Right and top sides agree when they fall in the same whole millimetre, left and bottom ones only when
/// equal; a side is at its edge when it lies within `deviation` of it (the top measured to 3 places).
EdgeContact edgeContact(const Box& trim, const Box& shape, double deviation);

/// The rectangle the automatic trim keeps of a shape of `size`, centred on it: `trim` less per counted
/// side. None when nothing would be left, so that a sliver at an edge is kept rather than lost.
std::optional<Size> trimmedSize(Size size, const EdgeContact& contact, double trim);

/// The stretch that makes the piece of `rule` from a copy: -factor across the edge, 1 along it.
Point pieceStretch(const BleedSideRule& rule, double factor);
/// The move that follows it, `shift` back over the shape.
Point pieceShift(const BleedSideRule& rule, double shift);
/// Where a piece of a shape with `bounds` lies, mirrored and shifted.
Box pieceBox(const Box& bounds, const BleedSideRule& rule, double factor, double shift);

/// A strip of the whole-to-bitmap mode: the box it clips its mirrored copy to, reaching `bleed` beyond
/// the trim and `shift` back inside it. The top and bottom strips span the corners.
Box stripBox(const Box& trim, const BleedSideRule& rule, double bleed, double shift);

/// The splash's status text after `done` of `total` shapes, and its colour as 0xRRGGBB (none: as it was).
struct BleedStatus {
    std::string text;
    std::optional<unsigned> colour;
};
/// Empty text while under a third is done.
BleedStatus bleedStatus(int done, int total);

/// Which shapes a weld merges with their bleed, by fill.
constexpr bool isSolidFill(FillType fill) {
    const int code = static_cast<int>(fill);
    return code == 0 || code == 1 || code == 3 || code == 8 || code == 9 || code == 10;
}

/// The kinds a weld can merge with their bleed.
constexpr bool isWeldable(ShapeType type) {
    const int code = static_cast<int>(type);
    return (code >= 1 && code <= 4) || code == 6 || code == 19;
}

/// The host's own effects, which the bleed cannot see into.
constexpr bool isSpecialEffect(ShapeType type) {
    switch (static_cast<int>(type)) {
    case 10:
    case 12:
    case 13:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 22:
    case 23:
    case 27: return true;
    default: return false;
    }
}

}  // namespace ovelin
