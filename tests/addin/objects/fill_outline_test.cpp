/*
 * Drives runFillOutlineTool over rectangles with a known red fill and blue outline, and reads the
 * result back as colour strings. The fixture resets the application state before it creates its
 * host and document, so shapes, selection and undo names start anew in each test. The tool takes
 * no shape but works on the document's selection: run() selects one target for it, while the tests
 * of several shapes select the whole layer themselves.
 */
#include "addin/objects/fill_outline.h"

#include <gtest/gtest.h>

#include "drawing/api/state.h"

namespace ovelin {
namespace {

class FillOutline : public testing::Test {
protected:
    // Members are initialised in declaration order, so the reset happens before app and document
    // exist. The comma operator drops what reset() gives and yields true, which lets the call sit
    // in an initialiser.
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    HostDocument document = app.CreateDocument(100, 100);
    // The expected colours come from the same host call that paints the shapes, so they can be
    // compared as text with fillOf() and outlineOf().
    const std::string red = app.CreateCMYKColor(0, 100, 100, 0).ToString();
    const std::string blue = app.CreateCMYKColor(100, 0, 0, 0).ToString();

    /// A rectangle with a red fill (or none) and a blue outline of `width` (or none).
    HostShape shape(bool filled, double width) {
        HostShape made = document.ActiveLayer().CreateRectangle2(10, 10, 20, 20);
        if (filled)
            made.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 100, 100, 0));
        else
            made.Fill().ApplyNoFill();
        if (width > 0)
            made.Outline().SetProperties({.width = width, .color = app.CreateCMYKColor(100, 0, 0, 0)});
        else
            made.Outline().SetNoOutline();
        return made;
    }
    PageToolResult run(HostShape target, FillOutlineTool tool, const FillOutlineOptions& options = {}) {
        target.Select();
        return runFillOutlineTool(document, tool, options);
    }
    // A fill that is not uniform reads as "none", so one string in a case table can hold a colour
    // or its absence. outlineOf() does the same for outlines that are not solid.
    std::string fillOf(HostShape s) {
        return s.Fill().Type() == FillType::Uniform ? s.Fill().UniformColor().ToString() : "none";
    }
    std::string outlineOf(HostShape s) {
        return s.Outline().Type() == OutlineType::Solid ? s.Outline().Color().ToString() : "none";
    }
};

TEST_F(FillOutline, ColoursMoveBetweenFillAndOutline) {
    struct Case {
        FillOutlineTool tool;
        bool filled;
        double width;
        std::string fill, outline;
        // 0 stands for no outline, and the width is then not read.
        double widthAfter;
    };
    // With no outline to take a width from, the new one is 0.1 (row 1), while an existing width of
    // 2 is kept (row 2). Copying from a side that has no colour leaves the other side as it was
    // (rows 3 and 5). Swap carries the absence over as well: row 6 ends without a fill and row 7
    // without an outline.
    const Case cases[] = {
        {FillOutlineTool::FillColourToOutline, true, 0, red, red, 0.1},
        {FillOutlineTool::FillColourToOutline, true, 2, red, red, 2},
        {FillOutlineTool::FillColourToOutline, false, 2, "none", blue, 2},
        {FillOutlineTool::OutlineColourToFill, false, 2, blue, blue, 2},
        {FillOutlineTool::OutlineColourToFill, true, 0, red, "none", 0},
        {FillOutlineTool::Swap, true, 0, "none", red, 0.1},
        {FillOutlineTool::Swap, false, 2, blue, "none", 0},
        {FillOutlineTool::Swap, true, 2, blue, red, 2},
    };
    for (const Case& c : cases) {
        HostShape target = shape(c.filled, c.width);
        EXPECT_EQ(run(target, c.tool).message, "");
        EXPECT_EQ(fillOf(target), c.fill) << int(c.tool);
        EXPECT_EQ(outlineOf(target), c.outline) << int(c.tool);
        if (c.widthAfter > 0) {
            EXPECT_NEAR(target.Outline().Width(), c.widthAfter, 1e-9);
        }
        EXPECT_TRUE(document.SelectionRange().Contains(target));  // still selected
        document.Undo();                                          // one step takes it all back
        EXPECT_EQ(fillOf(target), c.filled ? red : "none");
        target.Delete();
    }
}

TEST_F(FillOutline, OutlineOverprintIsOnlyEverSwitchedOn) {
    HostShape target = shape(true, 1);
    // The flag is on before the run, and a run with default options must not clear it.
    target.SetOverprintOutline(true);
    run(target, FillOutlineTool::FillColourToOutline);
    EXPECT_TRUE(target.OverprintOutline());
    // The overprint box counts only while the width box does.
    HostShape other = shape(true, 0);
    run(other, FillOutlineTool::FillColourToOutline, {.changeOutline = false, .overprintOutline = true});
    EXPECT_FALSE(other.OverprintOutline());
    run(other, FillOutlineTool::FillColourToOutline,
        {.changeOutline = true, .width = "0.3", .overprintOutline = true});
    EXPECT_TRUE(other.OverprintOutline());
    EXPECT_NEAR(other.Outline().Width(), 0.3, 1e-9);
    run(other, FillOutlineTool::FillColourToOutline, {.changeOutline = true, .width = "abc"});
    EXPECT_NEAR(other.Outline().Width(), 0.3, 1e-9);  // a width that is not a number leaves it
}

TEST_F(FillOutline, WhiteObjectsGetANearBlackRimBehindTheirFill) {
    // Three white fills told apart by their outlines: none, a white one of 0.2 and a blue one of
    // 0.2. The bare shape gets a rim of 0.1, the white rim grows from 0.2 to 0.3, and the blue
    // outline keeps its colour.
    HostShape white = shape(true, 0);
    // This relies on UniformColor() giving a colour still tied to the shape, so that CMYKAssign
    // repaints the fill itself.
    white.Fill().UniformColor().CMYKAssign(0, 0, 0, 0);
    HostShape rimmed = shape(true, 0.2);
    rimmed.Fill().UniformColor().CMYKAssign(0, 0, 0, 0);
    rimmed.Outline().Color().CMYKAssign(0, 0, 0, 0);
    HostShape dark = shape(true, 0.2);
    dark.Fill().UniformColor().CMYKAssign(0, 0, 0, 0);
    document.ActiveLayer().Shapes().All().CreateSelection();
    // Counted before the run because the tool adds a shape: three become four.
    const int before = document.ActiveLayer().Shapes().Count();
    runFillOutlineTool(document, FillOutlineTool::WhiteRim, {});
    const std::string nearBlack = app.CreateCMYKColor(1, 1, 1, 100).ToString();
    EXPECT_EQ(outlineOf(white), nearBlack);
    EXPECT_NEAR(white.Outline().Width(), 0.1, 1e-9);
    EXPECT_TRUE(white.Outline().BehindFill());
    EXPECT_NEAR(rimmed.Outline().Width(), 0.3, 1e-9);
    EXPECT_EQ(outlineOf(dark), blue);
    EXPECT_EQ(document.ActiveLayer().Shapes().Count(), before + 1);  // the white rim kept on a copy
    EXPECT_EQ(document.SelectionRange().Count(), 0);
    EXPECT_EQ(document.UndoName(), "蓝托底白包肥");
}

TEST_F(FillOutline, OverprintAndBlackFillsOnTheWholeSelection) {
    // a has a fill and b has none, so the checks below also show that the fill overprint and the
    // underlay black reach an unfilled shape.
    HostShape a = shape(true, 1);
    HostShape b = shape(false, 1);
    document.ActiveLayer().Shapes().All().CreateSelection();
    runFillOutlineTool(document, FillOutlineTool::OverprintFill, {});
    runFillOutlineTool(document, FillOutlineTool::OverprintOutline, {});
    EXPECT_TRUE(a.OverprintFill() && b.OverprintFill() && a.OverprintOutline() && b.OverprintOutline());
    // The typed width may carry its unit: "0.3mm" gives the same 0.3 as a bare "0.3", and b's
    // outline goes from 1 to that.
    runFillOutlineTool(document, FillOutlineTool::UnderlayBlackFill,
                       {.changeOutline = true, .width = "0.3mm"});
    const std::string underlay = app.CreateCMYKColor(30, 1, 1, 100).ToString();
    EXPECT_EQ(fillOf(a), underlay);
    EXPECT_EQ(fillOf(b), underlay);
    EXPECT_NEAR(b.Outline().Width(), 0.3, 1e-9);
    // Without a selection the tool has nothing to work on and answers with a message.
    document.ClearSelection();
    EXPECT_EQ(runFillOutlineTool(document, FillOutlineTool::Swap, {}).message, "请先选择物件！");
}

}  // namespace
}  // namespace ovelin
