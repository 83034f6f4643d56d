#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "drawing/model/drawing.h"
#include "host/host.h"

// The canvas's picture of a page: the renderer's raster of the page's content, in square tiles that are
// kept while they stay as they are. There is one painter, so what is seen is what prints; the views differ
// only in what they hand it: as it prints (overprints simulated), with every fill knocking out (normal),
// or every shape as a hairline outline (wireframe).
//
// The tiles lie on a grid of pixels whose origin is the page centre, x to the right and y down, so that
// they hold the whole desk, not only the page. After an edit only the parts of the tiles that the old and
// the new place of what changed cover are rendered again, and only with the shapes that reach into them.

namespace ovelin {

namespace drawing {
class LiveScene;
}

/// The page's visible layers as one scene, back to front, in the view's mode.
drawing::Scene viewScene(const drawing::Drawing& drawing, size_t pageIndex, DisplayMode mode);

class PageRaster {
public:
    static constexpr int kTileSize = 256;

    PageRaster();
    ~PageRaster();
    PageRaster(const PageRaster&) = delete;
    PageRaster& operator=(const PageRaster&) = delete;

    struct Tile {
        QPoint at;                      ///< Its top-left pixel on the grid.
        const QImage* image = nullptr;  ///< Null where no ink reaches: paper.
    };
    /// The tiles that cover `pixels` of the grid at `pixelsPerMillimetre`, up to date. Valid until the
    /// next call. Throws HostError.
    std::vector<Tile> tiles(const HostPage& page, const QRect& pixels, double pixelsPerMillimetre,
                            DisplayMode mode);

    /// The part `area` of the page (millimetres from the page's lower-left corner, y up) as one image, its
    /// top-left pixel the area's top-left corner, from the same tiles. Throws HostError.
    QImage render(const HostPage& page, const Box& area, double pixelsPerMillimetre, DisplayMode mode);

    /// From now on renders on a thread of its own, so that nothing a page asks of the renderer holds up
    /// the caller's: `tiles` hands back the tiles as they are kept and leaves what is missing or changed to
    /// that thread, shown as paper until it is done. `ready` is called on that thread each time a part is
    /// done; the next call of `tiles` takes it in.
    void renderAside(std::function<void()> ready);
    /// Whether parts handed to that thread are still being rendered.
    bool busy() const;
    /// Whether that thread has done parts that the next call of `tiles` takes in.
    bool hasDone() const;
    /// Waits until that thread has done all it was given.
    void waitForAside() const;
    /// Why parts of the tiles in view could not be rendered; empty when all could. It stays until the
    /// page changes, and those parts are paper meanwhile.
    const std::string& failure() const { return failure_; }

    /// What the tiles cost so far: pixels rendered, and renders that made them.
    struct Work {
        std::int64_t pixels = 0;
        int renders = 0;
    };
    Work work() const { return work_; }

private:
    struct Key {
        const void* document = nullptr;
        HostId page = 0;
        DisplayMode mode = DisplayMode::Normal;
        bool operator==(const Key&) const = default;
    };
    struct Kept {
        QImage image;  ///< Null while the tile is blank.
    };

    /// Starts anew for another page or mode, and with new tiles for another zoom; takes in what changed
    /// since the last look.
    void follow(const HostPage& page, double zoom, DisplayMode mode);
    /// Renders the rectangle of the grid and lays it into the kept tiles it covers, made where missing;
    /// rendering aside, hands it to the thread.
    void renderInto(const QRect& pixels, const std::vector<std::pair<int, int>>& tiles);
    /// Lays the screen colours of `part`, a rectangle of the grid, into those of the tiles that are kept.
    void lay(const QRect& part, const std::vector<std::pair<int, int>>& tiles,
             const std::vector<uint8_t>& rgb, bool makeMissing);
    /// Takes in what the thread has done.
    void takeDone();
    /// Forgets every tile, and whatever the thread was given for them.
    void forgetTiles();
    struct Aside;

    Key key_;
    double zoom_ = 0;
    std::uint64_t revision_ = 0;
    bool followed_ = false;
    std::unique_ptr<drawing::LiveScene> scene_;
    std::map<std::pair<int, int>, Kept> kept_;  ///< By column and row.
    std::vector<QRect> stale_;                  ///< Pixels of the grid that changed and are not rendered yet.
    Work work_;
    std::unique_ptr<Aside> aside_;          ///< The thread that renders, when there is one.
    std::set<std::pair<int, int>> failed_;  ///< Tiles that could not be rendered, paper meanwhile.
    std::string failure_;
};

}  // namespace ovelin
