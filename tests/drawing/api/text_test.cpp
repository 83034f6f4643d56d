/*
 * Exercises text through handles on ranges of characters: styling, colouring, replacing,
 * measuring, conversion to curves and the frame of paragraph text. Ranges count characters from 0
 * and leave out their end, and a range whose characters differ answers with a neutral value such
 * as size 0. Undo is used to show which calls count as steps, and the curve test looks into the
 * model to see whether outlines are shared.
 */
#include "fixture.h"

#include <algorithm>

namespace ovelin {
namespace {

using Texts = HostFixture;

TEST_F(Texts, RangesRestyleTheirCharactersOnly) {
    HostShape shape = layer.CreateArtisticText(10, 10, "印前Ovelin", 12, "Arial");
    HostText text = shape.Text();
    EXPECT_TRUE(text.IsArtistic());
    // Length counts characters, not bytes: two Chinese and six Latin characters make 8, although
    // they take 12 bytes in UTF-8.
    EXPECT_EQ(text.Range().Length(), 8);
    HostTextRange latin = text.RangeAt(2, 8);
    EXPECT_EQ(latin.Text(), "Ovelin");
    latin.SetFontSize(24);
    latin.SetBold(true);
    EXPECT_DOUBLE_EQ(text.RangeAt(0, 2).FontSize(), 12);
    EXPECT_DOUBLE_EQ(latin.FontSize(), 24);
    EXPECT_DOUBLE_EQ(text.Range().FontSize(), 0);  // mixed
    EXPECT_EQ(text.Range().FontStyle(), 0);
    EXPECT_EQ(latin.FontStyle(), 1);
    HostTextRanges characters = text.Range().Characters();
    ASSERT_EQ(characters.Count(), 8);
    EXPECT_EQ(characters.First().Text(), "印");
    EXPECT_DOUBLE_EQ(characters.Last().FontSize(), 24);
    EXPECT_THROW(text.RangeAt(3, 20), HostError);
}

TEST_F(Texts, CharacterColoursAreLive) {
    HostShape shape = layer.CreateArtisticText(0, 0, "ABC", 12);
    HostText text = shape.Text();
    // A character without a colour of its own reads the shape's fill. Assigning through this
    // handle gives the character its own colour and leaves its neighbours alone.
    HostColor middle = text.RangeAt(1, 2).FillColor();
    EXPECT_EQ(middle.ToString(), "CMYK,USER,0,0,0,100,0");  // the shape's, which it shows
    middle.CMYKAssign(0, 100, 100, 0);
    EXPECT_DOUBLE_EQ(text.RangeAt(1, 2).FillColor().CMYKMagenta(), 100);
    EXPECT_DOUBLE_EQ(text.RangeAt(0, 1).FillColor().CMYKBlack(), 100);
    EXPECT_EQ(text.Range().FillColor().Type(), ColorType::None);  // mixed
    text.RangeAt(2, 3).SetOutline(0.1, app.CreateCMYKColor(100, 0, 0, 0));
    EXPECT_EQ(text.RangeAt(2, 3).OutlineType(), OutlineType::Solid);
    EXPECT_EQ(text.RangeAt(0, 1).OutlineType(), OutlineType::None);
}

TEST_F(Texts, ReplaceCountsAndKeepsTheStyle) {
    HostShape shape = layer.CreateArtisticText(0, 0, "第1版 第2版", 12);
    HostText text = shape.Text();
    text.RangeAt(0, 1).SetItalic(true);
    // The three characters of "No." take the italic of the one they replace, and later positions
    // move by two, so the first 版 is now at 4.
    EXPECT_EQ(text.Replace("第", "No."), 2);
    EXPECT_EQ(text.Range().Text(), "No.1版 No.2版");
    EXPECT_TRUE(text.RangeAt(0, 3).Italic());
    EXPECT_FALSE(text.RangeAt(4, 5).Italic());
    EXPECT_EQ(text.Replace("版", "面", true, false), 1);
    EXPECT_EQ(text.Replace("x", "y", false), 0);
    EXPECT_THROW(text.Replace("", "y"), HostError);
    // This takes back the replacement of 版. The search without a match and the one that threw must
    // have left no undo step, or the text would still hold 面.
    document.Undo();
    EXPECT_EQ(text.Range().Text(), "No.1版 No.2版");
}

TEST_F(Texts, TextMeasuresItsGlyphsAndBecomesCurves) {
    HostShape shape = layer.CreateArtisticText(50, 100, "中文", 20);
    const Box box = shape.GetBoundingBox();
    EXPECT_GT(box.width, 5);
    EXPECT_GT(box.height, 3);
    EXPECT_NEAR(box.x, 50, 2);
    EXPECT_NEAR(box.y, 100, 3);  // the baseline is near the bottom of the glyphs
    shape.ConvertToCurves();
    // A curve for each character, in a group where the text stood.
    EXPECT_EQ(shape.Type(), ShapeType::Group);
    EXPECT_EQ(shape.Shapes().Count(), 2);
    expectBox(shape.GetBoundingBox(), box.x, box.y, box.width, box.height);
    HostShape one = layer.CreateArtisticText(0, 0, "A", 12);
    one.ConvertToCurves();
    EXPECT_EQ(one.Type(), ShapeType::Curve);
}

TEST_F(Texts, CurvesOfOneGlyphShareItsOutlineUntilOneIsEdited) {
    HostShape shape = layer.CreateArtisticText(10, 10, "中中文", 20);
    shape.ConvertToCurves();
    // Fetches the path a curve holds in the model, so that the checks can compare addresses rather
    // than equal contents.
    const auto outline = [&](const HostShape& curve) {
        return drawing::api::Access::documentOf(document)->model.shape(drawing::api::Access::id(curve)).path;
    };
    std::vector<HostShape> curves = shape.Shapes().All().Items();
    ASSERT_EQ(curves.size(), 3u);
    // Sorting by x puts the curves in reading order, whatever order the group lists them in.
    std::sort(curves.begin(), curves.end(), [](const HostShape& a, const HostShape& b) {
        return a.GetBoundingBox().x < b.GetBoundingBox().x;
    });
    // The two 中 are one outline in two places; 文 has its own.
    EXPECT_EQ(outline(curves[0]).get(), outline(curves[1]).get());
    EXPECT_NE(outline(curves[1]).get(), outline(curves[2]).get());
    // The glyph advances by its full size: 20 pt * 25.4 / 72 is about 7.06 mm.
    EXPECT_NEAR(curves[1].GetBoundingBox().x - curves[0].GetBoundingBox().x, 20 * 25.4 / 72, 0.01);
    const Box second = curves[1].GetBoundingBox();
    // Moving a node must give this curve an outline of its own first, or the second 中 would change
    // with it.
    curves[0].Curve().Nodes().Item(1).Move(1, 0);
    EXPECT_NE(outline(curves[0]).get(), outline(curves[1]).get());
    expectBox(curves[1].GetBoundingBox(), second.x, second.y, second.width, second.height);
    // Undoing the move restores the shared outline itself, not an equal copy; the next undo takes
    // back the conversion.
    document.Undo();
    EXPECT_EQ(outline(curves[0]).get(), outline(curves[1]).get());
    document.Undo();
    EXPECT_EQ(shape.Type(), ShapeType::Text);
    EXPECT_EQ(shape.Text().Range().Text(), "中中文");
    document.Redo();
    EXPECT_EQ(shape.Shapes().Count(), 3);
}

TEST_F(Texts, ParagraphTextHasAFrame) {
    HostShape shape = layer.CreateParagraphText(10, 10, 60, 40, "段落文本", 10);
    HostText text = shape.Text();
    EXPECT_FALSE(text.IsArtistic());
    expectBox(text.Frame(), 10, 10, 50, 30);
    EXPECT_FALSE(text.Overflow());
    // Characters of 10 pt are about 3.5 mm high, too tall for a 2 by 2 frame. The text is kept and
    // reports overflow.
    text.SetFrame(2, 2);
    EXPECT_TRUE(text.Overflow());
}

}  // namespace
}  // namespace ovelin
