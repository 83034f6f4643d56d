#include "app/page_raster.h"

#include "app/host_model.h"
#include "drawing/model/document.h"
#include "drawing/render/render.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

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

namespace {

constexpr int kTile = PageRaster::kTileSize;
/// Tiles along a side of a frame: few enough that MuPDF's single floats place every pixel of it to a
/// thousandth of a pixel.
constexpr int kTilesAFrame = 64;
/// Pixels of antialiasing around what a shape reaches.
constexpr int kBlur = 2;
/// Tiles kept beyond those in view, before those out of view go.
constexpr size_t kMostKept = 160;
/// Changed places taken one by one; beyond them the view is rendered anew.
constexpr size_t kMostChanges = 64;

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

QRect tileRect(std::pair<int, int> tile) { return {tile.first * kTile, tile.second * kTile, kTile, kTile}; }

/// The box of the scene's space (millimetres around the page centre, y up) that pixels of the grid cover.
Box boxOf(const QRect& pixels, double zoom) {
    return {pixels.left() / zoom, -(pixels.bottom() + 1) / zoom, pixels.width() / zoom,
            pixels.height() / zoom};
}

/// The pixels of the grid that a box of the scene's space touches, with their antialiasing; empty for a
/// box beyond any grid.
QRect pixelsOf(const Box& box, double zoom) {
    static constexpr double kFar = 1 << 29;
    const double left = std::floor(box.x * zoom) - kBlur, right = std::ceil(box.right() * zoom) + kBlur,
                 top = std::floor(-box.top() * zoom) - kBlur, bottom = std::ceil(-box.y * zoom) + kBlur;
    if (!(left < right && top < bottom)) return {};
    const auto clamp = [](double v) { return static_cast<int>(std::clamp(v, -kFar, kFar)); };
    return QRect(QPoint(clamp(left), clamp(top)), QPoint(clamp(right) - 1, clamp(bottom) - 1));
}

/// The shapes of the page's visible layers, the master's among them, back to front, each under its node.
std::vector<drawing::KeyedShape> shapesOf(const drawing::Document& document, drawing::NodeId page) {
    drawing::Drawing frame;
    drawing::Page own;
    std::vector<drawing::NodeId> masterLayers, ownLayers;
    for (const drawing::NodeId layer : document.children(document.master())) {
        frame.master.layers.push_back({document.layerInfo(layer), {}});
        masterLayers.push_back(layer);
    }
    for (const drawing::NodeId layer : document.children(page)) {
        own.layers.push_back({document.layerInfo(layer), {}});
        ownLayers.push_back(layer);
    }
    std::vector<drawing::KeyedShape> shapes;
    for (const drawing::Layer* layer : drawing::pageLayers(frame, own, drawing::LayerUse::Show)) {
        const bool master = layer >= frame.master.layers.data() &&
                            layer < frame.master.layers.data() + frame.master.layers.size();
        const drawing::NodeId id = master ? masterLayers[size_t(layer - frame.master.layers.data())]
                                          : ownLayers[size_t(layer - own.layers.data())];
        for (const drawing::NodeId shape : document.children(id))
            shapes.push_back({static_cast<std::uint64_t>(shape), &document.value(shape)});
    }
    return shapes;
}

/// Joins rectangles that overlap, so that a pixel is rendered once.
std::vector<QRect> joined(std::vector<QRect> rects) {
    std::erase_if(rects, [](const QRect& r) { return r.isEmpty(); });
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                if (rects[i].intersects(rects[j])) {
                    rects[i] = rects[i].united(rects[j]);
                    rects.erase(rects.begin() + std::ptrdiff_t(j));
                    merged = true;
                    break;
                }
    }
    return rects;
}

}  // namespace

/// The thread that renders the parts of the tiles, one after the other in the order they came, so that
/// a part rendered after an edit lands after those from before it.
struct PageRaster::Aside {
    struct Job {
        std::uint64_t generation = 0;
        QRect part;  ///< Of the grid.
        std::vector<std::pair<int, int>> tiles;
        drawing::ScenePage pdf;
        Box frame;
        double dpi = 0;
        drawing::PixelArea area;  ///< Of the frame.
    };
    struct Done {
        std::uint64_t generation = 0;
        QRect part;
        std::vector<std::pair<int, int>> tiles;
        std::vector<uint8_t> rgb;
        std::string failure;
        bool skipped = false;
    };

    explicit Aside(std::function<void()> ready) : ready(std::move(ready)), thread([this] { run(); }) {}
    ~Aside() {
        {
            std::lock_guard guard(lock);
            stopping = true;
            if (running) running->stop();
        }
        wake.notify_all();
        thread.join();
    }

    void run() {
        for (;;) {
            Job job;
            std::shared_ptr<drawing::RenderStop> stop;
            {
                std::unique_lock guard(lock);
                wake.wait(guard, [&] { return stopping || !jobs.empty(); });
                if (stopping) return;
                job = std::move(jobs.front());
                jobs.pop_front();
                stop = running = std::make_shared<drawing::RenderStop>();
                runningGeneration = job.generation;
            }
            Done done{.generation = job.generation, .part = job.part, .tiles = std::move(job.tiles)};
            // Parts for tiles that were forgotten meanwhile are not worth rendering.
            if (job.generation != generation.load()) {
                done.skipped = true;
            } else {
                try {
                    const drawing::InkRaster inks =
                        drawing::renderPart(job.pdf, job.frame, job.dpi, job.area, stop.get());
                    if (inks.width != job.part.width() || inks.height != job.part.height())
                        throw HostError("绘制画面：画面大小不符");
                    done.rgb = drawing::screenRgb(inks);
                } catch (const std::exception& error) {
                    done.failure = error.what();
                }
            }
            {
                std::lock_guard guard(lock);
                finished.push_back(std::move(done));
                running.reset();
            }
            idle.notify_all();
            ready();
        }
    }

    std::function<void()> ready;
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;  ///< Told each time a part is done.
    std::deque<Job> jobs;
    std::vector<Done> finished;
    std::atomic<std::uint64_t> generation{0};
    /// What stops the part being rendered, and the tiles it is for.
    std::shared_ptr<drawing::RenderStop> running;
    std::uint64_t runningGeneration = 0;
    size_t pending = 0;  ///< Jobs given and not taken in again; the caller's alone.
    bool stopping = false;
    std::thread thread;
};

PageRaster::PageRaster() = default;
PageRaster::~PageRaster() = default;

void PageRaster::renderAside(std::function<void()> ready) {
    aside_ = std::make_unique<Aside>(std::move(ready));
}

bool PageRaster::busy() const {
    if (!aside_) return false;
    // Parts that are done wait only for the next look.
    std::lock_guard guard(aside_->lock);
    return aside_->pending > aside_->finished.size();
}

bool PageRaster::hasDone() const {
    if (!aside_) return false;
    std::lock_guard guard(aside_->lock);
    return !aside_->finished.empty();
}

void PageRaster::waitForAside() const {
    if (!aside_) return;
    std::unique_lock guard(aside_->lock);
    aside_->idle.wait(guard, [&] { return aside_->pending <= aside_->finished.size(); });
}

void PageRaster::forgetTiles() {
    kept_.clear();
    stale_.clear();
    failed_.clear();
    failure_.clear();
    if (aside_) {
        ++aside_->generation;
        std::lock_guard guard(aside_->lock);
        aside_->pending -= aside_->jobs.size();
        aside_->jobs.clear();
        // A part for the tiles forgotten is not worth finishing.
        if (aside_->running && aside_->runningGeneration != aside_->generation.load())
            aside_->running->stop();
    }
}

void PageRaster::takeDone() {
    if (!aside_) return;
    std::vector<Aside::Done> done;
    {
        std::lock_guard guard(aside_->lock);
        done.swap(aside_->finished);
    }
    for (Aside::Done& part : done) {
        --aside_->pending;
        if (part.skipped || part.generation != aside_->generation.load()) continue;
        if (!part.failure.empty()) {
            failure_ = part.failure;
            failed_.insert(part.tiles.begin(), part.tiles.end());
            continue;
        }
        lay(part.part, part.tiles, part.rgb, false);
    }
}

void PageRaster::follow(const HostPage& page, double zoom, DisplayMode mode) {
    const drawing::Document& document = modelOf(page.Document());
    const Key key{&document, page.Id(), mode};
    if (!(key == key_) || !scene_) {
        key_ = key;
        scene_ =
            std::make_unique<drawing::LiveScene>([mode](const Shape& shape) { return forView(shape, mode); });
        forgetTiles();
        followed_ = false;
    }
    // The shapes and what they write stay for another zoom; the tiles do not.
    if (zoom != zoom_) {
        zoom_ = zoom;
        forgetTiles();
    }
    if (followed_ && document.revision() == revision_) return;
    // The shapes on a layer that the changes touched, themselves or inside them; the lists of the layers
    // are compared whole.
    std::optional<std::unordered_set<std::uint64_t>> touched;
    if (const auto ids = followed_ ? document.touchedSince(revision_) : std::nullopt) {
        touched.emplace();
        for (drawing::NodeId id : *ids) {
            if (!document.known(id) || document.kind(id) != drawing::NodeKind::Shape) continue;
            for (drawing::NodeId up = document.parent(id);
                 up && document.kind(up) == drawing::NodeKind::Shape; up = document.parent(up))
                id = up;
            touched->insert(static_cast<std::uint64_t>(id));
        }
    }
    const std::vector<Box> changed = scene_->update(
        shapesOf(document, document.pages().at(size_t(page.Index() - 1))), touched ? &*touched : nullptr);
    revision_ = document.revision();
    if (!std::exchange(followed_, true)) return;
    for (const Box& box : changed) stale_.push_back(pixelsOf(box, zoom));
    // Where much changed at once, rendering the view anew costs less than finding what to render.
    if (stale_.size() > kMostChanges) {
        forgetTiles();
    } else if (!changed.empty() && !failed_.empty()) {
        // The page changed: what could not be rendered is tried again.
        for (const auto& tile : failed_) kept_.erase(tile);
        failed_.clear();
        failure_.clear();
    }
}

void PageRaster::renderInto(const QRect& pixels, const std::vector<std::pair<int, int>>& tiles) {
    // Every pixel is rendered as part of the frame it lies in, so that it comes out the same whatever
    // else was rendered with it: frames are squares of tiles.
    // The page centre lies in the middle of a frame, so that a view of the page mostly lies in one.
    constexpr int kFrame = kTile * kTilesAFrame, kHalf = kFrame / 2;
    for (int frameRow = floorDiv(pixels.top() + kHalf, kFrame);
         frameRow <= floorDiv(pixels.bottom() + kHalf, kFrame); ++frameRow)
        for (int frameColumn = floorDiv(pixels.left() + kHalf, kFrame);
             frameColumn <= floorDiv(pixels.right() + kHalf, kFrame); ++frameColumn) {
            const QRect frame(frameColumn * kFrame - kHalf, frameRow * kFrame - kHalf, kFrame, kFrame);
            const QRect part = pixels.intersected(frame);
            if (part.isEmpty()) continue;
            const Box box = boxOf(frame, zoom_);
            const drawing::PixelArea area{part.left() - frame.left(), part.top() - frame.top(), part.width(),
                                          part.height()};
            if (aside_) {
                std::vector<std::pair<int, int>> covered;
                for (const auto& tile : tiles) {
                    if (!tileRect(tile).intersects(part)) continue;
                    covered.push_back(tile);
                    kept_.try_emplace(tile);  // paper until the thread is done
                }
                Aside::Job job{.generation = aside_->generation.load(),
                               .part = part,
                               .tiles = std::move(covered),
                               .pdf = scene_->write(box, zoom_ * kMmPerInch, area),
                               .frame = box,
                               .dpi = zoom_ * kMmPerInch,
                               .area = area};
                {
                    std::lock_guard guard(aside_->lock);
                    aside_->jobs.push_back(std::move(job));
                }
                ++aside_->pending;
                aside_->wake.notify_one();
                continue;
            }
            const drawing::InkRaster inks = drawing::renderPart(scene_->write(box, zoom_ * kMmPerInch, area),
                                                                box, zoom_ * kMmPerInch, area);
            if (inks.width != part.width() || inks.height != part.height())
                throw HostError("绘制画面：画面大小不符");
            lay(part, tiles, drawing::screenRgb(inks), true);
        }
}

void PageRaster::lay(const QRect& part, const std::vector<std::pair<int, int>>& tiles,
                     const std::vector<uint8_t>& rgb, bool makeMissing) {
    ++work_.renders;
    work_.pixels += std::int64_t(part.width()) * part.height();
    for (const auto& tile : tiles) {
        const QRect place = tileRect(tile), common = place.intersected(part);
        if (common.isEmpty()) continue;
        const auto kept = makeMissing ? kept_.try_emplace(tile).first : kept_.find(tile);
        if (kept == kept_.end()) continue;  // forgotten meanwhile
        QImage& image = kept->second.image;
        if (image.isNull()) {
            image = QImage(kTile, kTile, QImage::Format_RGB32);
            image.fill(Qt::white);
        }
        for (int y = common.top(); y <= common.bottom(); ++y) {
            const uint8_t* from =
                rgb.data() +
                (size_t(y - part.top()) * size_t(part.width()) + size_t(common.left() - part.left())) * 3;
            auto* to =
                reinterpret_cast<QRgb*>(image.scanLine(y - place.top())) + (common.left() - place.left());
            for (int x = 0; x < common.width(); ++x, from += 3) to[x] = qRgb(from[0], from[1], from[2]);
        }
    }
}

std::vector<PageRaster::Tile> PageRaster::tiles(const HostPage& page, const QRect& pixels, double zoom,
                                                DisplayMode mode) {
    follow(page, zoom, mode);
    takeDone();
    std::vector<Tile> shown;
    if (pixels.isEmpty()) return shown;
    const int firstColumn = floorDiv(pixels.left(), kTile), lastColumn = floorDiv(pixels.right(), kTile);
    const int firstRow = floorDiv(pixels.top(), kTile), lastRow = floorDiv(pixels.bottom(), kTile);
    const auto inView = [&](std::pair<int, int> tile) {
        return tile.first >= firstColumn && tile.first <= lastColumn && tile.second >= firstRow &&
               tile.second <= lastRow;
    };

    // What changed: rendered again where it is in view, forgotten where it is not.
    for (const QRect& changed : joined(std::move(stale_))) {
        std::vector<std::pair<int, int>> touched;
        for (auto it = kept_.begin(); it != kept_.end();) {
            if (!tileRect(it->first).intersects(changed)) {
                ++it;
            } else if (!inView(it->first)) {
                it = kept_.erase(it);
            } else {
                touched.push_back(it->first);
                ++it;
            }
        }
        if (touched.empty()) continue;
        QRect part;
        for (const auto& tile : touched) part |= tileRect(tile).intersected(changed);
        renderInto(part, touched);
    }
    stale_.clear();

    // Tiles not kept yet are rendered at once, each frame of them in one piece; where no shape reaches a
    // tile it is paper.
    std::vector<std::pair<int, int>> missing;
    QRect part;
    const std::optional<Box> extent = scene_->extent();
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const std::pair<int, int> tile{column, row};
            if (kept_.contains(tile)) continue;
            const Box box = boxOf(tileRect(tile), zoom).grown(kBlur / zoom);
            if (!(extent && extent->touches(box) && scene_->reaches(box))) {
                kept_[tile] = {};
                continue;
            }
            missing.push_back(tile);
            part |= tileRect(tile);
        }
    // Beyond all that the shapes reach is paper, which the tiles start as.
    if (!missing.empty() && extent) renderInto(part.intersected(pixelsOf(*extent, zoom)), missing);

    const size_t inSight = size_t(lastColumn - firstColumn + 1) * size_t(lastRow - firstRow + 1);
    if (kept_.size() > std::max(kMostKept, 2 * inSight))
        std::erase_if(kept_, [&](const auto& entry) { return !inView(entry.first); });
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const Kept& kept = kept_.at({column, row});
            shown.push_back(
                {QPoint(column * kTile, row * kTile), kept.image.isNull() ? nullptr : &kept.image});
        }
    return shown;
}

QImage PageRaster::render(const HostPage& page, const Box& area, double zoom, DisplayMode mode) {
    // The area in the scene's space, around the page centre.
    const Box around = area.moved({-page.Width() / 2, -page.Height() / 2});
    const QPoint origin(static_cast<int>(std::lround(around.x * zoom)),
                        static_cast<int>(std::lround(-around.top() * zoom)));
    const QRect pixels(origin, QSize(std::max(1, static_cast<int>(std::lround(around.width * zoom))),
                                     std::max(1, static_cast<int>(std::lround(around.height * zoom)))));
    QImage picture(pixels.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (const Tile& tile : tiles(page, pixels, zoom, mode))
        if (tile.image) painter.drawImage(tile.at - pixels.topLeft(), *tile.image);
    return picture;
}

}  // namespace ovelin
