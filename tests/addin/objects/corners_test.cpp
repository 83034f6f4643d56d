/*
 * Checks removeSharpCorners through the OutlinedPage fixture: first how CornerOptions turn into
 * join, caps, fill order and scaling, then which pages and group members a run reaches. Both tests
 * draw squares, run the tool and read the outlines back through the same shape handles, so those
 * handles have to outlive the run.
 */
#include "addin/objects/corners.h"

#include <gtest/gtest.h>

#include "addin/objects/outlined_page.h"

namespace ovelin {
namespace {

using Corners = test::OutlinedPage;

TEST_F(Corners, JoinsAndFlagsByTheirCaptions) {
    struct Case {
        CornerOptions options;
        LineJoin join;
        LineCap caps;
        bool behind, scale;
    };
    const Case cases[] = {
        {{}, LineJoin::Miter, LineCap::Butt, false, false},
        {{.join = CornerJoin::Round}, LineJoin::Round, LineCap::Round, false, false},
        {{.join = CornerJoin::Mitre45, .scaleWithShape = true}, LineJoin::Miter, LineCap::Butt, false, true},
        {{.behindFill = true}, LineJoin::Miter, LineCap::Butt, true, false},
    };
    for (const Case& c : cases) {
        HostShape shape = outlined(1);
        // This square has no outline, and the run must not give it one.
        HostShape bare = outlined(0);
        const PageToolResult result = removeSharpCorners(document, c.options);
        EXPECT_EQ(result.message, "完成去除尖角！");
        EXPECT_EQ(shape.Outline().Join(), c.join);
        EXPECT_EQ(shape.Outline().LineCaps(), c.caps);
        EXPECT_EQ(shape.Outline().BehindFill(), c.behind);
        EXPECT_EQ(shape.Outline().ScaleWithShape(), c.scale);
        EXPECT_DOUBLE_EQ(shape.Outline().Width(), 1);
        EXPECT_EQ(bare.Outline().Type(), OutlineType::None);
        shape.Delete();
        bare.Delete();
    }
}

TEST_F(Corners, TheActivePageOnlyUnlessAll) {
    // Two pages on top of the first make three, so the active page 2 has a neighbour on either
    // side.
    document.InsertPages(2, false, 1);
    std::vector<HostShape> shapes;
    for (int p = 1; p <= 3; ++p) {
        document.Pages().Item(p).Activate();
        shapes.push_back(outlined(1));
    }
    document.Pages().Item(2).Activate();
    // Page 2 ends up with three squares, shapes[1], this one and the next, all in one group.
    HostShape grouped = outlined(1);
    outlined(1);
    document.ActiveLayer().Shapes().All().Group();  // members at depth are reached too
    removeSharpCorners(document, {.join = CornerJoin::Round, .allPages = false});
    EXPECT_EQ(shapes[0].Outline().Join(), LineJoin::Miter);
    EXPECT_EQ(shapes[1].Outline().Join(), LineJoin::Round);
    EXPECT_EQ(grouped.Outline().Join(), LineJoin::Round);
    EXPECT_EQ(shapes[2].Outline().Join(), LineJoin::Miter);
    EXPECT_EQ(document.ActivePage().Index(), 2);
    EXPECT_EQ(document.UndoName(), "去除尖角");
    // Pages 1 and 3 are still mitred at this point, so they show that allPages widened the reach.
    removeSharpCorners(document, {.join = CornerJoin::Round, .allPages = true});
    for (HostShape shape : shapes) EXPECT_EQ(shape.Outline().Join(), LineJoin::Round);
    EXPECT_EQ(removeSharpCorners(HostDocument(), {}).message, "没有打开的文件");
}

}  // namespace
}  // namespace ovelin
