/*
 * Lays out short stories through Text and checks the runs, glyph positions, bounds and overflow
 * flag that come back, along with the installed faces the runs draw with. Small helpers build a
 * Story of one style and read a TextLayout back, as the characters it shows or as its baselines. A
 * size in points times kMmPerPoint gives one em in layout units, and y grows upwards, so later
 * lines have smaller y. The expected names and widths belong to particular faces, so the results
 * depend on the fonts installed where the tests run.
 */
#include "drawing/text/text.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "drawing/text/installed_font.h"

namespace ovelin::drawing {
namespace {

Story storyOf(std::u32string characters, CharacterStyle style = {}, std::optional<Box> frame = {},
              TextAlignment alignment = TextAlignment::None) {
    // Read before the move below, which leaves `characters` with unspecified content; the single
    // style run has to cover the whole string.
    const size_t length = characters.size();
    return {std::move(characters), {{length, std::move(style)}}, frame, alignment};
}

CharacterStyle font(std::string name, double size = 12) {
    return {.fontName = std::move(name), .size = size};
}

// Rebuilds the text from the range of characters each glyph stands for, in layout order.
// Characters without a glyph, such as line breaks or those that overflowed, are therefore missing
// from the result, and that is what the tests look for.
std::u32string shown(const Story& story, const TextLayout& layout) {
    std::u32string characters;
    for (const GlyphRun& run : layout.runs)
        for (const PlacedGlyph& glyph : run.glyphs)
            characters += story.characters.substr(glyph.firstCharacter, glyph.characterCount);
    return characters;
}

// Baselines from top to bottom, one for each line that shows.
std::vector<double> baselines(const TextLayout& layout) {
    std::vector<double> lines;
    for (const GlyphRun& run : layout.runs)
        for (const PlacedGlyph& glyph : run.glyphs)
            if (std::none_of(lines.begin(), lines.end(),
                             [&](double y) { return std::abs(y - glyph.origin.y) < 1e-9; }))
                lines.push_back(glyph.origin.y);
    // Sorting the reversed range in ascending order leaves the largest y, the top line, at the
    // front.
    std::sort(lines.rbegin(), lines.rend());
    return lines;
}

TEST(InstalledFont, FindsFacesByFamilyAndStyleAndSharesThem) {
    const auto regular = InstalledFont::find("Liberation Sans");
    ASSERT_TRUE(regular);
    EXPECT_EQ(regular->name(), "Liberation Sans");
    EXPECT_FALSE(regular->isBold());
    // The family name matches whatever its case.
    const auto bold = InstalledFont::find("liberation sans", true, false);
    ASSERT_TRUE(bold);
    EXPECT_TRUE(bold->isBold());
    EXPECT_EQ(InstalledFont::find("Liberation Sans"), regular);
    EXPECT_EQ(InstalledFont::find("No Such Typeface"), nullptr);
    ASSERT_TRUE(InstalledFont::find("文泉驿正黑"));

    const auto program = regular->program();
    ASSERT_TRUE(program);
    // The explicit length keeps the zero bytes; a string made from the bare literal would end at
    // the first of them and be empty.
    EXPECT_EQ(program->bytes->substr(0, 4), std::string("\0\1\0\0", 4));
    EXPECT_EQ(InstalledFont::find("Liberation Sans", false, false)->program()->bytes, program->bytes);
}

TEST(InstalledFont, OutlinesAndAdvancesAreInEms) {
    const auto face = InstalledFont::latinFallback(false, false);
    // Glyph 0 means that the face lacks the character, as the checks on 印 below also rely on.
    const uint32_t h = face->glyphFor(U'H');
    ASSERT_NE(h, 0u);
    const auto box = face->outline(h).bounds();
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->height, 0.688, 0.01);  // Cap height of a sans face.
    EXPECT_NEAR(face->advance(h), 0.722, 0.01);
    EXPECT_EQ(face->outline(h).fillRule, FillRule::NonZero);
    // Equal addresses: the outline comes back as a reference to one stored object and is not built
    // again for the second call.
    EXPECT_EQ(&face->outline(h), &face->outline(h));
    EXPECT_EQ(face->glyphFor(U'印'), 0u);
    EXPECT_NE(InstalledFont::cjkFallback()->glyphFor(U'印'), 0u);
}

TEST(Text, WidthsOfLatinAndChineseArePlausible) {
    struct Case {
        std::u32string characters;
        double ems;  // Width of the line in ems.
        double tolerance;
    } cases[] = {
        {U"HHHH", 4 * 0.722, 0.01},
        {U"印前印前", 4.0, 0.05},  // Chinese characters are square.
        {U"ab 印", 0.556 * 2 + 0.278 + 1, 0.05},
    };
    for (const Case& c : cases) {
        const Text text(storyOf(c.characters, font("Arial", 72)));
        const auto box = text.bounds();
        ASSERT_TRUE(box);
        const double em = 72 * kMmPerPoint;
        const auto& last = text.layout().runs.back();
        // The line ends at the last glyph's origin plus its advance. Unlike the bounds, this takes
        // in the side bearing, so it can be compared with a sum of advances: "ab 印" gives 0.556 +
        // 0.556 + 0.278 + 1 = 2.39 ems.
        const double right = last.glyphs.back().origin.x + last.font->advance(last.glyphs.back().glyph) * em;
        EXPECT_NEAR(right / em, c.ems, c.tolerance) << std::string(c.characters.begin(), c.characters.end());
        EXPECT_EQ(shown(text.story(), text.layout()), c.characters);
    }
}

TEST(Text, MissingFontKeepsItsNameAndDrawsWithFallbacks) {
    const Text text(storyOf(U"A印", font("Nonexistent Grotesk")));
    // The story keeps the name that was asked for; only the font of each run tells which face
    // really draws.
    EXPECT_EQ(text.story().runs[0].style.fontName, "Nonexistent Grotesk");
    const auto& runs = text.layout().runs;
    // A run has a single font, so A from the Latin fallback and 印 from the CJK one cannot share a
    // run.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].font->name(), "Liberation Sans");
    EXPECT_EQ(runs[1].font->name(), "WenQuanYi Zen Hei");
    for (const GlyphRun& run : runs) EXPECT_NE(run.glyphs.at(0).glyph, 0u);

    // A missing face with a twin of the same widths draws with the twin.
    EXPECT_EQ(Text(storyOf(U"A", font("Times New Roman"))).layout().runs.at(0).font->name(),
              "Liberation Serif");
    EXPECT_EQ(Text(storyOf(U"A", font("Courier New"))).layout().runs.at(0).font->name(), "Liberation Mono");

    // Chinese in an installed Latin face comes from the CJK face, character by character.
    const Text mixed(storyOf(U"印A", font("Liberation Serif")));
    ASSERT_EQ(mixed.layout().runs.size(), 2u);
    EXPECT_EQ(mixed.layout().runs[0].font->name(), "WenQuanYi Zen Hei");
    EXPECT_EQ(mixed.layout().runs[1].font->name(), "Liberation Serif");
}

TEST(Text, BoldWithoutABoldFaceIsEmboldenedAndDrawnAsCurves) {
    CharacterStyle bold = font("WenQuanYi Zen Hei", 72);
    bold.bold = true;
    // The same character at the same size, with and without bold. The heavy one has to be taller
    // by more than 0.03 em, which at size 72 is 2.16 points.
    const Text heavy(storyOf(U"一", bold)), plain(storyOf(U"一", font("WenQuanYi Zen Hei", 72)));
    const GlyphRun& run = heavy.layout().runs.at(0);
    // static_cast does not check the type, so this line holds only while the layout draws this run
    // with an InstalledFont.
    EXPECT_TRUE(static_cast<const InstalledFont&>(*run.font).isBold());
    // The emboldened face offers no font program while the plain one does, so a run like this has
    // to be drawn from its outlines.
    EXPECT_FALSE(run.font->program());
    EXPECT_TRUE(plain.layout().runs.at(0).font->program());
    // The stroke of 一 is thicker by the emboldening.
    EXPECT_GT(heavy.bounds()->height, plain.bounds()->height + 0.03 * 72 * kMmPerPoint);

    // A family that has a bold face uses it.
    CharacterStyle sansBold = font("Liberation Sans");
    sansBold.bold = true;
    // A program is present, so this is a bold face as installed and not a regular one made
    // thicker.
    EXPECT_TRUE(Text(storyOf(U"A", sansBold)).layout().runs.at(0).font->program());
}

TEST(Text, ArtisticTextStartsAtTheOriginAndBreaksOnlyAtLineEnds) {
    const Text text(storyOf(U"Ab\r\nCd\nE", font("Liberation Sans", 10)));
    const auto lines = baselines(text.layout());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], 0);
    // Ten points of size with a line spacing of about 1.15 put the baselines 11.5 points apart.
    EXPECT_NEAR(lines[0] - lines[1], 10 * kMmPerPoint * 1.15, 0.05);
    // Equal gaps also show that "\r\n" is one break. Taken as two it would leave an empty line,
    // which `baselines` does not list, and the first gap would be twice the second.
    EXPECT_NEAR(lines[1] - lines[2], lines[0] - lines[1], 1e-9);
    EXPECT_EQ(text.layout().runs[0].glyphs[0].origin.x, 0);
    EXPECT_EQ(shown(text.story(), text.layout()), U"AbCdE");
    // A tab is set as a space, not as a missing glyph.
    const Text tabbed(storyOf(U"a\tb", font("Liberation Sans", 10)));
    // Index 1 is the tab, between a and b.
    EXPECT_NE(tabbed.layout().runs.at(0).glyphs.at(1).glyph, 0u);
    EXPECT_FALSE(text.layout().overflows);
}

TEST(Text, BoundsHugTheGlyphs) {
    const Text text(storyOf(U"H", font("Liberation Sans", 72)));
    const auto box = text.bounds();
    ASSERT_TRUE(box);
    const double em = 72 * kMmPerPoint;
    EXPECT_NEAR(box->y, 0, 1e-9);  // H sits on the baseline.
    EXPECT_NEAR(box->height / em, 0.688, 0.01);
    EXPECT_GT(box->x, 0);  // Its side bearing.
    // The box leaves out the bearings on both sides, so it is narrower than the advance of 0.722
    // em by more than 0.1 em.
    EXPECT_LT(box->width / em, 0.722 - 0.1);

    const auto moved = text.bounds(Matrix::translation({5, 7}));
    EXPECT_NEAR(moved->x, box->x + 5, 1e-9);
    EXPECT_NEAR(moved->y, box->y + 7, 1e-9);
    const auto scaled = text.bounds(Matrix::scaling(-2, 3));
    // A negative scale mirrors the letter, so its old right edge, times -2, becomes the new left
    // edge.
    EXPECT_NEAR(scaled->x, -2 * box->right(), 1e-9);
    EXPECT_NEAR(scaled->height, 3 * box->height, 1e-9);
    // Spaces have an advance but no outline, so there is nothing to bound and the result is empty.
    EXPECT_FALSE(Text(storyOf(U"   ")).bounds());

    // Turned, a round letter's box stays as tight as upright, not the upright box turned.
    const Text round(storyOf(U"O", font("Liberation Sans", 72)));
    const Box upright = *round.bounds();
    const Box turned = *round.bounds(Matrix::rotation(45));
    // Turning a box of width w and height h by 45 degrees makes it (w + h) / √2 wide, about 1.41 w
    // for a square one. The turned outline of an O keeps nearly its own width, so it must stay
    // well below that.
    EXPECT_LT(turned.width, 0.9 * Matrix::rotation(45).map(upright).width);
    EXPECT_NEAR(turned.width, upright.width, 0.1 * upright.width);
}

TEST(Text, TextsOfOneShortStoryShareTheirLayoutAndAnyChangeLaysOutAnew) {
    const Text first(storyOf(U"第1手面", font("黑体", 7)));
    const Text again(storyOf(U"第1手面", font("黑体", 7)));
    // Equal addresses, not just equal content: two texts made from separate but equal stories
    // refer to one layout object.
    EXPECT_EQ(&first.layout(), &again.layout());
    EXPECT_EQ(again.bounds(), first.bounds());
    // The characters, the size or the face: each lays the story out again, as its own.
    const auto glyphs = [](const TextLayout& layout) {
        // Face, scale and glyph number together tell the three variants from the first story:
        // another digit changes the glyph, another size the scale, and bold the face.
        std::vector<std::tuple<const Font*, double, uint32_t>> all;
        for (const GlyphRun& run : layout.runs)
            for (const PlacedGlyph& placed : run.glyphs)
                all.emplace_back(run.font.get(), run.emToShape.a, placed.glyph);
        return all;
    };
    for (const Story& other : {storyOf(U"第2手面", font("黑体", 7)), storyOf(U"第1手面", font("黑体", 8)),
                               storyOf(U"第1手面", {.fontName = "黑体", .size = 7, .bold = true})}) {
        const Text text(other);
        EXPECT_NE(&text.layout(), &first.layout());
        EXPECT_NE(glyphs(text.layout()), glyphs(first.layout()));
    }
    // A long story is laid out for its own text alone.
    const std::u32string page(400, U'字');
    // Both temporaries live until the end of the full expression, so the two layouts exist at once
    // and different addresses really mean different objects.
    EXPECT_NE(&Text(storyOf(page)).layout(), &Text(storyOf(page)).layout());
}

TEST(Text, ParagraphTextWrapsLatinAtSpacesAndChineseAnywhere) {
    const double em = 10 * kMmPerPoint;
    struct Case {
        std::u32string characters;
        double widthInEms;
        // A space at a break stays on the line it ends. In the third case 2.5 ems hold two square
        // characters, but breaking after 印前 would put the full stop first on the next line, so 前
        // moves down with it.
        std::vector<std::u32string> lines;
    } cases[] = {
        {U"aaa bbb ccc", 5, {U"aaa bbb ", U"ccc"}},
        {U"印前印前印前印", 3.5, {U"印前印", U"前印前", U"印"}},
        {U"印前。印", 2.5, {U"印", U"前。", U"印"}},  // A full stop never starts a line.
        {U"mmmmm", 2, {U"mm", U"mm", U"m"}},          // A word wider than the frame is cut.
    };
    for (const Case& c : cases) {
        // The frame's y is its bottom edge: it reaches from -100 up to 0, far more than these few
        // lines need, so only the width limits the text.
        const Story story = storyOf(c.characters, font("Arial", 10), Box{0, -100, c.widthInEms * em, 100});
        const Text text(story);
        std::vector<std::u32string> lines;
        // Higher than any baseline here, so the first glyph opens the first line and
        // `lines.back()` below has an element to add to.
        double lastY = 1e9;
        for (const GlyphRun& run : text.layout().runs)
            for (const PlacedGlyph& glyph : run.glyphs) {
                // A lower baseline means a new line. This needs the runs and their glyphs to come
                // in reading order, from the top line down.
                if (glyph.origin.y < lastY - 1e-9) lines.emplace_back();
                lastY = glyph.origin.y;
                lines.back() += story.characters.substr(glyph.firstCharacter, glyph.characterCount);
            }
        EXPECT_EQ(lines, c.lines) << c.widthInEms;
        EXPECT_FALSE(text.layout().overflows);
        // Spaces hanging at the end of a line have no outline and so do not widen the bounds.
        EXPECT_LE(text.bounds()->right(), c.widthInEms * em + 1e-6);
    }
}

TEST(Text, AlignsInItsFrameOrAboutItsOrigin) {
    const Box frame{10, 0, 50, 20};
    const Box origin{0, 0, 0, 0};  // Artistic text aligns about the origin.
    const double size = 12 * kMmPerPoint;
    // The Chinese justified case has no spaces to stretch. Eleven characters of 12 points, about
    // 4.23 mm each, take some 46.6 mm of the 50.5 mm frame, and the rest has to be spread between
    // the characters for both edges to be flush.
    struct Case {
        std::u32string characters;
        std::optional<Box> frame;
        TextAlignment alignment;
        bool flushLeft, flushRight;
    } cases[] = {
        {U"HH HH HH HH HH HH HH HH HH", frame, TextAlignment::Left, true, false},
        {U"HH HH HH HH HH HH HH HH HH", frame, TextAlignment::Right, false, true},
        {U"HH HH HH HH HH HH HH HH HH", frame, TextAlignment::Centre, false, false},
        {U"HH HH HH HH HH HH HH HH HH", frame, TextAlignment::Justified, true, true},
        {U"印前印前印前印前印前印前印前印前印前", Box{10, 0, 50.5, 20}, TextAlignment::Justified, true, true},
        {U"HH HH", std::nullopt, TextAlignment::None, true, false},
        {U"HH HH", std::nullopt, TextAlignment::Right, false, true},
        {U"HH HH", std::nullopt, TextAlignment::Centre, false, false},
    };
    for (const Case& c : cases) {
        const Story story = storyOf(c.characters, font("Liberation Sans", 12), c.frame, c.alignment);
        const Text text(story);
        // Looking at the first run alone is enough because each story here is drawn by one face in
        // one style.
        const GlyphRun& run = text.layout().runs.at(0);
        // The extent of the first line by advances, its spaces aside.
        double left = 1e9, right = -1e9;
        for (const PlacedGlyph& glyph : run.glyphs) {
            // Glyphs of a line are expected to carry the very same y, hence the exact comparison.
            // Spaces are passed over because one at the end of a wrapped line may reach past the
            // right edge.
            if (glyph.origin.y != run.glyphs.front().origin.y ||
                story.characters[glyph.firstCharacter] == U' ')
                continue;
            left = std::min(left, glyph.origin.x);
            right = std::max(right, glyph.origin.x + run.font->advance(glyph.glyph) * size);
        }
        const Box& edges = c.frame ? *c.frame : origin;
        const double before = left - edges.x, after = edges.right() - right;
        const std::string label = std::to_string(int(c.alignment)) + (c.frame ? " in a frame" : " artistic");
        EXPECT_EQ(std::abs(before) < 1e-6, c.flushLeft) << label;
        EXPECT_EQ(std::abs(after) < 1e-6, c.flushRight) << label;
        if (c.alignment == TextAlignment::Centre) {
            EXPECT_NEAR(before, after, 1e-6) << label;
        }
    }
}

TEST(Text, CharactersThatDoNotFitTheFrameOverflow) {
    const double line = 12 * kMmPerPoint * 1.2;
    // Four ems wide and one and a half lines high: the frame takes one line of four characters,
    // and the other four are left over.
    const Story story =
        storyOf(U"印前印前印前印前", font("Arial", 12), Box{0, 0, 4 * 12 * kMmPerPoint, line * 1.5});
    const Text text(story);
    EXPECT_TRUE(text.layout().overflows);
    EXPECT_EQ(shown(story, text.layout()), U"印前印前");
    // The line that does not fit is left out whole and not drawn across the frame's bottom edge at
    // y = 0.
    EXPECT_GE(text.bounds()->y, -1e-6);

    const Text fits(storyOf(U"印前印前", font("Arial", 12), Box{0, 0, 4 * 12 * kMmPerPoint, line * 1.5}));
    EXPECT_FALSE(fits.layout().overflows);
}

TEST(Text, UnderlineRunsUnderTheCharacters) {
    CharacterStyle style = font("Liberation Sans", 20);
    style.underline = 1;
    // The run lengths, 3 and 2, add up to the five characters; the first run includes the space.
    const Story story{U"Ab Cd", {{3, style}, {2, font("Liberation Sans", 20)}}};
    const Text text(story);
    std::optional<Box> decoration;
    // The union starts empty and grows by the decoration of each run, so underlining below "Cd"
    // would push its right edge too far.
    for (const GlyphRun& run : text.layout().runs) unite(decoration, run.decoration.bounds());
    ASSERT_TRUE(decoration);
    EXPECT_LT(decoration->top(), 0);
    EXPECT_NEAR(decoration->x, 0, 1e-9);
    // Under "Ab " but not "Cd".
    const auto& cd = text.layout().runs.back().glyphs.front();
    // The underline ends where C starts, so it follows the advances and covers the space as well.
    EXPECT_NEAR(decoration->right(), cd.origin.x, 1e-6);
}

}  // namespace
}  // namespace ovelin::drawing
