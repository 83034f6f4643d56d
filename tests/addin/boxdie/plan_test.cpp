#include "addin/boxdie/plan.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ovelin {
namespace {

DieOptions with(std::initializer_list<std::pair<int, const char*>> fields,
                DieStyle style = DieStyle::DoubleTuck, DieMode mode = DieMode::Normal) {
    DieOptions options;
    options.style = style;
    options.mode = mode;
    for (const auto& [field, text] : fields) options.sizes[field] = text;
    return options;
}

TEST(DieChecks, RefusesWhatIsNoSizeAndOnlyTheFieldsTheStyleUses) {
    struct Case {
        DieOptions options;
        int refused;  ///< -2 accepted, -1 refused without a field.
    };
    const Case cases[] = {
        {with({{2, "abc"}}), 2},
        {with({{0, ""}}), 0},
        {with({{1, "   "}}), 1},
        {with({{5, "0"}}), 5},
        {with({{3, "-4"}}), 3},
        {with({{0, " 180 "}}), -2},
        // 扣底 is unused by the tuck and half-flat styles, so what it holds does not matter there.
        {with({{0, "60"}, {1, "60"}, {2, "60"}, {9, "0"}}), -2},
        {with({{0, "60"}, {1, "60"}, {2, "60"}, {9, "0"}}, DieStyle::HalfFlat), -2},
        {with({{9, "0"}}, DieStyle::TuckLock), 9},
        {with({{0, "100"}, {1, "150"}}), -2},
        {with({{0, "100"}, {1, "150.5"}}), -1},
    };
    for (const Case& c : cases) {
        DieOptions options = c.options;
        const auto refusal = checkDie(options);
        if (c.refused == -2) {
            EXPECT_FALSE(refusal) << refusal->message;
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->field, c.refused);
        if (c.refused >= 0) {
            EXPECT_EQ(refusal->message, "输入非数字或数值为0,请重新输入！");
            EXPECT_EQ(options.sizes[c.refused], "0");
        } else {
            EXPECT_EQ(refusal->message, "宽不能比长大小超过50mm,请重新输入！");
        }
    }
}

TEST(DieChecks, TheLockBottomWidthFollowsWhenItsTabWouldBeTooShallow) {
    DieOptions kept = with({{0, "300"}, {1, "80"}, {8, "20"}, {9, "280"}}, DieStyle::TuckLock);
    EXPECT_FALSE(checkDie(kept));
    EXPECT_EQ(kept.sizes[9], "280");
    DieOptions rewritten = with({{0, "300"}, {1, "20"}, {8, "5"}, {9, "280"}}, DieStyle::TuckLock);
    EXPECT_FALSE(checkDie(rewritten));
    EXPECT_EQ(rewritten.sizes[9], "290");
}

TEST(DieValues, BoardShoulderAndDustFlapCap) {
    struct Case {
        const char* paper;
        DieMode mode;
        const char* length;
        const char* flap;
        double t, m, D;
        const char* flapAfter;
    };
    const Case cases[] = {
        {"单坑", DieMode::Normal, "180", "35", 2, 2, 9, "35"},
        {"双坑", DieMode::Simple, "180", "35", 0, 1, 9, "35"},
        {" 350G卡纸 ", DieMode::Normal, "180", "35", 0.5, 1, 9, "35"},
        {"350G", DieMode::Normal, "180", "35", 0, 1, 9, "35"},
        {"单坑", DieMode::Normal, "20", "10", 2, 2, 0, "10"},
        {"单坑", DieMode::Normal, "21", "10", 2, 2, 3, "10"},
        {"单坑", DieMode::Normal, "300", "25", 2, 2, 6, "25"},
        {"单坑", DieMode::Normal, "300", "75", 2, 2, 11, "75"},
        {"单坑", DieMode::Normal, "50", "35", 2, 2, 5, "27.5"},
    };
    for (const Case& c : cases) {
        DieOptions options = with({{0, c.length}, {4, c.flap}}, DieStyle::DoubleTuck, c.mode);
        options.paper = c.paper;
        const DiePlan plan = planDie(options);
        SCOPED_TRACE(std::string(c.paper) + " " + c.length + " " + c.flap);
        EXPECT_DOUBLE_EQ(plan.values.t, c.t);
        EXPECT_DOUBLE_EQ(plan.values.m, c.m);
        EXPECT_DOUBLE_EQ(plan.values.D, c.D);
        EXPECT_EQ(plan.sizes[4], c.flapAfter);
    }
}

TEST(DieValues, PresetsOfTheDialog) {
    EXPECT_EQ(defaultFlapSize(120), 15);
    EXPECT_EQ(defaultFlapSize(200), 20);
    EXPECT_EQ(defaultFlapSize(201), 25);
    bool ten = false;
    EXPECT_EQ(lockBottomWidth(180, 50, ten), 130);
    EXPECT_TRUE(ten);
    EXPECT_EQ(lockBottomWidth(300, 50, ten), 168);
    EXPECT_FALSE(ten);
}

const DiePiece& piece(const DiePlan& plan, const std::string& role) {
    for (const DiePiece& p : plan.pieces)
        if (p.role == role) return p;
    throw std::runtime_error("no piece " + role);
}

// Every flap stands on the edge of the panel it folds from: no gap, no stray part past the die.
TEST(DiePlan, EveryStyleInEveryModeIsThirteenClosedPiecesThatMeetTheirPanels) {
    for (int s = 0; s < 4; ++s)
        for (int m = 0; m < 3; ++m) {
            const auto style = static_cast<DieStyle>(s);
            const auto mode = static_cast<DieMode>(m);
            SCOPED_TRACE(testing::Message() << "style " << s << " mode " << m);
            DieOptions options = with({}, style, mode);
            ASSERT_FALSE(checkDie(options));
            const DiePlan plan = planDie(options);
            EXPECT_EQ(plan.pieces.size(), 13u);
            const double L = 180, W = 50, t = plan.values.t;
            for (const DiePiece& p : plan.pieces) {
                ASSERT_FALSE(p.outline.segments.empty()) << p.role;
                EXPECT_EQ(p.outline.segments.back().to, p.outline.start) << p.role;
                const Box box = p.outline.bounds();
                EXPECT_GE(box.x, -20 - 1e-9) << p.role;
                EXPECT_LE(box.x + box.width, 2 * L + 2 * W + 1e-9) << p.role;
            }
            const Box lid = piece(plan, "lid").outline.bounds();
            const Box front = piece(plan, "front").outline.bounds();
            EXPECT_NEAR(lid.y, front.y + front.height, t + 1e-9);
            const Box dust1 = piece(plan, "dust1").outline.bounds();
            const Box side1 = piece(plan, "side1").outline.bounds();
            EXPECT_NEAR(dust1.y, side1.y + side1.height, t + 1e-9);
            EXPECT_NEAR(dust1.x, L, 1e-9);
            const Box dust2 = piece(plan, "dust2").outline.bounds();
            EXPECT_NEAR(dust2.x + dust2.width, 2 * L + 2 * W - (mode == DieMode::Fitted ? t : 0), 1e-6);
            // The lowest piece hangs from the bottom of the body.
            double lowest = 0;
            for (const DiePiece& p : plan.pieces) lowest = std::min(lowest, p.outline.bounds().y);
            EXPECT_LT(lowest, -W / 2 + 1e-9);
        }
}

TEST(DiePlan, TuckSlitsLowerTheHingeBetweenTheShoulders) {
    DieOptions options;  // 正常, 单坑: t = 2, D = 9.
    const DiePlan slit = planDie(options);
    const Box tuck = piece(slit, "tuck").outline.bounds();
    EXPECT_NEAR(tuck.y, 210 + 50 - 2, 1e-9);
    EXPECT_NEAR(tuck.x, 2, 1e-9);
    EXPECT_NEAR(tuck.width, 176, 1e-9);
    options.tuckSlits = false;
    const Box plain = piece(planDie(options), "tuck").outline.bounds();
    EXPECT_NEAR(plain.y, 260, 1e-9);
    EXPECT_NEAR(plain.width, 180, 1e-9);
}

TEST(DiePlan, TheSafetyLockCutsATongueUnderTheHingeAndAddsItsTabs) {
    struct Case {
        DieStyle style;
        DieMode mode;
        std::size_t pieces;  ///< The thirteen and the tabs: each cut is one shape with its lid.
        bool openCut;
    };
    const Case cases[] = {{DieStyle::DoubleTuck, DieMode::Normal, 15, true},
                          {DieStyle::DoubleTuck, DieMode::Simple, 15, false},
                          {DieStyle::TuckLock, DieMode::Normal, 14, true},
                          {DieStyle::TuckFlat, DieMode::Fitted, 14, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style) * 10 + int(c.mode));
        DieOptions options = with({}, c.style, c.mode);
        options.safetyLock = true;
        const DiePlan plan = planDie(options);
        EXPECT_EQ(plan.pieces.size(), c.pieces);
        for (const DiePiece& p : plan.pieces) EXPECT_NE(p.role, "lidCut");
        ASSERT_EQ(piece(plan, "lid").cuts.size(), 1u);
        const DieOutline& cut = piece(plan, "lid").cuts[0];
        EXPECT_EQ(cut.open, c.openCut);
        if (c.style == DieStyle::DoubleTuck) {
            EXPECT_EQ(piece(plan, "bottomLid").cuts.size(), 1u);
        }
        const Box slot = cut.bounds();
        const Box lid = piece(plan, "lid").outline.bounds();
        EXPECT_NEAR(slot.x + slot.width / 2, lid.x + lid.width / 2, 1e-9);  // centred on the lid
        EXPECT_NEAR(slot.y + slot.height, lid.y + lid.height, 1e-9);        // from its top edge down
        EXPECT_NEAR(slot.width, 40 + 2, 1e-9);
        EXPECT_NEAR(slot.height, 2 * plan.values.m, 1e-9);
        const Box tab = piece(plan, "topLock").outline.bounds();
        const Box back = piece(plan, "back").outline.bounds();
        EXPECT_NEAR(tab.y + tab.height / 2, back.y + back.height, 1e-9);  // half on the back panel
        EXPECT_NEAR(tab.x + tab.width / 2, back.x + back.width / 2, 1e-9);
    }
}

TEST(DiePlan, AHalfFlapOfANarrowBoxStaysOnItsPanel) {
    for (const char* width : {"20", "30", "50"}) {
        DieOptions options = with({{1, width}, {4, "10"}}, DieStyle::HalfFlat);
        options.paper = "350G卡纸";  // c = 3
        const DiePlan plan = planDie(options);
        const double W = std::stod(width);
        const Box half = piece(plan, "dust1").outline.bounds();
        EXPECT_NEAR(half.x, 180, 1e-9) << width;
        EXPECT_NEAR(half.width, W, 1e-9) << width;
        EXPECT_NEAR(half.height, W / 2, 1e-9) << width;
        const Box second = piece(plan, "dust2").outline.bounds();
        EXPECT_NEAR(second.x, 2 * 180 + W, 1e-9) << width;
    }
}

/// Inside an outline, its curves followed in small steps: crossings of a ray to the right.
bool inside(const DieOutline& outline, Point q) {
    std::vector<Point> points{outline.start};
    Point from = outline.start;
    for (const DieSegment& s : outline.segments) {
        for (int step = 1; s.curve && step < 32; ++step) {
            const double u = step / 32.0, w = 1 - u;
            points.push_back(
                {w * w * w * from.x + 3 * w * w * u * s.c1.x + 3 * w * u * u * s.c2.x + u * u * u * s.to.x,
                 w * w * w * from.y + 3 * w * w * u * s.c1.y + 3 * w * u * u * s.c2.y + u * u * u * s.to.y});
        }
        points.push_back(from = s.to);
    }
    bool in = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        if ((points[i].y > q.y) != (points[j].y > q.y) &&
            q.x <
                points[j].x + (q.y - points[j].y) * (points[i].x - points[j].x) / (points[i].y - points[j].y))
            in = !in;
    return in;
}

TEST(DiePlan, TheFingerNotchIsCutOutOfTheLidsTopEdge) {
    // 单坑 in 正常: t = 2, m = 2, so a slot 42 x 4 with ends of radius 2 from the lid's top at y = 260,
    // centred at x = 90, the half circle of radius 5 below it; the hinge between the slits at y = 258.
    struct Probe {
        const char* role;
        Point at;
        bool in;
    };
    const Probe slit[] = {
        {"lid", {90, 253}, false},     // in the finger notch
        {"lid", {90, 250}, true},      // below it
        {"lid", {84.5, 255.5}, true},  // beside the notch, under the slot
        {"lid", {70, 257}, false},     // in the slot
        {"lid", {68.6, 257.9}, true},  // past the slot's rounded end
        {"lid", {50, 257}, true},
        {"tuck", {90, 259}, false},  // the band between the slits, where the slot is
        {"tuck", {50, 259}, true},   // and beside the slot
        {"tuck", {90, 261}, true},
        {"bottomLid", {320, -46.5}, false},  // the bottom lid is the lid turned over
        {"bottomLid", {320, -40}, true},
    };
    DieOptions options;
    options.safetyLock = options.fingerNotch = true;
    DiePlan plan = planDie(options);
    EXPECT_EQ(plan.pieces.size(), 15u);  // the slot is used up in the lid and the flap
    for (const Probe& p : slit)
        EXPECT_EQ(inside(piece(plan, p.role).outline, p.at), p.in)
            << p.role << " " << p.at.x << "," << p.at.y;
    EXPECT_TRUE(piece(plan, "lid").cuts.empty());

    // Without slits the lid's edge is the top itself; in 简单 the opening is a plain 42 x 2 rectangle.
    options.tuckSlits = false;
    plan = planDie(options);
    EXPECT_FALSE(inside(piece(plan, "lid").outline, {90, 253}));
    EXPECT_FALSE(inside(piece(plan, "lid").outline, {70, 259}));
    EXPECT_TRUE(inside(piece(plan, "tuck").outline, {90, 261}));
    options.mode = DieMode::Simple;
    plan = planDie(options);
    const DieOutline& lid = piece(plan, "lid").outline;
    EXPECT_FALSE(inside(lid, {70, 259}));
    EXPECT_TRUE(inside(lid, {70, 257.5}));
    EXPECT_TRUE(inside(lid, {68.5, 259}));
    EXPECT_NEAR(lid.bounds().height, 50, 1e-9);

    // An opening wider than the hinge between the slits stays a closed cut of its own.
    options = {};
    options.safetyLock = options.fingerNotch = true;
    options.sizes[7] = "170";
    plan = planDie(options);
    ASSERT_EQ(piece(plan, "lid").cuts.size(), 1u);
    const DieOutline& cut = piece(plan, "lid").cuts[0];
    EXPECT_FALSE(cut.open);
    EXPECT_EQ(cut.segments.back().to, cut.start);
    EXPECT_NEAR(cut.bounds().width, 172, 1e-9);
    EXPECT_NEAR(cut.bounds().height, 9, 1e-6);
    EXPECT_TRUE(inside(cut, {90, 252}));
}

TEST(DiePlan, TheFingerNotchOfAnyLockStaysWithinTheLid) {
    for (const char* width : {"4", "10", "40"})
        for (const char* paper : {"单坑", "350G卡纸"})
            for (const bool slits : {true, false}) {
                SCOPED_TRACE(testing::Message() << width << " " << paper << " " << slits);
                DieOptions options;
                options.safetyLock = options.fingerNotch = true;
                options.sizes[7] = width;
                options.paper = paper;
                options.tuckSlits = slits;
                const DiePlan plan = planDie(options);
                const DieOutline& lid = piece(plan, "lid").outline;
                EXPECT_EQ(lid.segments.back().to, lid.start);
                const Box box = lid.bounds();
                EXPECT_NEAR(box.y, 210, 1e-9);
                EXPECT_NEAR(box.height, 50, 1e-9);
                EXPECT_NEAR(box.width, 180, 1e-9);
                // The middle of the slot is cut away, its sides are not.
                const double m = plan.values.m, lw = std::stod(width);
                EXPECT_FALSE(inside(lid, {90, 260 - m}));
                EXPECT_TRUE(inside(lid, {90 - lw / 2 - 2, 260 - 2 * m - 0.5}));
                EXPECT_TRUE(inside(lid, {90, 260 - 2 * m - 5.5}));
            }
}

/// The length of the straight stretches of some outlines.
double straightLength(const std::vector<DieOutline>& outlines) {
    double length = 0;
    for (const DieOutline& outline : outlines) {
        Point from = outline.start;
        for (const DieSegment& segment : outline.segments) {
            if (!segment.curve) length += std::hypot(segment.to.x - from.x, segment.to.y - from.y);
            from = segment.to;
        }
        if (!outline.open && !(from == outline.start))
            length += std::hypot(outline.start.x - from.x, outline.start.y - from.y);
    }
    return length;
}

DieOutline box(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {{{x1, y0}}, {{x1, y1}}, {{x0, y1}}, {{x0, y0}}}};
}

// Cut once, a piece keeps what no piece before it draws: an edge it shares goes whole or in part, a
// shared curve goes as it is, and a piece drawn whole by others has nothing left; what is left of an
// outline that lost something is one open run where the outline went round.
TEST(DiePlan, EachEdgeIsCutOnceByTheFirstPieceThatHasIt) {
    const DieOutline arch{{0, 10}, {{{10, 10}, true, {0, 15}, {10, 15}}}, true};
    const DieOutline archBack{{10, 10}, {{{0, 10}, true, {10, 15}, {0, 15}}}, true};
    const struct {
        const char* what;
        std::vector<std::vector<DieOutline>> pieces;
        int runs;       ///< Of the last piece; -1 for none changed.
        double length;  ///< Of its straight stretches left.
    } cases[] = {
        {"apart", {{box(0, 0, 10, 10)}, {box(20, 0, 30, 10)}}, -1, 40},
        {"one edge shared", {{box(0, 0, 10, 10)}, {box(10, 0, 20, 10)}}, 1, 30},
        {"part of an edge", {{box(0, 0, 10, 10)}, {box(10, 5, 20, 15)}}, 1, 35},
        {"a hair apart is the same cut", {{box(0, 0, 10, 10)}, {box(10.004, 0, 20, 10)}}, 1, 30 - 0.008},
        {"drawn whole by others", {{box(0, 0, 10, 10)}, {box(0, 0, 10, 10)}}, 0, 0},
        // The box under the curve keeps its outline closed.
        {"a shared curve, either way round", {{arch}, {archBack, box(0, 0, 10, 10)}}, 1, 40},
        {"an edge in the middle", {{box(0, 0, 30, 10)}, {box(10, 10, 20, 20)}}, 1, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto once = strokeOnce(c.pieces);
        ASSERT_EQ(once.size(), c.pieces.size());
        EXPECT_FALSE(once.front()) << "the first piece keeps all of its outline";
        if (c.runs < 0) {
            EXPECT_FALSE(once.back());
            EXPECT_NEAR(straightLength(c.pieces.back()), c.length, 1e-9);
            continue;
        }
        ASSERT_TRUE(once.back());
        EXPECT_EQ(int(once.back()->size()), c.runs);
        EXPECT_NEAR(straightLength(*once.back()), c.length, 1e-9);
    }
}

}  // namespace
}  // namespace ovelin
