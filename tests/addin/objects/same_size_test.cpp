/*
 * Tests sameSize, which brings objects to a typed width, height or both. It goes from selected
 * objects one by one, through whole pages taken as a block and a page made for each object, to
 * sizes that are refused. The fixture's sizes() sets only the two texts, so each test shows the
 * flags it depends on, and the results are read as shape sizes, page counts and messages.
 */
#include "addin/objects/same_size.h"

#include <gtest/gtest.h>

#include "drawing/api/state.h"

namespace ovelin {
namespace {

class SameSize : public testing::Test {
protected:
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    HostDocument document = app.CreateDocument(200, 200);

    HostShape rect(double x, double y, double w, double h) {
        HostShape shape = document.ActiveLayer().CreateRectangle2(x, y, w, h);
        // Without an outline, no line width can enter a measured size.
        shape.Outline().SetNoOutline();
        return shape;
    }
    // Both sizes are text as typed into a box, so a test can also pass something that is no
    // number.
    static SameSizeOptions sizes(const char* width, const char* height) {
        SameSizeOptions options;
        options.width = width;
        options.height = height;
        return options;
    }
};

TEST_F(SameSize, SelectedObjectsOneByOne) {
    struct Case {
        SizeMode mode;
        bool proportional;
        double width, height;  // of a 20 x 10 object
    };
    // In proportion, a width of 30 scales 20 x 10 by 30/20 = 1.5, which takes the height to 15.
    // Without proportion the height stays at 10.
    const Case cases[] = {
        {SizeMode::Both, true, 30, 15},
        {SizeMode::Width, true, 30, 15},
        {SizeMode::Width, false, 30, 10},
        {SizeMode::Height, true, 30, 15},  // 20 x 10 scaled to a height of 15
    };
    for (const Case& c : cases) {
        HostShape a = rect(10, 10, 20, 10);
        HostShape b = rect(50, 10, 20, 10);
        document.SelectShapes({a, b});
        SameSizeOptions options = sizes("30", "15");
        options.proportional = c.proportional;
        const PageToolResult result = sameSize(document, c.mode, options);
        EXPECT_TRUE(result.ran);
        for (HostShape shape : {a, b}) {
            EXPECT_NEAR(shape.Width(), c.width, 1e-6);
            EXPECT_NEAR(shape.Height(), c.height, 1e-6);
        }
        EXPECT_EQ(document.UndoName(), "统一尺寸");
        a.Delete();
        b.Delete();
    }
}

TEST_F(SameSize, EveryPageAsOneBlock) {
    document.InsertPages(1, false, 1);
    for (int p = 1; p <= 2; ++p) {
        document.Pages().Item(p).Activate();
        rect(10, 10, 25, 20);
        rect(35, 10, 25, 20);  // a block of 50 x 20
    }
    document.Pages().Item(2).Activate();
    // The height of "0" is accepted because Width mode does not use it. Going from 50 to 100
    // doubles the block, so its height of 20 becomes 40.
    SameSizeOptions options = sizes("100", "0");
    options.allPages = true;
    options.group = true;
    const PageToolResult result = sameSize(document, SizeMode::Width, options);
    EXPECT_EQ(result.message, "完成统一尺寸！");
    for (HostPage page : document.Pages().Items()) {
        // The two rectangles now count as one shape, and it is this group that has the typed
        // width.
        ASSERT_EQ(page.Shapes().Count(), 1);
        EXPECT_NEAR(page.Shapes().Item(1).Width(), 100, 1e-6);
        EXPECT_NEAR(page.Shapes().Item(1).Height(), 40, 1e-6);
    }
    EXPECT_EQ(document.ActivePage().Index(), 2);
}

TEST_F(SameSize, APageOfItsOwnForEachObject) {
    // Both objects are drawn while the document has one page, and the page inserted after them
    // stays blank.
    rect(10, 10, 20, 10);
    rect(50, 10, 20, 10);
    document.InsertPages(1, false, 1);
    document.Pages().Item(1).Activate();
    SameSizeOptions options = sizes("30", "15");
    options.selection = false;
    options.fit = true;
    sameSize(document, SizeMode::Both, options);
    // The page they came from is gone; the page after it and the two new ones stay.
    ASSERT_EQ(document.Pages().Count(), 3);
    // Two pages, less the one emptied, plus one for each object make three, with the blank page
    // first. Each new page is as large as its 30 x 15 object, which sits at its left edge.
    for (int p = 2; p <= 3; ++p) {
        HostPage page = document.Pages().Item(p);
        EXPECT_DOUBLE_EQ(page.Width(), 30);
        EXPECT_DOUBLE_EQ(page.Height(), 15);
        EXPECT_NEAR(page.Shapes().Item(1).GetBoundingBox().x, 0, 1e-6);
    }
}

TEST_F(SameSize, SizesThatCannotBeUsedChangeNothing) {
    HostShape a = rect(10, 10, 20, 10);
    a.Select();
    struct Case {
        SizeMode mode;
        const char* width;
        const char* height;
        std::string message;
    };
    // Two messages are told apart in Both mode. "0" with "0" and "-5" with "0.5" give the first,
    // while a usable height of 30 beside a width of 0 gives the second. Only the boxes the mode
    // uses are parsed strictly enough to be named, as the empty height in the last row shows.
    const Case cases[] = {
        {SizeMode::Both, "0", "0", "宽度或高度不能为0"},
        {SizeMode::Both, "-5", "0.5", "宽度或高度不能为0"},
        {SizeMode::Both, "0", "30", "宽度或高度必须大于0！"},  // the width is used too
        {SizeMode::Width, "-5", "30", "宽度或高度必须大于0！"},
        // No number: nothing changes, and the box is named.
        {SizeMode::Both, "abc", "30", "“宽度”不是数字，请输入正确的数值！"},
        {SizeMode::Height, "30", "", "“高度”不是数字，请输入正确的数值！"},
    };
    for (const Case& c : cases) {
        const PageToolResult result = sameSize(document, c.mode, sizes(c.width, c.height));
        EXPECT_EQ(result.message, c.message);
        EXPECT_FALSE(result.ran);
        // One object serves all the rows, so its width of 20 also shows that no earlier row
        // changed it.
        EXPECT_NEAR(a.Width(), 20, 1e-6);
    }
    // A height alone may leave the width at 0.
    EXPECT_TRUE(sameSize(document, SizeMode::Height, sizes("0", "30")).ran);
    EXPECT_NEAR(a.Height(), 30, 1e-6);
}

}  // namespace
}  // namespace ovelin
