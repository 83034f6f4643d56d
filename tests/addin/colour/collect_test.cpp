/*
 * These tests draw shapes on a fresh page, gather their colours as list entries, and check both
 * the entries and the actions run on them. An entry pairs a text with a colour string, and it is
 * all that applyListColours gets to find its shapes by, whether collectColours returned it or a
 * test built it by hand. Marking actions add tokens to the shape names, and restoreMarks runs
 * after them to take the marks back. Two plain tests need no document: the text of a colour by its
 * model, and the order of tokens in a name.
 */
#include "addin/colour/collect.h"

#include <gtest/gtest.h>

#include "addin/colour/colour_page.h"
#include "host/host.h"

namespace ovelin {
namespace {

class Collect : public test::ColourPage {
protected:
    std::vector<std::string> texts(const CollectOptions& options = {}) {
        std::vector<std::string> found;
        for (const ListColour& colour : collectColours(document, options)) found.push_back(colour.text);
        return found;
    }
};

TEST(ColourDescription, ByModel) {
    HostApplication app;
    struct Case {
        HostColor colour;
        const char* text;
    };
    HostColor lab = app.CreateColor(ColorType::Lab);
    lab.LabAssign(60, -40, 50);
    const Case cases[] = {
        {app.CreateCMYKColor(0, 100, 100, 0), "C:0 M:100 Y:100 K:0"},
        {app.CreateRGBColor(255, 128, 0), "R:255 G:128 B:0"},
        {app.CreateGrayColor(128), "Gray:128"},
        {lab, "L:60 A:-40 B:50"},
    };
    for (const Case& c : cases) EXPECT_EQ(colourDescription(c.colour), c.text);
    // A spot colour gives an empty result even though it has process values; in the list it goes
    // by its ink name instead.
    EXPECT_FALSE(colourDescription(app.CreateSpotColor("金", {0, 20, 60, 10})));
}

TEST_F(Collect, EveryDistinctColourOnceByWholeKey) {
    rect(app.CreateCMYKColor(0, 0, 0, 100));
    rect(app.CreateCMYKColor(0, 0, 0, 10), 30);
    rect(app.CreateSpotColor("PANTONE 185 C", {0, 90, 80, 0}), 50);
    // One name is the start of the other, with equal process values, and they must still be two
    // entries.
    rect(app.CreateSpotColor("PANTONE 185", {0, 90, 80, 0}), 70);
    // The same ink at tint 30 adds no entry, so "PANTONE 185 C" is expected once; the red outline
    // brings one of its own.
    HostShape outlined = rect(app.CreateSpotColor("PANTONE 185 C", {0, 90, 80, 0}, 30), 90);
    outlined.Outline().SetProperties({.width = 1, .color = app.CreateRGBColor(255, 0, 0)});
    // White, as a fill here and as a fountain stop below, does not appear in the expected set.
    rect(app.CreateCMYKColor(0, 0, 0, 0), 110);
    HostShape fountain = rect(app.CreateCMYKColor(0, 0, 0, 0), 130);
    fountain.Fill().ApplyFountainFill(app.CreateSpotColor("金", {0, 20, 60, 10}),
                                      app.CreateCMYKColor(0, 0, 0, 0));
    HostShape member = rect(app.CreateGrayColor(128), 150);
    member.Group();
    const auto all = texts();
    const std::set<std::string> found(all.begin(), all.end());
    // The set alone would swallow duplicates, so its size is compared with that of the raw list.
    EXPECT_EQ(all.size(), found.size()) << "each once";
    EXPECT_EQ(found, (std::set<std::string>{"C:0 M:0 Y:0 K:100", "C:0 M:0 Y:0 K:10", "PANTONE 185 C",
                                            "PANTONE 185", "R:255 G:0 B:0", "◎金", "Gray:128"}));
    const auto spots = texts({.allPages = false, .allColours = false});
    EXPECT_EQ(std::set<std::string>(spots.begin(), spots.end()),
              (std::set<std::string>{"PANTONE 185 C", "PANTONE 185", "◎金"}));
}

TEST_F(Collect, ActionsTakeTheTickedColoursOnly) {
    HostColor spot = app.CreateSpotColor("金", {0, 20, 60, 10}, 30);
    HostShape tinted = rect(spot);
    HostShape other = rect(app.CreateSpotColor("银", {0, 0, 0, 30}), 40);
    HostShape frame = rect(app.CreateCMYKColor(100, 0, 0, 0), 70);
    HostShape inside = rect(app.CreateSpotColor("金", {0, 20, 60, 10}), 75);
    inside.AddToPowerClip(frame);
    std::vector<ListColour> gold;
    for (const ListColour& colour : collectColours(document, {.allColours = false}))
        if (colour.text == "金") gold.push_back(colour);
    // The tinted square and the full-strength one inside the clip share this single entry.
    ASSERT_EQ(gold.size(), 1u);

    applyListColours(document, gold, {.action = ListAction::ToCmyk});
    const HostColor converted = tinted.Fill().UniformColor();
    ASSERT_TRUE(converted.IsCMYK());
    EXPECT_NEAR(converted.CMYKMagenta(), 6, 0.5) << "30 % of the ink's 20 % magenta: the tint is kept";
    EXPECT_TRUE(inside.Fill().UniformColor().IsCMYK());
    EXPECT_TRUE(other.Fill().UniformColor().IsSpot());

    // Overprint and trap by list colour, then their undoing.
    HostShape silver = rect(app.CreateSpotColor("银", {0, 0, 0, 30}), 100);
    silver.SetName("标");
    // Built by hand from the text and the colour string, without collecting again.
    const std::vector<ListColour> silverList{{"银", silver.Fill().UniformColor().ToString()}};
    applyListColours(document, silverList,
                     {.action = ListAction::TrapOutline,
                      .addOutline = true,
                      .outlineWidth = 0.2,
                      .overprintOutline = true});
    applyListColours(document, silverList, {.action = ListAction::OverprintFill, .overprintFill = true});
    EXPECT_DOUBLE_EQ(silver.Outline().Width(), 0.2);
    EXPECT_TRUE(silver.OverprintOutline());
    EXPECT_TRUE(silver.OverprintFill());
    // The shape's own text stays in front, followed by one token for each action.
    EXPECT_EQ(silver.Name(), std::string("标") + kTrapToken + kFillToken);
    restoreMarks(document);
    // The square was drawn without an outline, so undoing the trap must remove the outline
    // altogether, not just its width.
    EXPECT_EQ(silver.Outline().Type(), OutlineType::None);
    EXPECT_FALSE(silver.OverprintFill() || silver.OverprintOutline());
    EXPECT_EQ(silver.Name(), "标");
    EXPECT_EQ(document.UndoName(), "还原包肥");
}

// A new token goes to its fixed place, trap before fill before outline, and not simply to the end.
// In the third case the fill token stands before the text and is moved behind it.
TEST(ListTokens, KeepTheirOrderAndTheOwnText) {
    struct Case {
        const char* name;
        const char* token;
        std::string expected;
    };
    const Case cases[] = {
        {"框", kFillToken, std::string("框") + kFillToken},
        {"框③MV_O_No", kFillToken, std::string("框") + kFillToken + kOutlineToken},
        {"②MV_F_No框", kTrapToken, std::string("框") + kTrapToken + kFillToken},
        {"", kTrapToken, kTrapToken},
    };
    for (const Case& c : cases) EXPECT_EQ(withToken(c.name, c.token), c.expected) << c.name;
}

}  // namespace
}  // namespace ovelin
