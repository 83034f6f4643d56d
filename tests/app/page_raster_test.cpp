#include "app/page_raster.h"

#include <gtest/gtest.h>

#include <functional>

namespace ovelin {
namespace {

/// How many pixels of two images of one size differ.
int differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

/// The colour at a point of the page, millimetres from its lower-left corner, in a raster of the whole page.
QColor at(const QImage& image, const HostPage& page, double x, double y) {
    return image.pixelColor(int(x / page.Width() * image.width()),
                            int((1 - y / page.Height()) * image.height()));
}

TEST(PageRaster, EachViewHandsTheRendererWhatItShows) {
    HostApplication host;
    HostDocument document = host.CreateDocument(40, 20);
    HostLayer layer = document.ActiveLayer();
    HostShape cyan = layer.CreateRectangle2(0, 0, 30, 20);
    cyan.Fill().ApplyUniformFill(host.CreateCMYKColor(100, 0, 0, 0));
    cyan.Outline().SetNoOutline();
    HostShape magenta = layer.CreateRectangle2(20, 0, 20, 20);
    magenta.Fill().ApplyUniformFill(host.CreateCMYKColor(0, 100, 0, 0));
    magenta.Outline().SetNoOutline();
    magenta.SetOverprintFill(true);
    const HostPage page = document.ActivePage();
    const Box whole{0, 0, 40, 20};

    const struct {
        DisplayMode mode;
        bool overlapShowsCyan;  // where magenta overprints cyan
        bool filled;
    } cases[] = {
        {DisplayMode::Normal, false, true},
        {DisplayMode::Overprint, true, true},
        {DisplayMode::Wireframe, false, false},
    };
    for (const auto& c : cases) {
        PageRaster raster;
        const QImage& image = raster.render(page, whole, 4, c.mode);
        ASSERT_EQ(image.size(), QSize(160, 80));
        const QColor cyanOnly = at(image, page, 10, 10), overlap = at(image, page, 25, 10);
        EXPECT_EQ(cyanOnly.red() < 100, c.filled) << int(c.mode);
        // Magenta alone keeps green low and red high; with cyan under it red drops too.
        EXPECT_EQ(overlap.red() < 100 && overlap.green() < 100, c.overlapShowsCyan) << int(c.mode);
        EXPECT_EQ(overlap.green() < 100, c.filled) << int(c.mode);
    }
    document.Close();
}

TEST(PageRaster, AnEditRendersAgainOnlyWhereTheShapesItChangedWereAndAre) {
    HostApplication host;
    HostDocument document = host.CreateDocument(200, 100);
    HostLayer layer = document.ActiveLayer();
    std::vector<HostShape> cells;
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 20; ++column) {
            HostShape cell = layer.CreateRectangle2(column * 10 + 1, row * 10 + 1, 12, 7);
            cell.Fill().ApplyUniformFill(host.CreateCMYKColor(column * 5, row * 10, 0, 10));
            cell.Outline().SetNoOutline();
            cell.SetOverprintFill((row + column) % 3 == 0);
            cells.push_back(cell);
        }
    const HostPage page = document.ActivePage();
    // The page and the desk 30 mm around it, at 3 pixels a millimetre.
    const Box area{-30, -30, 260, 160};
    constexpr double kZoom = 3;
    PageRaster raster;
    const DisplayMode mode = DisplayMode::Overprint;
    raster.render(page, area, kZoom, mode);
    const std::int64_t first = raster.work().pixels;
    raster.render(page, area, kZoom, mode);
    EXPECT_EQ(raster.work().pixels, first) << "nothing changed, nothing rendered";
    const std::int64_t view = std::int64_t(area.width * area.height * kZoom * kZoom);

    // Sharp corners of a thick outline, whose mitres reach beyond its box.
    HostShape spike = layer.CreatePolygon(60, 30, 90, 80, 3);
    spike.Fill().ApplyNoFill();
    spike.Outline().SetWidth(3);
    spike.Rotate(17);
    HostLayer other = document.ActivePage().CreateLayer("上层");
    const struct {
        const char* edit;
        std::function<void()> run;
        bool small;  // whether it may render no more than a fifth of the view again
    } edits[] = {
        {"move", [&] { cells[42].Move(3, 4); }, true},
        {"move a mitred outline", [&] { spike.Move(-7, 5); }, true},
        {"recolour", [&] { cells[7].Fill().ApplyUniformFill(host.CreateCMYKColor(0, 0, 100, 0)); }, true},
        {"add", [&] { other.CreateRectangle2(-20, 50, 30, 10).Outline().SetNoOutline(); }, true},
        {"delete", [&] { cells[120].Delete(); }, true},
        {"undo", [&] { document.Undo(); }, true},
        {"to the back", [&] { cells[61].OrderToBack(); }, true},
        {"to the front", [&] { cells[61].OrderToFront(); }, true},
        {"hide a layer", [&] { layer.SetVisible(false); }, false},
    };
    for (const auto& edit : edits) {
        const std::int64_t before = raster.work().pixels;
        edit.run();
        const QImage kept = raster.render(page, area, kZoom, mode);
        const QImage fresh = PageRaster().render(page, area, kZoom, mode);
        EXPECT_EQ(differing(kept, fresh), 0) << edit.edit;
        if (edit.small) {
            EXPECT_LT(raster.work().pixels - before, view / 5) << edit.edit;
        }
    }
    document.Close();
}

TEST(PageRaster, ShowsTheDeskAroundThePageAndLeavesBlankTilesUnrendered) {
    HostApplication host;
    HostDocument document = host.CreateDocument(100, 100);
    HostLayer layer = document.ActiveLayer();
    // Copies of a sheet's artwork 100 mm beyond the page on either side.
    for (const double x : {-150.0, 200.0}) {
        HostShape copy = layer.CreateRectangle2(x, 0, 50, 100);
        copy.Fill().ApplyUniformFill(host.CreateCMYKColor(0, 0, 0, 100));
        copy.Outline().SetNoOutline();
    }
    const HostPage page = document.ActivePage();
    PageRaster raster;
    // At about a tenth of a screen's size, the desk from 2 m left of the page to 2 m right of it.
    constexpr double kZoom = 0.4;
    const QImage desk = raster.render(page, {-2000, -600, 4100, 1300}, kZoom, DisplayMode::Normal);
    const auto lightness = [&](double x, double y) {  // millimetres from the page's lower-left corner
        return desk.pixelColor(int((x + 2000) * kZoom), int((700 - y) * kZoom)).lightness();
    };
    for (const double x : {-145.0, -125.0, -105.0, 205.0, 225.0, 245.0}) EXPECT_LT(lightness(x, 50), 40) << x;
    for (const double x : {-300.0, 50.0, 500.0, 1400.0}) EXPECT_GT(lightness(x, 50), 240) << x;
    // Far out on the desk nothing reaches a tile, and none is rendered there.
    EXPECT_LT(raster.work().pixels, std::int64_t(desk.width()) * desk.height() / 2);
    document.Close();
}

}  // namespace
}  // namespace ovelin
