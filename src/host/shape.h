#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/colour.h"
#include "host/geometry.h"
#include "host/handles.h"
#include "host/kinds.h"

// Shapes, the lists they are in, and ranges of them.
//
// Space: lengths are in the document's unit (millimetres unless HostDocument::SetUnit says otherwise),
// y up, angles in degrees anticlockwise. Positions count from the lower-left corner of the shape's own
// page, shifted by HostDocument::OriginX/OriginY. The document keeps shapes against the page centre, so
// resizing a page or moving a shape to another page keeps where it sits relative to the centre.
// Bounds are tight and without outline: a text's hug its glyphs, a clip container's are its frame's.
// They are rounded to 1e-9 mm, free of float noise.

namespace ovelin {

/// What ConvertToBitmap paints.
struct HostBitmapOptions {
    ImageMode mode = ImageMode::CMYK;
    bool dithered = false;
    bool transparentBackground = false;
    int resolution = 300;  ///< Dots per inch, 1 to 10000.
    bool antiAliasing = true;
    bool useColourProfile = true;
    bool overprintBlack = false;  ///< Black above overprintBlackLimit prints over what is below.
    int overprintBlackLimit = 95;
};

/// A colour space that an embedded object paints in: Gray, RGB, CMYK or Lab, or Spot for the named inks of
/// a Separation or DeviceN space (process ink names such as "Cyan" among them). An indexed space counts as
/// its base.
struct HostInkSpace {
    ColorType type = ColorType::None;
    bool iccBased = false;          ///< Measured by an ICC profile of that kind.
    std::vector<std::string> inks;  ///< Of Spot, in the space's order; "None" and "All" left out.
    /// Of Spot: what each of `inks` alone at full strength stands for in CMYK, 0 to 100.
    std::vector<HostCmyk> equivalents;
    bool operator==(const HostInkSpace&) const = default;
};

/// An image that an embedded object paints, once for each size it is painted at.
struct HostEmbeddedImage {
    HostInkSpace space;  ///< None for a stencil mask, which paints in the colour of `HostInkSpace` paint.
    int width = 0, height = 0;             ///< Pixels.
    int resolutionX = 0, resolutionY = 0;  ///< Dots per inch as painted, rounded.
    bool operator==(const HostEmbeddedImage&) const = default;
};

struct HostEmbeddedFont {
    std::string name;  ///< Without a subset tag.
    bool embedded = false;
    bool type3 = false;
    bool operator==(const HostEmbeddedFont&) const = default;
};

/// A way in which what an embedded object paints blends with what lies below it.
enum class EmbeddedBlending {
    SoftMask,     ///< A soft mask, by luminosity or by alpha.
    Knockout,     ///< A knockout group.
    BlendMode,    ///< A blend mode other than Normal.
    Alpha,        ///< A constant alpha below 1.
    MaskedImage,  ///< An image with a soft mask of its own.
};

/// What an embedded object or mesh prints with, each listed once in the order first met: what its vector
/// art, text and shadings paint in, its images, its fonts and how it blends, forms and patterns included and
/// soft masks left out (they paint no ink).
struct HostEmbeddedContents {
    std::vector<HostInkSpace> paint;
    std::vector<HostEmbeddedImage> images;
    std::vector<HostEmbeddedFont> fonts;
    std::vector<EmbeddedBlending> blending;
};

/// One data field of a shape, a free text kept with it.
class HostDataField {
public:
    std::string Value() const;
    void SetValue(const std::string& value);

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
    int index_ = 0;
};

class HostDataFields {
public:
    int Count() const;
    /// 1-based; an index one past the end adds an empty field. Others throw HostError.
    HostDataField Item(int index) const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
};

/// A shape of any kind, or the selection shape (HostDocument::SelectionShape), which stands for all that
/// is selected: what is written to it reaches every selected shape, and what is read of it is the
/// selection's as one block (a mixed fill reads as none).
class HostShape {
public:
    /// A null shape, as returned where there is none: IsNull() is true and every other call throws.
    HostShape() = default;

    bool IsNull() const { return !document_; }
    /// Whether the shape exists now (false once deleted, true again once the deletion is undone).
    bool Exists() const;
    /// The same shape.
    bool operator==(const HostShape& other) const { return document_ == other.document_ && id_ == other.id_; }

    HostId Id() const;
    ShapeType Type() const;
    std::string Name() const;
    void SetName(const std::string& name);
    HostDocument Document() const;
    HostPage Page() const;
    HostLayer Layer() const;
    /// The group that holds this shape; null at the top of a layer or in a clip.
    HostShape ParentGroup() const;
    /// The shape whose clip holds this one, directly or within groups; null otherwise.
    HostShape ParentPowerClip() const;
    /// 1 for the shape in front, counting among its siblings.
    int ZOrder() const;

    // Measures, in the document's unit.
    double Width() const;
    double Height() const;
    /// Scale about the reference point so that the bounds get this width or height.
    void SetWidth(double width);
    void SetHeight(double height);
    /// Throws HostError for a size below 0, or of 0 on a side that has extent; a side without extent
    /// (the height of a level line) keeps its 0. Every move, size, turn and mirror throws, and changes
    /// nothing, when it would carry the shape past 1e37 mm, beyond what a published number can hold.
    void SetSize(double width, double height);
    Size GetSize() const;
    Box GetBoundingBox(bool withOutline = false) const;
    /// The reference point's position (HostDocument::ReferencePoint).
    double PositionX() const;
    double PositionY() const;
    void SetPositionX(double x);
    void SetPositionY(double y);
    Point GetPosition() const;
    /// Moves the shape so that its reference point comes to (x, y).
    void SetPosition(double x, double y);
    /// The centre of the bounds.
    double CenterX() const;
    double CenterY() const;
    /// The lower-left corner of the bounds, whatever the reference point.
    double LocationX() const;
    double LocationY() const;
    /// From the shape's own space to the page, in the API's coordinates.
    Matrix GetMatrix() const;

    // Transforms. On a group they apply to all members, and clip contents follow their container unless
    // its contents are unlocked (HostPowerClip::SetLockContents).
    void Move(double dx, double dy);
    /// About the rotation centre, by default the centre of the bounds.
    void Rotate(double angle);
    void RotateAbout(double angle, double x, double y);
    /// From the transform: one mirror of an upright shape reads 0 or 180, both mirrors 180.
    double RotationAngle() const;
    /// Turns the shape about its rotation centre until RotationAngle() reads `angle`.
    void SetRotationAngle(double angle);
    double RotationCenterX() const;
    double RotationCenterY() const;
    /// Kept with the shape until it is moved or resized, which bring the centre of the bounds back.
    void SetRotationCenterX(double x);
    void SetRotationCenterY(double y);
    /// In place: the bounds stay where they were.
    void Flip(ovelin::Flip axes);
    /// Scales by the factors about the reference point. Throws HostError for a factor of 0.
    void Stretch(double factorX, double factorY, bool stretchCharacters = false);
    void Skew(double angleX, double angleY);

    // Alignment flags add: 1 left, 2 right, 4 top, 8 bottom, 3 and 12 centre. Other shapes do not move.
    void AlignToShape(Align align, const HostShape& other);
    void AlignToShapeRange(Align align, const HostShapeRange& range);
    void AlignToPage(Align align);
    void AlignToPageCenter(Align align = Align::Centre);
    void AlignToPoint(Align align, double x, double y);

    // Stacking. A shape moves within its own parent unless said otherwise.
    void OrderToFront();
    void OrderToBack();
    void OrderForwardOne();
    void OrderBackOne();
    /// Puts this shape directly in front of `other`, into `other`'s parent (layer, group or clip).
    void OrderNextTo(const HostShape& other);
    /// Puts this shape directly behind `other`, into `other`'s parent.
    void OrderBehind(const HostShape& other);
    /// To the top of `layer`, keeping its place on the page (and moving to the layer's page).
    void MoveToLayer(const HostLayer& layer);
    /// A copy on top of `layer`; returns it.
    HostShape CopyToLayer(const HostLayer& layer) const;

    // Making and unmaking.
    /// A copy directly in front of this shape, moved by the offsets. The selection stays as it is.
    HostShape Duplicate(double dx = 0, double dy = 0) const;
    /// `count` copies in front of this shape, as `count` calls of Duplicate() would make them (the last
    /// made nearest the shape), at the cost of one however long its container's list; returns them in the
    /// order made.
    HostShapeRange DuplicateTimes(int count) const;
    /// A copy moved by each of the offsets, as Duplicate(dx, dy) called with each in turn would make them
    /// (the last made nearest the shape), at the cost of one change of its container's list; returns them
    /// in the order made. An offset that is no finite number throws HostError before any copy is made.
    HostShapeRange DuplicateAt(const std::vector<Point>& offsets) const;
    /// This shape and every shape inside it at every depth (a group's members, a clip's contents), which is
    /// what one copy of it makes; for a handle of several shapes, all of theirs. Counting stops past `most`
    /// and gives most + 1. Contents that nothing has looked into are counted without being made shapes.
    int CountWithin(int most) const;
    /// Removes the shape; its handle then throws until an undo brings it back.
    void Delete();
    /// Onto the clipboard; HostLayer::Paste brings it back, also in another document.
    void Copy() const;
    /// A group of this one shape, at its place; of the selection shape, of the selected shapes in front-
    /// most member's place. Grouping the selection selects the group. Returns the group.
    HostShape Group();
    /// Of a group: dissolves it, its members taking its place. Ungrouping the selection selects the
    /// members. A group that blends as one (BlendsAsOne) gives its transparency to its one member where
    /// that prints the same; otherwise it stays as it is, and the result holds the group itself.
    void Ungroup();
    HostShapeRange UngroupToRange();
    /// Dissolves nested groups too.
    void UngroupAll();
    HostShapeRange UngroupOneLevel();
    /// Makes the shape a curve of the same look, keeping its handle. Rectangles, ellipses, polygons,
    /// texts; groups have their members converted. Curves and bitmaps are left alone.
    void ConvertToCurves();
    /// Replaces the shape by a bitmap of its look (drawing/render) and returns the bitmap. A shape that
    /// blends with what lies below by a merge mode is painted without it, and the bitmap takes the merge
    /// mode.
    HostShape ConvertToBitmap(const HostBitmapOptions& options);
    /// Of the selection shape: the selected shapes as one curve with the first one's look.
    HostShape Combine();
    /// Each subpath of a curve becomes a curve of its own; returns them.
    HostShapeRange BreakApart();
    /// Of a table: its cells and lines as plain shapes.
    HostShapeRange BreakApartTable();
    /// Of a compound (blend, contour, drop shadow, ...): releases its plain shapes in its place.
    HostShapeRange Separate();

    // Booleans: the result takes the target's place and look; `leaveSource`/`leaveTarget` keep those.
    // They come from drawing/geometry's boolean operations, which keep the curves that survive and weld
    // shapes that share an edge without a seam. Trim and Intersect take any target: a group is cut member
    // by member, a clip's frame and a bitmap's edge are cut (its pixels stay), a text becomes curves, and
    // what has no edge of its own goes into a clip. When nothing is left they return a null shape and
    // change nothing. Weld takes any target but bitmaps and embedded objects; a clip keeps its contents.
    HostShape Weld(const HostShape& target, bool leaveSource = false, bool leaveTarget = false);
    HostShape Trim(const HostShape& target, bool leaveSource = true, bool leaveTarget = false);
    HostShape Intersect(const HostShape& target, bool leaveSource = true, bool leaveTarget = true);

    // Selection.
    /// Makes this shape the selection.
    void Select();
    /// Adds it after those selected before.
    void AddToSelection();
    void RemoveFromSelection();
    bool Selected() const;

    // Look.
    HostFill Fill() const;
    HostOutline Outline() const;
    /// Of a group, like a fill, its members'; of a group that blends as one, the group's own.
    HostTransparency Transparency() const;
    /// Whether this is a group with a transparency of its own: its members are composed first and then
    /// laid over what is below as one. False for any other shape.
    bool BlendsAsOne() const;
    bool OverprintFill() const;
    void SetOverprintFill(bool value);
    bool OverprintOutline() const;
    void SetOverprintOutline(bool value);
    /// Of a bitmap: whether its pixels overprint.
    bool OverprintBitmap() const;
    void SetOverprintBitmap(bool value);
    bool Locked() const;
    void SetLocked(bool value);

    // Kinds.
    /// Of a group or compound: its members, front first.
    HostShapes Shapes() const;
    /// Of a shape that clips contents; null for any other.
    HostPowerClip PowerClip() const;
    /// Puts this shape into the clip of `container`, in front of its contents. With `centre` it is
    /// moved to the container's centre.
    void AddToPowerClip(const HostShape& container, bool centre = false);
    /// Puts this one shape into the clip of `container`, which takes the shape's place in the stacking
    /// order; both stay where they stand on the page. The same as OrderNextTo and then AddToPowerClip
    /// into an empty container, but its cost does not grow with the shapes beside it.
    void EncloseInPowerClip(const HostShape& container);
    /// Throws HostError unless Type() is Text.
    HostText Text() const;
    /// Of a curve (or of a shape that has a path): live.
    HostCurve Curve() const;
    /// Throws HostError unless Type() is Bitmap.
    HostBitmap Bitmap() const;
    HostEffects Effects() const;
    /// The effect that made a compound; null for a plain shape.
    HostEffect Effect() const;
    /// Of a symbol; throws HostError otherwise.
    HostSymbol Symbol() const;
    /// Of an embedded object or mesh: what it prints with, read from its own content once and kept with
    /// it. Throws HostError for any other shape.
    HostEmbeddedContents EmbeddedContents() const;
    /// Of an embedded object or mesh: the text that its operators show becomes the outlines of its glyphs
    /// where it stands, under the same graphics state, and so does the text of the forms, patterns and soft
    /// masks it draws, which it then keeps as written again (through undo and .ovl too); the rest prints as
    /// it did. Gives how many fonts it still prints text with afterwards (in a vertical font, or in a Type 3
    /// font with resources of its own). A font it sets and shows nothing in goes. Throws HostError for any
    /// other shape.
    int OutlineEmbeddedText();
    /// Of a clip whose contents are an imported page still as it came, and so printed as that page: when the
    /// page prints with a font, its contents print as the shapes read from it from now on, as after any
    /// change to them, so that text the page only clips with, read as the clip's path, names no font. Their
    /// handles then reach nothing; an undo takes it back. Returns whether it did; false for any other shape.
    bool UnfontImportedPage();
    HostDataFields DataFields() const;
    /// The sub-type of the shape's kind: the number of corners of a polygon, 1 for a rounded rectangle,
    /// 0 otherwise.
    int SubType() const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId id_ = 0;
};

/// A snapshot list of shapes, in order of adding, each shape once, across pages of one document.
/// A value: copies are independent lists. A member that has been deleted keeps its position, and is
/// skipped by the operations (and counted by Count() until removed). Group(), Duplicate() and the like
/// return new ranges and leave this one as it is.
class HostShapeRange {
public:
    HostShapeRange() = default;

    int Count() const;
    /// 1-based. Throws HostError outside 1..Count().
    HostShape Item(int index) const;
    /// The first member; null when the range is empty.
    HostShape FirstShape() const;
    HostShape LastShape() const;
    /// The members as a list, in the range's order.
    HostShapes Shapes() const;
    std::vector<HostShape> Items() const;
    bool Contains(const HostShape& shape) const;
    /// Index of the shape, 0 when it is not in the range.
    int IndexOf(const HostShape& shape) const;

    /// Adds at the end; a shape already in the range stays where it is. A shape of another document
    /// throws HostError.
    void Add(const HostShape& shape);
    void AddRange(const HostShapeRange& range);
    /// Adds each, as Add does, at a cost that grows with the shapes and not with the range times them.
    void AddShapes(const std::vector<HostShape>& shapes);
    /// By 1-based position.
    void Remove(int index);
    void RemoveShape(const HostShape& shape);
    void RemoveRange(const HostShapeRange& range);
    void RemoveAll();
    /// Another range with the same members.
    HostShapeRange Clone() const;

    /// The block's measures: the union of the members' bounds.
    Box GetBoundingBox(bool withOutline = false) const;
    double Width() const;
    double Height() const;
    double LeftX() const;
    double RightX() const;
    double BottomY() const;
    double TopY() const;
    double CenterX() const;
    double CenterY() const;
    Point GetPosition() const;

    // The range moves, aligns, flips and turns as one block.
    void Move(double dx, double dy);
    void SetPosition(double x, double y);
    /// About the block's centre.
    void Rotate(double angle);
    void Flip(ovelin::Flip axes);
    void SetSize(double width, double height);
    /// Scales the block about its reference point to the size.
    void SetBoundingBox(double width, double height);
    void Stretch(double factorX, double factorY, bool stretchCharacters = false);
    void AlignToShape(Align align, const HostShape& shape);
    void AlignToShapeRange(Align align, const HostShapeRange& range);
    /// The block to the page of its first member.
    void AlignToPage(Align align);
    void AlignToPageCenter(Align align = Align::Centre);
    /// Each member on its own to its own page.
    void AlignShapesToPage(Align align);

    /// Groups the members at the front-most member's place; the members may sit in different parents,
    /// but not on different pages. Returns the group; an empty range gives a null shape.
    HostShape Group();
    /// The members as one compound of `type` (isCompound: a blend, contour, drop shadow, table, symbol...)
    /// at the front-most member's place, as Group() places a group. The host generates no effect: the
    /// compound looks as its members, and Separate() releases them. Throws HostError for a type that is
    /// no compound; an empty range gives a null shape.
    HostShape CreateCompound(ShapeType type);
    /// Ungroups the groups among the members.
    void Ungroup();
    void UngroupAll();
    /// Copies, each in front of its source, moved by the offsets; returns them in the same order.
    HostShapeRange Duplicate(double dx = 0, double dy = 0) const;
    /// Copies of the members on top of `layer`, in their stacking order, each keeping its place on the
    /// page (as Duplicate and MoveToLayer would leave them, in one edit a copy); returns them in the
    /// members' order. A member inside another member is copied with it only.
    HostShapeRange CopyToLayer(const HostLayer& layer) const;
    void Delete();
    void ConvertToCurves();
    HostShapeRange ConvertToBitmap(const HostBitmapOptions& options);
    /// The members as one curve, at the place and with the look of the first member.
    HostShape Combine();
    void MoveToLayer(const HostLayer& layer);
    /// Puts the members into the clip of `container`, keeping their stacking order.
    void AddToPowerClip(const HostShape& container, bool centre = false);
    /// Within each parent, keeping their order among themselves.
    void OrderToFront();
    void OrderToBack();
    void Lock();
    void Unlock();
    /// Copies the members onto the clipboard.
    void Copy() const;

    /// Replaces the selection with the members that exist.
    void CreateSelection() const;
    void AddToSelection() const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    std::vector<HostId> ids_;
};

/// A live list of the shapes of a page, a layer, a group or a clip, front first; or of a range's members.
class HostShapes {
public:
    int Count() const;
    /// 1-based, front first. Throws HostError outside 1..Count().
    HostShape Item(int index) const;
    HostShape First() const;
    HostShape Last() const;
    /// A range of them all, front first.
    HostShapeRange All() const;
    /// The first shape, front first, whose name is exactly `name` (when not empty), of `type` (when not
    /// Any) and matching `query` (when not empty); recursive enters groups, never clips. Null when none.
    HostShape FindShape(const std::string& name = "", ShapeType type = ShapeType::Any, bool recursive = true,
                        const std::string& query = "") const;
    /// All of them, in the same order. The query language is drawing/query's: "@fill.color.isWhite",
    /// "!@com.powerclip.IsNull", "@outline.width < {0.1 mm}"; a malformed query throws HostError.
    HostShapeRange FindShapes(const std::string& name = "", ShapeType type = ShapeType::Any,
                              bool recursive = true, const std::string& query = "") const;

private:
    friend struct drawing::api::Access;
    enum class Owner { Page = 0, Layer = 1, Shape = 2, Clip = 3, Range = 4 };
    DocumentRef document_;
    Owner owner_ = Owner::Page;
    HostId ownerId_ = 0;
    std::vector<HostId> ids_;  ///< Of a range.
};

/// The clip of a container: contents drawn only within its frame. Bounds of the container are its frame's.
class HostPowerClip {
public:
    HostPowerClip() = default;
    bool IsNull() const { return !document_; }

    HostShape Container() const;
    /// The contents, front first.
    HostShapes Shapes() const;
    /// Whether the contents follow when the container is moved, turned or sized.
    bool LockContents() const;
    void SetLockContents(bool value);
    /// Takes the contents out, onto the container's layer directly in front of it; returns them.
    HostShapeRange ExtractShapes();
    /// Opens the contents for editing: new shapes go into the clip until FinishEditing. Edits nest.
    void EnterEditMode();
    void FinishEditing();

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
};

/// The effect that made a compound shape.
class HostEffect {
public:
    HostEffect() = default;
    bool IsNull() const { return !document_; }
    ShapeType Type() const;
    /// Of a drop shadow: the shadow itself, the compound's part that Separate releases. Null otherwise.
    HostShape DropShadow() const;
    /// The compound shape.
    HostShape Shape() const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
};

class HostEffects {
public:
    int Count() const;
    HostEffect Item(int index) const;
    /// The shape's lens; null when the shape is no lens.
    HostShape Lens() const;
    /// Makes the shape a lens, or no lens again. The host paints a lens as the shape's own look.
    void SetLens(bool value);

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
};

class HostSymbol {
public:
    /// Turns the symbol into its plain shapes, in its place; returns them.
    HostShapeRange RevertToObjects();

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId shape_ = 0;
};

}  // namespace ovelin
