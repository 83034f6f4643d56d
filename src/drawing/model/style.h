#pragma once

#include <vector>

#include "drawing/colour/colour.h"
#include "drawing/model/shared.h"
#include "host/geometry.h"
#include "host/kinds.h"

namespace ovelin::drawing {

struct FountainStop {
    double position = 0;  ///< From 0 to 1.
    Colour colour;

    bool operator==(const FountainStop&) const = default;
};

/// Colours blended along the line from `start` to `end`, or between the circles around them.
struct Fountain {
    FountainType type = FountainType::Linear;
    std::vector<FountainStop> stops;  ///< Ascending, both ends included.
    Point start;
    Point end;
    double startRadius = 0;
    double endRadius = 0;
    bool extendsStart = true;
    bool extendsEnd = true;
    Matrix transform;  ///< From the fountain's space to the shape's own.

    bool operator==(const Fountain&) const = default;
};

/// A two-colour tile, repeated.
struct Pattern {
    Colour first;   ///< Of the set cells.
    Colour second;  ///< Of the others.
    int columns = 2;
    std::vector<bool> cells = {true, false, false, true};  ///< Row by row from the top.
    Size tile = {10, 10};
    bool transformsWithShape = false;  ///< Whether the tile lies in the shape's own space or in the page's.

    bool operator==(const Pattern&) const = default;
};

/// Only the member that `type` names is set.
struct Fill {
    FillType type = FillType::None;
    Colour colour;
    Shared<Fountain> fountain;
    Shared<Pattern> pattern;

    static Fill uniform(Colour colour) { return {FillType::Uniform, std::move(colour)}; }

    bool operator==(const Fill&) const = default;
};

struct Dashes {
    std::vector<double> lengths;  ///< Dash, gap, dash..., measured like the outline's width.
    double phase = 0;

    bool operator==(const Dashes&) const = default;
};

struct Outline {
    OutlineType type = OutlineType::None;
    Colour colour = Colour::black();
    /// With `scalesWithShape` a length in the shape's own space, where the pen is round; otherwise
    /// millimetres on the page, whatever the transform. 0 is the thinnest line a device can draw.
    double width = 0.2;
    bool scalesWithShape = false;
    bool behindFill = false;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    double miterLimit = 10;  ///< As in PDF: mitre length over line width.
    Shared<Dashes> dashes;

    static Outline solid(Colour colour, double width) {
        return {OutlineType::Solid, std::move(colour), width};
    }

    bool operator==(const Outline&) const = default;
};

struct Transparency {
    TransparencyType type = TransparencyType::None;
    double level = 0;  ///< Of a uniform transparency: 0 is opaque, 100 invisible.
    TransparencyTarget target = TransparencyTarget::FillAndOutline;
    MergeMode mergeMode = MergeMode::Normal;
    Shared<Fountain> fountain;  ///< This and the pattern are in greys: white is opaque, black invisible.
    Shared<Pattern> pattern;

    bool operator==(const Transparency&) const = default;
};

}  // namespace ovelin::drawing
