/*
 * Drives the quick commands through the host API on a small document and checks what they leave
 * behind: the shapes, the return value, the undo name and the prompts. Tests that touch a document
 * share one fixture, built anew for each test, so a test can rely on an empty page and an empty
 * list of prompts at its start. The usual path is to draw shapes, select some, call the command,
 * then read the page again through the handles kept from before the call. Several tests finish
 * with one Undo, which holds the command to a single undo step. The barcode and PDF tests also
 * write files to a scratch folder and read them back, and the last test checks a plain calculation
 * without any document.
 */
#include "addin/quick/quick.h"

#include <gtest/gtest.h>

#include "addin/shared/walk.h"
#include "drawing/api/state.h"
#include "drawing/pdf/fragment.h"
#include "drawing/pdf/reader.h"
#include "platform/files.h"
#include "platform/prompts.h"
#include "platform/settings.h"
#include "support/plates.h"
#include "support/recording_prompter.h"
#include "support/scratch_folder.h"

#include <fstream>
#include <iterator>

namespace ovelin {
namespace {

using Listening = test::RecordingPrompter;

// The order of the members matters, because C++ initialises them from top to bottom: the scratch
// folder first, then the reset of the application state, then the application, document and layer
// that are built on it.
class Quick : public testing::Test {
protected:
    // This body runs after every member is initialised, so the folder already exists here, but the
    // application has been constructed before the settings root is moved.
    Quick() { setSettingsRoot(settings.path()); }
    // The root is cleared while the folder member is still alive, since members are destroyed
    // after the destructor's body. Later tests are thus not left with a root in a folder that
    // belonged to this one.
    ~Quick() override { setSettingsRoot({}); }

    test::ScratchFolder settings;
    // The comma expression exists to run the reset at this point of the initialisation; the bool
    // itself just gives it a place among the members. Moved below the application, the reset would
    // hit state already in use.
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    HostDocument document = app.CreateDocument(210, 297);
    HostLayer layer = document.ActiveLayer();
    Listening prompts;

    // Takes a corner with a width and height, while the host wants two opposite corners: rect(10,
    // 10, 40, 20) spans x 10 to 50 and y 10 to 30. The fill is pure black, so a shape counts as
    // neither white nor rich black until a test gives it another colour.
    HostShape rect(double x, double y, double w, double h, const std::string& name = "") {
        HostShape shape = layer.CreateRectangle(x, y, x + w, y + h);
        shape.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 0, 100));
        if (!name.empty()) shape.SetName(name);
        return shape;
    }
    // The shape is a handle passed by value; setting properties through the copy changes the same
    // object on the page, which later checks on the caller's handle rely on.
    static void outline(HostShape shape, const HostColor& colour) {
        HostOutlineProperties properties;
        properties.width = 0.2;
        properties.color = colour;
        shape.Outline().SetProperties(properties);
    }
    // Clears first so that the selection is exactly the given shapes, whatever a test had selected
    // earlier.
    void select(const std::vector<HostShape>& shapes) {
        document.ClearSelection();
        document.SelectShapes(shapes);
    }
    int named(const HostPage& page, const std::string& name) { return page.FindShapes(name).Count(); }
};

TEST_F(Quick, HidingAndShowingGiveBackTheSameObjectsInOneStepEach) {
    HostShape a = rect(10, 10, 40, 20, "a");
    HostShape b = rect(100, 50, 30, 30, "b");
    select({a, b});
    ASSERT_EQ(hideSelection(document), 2);
    EXPECT_EQ(document.UndoName(), "隐藏对象");
    HostPage page = document.ActivePage();
    // The count is two both now and after showing, so it cannot tell containers from objects by
    // itself. The names checked in the loop, and the count of that name after showing, do.
    ASSERT_EQ(page.Shapes().Count(), 2);
    for (HostShape container : page.Shapes().All().Items()) {
        EXPECT_EQ(container.Name(), kHiddenName);
        EXPECT_TRUE(container.Locked());
        // A container is shrunk to almost nothing rather than taken off the page, while the object
        // inside keeps its own geometry.
        EXPECT_NEAR(container.Width(), 0.001, 1e-9);
    }
    EXPECT_EQ(page.Layers().Find("hids").IsNull(), true);
    // The objects themselves sit in the containers, where they were.
    EXPECT_EQ(a.ParentPowerClip().Name(), kHiddenName);
    // The rectangle starts at 10 and is 40 wide, so its centre stays at 10 + 40 / 2 = 30 although
    // its container is a speck.
    EXPECT_NEAR(a.CenterX(), 30, 1e-9);

    ASSERT_EQ(showHidden(document), 2);
    EXPECT_EQ(document.UndoName(), "显示所有对象");
    EXPECT_EQ(page.Shapes().Count(), 2);
    EXPECT_EQ(named(page, kHiddenName), 0);
    EXPECT_TRUE(a.Selected() && b.Selected());
    EXPECT_NEAR(b.LocationX(), 100, 1e-9);
}

// Hiding works with locked containers on the page, so a user's own layer of this name, with its
// content, must come through untouched.
TEST_F(Quick, AnExistingLayerNamedHidsIsLeftAlone) {
    HostLayer hids = document.ActivePage().CreateLayer("hids");
    HostShape kept = hids.CreateRectangle(0, 0, 5, 5);
    layer.Activate();
    HostShape a = rect(10, 10, 40, 20);
    a.Select();
    hideSelection(document);
    EXPECT_TRUE(hids.Exists());
    EXPECT_TRUE(kept.Exists());
    EXPECT_TRUE(kept.ParentPowerClip().IsNull());
}

TEST_F(Quick, NothingSelectedOrAClipBeingEditedChangesNothing) {
    EXPECT_EQ(hideSelection(document), 0);
    // This has to come before the first rectangle is drawn, as drawing would add an undo step of
    // its own.
    EXPECT_FALSE(document.CanUndo());
    HostShape frame = rect(0, 0, 50, 50);
    rect(10, 10, 5, 5).AddToPowerClip(frame);
    // From here the clip is open for editing, and showing must refuse and return 0 instead of
    // working on the page behind it.
    frame.PowerClip().EnterEditMode();
    EXPECT_EQ(showHidden(document), 0);
    // Comparing the whole list also proves that the earlier hide with an empty selection said
    // nothing; the one message comes from the open clip.
    EXPECT_EQ(prompts.said, std::vector<std::string>{"不支持在容器内应用此功能！"});
}

TEST_F(Quick, UnlockingAllKeepsHiddenObjectsHiddenAndReturnsToThePage) {
    document.AddPages(1);
    HostShape first = rect(0, 0, 10, 10, "first");
    first.SetLocked(true);
    HostShape hidden = rect(50, 50, 10, 10);
    hidden.Select();
    hideSelection(document);
    HostPage two = document.Pages().Item(2);
    HostShape second = two.ActiveLayer().CreateRectangle(0, 0, 10, 10);
    second.SetLocked(true);
    // Page one is made active again before the call, so the index checked afterwards shows that
    // the walk over both pages comes back to where it began.
    document.Pages().Item(1).Activate();
    // Three objects are locked at this point: first, second and the container of the hidden one.
    // The container is passed over, which leaves two.
    EXPECT_EQ(unlockAll(document), 2);
    EXPECT_FALSE(first.Locked());
    EXPECT_FALSE(second.Locked());
    EXPECT_TRUE(hidden.ParentPowerClip().Locked());
    EXPECT_EQ(document.ActivePage().Index(), 1);
    EXPECT_TRUE(first.Selected());
    // Shapes on the other page are unlocked but not selected; the selection covers what was
    // unlocked on the active page.
    EXPECT_FALSE(second.Selected());
}

TEST_F(Quick, RichBlackBecomesSingleBlackByTheStrictLimits) {
    struct Case {
        double c, m, y, k;
        bool converted;
    };
    // The first row lies one above each limit and is converted. The others bring one ink down to
    // its limit, cyan to 70, black to 85 and magenta to 60, and stay as they are, since a value
    // equal to the limit does not count. Changing a comparison to "at least" would turn one of
    // these rows.
    const Case cases[] = {
        {71, 61, 61, 86, true}, {70, 61, 61, 86, false}, {71, 61, 61, 85, false}, {71, 60, 61, 86, false}};
    std::vector<HostShape> shapes;
    for (const Case& c : cases) {
        HostShape shape = rect(0, 0, 10, 10);
        shape.Fill().ApplyUniformFill(app.CreateCMYKColor(c.c, c.m, c.y, c.k));
        shapes.push_back(shape);
    }
    HostShape rgb = rect(0, 0, 10, 10);
    rgb.Fill().ApplyUniformFill(app.CreateRGBColor(0, 0, 0));
    // Its fill is already single black from the helper, so the outline is the one thing here that
    // the command has to change.
    HostShape outlined = rect(0, 0, 10, 10);
    outline(outlined, app.CreateRGBColor(0, 0, 0));
    applyToAllPages(document, "转换四色黑");
    const HostColor black = app.CreateCMYKColor(0, 0, 0, 100);
    for (std::size_t i = 0; i < shapes.size(); ++i)
        EXPECT_EQ(shapes[i].Fill().UniformColor() == black, cases[i].converted) << i;
    EXPECT_TRUE(rgb.Fill().UniformColor() == black);
    EXPECT_TRUE(outlined.Outline().Color() == black);
    EXPECT_EQ(prompts.said.back(), "全部页面已转换四色黑对象！");
    EXPECT_EQ(document.UndoName(), "全部页面转换四色黑对象");
}

TEST_F(Quick, WhiteOverprintIsTakenOffFillAndOutlineApartAlsoInsideClips) {
    // White fill with a cyan outline, both overprinting: the fill must lose the flag and the
    // outline keep it, so the two are judged by their own colours.
    HostShape white = rect(0, 0, 10, 10);
    white.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 0, 0));
    outline(white, app.CreateCMYKColor(100, 0, 0, 0));
    white.SetOverprintFill(true);
    white.SetOverprintOutline(true);
    HostShape frame = rect(50, 50, 50, 50);
    // The reverse case, placed in a clip: the fill is black and the outline white. It is found
    // only if the command looks inside containers.
    HostShape inner = rect(60, 60, 10, 10);
    outline(inner, app.CreateCMYKColor(0, 0, 0, 0));
    inner.SetOverprintOutline(true);
    inner.AddToPowerClip(frame);
    HostShape coloured = rect(0, 0, 10, 10);
    coloured.SetOverprintFill(true);
    applyToAllPages(document, "去除白色叠印");
    EXPECT_FALSE(white.OverprintFill());
    EXPECT_TRUE(white.OverprintOutline());
    EXPECT_FALSE(inner.OverprintOutline());
    EXPECT_TRUE(coloured.OverprintFill());
}

TEST_F(Quick, GroupingEveryPageSkipsABlankOneAndKeepsThePage) {
    document.AddPages(2);
    rect(0, 0, 10, 10);
    rect(20, 0, 10, 10);
    document.Pages().Item(3).ActiveLayer().CreateRectangle(0, 0, 10, 10);
    // The blank page is the active one, so this checks both that it causes no failure and that the
    // command returns to it after visiting the others.
    document.Pages().Item(2).Activate();
    EXPECT_EQ(applyToAllPages(document, "群组"), 3);
    EXPECT_EQ(document.ActivePage().Index(), 2);
    EXPECT_EQ(document.Pages().Item(1).Shapes().Count(), 1);
    EXPECT_EQ(document.Pages().Item(1).Shapes().Item(1).Type(), ShapeType::Group);
    EXPECT_EQ(document.Pages().Item(2).Shapes().Count(), 0);
    EXPECT_EQ(document.Pages().Item(3).Shapes().Count(), 1);
    // One step back must restore the two loose shapes on page one, although the command worked
    // through several pages.
    document.Undo();
    EXPECT_EQ(document.Pages().Item(1).Shapes().Count(), 2);
}

TEST_F(Quick, FittingGivesThePageTheSelectionAndTheMarginOnEachSide) {
    HostShape a = rect(10, 10, 60, 50);
    HostShape b = rect(80, 20, 30, 20);
    a.SetLocked(true);
    select({a, b});
    // The two shapes together span x 10 to 110 and y 10 to 60, which is 100 x 50. A margin of 5 on
    // both sides gives a page of 110 x 60, and the left shape then starts at 5.
    ASSERT_TRUE(fitSelectionToPage(document, 5));
    EXPECT_NEAR(document.ActivePage().Width(), 110, 1e-9);
    EXPECT_NEAR(document.ActivePage().Height(), 60, 1e-9);
    EXPECT_NEAR(a.LocationX(), 5, 1e-9);
    // The gap between the left edges is still 80 - 10 = 70, so the shapes moved as one block; no
    // group may be left around them for it.
    EXPECT_NEAR(b.LocationX() - a.LocationX(), 70, 1e-9);
    // A locked shape is moved with the rest and stays unlocked afterwards.
    EXPECT_FALSE(a.Locked());
    EXPECT_TRUE(a.ParentGroup().IsNull());
}

TEST_F(Quick, FountainsAreReversedStopForStopAndTwiceGivesThemBack) {
    HostShape shape = rect(0, 0, 10, 10);
    shape.Fill().ApplyFountainFill(app.CreateCMYKColor(100, 0, 0, 0), app.CreateCMYKColor(0, 100, 0, 0));
    // Reads the stops from the shape at each call, so the same lambda gives the state before and
    // after. Stops are numbered from 1, and comparing them as text covers both the colour model
    // and the values.
    const auto colours = [&] {
        std::vector<std::string> texts;
        HostFountainColors stops = shape.Fill().Fountain().Colors();
        for (int i = 1; i <= stops.Count(); ++i) texts.push_back(stops.Item(i).Color().ToString());
        return texts;
    };
    const auto before = colours();
    shape.Select();
    EXPECT_EQ(reverseFountains(document), 1);
    const auto after = colours();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.front(), before.back());
    EXPECT_EQ(after.back(), before.front());
    reverseFountains(document);
    EXPECT_EQ(colours(), before);
}

TEST_F(Quick, AnEmptyClipboardPastesNothingAndKeepsTheTargetAndTheSelection) {
    HostShape target = rect(0, 0, 10, 10);
    HostShape other = rect(50, 50, 10, 10);
    other.Select();
    PasteOptions options;
    // With this option a successful paste removes the target, which makes its survival below a
    // real check: the clipboard has to be tested before anything is deleted.
    options.keepTarget = false;
    EXPECT_FALSE(pasteAtPoint(document, {100, 100}));
    EXPECT_NEAR(other.LocationX(), 50, 1e-9);
    EXPECT_TRUE(pasteOntoObject(document, target, options, "粘贴在选择对象").IsNull());
    EXPECT_TRUE(target.Exists());
    // Two pastes fail, yet one message is expected in all.
    EXPECT_EQ(prompts.said, std::vector<std::string>{"没有粘贴对象！"});
}

TEST_F(Quick, PastingOntoATargetTakesItsPlaceSizeAndAngle) {
    HostShape source = rect(0, 0, 20, 10);
    source.Copy();
    // The source is gone from the page before pasting, so the shape can come from the clipboard
    // alone and cannot be mistaken for the original.
    source.Delete();
    HostShape target = rect(100, 100, 40, 30);
    target.Rotate(30);
    PasteOptions options;
    options.keepTarget = false;
    options.sameSize = true;
    options.sameAngle = true;
    // The two codes, one for each direction, are added into a single value that carries both
    // alignments.
    options.align = alignCode("↑居中") + alignCode("←居中");
    HostShape group = pasteOntoObject(document, target, options, "粘贴在选择对象");
    ASSERT_FALSE(group.IsNull());
    EXPECT_FALSE(target.Exists());
    EXPECT_NEAR(group.RotationAngle(), 30, 1e-6);
    // The target runs from 100 to 140, so its centre is at 120, and turning it about its centre
    // leaves that unchanged. The pasted group must land on the same centre.
    EXPECT_NEAR(group.CenterX(), 120, 1e-6);
    // Pasting and removing the target form one step: a single undo brings the target back and
    // takes the group away.
    document.Undo();
    EXPECT_TRUE(target.Exists());
    EXPECT_FALSE(group.Exists());
}

TEST_F(Quick, PasteTargetLooksIntoGroupsAndClipsWithoutChangingThem) {
    HostShape a = rect(0, 0, 10, 10, "a");
    HostShape b = rect(20, 0, 10, 10, "b");
    select({a, b});
    HostShape group = document.SelectionRange().Group();
    HostShape frame = rect(100, 100, 50, 50, "frame");
    HostShape inner = rect(110, 110, 10, 10, "inner");
    inner.AddToPowerClip(frame);
    const std::string before = document.UndoName();
    // The point lies in the rectangle from 20 to 30 and belongs to a group; the answer is the
    // member hit, not the group.
    EXPECT_EQ(pasteTarget(document, {25, 5}).Name(), "b");
    // Both the frame and its content cover this point, and the content wins.
    EXPECT_EQ(pasteTarget(document, {115, 115}).Name(), "inner");
    EXPECT_TRUE(pasteTarget(document, {300, 300}).IsNull());
    EXPECT_TRUE(group.Exists());
    // The search must not leave a trace in the undo history, so it may not ungroup or open a clip
    // by way of a recorded change.
    EXPECT_EQ(document.UndoName(), before);
}

TEST_F(Quick, InvertingStaysInTheActiveShapesGroup) {
    HostShape a = rect(0, 0, 10, 10);
    HostShape b = rect(20, 0, 10, 10);
    HostShape c = rect(40, 0, 10, 10);
    HostShape loose = rect(80, 0, 10, 10);
    select({a, b, c});
    document.SelectionRange().Group();
    // Selecting after grouping makes a single member of the group the active shape, and that is
    // what sets the scope of the inversion: its siblings, without the shape outside the group.
    a.Select();
    ASSERT_TRUE(invertSelection(document));
    EXPECT_TRUE(b.Selected() && c.Selected());
    EXPECT_FALSE(a.Selected() || loose.Selected());
}

TEST_F(Quick, MergingKeepsALayerThatRefusedItsShapes) {
    HostPage page = document.ActivePage();
    rect(0, 0, 10, 10);
    HostLayer second = page.CreateLayer("二");
    second.CreateRectangle(0, 0, 5, 5);
    HostLayer locked = page.CreateLayer("锁");
    HostShape stuck = locked.CreateRectangle(0, 0, 5, 5);
    // The layer is closed only after its shape is drawn, as a closed layer takes no changes. That
    // is also why merging cannot move the shape, and why deleting the layer would lose it.
    locked.SetEditable(false);
    mergeAllLayers(document, false);
    EXPECT_TRUE(stuck.Exists());
    EXPECT_FALSE(page.Layers().Find("图层 1").IsNull());
    // An emptied layer may answer in either way, as a null handle or as one whose object no longer
    // exists; both count as gone.
    EXPECT_TRUE(second.IsNull() || !second.Exists());
}

TEST_F(Quick, OneFontTakesTheFirstCharactersLook) {
    HostShape text = layer.CreateArtisticText(10, 10, "甲乙丙", 12);
    // Ranges start at 0 and exclude their end, so this enlarges the second and third characters
    // and leaves the first at 12. The command must then spread 12, not 30.
    text.Text().RangeAt(1, 3).SetFontSize(30);
    text.Select();
    ASSERT_TRUE(oneFontForText(document));
    EXPECT_NEAR(text.Text().RangeAt(2, 3).FontSize(), 12, 1e-9);
    rect(0, 0, 5, 5).Select();
    EXPECT_FALSE(oneFontForText(document));
    EXPECT_EQ(prompts.said.back(), "请选择文字对象！");
}

TEST_F(Quick, ImageOverprintMakesOneMultiplyingBitmapForTheSelectionOrOneForEachShape) {
    for (const bool perShape : {false, true}) {
        SCOPED_TRACE(perShape);
        HostPage page = document.ActivePage();
        // The undo at the end of the first pass puts the three source shapes back, so they are
        // cleared here before the second pass draws its own.
        for (HostShape old : page.Shapes().All().Items()) old.Delete();
        select({rect(0, 0, 10, 10), rect(20, 0, 10, 10), rect(40, 0, 10, 10)});
        EXPECT_EQ(imageOverprint(document, perShape), perShape ? 3 : 1);
        EXPECT_EQ(document.UndoName(), "叠印图片");
        ASSERT_EQ(page.Shapes().Count(), perShape ? 3 : 1);
        for (HostShape bitmap : page.Shapes().All().Items()) {
            EXPECT_EQ(bitmap.Type(), ShapeType::Bitmap);
            EXPECT_EQ(bitmap.Transparency().MergeMode(), MergeMode::Multiply);
            EXPECT_EQ(bitmap.Transparency().AppliedTo(), TransparencyTarget::FillAndOutline);
        }
        document.Undo();
        EXPECT_EQ(page.Shapes().Count(), 3);
    }
    document.ClearSelection();
    EXPECT_EQ(imageOverprint(document, true), 0);
    // The list holds this message alone, so both successful passes ran without a prompt.
    EXPECT_EQ(prompts.said, std::vector<std::string>{"请选择对象！"});
}

TEST_F(Quick, TheBarcodeConverterWantsOneEmbeddedObject) {
    HostShape a = rect(0, 0, 10, 10);
    HostShape b = rect(20, 0, 10, 10);
    EXPECT_TRUE(oleBarcodeToVector(document, false).IsNull());
    select({a, b});
    EXPECT_TRUE(oleBarcodeToVector(document, false).IsNull());
    // Selecting one shape this way replaces the pair selected before, which brings the converter
    // past its check for a single object to its check for the type.
    a.Select();
    EXPECT_TRUE(oleBarcodeToVector(document, true).IsNull());
    EXPECT_EQ(prompts.said,
              (std::vector<std::string>{"请选择对象！", "请选择单个OLE对象", "请选择OLE条码对象"}));
    EXPECT_TRUE(a.Exists() && b.Exists());
}

/// A barcode as the host keeps an object of another program: an embedded object that prints a picture
/// of black bars, one red bar and a white ground, all in RGB but the red, 40 x 20 mm, at (100, 100).
HostShape embeddedBarcode(HostApplication& app, HostDocument document, const std::filesystem::path& folder) {
    HostDocument picture = app.CreateDocument(40, 20);
    HostLayer layer = picture.ActiveLayer();
    // Each bar has the full height and no outline, so its width on the page is exactly x1 - x0 and
    // the bounding boxes compared later are not widened by a pen.
    const auto bar = [&](double x0, double x1, const HostColor& colour) {
        HostShape shape = layer.CreateRectangle(x0, 0, x1, 20);
        shape.Outline().SetNoOutline();
        shape.Fill().ApplyUniformFill(colour);
    };
    // The ground is drawn first so that it lies behind the bars.
    bar(0, 40, app.CreateRGBColor(255, 255, 255));
    for (double x : {4.0, 10.0, 22.0}) bar(x, x + 3, app.CreateRGBColor(0, 0, 0));
    bar(30, 32, app.CreateCMYKColor(0, 100, 100, 0));
    const std::filesystem::path pdf = folder / "条码.pdf";
    picture.PublishToPdf(pdf.string());
    picture.Close();

    auto fragment = std::make_shared<drawing::PdfFragment>();
    fragment->source = drawing::PdfSource::fromBytes(readFile(pdf), "条码.pdf");
    // Moves the middle of the picture to the origin and then scales points to millimetres. The
    // translation comes first and is therefore divided by the scale: the PDF's corner at 0, 0 ends
    // at -20, -10 mm and the opposite one at 20, 10, which matches the bounds set below.
    fragment->toShape = Matrix::translation({-20 / kMmPerPoint, -10 / kMmPerPoint})
                            .then(Matrix::scaling(kMmPerPoint, kMmPerPoint));
    fragment->bounds = Box::around({}, {40, 20});
    // The embedded object is put straight into the model behind the host document.
    auto& model = drawing::api::Access::documentOf(document)->model;
    const auto layerId = drawing::api::Access::id(document.ActiveLayer());
    model.insertShape(layerId, model.children(layerId).size(), drawing::embeddedObject(fragment));
    // Taking the first item relies on the layer being empty before the insertion; the caller
    // clears it at the end of each pass.
    HostShape object = document.ActiveLayer().Shapes().Item(1);
    object.SetPosition(100, 120);
    return object;
}

TEST_F(Quick, AnEmbeddedBarcodeBecomesBlackBarsInItsPlace) {
    test::ScratchFolder folder;
    for (const bool removeWhite : {false, true}) {
        SCOPED_TRACE(removeWhite);
        HostShape barcode = embeddedBarcode(app, document, folder.path());
        // The host keeps it as it is through saving and opening.
        const std::string kept = (folder.path() / "条码.ovl").string();
        document.SaveAs(kept);
        HostDocument opened = app.OpenDocument(kept);
        ASSERT_EQ(opened.ActiveLayer().Shapes().Count(), 1);
        // The handle is pointed at the copy in the reopened file. From here on the test works in
        // that document, and the first one serves just to build the object.
        barcode = opened.ActiveLayer().Shapes().Item(1);
        ASSERT_EQ(barcode.Type(), ShapeType::Embedded);
        // Measured before the conversion, because the object is deleted by it.
        const Box place = barcode.GetBoundingBox();
        HostShape cover = opened.ActiveLayer().CreateRectangle(0, 0, 5, 5);  // in front of it
        barcode.Select();

        HostShape drawing = oleBarcodeToVector(opened, removeWhite);
        ASSERT_FALSE(drawing.IsNull());
        EXPECT_FALSE(barcode.Exists());
        EXPECT_EQ(opened.UndoName(), "OLE条码转矢量");
        EXPECT_TRUE(drawing.Selected());
        EXPECT_GT(cover.ZOrder(), 0);
        int black = 0, white = 0;
        HostShapeRange imported;
        imported.Add(drawing);
        for (HostShape piece : deepShapes(imported)) {
            // Groups and pieces without a uniform fill have no single colour to judge, so they are
            // left out of both counts.
            if (piece.Fill().Type() != FillType::Uniform) continue;
            const HostColor colour = piece.Fill().UniformColor();
            EXPECT_EQ(colour.Type(), ColorType::CMYK) << colour.ToString();
            if (colour.IsWhite()) {
                ++white;
            } else {
                EXPECT_EQ(colour.ToString(), "CMYK,USER,0,0,0,100,0");
                ++black;
            }
        }
        EXPECT_EQ(black, 4);  // the red bar too
        EXPECT_EQ(white, removeWhite ? 0 : 1);
        const Box now = drawing.GetBoundingBox();
        // Right and top are compared because the left edge may move: without the white ground the
        // bars reach from 4 to 32 mm, so the drawing is narrower than the 40 mm of the object. The
        // full width is therefore checked only while the ground stays.
        EXPECT_NEAR(now.x + now.width, place.x + place.width, 0.01);  // right and top where it was
        EXPECT_NEAR(now.y + now.height, place.y + place.height, 0.01);
        if (!removeWhite) {
            EXPECT_NEAR(now.width, 40, 0.01);
        }
        // The intermediate file must be cleaned up by the time the command returns.
        EXPECT_FALSE(
            std::filesystem::exists(std::filesystem::path(app.Utility().TempFolder()) / "Tmp_Bar.ai"));

        opened.Undo();
        EXPECT_TRUE(barcode.Exists());
        EXPECT_FALSE(drawing.Exists());
        opened.Close();
        // Empties the layer for the next pass, which again expects its new object to be the first
        // item there.
        document.ActiveLayer().Shapes().All().Delete();
    }
}

// Opened in binary mode so that no line ending is translated in the PDF data. A file that cannot
// be opened gives an empty string rather than an error.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(Quick, AllTextToCurvesOnAnImportedPdfLeavesNoTextAndTheSamePlates) {
    HostShape text = layer.CreateArtisticText(20, 200, "印前 Ovelin", 48);
    text.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 100, 0, 0));
    HostShape frame = rect(10, 10, 100, 100);
    HostShape inner = layer.CreateArtisticText(20, 50, "内容", 36);
    inner.AddToPowerClip(frame);
    test::ScratchFolder folder;
    const auto source = folder.path() / "job.pdf";
    document.PublishToPdf(source.string());

    HostDocument opened = app.OpenDocument(source.string());
    const auto texts = [&] {
        int count = 0;
        for (const HostShape& shape : deepShapes(opened.ActivePage()))
            count += shape.Type() == ShapeType::Text ? 1 : 0;
        return count;
    };
    ASSERT_GT(texts(), 0);
    // The boxes are taken before the conversion, next to the handles, since afterwards the texts
    // can no longer be measured. Texts of blanks are kept apart because they are expected to
    // vanish.
    std::vector<std::pair<HostShape, Box>> boxes;
    std::vector<HostShape> blanks;
    for (const HostShape& shape : deepShapes(opened.ActivePage()))
        if (shape.Type() == ShapeType::Text) {
            const std::string text = shape.Text().Range().Text();
            if (text.find_first_not_of(" ") == std::string::npos)
                blanks.push_back(shape);
            else
                boxes.emplace_back(shape, shape.GetBoundingBox());
        }
    EXPECT_GT(allTextToCurves(opened, true), 0);
    // A text of blanks draws nothing and leaves nothing behind.
    for (const HostShape& shape : blanks) EXPECT_FALSE(shape.Exists());
    for (auto& [shape, box] : boxes) {
        const Box now = shape.GetBoundingBox();
        // The message tells a shape that has disappeared from one that has merely shifted.
        EXPECT_NEAR(now.y, box.y, 0.05) << shape.Exists();
        EXPECT_NEAR(now.height, box.height, 0.05);
    }
    EXPECT_EQ(texts(), 0);
    EXPECT_EQ(opened.UndoName(), "所有字体转曲线");
    const auto converted = folder.path() / "curves.pdf";
    opened.PublishToPdf(converted.string());

    const test::Plates before = test::separateWithGhostscript(fileBytes(source), 150, 1, true);
    const test::Plates after = test::separateWithGhostscript(fileBytes(converted), 150, 1, true);
    // Equal numbers of plates, together with each old ink being found among the new ones, mean
    // that both files use exactly the same set of inks.
    ASSERT_EQ(before.plates.size(), after.plates.size());
    for (const auto& [ink, plate] : before.plates) {
        ASSERT_TRUE(after.plates.count(ink)) << ink;
        const auto& other = after.plates.at(ink);
        ASSERT_EQ(plate.size(), other.size());
        int inkedBefore = 0, inkedAfter = 0;
        for (std::size_t i = 0; i < plate.size(); ++i) {
            // A sample counts as inked when it is above 127, so soft edges do not add up to a
            // difference.
            inkedBefore += plate[i] > 127 ? 1 : 0;
            inkedAfter += other[i] > 127 ? 1 : 0;
        }
        // The letters are drawn by their outlines now, not by the embedded font program: the same inks, and
        // as much of each but for the rasteriser's hinting of the font.
        EXPECT_NEAR(inkedAfter, inkedBefore, inkedBefore * 3 / 100) << ink;
    }
}

TEST_F(Quick, CurvesOfTextWriteEachGlyphOnce) {
    // Two sizes of the same character: one outline for each size, however often it shows.
    layer.CreateArtisticText(10, 200, "中中中中中中", 24);
    layer.CreateArtisticText(10, 100, "中中中", 24)
        .Fill()
        .ApplyUniformFill(app.CreateCMYKColor(100, 0, 0, 0));
    layer.CreateArtisticText(10, 50, "中中", 12);
    EXPECT_EQ(allTextToCurves(document, true), 3);
    test::ScratchFolder folder;
    const auto path = folder.path() / "glyphs.pdf";
    document.PublishToPdf(path.string());
    int forms = 0, uses = 0;
    for (const std::string& object : test::qpdfObjects(fileBytes(path))) {
        if (object.find("/Subtype /Form") != std::string::npos) ++forms;
        // Counts each drawing of a form by its operator, going on one character after the last
        // hit, as one object may hold many.
        for (size_t at = object.find(" Do"); at != std::string::npos; at = object.find(" Do", at + 1)) ++uses;
    }
    // Colour does not call for a new outline: the black and the cyan text at 24 share one form,
    // and the text at 12 has the other.
    EXPECT_EQ(forms, 2);
    // Every character is still drawn by itself: 6 + 3 + 2 = 11.
    EXPECT_EQ(uses, 11);
}

TEST_F(Quick, TextToCurvesCountsFirstThenTellsEachPage) {
    document.InsertPages(1, false, 0);
    document.Pages().Item(1).ActiveLayer().CreateArtisticText(10, 10, "一", 12);
    // The second text sits inside a group with a rectangle, so the count made beforehand has to
    // look into groups to reach three.
    HostShapeRange pair;
    pair.Add(document.Pages().Item(1).ActiveLayer().CreateArtisticText(10, 50, "二", 12));
    pair.Add(document.Pages().Item(1).ActiveLayer().CreateRectangle(0, 0, 5, 5));
    pair.Group();
    document.Pages().Item(2).ActiveLayer().CreateArtisticText(10, 10, "三", 12);
    HostShape ellipse = document.Pages().Item(2).ActiveLayer().CreateEllipse2(50, 50, 10, 5);
    const Box oval = ellipse.GetBoundingBox();
    std::vector<std::array<int, 3>> told;
    EXPECT_EQ(allTextToCurves(document, true,
                              [&](int page, int done, int total) {
                                  told.push_back({page, done, total});
                              }),
              3);
    // The first report, for page 0, comes before any work and carries the total. After page one
    // two of three texts are done, and after page two all three, so the middle number is a running
    // sum and not a count for the page.
    EXPECT_EQ(told, (std::vector<std::array<int, 3>>{{0, 0, 3}, {1, 2, 3}, {2, 3, 3}}));
    EXPECT_EQ(document.UndoName(), "所有字体转曲线");
    // The ellipse went to curves on the way, in its own place.
    ASSERT_TRUE(ellipse.Exists());
    EXPECT_EQ(ellipse.Type(), ShapeType::Curve);
    EXPECT_NEAR(ellipse.GetBoundingBox().width, oval.width, 1e-6);
    EXPECT_NEAR(ellipse.GetBoundingBox().x, oval.x, 1e-6);
}

TEST_F(Quick, TextToCurvesLeavesNothingWhereGlyphsDrawNothing) {
    HostShape blanks = layer.CreateArtisticText(10, 10, "   ", 12);
    // Characters of their own colour become curves of their own; the blanks between them make none.
    HostShape styled = layer.CreateArtisticText(10, 50, "A B", 12);
    // Offsets 2 to 3 cover the B alone, which gives this text two colours with a blank between
    // them.
    styled.Text().RangeAt(2, 3).ApplyUniformFill(app.CreateCMYKColor(100, 0, 0, 0));
    HostShape plain = layer.CreateArtisticText(10, 90, "C D", 12);
    // The text of blanks is counted as handled although it leaves no shape.
    EXPECT_EQ(allTextToCurves(document, true), 3);
    EXPECT_FALSE(blanks.Exists());
    ASSERT_TRUE(styled.Exists());
    ASSERT_EQ(styled.Type(), ShapeType::Group);
    ASSERT_EQ(styled.Shapes().Count(), 2);
    // A piece made from the blank would have no width to speak of, so this catches an empty curve
    // that the count might let through.
    for (const HostShape& piece : styled.Shapes().All().Items()) EXPECT_GT(piece.GetBoundingBox().width, 1);
    ASSERT_EQ(plain.Type(), ShapeType::Group);  // one curve a character that shows
    EXPECT_EQ(plain.Shapes().Count(), 2);
    // The two groups are all that remains on the page; the blank text left no empty shape either.
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 2);
}

TEST(TextSplash, ShareCountColourAndAnimationAfterAPage) {
    // An empty optional stands for a part of the display that has no value in that case, which is
    // different from an empty text or a black colour.
    struct Case {
        int page, converted, total;
        std::optional<std::string> status, count;
        std::optional<std::array<int, 3>> colour;
        int style;
    };
    using C = std::array<int, 3>;
    // Shares are rounded to the nearest percent: 29 of 30 is 96.67 and reads 97, while 1 of 30 is
    // 3.33 and reads 3. A total of 0 is taken as 100 percent, which avoids the division. When more
    // are done than were counted, status and count stay empty but the colour is still given.
    const Case cases[] = {
        {1, 1, 30, "已完成[ 3% ]", "1/30", std::nullopt, 0},
        {7, 10, 30, "已完成[ 33% ]", "10/30", std::nullopt, 4},
        {14, 21, 30, "已完成[ 70% ]", "21/30", C{192, 64, 0}, 5},
        {2, 29, 30, "已完成[ 97% ]", "29/30", C{255, 0, 0}, 0},
        {3, 31, 30, std::nullopt, std::nullopt, C{255, 0, 0}, 0},  // more than were counted
        {1, 0, 0, "已完成[ 100% ]", "0/0", C{255, 0, 0}, 0},       // nothing to convert is all done
        {1, 95, 100, "已完成[ 95% ]", "95/100", C{192, 0, 192}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.converted);
        const TextSplash splash = textSplash(c.page, c.converted, c.total, 3);
        EXPECT_EQ(splash.status, c.status);
        EXPECT_EQ(splash.count, c.count);
        EXPECT_EQ(splash.colour, c.colour);
        EXPECT_EQ(splash.style, c.style);
        // The value goes together with the count: both are present, or neither is.
        EXPECT_EQ(splash.value.has_value(), c.count.has_value());
        EXPECT_EQ(splash.elapsed, "已用3秒");
    }
}

}  // namespace
}  // namespace ovelin
