/*
 * Covers pages and what belongs to them: layers, sizes, order, the master page, the clip being
 * edited and finding shapes by id. The page's layer list counts from the bottom, so the guides
 * layer comes last, while shape lists count from the front. Pages, like shapes, keep their
 * handles: one to a deleted page throws until an undo brings the page back.
 */
#include "fixture.h"

namespace ovelin {
namespace {

using Pages = HostFixture;

TEST_F(Pages, LayersAreKeptPerPage) {
    HostPage page = document.ActivePage();
    HostLayer marks = page.CreateLayer("拼版");
    EXPECT_EQ(page.ActiveLayer(), marks);
    // The first layer, the new one and the guides layer; the new one went in above the first.
    EXPECT_EQ(page.Layers().Count(), 3);
    EXPECT_EQ(page.Layers().Item(2), marks);  // below the guides layer
    EXPECT_EQ(page.Layers().Item("拼版"), marks);
    // For a name that is not there Find gives a null handle, while Item throws.
    EXPECT_TRUE(page.Layers().Find("没有").IsNull());
    EXPECT_THROW(page.Layers().Item("没有"), HostError);
    EXPECT_THROW(page.GuidesLayer().Delete(), HostError);
    HostPage second = document.InsertPages(1, false, 1);
    // The new page comes with its own first layer, and the first page still remembers the one made
    // active on it.
    EXPECT_EQ(second.ActiveLayer().Name(), "图层 1");
    EXPECT_EQ(page.ActiveLayer(), marks);
    layer.MoveAbove(marks);
    // The order from the bottom is now marks, layer, guides.
    EXPECT_EQ(page.Layers().Item(2), layer);
    marks.Delete();
    EXPECT_THROW(layer.Delete(), HostError);  // a page keeps one ordinary layer
    EXPECT_EQ(page.AllLayers().Count(), page.Layers().Count() + document.MasterPage().Layers().Count());
}

TEST_F(Pages, PagesMoveResizeAndFollowTheMaster) {
    HostPage first = document.ActivePage();
    // Two pages go in before page 1 and the call returns the first of them, which pushes the old
    // page 1 to place 3.
    HostPage inserted = document.InsertPages(2, true, 1, 100, 50);
    EXPECT_EQ(inserted.Index(), 1);
    EXPECT_EQ(document.Pages().Count(), 3);
    EXPECT_EQ(first.Index(), 3);
    EXPECT_DOUBLE_EQ(inserted.Width(), 100);
    document.MasterPage().SetSize(300, 200);
    EXPECT_DOUBLE_EQ(first.Width(), 300);  // no size of its own
    EXPECT_DOUBLE_EQ(inserted.Height(), 50);
    first.MoveTo(1);
    EXPECT_EQ(document.Pages().First(), first);
    // Two pages from page 2 on, the inserted ones, now that the first page is back at the front.
    document.DeletePages(2, 2);
    EXPECT_EQ(document.Pages().Count(), 1);
    EXPECT_THROW(document.DeletePages(1), HostError);
    EXPECT_THROW(document.InsertPages(1, false, 5), HostError);
    EXPECT_THROW(first.SetSize(0, 10), HostError);
    EXPECT_THROW(inserted.Name(), HostError);  // undo brings a deleted page back, handle and all
    // The three refused calls before it left no step, so this undo takes back the deletion of the
    // pages.
    document.Undo();
    EXPECT_EQ(inserted.Name(), "");
}

TEST_F(Pages, UnlockingTheMasterUnlocksOnlyItsOwn) {
    HostShape onPage = layer.CreateRectangle(0, 0, 10, 10);
    onPage.SetLocked(true);
    HostLayer masterLayer = document.MasterPage().CreateLayer("主");
    // With a master layer active, the document's active layer is that one, and a shape made
    // through it lands on the master page.
    masterLayer.Activate();
    EXPECT_EQ(document.ActiveLayer(), masterLayer);
    HostShape onMaster = document.ActiveLayer().CreateRectangle(0, 0, 10, 10);
    onMaster.SetLocked(true);
    document.MasterPage().UnlockAllShapes();
    EXPECT_FALSE(onMaster.Locked());
    EXPECT_TRUE(onPage.Locked());
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 1);  // the master's show, but are not the page's
}

TEST_F(Pages, NewShapesGoIntoTheClipBeingEdited) {
    HostShape frame = layer.CreateRectangle(0, 0, 100, 100);
    HostShape inside = layer.CreateRectangle(10, 10, 20, 20);
    inside.AddToPowerClip(frame);
    frame.Move(50, 0);  // locked contents follow their container
    expectBox(inside.GetBoundingBox(), 60, 10, 10, 10);
    HostPowerClip clip = frame.PowerClip();
    clip.EnterEditMode();
    EXPECT_TRUE(document.IsEditing());
    // Asked of the ordinary layer, but a clip is open for editing, so the ellipse goes into it.
    // Its coordinates are still the page's, not the frame's.
    HostShape added = layer.CreateEllipse(70, 70, 80, 80);
    EXPECT_EQ(added.ParentPowerClip(), frame);
    expectBox(added.GetBoundingBox(), 70, 70, 10, 10);
    clip.FinishEditing();
    EXPECT_FALSE(document.IsEditing());
    clip.SetLockContents(false);
    frame.Move(-50, 0);
    expectBox(inside.GetBoundingBox(), 60, 10, 10, 10);  // unlocked contents stay
    const HostShapeRange out = clip.ExtractShapes();
    EXPECT_EQ(out.Count(), 2);
    // The frame and the two shapes taken out of it.
    EXPECT_EQ(layer.Shapes().Count(), 3);
    expectBox(added.GetBoundingBox(), 70, 70, 10, 10);
}

// Both rectangles cover the same place, so only the stacking tells them apart.
TEST_F(Pages, SelectAllAddsTheBottomMostFirst) {
    HostShape back = layer.CreateRectangle(0, 0, 10, 10);
    HostShape front = layer.CreateRectangle(0, 0, 10, 10);
    const HostShapeRange all = document.ActivePage().SelectAll();
    ASSERT_EQ(all.Count(), 2);
    EXPECT_EQ(document.SelectionRange().Item(1), back);
    EXPECT_EQ(document.SelectionRange().Item(2), front);
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST_F(Pages, ShapesAreFoundByTheirIds) {
    HostShape inner = layer.CreateRectangle(0, 0, 10, 10);
    HostShape other = layer.CreateRectangle(0, 0, 10, 10);
    HostShapeRange pair;
    pair.Add(inner);
    pair.Add(other);
    HostShape group = pair.Group();
    HostPage page = document.ActivePage();
    EXPECT_EQ(page.FindShape("", ShapeType::Any, inner.Id()), inner);
    // The last argument turns off the search inside groups, and inner lies in one.
    EXPECT_TRUE(page.FindShape("", ShapeType::Any, inner.Id(), false).IsNull());  // not at the top
    EXPECT_EQ(layer.FindShape("", ShapeType::Group, group.Id()), group);
    // The id alone is not enough: the type asked for has to match too.
    EXPECT_TRUE(layer.FindShape("", ShapeType::Text, group.Id()).IsNull());
    HostPage second = document.InsertPages(1, false, 1);
    EXPECT_TRUE(second.FindShape("", ShapeType::Any, group.Id()).IsNull());
    // The id is read while the shape still exists, to ask for it after the deletion.
    const HostId gone = other.Id();
    other.Delete();
    EXPECT_TRUE(page.FindShape("", ShapeType::Any, gone).IsNull());
    EXPECT_TRUE(page.FindShape("", ShapeType::Any, 987654).IsNull());
}

}  // namespace
}  // namespace ovelin
