/*
 * Shows one document's active page and turns mouse, wheel and key input into selecting, drawing,
 * moving, zooming and panning. zoom_ and offset_ hold the view, and painting and hit testing both
 * convert through them with toWidget and toPage. A press chooses a drag_ mode, moves update
 * dragAt_ and dragged_, and the release hands over to finishDrag, whose changes to the document go
 * through runEdit. The page picture comes as tiles from raster_, which calls for another paint
 * when tiles are done. pick() borrows the same mouse handlers inside a nested event loop.
 */
#include "app/canvas.h"

#include "app/host_model.h"
#include "app/main_window.h"
#include "drawing/api/state.h"
#include "platform/failure.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPainter>
#include <QWindow>
#include <QtEvents>
#include <cmath>

namespace ovelin {
namespace {

// Pixels per millimetre, the unit of zoom_. At 0.05 a sheet 1000 mm wide takes 50 pixels; at 200
// one millimetre does.
constexpr double kMinZoom = 0.05;
constexpr double kMaxZoom = 200;
constexpr double kHandle = 6;      ///< Side of a selection handle, in pixels.
constexpr double kClickSlack = 3;  ///< How far the mouse may move and still click, in pixels.
constexpr double kNudge = 1;       ///< Millimetres an arrow key moves the selection; ten with Shift.

const QColor kDesk(0xB8, 0xBC, 0xC4);
const QColor kSelection(0x1E, 0x5A, 0xD6);
const QColor kGuide(0x2A, 0x8C, 0xFF);

// A tool may close the document while its canvas still lives, so the handlers ask here before they
// work on document_. The host counts documents from 1.
bool isOpen(const HostDocument& document) {
    const HostDocuments documents = HostApplication().Documents();
    for (int i = 1; i <= documents.Count(); ++i)
        if (documents.Item(i) == document) return true;
    return false;
}

}  // namespace

Canvas::Canvas(HostDocument document, QWidget* parent) : QWidget(parent), document_(std::move(document)) {
    setFocusPolicy(Qt::StrongFocus);
    // Moves then arrive with no button down too, which mouseMoveEvent needs to report the position
    // all the time.
    setMouseTracking(true);
    // Qt then paints no background of its own, which works because paintEvent covers the whole
    // widget with shown_.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    // The page is rendered off the window's thread: whatever it asks of the renderer, the window goes on.
    raster_.renderAside([this] {
        // The queued call runs in the canvas's own thread, the one that may paint widgets, and Qt
        // drops it if the canvas is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (raster_.hasDone()) update();  // unless a paint took them in meanwhile
            },
            Qt::QueuedConnection);
    });
}

bool Canvas::rendering() const { return raster_.busy(); }

// Blocks the caller until the tiles for the present view are done and painted. The tiles are asked
// for first, directly or by a paint; if the raster then has nothing under way one paint is enough,
// otherwise it waits and paints afterwards.
void Canvas::waitUntilRendered() {
    // A canvas out of sight paints only when grabbed.
    const auto paint = [this] {
        const QWindow* shown = window()->windowHandle();
        shown && shown->isExposed() ? repaint() : void(grab());
    };
    // Where the view stands as it did, the renderer is only asked for the tiles, which it renders aside;
    // the picture is painted once, when they are done.
    bool asked = false;
    if (isOpen(document_) && zoom_ > 0) {
        try {
            const Millimetres unit(document_);
            const HostPage active = page();
            // The same test as in paintView: when the page or its size has changed, the next paint
            // fits it anew, and tiles asked for now would have the wrong zoom.
            if (fitted_ == std::make_tuple(active.Id(), active.Width(), active.Height())) {
                tilesInView();
                asked = true;
            }
        } catch (const HostError&) {
        }
    }
    // A paint does both steps, fitting the page and asking for its tiles.
    if (!asked) paint();
    if (!rendering()) {
        if (asked) paint();
        return;
    }
    raster_.waitForAside();
    paint();
}

void Canvas::setTool(CanvasTool tool) {
    tool_ = tool;
    setCursor(tool == CanvasTool::Select || tool == CanvasTool::Nodes ? Qt::ArrowCursor : Qt::CrossCursor);
    update();
}

HostPage Canvas::page() const { return document_.ActivePage(); }

namespace {

/// The member of the clip that holds `shape`, at the top of the clip's own contents; null when the
/// shape does not lie in that clip.
HostShape clipMember(HostShape shape, const HostShape& container) {
    // A shape inside a further clip nested in this one has that inner clip as its parent and is
    // turned down here.
    if (shape.ParentPowerClip() != container) return {};
    // Climbs to the outermost group still inside the clip: a line in group B in group A gives A.
    for (HostShape group = shape.ParentGroup(); !group.IsNull() && group.ParentPowerClip() == container;
         group = group.ParentGroup())
        shape = group;
    return shape;
}

}  // namespace

// While a clip is open for editing only its own members can be hit. zoom_ must be above zero, as
// the tolerance divides by it: 3 pixels at 6 pixels per millimetre are 0.5 mm.
HostShape Canvas::hitAt(QPointF at) const {
    const QPointF p = toPage(at);
    const double tolerance = kClickSlack / zoom_;
    const HostPowerClip editing = document_.ActivePowerClip();
    if (editing.IsNull()) return page().ShapeAtPoint(p.x(), p.y(), false, tolerance);
    const HostShape container = editing.Container();
    const HostShapeRange hits = page().ShapesAtPoint(p.x(), p.y(), true, tolerance);
    // Hits are tried from the last to the first, and one outside the clip is passed over rather
    // than ending the search.
    for (int i = hits.Count(); i >= 1; --i)
        if (HostShape member = clipMember(hits.Item(i), container); !member.IsNull()) return member;
    return {};
}

HostShapeRange Canvas::shapesWithin(const Box& box) const {
    const HostPowerClip editing = document_.ActivePowerClip();
    if (editing.IsNull()) return page().ShapesInRectangle(box.x, box.y, box.width, box.height);
    // The clip's own contents that lie wholly within the box, bottom-most first.
    const HostShapes contents = editing.Shapes();
    HostShapeRange members;
    for (int i = contents.Count(); i >= 1; --i)
        if (box.contains(contents.Item(i).GetBoundingBox())) members.Add(contents.Item(i));
    return members;
}

QRectF Canvas::pageRect() const {
    const HostPage active = page();
    return toWidget(Box{active.LeftX(), active.BottomY(), active.Width(), active.Height()});
}

// The inverse of toWidget. Widget y grows downwards and page y upwards, hence the swapped terms.
// With offset_ (100, 500), zoom_ 2 and the origin at 0, widget (300, 100) is the page point (100,
// 200). zoom_ must not be 0.
QPointF Canvas::toPage(QPointF widget) const {
    const double originX = document_.OriginX(), originY = document_.OriginY();
    return {(widget.x() - offset_.x()) / zoom_ - originX, (offset_.y() - widget.y()) / zoom_ - originY};
}

// offset_ is the widget position where page coordinates plus the document's origin come to zero,
// so panning needs to change nothing else.
QPointF Canvas::toWidget(Point p) const {
    const double originX = document_.OriginX(), originY = document_.OriginY();
    return {offset_.x() + (p.x + originX) * zoom_, offset_.y() - (p.y + originY) * zoom_};
}

// A box's y is its lower edge, so the widget's top left corner comes from box.top().
QRectF Canvas::toWidget(const Box& box) const {
    return QRectF(toWidget(Point{box.x, box.top()}), toWidget(Point{box.right(), box.y})).normalized();
}

// Zooms about `anchor`, or about the middle of the widget when there is none. The clamped value is
// what is stored in the document's view state and announced, so listeners see the zoom really in
// use.
void Canvas::setZoom(double pixelsPerMillimetre, std::optional<QPointF> anchor) {
    const double zoom = std::clamp(pixelsPerMillimetre, kMinZoom, kMaxZoom);
    const QPointF at = anchor.value_or(QPointF(width() / 2.0, height() / 2.0));
    // zoom_ must still hold the old value here. Anchor x 300, offset 100 and zoom 2 to 4 give 300
    // + (100 - 300) * 2 = -100, and page x 100 stays under pixel 300. At zoom 0 there is no view
    // to keep and the division is skipped.
    if (zoom_ > 0) {
        // The page point under the anchor stays under it.
        offset_ = at + (offset_ - at) * (zoom / zoom_);
    }
    zoom_ = zoom;
    viewStateOf(document_).zoom = zoom_;
    emit zoomChanged(zoom_);
    update();
}

// Centres the page and lets the tighter side decide. A page of 210 by 297 in a widget of 800 by
// 600 allows 752 / 210 = 3.58 and 552 / 297 = 1.86, so 1.86 is taken.
void Canvas::fitPage() {
    const Millimetres unit(document_);
    const HostPage active = page();
    // Remembers the page and size fitted to. paintView fits again only when these no longer match,
    // so the user's own zoom lasts until then.
    fitted_ = {active.Id(), active.Width(), active.Height()};
    const double margin = 24;
    const double zoom = std::clamp(
        std::min((width() - 2 * margin) / active.Width(), (height() - 2 * margin) / active.Height()),
        kMinZoom, kMaxZoom);
    zoom_ = zoom;
    // The vertical offset is where the sheet's lower edge goes, hence the plus: (600 + 552) / 2 =
    // 576 in the example above.
    offset_ = {(width() - active.Width() * zoom) / 2, (height() + active.Height() * zoom) / 2};
    viewStateOf(document_).zoom = zoom_;
    emit zoomChanged(zoom_);
    update();
}

// The fit serves to centre the page; setZoom then scales about the widget's middle, where the
// page's middle now lies. zoomChanged is emitted twice on the way.
void Canvas::zoomAroundPage(double pixelsPerMillimetre) {
    fitPage();
    setZoom(pixelsPerMillimetre);
}

void Canvas::zoomToSelection() {
    const Millimetres unit(document_);
    const HostShapeRange selection = document_.SelectionRange();
    if (selection.Count() == 0) {
        fitPage();
        return;
    }
    const Box box = selection.GetBoundingBox().grown(2);
    const double margin = 24;
    // The floor of 1e-3 keeps the divisors above zero; setZoom clamps whatever comes out.
    const double zoom = std::min((width() - 2 * margin) / std::max(box.width, 1e-3),
                                 (height() - 2 * margin) / std::max(box.height, 1e-3));
    setZoom(zoom);
    // setZoom scales about the middle of the widget, which may leave the selection out of view
    // until this brings it in.
    showSelection();
}

void Canvas::showSelection() {
    const Millimetres unit(document_);
    const HostShapeRange selection = document_.SelectionRange();
    if (selection.Count() == 0) return;
    const QPointF centre = toWidget(selection.GetBoundingBox().centre());
    // A selection wholly in view stays where it is; one that is cut off or out of sight goes to
    // the middle.
    if (rect().contains(toWidget(selection.GetBoundingBox()).toAlignedRect())) return;
    offset_ += QPointF(width() / 2.0, height() / 2.0) - centre;
    update();
}

void Canvas::setShowGuides(bool show) {
    showGuides_ = show;
    update();
}

void Canvas::refresh() { update(); }

std::vector<PageRaster::Tile> Canvas::tilesInView(QPoint* origin) {
    // The raster's grid has its origin at the page centre; tiles go on whole pixels of the widget.
    const QPointF centre = pageRect().center();
    // The same whole point shifts the visible rectangle into the raster's grid here and, through
    // `origin`, shifts the tiles back in paintPage. The two must agree or the page would be drawn
    // out of place.
    const QPoint at(static_cast<int>(std::lround(centre.x())), static_cast<int>(std::lround(centre.y())));
    if (origin) *origin = at;
    return raster_.tiles(page(), rect().translated(-at), zoom_, shownMode(document_));
}

void Canvas::paintPage(QPainter& painter) {
    QPoint origin;
    const std::vector<PageRaster::Tile> tiles = tilesInView(&origin);
    // Multiplied over the white page and the grey desk: paper where there is no ink, so the bleed shows.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    // Tiles without an image are passed over and leave the sheet or desk showing; the callback set
    // in the constructor brings another paint once the raster has something done.
    for (const PageRaster::Tile& tile : tiles)
        if (tile.image) painter.drawImage(tile.at + origin, *tile.image);
    painter.restore();
}

void Canvas::paintEvent(QPaintEvent*) {
    // While a long command shows its progress, its document is half made: the view keeps what it showed
    // when the command began, rather than drawing again every state the command passes through.
    const bool commandRunning = drawing::api::ApplicationState::instance()->progress.shown;
    const qreal ratio = devicePixelRatioF();
    // shown_ is measured in device pixels: a widget of 400 by 300 at ratio 2 needs 800 by 600.
    // With the ratio set on the pixmap, paintView still draws in widget coordinates.
    const QSize pixels = size() * ratio;
    // A changed size forces a redraw even during a command, as the kept picture would no longer
    // fit the widget.
    if (!commandRunning || shown_.size() != pixels) {
        if (shown_.size() != pixels || shown_.devicePixelRatio() != ratio) {
            shown_ = QPixmap(pixels);
            shown_.setDevicePixelRatio(ratio);
        }
        // This painter ends with the block, before shown_ is drawn onto the widget below.
        QPainter painter(&shown_);
        paintView(painter);
    }
    QPainter(this).drawPixmap(0, 0, shown_);
}

void Canvas::paintView(QPainter& painter) {
    painter.fillRect(rect(), kDesk);
    // A closed document leaves the bare desk, and nothing more is asked of it.
    if (!isOpen(document_)) return;
    const Millimetres unit(document_);
    const HostPage active = page();
    // Must come before pageRect(), which depends on the zoom_ and offset_ that the fit sets.
    if (zoom_ <= 0 || fitted_ != std::make_tuple(active.Id(), active.Width(), active.Height())) fitPage();
    const QRectF sheet = pageRect();
    painter.fillRect(sheet.translated(4, 4), QColor(0, 0, 0, 60));
    painter.fillRect(sheet, Qt::white);
    // A failure arrives in two ways, thrown by paintPage or kept by the raster. Either is written
    // across the sheet, and the outline, guides and selection are still drawn.
    std::string failure;
    try {
        paintPage(painter);
        failure = raster_.failure();
    } catch (const std::exception& error) {
        failure = failureMessage(error);
    }
    shownFailure_ = failure;
    if (!failure.empty()) {
        painter.setPen(Qt::red);
        painter.drawText(sheet, Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(failure));
    }
    painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(sheet);
    if (showGuides_) paintGuides(painter);
    paintSelection(painter);

    // What the mouse is doing.
    if (drag_ == Drag::Marquee || (drag_ == Drag::Area && pickArea_) || (drag_ == Drag::Create && dragged_)) {
        // Feedback in widget pixels only; the document does not change before the release.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(kSelection, 1, Qt::DashLine));
        painter.setBrush(drag_ == Drag::Create ? Qt::NoBrush : QBrush(QColor(0x1E, 0x5A, 0xD6, 30)));
        if (drag_ == Drag::Create && tool_ == CanvasTool::Line)
            painter.drawLine(pressAt_, dragAt_);
        else
            painter.drawRect(QRectF(pressAt_, dragAt_).normalized());
    }
    // The shapes stay put during a move; only a dashed frame follows the mouse, shifted by the
    // pixels from the press to the present position.
    if (drag_ == Drag::Move && dragged_) {
        const HostShapeRange selection = document_.SelectionRange();
        if (selection.Count() > 0) {
            painter.setPen(QPen(kSelection, 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(toWidget(selection.GetBoundingBox()).translated(dragAt_ - pressAt_));
        }
    }
    if (picking_) {
        painter.setPen(QColor(0x20, 0x20, 0x20));
        painter.fillRect(QRectF(0, 0, width(), 24), QColor(255, 255, 225, 230));
        painter.drawText(
            QRectF(8, 0, width() - 16, 24), Qt::AlignVCenter,
            (pickHint_.isEmpty() ? QString(pickArea_ ? "请在页面上拖出一个区域" : "请在页面上点一下")
                                 : pickHint_) +
                "（Esc 取消）");
    }
}

void Canvas::paintGuides(QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kGuide, 1, Qt::DashLine));
    const HostShapes guides = document_.MasterPage().GuidesLayer().Shapes();
    const QRectF area = rect();
    for (int i = 1; i <= guides.Count(); ++i) {
        // A guide is an endless line through its two points.
        const HostNodes points = guides.Item(i).Curve().Nodes();
        // A direction needs two different points, so a guide with fewer, or with both in one
        // place, is passed over; the latter would divide by zero below.
        if (points.Count() < 2) continue;
        const QPointF through = toWidget(points.First().GetPosition());
        const QPointF other = toWidget(points.Last().GetPosition());
        const double length = std::hypot(other.x() - through.x(), other.y() - through.y());
        if (length == 0) continue;
        const QPointF step = (other - through) / length;
        const double reach = std::hypot(area.width(), area.height()) * 2;
        painter.drawLine(through - step * reach, through + step * reach);
    }
    painter.restore();
}

void Canvas::paintSelection(QPainter& painter) {
    const HostShapeRange selection = document_.SelectionRange();
    if (selection.Count() == 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const HostPage active = page();
    for (const HostShape& shape : selection.Items()) {
        // Deleted shapes and shapes of another page get no frame.
        if (!shape.Exists() || !(shape.Page() == active)) continue;
        painter.setPen(QPen(kSelection, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(toWidget(shape.GetBoundingBox()));
        if (tool_ == CanvasTool::Nodes && shape.Type() == ShapeType::Curve) {
            const HostCurve curve = shape.Curve();
            std::vector<Point> chosen;
            const HostNodeRange selected = curve.Selection();
            for (int i = 1; i <= selected.Count(); ++i) chosen.push_back(selected.Item(i).GetPosition());
            const HostNodes nodes = curve.Nodes();
            for (int i = 1; i <= nodes.Count(); ++i) {
                const Point position = nodes.Item(i).GetPosition();
                const bool isChosen = std::find(chosen.begin(), chosen.end(), position) != chosen.end();
                painter.setPen(kSelection);
                painter.setBrush(isChosen ? kSelection : QColor(Qt::white));
                painter.drawRect(QRectF(toWidget(position) - QPointF(3, 3), QSizeF(6, 6)));
            }
        }
    }
    // The handles are centred on a frame 3 pixels outside the selection and are 6 pixels wide, so
    // their inner edges just touch its box.
    const QRectF block = toWidget(selection.GetBoundingBox()).adjusted(-3, -3, 3, 3);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    for (const double fx : {0.0, 0.5, 1.0})
        for (const double fy : {0.0, 0.5, 1.0}) {
            if (fx == 0.5 && fy == 0.5) continue;
            const QPointF at(block.left() + block.width() * fx, block.top() + block.height() * fy);
            painter.drawRect(QRectF(at - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle)));
        }
    painter.restore();
}

void Canvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The first resize has an empty old size, and with no earlier place to keep the page is
    // fitted. After that, a widget 100 pixels wider moves the page 50 to the right.
    if (zoom_ <= 0 || event->oldSize().isEmpty()) {
        if (isOpen(document_)) fitPage();
        return;
    }
    // Keep the page where it was relative to the centre.
    offset_ += QPointF(event->size().width() - event->oldSize().width(),
                       event->size().height() - event->oldSize().height()) /
               2;
}

// Exceptions end here, because Qt does not carry them through its event loop. The repaint and
// edited() follow even when `edit` failed or returned early, since it may have changed something
// before that.
void Canvas::runEdit(const std::function<void()>& edit) {
    try {
        const Millimetres unit(document_);
        edit();
    } catch (const std::exception& error) {
        recoverFromFailure(error);
    }
    refresh();
    emit edited();
}

// Without Shift the shape hit becomes the whole selection, and a click on nothing clears it. With
// Shift the shape is toggled, and a click on nothing changes nothing.
void Canvas::clickSelect(QPointF at, Qt::KeyboardModifiers modifiers) {
    const QPointF p = toPage(at);
    const double tolerance = kClickSlack / zoom_;
    runEdit([&] {
        HostShape hit = hitAt(at);
        if (tool_ == CanvasTool::Nodes) {
            // Nodes of the selected curves come before shapes.
            for (const HostShape& shape : document_.SelectionRange().Items()) {
                if (shape.Type() != ShapeType::Curve) continue;
                const HostCurve curve = shape.Curve();
                // Twice the slack used for shapes, so 6 pixels, which makes a small node easier to
                // catch.
                const auto node = curve.FindNodeAtPoint(p.x(), p.y(), tolerance * 2);
                if (!node) continue;
                // Shift starts from the nodes already selected on this curve, a plain click from
                // an empty range, so the node is added or stands alone.
                HostNodeRange nodes = (modifiers & Qt::ShiftModifier) ? curve.Selection() : HostNodeRange();
                nodes.Add(*node);
                nodes.CreateSelection();
                // Leaves only the edit; runEdit still repaints and emits edited().
                return;
            }
        }
        if (modifiers & Qt::ShiftModifier) {
            if (hit.IsNull()) return;
            hit.Selected() ? hit.RemoveFromSelection() : hit.AddToSelection();
            return;
        }
        document_.ClearSelection();
        if (!hit.IsNull()) hit.Select();
    });
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    if (!isOpen(document_)) return;  // closed by a tool, its tab not yet gone
    setFocus();
    pressAt_ = dragAt_ = event->position();
    dragged_ = false;
    if (event->button() == Qt::MiddleButton) {
        drag_ = Drag::Pan;
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // Tested before the tools, so a pick takes the left button whichever tool is set, while the
    // middle button still pans.
    if (picking_) {
        drag_ = Drag::Area;  // a point is taken on release too
        return;
    }
    switch (tool_) {
    case CanvasTool::Select:
    case CanvasTool::Nodes: {
        HostShape hit;
        try {
            const Millimetres unit(document_);
            hit = hitAt(pressAt_);
        } catch (const HostError&) {
        }
        // With Shift a press on a shape starts a marquee as well; if the mouse stays put, the
        // release toggles that shape through clickSelect. A host error above leaves `hit` null and
        // also ends in a marquee.
        if (!hit.IsNull() && !(event->modifiers() & Qt::ShiftModifier)) {
            // An unselected shape is selected at once so that the drag moves it. A selected one
            // keeps the selection as it is, so several shapes can be dragged together; releasing
            // without a drag narrows it to the one hit.
            if (!hit.Selected()) clickSelect(pressAt_, event->modifiers());
            drag_ = Drag::Move;
        } else {
            drag_ = Drag::Marquee;
        }
        break;
    }
    case CanvasTool::Rectangle:
    case CanvasTool::Line: drag_ = Drag::Create; break;
    case CanvasTool::Text: drag_ = Drag::Create; break;
    }
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    QPointF p;
    if (zoom_ > 0 && isOpen(document_)) {
        const Millimetres unit(document_);
        p = toPage(at);
    }
    emit hintChanged(QString("%1, %2 mm").arg(p.x(), 0, 'f', 2).arg(p.y(), 0, 'f', 2));
    if (drag_ == Drag::None) return;
    // Stays set once the mouse has gone beyond 3 pixels, counted as |dx| + |dy|, so a drag that
    // returns to its start is still a drag.
    if ((at - pressAt_).manhattanLength() > kClickSlack) dragged_ = true;
    if (drag_ == Drag::Pan) {
        // Adds only the step since the last move, so dragAt_ has to follow each time.
        offset_ += at - dragAt_;
        dragAt_ = at;
        update();
        return;
    }
    dragAt_ = at;
    update();
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!isOpen(document_)) return;  // closed by a tool, its tab not yet gone
    if (drag_ == Drag::None && !picking_) return;
    dragAt_ = event->position();
    // Cleared first, so that the early returns after a pan or a pick leave no drag hanging.
    const Drag drag = std::exchange(drag_, Drag::None);
    if (drag == Drag::Pan) return;
    if (picking_) {
        const Millimetres unit(document_);
        const QPointF a = toPage(pressAt_), b = toPage(dragAt_);
        // A point is taken where the button is let go. An area needs a real drag, and a mere click
        // goes on waiting. Dragging from (50, 20) to (10, 60) gives the corner (10, 20) with width
        // 40 and height 40.
        if (!pickArea_)
            picked_ = Pick{b.x(), b.y(), 0, 0};
        else if (dragged_)
            picked_ = Pick{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()),
                           std::abs(a.y() - b.y())};
        else
            return;
        if (pickLoop_) pickLoop_->quit();
        return;
    }
    // finishDrag switches on drag_, so the mode is put back for the call and cleared after it.
    drag_ = drag;
    finishDrag(dragAt_, event->modifiers());
    drag_ = Drag::None;
    update();
}

void Canvas::finishDrag(QPointF at, Qt::KeyboardModifiers modifiers) {
    const QPointF a = toPage(pressAt_), b = toPage(at);
    switch (drag_) {
    case Drag::Move:
        if (!dragged_) {
            clickSelect(at, modifiers);
            return;
        }
        // The whole way is applied as one move in page units: from (10, 20) to (15, 18) shifts the
        // selection by (5, -2).
        runEdit([&] { document_.SelectionRange().Move(b.x() - a.x(), b.y() - a.y()); });
        return;
    case Drag::Marquee:
        if (!dragged_) {
            clickSelect(at, modifiers);
            return;
        }
        runEdit([&] {
            const Box box = Box::between({a.x(), a.y()}, {b.x(), b.y()});
            // With the Nodes tool, shapes are selected only when no node of a selected curve lies
            // in the box.
            if (tool_ == CanvasTool::Nodes && selectNodesWithin(box, modifiers & Qt::ShiftModifier)) return;
            const HostShapeRange inside = shapesWithin(box);
            // Without Shift the shapes found replace the selection, so a box around nothing clears
            // it.
            if (!(modifiers & Qt::ShiftModifier)) document_.ClearSelection();
            document_.SelectShapes(inside);
        });
        return;
    case Drag::Create:
        runEdit([&] {
            HostLayer layer = document_.ActiveLayer();
            HostShape made;
            // Text needs no drag: a plain click places it at the release point, and a cancelled or
            // empty answer makes nothing. The other tools do need one, so a stray click leaves no
            // tiny shape behind.
            if (tool_ == CanvasTool::Text) {
                const auto text = prompter().input("文字：", "美术字", "");
                if (!text || text->empty()) return;
                made = layer.CreateArtisticText(b.x(), b.y(), *text, 24);
            } else if (!dragged_) {
                return;
            } else if (tool_ == CanvasTool::Rectangle) {
                made = layer.CreateRectangle(a.x(), a.y(), b.x(), b.y());
            } else {
                made = layer.CreateLineSegment(a.x(), a.y(), b.x(), b.y());
            }
            document_.ClearSelection();
            made.Select();
        });
        return;
    case Drag::None:
    case Drag::Pan:
    case Drag::Area: return;
    }
}

// Only curves with a node in the box get a new node selection; the others keep theirs. The result
// tells finishDrag whether to go on to shapes.
bool Canvas::selectNodesWithin(const Box& box, bool adding) {
    bool any = false;
    for (const HostShape& shape : document_.SelectionRange().Items()) {
        if (shape.Type() != ShapeType::Curve) continue;
        const HostCurve curve = shape.Curve();
        HostNodeRange chosen = adding ? curve.Selection() : HostNodeRange();
        const HostNodes nodes = curve.Nodes();
        bool found = false;
        for (int i = 1; i <= nodes.Count(); ++i)
            if (box.contains(nodes.Item(i).GetPosition())) {
                chosen.Add(nodes.Item(i));
                found = true;
            }
        if (found) chosen.CreateSelection();
        any = any || found;
    }
    return any;
}

void Canvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!isOpen(document_)) return;  // closed by a tool, its tab not yet gone
    if (picking_ || tool_ != CanvasTool::Select) return;
    // Into a clip's contents, as its menu command does.
    const QPointF p = toPage(event->position());
    runEdit([&] {
        const HostShape hit = page().ShapeAtPoint(p.x(), p.y(), false, kClickSlack / zoom_);
        if (!hit.IsNull() && !hit.PowerClip().IsNull()) {
            // Cleared before entering, so that no shape outside the clip is still selected while
            // its contents are edited.
            document_.ClearSelection();
            hit.PowerClip().EnterEditMode();
        }
    });
}

void Canvas::wheelEvent(QWheelEvent* event) {
    const QPointF delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // Zoom changes by a factor, so equal turns up and down cancel out within the limits. A
        // usual notch of 120 gives 1.0015 to the power 120, about 1.2, and the point under the
        // mouse stays put.
        setZoom(zoom_ * std::pow(1.0015, delta.y()), event->position());
    } else {
        // A notch of 120 scrolls 60 pixels; Shift turns the vertical wheel sideways.
        offset_ += (event->modifiers() & Qt::ShiftModifier) ? QPointF(delta.y(), 0) / 2 : delta / 2;
        update();
    }
    event->accept();
}

void Canvas::keyPressEvent(QKeyEvent* event) {
    // Tested before isOpen, so a pick can be left even when its document has been closed.
    if (picking_ && event->key() == Qt::Key_Escape) {
        picked_.reset();
        if (pickLoop_) pickLoop_->quit();
        return;
    }
    if (!isOpen(document_)) return;  // closed by a tool, its tab not yet gone
    const double step = (event->modifiers() & Qt::ShiftModifier) ? 10 * kNudge : kNudge;
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    // Page y grows upwards, so Up is positive here although widget y grows downwards.
    case Qt::Key_Up: dy = step; break;
    case Qt::Key_Down: dy = -step; break;
    case Qt::Key_Escape: runEdit([&] { document_.ClearSelection(); }); return;
    default: QWidget::keyPressEvent(event); return;
    }
    // With nothing selected runEdit is not entered, as it would emit edited() for no change.
    if (document_.SelectionRange().Count() > 0) runEdit([&] { document_.SelectionRange().Move(dx, dy); });
}

// Lets the user click a point or drag an area and hands the result straight back to the caller,
// while the nested loop keeps the window working. Escape gives nothing, and so does a second call
// while a pick is already waiting.
std::optional<Pick> Canvas::pick(const QString& hint, bool area) {
    if (picking_) return std::nullopt;
    picking_ = true;
    pickArea_ = area;
    pickHint_ = hint;
    // An earlier result must not come back when this pick ends without one.
    picked_.reset();
    emit hintChanged(hint);
    setCursor(Qt::CrossCursor);
    setFocus();
    update();
    QEventLoop loop;
    pickLoop_ = &loop;
    const auto gone = connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    disconnect(gone);
    pickLoop_ = nullptr;
    picking_ = false;
    // Puts the tool's own cursor back in place of the cross set above.
    setTool(tool_);
    update();
    return picked_;
}

}  // namespace ovelin
