/*
 * Follows a search for similar shapes from its criteria to its effect. sameQuery turns the ticked
 * criteria and a reference's values into query text; selectSame finds the matches and selects,
 * deletes, hides or strips them of their outlines. The values come from a selected shape, from
 * typed custom ones, or from an earlier result.search handed back as repeat. Shapes carry names,
 * so most checks compare sorted name lists of the selection or the page. The last two tests add
 * showAllHidden and pickSameReference.
 */
#include "addin/objects/select_same.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "drawing/api/state.h"
#include "support/recording_prompter.h"

namespace ovelin {
namespace {

TEST(SameQuery, TextTestsGroupAndValuesAreLiterals) {
    // outlineColour is left unset. The row that ticks it therefore expects a test for no outline,
    // @outline.type = 'none', in place of a colour.
    SameReference reference;
    reference.fillColour = "CMYK,USER,0,100,100,0,0";
    reference.outlineWidth = 0.2;
    reference.width = 50.8;
    reference.height = 30;
    reference.left = -4.5;
    reference.top = 12;
    // A font name full of query syntax. Each quote must be doubled, so Bob's becomes Bob''s and
    // the "or" after it stays part of the literal.
    reference.fontName = "Bob's Font' or @type = 'x";
    reference.fontSize = 10.5;
    struct Case {
        SameCriteria criteria;
        std::string query;
    };
    // The order of clauses is fixed: the outline width comes before width and height, however the
    // criteria are ticked. Font and size clauses are led by the two text types in brackets, which
    // keep the "or" together so that the later clauses hold for both types. The type itself adds
    // nothing to the text, so ticked alone it leaves an empty query.
    const Case cases[] = {
        {{.size = true, .outlineWidth = true},
         "@outline.width = {0.2 mm} and @width = {50.8 mm} and @height = {30 mm}"},
        {{.font = true},
         "(@type = 'text:artistic' or @type = 'text:paragraph') and "
         "@com.text.story.font = 'Bob''s Font'' or @type = ''x'"},
        {{.font = true, .fontSize = true},
         "(@type = 'text:artistic' or @type = 'text:paragraph') and @com.text.story.font = "
         "'Bob''s Font'' or @type = ''x' and @com.text.story.size = 10.5"},
        {{.fontSize = true},
         "(@type = 'text:artistic' or @type = 'text:paragraph') and @com.text.story.size = 10.5"},
        {{.fill = true, .outlineColour = true},
         "@fill.color = 'CMYK,USER,0,100,100,0,0' and @outline.type = 'none'"},
        {{.position = true}, "@left = {-4.5 mm} and @top = {12 mm}"},
        // The type leaves font, size and position out.
        {{.font = true, .fill = true, .type = true, .position = true},
         "@fill.color = 'CMYK,USER,0,100,100,0,0'"},
        {{.type = true}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(sameQuery(c.criteria, reference), c.query);
}

class SelectSame : public testing::Test {
protected:
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    HostDocument document = app.CreateDocument(200, 200);
    test::RecordingPrompter prompter;

    // All rectangles sit at y 10 without an outline, so name, x, size and fill are what tells them
    // apart.
    HostShape rect(const std::string& name, double x, double w, double h, const HostColor& colour) {
        HostShape shape = document.ActiveLayer().CreateRectangle2(x, 10, w, h);
        shape.SetName(name);
        shape.Fill().ApplyUniformFill(colour);
        shape.Outline().SetNoOutline();
        return shape;
    }
    HostShape text(const std::string& name, const std::string& font, double size = 12) {
        // Every text has the same words and place, so only font and size can separate them in a
        // search.
        HostShape shape = document.ActiveLayer().CreateArtisticText(10, 150, "样稿", size, font);
        shape.SetName(name);
        return shape;
    }
    // The colours are made from app, so they have to be declared after it.
    HostColor red = app.CreateCMYKColor(0, 100, 100, 0);
    HostColor blue = app.CreateCMYKColor(100, 100, 0, 0);

    // Sorted, so that a test can list the expected names without knowing the order in which shapes
    // were selected.
    std::vector<std::string> selectedNames() const {
        std::vector<std::string> names;
        for (const HostShape& shape : document.SelectionRange().Items()) names.push_back(shape.Name());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Lists the active page alone, sorted as in selectedNames(), so a deletion shows up as a
    // missing name.
    std::vector<std::string> namesOnPage() const {
        std::vector<std::string> names;
        for (const HostShape& shape : document.ActivePage().FindShapes().Items())
            names.push_back(shape.Name());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(SelectSame, FindsTheShapesLikeTheReference) {
    rect("a", 10, 20, 10, red);
    rect("b", 40, 20, 10, red);
    rect("c", 70, 20, 10, blue);
    rect("d", 100, 30, 30, red);
    HostShape member = rect("e", 140, 20, 10, blue);
    rect("f", 170, 5, 5, blue);
    // e and f go into a group, so e is found only if the search looks inside groups. The group's
    // own name, g, is in none of the expected lists.
    HostShapeRange pair;
    pair.Add(member);
    pair.Add(document.ActivePage().FindShape("f"));
    pair.Group().SetName("g");
    text("t", "Arial");
    struct Case {
        const char* reference;
        SameCriteria criteria;
        std::vector<std::string> found;
    };
    // a is red and 20 x 10. By fill it finds b and d as well; by size it finds b, c and e,
    // whatever their colour. Ticking both keeps only shapes that meet each test, so the blue 20 x
    // 10 c finds just itself and e. In the last row a has no outline, and as the other rectangles
    // have none either, the result is that of size alone.
    const Case cases[] = {
        {"a", {.fill = true}, {"a", "b", "d"}},
        {"a", {.size = true}, {"a", "b", "c", "e"}},  // the group member too
        {"c", {.fill = true, .size = true}, {"c", "e"}},
        {"a", {.fill = true, .position = true}, {"a"}},
        {"t", {.type = true}, {"t"}},
        {"a", {.outlineColour = true, .size = true}, {"a", "b", "c", "e"}},
    };
    for (const Case& c : cases) {
        // Each row selects its own reference, because the run before left its matches selected.
        document.ActivePage().FindShape(c.reference).Select();
        const SameResult result = selectSame(document, SameAction::Select, {.criteria = c.criteria});
        EXPECT_EQ(selectedNames(), c.found) << c.reference;
        EXPECT_TRUE(result.search.has_value());
    }
    EXPECT_FALSE(document.CanUndo() && document.UndoName() == "选取相同");  // selecting is no step
}

TEST_F(SelectSame, FontClausesTakeOnlyTextOfThatFont) {
    text("arial", "Arial");
    text("other", "Liberation Serif");
    text("quoted", "Bob's Font");
    text("quoted big", "Bob's Font", 20);
    rect("box", 10, 20, 10, red);
    struct Case {
        const char* reference;
        SameCriteria criteria;
        // The names that remain after the deletion, not the ones that were found.
        std::vector<std::string> left;
    };
    // Three texts are at size 12 and "quoted big" is at 20, so font and size split them
    // differently. From "quoted", the font alone takes both texts in Bob's Font, and adding the
    // size spares the big one. From "arial", the size alone takes the three at 12.
    const Case cases[] = {
        // Deleting by font must leave every other text alone, and anything that is no text.
        {"arial", {.font = true}, {"box", "other", "quoted", "quoted big"}},
        {"quoted", {.font = true}, {"arial", "box", "other"}},
        {"quoted", {.font = true, .fontSize = true}, {"arial", "box", "other", "quoted big"}},
        {"arial", {.fontSize = true}, {"box", "quoted big"}},
    };
    for (const Case& c : cases) {
        document.ActivePage().FindShape(c.reference).Select();
        const SameResult result = selectSame(document, SameAction::Delete, {.criteria = c.criteria});
        EXPECT_TRUE(result.tool.ran);
        EXPECT_EQ(namesOnPage(), c.left) << c.reference;
        EXPECT_EQ(document.UndoName(), "选取相同");
        // The next row needs all five shapes, so the deletion is taken back. The count also shows
        // that it was a single step.
        document.Undo();
        EXPECT_EQ(namesOnPage().size(), 5u);
    }
}

TEST_F(SelectSame, SpotNamesWithQuotesAreFound) {
    // The quotes in this name would end a query literal early if they were pasted in as they are.
    // The colour has to be compared as a whole, so that the red rectangle is not found.
    HostColor spot = app.CreateSpotColor("O'Neil 'x' or @type", {0, 50, 100, 0});
    rect("spot", 10, 20, 10, spot);
    rect("red", 40, 20, 10, red);
    document.ActivePage().FindShape("spot").Select();
    selectSame(document, SameAction::Select, {.criteria = {.fill = true}});
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"spot"});
}

TEST_F(SelectSame, CustomValuesAndRefusalsChangeNothing) {
    rect("a", 10, 20, 10, red);
    rect("b", 40, 20, 10, blue);
    rect("c", 70, 30, 30, blue);
    const std::string before = document.UndoName();
    // A custom size that is no number stops: the query without it would take every blue object.
    SameResult result = selectSame(document, SameAction::Delete,
                                   {.criteria = {.fill = true, .size = true, .custom = true},
                                    .customColour = blue,
                                    .customWidth = "20x",
                                    .customHeight = "10"});
    // A refusal shows in three ways: the tool did not run, there is no search to repeat, and the
    // user gets a message.
    EXPECT_FALSE(result.tool.ran);
    EXPECT_FALSE(result.search.has_value());
    EXPECT_FALSE(result.tool.message.empty());
    EXPECT_EQ(namesOnPage(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(document.UndoName(), before);

    // No reference selected.
    result = selectSame(document, SameAction::Delete, {.criteria = {.fill = true}});
    EXPECT_EQ(result.tool.message, "请选择参考对象物件");
    EXPECT_EQ(namesOnPage().size(), 3u);

    // Spaces around a typed number are accepted. b is the only match, as a is red and c is 30 x
    // 30, and custom values need no selected reference.
    result = selectSame(document, SameAction::Delete,
                        {.criteria = {.fill = true, .size = true, .custom = true},
                         .customColour = blue,
                         .customWidth = " 20 ",
                         .customHeight = "10"});
    EXPECT_EQ(result.found, 1);
    EXPECT_EQ(namesOnPage(), (std::vector<std::string>{"a", "c"}));

    // The area is abandoned, or holds nothing: no change.
    document.ActivePage().FindShape("a").Select();
    // The reference is valid here, so it is the area that stops the run: the test gives the
    // prompter nothing to return.
    result = selectSame(document, SameAction::Delete, {.criteria = {.size = true, .inArea = true}});
    EXPECT_FALSE(result.tool.ran);
    EXPECT_EQ(namesOnPage().size(), 2u);
}

TEST_F(SelectSame, UndoTakesBackOnlyTheCommand) {
    rect("a", 10, 20, 10, red);
    rect("b", 40, 20, 10, red);
    HostShape mine = rect("mine", 70, 30, 30, blue);  // the person's own last edit
    mine.Move(5, 0);
    // The name of the last step before any command. A command that changes nothing must leave it
    // on top, or an undo would no longer reach this edit first.
    const std::string theirs = document.UndoName();
    document.ActivePage().FindShape("a").Select();
    // Nothing like it when the fill and size must agree with a blue 30 x 30: no step at all.
    selectSame(document, SameAction::Delete,
               {.criteria = {.fill = true, .size = true, .custom = true},
                .customColour = app.CreateCMYKColor(0, 0, 100, 0),
                .customWidth = "30",
                .customHeight = "30"});
    EXPECT_EQ(document.UndoName(), theirs);
    selectSame(document, SameAction::RemoveOutline, {.criteria = {.fill = true}});
    selectSame(document, SameAction::Select, {.criteria = {.fill = true}});
    EXPECT_EQ(document.UndoName(), theirs);  // a and b had no outline, and selecting changes nothing

    document.ActivePage().FindShape("a").Select();
    selectSame(document, SameAction::Delete, {.criteria = {.fill = true}});
    EXPECT_EQ(namesOnPage(), std::vector<std::string>{"mine"});
    document.Undo();
    EXPECT_EQ(namesOnPage(), (std::vector<std::string>{"a", "b", "mine"}));
    // Undo must stop at the deletion. The shape was drawn at x 70 and moved by 5, so 75 shows that
    // the move is still in place.
    EXPECT_NEAR(mine.LocationX(), 75, 1e-9);
}

TEST_F(SelectSame, OutlinesGoFromTheMatchesOnly) {
    HostShape a = rect("a", 10, 20, 10, red);
    HostShape b = rect("b", 40, 20, 10, red);
    HostShape c = rect("c", 70, 20, 10, blue);
    // rect() leaves its shapes bare, so they get outlines here for the command to remove.
    for (HostShape shape : {a, b, c}) shape.Outline().SetProperties({.width = 0.5});
    a.Select();
    const SameResult result = selectSame(document, SameAction::RemoveOutline, {.criteria = {.fill = true}});
    EXPECT_TRUE(result.tool.ran);
    EXPECT_EQ(a.Outline().Type(), OutlineType::None);
    EXPECT_EQ(b.Outline().Type(), OutlineType::None);
    EXPECT_NE(c.Outline().Type(), OutlineType::None);
    // The matches are left selected after the change, as they are after a plain selection.
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"a", "b"}));
    document.Undo();
    EXPECT_NE(a.Outline().Type(), OutlineType::None);
}

TEST_F(SelectSame, AllPagesAndRepeat) {
    document.InsertPages(2, false, 1);
    // Names carry the page number, so a result shows which page it came from.
    for (int p = 1; p <= 3; ++p) {
        document.Pages().Item(p).Activate();
        rect("red" + std::to_string(p), 10, 20, 10, red);
        rect("blue" + std::to_string(p), 40, 20, 10, blue);
    }
    document.Pages().Item(2).Activate();
    document.ActivePage().FindShape("red2").Select();
    SameResult result =
        selectSame(document, SameAction::Delete, {.criteria = {.fill = true, .allPages = true}});
    // Each page holds one red rectangle, so 3 means that the pages around the active one were
    // searched too.
    EXPECT_EQ(result.found, 3);
    // The search covers every page, yet the page that was active before has to be active again.
    EXPECT_EQ(document.ActivePage().Index(), 2);
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(document.Pages().Item(p).Shapes().Count(), 1);
    document.Undo();

    // The repeat needs no reference, and searches the active page only.
    result = selectSame(document, SameAction::Select, {.criteria = {.fill = true}, .repeat = result.search});
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"red2"});
    // Before any search: every shape.
    document.ClearSelection();
    // A default SameSearch narrows nothing, and the fill ticked beside it is not applied, so blue2
    // is selected as well.
    selectSame(document, SameAction::Select, {.criteria = {.fill = true}, .repeat = SameSearch{}});
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"blue2", "red2"}));
}

TEST_F(SelectSame, HiddenObjectsComeBack) {
    HostShape a = rect("a", 10, 20, 10, red);
    HostShape member = rect("m", 40, 20, 10, red);
    // This one shares the group and the colour but is 20 x 30, so the size test leaves it out and
    // two shapes are found.
    HostShape other = rect("o", 70, 20, 30, red);
    HostShapeRange pair;
    pair.Add(member);
    pair.Add(other);
    HostShape group = pair.Group();
    // Layer count and box are taken before hiding, to show that hiding adds no layer and that the
    // group member comes back to where it was.
    const int layers = document.ActivePage().Layers().Count();
    const Box memberBox = member.GetBoundingBox();
    a.Select();
    SameResult result = selectSame(document, SameAction::Hide, {.criteria = {.fill = true, .size = true}});
    EXPECT_EQ(result.found, 2);
    EXPECT_EQ(a.ParentPowerClip().Name(), "mcd_hide");
    EXPECT_EQ(member.ParentPowerClip().Name(), "mcd_hide");
    // A hidden shape stays in the document inside a PowerClip container, and for a group member
    // that container belongs to the same group, so the grouping is not broken up.
    EXPECT_EQ(member.ParentPowerClip().ParentGroup(), group);
    EXPECT_EQ(document.ActivePage().Layers().Count(), layers);
    EXPECT_EQ(document.UndoName(), "选取相同");

    EXPECT_TRUE(showAllHidden(document).ran);
    EXPECT_EQ(document.UndoName(), "全部显示");
    EXPECT_TRUE(a.ParentPowerClip().IsNull());
    EXPECT_TRUE(member.ParentPowerClip().IsNull());
    EXPECT_EQ(member.GetBoundingBox(), memberBox);
    // The containers go when their contents come out, so no empty frame is left on the page.
    EXPECT_TRUE(document.ActivePage().FindShape("mcd_hide").IsNull());
    EXPECT_EQ(document.SelectionRange().Count(), 0);
    EXPECT_FALSE(showAllHidden(document).ran);  // none left: no step
    EXPECT_EQ(document.UndoName(), "全部显示");
    // One undo takes back the whole of showAllHidden, which puts a into its container again.
    document.Undo();
    EXPECT_EQ(a.ParentPowerClip().Name(), "mcd_hide");
}

TEST_F(SelectSame, EyedropperTakesColourUnderThePointAndTheClipsSize) {
    HostShape frame = rect("frame", 10, 50, 50, blue);
    HostShape inside = rect("inside", 20, 10, 10, red);
    inside.AddToPowerClip(frame);
    // The point lies in both shapes: inside covers 20 to 30 by 10 to 20, and frame 10 to 60 both
    // ways. The colour comes from the red content, while the width of 50 is that of the frame.
    std::optional<SamePick> pick = pickSameReference(document, 25, 15, false);
    // ASSERT ends the test here on an empty pick, since the lines below dereference it.
    ASSERT_TRUE(pick);
    EXPECT_TRUE(pick->colour.IsSame(red));
    EXPECT_NEAR(pick->width, 50, 1e-9);
    // This point lies outside both shapes, and an empty optional says that nothing was hit.
    EXPECT_FALSE(pickSameReference(document, 150, 150, false));
}

}  // namespace
}  // namespace ovelin
