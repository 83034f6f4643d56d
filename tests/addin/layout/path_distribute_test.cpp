// Distribution along a path: the sets and the walk as plain figures, the distributor on a document,
// and the frame's real buttons, with the one undo step surviving save, reopen and publish.

#include "addin/layout/path_distribute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "support/ui/palette_fixture.h"

namespace ovelin {
namespace {

// A set is the count objects laid once, totalWidth wide together, with one gap counted per object.
// Even and count modes share out what the sets leave of the length: two objects 20 wide on 100
// give round(100 / 20) - 1 = 4 sets and a gap of (100 - 80) / (4 * 2) = 2.5. In fixed mode the gap
// is typed and the sets are the rounded quotient, 100 / (30 + 5) = 2.857 giving 3.
TEST(PathSets, FollowTheModeFromWidthsAndLength) {
    struct Case {
        const char* name;
        PathSpacing spacing;
        double typed;
        int count;
        double totalWidth, length;
        std::optional<PathSets> sets;
        PathSetsRefusal refusal;
    };
    using R = PathSetsRefusal;
    // A typed gap of -10 for three objects cancels their width of 30, so the divisor is 0 and
    // there is no answer. Count 4 is kept although 4 * 30 exceeds 100: the gap becomes (100 - 120)
    // / 4 = -5.
    const Case cases[] = {
        {"even: round(3.33) - 1 sets", PathSpacing::Even, 0, 1, 30, 100, PathSets{2, 20}, {}},
        {"even, too short", PathSpacing::Even, 0, 1, 30, 40, std::nullopt, R::TooLong},
        {"even, two objects", PathSpacing::Even, 0, 2, 20, 100, PathSets{4, 2.5}, {}},
        {"even without width", PathSpacing::Even, 0, 1, 0, 100, std::nullopt, R::NoAnswer},
        {"fixed rounds 2.857 up", PathSpacing::Fixed, 5, 1, 30, 100, PathSets{3, 5}, {}},
        {"fixed rounds a half to even", PathSpacing::Fixed, 10, 1, 30, 100, PathSets{2, 10}, {}},
        {"fixed has no lower bound", PathSpacing::Fixed, 0, 1, 300, 100, PathSets{0, 0}, {}},
        {"fixed dividing by zero", PathSpacing::Fixed, -10, 3, 30, 100, std::nullopt, R::NoAnswer},
        {"fixed past 32767 sets", PathSpacing::Fixed, 0, 1, 1, 40000, std::nullopt, R::NoAnswer},
        {"count 4 overlaps", PathSpacing::Count, 4, 1, 30, 100, PathSets{4, -5}, {}},
        {"count 2.5", PathSpacing::Count, 2.5, 1, 30, 100, PathSets{2.5, 10}, {}},
        {"count 0.5", PathSpacing::Count, 0.5, 1, 30, 100, std::nullopt, R::TooLong},
        {"count 0", PathSpacing::Count, 0, 1, 30, 100, std::nullopt, R::TooLong},
    };
    for (const Case& c : cases) {
        const PathSetsPlan plan = planPathSets(c.spacing, c.typed, c.count, c.totalWidth, c.length);
        // Both must agree on having sets before either is dereferenced, so this is an ASSERT; the
        // refusal is compared only in rows without sets.
        ASSERT_EQ(plan.sets.has_value(), c.sets.has_value()) << c.name;
        if (c.sets) {
            EXPECT_DOUBLE_EQ(plan.sets->sets, c.sets->sets) << c.name;
            EXPECT_DOUBLE_EQ(plan.sets->gap, c.sets->gap) << c.name;
        } else {
            EXPECT_EQ(plan.refusal, c.refusal) << c.name;
        }
    }
    // The selection itself is the first set, so the copies are the whole part of the count less
    // one, and not below 0: 1.9 gives 0, where rounding would give 1.
    EXPECT_EQ(pathCopies(2.5), 1);
    EXPECT_EQ(pathCopies(3), 2);
    EXPECT_EQ(pathCopies(1.9), 0);
    EXPECT_EQ(pathCopies(-4), 0);
    EXPECT_EQ(pathSpacingNamed("平均分布"), PathSpacing::Even);
    EXPECT_EQ(pathSpacingNamed("别的"), PathSpacing::Fixed);
    EXPECT_EQ(pathSideNamed("下面"), PathSide::Below);
    EXPECT_EQ(pathSideNamed("中心"), PathSide::Centre);
}

TEST(PathWalk, StartsAtTheButtonsCornerAndWrapsOnce) {
    // A path box 60 by 40, length 200, an object 10 wide.
    struct Case {
        int button;
        double run, offset, distance;
    };
    // Distances run to the object's centre, hence the 5, half its width. The box corners lie at 0,
    // 60, 100 and 160 along the outline, and a button starts 5 before or after one: 18 at 60 - 5 =
    // 55, 20 at 60 + 5 = 65. Button 29 walks back from the end: 200 - 5 - 190 = 5, and a run of
    // 200 gives -5, which becomes 195. Button 16 with an offset of 450 gets 455 - 200 = 255, still
    // past the end.
    const Case cases[] = {
        {17, 0, 0, 5},   {17, 30, -8, 27},  {17, 250, 0, 255},  // the designated path never wraps
        {15, 0, 0, 5},   {19, 0, 0, 5},     {23, 0, 0, 5},     {27, 0, 0, 5},     {16, 0, 0, 5},
        {18, 0, 0, 55},  {20, 0, 0, 65},    {22, 0, 0, 95},    {24, 0, 0, 105},   {26, 0, 0, 155},
        {28, 0, 0, 165}, {29, 0, 0, 195},   {29, 190, 0, 5},   {29, 200, 0, 195},  // below 0: + length
        {16, 200, 0, 5}, {16, 0, 450, 255},  // beyond the end: less the length, once only
        {21, 0, 0, 5},
    };
    for (const Case& c : cases) {
        const PathStart start = pathStart(c.button, 60, 40, 200);
        EXPECT_DOUBLE_EQ(pathDistance(c.button, start, 10, c.run, c.offset, 200), c.distance) << c.button;
    }
    EXPECT_DOUBLE_EQ(pathRunAfter(10, 4, 2, true, 45), 12);
    EXPECT_DOUBLE_EQ(pathRunAfter(10, 4, 2, false, 359.9), 12);  // travel below 270: no height
}

/// The palette over a fresh document, with the document's layer at hand.
class PathDistribution : public test::PaletteTest {
protected:
    void SetUp() override {
        PaletteTest::SetUp();
        layer = document.ActiveLayer();
    }
    static std::vector<double> centresX(const HostShape& group) {
        std::vector<double> centres;
        for (const HostShape& member : group.Shapes().All().Items())
            centres.push_back(member.GetBoundingBox().centre().x);
        // Members come in stacking order, not in their order along the path, so they are sorted to
        // compare from left to right.
        std::sort(centres.begin(), centres.end());
        return centres;
    }

    HostLayer layer;
};

TEST_F(PathDistribution, TheWorkedFiguresOnAStraightPath) {
    struct Case {
        const char* name;
        PathSpacing spacing;
        double typed;
        bool fill;
        std::vector<double> centres;
        double front;  ///< The set laid second is in front, the selection itself behind all.
    };
    // The first centre lies half the object's width along, at 15, and the others follow in steps
    // of 30 plus the gap. Even finds a gap of 20 and steps by 50, a typed 5 steps by 35, and four
    // sets need a gap of -5 and step by 25, so neighbours overlap.
    const Case cases[] = {
        {"even", PathSpacing::Even, 0, true, {15, 65}, 65},
        {"fixed 5", PathSpacing::Fixed, 5, true, {15, 50, 85}, 50},
        {"count 4", PathSpacing::Count, 4, true, {15, 40, 65, 90}, 40},
        {"fixed 5, without repeating", PathSpacing::Fixed, 5, false, {15}, 15},
    };
    for (const Case& c : cases) {
        HostShape path = layer.CreateLineSegment(0, 0, 100, 0);
        HostShape object = layer.CreateRectangle2(150, 150, 30, 10);
        HostShapeRange objects;
        objects.Add(object);
        PathDistributeOptions options;
        options.spacing = c.spacing;
        options.gap = c.typed;
        options.fill = c.fill;
        PathDistributeResult result = distributeAlongPath(document, path, objects, options);
        ASSERT_TRUE(result.done) << c.name;
        EXPECT_EQ(result.group.Type(), ShapeType::Group) << c.name;
        const std::vector<double> centres = centresX(result.group);
        ASSERT_EQ(centres.size(), c.centres.size()) << c.name;
        for (size_t i = 0; i < centres.size(); ++i) EXPECT_NEAR(centres[i], c.centres[i], 1e-6) << c.name;
        const HostShapes members = result.group.Shapes();
        EXPECT_NEAR(members.Item(1).GetBoundingBox().centre().x, c.front, 1e-6) << c.name;
        // Item 1 is the front shape, so the last item is the one at the back, which has to be the
        // selected object and not a copy of it.
        EXPECT_EQ(members.Item(members.Count()), object) << c.name;
        // Above the path, the object's bottom edge on it.
        EXPECT_NEAR(object.GetBoundingBox().y, 0, 1e-9) << c.name;
        EXPECT_EQ(document.UndoName(), "分布到路径") << c.name;
        path.Delete();
        result.group.Delete();
    }
}

// Centred 15 up the path, the turned object spans 0 to 30 in y. Above puts its right edge on x =
// 50, so its box starts at 40, or at 38 with a distance of 2. On the centre line the distance of 7
// has no effect and x is 50 - 5 = 45. Kept upright, it starts at x = 50 - 15 = 35 and y = 15 - 5 =
// 10.
TEST_F(PathDistribution, SidesDistanceAndTurningFollowThePath) {
    struct Case {
        const char* name;
        PathSide side;
        double distance;
        bool rotate;
        Box box;  ///< Of the object, placed at 15 along a path going up x = 50 from y = 0.
    };
    // Going up, the normal points left (180) and the travel is 90: turned, the 30 by 10 object stands.
    const Case cases[] = {
        {"above", PathSide::Above, 0, true, {40, 0, 10, 30}},
        {"above, 2 off", PathSide::Above, 2, true, {38, 0, 10, 30}},
        {"below", PathSide::Below, 0, true, {50, 0, 10, 30}},
        {"centre", PathSide::Centre, 7, true, {45, 0, 10, 30}},
        {"centre, upright", PathSide::Centre, 0, false, {35, 10, 30, 10}},
    };
    for (const Case& c : cases) {
        HostShape path = layer.CreateLineSegment(50, 0, 50, 100);
        HostShape object = layer.CreateRectangle2(150, 150, 30, 10);
        HostShapeRange objects;
        objects.Add(object);
        PathDistributeOptions options;
        options.side = c.side;
        options.distance = c.distance;
        options.rotate = c.rotate;
        options.fill = false;
        ASSERT_TRUE(distributeAlongPath(document, path, objects, options).done) << c.name;
        const Box box = object.GetBoundingBox();
        EXPECT_NEAR(box.x, c.box.x, 1e-6) << c.name;
        EXPECT_NEAR(box.y, c.box.y, 1e-6) << c.name;
        EXPECT_NEAR(box.width, c.box.width, 1e-6) << c.name;
        EXPECT_NEAR(box.height, c.box.height, 1e-6) << c.name;
        path.Delete();
        object.Delete();
    }
}

// Button 18 belongs to the corner one box width along the outline, so the centre lies 100 - 5 = 95
// from the start, at x = 20 + 95 on the top side, whose y is 20 + 60.
TEST_F(PathDistribution, TheRingStartsAtACornerOfARectanglePath) {
    HostShape frame = layer.CreateRectangle2(20, 20, 100, 60);  // from the top left, clockwise
    HostShape object = layer.CreateRectangle2(150, 150, 10, 4);
    HostShapeRange objects;
    objects.Add(object);
    PathDistributeOptions options;
    options.button = 18;
    options.side = PathSide::Centre;
    options.rotate = false;
    options.fill = false;
    const PathDistributeResult result = distributeAlongPath(document, frame, objects, options);
    ASSERT_TRUE(result.done);
    EXPECT_EQ(document.UndoName(), "增强分布");
    // The rectangle is turned into a curve so that its outline can be walked, and it stays one
    // after the call.
    EXPECT_EQ(frame.Type(), ShapeType::Curve);
    const Box box = object.GetBoundingBox();
    EXPECT_NEAR(box.centre().x, 120 - 5, 1e-9);  // against the top right corner, on the top side
    EXPECT_NEAR(box.centre().y, 80, 1e-9);
}

TEST_F(PathDistribution, APathWithoutACurveChangesNothing) {
    HostShapeRange parts;
    parts.Add(layer.CreateRectangle2(0, 0, 10, 10));
    parts.Add(layer.CreateRectangle2(20, 0, 10, 10));
    HostShape group = parts.Group();
    HostShape object = layer.CreateRectangle2(150, 150, 10, 4);
    HostShapeRange objects;
    objects.Add(object);
    PathDistributeOptions options;
    // A count of 3 calls for two copies, so a copy left behind by the failed call would show in
    // the shape count below, which allows for the group and the object alone.
    options.spacing = PathSpacing::Count;
    options.gap = 3;
    EXPECT_THROW(distributeAlongPath(document, group, objects, options), HostError);
    EXPECT_EQ(layer.Shapes().Count(), 2);
    EXPECT_EQ(group.Shapes().Item(1).Type(), ShapeType::Rectangle);  // the conversion was taken back too
    EXPECT_NEAR(object.GetBoundingBox().x, 150, 1e-9);
}

TEST_F(PathDistribution, TheButtonsMakeOneStepThatIsSavedAndPublished) {
    HostShape path = layer.CreateLineSegment(0, 50, 100, 50);
    HostShape object = layer.CreateRectangle2(150, 150, 30, 10);
    object.Select();
    set("FP_Ty(0)", "平均分布");
    // The even mode works out the gap itself, so the field is shut; the count mode needs a typed
    // figure and opens it.
    EXPECT_FALSE(control("a_Off(5)")->isEnabled());
    set("FP_Ty(0)", "指定数量");
    EXPECT_TRUE(control("a_Off(5)")->isEnabled());
    EXPECT_EQ(qobject_cast<QLabel*>(control("Label1(122)"))->text(), "个");
    set("a_Off(5)", "3 个");
    // The button asks for the path by a click, and the prompter answers with this point, the
    // middle of the line.
    prompts.picked = Pick{50, 50};
    click("Off_Bt(17)");
    EXPECT_TRUE(prompts.said.empty());
    EXPECT_EQ(document.UndoName(), "分布到路径");
    EXPECT_EQ(document.SelectionRange().Count(), 0);
    const HostShape group = object.ParentGroup();
    ASSERT_FALSE(group.IsNull());
    EXPECT_EQ(group.Shapes().Count(), 3);

    const std::string saved = (settings.path() / "path.ovl").string();
    document.SaveAs(saved);
    HostDocument copy = application.OpenDocument(saved);
    const HostShape kept = copy.ActivePage().Shapes().Item(1);
    EXPECT_EQ(kept.Shapes().Count(), 3);
    EXPECT_NEAR(kept.GetBoundingBox().y, 50, 1e-9);
    const std::string pdf = (settings.path() / "path.pdf").string();
    copy.PublishToPdf(pdf);
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    copy.Close();

    // One undo has to reverse the copying, moving and grouping together: the object is out of its
    // group and back at x = 150, and the line and the object are all the layer holds.
    document.Undo();
    EXPECT_TRUE(object.ParentGroup().IsNull());
    EXPECT_EQ(layer.Shapes().Count(), 2);
    EXPECT_NEAR(object.GetBoundingBox().x, 150, 1e-9);

    // Too many for the path: the message, and only the path's conversion changed.
    HostShape frame = layer.CreateRectangle2(0, 100, 10, 10);  // 40 long: round(40 / 30) - 1 is no set
    object.Select();
    set("FP_Ty(0)", "平均分布");
    prompts.picked = Pick{0, 105};
    click("Off_Bt(16)");
    EXPECT_EQ(prompts.said, (std::vector<std::string>{"选择的物体，超过了路径排列！"}));
    EXPECT_EQ(frame.Type(), ShapeType::Curve);
    EXPECT_NEAR(object.GetBoundingBox().x, 150, 1e-9);
}

}  // namespace
}  // namespace ovelin
