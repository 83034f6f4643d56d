/*
 * Checks that the list of printing plates taken from a document is right, and that hiding all but
 * one leaves the view showing the ink a real separation gives. The program renders its own
 * document model to ink rasters, Ghostscript separates the PDF published from the same document,
 * and the two are compared block by block. collectPlates does more than read: it also sets
 * overprint on full black shapes, so the tests that compare with a separation call it before they
 * publish. untagBlackOverprint and removeOverlay take back what the preview changed, and the
 * person's own shapes, layers and undo steps must come through unharmed.
 */
#include "addin/sepview/plates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "addin/shared/layers.h"
#include "app/host_model.h"
#include "app/page_raster.h"
#include "drawing/api/state.h"
#include "drawing/render/render.h"
#include "host/host.h"
#include "platform/files.h"
#include "support/plates.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

std::vector<std::string> namesOf(const std::vector<Plate>& plates) {
    std::vector<std::string> names;
    for (const Plate& plate : plates) names.push_back(plate.name);
    return names;
}

// The plate list names the four process inks in Chinese, while rasters and separations name them
// in English. A spot plate has one name on both sides and passes through unchanged, as Gold does.
std::string inkOf(const std::string& plate) {
    if (plate == "青色") return "Cyan";
    if (plate == "品红") return "Magenta";
    if (plate == "黄色") return "Yellow";
    if (plate == "黑色") return "Black";
    return plate;
}

// Cuts two pixels off every side of a plate stored row by row, so the result is width - 4 by
// height - 4 and callers must use that width for it. A plate of 10 by 8 becomes 6 by 4, 24 values.
std::vector<uint8_t> inner(const std::vector<uint8_t>& plate, int width, int height) {
    std::vector<uint8_t> kept;
    for (int row = 2; row < height - 2; ++row)
        for (int column = 2; column < width - 2; ++column)
            kept.push_back(plate[size_t(row) * size_t(width) + size_t(column)]);
    return kept;
}

/// The active page as the view paints it: every ink's coverage, by ink name, less the outermost pixels,
/// where a hidden black plate shows the page's edge.
std::map<std::string, std::vector<uint8_t>> viewPlates(HostDocument document, double dpi) {
    // The host numbers pages from 1 and the snapshot from 0, hence the - 1.
    const drawing::Scene scene = viewScene(modelOf(document).snapshot(),
                                           size_t(document.ActivePage().Index() - 1), DisplayMode::Overprint);
    const drawing::InkRaster raster = drawing::renderInks(scene, {.dpi = dpi});
    std::map<std::string, std::vector<uint8_t>> plates;
    for (size_t ink = 0; ink < raster.inks.size(); ++ink)
        plates[raster.inks[ink].name] = inner(raster.plate(ink), raster.width, raster.height);
    return plates;
}

/// The share of 4 × 4 blocks whose average ink differs by more than a quarter of full ink. Blocks, since
/// the two painters smooth the edges of small text differently.
double differingShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width) {
    // Plates of different sizes, or without pixels, count as wholly different. That fails the
    // caller's limit of 0.01 and keeps the loops from reading past the shorter plate.
    if (a.size() != b.size() || a.empty()) return 1;
    const int height = int(a.size()) / width;
    size_t blocks = 0, differing = 0;
    // Only whole blocks are counted, so a strip of up to three pixels at the right or bottom is
    // left out. A width of 138 gives 34 blocks, which cover 136 columns.
    for (int top = 0; top + 4 <= height; top += 4)
        for (int left = 0; left + 4 <= width; left += 4) {
            int sum = 0;
            for (int row = top; row < top + 4; ++row)
                for (int column = left; column < left + 4; ++column) {
                    const size_t at = size_t(row) * size_t(width) + size_t(column);
                    // The difference keeps its sign, so ink that one painter sets a pixel aside
                    // from the other cancels out within the block.
                    sum += int(a[at]) - int(b[at]);
                }
            ++blocks;
            // The division is in whole numbers, so a block counts from a sum of 1040 on. Four
            // pixels of full ink against none give 1020 / 16 = 63 and pass; five give 1275 / 16 =
            // 79 and count.
            differing += std::abs(sum) / 16 > 64;
        }
    return double(differing) / double(blocks);
}

bool blank(const std::vector<uint8_t>& plate) {
    return std::all_of(plate.begin(), plate.end(), [](uint8_t value) { return value == 0; });
}

/// With every plate but `shown` hidden, the view shows that plate as Ghostscript separates the
/// published file, and no other ink.
void expectViewShowsOnly(HostDocument document, const std::vector<Plate>& plates, const std::string& shown,
                         const test::Plates& judge) {
    // Names the plate in each failure below, since callers run this in a loop.
    SCOPED_TRACE(shown);
    std::set<std::string> hidden;
    for (const Plate& plate : plates)
        if (plate.name != shown) hidden.insert(plate.name);
    // The overlay does the hiding, so it must be in place before viewPlates takes its snapshot.
    // The loop calls this once per plate, and each call has to replace the hidden set of the one
    // before. Rendering at the judge's resolution keeps both plates the same size, which
    // differingShare needs.
    buildOverlay(document, plates, hidden, false);
    const auto view = viewPlates(document, judge.dpi);
    for (const auto& [ink, coverage] : view) {
        if (ink == inkOf(shown)) continue;
        EXPECT_TRUE(blank(coverage)) << ink << " still shows";
    }
    const auto ours = view.find(inkOf(shown));
    const auto theirs = judge.plates.find(inkOf(shown));
    // Both lookups are settled before their iterators are followed. ASSERT returns from this
    // helper only, so a caller's loop goes on with its next plate.
    ASSERT_NE(theirs, judge.plates.end());
    ASSERT_NE(ours, view.end());
    EXPECT_LT(differingShare(ours->second, inner(theirs->second, judge.width, judge.height), judge.width - 4),
              0.01);
}

// Letters follow the order of the list, not a fixed one, so magenta first gives MCYK. Only a whole
// process name counts: 黑色专版 contains the name of black and is still a spot plate. The caption
// drops the S part when there are no spots but keeps 0C.
TEST(PlateCaption, LettersAndCounts) {
    struct Case {
        std::vector<std::string> names;
        const char* letters;
        const char* caption;
    };
    const Case cases[] = {
        {{"青色", "品红", "黄色", "黑色", "专色A", "专色B"}, "CMYK", "4C + 2S  共6个色"},
        {{"青色", "品红", "黄色", "黑色"}, "CMYK", "4C  共4个色"},
        {{"A", "B", "C"}, "", "0C + 3S  共3个色"},
        {{"品红", "青色", "黄色", "黑色", "专色"}, "MCYK", "4C + 1S  共5个色"},
        {{"黑色专版"}, "", "0C + 1S  共1个色"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(processLetters(c.names), c.letters);
        EXPECT_EQ(plateCountCaption(c.names), c.caption);
    }
}

class Plates : public ::testing::Test {
protected:
    void SetUp() override { document = app.CreateDocument(100, 100); }
    // Closing shortens the collection, so the first document is taken until none is left. This
    // also covers documents a test created or opened besides the fixture's own.
    void TearDown() override {
        while (app.Documents().Count() > 0) app.Documents().Item(1).Close();
    }
    // Without an outline only the fill can add a plate or ink. The side of 30 makes neighbours
    // placed 10 or 15 apart overlap.
    HostShape rect(double x, double y, const HostColor& fill) {
        HostShape shape = document.ActiveLayer().CreateRectangle2(x, y, 30, 30);
        shape.Fill().ApplyUniformFill(fill);
        shape.Outline().SetNoOutline();
        return shape;
    }
    // Each spot gets the same four values, so two spots differ in name and tint alone.
    HostColor spot(const std::string& name, double tint = 100) {
        return app.CreateSpotColor(name, {0, 50, 100, 0}, tint);
    }
    HostApplication app;
    HostDocument document;
};

// A spot name makes one plate, whatever its tint and whether it is met in a fill, an outline or a
// fountain. The name ending in C is used three times on two shapes and listed once; the same name
// without the C is another plate. The process plates lead the list although the only process
// colour here has no ink.
TEST_F(Plates, EachNameOnceAndWhole) {
    rect(10, 10, spot("PANTONE 185 C", 40));
    rect(20, 20, spot("PANTONE 185"));
    HostShape both = rect(30, 30, spot("PANTONE 185 C"));
    both.Outline().SetProperties({.width = 1, .color = spot("PANTONE 185 C")});
    // Made last, this shape lies in front, so its spot comes before the two made earlier. The
    // fountain's other end carries no ink and adds nothing.
    HostShape fountain = rect(40, 40, app.CreateCMYKColor(0, 0, 0, 0));
    fountain.Fill().ApplyFountainFill(spot("金"), app.CreateCMYKColor(0, 0, 0, 0));
    const std::vector<Plate> plates = collectPlates(document, false);
    // Front first, as the page lists its shapes.
    EXPECT_EQ(namesOf(plates), (std::vector<std::string>{"青色", "品红", "黄色", "黑色", "金",
                                                         "PANTONE 185 C", "PANTONE 185"}));
    // A plate carries its colour as text that CreateColorFromString can turn back into a colour,
    // here cyan at full ink.
    EXPECT_EQ(plates[0].colour, "CMYK,USER,100,0,0,0,0");
    HostColor listed = app.CreateColorFromString(plates[4].colour);
    EXPECT_DOUBLE_EQ(listed.Tint(), 100) << "the plate, not the tint met first";
}

// The plates are listed for the page in view, but the document's next publish still writes every page.
TEST_F(Plates, TheDocumentKeepsItsPrintRange) {
    rect(10, 10, app.CreateCMYKColor(100, 0, 0, 0));
    for (const bool selectionOnly : {false, true}) {
        // Set anew in each pass, so the second does not start from what the first left behind.
        document.PrintSettings().SetPrintRange(PrintRange::Document);
        collectPlates(document, selectionOnly);
        EXPECT_EQ(document.PrintSettings().PrintRange(), PrintRange::Document) << selectionOnly;
    }
}

// While the preview is open, full black overprints and a tag in the shape's name marks what was
// switched on. The shapes cover a plain fill, a fill that overprinted already, an outline, a
// lighter grey and the contents of a clip.
TEST_F(Plates, BlackOverprintsWhileOpenAndEveryDocumentGetsItBack) {
    HostColor black = app.CreateCMYKColor(0, 0, 0, 100);
    HostShape plain = rect(10, 10, black);
    plain.SetName("底色");
    HostShape already = rect(20, 20, black);
    already.SetOverprintFill(true);
    HostShape outlined = rect(30, 30, black);
    outlined.Outline().SetProperties({.width = 1, .color = black});
    HostShape grey = rect(40, 40, app.CreateCMYKColor(0, 0, 0, 80));
    HostShape frame = rect(50, 50, app.CreateCMYKColor(100, 0, 0, 0));
    HostShape inside = rect(55, 55, black);
    inside.AddToPowerClip(frame);
    // The clip above is the person's last step, and the undo name must still give it after the
    // preview's changes and again after they are taken back.
    const std::string before = document.UndoName();
    {
        // collectPlates changes shapes, and this scope keeps those changes from becoming a step.
        // It has to end before the undo name is compared.
        PreviewStep step(document);
        collectPlates(document, false);
    }
    EXPECT_EQ(document.UndoName(), before) << "the preview's own changes are no step";
    EXPECT_TRUE(plain.OverprintFill());
    EXPECT_NE(plain.Name().find(kFillTag), std::string::npos);
    EXPECT_TRUE(outlined.OverprintFill() && outlined.OverprintOutline());
    EXPECT_NE(outlined.Name().find(kOutlineTag), std::string::npos);
    EXPECT_FALSE(grey.OverprintFill());
    EXPECT_TRUE(inside.OverprintFill());

    // Another document becomes active, as when the person switches: closing still cleans the first.
    HostDocument other = app.CreateDocument(50, 50);
    other.Activate();
    // It is given no document, so it has to find the tagged shapes in a document that is not the
    // active one.
    untagBlackOverprint();
    EXPECT_EQ(document.UndoName(), before);
    EXPECT_FALSE(plain.OverprintFill());
    EXPECT_EQ(plain.Name(), "底色");
    EXPECT_TRUE(already.OverprintFill()) << "it overprinted before";
    EXPECT_FALSE(outlined.OverprintFill() || outlined.OverprintOutline());
    EXPECT_FALSE(inside.OverprintFill());
    EXPECT_EQ(inside.Name(), "");
    // The person's last step comes back out of the clip, and with it no overprint.
    document.Undo();
    EXPECT_FALSE(inside.OverprintFill());
    EXPECT_EQ(inside.Name(), "");
    EXPECT_TRUE(plain.Exists());
}

TEST_F(Plates, OnlyTheOverlayIsTakenForOne) {
    // A layer of the person's that happens to have the scratch name keeps its artwork.
    HostLayer own = document.ActivePage().CreateLayer(kScratchLayer);
    HostShape art = own.CreateRectangle2(0, 0, 10, 10);
    HostLayer master = document.MasterPage().CreateLayer(kScratchLayer);
    master.CreateRectangle2(0, 0, 10, 10);
    // The name alone does not make a layer an overlay. With no overlay to take away, removeOverlay
    // answers false and leaves both layers as they are.
    EXPECT_FALSE(isOverlayLayer(own));
    EXPECT_FALSE(isOverlayLayer(master));
    EXPECT_TRUE(overlayLayer(document).IsNull());
    EXPECT_FALSE(removeOverlay(document));
    EXPECT_TRUE(art.Exists());

    rect(10, 10, app.CreateCMYKColor(100, 0, 0, 0));
    // Nothing is hidden here, yet the layer is built all the same.
    const HostLayer overlay = buildOverlay(document, collectPlates(document, false), {}, false);
    EXPECT_TRUE(isOverlayLayer(overlay));
    EXPECT_FALSE(overlay.Printable());
    EXPECT_FALSE(overlay.Editable());
    // Above every layer of the page, the person's top one included.
    const std::vector<HostLayer> layers = document.ActivePage().AllLayers().Items();
    // AllLayers lists the bottom layer first, so the topmost is the last one left once special
    // layers are skipped.
    std::vector<HostLayer> ordinary;
    for (const HostLayer& layer : layers)
        if (!layer.IsSpecial()) ordinary.push_back(layer);
    ASSERT_FALSE(ordinary.empty());
    EXPECT_EQ(ordinary.back(), overlay);
    EXPECT_TRUE(removeOverlay(document));
    EXPECT_TRUE(art.Exists());
    EXPECT_TRUE(overlayLayer(document).IsNull());
}

TEST_F(Plates, TheViewShowsTheOnePlateLeftAsGhostscriptSeparatesIt) {
    test::ScratchFolder folder;
    // Each square overlaps the next by 15, so the plates also depend on whether the upper one
    // knocks out or overprints the lower.
    rect(10, 10, app.CreateCMYKColor(100, 0, 0, 0));
    rect(25, 25, app.CreateCMYKColor(0, 60, 100, 0));
    HostShape black = rect(40, 40, app.CreateCMYKColor(0, 0, 0, 100));
    (void)black;
    rect(55, 55, spot("Gold", 60));
    // Black overprints while the preview is open, in the view and in what is published meanwhile.
    const std::vector<Plate> plates = collectPlates(document, false);
    const std::string pdf = folder / "drawn.pdf";
    // Published after collectPlates has set black to overprint and before an overlay exists, so
    // the reference holds the artwork alone, with the same overprint as the view.
    document.PublishToPdf(pdf);
    const test::Plates judge = test::separateWithGhostscript(readFile(pdf), 36);
    ASSERT_EQ(namesOf(plates), (std::vector<std::string>{"青色", "品红", "黄色", "黑色", "Gold"}));
    for (const char* shown : {"青色", "黄色", "黑色", "Gold"})
        expectViewShowsOnly(document, plates, shown, judge);
}

// The two separations serve different ends. The one of the sample tells which inks must be listed;
// the one of the opened document, published again after collectPlates, is what the view is
// compared with.
TEST_F(Plates, AnImportedPageIsListedShownAndWrittenAsImportedAgain) {
    // A print file of process and spot inks with overprinting black, made here and opened as a PDF.
    test::ScratchFolder folder;
    rect(10, 10, app.CreateCMYKColor(100, 0, 0, 0));
    rect(25, 25, spot("Gold", 60));
    HostShape black = rect(40, 40, app.CreateCMYKColor(0, 0, 0, 100));
    black.SetOverprintFill(true);
    const std::string sample = folder / "print file.pdf";
    document.PublishToPdf(sample);
    HostDocument opened = app.OpenDocument(sample);
    const test::Plates original = test::separateWithGhostscript(readFile(sample), 36);
    const std::vector<Plate> plates = collectPlates(opened, false);
    const std::string pdf = folder / "open.pdf";
    opened.PublishToPdf(pdf);
    const test::Plates judge = test::separateWithGhostscript(readFile(pdf), 36);
    for (const auto& [ink, coverage] : original.plates) {
        // A separation can hold a plate without ink, and such a plate need not be listed.
        if (blank(coverage)) continue;
        bool listed = false;
        for (const Plate& plate : plates) listed = listed || inkOf(plate.name) == ink;
        EXPECT_TRUE(listed) << ink;
    }
    // A listed plate that the separation lacks has nothing to be compared with and would stop at
    // the lookup in expectViewShowsOnly.
    for (const Plate& plate : plates)
        if (judge.plates.contains(inkOf(plate.name))) expectViewShowsOnly(opened, plates, plate.name, judge);
    // Both clean-ups come before the last check, since the page must still have its source once
    // the preview has come and gone.
    removeOverlay(opened);
    untagBlackOverprint();
    const HostShape page = opened.ActivePage().Shapes().Item(1);
    const auto& contents = modelOf(opened).value(drawing::api::Access::id(page)).contents;
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->source()) << "the page is written as it was imported";
}

}  // namespace
}  // namespace ovelin
