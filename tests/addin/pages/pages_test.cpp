/*
 * Checks the page tools in two layers: the pure planning functions, which turn counts and keys
 * into orders and targets, and the tools that carry such plans out on a document. The document
 * tests share a fixture that resets the application state, opens a 100 by 200 page and answers
 * questions with No unless told otherwise. They compare page contents by shape name, then often
 * undo once to show that a whole run is a single step. Refused runs must leave the page count or
 * the undo name as it was.
 */
#include "addin/pages/pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "addin/pages/plan.h"
#include "addin/shared/walk.h"
#include "drawing/api/state.h"
#include "platform/prompts.h"
#include "support/recording_prompter.h"

namespace ovelin {
namespace {

using Answering = test::RecordingPrompter;

TEST(PagePlan, SplitOrderSortsStablyEitherWay) {
    struct Case {
        std::vector<double> keys;
        bool leftToRight;
        std::vector<int> order;
    };
    // The result lists indices into keys, not the keys: for 30, 10, 20 the smallest is at index 1,
    // so left to right starts with 1. Top to bottom sorts downwards, yet ties still keep their
    // order: 5, 5, 9 gives 2, 0, 1, where reversing an ascending sort would give 2, 1, 0.
    const Case cases[] = {
        {{30, 10, 20}, true, {1, 2, 0}},
        {{30, 10, 20}, false, {0, 2, 1}},
        {{5, 5, 1}, true, {2, 0, 1}},   // ties keep the selection order
        {{5, 5, 9}, false, {2, 0, 1}},  // also top to bottom
    };
    for (const Case& c : cases) EXPECT_EQ(splitOrder(c.keys, c.leftToRight), c.order);
}

TEST(PagePlan, SpreadPairs) {
    const auto text = [](int pages, bool saddle) {
        std::string made;
        for (const SpreadPair& pair : spreadPairs(pages, saddle))
            made += std::to_string(pair.left) + "-" + std::to_string(pair.right) + " ";
        return made;
    };
    // Saddle pairs run from the outside in and swap sides each time: 8-1, then 2-7, then 6-3, then
    // 4-5.
    EXPECT_EQ(text(8, true), "8-1 2-7 6-3 4-5 ");
    EXPECT_EQ(text(12, true), "12-1 2-11 10-3 4-9 8-5 6-7 ");
    EXPECT_EQ(text(8, false), "1-2 3-4 5-6 7-8 ");
    // Four pages make two pairs, and a remainder makes none, so 6 pages give two pairs and 3 pages
    // give an empty list. In saddle order the outermost pages are still taken first: 6-1 and 2-5,
    // which leaves out 3 and 4.
    EXPECT_EQ(text(6, false), "1-2 3-4 ");
    EXPECT_EQ(text(6, true), "6-1 2-5 ");
    EXPECT_EQ(text(3, true), "");
}

TEST(PagePlan, SaddleSpreadsReadBackInPageOrder) {
    for (int pages : {4, 8, 16, 32}) {
        SCOPED_TRACE(pages);
        // The halves are listed left then right, spread by spread. For 4 pages the pairs 4-1 and
        // 2-3 give 4, 1, 2, 3, and the reading order must then be the indices 1, 2, 3, 0 to yield
        // 1, 2, 3, 4.
        std::vector<int> halves;
        for (const SpreadPair& pair : spreadPairs(pages, true)) {
            halves.push_back(pair.left);
            halves.push_back(pair.right);
        }
        std::vector<int> read;
        for (int half : saddleReadingOrder(pages / 2)) read.push_back(halves[static_cast<size_t>(half)]);
        for (int i = 0; i < pages; ++i) EXPECT_EQ(read[static_cast<size_t>(i)], i + 1);
    }
}

TEST(PagePlan, QuickCopyTargets) {
    using V = std::vector<int>;
    // The source page is never among its own targets. Parity is that of the page number, not of
    // the distance from the source: from page 3, Even starts at 4.
    EXPECT_EQ(filteredTargets(1, 10, PageFilter::Even), (V{2, 4, 6, 8, 10}));
    EXPECT_EQ(filteredTargets(1, 10, PageFilter::Odd), (V{3, 5, 7, 9}));
    EXPECT_EQ(filteredTargets(3, 10, PageFilter::Even), (V{4, 6, 8, 10}));
    EXPECT_EQ(filteredTargets(4, 6, PageFilter::All), (V{5, 6}));
    EXPECT_EQ(filteredTargets(10, 10, PageFilter::All), V{});
    // An interval counts the pages skipped, so the step is one more: 1 gives 3 and 5 from page 1,
    // and 0 gives each following page. An interval of -1 would make the step zero and has to end
    // in an empty list, not in an endless loop.
    EXPECT_EQ(intervalTargets(1, 6, 1), (V{3, 5}));
    EXPECT_EQ(intervalTargets(1, 3, 0), (V{2, 3}));
    EXPECT_EQ(intervalTargets(1, 6, 6), V{});
    EXPECT_EQ(intervalTargets(1, 6, -1), V{});
}

class PageTools : public testing::Test {
protected:
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    HostDocument document = app.CreateDocument(100, 200);
    Answering prompts;
    // Must stay below prompts, because members initialise in declaration order and this one writes
    // into it.
    bool answersNo = (prompts.questionAnswer = MessageAnswer::No, true);  // unless a case says Yes

    HostShape rect(const std::string& name, double x, double y, double w, double h) {
        HostShape shape = document.ActiveLayer().CreateRectangle2(x, y, w, h);
        shape.SetName(name);
        return shape;
    }
    /// Pages each holding one rectangle of the page's size named after it.
    void singlePages(int count) {
        // A new document already has one page, so one fewer is inserted. The loop then activates
        // each page in turn, as rect draws on the active layer, and leaves the last page active.
        document.InsertPages(count - 1, false, 1);
        for (int p = 1; p <= count; ++p) {
            document.Pages().Item(p).Activate();
            rect("p" + std::to_string(p), 0, 0, 100, 200);
        }
    }
    std::vector<std::string> pageNames() {
        std::vector<std::string> names;
        for (HostPage page : document.Pages().Items()) {
            std::string name;
            // Names are joined in the order the page lists its shapes, so an empty page gives ""
            // and a page with several shapes one run-together string. Only top-level shapes count:
            // a group shows its own name, not those of its members.
            for (HostShape shape : page.Shapes().All().Items()) name += shape.Name();
            names.push_back(name);
        }
        return names;
    }
};

TEST_F(PageTools, SplitToPagesFillsTheOnlyPageAndAddsTheRest) {
    HostShape big = rect("b", 60, 10, 30, 40);
    HostShape small = rect("a", 5, 10, 10, 20);
    HostShape middle = rect("c", 30, 100, 20, 20);
    // Selected in the order b, a, c, but the left edges 60, 5 and 30 decide, which gives a, c, b.
    document.SelectShapes({big, small, middle});
    const PageToolResult result = splitToPages(document, {.leftToRight = true, .fitPage = true});
    EXPECT_EQ(result.message, "完成自动分布到页面！");
    EXPECT_EQ(pageNames(), (std::vector<std::string>{"a", "c", "b"}));
    // Every page takes the size of the last object, the start page too.
    for (HostPage page : document.Pages().Items()) {
        EXPECT_DOUBLE_EQ(page.Width(), 30);
        EXPECT_DOUBLE_EQ(page.Height(), 40);
    }
    // The 20 by 20 rectangle sits in the middle of a 30 by 40 page: (30 - 20) / 2 = 5 across and
    // (40 - 20) / 2 = 10 up.
    const Box centred = middle.GetBoundingBox();
    EXPECT_DOUBLE_EQ(centred.x, 5);
    EXPECT_DOUBLE_EQ(centred.y, 10);
    EXPECT_EQ(document.ActivePage().Index(), 3);
    EXPECT_EQ(document.SelectionRange().Count(), 0);
    document.Undo();
    EXPECT_EQ(document.Pages().Count(), 1);
    EXPECT_EQ(document.Pages().Item(1).Shapes().Count(), 3);
}

TEST_F(PageTools, SplitToPagesOfALongerDocumentAddsPagesAtTheEnd) {
    document.InsertPages(3, false, 1);
    document.Pages().Item(2).Activate();
    rect("stay", 0, 0, 5, 5);
    HostShape low = rect("low", 10, 10, 10, 10);
    HostShape high = rect("high", 10, 100, 10, 10);
    document.SelectShapes({low, high});
    splitToPages(document, {.leftToRight = false, .fitPage = false});
    // With four pages already there, none is reused, not even the blank ones: the two objects go
    // to new pages 5 and 6. Top to bottom puts "high" first, as y grows upwards.
    EXPECT_EQ(pageNames(), (std::vector<std::string>{"", "stay", "", "", "high", "low"}));
    EXPECT_DOUBLE_EQ(document.Pages().Item(6).Width(), 100);
}

TEST_F(PageTools, SplitToPagesWantsTwoObjects) {
    HostShape one = rect("one", 10, 10, 10, 10);
    one.Select();
    const PageToolResult result = splitToPages(document, {});
    EXPECT_EQ(result.message, "至少要选择两个物体以上！");
    EXPECT_FALSE(result.ran);
    EXPECT_EQ(document.Pages().Count(), 1);
    // Building the rectangle may itself have left an undo step, so the test asks for the absence
    // of this tool's step and not for an empty history.
    EXPECT_FALSE(document.CanUndo() && document.UndoName() == "拆分到页面");
}

TEST_F(PageTools, MergeRefusesUnlessEveryPageHoldsOneShape) {
    singlePages(8);
    document.Pages().Item(3).Activate();
    rect("extra", 0, 0, 5, 5);
    const std::string undoBefore = document.UndoName();
    const PageToolResult result = mergeToSpreads(document, true);
    EXPECT_FALSE(result.ran);
    // The refusal names the offending page with its count, here page 3 with two objects. Entries
    // are parted by a carriage return, not a newline.
    EXPECT_NE(result.message.find("\r第3页 共2对象"), std::string::npos);
    EXPECT_EQ(document.Pages().Count(), 8);
    EXPECT_EQ(document.UndoName(), undoBefore);
}

TEST_F(PageTools, MergeKeepsThePagesBeyondAMultipleOfFour) {
    singlePages(6);
    mergeToSpreads(document, false);
    ASSERT_EQ(document.Pages().Count(), 4);
    // Six pages give two spreads from pages 1 to 4. The two left over come to the front as pages 1
    // and 2, and the spreads follow them, so page 3 is the first of double width.
    EXPECT_EQ(pageNames()[0], "p5");
    EXPECT_EQ(pageNames()[1], "p6");
    EXPECT_DOUBLE_EQ(document.Pages().Item(3).Width(), 200);
}

/// The names of the shapes whose box shows within each page's clip frames, page by page.
std::vector<std::string> visibleNames(HostDocument document) {
    std::vector<std::string> names;
    for (HostPage page : document.Pages().Items()) {
        std::string shown;
        for (HostShape container : page.Shapes().All().Items()) {
            const Box frame = container.GetBoundingBox();
            // Expects each top-level shape to be a clip container. Its contents may reach beyond
            // the frame, so listing them is not enough to tell what shows.
            HostShapeRange inside = container.PowerClip().Shapes().All();
            for (HostShape member : inside.Items()) {
                // Opens a group by one level, and takes a member that is no group as it stands.
                for (HostShape leaf : member.Type() == ShapeType::Group ? member.Shapes().All().Items()
                                                                        : std::vector<HostShape>{member}) {
                    const Box box = leaf.GetBoundingBox();
                    const double overlap =
                        std::min(box.x + box.width, frame.x + frame.width) - std::max(box.x, frame.x);
                    // Both halves of a spread may lie in the same container, so a leaf counts only
                    // when it covers more than half of the frame's width. With frames 100 wide the
                    // page that shows overlaps by 100 and its neighbour by 0. Height is not looked
                    // at.
                    if (overlap > frame.width / 2) shown += leaf.Name();
                }
            }
        }
        names.push_back(shown);
    }
    return names;
}

TEST_F(PageTools, SixteenPagesIntoSaddleSpreadsAndBackInReadingOrder) {
    singlePages(16);
    PageToolResult merged = mergeToSpreads(document, true);
    ASSERT_TRUE(merged.ran) << merged.message;
    ASSERT_EQ(document.Pages().Count(), 8);
    EXPECT_EQ(document.UndoName(), "合并为对页");
    HostPage first = document.Pages().Item(1);
    EXPECT_DOUBLE_EQ(first.Width(), 200);
    ASSERT_EQ(first.Shapes().Count(), 1);  // merged onto one layer and grouped
    HostShape spread = first.Shapes().Item(1);
    EXPECT_EQ(spread.Layer().Name(), "图层 1");
    EXPECT_EQ(spread.Shapes().Item(2).Name(), "p16");  // back member: the left page
    EXPECT_DOUBLE_EQ(spread.Shapes().Item(2).GetBoundingBox().x, 0);
    EXPECT_DOUBLE_EQ(spread.Shapes().Item(1).GetBoundingBox().x, 100);

    // Drops whatever was said during the merge, so that the check for silence further down
    // concerns the split alone.
    prompts.said.clear();
    const PageToolResult split =
        splitSpreads(document, {.twoObjects = false, .bleed = false, .saddle = true});
    EXPECT_EQ(split.message, "完成自动分页！");
    ASSERT_EQ(document.Pages().Count(), 16);
    std::vector<std::string> expected;
    for (int p = 1; p <= 16; ++p) expected.push_back("p" + std::to_string(p));
    EXPECT_EQ(visibleNames(document), expected);
    for (HostPage page : document.Pages().Items()) {
        EXPECT_DOUBLE_EQ(page.Width(), 100);
        ASSERT_EQ(page.Shapes().Count(), 1);
        const Box box = page.Shapes().Item(1).GetBoundingBox();
        EXPECT_DOUBLE_EQ(box.x, 0);
        EXPECT_DOUBLE_EQ(box.width, 100);
    }
    EXPECT_TRUE(prompts.said.empty());  // no question in saddle order
    // Cutting, reordering and adding pages form one step, so a single undo must bring back the
    // eight spreads.
    document.Undo();
    EXPECT_EQ(document.Pages().Count(), 8);
}

TEST_F(PageTools, SplitTwoObjectSpreadsAndMoveTheFirstPageToTheEnd) {
    singlePages(4);
    mergeToSpreads(document, false);
    // Merging leaves one group on each page, while the twoObjects mode wants exactly two objects
    // there, so the groups are dissolved first.
    for (HostPage page : document.Pages().Items()) page.Shapes().Item(1).Ungroup();
    struct Case {
        bool yes;
        std::vector<std::string> pages;
    };
    // With Yes only p1 changes its place: it goes behind p4 and the others move up by one.
    for (const Case& c : {Case{false, {"p1", "p2", "p3", "p4"}}, Case{true, {"p2", "p3", "p4", "p1"}}}) {
        prompts.questionAnswer = c.yes ? MessageAnswer::Yes : MessageAnswer::No;
        prompts.said.clear();
        const PageToolResult result = splitSpreads(document, {.twoObjects = true});
        EXPECT_EQ(pageNames(), c.pages);
        EXPECT_EQ(prompts.said, (std::vector<std::string>{"是否把第一页放在最尾页？"}));
        EXPECT_EQ(result.message, "完成自动分页！");
        EXPECT_DOUBLE_EQ(document.Pages().Item(4).Width(), 100);
        document.Undo();
        // Asserted rather than expected, because the next turn splits the same two spreads again
        // and its result would mean nothing without them.
        ASSERT_EQ(document.Pages().Count(), 2);
    }
}

TEST_F(PageTools, CutSpreadsReachAcrossTheFoldByTheBleed) {
    document.Pages().Item(1).SetSize(420, 297);
    rect("spread", 0, 0, 420, 297);
    for (bool bleed : {true, false}) {
        const PageToolResult result = splitSpreads(document, {.twoObjects = false, .bleed = bleed});
        ASSERT_EQ(document.Pages().Count(), 2) << result.message;
        for (HostPage page : document.Pages().Items()) {
            // Half of 420 is 210, and the bleed adds 3 across the fold, giving 213. Page and
            // container must agree, or the extra strip would be cut off or lie beside the page.
            EXPECT_DOUBLE_EQ(page.Width(), bleed ? 213 : 210);
            EXPECT_DOUBLE_EQ(page.Shapes().Item(1).Width(), bleed ? 213 : 210);
        }
        document.Undo();
    }
}

TEST_F(PageTools, SplitSpreadsListsThePagesThatDoNotFit) {
    document.InsertPages(2, false, 1);
    document.Pages().Item(1).Activate();
    rect("a", 0, 0, 5, 5);
    rect("b", 10, 0, 5, 5);
    document.Pages().Item(2).Activate();
    rect("c", 0, 0, 5, 5);
    // Page 1 holds two objects and fits, so it is missing from the list. One page with too few is
    // enough to stop the whole run: the page count stays at 3.
    const PageToolResult result = splitSpreads(document, {.twoObjects = true});
    EXPECT_EQ(result.message,
              "页面不能超过或小于两个对象！\r\r======以下是有问题页面======\r第2页 共1对象\r第3页 共0对象");
    EXPECT_EQ(document.Pages().Count(), 3);
}

TEST_F(PageTools, QuickCopyOntoTheLaterPagesOfAParity) {
    document.InsertPages(9, false, 1);
    struct Case {
        int source;
        PageFilter filter;
        std::vector<std::string> pages;
    };
    // With Even the source goes once a copy has been made, even if its own page is even: from page
    // 6 only 8 and 10 hold the shape. From page 10 there is no later page, so the source has to
    // stay or the shape would be lost. The Odd and All cases keep it.
    const Case cases[] = {
        {1, PageFilter::Even, {"", "m", "", "m", "", "m", "", "m", "", "m"}},
        {3, PageFilter::Odd, {"", "", "m", "", "m", "", "m", "", "m", ""}},
        {6, PageFilter::Even, {"", "", "", "", "", "", "", "m", "", "m"}},
        {10, PageFilter::Even, {"", "", "", "", "", "", "", "", "", "m"}},  // no copy: the source stays
        {9, PageFilter::All, {"", "", "", "", "", "", "", "", "m", "m"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        document.Pages().Item(c.source).Activate();
        rect("m", 10, 10, 5, 5).Select();
        const PageToolResult result = quickCopy(document, {.filter = c.filter});
        EXPECT_EQ(result.message, "完成快速复制！");
        EXPECT_EQ(pageNames(), c.pages);
        EXPECT_EQ(document.ActivePage().Index(), c.source);
        for (HostPage page : document.Pages().Items())
            if (page.Shapes().Count() > 0) {
                EXPECT_DOUBLE_EQ(page.Shapes().Item(1).GetBoundingBox().x, 10);
            }
        // The undo brings the source back and takes the copies away. The source was drawn before
        // that step, so it is deleted by hand to give the next case blank pages.
        document.Undo();
        for (HostPage page : document.Pages().Items())
            for (HostShape shape : page.Shapes().All().Items()) shape.Delete();
    }
}

TEST_F(PageTools, QuickCopyAppendsPagesAndHonoursTheOptions) {
    document.InsertPages(2, false, 1);
    for (int p = 1; p <= 3; ++p) {
        document.Pages().Item(p).Activate();
        rect("o" + std::to_string(p), 50, 50, 20, 20);
    }
    document.Pages().Item(2).ActiveLayer().SetName("别的");
    document.Pages().Item(1).Activate();
    rect("m", 0, 0, 100, 200).Select();
    // Three copies from page 1 need pages 2 to 4 while the document has three, so one page is
    // added.
    const PageToolResult result = quickCopy(document, {.container = true, .copies = 3});
    EXPECT_EQ(result.message, "完成快速复制！");
    ASSERT_EQ(document.Pages().Count(), 4);
    // Each page's other objects lie in the copy; page 2's layer has another name and takes it all the same.
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        HostPage page = document.Pages().Item(p);
        ASSERT_EQ(page.Shapes().Count(), 1);
        HostShape copy = page.Shapes().Item(1);
        EXPECT_EQ(copy.Name(), "m");
        // The source on page 1 takes in its neighbour as the copies do, so pages 1 to 3 hold one
        // shape each inside the container. The added page had nothing to take in, and its copy may
        // have no clip at all, hence the null test before the shapes are counted.
        EXPECT_EQ(copy.PowerClip().IsNull() ? 0 : copy.PowerClip().Shapes().Count(), p <= 3 ? 1 : 0);
    }
}

TEST_F(PageTools, QuickCopyRefusals) {
    document.InsertPages(5, false, 1);
    HostShape a = rect("a", 0, 0, 5, 5);
    HostShape b = rect("b", 10, 0, 5, 5);
    struct Case {
        std::vector<HostShape> selected;
        QuickCopyOptions options;
        std::string message;
    };
    const Case cases[] = {
        {{}, {}, "没有选择物件，请选择物件"},
        {{a, b}, {.container = true}, "当选择了置入容器时，只能选择单个物件！"},
        {{a}, {.useInterval = true, .interval = 8}, "间隔页数不能大于总页数！"},
        {{a}, {.useInterval = true, .interval = -1}, "间隔页数不能小于0！"},
        // Past the range of int, an interval is larger than any document, not wrapped round to -1.
        {{a}, {.useInterval = true, .interval = HUGE_VAL}, "间隔页数不能大于总页数！"},
        {{a}, {.useInterval = true, .interval = 1e300}, "间隔页数不能大于总页数！"},
        // Nothing to copy to: the sixth page is the last, the first after an interval of 5 the seventh.
        {{a}, {.useInterval = true, .interval = 5}, "“间隔”太大：当前页之后没有要复制的页面"},
        {{a}, {.copies = 1e-320}, "“复制份数”太小：不能小于 1"},
        {{a}, {.copies = 0.4}, "“复制份数”太小：不能小于 1"},
    };
    for (const Case& c : cases) {
        // Clears what the previous case selected, without which the first kind of case, with
        // nothing selected, would depend on the order of the table.
        document.ClearSelection();
        if (!c.selected.empty()) document.SelectShapes(c.selected);
        const PageToolResult result = quickCopy(document, c.options);
        EXPECT_EQ(result.message, c.message);
        EXPECT_FALSE(result.ran);
        EXPECT_NE(document.UndoName(), "快速复制");
    }
}

TEST(PagePlan, ProposedRows) {
    // The column count is passed by reference and may be changed. 8 pages in 2 columns make 4 rows
    // and leave it alone. 7 do not divide evenly, so it becomes 1 with 7 rows. 0 columns give no
    // proposal instead of a division by zero.
    int columns = 2;
    EXPECT_EQ(proposedRows(8, columns), 4);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(proposedRows(7, columns), 7);
    EXPECT_EQ(columns, 1);
    columns = 0;
    EXPECT_EQ(proposedRows(7, columns), std::nullopt);
}

TEST_F(PageTools, GridMergeLaysThePagesOutRowByRow) {
    singlePages(8);
    document.Pages().Item(4).Activate();
    rect("q4", 10, 10, 10, 10);  // a page's content is one group, whatever it holds
    const PageToolResult result = mergeToGrid(document, {.columns = 2, .rows = 4, .spacing = 10});
    EXPECT_TRUE(result.tally.allDone());
    ASSERT_EQ(document.Pages().Count(), 1);
    HostPage page = document.Pages().Item(1);
    // Spacing lies only between cells: 2 * 100 + 10 = 210 wide and 4 * 200 + 3 * 10 = 830 high.
    EXPECT_DOUBLE_EQ(page.Width(), 210);
    EXPECT_DOUBLE_EQ(page.Height(), 830);
    std::map<std::string, Box> boxes;
    // The pages' contents end up inside groups, so the shapes are gathered through all levels and
    // looked up by name.
    for (HostShape shape : deepShapes(page)) boxes[shape.Name()] = shape.GetBoundingBox();
    for (int p = 1; p <= 8; ++p) {
        SCOPED_TRACE(p);
        const Box box = boxes["p" + std::to_string(p)];
        EXPECT_NEAR(box.x, (p - 1) % 2 * 110, 1e-6);
        // Rows fill from the top while y counts from the bottom, and the integer division picks
        // the row. Page 4 is in column 1 of row 1: x = 110 and y = 830 - 200 - 210 = 420.
        EXPECT_NEAR(box.y, 830 - 200 - (p - 1) / 2 * 210, 1e-6);
    }
    EXPECT_EQ(document.UndoName(), "合并页面");
    document.Undo();
    EXPECT_EQ(document.Pages().Count(), 8);
}

TEST_F(PageTools, GridMergeWithoutColumnsMakesOneColumnOrLeavesThePlaces) {
    singlePages(3);
    mergeToGrid(document, {.columns = 0, .rows = 1, .spacing = 5});
    EXPECT_DOUBLE_EQ(document.Pages().Item(1).Width(), 100);
    // Without columns the pages stack in one column, whatever the row count of 1 says: 3 * 200 + 2
    // * 5 = 610.
    EXPECT_DOUBLE_EQ(document.Pages().Item(1).Height(), 610);
    document.Undo();
    mergeToGrid(document, {.columns = 0, .rows = 0});
    // With neither columns nor rows there is no grid. The pages are still merged into one, which
    // keeps the height of 200.
    EXPECT_DOUBLE_EQ(document.Pages().Item(1).Height(), 200);
    EXPECT_EQ(document.Pages().Count(), 1);
}

TEST(PagePlan, TurnBetweenOrientations) {
    // Rows from "↑", "↓", "←", "→" to the same four.
    const int table[4][4] = {{0, 180, 90, -90}, {180, 0, -90, 90}, {-90, 90, 0, 180}, {90, -90, 180, 0}};
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to) {
            // The same orientation gives no value rather than a turn of 0, so the zeros on the
            // table's diagonal are never compared.
            if (from == to) {
                EXPECT_EQ(turnBetween(from, to), std::nullopt);
            } else {
                EXPECT_EQ(turnBetween(from, to), table[from][to]) << from << " to " << to;
            }
        }
}

TEST_F(PageTools, PagesTurnWithTheirContents) {
    document.Pages().Item(1).SetSize(210, 297);
    rect("a", 10, 20, 30, 40);
    document.InsertPages(1, false, 1, 100, 50);  // blank, of a size of its own
    document.Pages().Item(1).Activate();
    const PageToolResult result = rotatePages(document, 90);
    EXPECT_TRUE(result.ran);
    HostPage first = document.Pages().Item(1);
    EXPECT_DOUBLE_EQ(first.Width(), 297);
    EXPECT_DOUBLE_EQ(first.Height(), 210);
    EXPECT_DOUBLE_EQ(document.Pages().Item(2).Width(), 50);
    ASSERT_EQ(first.Shapes().Count(), 1);
    HostShape content = first.Shapes().Item(1);
    EXPECT_EQ(content.Name(), "R90");
    const Box box = content.GetBoundingBox();
    // A turn by 90 maps (x, y) to (297 - y, x) on this page. The box from 20 to 60 in y lands at
    // 237 to 277 in x, and its 10 to 40 in x becomes its y, so width and height change places.
    EXPECT_NEAR(box.x, 237, 1e-6);
    EXPECT_NEAR(box.y, 10, 1e-6);
    EXPECT_NEAR(box.width, 40, 1e-6);
    EXPECT_NEAR(box.height, 30, 1e-6);
    rotatePages(document, 180);
    // A half turn leaves the page's width and height as they are. The content's name follows the
    // latest turn, not the sum of both.
    EXPECT_DOUBLE_EQ(first.Width(), 297);
    EXPECT_EQ(first.Shapes().Item(1).Name(), "R180");
    rotatePages(document, std::nullopt);
    EXPECT_EQ(first.Shapes().Item(1).Name(), "R");
    EXPECT_EQ(document.ActivePage().Index(), 1);
    // Three runs, three steps. Undoing them together must restore the page size and the original
    // place of the content.
    document.Undo(3);
    EXPECT_DOUBLE_EQ(first.Width(), 210);
    EXPECT_NEAR(first.Shapes().Item(1).GetBoundingBox().x, 10, 1e-6);
}

class PageNumbers : public PageTools {
protected:
    // The generator works from the selected text, so the template is left selected. Its content
    // "x" is a filler that the number replaces.
    HostShape templateText() {
        HostShape text = document.ActiveLayer().CreateArtisticText(20, 20, "x", 12);
        text.Select();
        return text;
    }
    /// Each page's text, or "" for a page without one.
    std::vector<std::string> texts() {
        std::vector<std::string> made;
        for (HostPage page : document.Pages().Items()) {
            std::string text;
            // Other shapes are passed over, and several texts on a page are joined without a
            // separator, which is how two numbers on a page show up as "-1--2-".
            for (HostShape shape : page.Shapes().All().Items())
                if (shape.Type() == ShapeType::Text) text += shape.Text().Range().Text();
            made.push_back(text);
        }
        return made;
    }
};

TEST_F(PageNumbers, RunningNumbersByIntervalAndCount) {
    struct Case {
        int source;
        PageNumberOptions options;
        std::vector<std::string> pages;
    };
    // The interval counts skipped pages: 1 numbers pages 1, 3 and 5. A first number that does not
    // parse, such as "abc", starts at 0. With 3 copies there are four numbers, the template's own
    // included; from page 5 they reach page 8, so two pages are added. A copy count of 1 sets no
    // such limit and numbers run to the last page.
    const Case cases[] = {
        {1, {}, {"-1-", "-2-", "-3-", "-4-", "-5-", "-6-"}},
        {1, {.interval = 1}, {"-1-", "", "-2-", "", "-3-", ""}},
        {1, {.prefix = "", .first = "abc", .suffix = "", .interval = 2}, {"0", "", "", "1", "", ""}},
        {1, {.copies = 1}, {"-1-", "-2-", "-3-", "-4-", "-5-", "-6-"}},
        {1, {.copies = 3}, {"-1-", "-2-", "-3-", "-4-", "", ""}},
        {5, {.copies = 3}, {"", "", "", "", "-1-", "-2-", "-3-", "-4-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages.size());
        document.InsertPages(5, false, 1);
        document.Pages().Item(c.source).Activate();
        document.ActiveLayer().CreateGuide(0, 50, 0);
        templateText();
        const PageToolResult result = generatePageNumbers(document, c.options);
        EXPECT_EQ(result.message, "完成自动生成页码！");
        EXPECT_EQ(texts(), c.pages);
        EXPECT_EQ(document.ActivePage().Index(), c.source);
        EXPECT_EQ(document.MasterPage().GuidesLayer().Shapes().Count(), 0);
        // The number on the template's page stays for the next run; the others are marked.
        removePageNumbers(document);
        // Removing numbers does not remove the pages added for them, so the run that grew to eight
        // pages is compared with eight entries.
        std::vector<std::string> kept(c.pages.size() > 6 ? 8 : 6, "");
        kept[static_cast<size_t>(c.source - 1)] = c.pages[static_cast<size_t>(c.source - 1)];
        EXPECT_EQ(texts(), kept);
        // Starts each case from a new document, since pages and numbers left by the last one would
        // shift the next.
        document.Close();
        document = app.CreateDocument(100, 200);
    }
}

TEST_F(PageNumbers, FacingPagesAlternateOrShareAPage) {
    document.InsertPages(3, false, 1);
    document.Pages().Item(1).Activate();
    templateText();
    generatePageNumbers(document, {.facing = true,
                                   .firstLeft = true,
                                   .left = "10",
                                   .leftBottom = "5",
                                   .right = "15",
                                   .rightBottom = "7"});
    ASSERT_EQ(texts(), (std::vector<std::string>{"-1-", "-2-", "-3-", "-4-"}));
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        // Left pages measure from the left edge to the start of the text, right ones from the
        // right edge to its end: 100 - 15 = 85. Checking the end keeps the result independent of
        // how wide the number is.
        const Box box = document.Pages().Item(p).Shapes().Item(1).GetBoundingBox();
        if (p % 2 == 1) {
            EXPECT_NEAR(box.x, 10, 1e-6);
            EXPECT_NEAR(box.y, 5, 1e-6);
        } else {
            EXPECT_NEAR(box.x + box.width, 85, 1e-6);
            EXPECT_NEAR(box.y, 7, 1e-6);
        }
    }
    document.Undo();
    // The template has to be selected again after the undo, as the generator takes its text from
    // the selection.
    document.Pages().Item(1).Shapes().Item(1).Select();
    generatePageNumbers(document, {.facing = true, .twoOnAPage = true});
    // Page p carries 2p - 1 and 2p, so four pages run up to 8.
    EXPECT_EQ(texts(), (std::vector<std::string>{"-1--2-", "-3--4-", "-5--6-", "-7--8-"}));
}

TEST_F(PageNumbers, RefusalsChangeNothing) {
    document.InsertPages(1, false, 1);
    document.Pages().Item(1).Activate();
    document.ActiveLayer().CreateGuide(0, 50, 0);
    HostShape box = rect("box", 60, 10, 10, 10);
    struct Case {
        bool text;
        PageNumberOptions options;
        std::string message;
    };
    const Case cases[] = {
        {false, {}, "选择的对象没有文字或对象群组（如文字对象群组，请先解散群组）"},
        {true, {.interval = 5}, "间隔页数不能大于总页数！"},
        {true, {.interval = -1}, "间隔页数不能小于0！"},
        // Numbers past fifteen digits, which the pages would share, or past any number.
        {true, {.first = "1e16"}, "“页码”太大：不能超过 999999999999999"},
        {true, {.first = "-1e16"}, "“页码”太大：不能超过 999999999999999"},
        {true, {.first = "1e400"}, "“页码”太大：不能超过 999999999999999"},
        {true, {.copies = 5, .facing = true, .fixed = false}, ""},
    };
    for (const Case& c : cases) {
        document.ClearSelection();
        HostShape text;
        if (c.text) {
            text = document.ActiveLayer().CreateArtisticText(80, 20, "x", 12);
            document.SelectShapes({text});
        } else {
            box.Select();
        }
        // Read after the text has been created, so that the name stands for the setup and a
        // refused run must leave it unchanged.
        const std::string undo = document.UndoName();
        const PageToolResult result = generatePageNumbers(document, c.options);
        if (c.message.empty()) {
            // An empty expected message marks the case whose full wording is not spelled out:
            // rfind from position 0 yields 0 only if the message begins with this text.
            EXPECT_EQ(result.message.rfind("对页自定页码位置不能大于", 0), 0u) << result.message;
        } else {
            EXPECT_EQ(result.message, c.message);
        }
        EXPECT_EQ(document.Pages().Count(), 2);
        // A successful run clears the guides, so the one still standing shows that the refusal
        // came before any change.
        EXPECT_EQ(document.MasterPage().GuidesLayer().Shapes().Count(), 1);
        EXPECT_EQ(document.UndoName(), undo);
        if (c.text) text.Delete();
    }
}

}  // namespace
}  // namespace ovelin
