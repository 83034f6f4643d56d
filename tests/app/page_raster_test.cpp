#include "app/page_raster.h"

#include <gtest/gtest.h>

namespace ovelin {
namespace {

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

TEST(PageRaster, RendersOnlyTheAreaAskedForAndKeepsItWhileNothingChanges) {
    HostApplication host;
    HostDocument document = host.CreateDocument(100, 100);
    HostShape black = document.ActiveLayer().CreateRectangle2(50, 0, 50, 100);
    black.Fill().ApplyUniformFill(host.CreateCMYKColor(0, 0, 0, 100));
    PageRaster raster;
    const HostPage page = document.ActivePage();
    // The right half of the page and 10 mm beyond it, at 2 pixels a millimetre.
    const QImage& first = raster.render(page, {50, 0, 60, 100}, 2, DisplayMode::Normal);
    EXPECT_EQ(first.size(), QSize(120, 200));
    EXPECT_LT(first.pixelColor(10, 100).lightness(), 60);
    EXPECT_GT(first.pixelColor(110, 100).lightness(), 200);  // beyond the page: nothing painted
    const qint64 kept = first.cacheKey();
    EXPECT_EQ(raster.render(page, {50, 0, 60, 100}, 2, DisplayMode::Normal).cacheKey(), kept);
    black.Move(-50, 0);
    EXPECT_GT(raster.render(page, {50, 0, 60, 100}, 2, DisplayMode::Normal).pixelColor(10, 100).lightness(),
              200);
    document.Close();
}

}  // namespace
}  // namespace ovelin
