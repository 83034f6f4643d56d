#pragma once

#include <optional>
#include <vector>

#include "host/colour.h"
#include "host/handles.h"
#include "host/kinds.h"

// How a shape paints: its fill, its outline and its transparency. Each is a live view of its shape: it
// reads the shape now and writes it at once. On a group (and on the selection shape) a write reaches
// every member that has such a part, and a read of members that differ gives None and no colour.

namespace ovelin {

/// A fountain's stops are one list, both ends included: Item(1) is the start, Item(Count()) the end.
class HostFountainColors {
public:
    int Count() const;
    /// 1-based. Throws HostError for an index outside 1..Count().
    HostFountainColor Item(int index) const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
    bool ofTransparency_ = false;
};

class HostFountainColor {
public:
    /// Live: writing it changes this stop.
    HostColor Color() const;
    /// From 0 at the start to 100 at the end.
    double Position() const;
    /// Throws HostError for the ends, which stay at 0 and 100, and for a position outside them.
    void SetPosition(double position);

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
    bool ofTransparency_ = false;
    int index_ = 0;
};

/// The fountain of a fill or of a transparency (whose colours are greys: white opaque, black clear).
class HostFountainFill {
public:
    FountainType Type() const;
    void SetType(FountainType type);
    HostFountainColors Colors() const;
    HostColor StartColor() const;
    HostColor EndColor() const;
    /// Of a linear fountain, in degrees anticlockwise from the x axis, on the page.
    double Angle() const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
    bool ofTransparency_ = false;
};

class HostPatternFill {
public:
    HostColor FirstColor() const;
    HostColor SecondColor() const;
    /// Whether the tile turns and scales with the shape, or stays on the page.
    bool TransformWithShape() const;
    void SetTransformWithShape(bool value);

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
    bool ofTransparency_ = false;
};

class HostFill {
public:
    FillType Type() const;
    void ApplyNoFill();
    /// Live; of another kind of fill or none, a colour of type None whose writing makes the fill uniform.
    HostColor UniformColor() const;
    void ApplyUniformFill(const HostColor& colour);
    /// A linear or radial fountain from `start` to `end`; a linear one at `angle` degrees, across the
    /// shape's box.
    void ApplyFountainFill(const HostColor& start, const HostColor& end,
                           FountainType type = FountainType::Linear, double angle = 0);
    /// Throws HostError unless Type() is Fountain.
    HostFountainFill Fountain() const;
    /// Throws HostError unless Type() is Pattern.
    HostPatternFill Pattern() const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
};

/// Only the members that are set are changed by HostOutline::SetProperties; the rest stay as they are.
struct HostOutlineProperties {
    std::optional<double> width;  ///< In document units; 0 is a hairline.
    std::optional<HostColor> color;
    std::optional<bool> behindFill;
    std::optional<bool> scaleWithShape;
    std::optional<LineCap> lineCaps;
    std::optional<LineJoin> lineJoin;
    std::optional<double> miterLimit;
    std::optional<std::vector<double>> dashes;  ///< Dash, gap, ... in outline widths; empty for solid.
};

class HostOutline {
public:
    OutlineType Type() const;
    void SetNoOutline();
    /// In document units, on the page. Setting a width on a shape without outline gives it a black one.
    double Width() const;
    /// Throws HostError for a negative width.
    void SetWidth(double width);
    /// Live.
    HostColor Color() const;
    void SetProperties(const HostOutlineProperties& properties);
    bool BehindFill() const;
    bool ScaleWithShape() const;
    LineCap LineCaps() const;
    LineJoin Join() const;
    /// Dash, gap... in outline widths; empty when solid.
    std::vector<double> DashLengths() const;
    /// Makes the stroke a filled curve of its own, in the outline's colour, directly in front of the
    /// shape, which loses its outline. Returns the new curve.
    HostShape ConvertToObject();

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
};

class HostTransparency {
public:
    TransparencyType Type() const;
    TransparencyTarget AppliedTo() const;
    void SetAppliedTo(TransparencyTarget target);
    void ApplyNoTransparency();
    /// Same as ApplyNoTransparency.
    void Remove();
    /// 0 opaque to 100 invisible. Throws HostError outside that.
    void ApplyUniformTransparency(double level);
    double UniformLevel() const;
    void SetUniformLevel(double level);
    /// From `startLevel` to `endLevel` (0 opaque to 100 invisible) across the shape's box, as a fill's
    /// fountain runs; a linear one at `angle` degrees. Throws HostError for a level outside 0..100.
    void ApplyFountainTransparency(double startLevel, double endLevel,
                                   FountainType type = FountainType::Linear, double angle = 0);
    /// A checker tile of the two levels, 10 mm on a side; with `transformWithShape` the tile turns and
    /// scales with the shape, otherwise it stays on the page. Throws HostError for a level outside 0..100.
    void ApplyPatternTransparency(double firstLevel, double secondLevel, bool transformWithShape = true);
    ovelin::MergeMode MergeMode() const;
    void SetMergeMode(ovelin::MergeMode mode);
    /// Throw HostError unless the transparency is of that type.
    HostFountainFill Fountain() const;
    HostPatternFill Pattern() const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
};

}  // namespace ovelin
