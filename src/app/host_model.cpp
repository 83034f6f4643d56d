/*
 * These functions go through a host document handle to the drawing state behind it, so that the
 * window can read the model and the view settings directly. The references they return belong to
 * that state, not to the caller.
 */
#include "app/host_model.h"

#include "drawing/api/state.h"

namespace ovelin {

const drawing::Document& modelOf(const HostDocument& document) {
    return drawing::api::stateOf(drawing::api::Access::documentOf(document)).model;
}

drawing::api::ViewState& viewStateOf(const HostDocument& document) {
    return drawing::api::stateOf(drawing::api::Access::documentOf(document)).view;
}

DisplayMode shownMode(const HostDocument& document) {
    const drawing::api::ViewState& view = viewStateOf(document);
    if (view.simulateOverprints || view.mode == DisplayMode::EnhancedOverprint) return DisplayMode::Overprint;
    // A document in Enhanced mode without simulated overprints paints as Normal; Wireframe comes
    // back as it is.
    return view.mode == DisplayMode::Enhanced ? DisplayMode::Normal : view.mode;
}

bool contentsLookedInto(const HostShape& container) {
    // A container without contents counts as looked into, as nothing in it is left to parse.
    const drawing::Document& model = modelOf(container.Document());
    const auto& contents = model.value(drawing::api::Access::id(container)).contents;
    return !contents || contents->isParsed();
}

Millimetres::Millimetres(HostDocument document) : document_(std::move(document)) {
    unit_ = document_.Unit();
    if (unit_ != Unit::Millimetre) document_.SetUnit(Unit::Millimetre);
}

Millimetres::~Millimetres() {
    if (unit_ == Unit::Millimetre) return;
    // An exception that left the destructor would end the program.
    try {
        document_.SetUnit(unit_);
    } catch (const HostError&) {
        // Closed meanwhile: nothing to put back.
    }
}

}  // namespace ovelin
