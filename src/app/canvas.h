#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <optional>
#include <tuple>

#include "app/page_raster.h"
#include "host/host.h"
#include "platform/prompts.h"

// The canvas shows one page of a document as the renderer paints it, so that what is seen is what
// prints, and draws only the selection, the guides and what the mouse is doing over that picture.
// Page coordinates are the API's: millimetres from the page's lower-left corner, y up.

namespace ovelin {

enum class CanvasTool { Select, Nodes, Rectangle, Line, Text };

/// Pixels to a millimetre at a zoom of 100 %: a screen's 96 pixels to the inch.
inline constexpr double kPixelsPerMmAt100 = 96 / 25.4;

class Canvas : public QWidget {
    Q_OBJECT

public:
    explicit Canvas(HostDocument document, QWidget* parent = nullptr);

    HostDocument document() const { return document_; }

    CanvasTool tool() const { return tool_; }
    void setTool(CanvasTool tool);

    /// Pixels to a millimetre.
    double zoom() const { return zoom_; }
    /// Keeps the point under `anchor` (widget pixels) where it is; the centre when none.
    void setZoom(double pixelsPerMillimetre, std::optional<QPointF> anchor = std::nullopt);
    void fitPage();
    /// That zoom with the page in the middle of the view.
    void zoomAroundPage(double pixelsPerMillimetre);
    /// Zooms to the selection; to the page when nothing is selected.
    void zoomToSelection();
    /// Scrolls the selection into sight, keeping the zoom.
    void showSelection();

    bool showsGuides() const { return showGuides_; }
    void setShowGuides(bool show);

    QPointF toPage(QPointF widget) const;
    QPointF toWidget(Point page) const;

    /// Waits, in a loop of its own, for a click (or a dragged area) on the page. None on Escape or when
    /// the document goes away.
    std::optional<Pick> pick(const QString& hint, bool area);
    bool isPicking() const { return picking_; }

    /// Paints anew after the document or the view changed.
    void refresh();
    /// Whether parts of the page are still being rendered, to be shown when done.
    bool rendering() const;
    /// Paints, and waits until the page in view is rendered and shown: for pictures of the window and for
    /// the driver, which times what the canvas shows.
    void waitUntilRendered();
    /// What the page showed instead of its picture where it could not be rendered; empty when it could.
    const std::string& failure() const { return shownFailure_; }

    QSize sizeHint() const override { return {900, 700}; }

signals:
    /// The canvas changed the document (a move, a new shape...) or its selection.
    void edited();
    void hintChanged(const QString& hint);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Move, Marquee, Create, Pan, Area };

    HostPage page() const;
    /// The shape a click at the point picks: a top-level one, or while a clip is being edited one of
    /// its contents. Null when none.
    HostShape hitAt(QPointF at) const;
    /// The shapes a marquee over the box picks, bottom-most first, by the same rule.
    HostShapeRange shapesWithin(const Box& box) const;
    QRectF pageRect() const;
    QRectF toWidget(const Box& box) const;
    /// Paints the desk, the page, its guides and selection and what the mouse is doing.
    void paintView(QPainter& painter);
    /// Paints the renderer's picture of all that is in view, on the page and on the desk around it.
    void paintPage(QPainter& painter);
    /// The raster's tiles in view, and where the grid's origin lies on the widget.
    std::vector<PageRaster::Tile> tilesInView(QPoint* origin = nullptr);
    void paintSelection(QPainter& painter);
    void paintGuides(QPainter& painter);
    void clickSelect(QPointF at, Qt::KeyboardModifiers modifiers);
    /// Of the selected curves, makes the nodes within the box the selected ones. False when no node lies
    /// there.
    bool selectNodesWithin(const Box& box, bool adding);
    void finishDrag(QPointF at, Qt::KeyboardModifiers modifiers);
    void runEdit(const std::function<void()>& edit);

    HostDocument document_;
    CanvasTool tool_ = CanvasTool::Select;
    double zoom_ = 0;  ///< 0 until first fitted.
    QPointF offset_;   ///< Widget position of the page's lower-left corner.
    bool showGuides_ = true;

    Drag drag_ = Drag::None;
    QPointF pressAt_;
    QPointF dragAt_;
    bool dragged_ = false;

    bool picking_ = false;
    bool pickArea_ = false;
    QString pickHint_;
    std::optional<Pick> picked_;
    class QEventLoop* pickLoop_ = nullptr;

    PageRaster raster_;
    std::string shownFailure_;
    /// What the view last showed, kept while a command runs.
    QPixmap shown_;
    /// The page last fitted, and its size: another page, or a new size, is fitted anew.
    std::tuple<HostId, double, double> fitted_{0, 0, 0};
};

}  // namespace ovelin
