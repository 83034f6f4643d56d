#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "drawing/api/state.h"

// The work behind the shape and range handles, on node ids. Boxes and points here are in layer space
// (millimetres from the page centre); the handles convert. Edits must run inside a Change.

namespace ovelin::drawing::api {

/// How far from the page a shape may reach, in millimetres. A published number holds about 3.4e38
/// points; a shape past this could be neither drawn nor written, and its bounds would read as no number.
constexpr double kFarthest = 1e37;

/// Throws HostError unless every value is a finite number within kFarthest.
void requireFinite(std::initializer_list<double> values);

/// Throws HostError unless `id` is a shape that exists.
void checkShape(const DocumentState& document, NodeId id);
void checkPage(const DocumentState& document, NodeId id);
void checkLayer(const DocumentState& document, NodeId id);

std::optional<Box> layerBounds(const DocumentState& document, NodeId id, bool withOutline = false);
std::optional<Box> unitedBounds(const DocumentState& document, const std::vector<NodeId>& ids,
                                bool withOutline = false);
/// Throws HostError for shapes without extent, such as an empty text.
Box requireBounds(const DocumentState& document, const std::vector<NodeId>& ids);
Point referencePoint(const Box& box, ReferencePoint point);
/// What moves `moving` into line with `target`.
Point alignment(const Box& moving, const Box& target, Align align);
/// The page box, in layer space.
Box pageBox(const DocumentState& document, NodeId page);

/// Applies `matrix` (layer space) to a shape. Clip contents that are not locked stay where they are.
void transformShape(DocumentState& document, NodeId id, const Matrix& matrix);
void transformShapes(DocumentState& document, const std::vector<NodeId>& ids, const Matrix& matrix);
/// Throws HostError, before anything moves, when `matrix` would carry the shapes past what a page can hold.
void checkReach(const DocumentState& document, const std::vector<NodeId>& ids, const Matrix& matrix);

/// Back to front, as they are stacked on their page (layer, then place within it).
std::vector<NodeId> stacked(const DocumentState& document, std::vector<NodeId> ids);
/// Drops repeats and shapes within others of the list.
std::vector<NodeId> outermost(const DocumentState& document, const std::vector<NodeId>& ids);

/// A group of the shapes at the front-most one's place; 0 for none. Throws across pages.
NodeId groupShapes(DocumentState& document, const std::vector<NodeId>& ids);
/// Whether a group or compound carries a transparency of its own, which blends its members as one.
bool carriesTransparency(const Shape& shape);
/// Dissolves a group or compound into its parent; returns its members, back to front. One that carries a
/// transparency gives it to its one member where that prints the same, and otherwise stays as it is: the
/// result is then the group alone.
std::vector<NodeId> ungroupShape(DocumentState& document, NodeId group);
std::vector<NodeId> ungroupAll(DocumentState& document, NodeId group);
NodeId duplicateShape(DocumentState& document, NodeId id, Point offset);
void deleteShape(DocumentState& document, NodeId id);
void convertToCurves(DocumentState& document, NodeId id);
/// Moves the shape to the top of `parent`, keeping its place on the page.
void reparent(DocumentState& document, NodeId id, NodeId parent, size_t index);
/// Moves the shapes, in this order, to the end of `parent`'s children, each keeping where it stands on the
/// page, as one move whose cost is that of the lists it changes.
void reparentToEnd(DocumentState& document, const std::vector<NodeId>& ids, NodeId parent);

/// The top-level shapes of a page's ordinary layers, front first.
std::vector<NodeId> pageShapes(const DocumentState& document, NodeId page);
/// Front first.
std::vector<NodeId> childrenFrontFirst(const DocumentState& document, NodeId parent);
/// Whether the shape paints at the point, within `tolerance` millimetres.
bool hitsShape(const DocumentState& document, NodeId id, Point point, double tolerance);

/// The shapes under `roots` (front first) that match, entering groups when `recursive` but never
/// clips. A malformed query throws HostError before anything is looked at.
std::vector<NodeId> findShapes(const DocumentState& document, const std::vector<NodeId>& roots,
                               const std::string& name, ShapeType type, bool recursive,
                               const std::string& query, bool firstOnly = false);
/// For each query, the shapes under `roots` at every depth that have the name and type and match it:
/// first those that a search through groups finds, front first, then those within the clips it passes,
/// clip by clip, and within the clips that those hold. One walk serves all the queries; each shape is
/// looked at once.
std::vector<std::vector<NodeId>> deepFindShapes(const DocumentState& document,
                                                const std::vector<NodeId>& roots, const std::string& name,
                                                ShapeType type, const std::vector<std::string>& queries);

/// Selection.
void select(DocumentState& document, const std::vector<NodeId>& ids, bool replace);

}  // namespace ovelin::drawing::api
