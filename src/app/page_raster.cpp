#include "app/page_raster.h"

#include "app/host_model.h"
#include "drawing/model/document.h"
#include "drawing/render/render.h"

namespace ovelin {
namespace {
using drawing::Contents;
using drawing::Shape;

/// The shape as the view shows it. Contents of an imported page that nothing has looked into stay as
/// they are: looking would parse them, and they show as they print.
Shape forView(const Shape& shape, DisplayMode mode) {
    Shape shown = shape;
    if (mode == DisplayMode::Wireframe) {
        if (shown.type == ShapeType::Bitmap || shown.type == ShapeType::Embedded ||
            shown.type == ShapeType::Mesh) {
            shown.type = ShapeType::Curve;
            shown.bitmap = {};
            shown.embedded = {};
        }
        shown.fill = {};
        shown.outline =
            drawing::Outline{.type = OutlineType::Solid, .colour = drawing::Colour::black(), .width = 0};
        shown.transparency = {};
    }
    if (mode != DisplayMode::Overprint) shown.overprintsFill = shown.overprintsOutline = false;
    if (shape.contents && shape.contents->isParsed()) {
        std::vector<Shape> members;
        for (const Shape& member : shape.contents->shapes()) members.push_back(forView(member, mode));
        shown.contents = std::make_shared<const Contents>(std::move(members));
    } else if (shape.contents && mode == DisplayMode::Wireframe) {
        shown.contents = {};  // the frame alone
    }
    return shown;
}

}  // namespace

drawing::Scene viewScene(const drawing::Drawing& drawing, size_t pageIndex, DisplayMode mode) {
    drawing::Scene scene = drawing::pageScene(drawing, pageIndex, false);
    for (Shape& shape : scene.shapes) shape = forView(shape, mode);
    return scene;
}

const QImage& PageRaster::render(const HostPage& page, const Box& area, double zoom, DisplayMode mode) {
    const drawing::Document& document = modelOf(page.Document());
    const Request request{&document, document.revision(), page.Id(), area, zoom, mode};
    if (request == last_ && !image_.isNull()) return image_;
    drawing::Scene scene = viewScene(document.snapshot(), size_t(page.Index() - 1), mode);
    // Layer space counts from the page centre.
    scene.area = area.moved({-scene.area.width / 2, -scene.area.height / 2});
    const drawing::InkRaster inks = drawing::renderInks(scene, {.dpi = zoom * kMmPerInch});
    const std::vector<uint8_t> rgb = drawing::screenRgb(inks);
    image_ = QImage(inks.width, inks.height, QImage::Format_RGB888);
    for (int row = 0; row < inks.height; ++row)
        std::copy_n(rgb.data() + size_t(row) * inks.width * 3, size_t(inks.width) * 3, image_.scanLine(row));
    last_ = request;
    return image_;
}

}  // namespace ovelin
