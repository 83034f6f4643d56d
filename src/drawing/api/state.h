#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "drawing/model/document.h"
#include "host/host.h"
#include "platform/files.h"

// The state behind the host handles: the open documents with what the API keeps beside each model (the
// selection, active pages and layers, views, print settings), and the application's own (version, batch
// switches, progress, clipboard). The window (src/app) reads it and observes its changes.

namespace ovelin::drawing::api {

/// Stands for the selection in a HostShape's id.
inline constexpr HostId kSelectionShape = -1;

class DocumentState;

struct Palette {
    std::string name;
    std::vector<std::pair<std::string, Colour>> colours;
};

/// What the status bar shows of a long command.
struct Progress {
    bool shown = false;
    std::string text;
    int percent = 0;
    bool canAbort = false;
    bool aborted = false;  ///< Set by the window's cancel button.
};

class ApplicationState : public std::enable_shared_from_this<ApplicationState> {
public:
    /// The one of the process.
    static const std::shared_ptr<ApplicationState>& instance();

    std::vector<std::shared_ptr<DocumentState>> documents;  ///< In order of opening.
    std::shared_ptr<DocumentState> active;
    int version = 17;
    bool speedMode = false;
    bool eventsOn = true;
    int batchDepth = 0;
    Progress progress;
    /// What was copied, in the space of the page it came from (millimetres from its centre).
    std::vector<Shape> clipboard;
    std::uintptr_t windowHandle = 0;
    WindowState windowState = WindowState::Normal;
    std::vector<std::string> macroProjects;
    std::vector<Palette> palettes;
    int untitled = 0;

    /// Grows with everything that a window shows; observers are called after each change.
    std::uint64_t changes = 0;
    std::vector<std::function<void()>> observers;
    void notify();

    /// A new document made active, named "未命名-N.ovl" when `fileName` is empty.
    std::shared_ptr<DocumentState> open(Drawing drawing, std::string fileName = "", std::string folder = "");
    /// Closes without asking; its handles throw from then on.
    void close(const std::shared_ptr<DocumentState>& document);
    /// Throws HostError when `path` leads to the file that an open document was read from, however the
    /// path is spelt: those files are the customer's and are never written. `ownFile` lets an .ovl be
    /// saved over itself, as the document it holds is that one's.
    void refuseSourceFile(const std::string& path, const DocumentState* ownFile = nullptr) const;
    /// Closes every document and restores the defaults; for tests.
    void reset();
};

/// A document window's view of its page.
struct ViewState {
    enum class Request { None, FitPage, ZoomSelection, ShowSelection };
    DisplayMode mode = DisplayMode::Normal;
    bool simulateOverprints = false;
    double zoom = 0;
    Request request = Request::None;  ///< What the window should do next; it clears this.
    std::uint64_t requests = 0;       ///< Grows with every request, redraw included.
};

struct BatchState {
    bool flag = false;
    std::vector<NodeId> selection;
};

class DocumentState {
public:
    DocumentState(std::weak_ptr<ApplicationState> application, Drawing drawing);

    std::weak_ptr<ApplicationState> application;
    Document model;
    bool closed = false;
    std::string fileName;  ///< With its extension.
    std::string folder;    ///< With a closing "/"; empty until saved.
    std::string source;    ///< The file it was read from, absolute; empty for a new document.
    std::uint64_t savedRevision = 0;

    NodeId activePage = 0;
    std::unordered_map<NodeId, NodeId> activeLayers;  ///< By page.
    std::vector<NodeId> selection;                    ///< In order of selecting.
    ReferencePoint reference = ReferencePoint::TopLeft;
    bool batchFlag = false;
    std::vector<BatchState> savedBatches;
    std::vector<NodeId> editing;  ///< Clip containers being edited, outermost first.
    /// Rotation centres set by hand, in layer space, with the model revision at which they were set.
    std::unordered_map<NodeId, std::pair<Point, std::uint64_t>> rotationCentres;
    /// Selected nodes of curves: subpath and node, 1-based.
    std::unordered_map<NodeId, std::vector<std::pair<int, int>>> nodeSelection;
    ViewState view;
    PrintRange printRange = PrintRange::Document;
    bool separations = false;
    std::map<std::string, bool> disabledPlates;

    /// Throws HostError once the document is closed.
    void check() const;
    std::shared_ptr<ApplicationState> app() const;

    // Units and space. API values are in the document's unit, from the lower-left corner of a page
    // shifted by the origin; the model's are millimetres from the page centre.
    double unitFactor() const;  ///< Millimetres to one unit.
    double toMm(double length) const { return length * unitFactor(); }
    /// Millimetres to the unit, rounded to 1e-9 of it so that whole values come out whole.
    double fromMm(double length) const;
    Point toLayer(NodeId page, Point api) const;
    Point fromLayer(NodeId page, Point layer) const;
    Box fromLayer(NodeId page, const Box& layer) const;
    /// The same as a matrix, for paths.
    Matrix apiToLayer(NodeId page) const;
    /// The page that a shape's coordinates count from: its own, or the active one for the desktop and
    /// the master page's layers.
    NodeId pageFor(NodeId node) const;

    // Selection and activity.
    /// The selected shapes that still exist, in order.
    std::vector<NodeId> selected();
    NodeId activeLayer(NodeId page);
    /// Where new shapes go on `layer`: into the clip being edited when it lies on that layer.
    NodeId targetParent(NodeId layer) const;
    void touch();  ///< After a change: tells the windows.
};

/// One host call's changes as one step (or part of the open command group). When the call throws, what
/// it did is rolled back, so a failing call changes nothing.
class Change {
public:
    explicit Change(DocumentState& document, const std::string& name = "");
    ~Change();
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

private:
    DocumentState& document_;
    int exceptions_;
};

/// Reaches into the handles: the only place that knows their members.
struct Access {
    static HostDocument document(const DocumentRef& state) {
        HostDocument result;
        result.document_ = state;
        return result;
    }
    static HostPage page(const DocumentRef& state, NodeId id) {
        HostPage result;
        result.document_ = state;
        result.id_ = id;
        return result;
    }
    static HostLayer layer(const DocumentRef& state, NodeId id) {
        HostLayer result;
        result.document_ = state;
        result.id_ = id;
        return result;
    }
    static HostShape shape(const DocumentRef& state, NodeId id) {
        HostShape result;
        result.document_ = state;
        result.id_ = id;
        return result;
    }
    static HostShapeRange range(const DocumentRef& state, std::vector<NodeId> ids) {
        HostShapeRange result;
        result.document_ = state;
        result.ids_ = std::move(ids);
        return result;
    }
    static HostColor colour(std::shared_ptr<ColourSlot> slot) { return HostColor(std::move(slot)); }
    static const std::shared_ptr<ColourSlot>& slot(const HostColor& colour) { return colour.slot_; }
    static HostCurve curve(std::shared_ptr<CurveSlot> slot) { return HostCurve(std::move(slot)); }
    static const std::shared_ptr<CurveSlot>& slot(const HostCurve& curve) { return curve.slot_; }

    template <typename Handle>
    static Handle ofApplication(std::shared_ptr<ApplicationState> application) {
        Handle handle;
        handle.application_ = std::move(application);
        return handle;
    }
    template <typename Handle>
    static const std::shared_ptr<ApplicationState>& applicationOf(const Handle& handle) {
        return handle.application_;
    }
    /// Handles of a part of one shape: fills, outlines, texts, bitmaps...
    template <typename Handle>
    static Handle ofShape(const DocumentRef& state, NodeId id) {
        Handle handle;
        handle.document_ = state;
        handle.shape_ = id;
        return handle;
    }
    template <typename Handle>
    static NodeId shapeOf(const Handle& handle) {
        return handle.shape_;
    }
    template <typename Handle>
    static Handle ofDocument(const DocumentRef& state) {
        Handle handle;
        handle.document_ = state;
        return handle;
    }
    /// Parts of fountains and patterns: of the fill or of the transparency, and which stop.
    template <typename Handle>
    static Handle ofFountain(const DocumentRef& state, NodeId id, bool ofTransparency) {
        Handle handle = ofShape<Handle>(state, id);
        handle.ofTransparency_ = ofTransparency;
        return handle;
    }
    template <typename Handle>
    static bool ofTransparency(const Handle& handle) {
        return handle.ofTransparency_;
    }
    template <typename Handle>
    static Handle indexed(Handle handle, int index) {
        handle.index_ = index;
        return handle;
    }
    template <typename Handle>
    static int indexOf(const Handle& handle) {
        return handle.index_;
    }

    static HostShapes shapes(const DocumentRef& state, int owner, NodeId id, std::vector<NodeId> ids = {}) {
        HostShapes result;
        result.document_ = state;
        result.owner_ = static_cast<HostShapes::Owner>(owner);
        result.ownerId_ = id;
        result.ids_ = std::move(ids);
        return result;
    }
    static HostLayers layers(const DocumentRef& state, NodeId page, bool withMaster) {
        HostLayers result;
        result.document_ = state;
        result.page_ = page;
        result.withMaster_ = withMaster;
        return result;
    }

    /// Curves and their parts.
    template <typename Handle>
    static Handle curvePart(std::shared_ptr<CurveSlot> slot, int subPath = 0, int part = 0) {
        Handle handle;
        handle.curve_ = std::move(slot);
        if constexpr (requires { handle.subPath_; }) handle.subPath_ = subPath;
        if constexpr (requires { handle.part_; }) handle.part_ = part;
        return handle;
    }
    static std::vector<HostCrossPoint>& points(HostCrossPoints& points) { return points.points_; }

    static std::vector<int>& starts(HostTextRanges& ranges) { return ranges.starts_; }
    static std::pair<int&, int&> span(HostTextRange& range) { return {range.start_, range.end_}; }

    static std::string& name(HostMacroProject& project) { return project.name_; }
    static std::string& name(HostSeparationPlate& plate) { return plate.name_; }
    static std::shared_ptr<ImportJob>& job(HostImportFilter& filter) { return filter.job_; }
    static std::shared_ptr<ExportJob>& job(HostExportFilter& filter) { return filter.job_; }

    // The members of the handles, for their definitions.
    template <typename Handle>
    static const DocumentRef& documentOf(const Handle& handle) {
        return handle.document_;
    }
    static NodeId id(const HostShape& shape) { return shape.id_; }
    static NodeId id(const HostPage& page) { return page.id_; }
    static NodeId id(const HostLayer& layer) { return layer.id_; }
    static const std::vector<NodeId>& ids(const HostShapeRange& range) { return range.ids_; }
    static const std::shared_ptr<CurveSlot>& slot(const HostNode& node) { return node.curve_; }
};

/// A live handle's document, checked: throws HostError for a null handle or a closed document.
DocumentState& stateOf(const DocumentRef& document);

/// "内存不足" for an exception of memory, otherwise a plain reason in place of its message.
std::string fileFailureReason(const std::exception& error);

/// Runs `body`, which reads or writes the file at `path`, and lets only HostError out: a FileError as its
/// own message, running out of memory as "内存不足" and anything else as a plain reason, each after `verb`
/// ("无法打开") and the file's name. Nothing that reads or writes a file takes the program down.
template <class Body>
auto onFile(const char* verb, const std::string& path, Body&& body) -> decltype(body()) {
    try {
        return body();
    } catch (const HostError&) {
        throw;
    } catch (const FileError& error) {
        throw HostError(error.what());
    } catch (const std::exception& error) {
        throw HostError(std::string(verb) + "“" + path + "”：" + fileFailureReason(error));
    }
}

}  // namespace ovelin::drawing::api
