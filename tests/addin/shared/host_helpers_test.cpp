/*
 * Exercises the helpers that commands share: the scope that makes a command one undo step, and
 * those that test, walk, merge and rearrange pages, layers and shapes. Each test starts from a new
 * document of three pages, builds a small arrangement on it, and reads the result back through the
 * host's own objects.
 */
#include <gtest/gtest.h>

#include "addin/shared/command.h"
#include "addin/shared/layers.h"
#include "addin/shared/pages.h"
#include "addin/shared/walk.h"
#include "host/host.h"

namespace ovelin {
namespace {

class HostHelpers : public testing::Test {
protected:
    void SetUp() override { document = application.CreateDocument(210, 297, 3); }
    // Closes the document only if the fixture still holds one.
    void TearDown() override {
        if (!document.IsNull()) document.Close();
    }
    HostShape box(HostLayer layer, double x = 10, double y = 10) {
        return layer.CreateRectangle2(x, y, 20, 10);
    }

    HostApplication application;
    HostDocument document;
};

TEST_F(HostHelpers, ACommandIsOneStepAndARefusalLeavesNone) {
    {
        CommandScope command(document, "拼版");
        box(document.ActiveLayer());
        box(document.ActiveLayer(), 40);
    }
    EXPECT_EQ(document.UndoName(), "拼版");
    // One undo takes back both boxes, and nothing is left to undo after it.
    document.Undo();
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 0);
    EXPECT_FALSE(document.CanUndo());

    { CommandScope refused(document, "自动拼版"); }
    // A scope in which nothing was changed leaves no step. It must also put back the batch, event
    // and speed states, or the host would stay in them after the command.
    EXPECT_FALSE(document.CanUndo());
    EXPECT_FALSE(document.InCommandGroup());
    EXPECT_FALSE(application.Utility().InBatch());
    EXPECT_TRUE(application.EventsOn());
    EXPECT_FALSE(application.SpeedMode());
}

TEST_F(HostHelpers, AFailingCommandIsTakenBackAndClosed) {
    // Drawn and selected before the command, this box must outlive the failure, while the one
    // drawn inside is taken back. The selection is not restored.
    box(document.ActiveLayer());
    document.ActivePage().Shapes().Item(1).Select();
    EXPECT_THROW(
        {
            CommandScope command(document, "生成角线");
            box(document.ActiveLayer(), 50);
            throw HostError("失败");
        },
        HostError);
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 1);
    EXPECT_FALSE(document.InCommandGroup());
    EXPECT_FALSE(application.Utility().InBatch());
    EXPECT_TRUE(application.EventsOn());
    EXPECT_EQ(document.SelectionRange().Count(), 0);
}

TEST_F(HostHelpers, APageWithArtworkOnAnyOrdinaryLayerIsNotBlank) {
    HostPage page = document.Pages().Item(2);
    EXPECT_TRUE(isPageBlank(page));
    // A guide is not artwork, so the page still counts as blank.
    page.ActiveLayer().CreateGuide(0, 10, 0);
    EXPECT_TRUE(isPageBlank(page));
    HostLayer second = page.CreateLayer("图层 2");
    box(second);
    page.Layers().Item("图层 1").Activate();  // the active layer is empty
    EXPECT_FALSE(isPageBlank(page));
}

TEST_F(HostHelpers, AReplacementTakesThePlaceInsideAGroup) {
    HostLayer layer = document.ActiveLayer();
    HostShapeRange members;
    members.Add(box(layer));
    HostShape middle = box(layer, 40);
    members.Add(middle);
    members.Add(box(layer, 70));
    HostShape group = members.Group();
    HostShape replacement = box(layer, 100);
    // Read beforehand, because takePlace deletes the shape being replaced.
    const int place = middle.ZOrder();
    takePlace(replacement, middle);
    EXPECT_FALSE(middle.Exists());
    EXPECT_EQ(replacement.ParentGroup(), group);
    EXPECT_EQ(replacement.ZOrder(), place);
    EXPECT_EQ(group.Shapes().Count(), 3);
}

TEST_F(HostHelpers, TheDeepWalkReachesClipsInGroupsOnce) {
    HostLayer layer = document.ActiveLayer();
    HostShape frame = box(layer);
    HostShape inside = box(layer, 12, 12);
    inside.AddToPowerClip(frame);
    HostShapeRange pair;
    pair.Add(frame);
    pair.Add(box(layer, 60));
    pair.Group();
    const auto shapes = deepShapes(document.ActivePage());
    EXPECT_EQ(shapes.size(), 4u);  // the group, the clip, the other box and the clip's contents
    EXPECT_EQ(shapes.back(), inside);
    document.ClearSelection();
    EXPECT_TRUE(deepShapes(document.SelectionRange()).empty());
}

TEST_F(HostHelpers, MergingLeavesOneLayerPerPageAndThePageThatWasActive) {
    HostPage first = document.Pages().Item(1);
    box(first.ActiveLayer());
    box(first.CreateLayer("图层 2"), 40);
    box(first.CreateLayer(kScratchLayer), 70);
    // Another page than the one examined is active, which shows that merging returns to it.
    document.Pages().Item(2).Activate();
    mergeLayers(document, true);
    EXPECT_EQ(document.ActivePage().Index(), 2);
    std::vector<std::string> names;
    for (const HostLayer& layer : first.Layers().Items())
        if (!layer.IsSpecial()) names.push_back(layer.Name());
    // The second layer has gone into the first, while the scratch layer is passed over and keeps
    // its own box.
    EXPECT_EQ(names, (std::vector<std::string>{kScratchLayer, "图层 1"}));
    HostShapes merged = first.Layers().Item("图层 1").Shapes();
    ASSERT_EQ(merged.Count(), 1);
    // The boxes of both merged layers end up in a single group.
    EXPECT_EQ(merged.Item(1).Type(), ShapeType::Group);
    EXPECT_EQ(first.Layers().Item(kScratchLayer).Shapes().Count(), 1);
}

TEST_F(HostHelpers, LeavingEditModeClosesEveryLevel) {
    HostLayer layer = document.ActiveLayer();
    HostShape outer = box(layer);
    HostShape inner = box(layer, 12, 12);
    // The inner frame is filled before it goes into the outer one, giving clips two levels deep.
    box(layer, 13, 13).AddToPowerClip(inner);
    inner.AddToPowerClip(outer);
    outer.PowerClip().EnterEditMode();
    inner.PowerClip().EnterEditMode();
    ASSERT_TRUE(document.IsEditing());
    // One call has to leave both levels entered above.
    leaveEditMode(document);
    EXPECT_FALSE(document.IsEditing());
    leaveEditMode(document);  // nothing to leave
}

}  // namespace
}  // namespace ovelin
