#pragma once

// The kinds of things in a document. Their numbers are stored in files and settings and shown in reports.

namespace ovelin {

enum class ShapeType {
    Any = 0,  ///< Only in searches.
    Rectangle = 1,
    Ellipse = 2,
    Curve = 3,
    Polygon = 4,
    Bitmap = 5,
    Text = 6,
    Group = 7,
    Guideline = 9,
    Blend = 10,
    Extrusion = 11,
    Embedded = 12,
    Contour = 13,
    Dimension = 14,
    Bevel = 15,
    DropShadow = 16,
    Object3D = 17,
    ArtisticMedia = 18,
    Connector = 19,
    Mesh = 20,
    Table = 21,
    CustomEffect = 22,
    Symbol = 23,
    PerfectShape = 26,
};

/// The host generates no effects: a compound carries its type and the plain shapes that it looks like.
constexpr bool isCompound(ShapeType type) {
    using enum ShapeType;
    return type == Blend || type == Extrusion || (type >= Contour && type <= ArtisticMedia) ||
           (type >= Table && type <= Symbol);
}

enum class ColorType {
    None = 0,  ///< The colour of an absent or mixed fill or outline; equal to nothing.
    Pantone = 1,
    CMYK = 2,
    CMY = 4,
    RGB = 5,
    HSB = 6,
    HLS = 7,
    BlackAndWhite = 8,
    Gray = 9,
    YIQ = 11,
    Lab = 12,
    PantoneHex = 14,
    Registration = 20,
    Spot = 25,
};

enum class FillType { None = 0, Uniform = 1, Fountain = 2, Pattern = 9 };
enum class FountainType { Linear = 1, Radial = 2 };
enum class OutlineType { None = 0, Solid = 1 };
enum class LineCap { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin { Miter = 0, Round = 1, Bevel = 2 };

enum class TransparencyType { None = 0, Uniform = 1, Fountain = 2, Pattern = 3 };
enum class TransparencyTarget { Fill = 0, Outline = 1, FillAndOutline = 2 };

enum class MergeMode {
    Normal = 0,
    Difference = 7,
    Multiply = 9,
    RemoveInks = 10,  ///< Takes the fill's inks out of everything below.
    Lighten = 11,
    Darken = 12,
    Colour = 14,
    Hue = 15,
    Saturation = 16,
    Luminosity = 17,
    Screen = 27,
    Overlay = 28,
    SoftLight = 29,
    HardLight = 30,
    ColourDodge = 31,
    ColourBurn = 32,
    Exclusion = 33,
};

enum class ImageMode { BlackAndWhite = 0, Gray = 2, Paletted = 3, RGB = 4, CMYK = 5, Duotone = 6 };

enum class TextAlignment { None = 0, Left = 1, Right = 2, Centre = 3, Justified = 4 };

enum class NodeType { Cusp = 0, Smooth = 1, Symmetrical = 2 };

enum class Unit { Inch = 1, Millimetre = 3, Centimetre = 4, Point = 14 };

/// Where a shape's position is taken from, and what stays put when it is resized or stretched.
enum class ReferencePoint {
    TopRight = 1,
    TopMiddle = 2,
    TopLeft = 3,
    MiddleLeft = 4,
    BottomLeft = 5,
    BottomMiddle = 6,
    BottomRight = 7,
    MiddleRight = 8,
    Centre = 9,
};

/// Alignment flags, which add: a horizontal part (left, right or both for the centre) and a vertical one.
enum class Align {
    None = 0,
    Left = 1,
    Right = 2,
    HorizontalCentre = 3,
    Top = 4,
    Bottom = 8,
    VerticalCentre = 12,
    Centre = 15,
};
constexpr Align operator|(Align a, Align b) {
    return static_cast<Align>(static_cast<int>(a) | static_cast<int>(b));
}

enum class Flip { Horizontal = 1, Vertical = 2, Both = 3 };

/// How a new shape's stacking place is chosen relative to another.
enum class Order { InFront, Behind };

/// How a view paints. Enhanced shows the inks composed as they print, as Normal does; EnhancedOverprint
/// also shows overprints, whatever SimulateOverprints says.
enum class DisplayMode { Normal = 0, Wireframe = 1, Overprint = 2, Enhanced = 4, EnhancedOverprint = 5 };

/// The file formats that import and export know, by their filter codes.
enum class FileFormat {
    Auto = 0,
    Tiff = 772,
    Jpeg = 774,
    Psd = 788,
    Pdf = 1283,
    Ai = 1305,
    Ovl = 1795,
};

/// What an export takes in.
enum class ExportRange { Document = 0, Page = 1, Selection = 2 };

enum class SegmentType { Line = 0, Curve = 1 };

/// How a position along a curve is measured.
enum class CurveMeasure {
    Length = 0,     ///< A distance from the start, in document units.
    Fraction = 1,   ///< A share of the whole length, 0 to 1.
    Parameter = 2,  ///< Of one segment: its Bézier parameter, 0 to 1.
};

}  // namespace ovelin
