#pragma once

#include "drawing/api/state.h"
#include "drawing/model/document.h"
#include "host/host.h"

namespace ovelin {

/// The drawing behind a document handle, for painting it. Throws HostError once the document is closed.
const drawing::Document& modelOf(const HostDocument& document);

/// How the document's window looks at its page: the state that HostView reads and writes.
drawing::api::ViewState& viewStateOf(const HostDocument& document);
/// The mode the canvas paints in: overprints simulated count as the overprint view.
DisplayMode shownMode(const HostDocument& document);

/// Whether a clip container's contents have been looked into (and so are our own shapes), or are still
/// an imported page as it came.
bool contentsLookedInto(const HostShape& container);

/// Measures a document in millimetres while it lives, whatever unit a tool left it in, and puts that
/// unit back. The window and the driver work in millimetres.
class Millimetres {
public:
    explicit Millimetres(HostDocument document);
    ~Millimetres();
    Millimetres(const Millimetres&) = delete;
    Millimetres& operator=(const Millimetres&) = delete;

private:
    HostDocument document_;
    Unit unit_ = Unit::Millimetre;
};

}  // namespace ovelin
