#include "app/page_raster.h"

#include <algorithm>

#include "app/host_model.h"
#include "drawing/model/document.h"
#include "drawing/render/render.h"

namespace ovelin {
namespace {
using drawing::Contents;
using drawing::Shape;

/// The page's layers that show, bottom to top, with the master's ordinary layers among them.
std::vector<const drawing::Layer*> shownLayers(const drawing::Drawing& drawing, const drawing::Page& page) {
    std::vector<const drawing::Layer*> own, master;
    for (const auto& layer : page.layers)
        if (layer.info.role == drawing::LayerRole::Ordinary) own.push_back(&layer);
    for (const auto& layer : drawing.master.layers)
        if (layer.info.role == drawing::LayerRole::Ordinary) master.push_back(&layer);
    std::stable_sort(master.begin(), master.end(),
                     [](const auto* a, const auto* b) { return a->info.level < b->info.level; });
    std::vector<const drawing::Layer*> stack;
    size_t next = 0;
    for (size_t below = 0; below <= own.size(); ++below) {
        while (next < master.size() &&
               (static_cast<size_t>(std::max(0, master[next]->info.level)) <= below || below == own.size()))
            stack.push_back(master[next++]);
        if (below < own.size()) stack.push_back(own[below]);
    }
    std::erase_if(stack, [](const drawing::Layer* layer) { return !layer->info.visible; });
    return stack;
}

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

drawing::Scene pageScene(const drawing::Drawing& drawing, size_t pageIndex, DisplayMode mode) {
    const drawing::Page& page = drawing.pages.at(pageIndex);
    const Size size = page.info.size.value_or(drawing.master.info.size.value_or(Size{210, 297}));
    drawing::Scene scene{Box::around({0, 0}, size), {}};
    for (const drawing::Layer* layer : shownLayers(drawing, page))
        for (const Shape& shape : layer->shapes) scene.shapes.push_back(forView(shape, mode));
    return scene;
}

const QImage& PageRaster::render(const HostPage& page, const Box& area, double zoom, DisplayMode mode) {
    const drawing::Document& document = modelOf(page.Document());
    const Request request{&document, document.revision(), page.Id(), area, zoom, mode};
    if (request == last_ && !image_.isNull()) return image_;
    drawing::Scene scene = pageScene(document.snapshot(), size_t(page.Index() - 1), mode);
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
