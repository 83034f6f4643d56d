/*
 * Exercises replacement at two levels: replaceOneObject gets the old object and its copy directly,
 * while replaceObjects takes the selection as the objects to replace and finds the sources by a
 * pick. The prompter's picked field plays the user's click or dragged area and must be set before
 * the call. Results are read from the layer as shape counts, sizes and centres, with undo names
 * and messages beside them.
 */
#include "addin/objects/replace_objects.h"

#include <gtest/gtest.h>

#include "drawing/api/state.h"
#include "platform/prompts.h"
#include "support/recording_prompter.h"

namespace ovelin {
namespace {

using Picking = test::RecordingPrompter;

class ReplaceObjects : public testing::Test {
protected:
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    Picking prompts;
    HostApplication app;
    HostDocument document = app.CreateDocument(200, 200);

    HostShape rect(double x, double y, double w, double h) {
        HostShape made = document.ActiveLayer().CreateRectangle2(x, y, w, h);
        made.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 0, 100));
        return made;
    }
};

TEST_F(ReplaceObjects, SizesByTheOptionsAndTheOldObjectMeasuredUpright) {
    struct Case {
        ReplaceSize size;
        double oldAngle;
        double width, height;
    };
    // The old object is 40 x 10 and the copy 10 x 20. Keep leaves the copy's size, and Force takes
    // the old size whatever the proportions. Fit scales by the smaller of 40/10 and 10/20, which
    // is 0.5, and so gives 5 x 10.
    const Case cases[] = {
        {ReplaceSize::Keep, 0, 10, 20},
        {ReplaceSize::Force, 0, 40, 10},
        {ReplaceSize::Fit, 0, 5, 10},
        {ReplaceSize::Force, 90, 40, 10},  // read unrotated, then turned with it
    };
    for (const Case& c : cases) {
        HostShape old = rect(50, 50, 40, 10);
        old.Rotate(c.oldAngle);
        // Measured before the call, because the old object is gone afterwards.
        const Box place = old.GetBoundingBox();
        HostShape copy = rect(0, 0, 10, 20);
        replaceOneObject(old, copy, {.size = c.size});
        // A null handle and a shape no longer on the layer both count as removed.
        EXPECT_TRUE(old.IsNull() || !document.ActiveLayer().Shapes().All().Contains(old));
        EXPECT_NEAR(copy.RotationAngle(), c.oldAngle, 1e-9);
        // Turned back first, since the expected sizes are those of an upright copy.
        copy.Rotate(-copy.RotationAngle());
        EXPECT_NEAR(copy.Width(), c.width, 1e-6) << int(c.size);
        EXPECT_NEAR(copy.Height(), c.height, 1e-6) << int(c.size);
        const Box box = copy.GetBoundingBox();
        // Centres are compared because the sizes may differ: the copy goes to the middle of the
        // old place, not to its corner.
        EXPECT_NEAR(box.x + box.width / 2, place.x + place.width / 2, 1e-6);
        EXPECT_NEAR(box.y + box.height / 2, place.y + place.height / 2, 1e-6);
        copy.Delete();
    }
}

TEST_F(ReplaceObjects, AClickReplacesEverySelectedObjectButThePickedOne) {
    HostShape a = rect(10, 10, 20, 20);
    HostShape source = rect(100, 100, 10, 10);
    HostShape b = rect(50, 10, 20, 20);
    HostShapeRange selection;
    for (const HostShape& s : {a, source, b}) selection.Add(s);
    selection.CreateSelection();
    const Box at = source.GetBoundingBox();
    // source is 10 x 10, so 5 in from its box's origin is its middle.
    prompts.picked = Pick{at.x + 5, at.y + 5};
    const ReplaceResult result = replaceObjects(document, {.keep = false});
    EXPECT_TRUE(result.tool.ran);
    // a and b gave way to copies; the picked object itself is gone as 保留对象 is off.
    EXPECT_EQ(document.ActiveLayer().Shapes().Count(), 2);
    EXPECT_EQ(document.UndoName(), "替换对象");
    document.Undo();
    EXPECT_EQ(document.ActiveLayer().Shapes().Count(), 3);

    prompts.picked = Pick{190, 190};  // nothing there
    // All three shapes are selected, so missed can only come from the point, which lies on none of
    // them.
    document.ActiveLayer().Shapes().All().CreateSelection();
    EXPECT_TRUE(replaceObjects(document, {}).missed);
    document.ClearSelection();
    prompts.picked = Pick{at.x + 5, at.y + 5};
    replaceObjects(document, {.keep = false});
    EXPECT_EQ(document.ActiveLayer().Shapes().Count(), 3);  // nothing selected: the pick stays
}

TEST_F(ReplaceObjects, AnAreaPairsByPositionAndWantsTheSameCount) {
    HostShape a = rect(10, 10, 20, 20);
    HostShape b = rect(40, 10, 20, 20);
    rect(120, 120, 5, 5);
    HostShapeRange selection;
    selection.Add(a);
    selection.Add(b);
    selection.CreateSelection();
    // The area runs from 110 to 140 both ways and holds just the 5 x 5 square. Two selected
    // objects face one source, so the run is refused and nothing is replaced.
    prompts.picked = Pick{110, 110, 30, 30};
    const ReplaceResult result = replaceObjects(document, {.many = true});
    EXPECT_FALSE(result.tool.ran);
    EXPECT_EQ(result.tool.message, "替换对象跟被替换对象的数量不一样！\r请选择相同的数量！");
    EXPECT_EQ(document.ActiveLayer().Shapes().Count(), 3);

    HostShape second = rect(130, 130, 4, 4);
    selection.CreateSelection();
    // Asks for the same area as the pick, to learn the order in which its objects come, since the
    // pairing follows that order.
    const std::vector<HostShape> sources = document.ActivePage().ShapesInRectangle(110, 110, 30, 30).Items();
    ASSERT_EQ(sources.size(), 2u);
    // Read now, because with keep off the run deletes the sources.
    const double widths[] = {sources[0].Width(), sources[1].Width()};
    EXPECT_TRUE(replaceObjects(document, {.keep = false, .many = true}).tool.ran);
    // Item i of the selection gave way to a copy of item i of the area, whose objects are gone.
    const std::vector<HostShape> left = document.ActiveLayer().Shapes().All().Items();
    ASSERT_EQ(left.size(), 2u);
    for (const HostShape& shape : left) {
        const Box box = shape.GetBoundingBox();
        // a spans 10 to 30 and b 40 to 60, so a copy centred at 20 took a's place and the other
        // one took b's.
        const bool onA = box.x + box.width / 2 == 20;
        EXPECT_NEAR(box.width, widths[onA ? 0 : 1], 1e-9);
        EXPECT_FALSE(shape == sources[0] || shape == sources[1] || shape == second);
    }
}

}  // namespace
}  // namespace ovelin
