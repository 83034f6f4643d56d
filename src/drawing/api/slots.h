#pragma once

#include <functional>
#include <memory>

#include "drawing/api/state.h"
#include "drawing/geometry/path.h"

// What colour and curve handles read and write: a part of a shape, or a free value.

namespace ovelin::drawing::api {

class ColourSlot {
public:
    /// A colour that belongs to nobody.
    static std::shared_ptr<ColourSlot> free(Colour colour);
    /// A colour that lives in a document: `read` gives it now, `write` changes its owner (inside a Change).
    static std::shared_ptr<ColourSlot> live(DocumentRef document, std::function<Colour()> read,
                                            std::function<void(const Colour&)> write);

    Colour read() const;
    void write(const Colour& colour);
    /// Of a live colour; null for a free one.
    const DocumentRef& document() const { return document_; }

private:
    DocumentRef document_;
    std::shared_ptr<Colour> value_;
    std::function<Colour()> read_;
    std::function<void(const Colour&)> write_;
};

class CurveSlot {
public:
    static std::shared_ptr<CurveSlot> free(Path path = {});
    /// The path of a shape, in the API's coordinates of its page.
    static std::shared_ptr<CurveSlot> live(DocumentRef document, NodeId shape);

    /// In the API's coordinates (the document's unit, from the page's corner).
    Path read() const;
    /// The path as it is kept, for what does not depend on where its points lie: counts and closed flags.
    /// Valid until the next change; checks as `read` does.
    const Path& stored() const;
    void write(const Path& path);
    const DocumentRef& document() const { return document_; }
    NodeId shape() const { return shape_; }
    /// The selected nodes: subpath and node, 1-based.
    std::vector<std::pair<int, int>>& selection();

private:
    DocumentRef document_;
    NodeId shape_ = 0;
    std::shared_ptr<Path> value_;
    std::vector<std::pair<int, int>> selection_;
};

/// The shapes that a write to `id` reaches: the selection's or a group's members, down to the shapes
/// that paint; a plain shape itself. Throws HostError for a dead shape.
std::vector<NodeId> paintingShapes(DocumentState& document, HostId id);
/// The same for the transparency, where a group that carries one of its own is one shape: its own
/// transparency, not its members', is what the handle reads and writes.
std::vector<NodeId> transparencyShapes(DocumentState& document, HostId id);
/// The shapes that a handle stands for: the selected ones or the one shape. Throws for a dead shape.
std::vector<NodeId> handleTargets(DocumentState& document, HostId id);

}  // namespace ovelin::drawing::api
