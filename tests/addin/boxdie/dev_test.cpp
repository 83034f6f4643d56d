/*
 * Runs the curve, text and bitmap commands of dev.h directly on a document, without the dialog,
 * and checks the geometry they leave behind. Most commands take only the document and work on what
 * is selected, so a test first draws and selects a shape, then calls the command and reads the
 * nodes back through the handle it kept. Others are handed a path and a range of objects. Expected
 * counts and positions are worked out by hand from small shapes with round sizes.
 */
#include "addin/boxdie/dev.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "drawing/api/state.h"
#include "support/recording_prompter.h"

namespace ovelin {
namespace {

class DevCommands : public testing::Test {
protected:
    // Members are initialized in the order they are declared, so this one must stay first: it
    // resets the shared application state before app and document are built on it. The comma
    // operator drops the result of reset() and stores true.
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    HostDocument document = app.CreateDocument(300, 300);
    HostLayer layer = document.ActiveLayer();

    /// A polyline through the points, selected and active.
    HostShape polyline(std::initializer_list<Point> points, bool closed = false) {
        HostCurve curve = document.CreateCurve();
        curve.CreateSubPathThrough(points, closed);
        HostShape shape = layer.CreateCurve(curve);
        shape.Select();
        return shape;
    }
    // Host collections count from 1, so the loop runs up to and including Count(); the resulting
    // vector counts from 0.
    std::vector<Point> nodes(const HostShape& shape) {
        std::vector<Point> result;
        const HostNodes all = shape.Curve().Nodes();
        for (int i = 1; i <= all.Count(); ++i) result.push_back(all.Item(i).GetPosition());
        return result;
    }
    // Counts every curve on the page, the test's own polyline included, so callers compare the
    // counts before and after a command.
    int lines() { return document.ActivePage().Shapes().FindShapes("", ShapeType::Curve).Count(); }
};

TEST(TextCurveRecords, KeepAHashInTheTextAndReadTheRestFromTheRight) {
    const TextCurveRecord record{"a#b", "Liberation Sans", 12.3, 1, 2, true, false, 3};
    const std::string stored = writeTextRecord(record);
    // Eight fields follow the text, one of them the empty one between 1 and 2. The stored string
    // splits at "#" into ten parts, so the last eight are the fields and the first two, joined
    // again, give "a#b".
    EXPECT_EQ(stored, "a#b#Liberation Sans#12.3#1##2#True#False#3");
    const auto back = readTextRecord(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, "a#b");
    EXPECT_EQ(back->font, "Liberation Sans");
    EXPECT_DOUBLE_EQ(back->size, 12.3);
    EXPECT_EQ(back->format, 1);
    EXPECT_EQ(back->underline, 2);
    EXPECT_TRUE(back->bold);
    EXPECT_FALSE(back->italic);
    EXPECT_EQ(back->layout, 3);
    // Three parts are fewer than the eight fields needed after the text, so there is no record.
    EXPECT_FALSE(readTextRecord("text#font#12"));
}

TEST_F(DevCommands, InnerNodesRiseByOne) {
    struct Case {
        // The list's backing array lives as long as the Case it initializes here, a named local; a
        // Case copied out of the function would point to a dead array.
        std::initializer_list<Point> points;
        int moved;
    };
    // Two nodes are both ends, so none moves; of five nodes the three between the ends move.
    const Case cases[] = {{{{0, 0}, {10, 0}}, 0}, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 3}};
    for (const Case& c : cases) {
        HostShape shape = polyline(c.points);
        EXPECT_EQ(raiseInnerNodes(document), c.moved);
        const std::vector<Point> after = nodes(shape);
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_DOUBLE_EQ(after[i].y, i == 0 || i + 1 == after.size() ? 0 : 1) << i;
    }
}

TEST_F(DevCommands, NodesEveryTwoMillimetresWithTicks) {
    struct Case {
        double length;
        int added;  ///< round(L / 2) - 1, halves to even
    };
    // Worked out: 10 / 2 = 5 gives 4; 7 / 2 = 3.5 rounds to 4 and gives 3; 5 / 2 = 2.5 rounds to
    // the even 2 and gives 1; 2.5 / 2 = 1.25 rounds to 1 and gives 0.
    const Case cases[] = {{10, 4}, {7, 3}, {5, 1}, {2.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        HostShape shape = polyline({{0, 100}, {c.length, 100}});
        // Ticks of earlier cases stay on the page, so only the difference counts. It is taken
        // after the polyline is drawn, which is a curve itself.
        const int before = lines();
        EXPECT_EQ(nodesEveryTwo(document), c.added);
        EXPECT_EQ(shape.Curve().Nodes().Count(), 2 + c.added);
        EXPECT_EQ(lines() - before, c.added);  // one tick for each
        if (c.added > 0) {
            EXPECT_NEAR(nodes(shape)[1].x, 2, 1e-9);
        }
        shape.Delete();
    }
}

TEST_F(DevCommands, ZigzagMovesTheNodesToEitherSideAndLeavesAShortCurveAlone) {
    HostShape shape = polyline({{0, 100}, {10, 100}});
    // Nodes at 0, 1/4 ... 1 of the path: the host adds one also at each end, and the first five move.
    EXPECT_EQ(zigzagNodes(document, false), 5);
    const std::vector<Point> after = nodes(shape);
    // The two drawn nodes and the five added ones.
    ASSERT_EQ(after.size(), 7u);
    for (std::size_t i = 0; i < after.size(); ++i) {
        // The first five lie 2 away from the line at y = 100, the last two still on it.
        EXPECT_NEAR(std::abs(after[i].y - 100), i < 5 ? 2 : 0, 1e-6) << i;
        if (i > 0 && i < 5) {
            // A negative product means that two neighbours lie on opposite sides of the line.
            EXPECT_LT((after[i].y - 100) * (after[i - 1].y - 100), 0) << i;  // alternately
        }
    }
    // A curve of 2 or 1 mm has no step to place nodes at: nothing changes.
    for (double length : {2.0, 1.0}) {
        HostShape shorter = polyline({{0, 50}, {length, 50}});
        EXPECT_EQ(zigzagNodes(document, true), 0);
        EXPECT_EQ(nodes(shorter).size(), 2u);
        EXPECT_DOUBLE_EQ(nodes(shorter)[0].y, 50);
    }
}

TEST_F(DevCommands, InsideDotsCoverTheShapeAndAFlatOneGetsNone) {
    HostShape square = layer.CreateRectangle(10, 10, 30, 30);
    square.Select();
    const int dots = insideDots(document);
    // The bounds fit a grid one apart over a side of 20: 19 dots in a row strictly inside, 21 with
    // both edges, and dots on the outline may fall either way.
    EXPECT_GE(dots, 19 * 19);
    EXPECT_LE(dots, 21 * 21);
    // A horizontal line has no height and so no inside; the command must cope with that and keep
    // the shape.
    HostShape flat = polyline({{0, 200}, {50, 200}});
    EXPECT_EQ(insideDots(document), 0);
    EXPECT_TRUE(flat.Exists());
}

TEST_F(DevCommands, TextGoesToCurvesAndComesBackAtItsSize) {
    HostShape text = layer.CreateArtisticText(20, 20, "盒#1", 24, "Liberation Sans");
    text.Select();
    // Measured before the conversion, because the same handle refers to the group of curves
    // afterwards.
    const double width = text.Width(), height = text.Height();
    ASSERT_TRUE(textToCurvesWithRecord(document));
    EXPECT_EQ(text.Type(), ShapeType::Group);  // of a curve for each character
    // The record travels with the group as its first data field, and textFromRecord reads it from
    // there. The "#" in the text checks the splitting on a real shape too.
    const auto record = readTextRecord(text.DataFields().Item(1).Value());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text, "盒#1");
    EXPECT_DOUBLE_EQ(record->size, 24);
    HostShape again = textFromRecord(document);
    ASSERT_FALSE(again.IsNull());
    EXPECT_EQ(again.Text().Range().Text(), "盒#1");
    EXPECT_NEAR(again.Width(), width, 1e-6);
    EXPECT_NEAR(again.Height(), height, 1e-6);
    const Box from = text.GetBoundingBox(), to = again.GetBoundingBox();
    EXPECT_NEAR(to.x + to.width, from.x + from.width, 1e-6);  // right and top aligned to the curve
    EXPECT_NEAR(to.y + to.height, from.y + from.height, 1e-6);
    EXPECT_TRUE(text.Exists());
    polyline({{0, 0}, {1, 1}});
    EXPECT_TRUE(textFromRecord(document).IsNull());  // a curve without a record
}

TEST_F(DevCommands, TheMixerRowMakesSixCopiesAndLeavesTheBitmap) {
    HostShape rect = layer.CreateRectangle(100, 100, 110, 110);
    // An outline could widen the bitmap beyond the 10 that the sum below counts on.
    rect.Outline().SetNoOutline();
    rect.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 0, 100));
    HostShape bitmap = rect.ConvertToBitmap({.resolution = 20});
    bitmap.Select();
    EXPECT_EQ(channelMixerRow(document), 6);
    EXPECT_EQ(document.ActivePage().Shapes().FindShapes("", ShapeType::Bitmap).Count(), 7);
    const Box box = document.ActivePage().Shapes().All().GetBoundingBox();
    // Seven bitmaps of 10 with six gaps of 0.25 between them: 70 + 1.5 = 71.5.
    EXPECT_NEAR(box.width, 7 * 10 + 6 * 0.25, 1e-6);
    EXPECT_NEAR(bitmap.GetBoundingBox().x, 100, 1e-9);
}

TEST_F(DevCommands, NodeLinesPairTheNodes) {
    polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    const int before = lines();
    // Five nodes make two pairs, and one node is left without a line.
    EXPECT_EQ(drawNodeLines(document), 2);
    EXPECT_EQ(lines() - before, 2);
}

TEST_F(DevCommands, EqualizingEndsAlsoWithASegmentOfNoLength) {
    struct Case {
        std::initializer_list<Point> points;
        int added;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {5, 0}}, 3},          // 4 halves to four of 1
        {{{0, 0}, {2, 0}, {4, 0}}, 0},          // all alike
        {{{0, 0}, {0, 0}, {1, 0}, {3, 0}}, 1},  // the empty one is not the shortest
    };
    for (const Case& c : cases) {
        HostShape shape = polyline(c.points);
        EXPECT_EQ(equalizeNodes(document), c.added);
        const HostSegments segments = shape.Curve().Segments();
        // The limit comes from the second case, whose segments stay at 2.
        for (int i = 1; i <= segments.Count(); ++i) EXPECT_LE(segments.Item(i).Length(), 2 + 1e-9);
        shape.Delete();
    }
}

/// Gives the queued picks one by one, then cancels.
class Clicks : public test::RecordingPrompter {
public:
    // The prompt text and the flag are ignored. An empty result stands for cancelling and ends the
    // listing, so the queue must run dry for the command to return.
    std::optional<Pick> pick(const std::string&, bool) override {
        if (queue.empty()) return std::nullopt;
        const Pick next = queue.front();
        queue.pop_front();
        return next;
    }
    std::deque<Pick> queue;
};

TEST_F(DevCommands, NodeListingRefusesAndCountsTheHits) {
    Clicks clicks;
    EXPECT_EQ(listCurveNodes(document), "Select a single curve shape.");
    HostShape box = layer.CreateRectangle(0, 0, 1, 1);
    box.Select();
    EXPECT_EQ(listCurveNodes(document), "Please select a curve type shape");
    HostShape curve = polyline({{0, 0}, {2, 0}, {2, 2}});  // in inches now
    // Adds the box to the selected curve, which makes two shapes; Select() below replaces the
    // selection with the curve alone.
    document.SelectShapes({box});
    EXPECT_EQ(listCurveNodes(document), "Select only 1 shape please.");
    curve.Select();
    // The person clicks in millimetres: the nodes, one beside every node, and one 0.005 inch off one.
    clicks.queue = {{0, 0}, {25.4, 25.4}, {50.8, 0.127}, {50.8, 50.8}, {50.8, 1}};
    EXPECT_EQ(listCurveNodes(document), "3 nodes are in the array");
    // No marker circle may be left on the page once the picking ends.
    EXPECT_TRUE(document.ActivePage().Shapes().FindShapes("just_a_circle").Count() == 0);
    EXPECT_TRUE(curve.Selected());
}

TEST_F(DevCommands, WidthNodesGoOnARectangleOfAShapeThatIsNoCurve) {
    HostShape object = layer.CreateRectangle(200, 200, 230, 210);
    HostShape path = layer.CreateRectangle(10, 10, 110, 60);
    HostShapeRange objects;
    objects.Add(object);
    HostShape work = widthNodes(document, path, objects);
    EXPECT_EQ(document.UndoName(), "增强分布");
    EXPECT_EQ(work.Type(), ShapeType::Curve);
    EXPECT_NEAR(work.Outline().Width(), 0.1, 1e-9);
    // The four corners of the rectangle and one node for the single object.
    EXPECT_EQ(work.Curve().Nodes().Count(), 5);
    bool placed = false;
    // The object is 30 wide and the path's top-left corner is (10, 60), so its node belongs at
    // (40, 60).
    for (const Point p : nodes(work)) placed |= std::abs(p.x - 40) < 1e-6 && std::abs(p.y - 60) < 1e-6;
    EXPECT_TRUE(placed);  // 30 right of the top-left corner
    EXPECT_NEAR(object.GetBoundingBox().x, 200, 1e-9);
    EXPECT_EQ(document.SelectionRange().Count(), 0);
}

TEST_F(DevCommands, ReliefsLiftTheLinesUnderTheCutter) {
    struct Case {
        BevelKind kind;
        double liftedAt;  ///< x of a node that is lifted: under the cutter, or on its outline too
    };
    for (const Case& c : {Case{BevelKind::Inner, 50}, Case{BevelKind::Outer, 40}}) {
        // Both cases share one document, so the shapes of the first must go before the second is
        // drawn.
        document.ActivePage().Shapes().All().Delete();
        HostShape line = polyline({{0, 100}, {100, 100}});
        HostShapeRange one;
        one.Add(line);
        // Inside this loop the name hides the fixture's lines(). The line is handed over within a
        // group, yet its own handle still reads its nodes.
        HostShape lines = one.Group();
        HostShape cutter = layer.CreateRectangle(40, 90, 60, 110);
        document.ClearSelection();
        document.SelectShapes({lines, cutter});
        relieveCurves(document, c.kind, 2, 1, 5);
        EXPECT_EQ(document.UndoName(), "2");
        EXPECT_EQ(document.SelectionRange().Count(), 0);
        const std::vector<Point> after = nodes(line);
        EXPECT_GT(after.size(), 2u);
        for (const Point p : after) {
            // The cutter spans x from 40 to 60, and the change may reach 5 beyond it on either
            // side.
            if (p.x < 35 || p.x > 65) {
                EXPECT_DOUBLE_EQ(p.y, 100) << p.x;  // far from the cutter
            }
            if (std::abs(p.x - c.liftedAt) < 1e-6) {
                // Lifted from 100 by the last argument, 5.
                EXPECT_NEAR(p.y, 105, 1e-6);
            }
        }
        // One undo has to bring back the two-node line, so the whole relief is a single step.
        document.Undo();
        EXPECT_EQ(nodes(line).size(), 2u);
    }
}

TEST_F(DevCommands, CrossingMarksLiftTheInsideByOne) {
    HostShape line = polyline({{0, 100}, {100, 100}});
    HostShape cutter = layer.CreateRectangle(40, 90, 60, 110);
    document.ClearSelection();
    document.SelectShapes({line, cutter});
    markCrossings(document);
    const std::vector<Point> after = nodes(line);
    int lifted = 0;
    for (const Point p : after) {
        // Nodes right on a crossing, at x = 40 or 60, count as outside and must stay at 100; the
        // tolerance keeps rounding from moving them in.
        const bool in = p.x > 40 + 1e-6 && p.x < 60 - 1e-6;
        EXPECT_DOUBLE_EQ(p.y, in ? 101 : 100) << p.x;
        lifted += in;
    }
    // These are the nodes at x = 40.5 and 59.5.
    EXPECT_EQ(lifted, 2);  // 0.5 mm inside each crossing
    EXPECT_EQ(document.SelectionRange().Count(), 2);
}

TEST_F(DevCommands, FiveSetsAlongAPathOverlapWhenTheyDoNotFit) {
    HostShape object = layer.CreateRectangle(200, 200, 230, 210);
    HostShape path = polyline({{0, 50}, {100, 50}});
    HostShapeRange objects;
    objects.Add(object);
    const AlongPathOutcome outcome = fiveAlongPath(document, path, objects);
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(outcome.placed, 5);
    EXPECT_EQ(document.UndoName(), "增强分布");
    // The object and four copies, ungrouped, 5 mm above the path and 20 mm apart: (100 - 5 x 30) / 5
    // between them.
    const HostShapeRange placed = document.ActivePage().Shapes().FindShapes("", ShapeType::Rectangle);
    ASSERT_EQ(placed.Count(), 5);
    std::vector<double> centres;
    for (const HostShape& shape : placed.Items()) {
        const Box box = shape.GetBoundingBox();
        // The path lies at y = 50, so 5 above it is 55.
        EXPECT_NEAR(box.y, 55, 1e-6);
        centres.push_back(box.x + box.width / 2);
    }
    // The order on the page need not be the order along the path, so the centres are sorted before
    // neighbours are compared.
    std::sort(centres.begin(), centres.end());
    // The gap is (100 - 150) / 5 = -10, so sets 30 wide overlap by 10 and their centres lie 30 -
    // 10 = 20 apart.
    for (std::size_t i = 1; i < centres.size(); ++i) EXPECT_NEAR(centres[i] - centres[i - 1], 20, 1e-6);
    document.Undo();
    EXPECT_EQ(document.ActivePage().Shapes().FindShapes("", ShapeType::Rectangle).Count(), 1);
    // Undo also returns the object itself, which had been moved to the path, to x = 200.
    EXPECT_NEAR(object.GetBoundingBox().x, 200, 1e-9);
}

}  // namespace
}  // namespace ovelin
