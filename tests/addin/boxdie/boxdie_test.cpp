#include "addin/boxdie/boxdie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "drawing/api/state.h"
#include "platform/prompts.h"
#include "support/plates.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

class Die : public testing::Test {
protected:
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    HostDocument document = app.CreateDocument(700, 600);
};

TEST_F(Die, IsOneOverprintingDieCutCurveDrawnInOneUndoStep) {
    HostShape art = document.ActiveLayer().CreateRectangle(100, 100, 300, 500);
    art.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 100, 0));
    DieOptions options;
    DieResult result = drawDie(document, options);
    ASSERT_FALSE(result.refusal);
    ASSERT_FALSE(result.die.IsNull());
    EXPECT_EQ(document.UndoName(), "生成盒模");
    EXPECT_EQ(result.die.Type(), ShapeType::Curve);
    EXPECT_EQ(result.die.Curve().SubPaths().Count(), 13);
    EXPECT_TRUE(result.die.Selected());
    EXPECT_TRUE(result.die.OverprintOutline());
    EXPECT_EQ(result.die.Outline().Color().Type(), ColorType::Spot);
    EXPECT_NEAR(result.die.Outline().Width(), 0.75, 1e-9);
    const Box box = result.die.GetBoundingBox();
    EXPECT_NEAR(box.x, -20, 1e-6);
    EXPECT_NEAR(box.width, 2 * 180 + 2 * 50 + 20, 1e-6);

    // On the press the die is a plate of its own and the artwork under it is untouched.
    result.die.Move(150, 200);
    test::ScratchFolder folder;
    const std::string pdf = (folder.path() / "die.pdf").string();
    document.PublishToPdf(pdf);
    std::ifstream file(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const test::Plates plates = test::separateWithGhostscript(bytes, 72);
    const Box moved = result.die.GetBoundingBox();
    const Point onEdge{moved.x + 20, moved.y + moved.height / 2};  // the front panel's left fold
    EXPECT_EQ(plates.at("Yellow", onEdge), 100);
    EXPECT_EQ(plates.at("Cyan", onEdge) + plates.at("Magenta", onEdge) + plates.at("Black", onEdge), 0);
    const auto inks = plates.inksAt(onEdge);
    EXPECT_EQ(inks.size(), 2u);

    document.Undo();  // the move
    document.Undo();
    EXPECT_FALSE(result.die.Exists());
    EXPECT_TRUE(art.Exists());
}

TEST_F(Die, SurvivesSavingAndReopening) {
    DieOptions options;
    options.style = DieStyle::TuckLock;
    options.mode = DieMode::Fitted;
    const Box drawn = drawDie(document, options).die.GetBoundingBox();
    test::ScratchFolder folder;
    const std::string path = (folder.path() / "die.ovl").string();
    document.SaveAs(path);
    HostDocument reopened = app.OpenDocument(path);
    ASSERT_EQ(reopened.ActivePage().Shapes().Count(), 1);
    HostShape die = reopened.ActivePage().Shapes().Item(1);
    EXPECT_EQ(die.Curve().SubPaths().Count(), 13);
    EXPECT_TRUE(die.OverprintOutline());
    EXPECT_EQ(die.Outline().Color().Type(), ColorType::Spot);
    const Box box = die.GetBoundingBox();
    EXPECT_NEAR(box.x, drawn.x, 1e-6);
    EXPECT_NEAR(box.height, drawn.height, 1e-6);
}

TEST_F(Die, EachCopyHoldsAShapeAPieceWithTheLocksCutInItsLid) {
    struct Case {
        DieStyle style;
        DieMode mode;
        bool lock;
        int pieces;      ///< Members of a copy.
        int rectangles;  ///< Of them, pieces of the plan that are plain rectangles.
    };
    const Case cases[] = {{DieStyle::DoubleTuck, DieMode::Normal, true, 15, 4},
                          {DieStyle::TuckLock, DieMode::Normal, true, 14, 4},
                          {DieStyle::DoubleTuck, DieMode::Simple, false, 13, 13},
                          {DieStyle::DoubleTuck, DieMode::Simple, true, 15, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.style) << " " << int(c.mode) << " " << c.lock);
        document.ActivePage().Shapes().All().Delete();
        DieOptions options;
        options.style = c.style;
        options.mode = c.mode;
        options.safetyLock = c.lock;
        DieImposition imposition;
        imposition.enabled = true;
        imposition.columns = imposition.rows = "1";
        const DieResult result = drawDie(document, options, imposition);
        ASSERT_EQ(result.die.Shapes().Count(), 1);
        const HostShape copy = result.die.Shapes().Item(1);
        ASSERT_EQ(copy.Shapes().Count(), c.pieces);
        // The lid, and the bottom lid of a double tuck, carry the lock's cut.
        std::vector<bool> plain;
        int withCuts = 0;
        std::vector<std::vector<DieOutline>> outlines;
        for (const DiePiece& piece : result.plan.pieces) {
            // Four corners, each edge upright or level.
            std::vector<Point> corners{piece.outline.start};
            bool straight = piece.cuts.empty();
            for (const DieSegment& segment : piece.outline.segments) {
                straight = straight && !segment.curve;
                corners.push_back(segment.to);
            }
            if (corners.size() == 5 && corners.back() == corners.front()) corners.pop_back();
            straight = straight && corners.size() == 4;
            for (size_t k = 0; straight && k < 4; ++k) {
                const Point a = corners[k], b = corners[(k + 1) % 4];
                straight = a.x == b.x || a.y == b.y;
            }
            plain.push_back(straight);
            withCuts += !piece.cuts.empty();
            outlines.push_back({piece.outline});
            outlines.back().insert(outlines.back().end(), piece.cuts.begin(), piece.cuts.end());
        }
        EXPECT_EQ(std::count(plain.begin(), plain.end(), true), c.rectangles);
        EXPECT_EQ(withCuts, c.lock ? (c.style == DieStyle::DoubleTuck ? 2 : 1) : 0);
        // Drawn, a piece that shares no edge with one before it keeps its shape, a plain rectangle as
        // one; the others hold only what they add, as curves. The copy lists its pieces front first.
        const auto once = strokeOnce(outlines);
        ASSERT_EQ(once.size(), size_t(c.pieces));
        for (int i = 0; i < c.pieces; ++i) {
            SCOPED_TRACE(i);
            const HostShape piece = copy.Shapes().Item(c.pieces - i);
            if (once[i]) {
                EXPECT_EQ(piece.Type(), ShapeType::Curve);
                EXPECT_EQ(piece.Curve().SubPaths().Count(), int(once[i]->size()));
            } else if (plain[i]) {
                EXPECT_EQ(piece.Type(), ShapeType::Rectangle);
            } else {
                EXPECT_EQ(piece.Curve().SubPaths().Count(), int(outlines[i].size()));
            }
        }
    }
}

TEST_F(Die, TheOneCurveOfAllPiecesTakesNoPiecesName) {
    for (const DieStyle style : {DieStyle::TuckLock, DieStyle::TuckFlat}) {
        DieOptions options;
        options.style = style;
        const DieResult result = drawDie(document, options);
        ASSERT_EQ(result.die.Type(), ShapeType::Curve);
        EXPECT_EQ(result.die.Name(), "");
    }
}

TEST_F(Die, ARefusedFieldDrawsNothing) {
    DieOptions options;
    options.sizes[2] = "高";
    const std::string before = document.UndoName();
    const DieResult result = drawDie(document, options);
    ASSERT_TRUE(result.refusal);
    EXPECT_EQ(result.refusal->field, 2);
    EXPECT_EQ(options.sizes[2], "0");
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 0);
    EXPECT_EQ(document.UndoName(), before);
}

TEST_F(Die, CopiesPastWhatOneCommandMakesAreRefusedBeforeAnythingIsDrawn) {
    struct Case {
        const char* columns;
        const char* rows;
    };
    // 1e9 copies filled memory; 1e308 columns of no rows ran for ever; a product of negatives is a count;
    // each copy is a group of 13 pieces, so that 99,996 copies made 1.4 million shapes.
    for (const Case c : {Case{"1e9", "1"}, Case{"1e308", "0"}, Case{"-100000", "-2"}, Case{"400", "300"},
                         Case{"24999", "4"}, Case{"7143", "1"}}) {
        SCOPED_TRACE(std::string(c.columns) + " x " + c.rows);
        DieOptions options;
        DieImposition imposition;
        imposition.enabled = true;
        imposition.columns = c.columns;
        imposition.rows = c.rows;
        const std::string before = document.UndoName();
        const DieResult result = drawDie(document, options, imposition);
        ASSERT_TRUE(result.refusal);
        EXPECT_NE(result.refusal->message.find("100000"), std::string::npos) << result.refusal->message;
        EXPECT_EQ(document.ActivePage().Shapes().Count(), 0);
        EXPECT_EQ(document.UndoName(), before);
    }
}

TEST_F(Die, CopiesFillTheColumnsFromTheBottomUpInOneStep) {
    struct Case {
        DieStyle style;
        int arrangement;
    };
    for (const Case c : {Case{DieStyle::DoubleTuck, 0}, Case{DieStyle::TuckLock, 1},
                         Case{DieStyle::TuckLock, 2}, Case{DieStyle::HalfFlat, 0}}) {
        SCOPED_TRACE(int(c.style) * 10 + c.arrangement);
        DieOptions options;
        options.style = c.style;
        DieImposition imposition;
        imposition.enabled = true;
        imposition.columns = "2";
        imposition.rows = "3";
        imposition.arrangement = c.arrangement;
        const DieResult result = drawDie(document, options, imposition);
        ASSERT_FALSE(result.die.IsNull());
        EXPECT_EQ(document.UndoName(), "生成盒模");
        EXPECT_EQ(result.die.Type(), ShapeType::Group);
        ASSERT_EQ(result.die.Shapes().Count(), 6);
        EXPECT_TRUE(result.die.Selected());
        const HostShape first = result.die.Shapes().Item(6);  // the die itself, at the back
        const double pitch = first.Width();
        EXPECT_NEAR(result.die.Width(), 2 * pitch, c.arrangement == 0 ? 1e-6 : 2 * pitch);
        // No two copies lie on one another.
        for (int i = 1; i <= 6; ++i)
            for (int j = i + 1; j <= 6; ++j) {
                const Box a = result.die.Shapes().Item(i).GetBoundingBox();
                const Box b = result.die.Shapes().Item(j).GetBoundingBox();
                EXPECT_FALSE(std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6) << i << " " << j;
            }
        document.Undo();
        EXPECT_EQ(document.ActivePage().Shapes().Count(), 0);
    }
}

TEST_F(Die, TheSizeLabelStandsOverTheSelectionAsTyped) {
    DieOptions options;
    options.sizes[0] = "180.5";
    HostShape die = drawDie(document, options).die;
    HostShape label = sizeLabel(document, options);
    ASSERT_FALSE(label.IsNull());
    EXPECT_EQ(label.Text().Range().Text(), "尺寸180.5x50x210mm");
    EXPECT_NEAR(label.GetBoundingBox().y, die.GetBoundingBox().y + die.Height() + 5, 1e-6);
    EXPECT_NEAR(label.CenterX(), die.CenterX(), 1e-6);
}

}  // namespace
}  // namespace ovelin
