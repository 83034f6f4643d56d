/*
 * Covers the outline width tool at two levels: the query that outlineWidthQuery builds from typed
 * options, and what changeOutlineWidths does to squares on one page, in groups and across pages.
 * The query test needs no document, since it only compares text. The other tests use OutlinedPage
 * and tell from a shape's width afterwards whether the run matched it, so successive runs use
 * different new widths.
 */
#include "addin/objects/outline_width.h"

#include <gtest/gtest.h>

#include "addin/objects/outlined_page.h"

namespace ovelin {
namespace {

TEST(OutlineWidthQuery, IsBuiltFromNumbersAndListedOperators) {
    struct Case {
        OutlineWidthOptions options;
        std::optional<std::string> query;
    };
    // Default options give the closed range 0.001 to 0.2. With "<" or "==" first, the second
    // clause is dropped, so "junk" in the second width does no harm; with ">=" it is used, and
    // "abc" there yields no query. Widths are parsed and written anew, so "0.30" becomes 0.3 and "
    // 1 " becomes 1. Operators are checked by place as well: ">=" is the default first operator
    // but is refused as the second.
    const Case cases[] = {
        {{}, "@outline.width>={0.001 mm} and @outline.width<={0.2 mm}"},
        {{.firstOperator = "<", .firstWidth = "0.30", .secondWidth = "junk"}, "@outline.width<{0.3 mm}"},
        {{.firstOperator = "==", .firstWidth = " 1 "}, "@outline.width=={1 mm}"},
        {{.firstOperator = ">", .secondOperator = "<"},
         "@outline.width>{0.001 mm} and @outline.width<{0.2 mm}"},
        {{.firstWidth = "0.1 mm} or @outline.width>{0"}, std::nullopt},  // typed text never reaches the query
        {{.secondWidth = "abc"}, std::nullopt},
        {{.firstOperator = "<>"}, std::nullopt},
        {{.secondOperator = ">="}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(outlineWidthQuery(c.options), c.query) << c.options.firstWidth;
}

using OutlineWidths = test::OutlinedPage;

TEST_F(OutlineWidths, MatchesTakeTheNewWidthAndLessThanReachesBareObjects) {
    HostShape thin = outlined(0.15);
    HostShape thick = outlined(0.25);
    HostShape bare = outlined(0);
    // The default range runs from 0.001 to 0.2 and the default new width is 0.1. So 0.15 matches,
    // 0.25 lies above the range and the bare square's 0 lies below it.
    PageToolResult result = changeOutlineWidths(document, {});
    EXPECT_EQ(result.message, "完成更改边框粗细！");
    EXPECT_NEAR(thin.Outline().Width(), 0.1, 1e-9);
    EXPECT_NEAR(thick.Outline().Width(), 0.25, 1e-9);
    EXPECT_EQ(bare.Outline().Type(), OutlineType::None);
    EXPECT_EQ(document.UndoName(), "更改边框粗细");

    // "<" and "<=" alone match width 0 too: the bare object gains an outline of the new width.
    for (const char* op : {"<", "<="}) {
        SCOPED_TRACE(op);
        changeOutlineWidths(document, {.firstOperator = op, .firstWidth = "0.3", .newWidth = "0.5"});
        EXPECT_NEAR(thin.Outline().Width(), 0.5, 1e-9);
        EXPECT_NEAR(thick.Outline().Width(), 0.5, 1e-9);
        EXPECT_EQ(bare.Outline().Type(), OutlineType::Solid);
        EXPECT_NEAR(bare.Outline().Width(), 0.5, 1e-9);
        // Taken back so that the second operator starts from the same three squares.
        document.Undo();
        EXPECT_NEAR(thin.Outline().Width(), 0.1, 1e-9);
        EXPECT_NEAR(thick.Outline().Width(), 0.25, 1e-9);
        EXPECT_EQ(bare.Outline().Type(), OutlineType::None);
    }
    // "==" of width 0 takes only the bare one.
    changeOutlineWidths(document, {.firstOperator = "==", .firstWidth = "0", .newWidth = "0.3"});
    EXPECT_NEAR(bare.Outline().Width(), 0.3, 1e-9);
    EXPECT_NEAR(thin.Outline().Width(), 0.1, 1e-9);
}

TEST_F(OutlineWidths, BadNumbersChangeNothingAndSaySo) {
    HostShape thin = outlined(0.15);
    // Compared again at the end to show that a refused run adds no undo step.
    const std::string before = document.UndoName();
    // A new width of 0 is refused, although 0 is accepted as a width to search for.
    for (const OutlineWidthOptions& options :
         {OutlineWidthOptions{.newWidth = "abc"}, OutlineWidthOptions{.newWidth = "0"},
          OutlineWidthOptions{.firstWidth = "x"}}) {
        const PageToolResult result = changeOutlineWidths(document, options);
        EXPECT_FALSE(result.ran);
        EXPECT_NE(result.message, "完成更改边框粗细！");
    }
    EXPECT_NEAR(thin.Outline().Width(), 0.15, 1e-9);
    EXPECT_EQ(document.UndoName(), before);
    EXPECT_EQ(changeOutlineWidths(HostDocument(), {}).message, "没有打开的文件");
}

TEST_F(OutlineWidths, ScopesReachGroupMembersAndKeepTheActivePage) {
    document.InsertPages(2, false, 1);
    std::vector<HostShape> shapes;
    for (int p = 1; p <= 3; ++p) {
        document.Pages().Item(p).Activate();
        // This 0.15 and the new widths used below all lie within the default range of 0.001 to
        // 0.2. Every run could therefore match every shape, and the scope alone decides which ones
        // change.
        shapes.push_back(outlined(0.15));
    }
    document.Pages().Item(2).Activate();
    // Page 2 now holds shapes[1], member and other, and the three become one group.
    HostShape member = outlined(0.15);
    HostShape other = outlined(0.15);
    document.ActiveLayer().Shapes().All().Group();
    const auto width = [](HostShape shape) { return shape.Outline().Width(); };

    // The active page and the pages before it.
    changeOutlineWidths(document, {.newWidth = "0.05", .scope = OutlineScope::ActivePage});
    EXPECT_NEAR(width(shapes[0]), 0.05, 1e-9);
    EXPECT_NEAR(width(shapes[1]), 0.05, 1e-9);
    EXPECT_NEAR(width(member), 0.05, 1e-9);
    EXPECT_NEAR(width(shapes[2]), 0.15, 1e-9);
    EXPECT_EQ(document.ActivePage().Index(), 2);

    changeOutlineWidths(document, {.newWidth = "0.07", .scope = OutlineScope::Document});
    for (HostShape shape : shapes) EXPECT_NEAR(width(shape), 0.07, 1e-9);
    EXPECT_EQ(document.ActivePage().Index(), 2);

    // With page 1 active there is no page before it, which the last run needs to show that page 2
    // is left out.
    document.Pages().Item(1).Activate();
    shapes[0].Select();
    changeOutlineWidths(document, {.newWidth = "0.09", .scope = OutlineScope::Selection});
    EXPECT_NEAR(width(shapes[0]), 0.09, 1e-9);
    EXPECT_NEAR(width(other), 0.07, 1e-9);
    changeOutlineWidths(document, {.newWidth = "0.11", .scope = OutlineScope::ActivePage});
    EXPECT_NEAR(width(shapes[0]), 0.11, 1e-9);
    EXPECT_NEAR(width(shapes[1]), 0.07, 1e-9) << "pages after the active one stay";
}

}  // namespace
}  // namespace ovelin
