/*
 * Checks the undo history by comparing whole drawings taken before and after host calls. One test
 * plays random calls from fixed seeds and walks the history to both ends; the others make changes
 * inside BeginUnrecorded and EndUnrecorded and check that these leave no step and do not come back
 * through undo or redo. The recorded steps around such changes must still undo and redo as the
 * person made them.
 */
#include <random>

#include "fixture.h"

namespace ovelin {
namespace {

// Reaches through the handle to the document's model, so that two states compare as complete
// drawings and not just in what the host interface shows.
drawing::Drawing snapshotOf(const HostDocument& document) {
    return drawing::api::Access::documentOf(document)->model.snapshot();
}

// Random host calls: each either changes the document as one step or throws and changes nothing; all of
// them undone give back the first document, and redone the last.
TEST(HostHistory, RandomCallsUndoAndRedoExactly) {
    // Fixed seeds make a failure repeatable; the messages name the seed, and the call where one
    // matters.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // The application state is one shared instance, so each seed has to clear what the last
        // one left.
        drawing::api::ApplicationState::instance()->reset();
        HostApplication app;
        HostDocument document = app.CreateDocument(210, 297, 2);
        std::mt19937 random(seed);
        // Gives 0 to count - 1, so count must be at least 1; anyShape returns early for an empty
        // page to keep to that.
        const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
        const auto anyShape = [&]() -> HostShape {
            const HostShapes shapes = document.ActivePage().Shapes();
            if (shapes.Count() == 0) return {};
            return shapes.Item(1 + pick(shapes.Count()));
        };
        const drawing::Drawing first = snapshotOf(document);
        int steps = 0;
        for (int call = 0; call < 80; ++call) {
            const drawing::Drawing before = snapshotOf(document);
            const bool grouped = pick(4) == 0;
            if (grouped) document.BeginCommandGroup("随机");
            try {
                HostShape shape = anyShape();
                // With no shape to work on, the only choice is to make one; otherwise one of
                // twelve calls is drawn.
                switch (shape.IsNull() ? 0 : pick(12)) {
                case 0:
                    // The left edge is at most 99 and the right at least 100, so the rectangle
                    // always has some width, while its height may be 0.
                    document.ActiveLayer().CreateRectangle(pick(100), pick(100), pick(100) + 100, pick(50));
                    break;
                case 1: shape.Move(pick(20) - 10, pick(20) - 10); break;
                case 2: shape.Rotate(pick(360)); break;
                case 3: shape.SetSize(pick(50), pick(50)); break;  // 0 throws for shapes of no extent
                case 4: shape.Duplicate(3, 3); break;
                case 5: shape.Delete(); break;
                case 6:
                    // Black is drawn from 0 to 129, so values past the full 100 are tried as well.
                    shape.Fill().UniformColor().CMYKAssign(pick(101), pick(101), pick(101), pick(130));
                    break;
                case 7: {
                    // The second pick may be the same shape again, so grouping is also tried on a
                    // single one.
                    document.SelectShapes({shape, anyShape()});
                    document.SelectionShape().Group();
                    break;
                }
                case 8: shape.Ungroup(); break;
                case 9: shape.MoveToLayer(document.ActivePage().CreateLayer("层")); break;
                case 10: document.InsertPages(1, pick(2) == 0, 1 + pick(document.Pages().Count())); break;
                case 11: shape.Flip(pick(2) == 0 ? Flip::Horizontal : Flip::Vertical); break;
                }
            } catch (const HostError&) {
                // A group still open would hold the failed call's place in the history, so it is
                // rolled back before the drawings are compared.
                if (grouped) document.RollbackCommandGroup();
                ASSERT_EQ(snapshotOf(document), before) << "seed " << seed << " call " << call;
                continue;
            }
            if (grouped) document.EndCommandGroup();
            // Only calls that changed the drawing count; a move by (0, 0), for one, leaves it as
            // it was.
            if (!(snapshotOf(document) == before)) ++steps;
        }
        const drawing::Drawing last = snapshotOf(document);
        int undone = 0;
        while (document.CanUndo()) {
            document.Undo();
            ++undone;
        }
        // At least, not exactly: a step may exist for a call that left the drawing equal, and
        // steps does not count that one.
        EXPECT_GE(undone, steps) << "seed " << seed;
        EXPECT_EQ(snapshotOf(document), first) << "seed " << seed;
        while (document.CanRedo()) document.Redo();
        EXPECT_EQ(snapshotOf(document), last) << "seed " << seed;
    }
}

class Unrecorded : public HostFixture {
protected:
    /// A scratch change, as a preview makes it: one group kept out of the history.
    template <class Change>
    void aside(Change&& change) {
        // The unrecorded stretch encloses the group, so the group has to end before the stretch
        // does.
        document.BeginUnrecorded();
        document.BeginCommandGroup("");
        change();
        document.EndCommandGroup();
        document.EndUnrecorded();
    }
};

TEST_F(Unrecorded, LeavesNoStepAndUndoTakesBackThePersonsOwn) {
    HostShape mine = layer.CreateRectangle(10, 10, 50, 50);
    ASSERT_TRUE(document.CanUndo());
    const std::string last = document.UndoName();
    // Declared outside the first change so that the second can delete the same layer.
    HostLayer scratch;
    aside([&] {
        scratch = document.MasterPage().CreateLayer("辅助");
        scratch.CreateRectangle(0, 0, 100, 100).SetName("盖");
        mine.SetOverprintFill(true);
        mine.SetName("mine#标");
    });
    EXPECT_EQ(document.UndoName(), last);
    aside([&] {
        scratch.Delete();
        mine.SetOverprintFill(false);
        mine.SetName("");
    });
    EXPECT_EQ(document.UndoName(), last);
    // The two changes made aside lie after the rectangle in time, yet the undo passes over them to
    // its creation.
    document.Undo();
    EXPECT_FALSE(mine.Exists()) << "the person's rectangle is what the undo took";
    document.Redo();
    EXPECT_TRUE(mine.Exists());
    EXPECT_FALSE(mine.OverprintFill());
    EXPECT_EQ(mine.Name(), "");
    EXPECT_TRUE(document.MasterPage().Layers().Find("辅助").IsNull());
}

TEST_F(Unrecorded, NoUndoBringsBackAMarkThePersonsEditsSawOnTheShape) {
    // The mark goes on aside, the person works on the shape, the mark comes off aside: each undo and
    // redo of the person's steps gives the shape as it would be without the mark.
    HostShape mine = layer.CreateRectangle(10, 10, 50, 50);
    mine.SetName("框");
    aside([&] {
        mine.SetOverprintFill(true);
        mine.SetName("框#标");
    });
    // Three recorded steps follow while the mark is on the shape, so each could have taken the
    // flag and the marked name into the history.
    mine.Move(5, 0);                                                  // keeps flags with it
    mine.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 0, 100));  // keeps look and flags
    mine.SetOverprintOutline(true);                                   // the person's own flag
    aside([&] {
        mine.SetOverprintFill(false);
        mine.SetName("框");
    });
    // One undo for each of the three steps; the shape ends at x = 10 without the outline flag, and
    // the redos bring it to 15 with it.
    for (int step = 0; step < 3; ++step) {
        document.Undo();
        EXPECT_FALSE(mine.OverprintFill()) << step;
        EXPECT_EQ(mine.Name(), "框") << step;
    }
    EXPECT_FALSE(mine.OverprintOutline());
    EXPECT_NEAR(mine.GetBoundingBox().x, 10, 1e-9);
    for (int step = 0; step < 3; ++step) {
        document.Redo();
        EXPECT_FALSE(mine.OverprintFill()) << step;
        EXPECT_EQ(mine.Name(), "框") << step;
    }
    EXPECT_TRUE(mine.OverprintOutline()) << "what the person set stays theirs";
    EXPECT_NEAR(mine.GetBoundingBox().x, 15, 1e-9);
}

TEST_F(Unrecorded, AShapeMadeAsideComesBackWithNoListOfThePersons) {
    HostShape a = layer.CreateRectangle(10, 10, 20, 20);
    HostShape b = layer.CreateRectangle(30, 10, 40, 20);
    HostShape scratch;
    aside([&] { scratch = layer.CreateRectangle(0, 0, 100, 100); });
    HostShapeRange both;
    both.Add(a);
    both.Add(b);
    both.Combine();  // takes its members out of the layer's list, which held the scratch shape too
    aside([&] { scratch.Delete(); });
    document.Undo();
    EXPECT_TRUE(a.Exists());
    EXPECT_TRUE(b.Exists());
    EXPECT_FALSE(scratch.Exists());
    EXPECT_EQ(layer.Shapes().Count(), 2);
    // Going round once more checks that the redo did not put the scratch shape back into the list
    // either.
    document.Redo();
    document.Undo();
    EXPECT_EQ(layer.Shapes().Count(), 2);
}

TEST_F(Unrecorded, AFailingCallAsideStillChangesNothing) {
    HostShape mine = layer.CreateRectangle(10, 10, 50, 50);
    const std::string last = document.UndoName();
    // Spelled out instead of using aside, because the failing call needs the group rolled back and
    // not ended.
    document.BeginUnrecorded();
    document.BeginCommandGroup("");
    mine.SetOverprintFill(true);
    EXPECT_THROW(mine.SetSize(-5, 0), HostError);
    document.RollbackCommandGroup();
    document.EndUnrecorded();
    EXPECT_FALSE(mine.OverprintFill());
    EXPECT_EQ(document.UndoName(), last);
    // The move is recorded after the rollback; undoing it must not bring the dropped overprint
    // flag back with the shape.
    mine.Move(1, 1);
    document.Undo();
    EXPECT_FALSE(mine.OverprintFill());
}

}  // namespace
}  // namespace ovelin
