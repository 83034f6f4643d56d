/*
 * One colour is replaced by another in fills, outlines, fountain stops, characters, groups and
 * clips, and the tests check what changes and what is left alone. Each test draws its shapes,
 * fills a ReplaceOptions value through options() and passes it to replaceColours, then reads the
 * colours back from the shapes. Tints are covered three times: as plain arithmetic, on shapes, and
 * on the plates separated from a published PDF. The host version changes the outcome for clip
 * contents and for tinting, so some tests switch it during the run.
 */
#include "addin/colour/replace.h"

#include <gtest/gtest.h>

#include "addin/colour/colour_page.h"
#include "host/host.h"
#include "platform/files.h"
#include "support/plates.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

class Replace : public test::ColourPage {
protected:
    // Sets only the two colours and the scope; the remaining fields keep their defaults, and a
    // test changes those it is about.
    ReplaceOptions options(HostColor find, HostColor replace, ReplaceScope scope = ReplaceScope::Page) {
        ReplaceOptions made;
        made.find = find;
        made.replace = replace;
        made.scope = scope;
        return made;
    }
    // All inks made here share the same process values, so name and tint are what tell them apart.
    HostColor spot(const std::string& ink, double tint) {
        return app.CreateSpotColor(ink, {0, 60, 100, 0}, tint);
    }

    // Created while the fixture is constructed, before SetUp opens the document. This works
    // because app belongs to the base class and is therefore constructed first.
    HostColor red = app.CreateCMYKColor(0, 100, 100, 0);
    HostColor blue = app.CreateCMYKColor(100, 100, 0, 0);
};

TEST_F(Replace, FillsOutlinesAndStopsOnceEach) {
    HostShape filled = rect(red);
    HostShape outlined = rect(blue, 40);
    outlined.Outline().SetProperties({.width = 1, .color = red});
    HostShape fountain = rect(blue, 70);
    fountain.Fill().ApplyFountainFill(red, app.CreateCMYKColor(0, 0, 0, 0));
    HostShape other = rect(blue, 100);
    ReplaceOptions run = options(red, blue);
    run.fountains = true;
    const ReplaceResult result = replaceColours(document, run);
    // One fill, one outline and one stop; the squares that were blue already do not count.
    EXPECT_EQ(result.replaced, 3);
    EXPECT_TRUE(filled.Fill().UniformColor().IsSame(blue));
    EXPECT_TRUE(outlined.Outline().Color().IsSame(blue));
    EXPECT_TRUE(fountain.Fill().Fountain().StartColor().IsSame(blue));
    EXPECT_TRUE(other.Fill().UniformColor().IsSame(blue));
    // One undo step takes it all back.
    EXPECT_EQ(document.UndoName(), "替换颜色");
    document.Undo();
    EXPECT_TRUE(filled.Fill().UniformColor().IsSame(red));
    EXPECT_TRUE(fountain.Fill().Fountain().StartColor().IsSame(red));
}

TEST_F(Replace, WhatIsReplacedFollowsTheOptions) {
    struct Case {
        const char* what;
        bool fills, outlines, fountains;
        bool fillChanged, outlineChanged, stopChanged;
    };
    const Case cases[] = {
        {"fills only", true, false, false, true, false, false},
        {"outlines only", false, true, false, false, true, false},
        {"fountains too", true, false, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fill and outline are both red, so each case shows that one can change without the other.
        // New shapes are drawn for every case because a run leaves red parts blue.
        HostShape filled = rect(red);
        filled.Outline().SetProperties({.width = 1, .color = red});
        HostShape fountain = rect(blue, 40);
        fountain.Fill().ApplyFountainFill(red, blue);
        ReplaceOptions run = options(red, blue);
        run.fills = c.fills;
        run.outlines = c.outlines;
        run.fountains = c.fountains;
        replaceColours(document, run);
        EXPECT_EQ(filled.Fill().UniformColor().IsSame(blue), c.fillChanged);
        EXPECT_EQ(filled.Outline().Color().IsSame(blue), c.outlineChanged);
        EXPECT_EQ(fountain.Fill().Fountain().StartColor().IsSame(blue), c.stopChanged);
        filled.Delete();
        fountain.Delete();
    }
}

TEST_F(Replace, ScopesAndGroupsAndClips) {
    HostShape loose = rect(red);
    HostShape member = rect(red, 40);
    HostShape group = member.Group();
    HostShape frame = rect(blue, 80);
    HostShape inside = rect(red, 85);
    inside.AddToPowerClip(frame);
    // The test counts on the added page becoming active, so that the next square lands on page 2.
    document.AddPages(1);
    HostShape onTwo = rect(red);
    document.Pages().Item(1).Activate();

    // The selection, without groups: the member keeps its colour.
    group.Select();
    loose.AddToSelection();
    ReplaceOptions run = options(red, blue, ReplaceScope::Selection);
    // The group is selected, but with groups off its member must not be reached.
    run.groups = false;
    replaceColours(document, run);
    EXPECT_TRUE(loose.Fill().UniformColor().IsSame(blue));
    EXPECT_TRUE(member.Fill().UniformColor().IsSame(red));
    // The two are the group and the loose square.
    EXPECT_EQ(document.SelectionRange().Count(), 2) << "the selection stays";
    EXPECT_TRUE(onTwo.Fill().UniformColor().IsSame(red));
    EXPECT_TRUE(inside.Fill().UniformColor().IsSame(red)) << "the clip was not selected";

    // The whole document: members, clip contents and the other page too.
    run.scope = ReplaceScope::Document;
    run.groups = true;
    replaceColours(document, run);
    EXPECT_TRUE(member.Fill().UniformColor().IsSame(blue));
    EXPECT_TRUE(inside.Fill().UniformColor().IsSame(blue));
    EXPECT_TRUE(onTwo.Fill().UniformColor().IsSame(blue));
    // The run has to work on page 2 as well and must still end with page 1 active.
    EXPECT_EQ(document.ActivePage().Index(), 1);
}

TEST_F(Replace, OlderHostsKeepClipContents) {
    HostShape frame = rect(blue, 80);
    HostShape inside = rect(red, 85);
    inside.AddToPowerClip(frame);
    app.SetVersionMajor(12);
    // The version counts at the time of the call: the same document and shapes give another result
    // once it is set to 17.
    replaceColours(document, options(red, blue));
    app.SetVersionMajor(17);
    EXPECT_TRUE(inside.Fill().UniformColor().IsSame(red));
    replaceColours(document, options(red, blue));
    EXPECT_TRUE(inside.Fill().UniformColor().IsSame(blue));
}

TEST_F(Replace, TintsOfNamedInksAreKept) {
    struct Case {
        // With tints kept, the new tint is the found one times the replacement's, in percent: 30 x
        // 50 / 100 = 15, and 33 x 50 / 100 = 16.5, cut to 16. A process replacement is thinned the
        // same way, magenta 100 at 40 % giving 40.
        const char* what;
        double foundTint;
        bool replacementNamed;
        double replacementTint;
        double expectTint;    // of a named result
        HostCmyk expectCmyk;  // of a process result
    };
    const Case cases[] = {
        {"named at 30 by named at 50", 30, true, 50, 15, {}},
        {"33 of 50 truncates", 33, true, 50, 16, {}},
        {"named at 40 by process", 40, false, 0, 0, {0, 40, 40, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostShape fill = rect(spot("橙", c.foundTint));
        HostShape solid = rect(spot("橙", 100), 40);
        HostShape stroke = rect(blue, 70);
        stroke.Outline().SetProperties({.width = 1, .color = spot("橙", c.foundTint)});
        const HostColor replacement =
            c.replacementNamed ? spot("绿", c.replacementTint) : app.CreateCMYKColor(0, 100, 100, 0);
        // The find colour is the full ink, yet the shapes at tint 30, 33 or 40 must match as well,
        // because preserveTints is on.
        ReplaceOptions run = options(spot("橙", 100), replacement);
        run.preserveTints = true;
        replaceColours(document, run);
        // Fill and outline go through the same checks, so both must treat the tint alike.
        for (const HostColor& result : {fill.Fill().UniformColor(), stroke.Outline().Color()}) {
            if (c.replacementNamed) {
                EXPECT_EQ(result.Name(), "绿");
                EXPECT_DOUBLE_EQ(result.Tint(), c.expectTint);
            } else {
                ASSERT_TRUE(result.IsCMYK());
                EXPECT_NEAR(result.CMYKMagenta(), c.expectCmyk[1], 0.5);
                EXPECT_NEAR(result.CMYKYellow(), c.expectCmyk[2], 0.5);
            }
        }
        // The square at exactly the find colour's tint must be replaced too.
        EXPECT_FALSE(solid.Fill().UniformColor().Name() == "橙");
        for (HostShape shape : {fill, solid, stroke}) shape.Delete();
    }
    // Without keeping tints only the find colour at its own tint matches.
    HostShape light = rect(spot("橙", 30));
    replaceColours(document, options(spot("橙", 100), blue));
    EXPECT_EQ(light.Fill().UniformColor().Name(), "橙");
}

// Both stops use the ink that is searched for. They become 100 x 50 / 100 = 50 and 40 x 50 / 100 =
// 20; tinting them a second time would leave 25 and 10.
TEST_F(Replace, AFountainOfOneInkIsTintedOnce) {
    HostShape fountain = rect(blue);
    fountain.Fill().ApplyFountainFill(spot("橙", 100), spot("橙", 40));
    ReplaceOptions run = options(spot("橙", 100), spot("绿", 50));
    run.preserveTints = true;
    run.fountains = true;
    replaceColours(document, run);
    const HostFountainColors stops = fountain.Fill().Fountain().Colors();
    EXPECT_DOUBLE_EQ(stops.Item(1).Color().Tint(), 50);
    EXPECT_DOUBLE_EQ(stops.Item(stops.Count()).Color().Tint(), 20);
}

TEST_F(Replace, ABorderInTheFindColour) {
    HostShape plain = rect(red);
    HostShape outlined = rect(red, 40);
    outlined.Outline().SetProperties({.width = 0.3, .color = blue});
    ReplaceOptions run = options(red, blue);
    // Only a shape without an outline gets this border; the other square keeps its 0.3.
    run.border = BorderOptions{.width = 0.5, .overprint = true};
    // The border is drawn in the find colour, so with outlines on it would be turned blue along
    // with the fill, as the next test shows.
    run.outlines = false;
    replaceColours(document, run);
    EXPECT_DOUBLE_EQ(plain.Outline().Width(), 0.5);
    EXPECT_TRUE(plain.OverprintOutline());
    EXPECT_TRUE(plain.Outline().Color().IsSame(red)) << "outlines not replaced keep the find colour";
    EXPECT_TRUE(plain.Fill().UniformColor().IsSame(blue));
    EXPECT_DOUBLE_EQ(outlined.Outline().Width(), 0.3);
}

TEST_F(Replace, ABorderStatementTheHostRefusesIsSkippedAlone) {
    // No width (text that is no number) and a negative one both leave the hairline the shape had; the
    // overprint, the border's colour and the new fill still come.
    const std::optional<double> widths[] = {std::nullopt, -1.0};
    for (const auto& width : widths) {
        SCOPED_TRACE(width ? "negative" : "none");
        HostShape plain = rect(red);
        ReplaceOptions run = options(red, blue);
        run.border = BorderOptions{.width = width, .overprint = true};
        const ReplaceResult result = replaceColours(document, run);
        // A width that is refused does not count as a failure in the tally.
        EXPECT_TRUE(result.tally.allDone());
        EXPECT_TRUE(plain.Fill().UniformColor().IsSame(blue));
        EXPECT_EQ(plain.Outline().Type(), OutlineType::Solid);
        // Width 0 is the hairline.
        EXPECT_DOUBLE_EQ(plain.Outline().Width(), 0);
        // Outlines are left on here, so the border added in red is replaced as well.
        EXPECT_TRUE(plain.Outline().Color().IsSame(blue));
        EXPECT_TRUE(plain.OverprintOutline());
        plain.Delete();
    }
}

TEST_F(Replace, ACharacterWithAFountainGetsItsOwnStopsReplaced) {
    HostColor white = app.CreateCMYKColor(0, 0, 0, 0);
    for (const bool fountains : {false, true}) {
        SCOPED_TRACE(fountains ? "fountains" : "no fountains");
        HostShape text = document.ActiveLayer().CreateArtisticText(10, 100, "AB", 24);
        HostText story = text.Text();
        story.RangeAt(0, 1).ApplyFountainFill(red, white);
        // The second character is plain red and must change in both passes, whatever the fountain
        // option says.
        story.RangeAt(1, 2).ApplyUniformFill(red);
        ReplaceOptions run = options(red, blue);
        run.insideText = true;
        run.fountains = fountains;
        replaceColours(document, run);
        const std::vector<HostColor> stops = story.RangeAt(0, 1).PaintColors();
        // The start colour comes first and the end colour second; the index checks below depend on
        // there being two.
        ASSERT_EQ(stops.size(), 2u);
        EXPECT_EQ(stops[0].IsSame(blue), fountains);
        EXPECT_TRUE(stops[1].IsSame(white));
        // The character must keep its fountain in both passes and not be flattened to a uniform
        // fill.
        EXPECT_EQ(story.RangeAt(0, 1).FillType(), FillType::Fountain);
        EXPECT_TRUE(story.RangeAt(1, 2).FillColor().IsSame(blue));
        text.Delete();
    }
}

// The middle character has another colour than its neighbours, so a fill applied to the whole text
// at once would show up in it.
TEST_F(Replace, CharactersRunByRun) {
    HostShape text = document.ActiveLayer().CreateArtisticText(10, 100, "ABC", 24);
    HostText story = text.Text();
    story.RangeAt(0, 1).ApplyUniformFill(red);
    story.RangeAt(1, 2).ApplyUniformFill(blue);
    story.RangeAt(2, 3).ApplyUniformFill(red);
    ReplaceOptions run = options(red, app.CreateCMYKColor(0, 0, 100, 0));
    run.insideText = true;
    replaceColours(document, run);
    EXPECT_DOUBLE_EQ(story.RangeAt(0, 1).FillColor().CMYKYellow(), 100);
    EXPECT_TRUE(story.RangeAt(1, 2).FillColor().IsSame(blue));
    EXPECT_DOUBLE_EQ(story.RangeAt(2, 3).FillColor().CMYKYellow(), 100);
}

TEST_F(Replace, PublishedPlatesShowTheReplacementAtTheTintKept) {
    // The points read below are the centres of the two squares, (20, 20) and (60, 20).
    HostShape light = rect(spot("Orange", 30));
    HostShape solid = rect(red, 50);
    ReplaceOptions run = options(spot("Orange", 100), spot("Green", 100));
    run.preserveTints = true;
    replaceColours(document, run);
    // A second run without keeping tints: the process red simply takes the replacement at its full
    // tint.
    replaceColours(document, options(red, spot("Green", 100)));
    test::ScratchFolder folder;
    document.PublishToPdf(folder / "replaced.pdf");
    const test::Plates plates = test::separateWithGhostscript(readFile(folder / "replaced.pdf"), 72);
    // The found tint of 30 times the replacement's 100 gives 30 on the plate.
    EXPECT_NEAR(plates.at("Green", {20, 20}), 30, 2);
    EXPECT_NEAR(plates.at("Green", {60, 20}), 100, 2);
    // The replaced ink must leave nothing on its own plate, and the same goes for the magenta of
    // the former red.
    EXPECT_EQ(plates.at("Orange", {20, 20}), 0);
    EXPECT_EQ(plates.at("Magenta", {60, 20}), 0);
    (void)light;
    (void)solid;
}

TEST(ReplaceTints, MixingOfOlderHosts) {
    struct Case {
        long long a, b, t, mixed;
    };
    // The result is (a x t + b x (100 - t)) / 100, with halves going to the even neighbour: 0.5
    // gives 0, 1.5 gives 2 and 2.5 gives 2. The last case is 255 x 60 / 100 = 153.
    const Case cases[] = {{1, 0, 50, 0}, {3, 0, 50, 2}, {5, 0, 50, 2}, {100, 0, 40, 40}, {0, 255, 40, 153}};
    for (const Case& c : cases) EXPECT_EQ(mixTint(c.a, c.b, c.t), c.mixed) << c.a << " " << c.b << " " << c.t;
    HostApplication app;
    // An old version makes tintColour mix the components with white.
    app.SetVersionMajor(10);
    HostColor red = app.CreateCMYKColor(0, 100, 100, 0);
    // White is 0 in every CMYK component, so 100 at 40 % becomes 40.
    tintColour(red, 40);
    EXPECT_DOUBLE_EQ(red.CMYKMagenta(), 40);
    EXPECT_DOUBLE_EQ(red.CMYKYellow(), 40);
    HostColor rgb = app.CreateRGBColor(255, 0, 0);
    // In RGB white is 255, so green rises from 0 towards it.
    tintColour(rgb, 50);
    EXPECT_DOUBLE_EQ(rgb.RGBGreen(), 128);  // 127.5 to the even neighbour
    app.SetVersionMajor(17);
}

TEST(ReplaceTints, TintOfTintTruncates) {
    EXPECT_EQ(tintOfTint(30, 50), 15);
    // 16.5 is cut down and not rounded up to 17.
    EXPECT_EQ(tintOfTint(33, 50), 16);
    EXPECT_EQ(tintOfTint(100, 100), 100);
}

}  // namespace
}  // namespace ovelin
