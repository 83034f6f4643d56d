/*
 * Checks text replacement, title filling, styling and text pickup on a small scratch document. The
 * fixture resets the shared application state and opens a new document before each of its tests,
 * which then place shapes, run a tool and read the texts back from the shapes. Outcomes are judged
 * by the returned message or ran flag as well as by the texts, the selection and the name of the
 * last undo step, since a refused run must leave no step behind.
 */
#include "addin/objects/text_tools.h"

#include <gtest/gtest.h>

#include "drawing/api/state.h"

namespace ovelin {
namespace {

TEST(UnderlineKind, ListCaptions) {
    // A bare "粗" and the empty caption both give 0, the same kind as "无", so a caption that names
    // no known underline means none.
    const std::pair<const char*, int> cases[] = {{"无", 0},   {"单细", 1}, {"单粗", 2},
                                                 {"双细", 3}, {"粗", 0},   {"", 0}};
    for (const auto& [caption, kind] : cases) EXPECT_EQ(underlineKind(caption), kind) << caption;
}

class TextTools : public testing::Test {
protected:
    // Members initialise in declaration order, so the reset in this comma expression runs before
    // app and document exist. Moved below them, it would reset the state they had just set up.
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    HostDocument document = app.CreateDocument(200, 200);

    HostShape text(const std::string& content, double size = 12) {
        return document.ActiveLayer().CreateArtisticText(10, 10, content, size);
    }
    static std::string of(const HostShape& shape) { return shape.Text().Range().Text(); }
};

TEST_F(TextTools, ReplaceReachesGroupsAndClipsOfTheScope) {
    HostShape loose = text("Abc abc");
    HostShape member = text("abc");
    HostShape other = text("x");
    HostShapeRange pair;
    pair.Add(member);
    pair.Add(other);
    pair.Group();
    HostShape frame = document.ActiveLayer().CreateRectangle2(0, 0, 100, 100);
    HostShape clipped = text("abc");
    clipped.AddToPowerClip(frame);
    document.InsertPages(1, false, 1);
    HostShape second = text("abc");
    // The text just made lies on page 2. Going back to page 1 puts it outside the ActivePage scope
    // of the second case.
    document.Pages().Item(1).Activate();

    struct Case {
        TextFindOptions options;
        std::string replacement;
        std::vector<std::string> texts;  // loose, member, clipped, second
    };
    // In the first case only the lower-case half of "Abc abc" matches, giving "Abc Z". In the
    // second both halves match and are replaced by nothing, so just the space between them is
    // left.
    const Case cases[] = {
        {{.find = "abc"}, "Z", {"Abc Z", "Z", "Z", "Z"}},
        {{.find = "ABC", .caseSensitive = false, .scope = TextScope::ActivePage}, "", {" ", "", "", "abc"}},
        {{.find = "abc", .scope = TextScope::Selection}, "选", {"Abc 选", "abc", "abc", "abc"}},
    };
    for (const Case& c : cases) {
        // A run leaves nothing selected, as checked below, so the Selection case needs the text
        // selected anew on each turn.
        loose.Select();
        const PageToolResult result = replaceText(document, c.options, c.replacement);
        EXPECT_TRUE(result.ran);
        EXPECT_EQ((std::vector<std::string>{of(loose), of(member), of(clipped), of(second)}), c.texts)
            << c.options.find;
        EXPECT_EQ(document.UndoName(), "替换文本");
        EXPECT_EQ(document.ActivePage().Index(), 1);
        EXPECT_EQ(document.SelectionRange().Count(), 0);
        document.Undo();
        EXPECT_EQ(of(loose), "Abc abc");
    }
}

TEST_F(TextTools, EmptyFindTextOrEmptyScopeChangesNothing) {
    HostShape shape = text("abc");
    // The move puts a known step on top of the undo history, whose name must still be there after
    // the refused calls.
    shape.Move(1, 0);
    const std::string before = document.UndoName();
    EXPECT_EQ(replaceText(document, {.find = ""}, "x").message, "请输入要被替换文本对象！");
    EXPECT_EQ(replaceWithTitle(document, {.find = ""}).message, "请输入要被替换文本对象！");
    EXPECT_FALSE(replaceText(document, {.find = "abc", .scope = TextScope::Selection}, "x").ran);
    EXPECT_FALSE(styleText(document, {.find = ""}, {.bold = true}).ran);
    EXPECT_FALSE(replaceText(document, {.find = "zzz"}, "x").ran);
    EXPECT_EQ(of(shape), "abc");
    EXPECT_FALSE(shape.Text().Range().Bold());
    EXPECT_EQ(document.UndoName(), before);
}

TEST_F(TextTools, TitleKeepsEachTextsSizeAndTheSelection) {
    HostShape small = text("job: NAME", 9);
    HostShape big = text("NAME", 30);
    small.Select();
    const PageToolResult result = replaceWithTitle(document, {.find = "NAME"});
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(of(small), "job: " + std::string("未命名-1"));
    EXPECT_EQ(of(big), "未命名-1");
    EXPECT_NEAR(small.Text().Range().FontSize(), 9, 1e-9);
    EXPECT_NEAR(big.Text().Range().FontSize(), 30, 1e-9);
    // Unlike replaceText, which ends with an empty selection, filling in the title keeps the text
    // selected.
    EXPECT_TRUE(small.Selected());
    EXPECT_EQ(document.UndoName(), "替换文本");
}

TEST_F(TextTools, StyleTakesEveryOccurrenceOverlappingOnesToo) {
    // Offsets: "aaa" is 0 to 3, "Abc" 4 to 7, "aBC" 8 to 11 and "x" 12 to 13, the end not
    // included. The ranges below rest on these.
    HostShape shape = text("aaa Abc aBC x");
    shape.Text().Range().SetBold(true);
    PageToolResult result =
        styleText(document, {.find = "aa"}, {.underline = 3, .bold = false, .italic = true});
    EXPECT_TRUE(result.ran);
    HostText t = shape.Text();
    EXPECT_EQ(t.RangeAt(0, 3).Underline(), 3);  // at 0 and at 1
    EXPECT_TRUE(t.RangeAt(0, 3).Italic());
    EXPECT_FALSE(t.RangeAt(0, 3).Bold());  // a released toggle clears
    EXPECT_TRUE(t.RangeAt(3, 13).Bold());
    EXPECT_EQ(t.RangeAt(3, 13).Underline(), 0);
    EXPECT_EQ(document.UndoName(), "字体风格");

    styleText(document, {.find = "abc", .caseSensitive = false}, {.underline = 1});
    EXPECT_EQ(t.RangeAt(4, 7).Underline(), 1);
    EXPECT_EQ(t.RangeAt(8, 11).Underline(), 1);
    EXPECT_EQ(t.RangeAt(12, 13).Underline(), 0);
    styleText(document, {.find = "abc"}, {.underline = 0});
    EXPECT_EQ(t.RangeAt(4, 7).Underline(), 1);  // case matters: only "abc" itself, which is not there
}

TEST_F(TextTools, TakeSelectedText) {
    HostShape shape = text("样稿 A");
    HostShape box = document.ActiveLayer().CreateRectangle2(0, 0, 10, 10);
    EXPECT_EQ(takeSelectedText(document).message, "请选择对象！");
    box.Select();
    EXPECT_FALSE(takeSelectedText(document).message.empty());
    HostShape group = document.ActiveLayer().Shapes().All().Group();
    group.Select();
    EXPECT_FALSE(takeSelectedText(document).message.empty());  // a group of texts is no text
    // The group has to be dissolved first, so that the selection is the text itself and not the
    // group around it.
    group.Ungroup();
    shape.Select();
    const TakenText taken = takeSelectedText(document);
    EXPECT_EQ(taken.text, "样稿 A");
    EXPECT_TRUE(taken.message.empty());
}

}  // namespace
}  // namespace ovelin
