/*
 * Drives the bleed commands on host documents and checks the resulting shapes, undo steps, prompts
 * and published ink. A test draws shapes, selects them, runs a command on the document and then
 * measures the returned group or the new selection. Expected boxes rest on the default bleed of 3
 * mm unless a test enters another width. The publishing tests go further and have Ghostscript
 * separate the PDF into plates, so that they judge the ink on the page and not just the shapes'
 * boxes.
 */
#include "addin/bleed/bleed.h"

#include <gtest/gtest.h>

#include <functional>

#include "drawing/api/state.h"
#include "platform/files.h"
#include "platform/prompts.h"
#include "platform/settings.h"
#include "support/plates.h"
#include "support/recording_prompter.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

using Answering = test::RecordingPrompter;

class AutoBleed : public testing::Test {
protected:
    AutoBleed() { setSettingsRoot(settings.path()); }
    // The destructor body runs before the members are destroyed, so the override is lifted while
    // the scratch folder still exists.
    ~AutoBleed() override { setSettingsRoot({}); }

    test::ScratchFolder settings;
    // Exists for its side effect. Members are initialised in the order they are declared, so the
    // reset must stand before app and document; moved below them, it would reset the state they
    // had just been created in.
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    HostDocument document = app.CreateDocument(210, 297);
    HostLayer layer = document.ActiveLayer();
    // No command receives this object as an argument: tests set what it will type and read back
    // what was said.
    Answering prompts;

    HostShape filled(double x, double y, double w, double h) {
        // CreateRectangle is given two opposite corners, not a size: filled(20, 30, 100, 50)
        // passes 20, 30, 120, 80.
        HostShape shape = layer.CreateRectangle(x, y, x + w, y + h);
        shape.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 0, 100));
        return shape;
    }
    static BleedOptions welding() {
        BleedOptions options;
        options.weldSolids = true;
        return options;
    }
};

// The small default suits vector shapes. Bitmap tests pass a wider tolerance because a bitmap's
// edges fall on whole pixels: about 0.17 mm at 150 per inch and 0.35 mm at 72.
void expectBox(const Box& box, const Box& expected, double tolerance = 1e-6) {
    EXPECT_NEAR(box.x, expected.x, tolerance);
    EXPECT_NEAR(box.y, expected.y, tolerance);
    EXPECT_NEAR(box.width, expected.width, tolerance);
    EXPECT_NEAR(box.height, expected.height, tolerance);
}

TEST_F(AutoBleed, RefusesAnEmptySelection) {
    EXPECT_FALSE(autoBleed(document, welding()).ran);
    EXPECT_EQ(prompts.said, std::vector<std::string>{"请选择对象！"});
    EXPECT_EQ(prompts.titles, std::vector<std::string>{"出错啦"});
    // The refusal must come before an undo step is opened, or the user would be left with an empty
    // one.
    EXPECT_FALSE(document.CanUndo());
}

TEST_F(AutoBleed, AWeldedRectangleCoversTheBleedBoxInOneUndoStep) {
    // Both modes share one document, so each pass has to end with an empty layer: the undo removes
    // the bleed, and the card is then deleted.
    for (const bool trimAll : {true, false}) {
        SCOPED_TRACE(trimAll ? "trim all" : "trim bitmaps");
        HostShape card = filled(20, 30, 100, 50);
        card.Select();
        BleedOptions options = welding();
        options.trimBitmapsOnly = !trimAll;
        const BleedResult result = autoBleed(document, options);
        ASSERT_TRUE(result.ran);
        ASSERT_EQ(result.group.Shapes().Count(), 1);
        HostShape welded = result.group.Shapes().Item(1);
        // The card at 20, 30 measuring 100 by 50 grows by 3 on each side: 20 - 3 = 17, 30 - 3 =
        // 27, 100 + 6 = 106 and 50 + 6 = 56.
        expectBox(welded.GetBoundingBox(), {17, 27, 106, 56});
        // A single subpath shows that the pieces fused without a gap or a hole between them.
        EXPECT_EQ(welded.Curve().SubPaths().Count(), 1);
        EXPECT_EQ(document.UndoName(), "自动加出血");
        EXPECT_EQ(layer.Shapes().Count(), 1);  // no frame, trim rectangle or loose piece is left
        document.Undo();
        // The handle taken before the run has to be valid again after a single undo.
        EXPECT_TRUE(card.Exists());
        EXPECT_EQ(layer.Shapes().Count(), 1);
        card.Delete();
    }
}

TEST_F(AutoBleed, PiecesMirrorTheEdgesAndStayApartWithoutAWeld) {
    HostShape card = filled(0, 0, 100, 50);
    HostShape inside = filled(40, 20, 10, 10);  // at no edge: into the group unchanged
    HostShapeRange both;
    both.Add(card);
    both.Add(inside);
    both.CreateSelection();
    BleedOptions options;
    // With no trim the card keeps its size, so the overlap of the pieces comes from the inward
    // shift alone.
    options.trim = 0;
    options.inwardShift = 0.3;
    const BleedResult result = autoBleed(document, options);
    ASSERT_TRUE(result.ran);
    // The card (trimmed by nothing), its cut pieces, and the inner square.
    ASSERT_EQ(result.group.Shapes().Count(), 3);
    // The shift moves the pieces 0.3 inwards over the card, yet the outer edge must still lie a
    // full 3 mm out.
    expectBox(result.group.GetBoundingBox(), {-3, -3, 106, 56});
    EXPECT_TRUE(inside.Exists());
    // Counts the selected shapes that were handled, including the one that needed no bleed.
    EXPECT_EQ(result.shapes, 2);
    // The cut pieces sit in a nested group, which is told from the card and the inner square by
    // its type.
    HostShape pieces;
    for (const HostShape& member : result.group.Shapes().All().Items())
        if (member.Type() == ShapeType::Group) pieces = member;
    ASSERT_FALSE(pieces.IsNull());
    std::vector<std::string> names;
    for (const HostShape& piece : pieces.Shapes().All().Items()) names.push_back(piece.Name());
    // Sorted so that the check does not depend on how the pieces are stacked.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B", "L", "R", "T"}));
    // The reference point belongs to the document, so a command that changes it for its own work
    // has to restore it.
    EXPECT_EQ(document.ReferencePoint(), ReferencePoint::TopLeft);  // put back as it was
}

TEST_F(AutoBleed, ASliverAtTheEdgeIsKeptWhole) {
    HostShape card = filled(0, 0, 100, 50);
    HostShape rule = filled(0, 20, 0.15, 5);  // thinner than the trim
    HostShapeRange both;
    both.Add(card);
    both.Add(rule);
    both.CreateSelection();
    BleedOptions options;
    options.trim = 0.2;
    ASSERT_TRUE(autoBleed(document, options).ran);
    EXPECT_TRUE(rule.Exists());
    // Taking 0.2 off a width of 0.15 would leave less than nothing, so the rule has to come
    // through with its box unchanged.
    expectBox(rule.GetBoundingBox(), {0, 20, 0.15, 5});
}

TEST_F(AutoBleed, ABitmapMergesWithItsBleedIntoOneBitmap) {
    HostShape photo = filled(10, 10, 60, 40).ConvertToBitmap({.resolution = 150});
    // Measured after the conversion, since the bitmap's box need not be exactly the 60 by 40 that
    // was drawn.
    const Box before = photo.GetBoundingBox();
    photo.Select();
    BleedOptions options;
    options.trimBitmapsOnly = true;
    options.mergeLetter = 'N';
    options.resolution = 150;
    const BleedResult result = autoBleed(document, options);
    // On a failure, the last prompt tells why the command refused. The emptiness test is needed
    // because back() on an empty vector is undefined.
    ASSERT_TRUE(result.ran) << (prompts.said.empty() ? "" : prompts.said.back());
    ASSERT_EQ(result.group.Shapes().Count(), 1);
    HostShape merged = result.group.Shapes().Item(1);
    EXPECT_EQ(merged.Type(), ShapeType::Bitmap);
    // One pixel at this resolution is about 0.17 mm, which the tolerance of 0.2 just covers.
    expectBox(merged.GetBoundingBox(), before.grown(3), 0.2);
}

TEST_F(AutoBleed, TheWholeToBitmapModeMakesFourStrips) {
    filled(0, 0, 100, 50).Select();
    BleedOptions options;
    options.wholeToBitmap = true;
    options.resolution = 72;
    options.inwardShift = 0.3;
    const BleedResult result = autoBleed(document, options);
    ASSERT_TRUE(result.ran);
    std::vector<std::string> names;
    // The group may hold other members besides the strips, so only bitmaps are collected.
    for (const HostShape& member : result.group.Shapes().All().Items())
        if (member.Type() == ShapeType::Bitmap) names.push_back(member.Name());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B", "L", "R", "T"}));
    // The strips are rendered at 72 pixels per inch, where one pixel is about 0.35 mm.
    expectBox(result.group.GetBoundingBox(), {-3, -3, 106, 56}, 0.4);
    EXPECT_EQ(layer.Shapes().Count(), 1);  // the mirrored copies are gone
}

TEST_F(AutoBleed, AFailureTakesTheWholeRunBack) {
    HostShape card = filled(0, 0, 100, 50);
    HostShape other = filled(0, 0, 10, 10);
    HostShapeRange both;
    both.Add(card);
    both.Add(other);
    both.CreateSelection();
    BleedOptions options = welding();
    // The dialog disables the factor in mirror mode, so mirroring is switched off here for the
    // zero stretch to be met.
    options.mirror = false;
    options.stretch = 0;  // a stretch the host refuses, met after the first shape was trimmed
    EXPECT_FALSE(autoBleed(document, options).ran);
    // Has to be an ASSERT, because the next line calls back() on the list of titles.
    ASSERT_EQ(prompts.said.size(), 1u);
    // This title ends in an exclamation mark, unlike the one shown for an empty selection.
    EXPECT_EQ(prompts.titles.back(), "出错啦！");
    EXPECT_TRUE(card.Exists());
    EXPECT_TRUE(other.Exists());
    EXPECT_EQ(layer.Shapes().Count(), 2);
    // The command's own undo name must not remain on top once the run has been taken back.
    EXPECT_NE(document.UndoName(), "自动加出血");
}

TEST_F(AutoBleed, FrameAndGuidesAskForTheWidthAndKeepIt) {
    HostShape card = filled(10, 10, 50, 20);
    card.Select();
    // The typed unit is accepted, and what is remembered is the bare number: the second offer
    // below is "2".
    prompts.typed = "2mm";
    ASSERT_TRUE(addBleedFrame(document, false));
    // Nothing has been stored in the fresh settings folder yet, so this is the default width.
    EXPECT_EQ(prompts.offered.back(), "3");
    // The command leaves the new frame selected, which is why the card is selected again before
    // the next run.
    HostShape frame = document.SelectionRange().Item(1);
    // With a width of 2, the card at 10, 10 gives 10 - 2 = 8, 50 + 4 = 54 and 20 + 4 = 24.
    expectBox(frame.GetBoundingBox(), {8, 8, 54, 24});
    EXPECT_NEAR(frame.Outline().Width(), 0.1, 1e-9);
    EXPECT_EQ(frame.Fill().Type(), FillType::None);
    card.Select();
    ASSERT_TRUE(addBleedFrame(document, false));
    EXPECT_EQ(prompts.offered.back(), "2");

    prompts.typed = std::nullopt;  // cancelled: nothing happens
    card.Select();
    EXPECT_FALSE(addBleedGuides(document, false));
    // The guides offer their own value, not the 2 just used for the frame, so the two widths are
    // remembered separately.
    EXPECT_EQ(prompts.offered.back(), "0");
    // The frame's undo step is still the latest, so the cancelled command opened none of its own.
    EXPECT_EQ(document.UndoName(), "加出血框");

    document.ClearSelection();
    EXPECT_FALSE(addBleedFrame(document, false));
    EXPECT_EQ(prompts.said.back(), "没有选择物件，请选择物件");
    EXPECT_EQ(prompts.titles.back(), "温馨提示");
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

/// Ink of every plate at a point of the published page.
double inkAt(const test::Plates& plates, Point mm) {
    // Adds up the coverage of all plates, so the checks hold whichever inks the artwork uses; with
    // several inks the sum may pass 100.
    double total = 0;
    for (const auto& [ink, coverage] : plates.plates) total += plates.at(ink, mm);
    return total;
}

/// Ink reaches the bleed edge all round, corners included, and stops there.
void expectBleedAllRound(const test::Plates& plates, const Box& trim) {
    const Box bleed = trim.grown(3);
    for (const double fx : {0.0, 0.5, 1.0}) {
        for (const double fy : {0.0, 0.5, 1.0}) {
            // The middle point lies within the artwork, where neither expectation applies, which
            // leaves eight points around the trim.
            if (fx == 0.5 && fy == 0.5) continue;
            // Just inside the bleed box, beyond the trim, and well beyond the bleed.
            const Point edge{bleed.x + 1 + fx * (bleed.width - 2), bleed.y + 1 + fy * (bleed.height - 2)};
            // For a trim from 50 to 150 in x, the edge points lie at 48, 100 and 152, and these at
            // 44, 100 and 156, 3 mm outside the bleed box.
            const Point beyond{trim.x - 6 + fx * (trim.width + 12), trim.y - 6 + fy * (trim.height + 12)};
            EXPECT_GT(inkAt(plates, edge), 50) << edge.x << "," << edge.y;
            EXPECT_EQ(inkAt(plates, beyond), 0) << beyond.x << "," << beyond.y;
        }
    }
}

TEST_F(AutoBleed, PublishedBleedReachesTheEdgeForArtPhotosAndImportedPages) {
    test::ScratchFolder folder;
    // An imported page: artwork published on a page of its own, then placed on a larger one.
    {
        HostDocument art = app.CreateDocument(100, 60);
        HostShape ground = art.ActiveLayer().CreateRectangle(0, 0, 100, 60);
        ground.Fill().ApplyUniformFill(app.CreateCMYKColor(100, 0, 0, 0));
        // The stripe makes the page lopsided, so that a mirrored left edge can be told from the
        // right one.
        HostShape stripe = art.ActiveLayer().CreateRectangle(0, 0, 10, 60);
        stripe.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 100, 0, 0));
        art.PublishToPdf((folder / "art.pdf").string());
        art.Close();
    }
    // The other document was created and closed in between, so the one under test is made active
    // again before shapes are selected in it.
    document.Activate();
    struct Case {
        const char* name;
        // A function rather than a finished shape, so that a case draws its artwork only after the
        // layer has been cleared of the previous one.
        std::function<HostShape()> make;
    };
    const Case cases[] = {
        {"vector art", [&] { return filled(50, 50, 100, 60); }},
        {"photograph", [&] { return filled(50, 50, 100, 60).ConvertToBitmap({.resolution = 150}); }},
        {"imported page",
         [&] {
             HostShape page = layer.ImportFile((folder / "art.pdf").string()).Item(1);
             const Box box = page.GetBoundingBox();
             // Brings the imported page to 50, 50, the position of the other two cases.
             page.Move(50 - box.x, 50 - box.y);
             return page;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop variable is const, so Delete is called on a copy of the handle, which still
        // refers to the same shape.
        for (const HostShape& old : layer.Shapes().All().Items()) HostShape(old).Delete();
        HostShape art = c.make();
        // Taken before the run, because the command trims the artwork and may replace it.
        const Box trim = art.GetBoundingBox();
        art.Select();
        ASSERT_TRUE(autoBleed(document, BleedOptions{}).ran)
            << (prompts.said.empty() ? "" : prompts.said.back());
        const std::string pdf = (folder / "bled.pdf").string();
        document.PublishToPdf(pdf);
        const test::Plates plates = test::separateWithGhostscript(readFile(pdf), 72);
        expectBleedAllRound(plates, trim);
        // Inside the trim the artwork is as it was, but for the trim's tenth of a millimetre.
        EXPECT_GT(inkAt(plates, trim.centre()), 50);
        if (std::string(c.name) == "imported page") {
            // The stripe covers the leftmost 10 mm of the page, so 5 mm in lies on it.
            EXPECT_GT(plates.at("Magenta", {trim.x + 5, trim.centre().y}), 90);
            EXPECT_GT(plates.at("Magenta", {trim.x - 2, trim.centre().y}), 90);  // the stripe mirrored out
            // The right edge is plain cyan, so magenta here would mean that the bleed was taken
            // from the wrong side.
            EXPECT_LT(plates.at("Magenta", {trim.right() + 2, trim.centre().y}), 10);
        }
    }
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST_F(AutoBleed, AnEdgePhotoStaysBetweenItsBackgroundAndItsCaption) {
    HostShape background = filled(0, 0, 100, 60);
    // Starting at 0, 0 and measuring 40 by 30, the photo touches the left and bottom edges of the
    // 100 by 60 background.
    HostShape photo = filled(0, 0, 40, 30).ConvertToBitmap({.resolution = 72});  // at two edges, left out
    HostShape caption = filled(60, 40, 20, 5);                                   // at no edge
    HostShapeRange all;
    all.Add(background);
    all.Add(photo);
    all.Add(caption);
    all.CreateSelection();
    const BleedResult result = autoBleed(document, BleedOptions{});
    ASSERT_TRUE(result.ran);
    // Front first: the caption, then the photo (with its bleed), then the background.
    std::vector<ShapeType> order;
    // Groups of bleed pieces are left out, so that only the stacking of the artwork itself is
    // compared.
    for (const HostShape& member : result.group.Shapes().All().Items())
        if (member.Type() != ShapeType::Group) order.push_back(member.Type());
    ASSERT_GE(order.size(), 3u);
    // The caption touches no edge, so it is neither trimmed nor replaced and is still a rectangle.
    EXPECT_EQ(order.front(), ShapeType::Rectangle);
    const auto photoAt = std::find(order.begin(), order.end(), ShapeType::Bitmap);
    ASSERT_NE(photoAt, order.end());
    // The search starts at the photo, so a curve in front of it would not satisfy the check.
    EXPECT_TRUE(std::find(photoAt, order.end(), ShapeType::Curve) != order.end());  // the trimmed background
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST_F(AutoBleed, AClipIsWidenedAndItsContentsBledAgainstTheirOwnBounds) {
    HostShape container = filled(20, 20, 100, 60);
    // Both boxes grow by 3, each from its own bounds: the frame from 20, 20, 100, 60 to 17, 17,
    // 106, 66, and the contents from 30, 30, 40, 20 to 27, 27, 46, 26.
    HostShape inside = filled(30, 30, 40, 20);  // the contents' own bounds, smaller than the frame
    inside.AddToPowerClip(container);
    container.Select();
    BleedOptions options = welding();
    options.weldClips = true;
    options.insideClips = true;
    const BleedResult result = autoBleed(document, options);
    ASSERT_TRUE(result.ran) << (prompts.said.empty() ? "" : prompts.said.back());
    ASSERT_EQ(result.group.Shapes().Count(), 1);
    HostShape widened = result.group.Shapes().Item(1);
    ASSERT_FALSE(widened.PowerClip().IsNull());
    expectBox(widened.GetBoundingBox(), {17, 17, 106, 66});
    // The contents got a bleed of their own, against their own bounds, welded into one shape.
    const HostShapeRange contents = widened.PowerClip().Shapes().All();
    expectBox(contents.GetBoundingBox(), {27, 27, 46, 26});
    // Work inside the clip must not leave the document in its editing mode.
    EXPECT_FALSE(document.IsEditing());
    // The container and the shape inside it are counted separately.
    EXPECT_EQ(result.shapes, 2);
}

TEST_F(AutoBleed, TrimSizeArtworkPublishesItsBleedInsideTheBleedBox) {
    HostDocument card = app.CreateDocument(90, 54);
    HostShape ground = card.ActiveLayer().CreateRectangle(0, 0, 90, 54);
    ground.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 100, 0, 0));
    // Without an outline, ink beyond the page edge can come only from the bleed.
    ground.Outline().SetNoOutline();
    ground.Select();
    ASSERT_TRUE(autoBleed(card, BleedOptions{}).ran) << (prompts.said.empty() ? "" : prompts.said.back());
    test::ScratchFolder folder;
    const std::string path = (folder / "card.pdf").string();
    card.PublishToPdf(path);
    const std::string pdf = readFile(path);
    EXPECT_EQ(test::qpdfProblems(pdf), "");

    // The trim box is the page, as wide as it and no wider.
    const test::Plates trimmed = test::separateWithGhostscript(pdf, 72);
    // 90 mm at 72 pixels per inch is about 255.1 pixels; the tolerance of 1 allows for rounding to
    // whole pixels.
    EXPECT_NEAR(trimmed.width, 90 / kMmPerInch * 72, 1);
    EXPECT_NEAR(trimmed.height, 54 / kMmPerInch * 72, 1);
    // The bleed box holds the 3 mm all round: the trim starts 3 mm in.
    const test::Plates bled = test::separateBleedWithGhostscript(pdf, 72);
    // The width is 90 + 2 * 3 = 96 mm, or about 272.1 pixels.
    EXPECT_NEAR(bled.width, 96 / kMmPerInch * 72, 1);
    EXPECT_NEAR(bled.height, 60 / kMmPerInch * 72, 1);
    for (const double fx : {0.0, 0.5, 1.0})
        for (const double fy : {0.0, 0.5, 1.0}) {
            // These plates are measured from the corner of the bleed box, so x runs from 0.5 to
            // 95.5 and y from 0.5 to 59.5.
            const Point edge{0.5 + fx * 95, 0.5 + fy * 59};  // half a millimetre inside the bleed box
            EXPECT_GT(inkAt(bled, edge), 50) << edge.x << "," << edge.y;
        }

    // A limit in the document's PDF settings keeps the bleed box to it.
    card.PdfSettings().SetSetting("BleedLimit", "1");
    card.PublishToPdf(path);
    // The artwork still carries 3 mm of bleed, but with a limit of 1 the box is 90 + 2 * 1 = 92 mm
    // wide.
    EXPECT_NEAR(test::separateBleedWithGhostscript(readFile(path), 72).width, 92 / kMmPerInch * 72, 1);
    card.Close();
}

}  // namespace
}  // namespace ovelin
