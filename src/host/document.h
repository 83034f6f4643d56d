#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/geometry.h"
#include "host/handles.h"
#include "host/kinds.h"
#include "host/shape.h"

// Documents, their pages and layers.
//
// A page has one special guides layer, which Layers().Count() includes, and starts with one ordinary
// layer, "图层 1". Every page has its own active layer. The master page's layers show on every page;
// its guides layer takes every guide. Pages without a size of their own follow the master's.

namespace ovelin {

/// A point or an area that the person marked (HostDocument::WaitUserClick, WaitUserArea), in the API's
/// coordinates of the active page.
struct HostPick {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

class HostLayer {
public:
    HostLayer() = default;
    bool IsNull() const { return !document_; }
    bool Exists() const;
    bool operator==(const HostLayer& other) const { return document_ == other.document_ && id_ == other.id_; }

    HostId Id() const;
    std::string Name() const;
    void SetName(const std::string& name);
    HostPage Page() const;
    /// Whether it is the guides or the desktop layer. Special layers cannot be deleted or renamed.
    bool IsSpecial() const;
    /// Whether it belongs to the master page, and so shows on every page.
    bool Master() const;
    bool Visible() const;
    void SetVisible(bool value);
    bool Printable() const;
    void SetPrintable(bool value);
    bool Editable() const;
    void SetEditable(bool value);
    /// Makes it its page's active layer, which new shapes go to.
    void Activate();
    /// Removes the layer and its shapes. A special layer, or a page's last ordinary one, throws HostError.
    void Delete();
    /// Puts this layer directly above `other`, which must be on the same page or on the master page.
    void MoveAbove(const HostLayer& other);
    void MoveBelow(const HostLayer& other);
    /// Its shapes, front first.
    HostShapes Shapes() const;
    HostShape FindShape(const std::string& name = "", ShapeType type = ShapeType::Any, HostId id = 0,
                        bool recursive = true) const;
    HostShapeRange FindShapes(const std::string& name = "", ShapeType type = ShapeType::Any,
                              bool recursive = true, const std::string& query = "") const;

    // New shapes go on top of this layer (or, while a clip is being edited on it, into that clip). They
    // are not selected. Coordinates are the API's; a size below 0, or a coordinate past 1e37 mm, throws
    // HostError.
    /// From corner (x1, y1) to corner (x2, y2), either way round; radii in document units, clockwise from
    /// the top-left corner.
    HostShape CreateRectangle(double x1, double y1, double x2, double y2, double radiusTopLeft = 0,
                              double radiusTopRight = 0, double radiusBottomRight = 0,
                              double radiusBottomLeft = 0);
    /// From its lower-left corner and size.
    HostShape CreateRectangle2(double x, double y, double width, double height);
    /// Within the box between the corners.
    HostShape CreateEllipse(double x1, double y1, double x2, double y2);
    /// Around the centre, with the radii.
    HostShape CreateEllipse2(double centreX, double centreY, double radiusX, double radiusY);
    HostShape CreateLineSegment(double x1, double y1, double x2, double y2);
    /// A curve of a free or live HostCurve's paths.
    HostShape CreateCurve(const HostCurve& curve);
    /// A regular polygon with that many corners (3 or more) within the box.
    HostShape CreatePolygon(double x1, double y1, double x2, double y2, int corners);
    /// Black text whose first baseline starts at (x, y); `size` in points. The font keeps its name when it
    /// is not installed and draws with a fallback.
    HostShape CreateArtisticText(double x, double y, const std::string& text, double size = 12,
                                 const std::string& font = "Arial",
                                 TextAlignment alignment = TextAlignment::None);
    /// Text flowing in the box between the corners.
    HostShape CreateParagraphText(double x1, double y1, double x2, double y2, const std::string& text,
                                  double size = 12, const std::string& font = "Arial",
                                  TextAlignment alignment = TextAlignment::None);
    /// A guide through (x, y) at the angle; it lands on the master page's guides layer, whatever layer
    /// it was asked of.
    HostShape CreateGuide(double x, double y, double angle);
    HostShape CreateGuideThroughPoints(double x1, double y1, double x2, double y2);

    /// Puts what the clipboard holds on top of this layer, at the places it was copied from, and
    /// selects it. Returns the pasted shapes. Throws HostError when the clipboard is empty.
    HostShapeRange Paste();
    /// Reads a file (drawing/formats and drawing/pdf) and returns the filter that places it: nothing is
    /// in the document before HostImportFilter::Finish.
    HostImportFilter Import(const std::string& path, FileFormat format = FileFormat::Auto);
    HostImportFilter Import(const std::string& path, FileFormat format, const HostImportOptions& options);
    /// Import and Finish in one. Selects and returns what was placed.
    HostShapeRange ImportFile(const std::string& path, FileFormat format = FileFormat::Auto);
    HostShapeRange ImportFile(const std::string& path, FileFormat format, const HostImportOptions& options);

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId id_ = 0;
};

/// A page's layers, bottom first, the guides layer among them.
class HostLayers {
public:
    int Count() const;
    /// 1-based, bottom first. Throws HostError outside 1..Count().
    HostLayer Item(int index) const;
    /// By exact name. Throws HostError when there is none.
    HostLayer Item(const std::string& name) const;
    /// By exact name; null when there is none.
    HostLayer Find(const std::string& name) const;
    std::vector<HostLayer> Items() const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId page_ = 0;
    bool withMaster_ = false;
};

class HostPage {
public:
    HostPage() = default;
    bool IsNull() const { return !document_; }
    bool Exists() const;
    bool operator==(const HostPage& other) const { return document_ == other.document_ && id_ == other.id_; }

    HostId Id() const;
    HostDocument Document() const;
    /// 1 for the first page; 0 for the master page.
    int Index() const;
    bool IsMaster() const;
    std::string Name() const;
    void SetName(const std::string& name);

    double Width() const;
    double Height() const;
    /// Gives the page a size of its own; on the master page, to every page without one. Shapes keep
    /// their place against the page centre. Throws HostError for a size of 0 or less.
    void SetSize(double width, double height);
    /// Back to the master's size; on the master page, every page loses a size of its own.
    void Reset();
    /// The page's own box: (0, 0, Width, Height) less the document's origin shift.
    Box GetBoundingBox() const;
    double LeftX() const;
    double BottomY() const;
    double RightX() const;
    double TopY() const;

    /// Makes it the active page and clears the selection.
    void Activate();
    /// To 1-based `position` among the pages. Throws HostError outside 1..count and for the master.
    void MoveTo(int position);
    /// Throws HostError for the only page and for the master.
    void Delete();

    /// Its own layers, bottom first, the guides layer included.
    HostLayers Layers() const;
    /// Its own and the master page's layers, in the order they show.
    HostLayers AllLayers() const;
    HostLayer ActiveLayer() const;
    HostLayer GuidesLayer() const;
    HostLayer DesktopLayer() const;
    /// A new ordinary layer on top, made the active one.
    HostLayer CreateLayer(const std::string& name);

    /// The top-level shapes of its ordinary layers, front first.
    HostShapes Shapes() const;
    HostShape FindShape(const std::string& name = "", ShapeType type = ShapeType::Any, HostId id = 0,
                        bool recursive = true) const;
    HostShapeRange FindShapes(const std::string& name = "", ShapeType type = ShapeType::Any,
                              bool recursive = true, const std::string& query = "") const;
    /// For each query, the shapes at every depth that have the name and type and match it: what
    /// `FindShapes` finds, then what the clips it passes hold, clip by clip, and the clips within those.
    /// One walk over the page serves all the queries. A malformed query throws before anything is read.
    std::vector<HostShapeRange> DeepFindShapes(const std::vector<std::string>& queries,
                                               const std::string& name = "",
                                               ShapeType type = ShapeType::Any) const;
    /// Only reads. The top-level shapes whose painted area holds the point, within `tolerance`, back
    /// first; deep looks into groups and clips. The last one is the one a click picks.
    HostShapeRange ShapesAtPoint(double x, double y, bool deep = false, double tolerance = 0) const;
    /// The front-most such shape, null when none.
    HostShape ShapeAtPoint(double x, double y, bool deep = false, double tolerance = 0) const;
    /// Only reads. The shapes within the box, or touching it, back first.
    HostShapeRange ShapesInRectangle(double x, double y, double width, double height, bool touching = false,
                                     bool deep = false) const;
    /// Unlocks every shape on this page's own layers; on the master page, only the master's own.
    void UnlockAllShapes();
    /// Selects all shapes of its editable ordinary layers, bottom-most first.
    HostShapeRange SelectAll();

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    HostId id_ = 0;
};

class HostPages {
public:
    /// The pages, the master not counted.
    int Count() const;
    /// 1-based. Throws HostError outside 1..Count().
    HostPage Item(int index) const;
    HostPage First() const;
    HostPage Last() const;
    std::vector<HostPage> Items() const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
};

/// One document: its pages, selection, undo history and settings. Closing it kills its handles.
class HostDocument {
public:
    HostDocument() = default;
    bool IsNull() const { return !document_; }
    bool operator==(const HostDocument& other) const { return document_ == other.document_; }

    /// Its position among the open documents, 1-based.
    int Index() const;
    /// Makes it the active document.
    void Activate();
    /// Closes it without asking. Its handles throw from then on.
    void Close();
    /// The file name with its extension ("job.ovl"), "未命名-1.ovl" and the like before it was saved.
    std::string FileName() const;
    /// The folder with a closing "/" ; empty before it was saved.
    std::string FilePath() const;
    std::string FullFileName() const;
    /// Whether it changed since it was opened or saved.
    bool Dirty() const;
    /// Writes the document as .ovl (drawing/formats), beside the target and renamed into place.
    void Save();
    void SaveAs(const std::string& path);

    /// The unit of every length given to or by this document's handles. Setting it is no undo step.
    ovelin::Unit Unit() const;
    void SetUnit(ovelin::Unit unit);
    /// Where the API's origin lies from a page's lower-left corner, in the document's unit; 0 there.
    double OriginX() const;
    double OriginY() const;
    void SetOriginX(double x);
    void SetOriginY(double y);
    /// The same origin, as the drawing knows it: counted from the active page's centre, in the
    /// document's unit. It reads -Width/2, -Height/2 while the origin is on the lower-left corner;
    /// setting it so puts it back there, and any other value shifts every coordinate by the difference.
    double DrawingOriginX() const;
    double DrawingOriginY() const;
    void SetDrawingOriginX(double x);
    void SetDrawingOriginY(double y);
    /// What shape positions refer to. Starts as TopLeft; a tool that changes it puts it back.
    ovelin::ReferencePoint ReferencePoint() const;
    void SetReferencePoint(ovelin::ReferencePoint point);

    HostPages Pages() const;
    HostPage MasterPage() const;
    HostPage ActivePage() const;
    HostLayer ActiveLayer() const;
    /// The shape last added to the selection; null when none.
    HostShape ActiveShape() const;
    /// Inserts `count` pages before or after the page at 1-based `index` (0 with !before: at the end),
    /// of the given size (0: the master's). Activates the first new page and returns it.
    HostPage InsertPages(int count, bool before, int index, double width = 0, double height = 0);
    /// Inserts `count` pages at 1-based position `index`; `before` as above.
    HostPage InsertPagesAt(int index, bool before, int count);
    /// Adds pages at the end.
    HostPage AddPages(int count);
    /// Deletes `count` pages from 1-based `first`. Throws HostError when that would leave no page.
    void DeletePages(int first, int count = 1);
    /// Deletes these pages at once, at the cost of one pass over the pages however many they are. Throws
    /// HostError when that would leave no page.
    void DeletePages(const std::vector<HostPage>& pages);
    /// Reads the shapes of these pages that come from imported files and are not read yet on threads of
    /// their own, in this order, while a tool walks through all of them. Nothing changes that shows. The
    /// reading ahead ends, once the pages begun are read, when the returned object goes.
    [[nodiscard]] std::shared_ptr<const void> ReadPagesAhead(const std::vector<HostPage>& pages) const;
    /// A look taken at a page on the thread that read it: the page's shapes as `look` saw them, in a copy
    /// that only that one call reaches. It is called with the page's place in `pages` and the copy's
    /// top-level shapes, front first, for each page still as it was imported (its one shape an imported
    /// page that nothing has looked into), on threads of their own and at the same time for different
    /// pages. Its handles reach only the copy: `look` may read anything through them, and changes nothing
    /// that counts. What it returns, or that it threw, is taken with TakePageLook.
    using PageLook = std::function<std::shared_ptr<void>(size_t place, const HostShapeRange& shapes)>;
    /// Reads ahead as above, with `look` taken at each page that is as it was imported.
    [[nodiscard]] std::shared_ptr<const void> ReadPagesAhead(const std::vector<HostPage>& pages,
                                                             PageLook look) const;
    /// What the look at `page` gave, and the ids of the document that the copy's ids stand for.
    struct PageLookResult {
        /// Null when no look was taken at the page (it was not as imported, or its look threw): the
        /// caller looks at the page itself.
        std::shared_ptr<void> result;
        /// The document's id of a shape by the copy's id of it.
        std::function<HostId(HostId)> id;
    };
    /// Waits for the look at `page`, of the reading `reading` that ReadPagesAhead with a look returned.
    /// Once a result is taken, the page's shapes have their ids, as if the page had been looked into here
    /// and let go (ReleasePage): the next look reads it again and finds them. Take the pages in the order
    /// given, on the document's own thread.
    PageLookResult TakePageLook(const std::shared_ptr<const void>& reading, const HostPage& page) const;
    /// Lets go of what was read of the page's shapes that come from imported files, where no change has
    /// reached them (not even one undone), so that a tool that only looks holds a few pages at a time. They
    /// are read again the next time anything looks, with the same ids: handles, selections and ids kept
    /// elsewhere stay good, and nothing changes that shows. Hold no reference into a page's values across it.
    void ReleasePage(const HostPage& page) const;

    // Selection: in order of selecting. Activating another page clears it.
    /// A shape that stands for all that is selected (see HostShape).
    HostShape SelectionShape() const;
    HostShapeRange SelectionRange() const;
    void ClearSelection();
    /// Adds the shapes, after those selected before.
    void SelectShapes(const std::vector<HostShape>& shapes);
    void SelectShapes(const HostShapeRange& shapes);
    /// Replaces the selection by the union of the ranges.
    void SelectRanges(const std::vector<HostShapeRange>& ranges);

    // Undo. A command group is one step over shapes, layers, pages and sizes. Groups nest: only the
    // outermost makes a step; one that changed nothing leaves none. Every call outside a group is a
    // step of its own.
    void BeginCommandGroup(const std::string& name = "");
    /// Closes the innermost group. An end without a begin is ignored.
    void EndCommandGroup();
    /// Takes back everything since the innermost open group began, and closes it.
    void RollbackCommandGroup();
    bool InCommandGroup() const;
    /// Takes back `levels` steps (closing any open groups first). Stops at the oldest step.
    void Undo(int levels = 1);
    void Redo(int levels = 1);
    bool CanUndo() const;
    bool CanRedo() const;
    /// The name of the step that Undo would take back; empty when none or when it was made without a name.
    std::string UndoName() const;
    /// The name of the step that Redo would make again; empty likewise.
    std::string RedoName() const;
    /// How many steps Undo can take back: a run of commands that took N more steps gives the document
    /// back after N undos.
    int UndoCount() const;
    /// Changes made until the matching EndUnrecorded (they nest) stay out of the history: no step holds
    /// them, and Undo and Redo neither take them back nor make them again. For a tool's own scratch work
    /// that it takes away itself: an overlay of its own, or a name and flags it gives shapes for a while.
    /// While a shape's name or flags differ from what they were before such a change, every step keeps
    /// the shape as it was without it, so no Undo brings the change back once the tool has taken it off.
    /// A failing call still changes nothing.
    void BeginUnrecorded();
    void EndUnrecorded();

    // Batch state: nothing but flags that tools save and restore. Unmatched restores are ignored.
    /// Saves the batch flag and the selection, to be put back by BatchRestoreState. The active page is
    /// not part of it: a command that goes to another page leaves that page active.
    void BatchSaveState();
    void BatchRestoreState();
    bool BatchFlag() const;
    void SetBatchFlag(bool value);

    // Clips being edited (HostPowerClip::EnterEditMode).
    bool IsEditing() const;
    /// The clip being edited, innermost first; null when none.
    HostPowerClip ActivePowerClip() const;

    /// A free curve, not in any shape, to build paths and give to HostLayer::CreateCurve or
    /// HostCurve::CopyAssign.
    HostCurve CreateCurve() const;

    /// Waits for the person to click on the active page (platform/prompts.h). None when cancelled.
    std::optional<HostPick> WaitUserClick(const std::string& hint = "");
    std::optional<HostPick> WaitUserArea(const std::string& hint = "");

    // Output, supplied by drawing/pdf (PublishToPdf) and drawing/formats and drawing/render (Export).
    /// Writes the document's pages (or the pages PdfSettings names) as PDF, with its PDF settings.
    void PublishToPdf(const std::string& path);
    HostPdfSettings PdfSettings() const;
    HostPrintSettings PrintSettings() const;
    /// Prepares the export of the range; HostExportFilter::Finish writes the file.
    HostExportFilter Export(const std::string& path, FileFormat format, ExportRange range,
                            const HostExportOptions& options);
    /// Export and Finish in one.
    void ExportWithOptions(const std::string& path, FileFormat format, ExportRange range,
                           const HostExportOptions& options);

    /// The window that shows this document; null when it has none.
    HostWindow ActiveWindow() const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
};

class HostDocuments {
public:
    int Count() const;
    /// 1-based, in order of opening. Throws HostError outside 1..Count().
    HostDocument Item(int index) const;

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::ApplicationState> application_;
};

}  // namespace ovelin
