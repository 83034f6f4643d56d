// The common-tools bar through its real buttons: without a document, without a selection and with an empty
// clipboard every button refuses or does nothing, and nothing is lost.

#include <gtest/gtest.h>

#include <QCheckBox>

#include "support/ui/palette_fixture.h"

namespace ovelin {
namespace {

/// Two rectangles, and the palette with every button of the bar in view.
class Bar : public test::PaletteTest {
protected:
    void SetUp() override {
        PaletteTest::SetUp();
        if (HasFatalFailure()) return;
        click("Fz_Ch(3)");  // every button in view
        a = document.ActiveLayer().CreateRectangle(10, 10, 50, 50);
        b = document.ActiveLayer().CreateRectangle(100, 10, 150, 50);
    }
    using PaletteTest::click;
    /// Clicks the bar's button `index`.
    static void click(int index) { click(QString("Command_F(%1)").arg(index)); }

    HostShape a, b;
};

// Buttons that open a window of their own are left out: 7 the separation preview, 14 the die dialog,
// 18 the modal bleed settings.
constexpr int kButtons[] = {0,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12,
                            13, 15, 16, 17, 19, 20, 21, 23, 24, 25, 27, 28};

TEST_F(Bar, WithNothingSelectedEveryButtonRefusesOrDoesNothingAndLosesNothing) {
    struct Expected {
        int button;
        const char* message;  ///< Empty: says nothing.
    };
    const Expected refusals[] = {{0, "没有选择物件，请选择物件"},
                                 {2, "没有选择物件，请选择物件"},
                                 {5, "没有选择物件，请选择物件"},
                                 {8, ""},
                                 {13, "请选择对象！"},
                                 {15, ""},
                                 {17, ""},
                                 {20, ""},
                                 {21, "请选择对象！"},
                                 {23, "请选择对象！"},
                                 {24, "请选择对象！"},
                                 {25, ""},
                                 {27, "请选择对象！"},
                                 {28, "请选择文字对象！"}};
    for (const Expected& expected : refusals) {
        SCOPED_TRACE(expected.button);
        document.ClearSelection();
        prompts.said.clear();
        const std::string undo = document.UndoName();
        click(expected.button);
        EXPECT_TRUE(a.Exists() && b.Exists());
        EXPECT_EQ(document.Pages().Count(), 1);
        EXPECT_EQ(document.ActivePage().Shapes().Count(), 2);
        EXPECT_EQ(document.UndoName(), undo);
        if (*expected.message)
            EXPECT_EQ(prompts.said, std::vector<std::string>{expected.message});
        else
            EXPECT_TRUE(prompts.said.empty());
    }
}

TEST_F(Bar, AnEmptyClipboardKeepsTheTargetWhateverTheOptionsSay) {
    clickAsUser(findControl("Cp_Ch(1)", CD_Form::instance()));  // "保留" cleared
    a.Select();
    click(21);
    EXPECT_TRUE(a.Exists());
    EXPECT_EQ(prompts.said, std::vector<std::string>{"没有粘贴对象！"});
    EXPECT_TRUE(a.Selected());
}

TEST_F(Bar, TheInvertedSelectionOutlastsTheClosingStep) {
    a.Select();
    click(27);
    EXPECT_TRUE(b.Selected());
    EXPECT_FALSE(a.Selected());
}

TEST_F(Bar, TheToolbarsQuickCommandTakesOnlyA16BitNumber) {
    // 4294967296 + 5 wrapped round to command 5 (fit to page); a word that is no number ran command 0.
    a.Select();
    for (const char* number : {"4294967301", "abc", "", "5x", "nan", "1e308"}) {
        SCOPED_TRACE(number);
        prompts.said.clear();
        const std::string undo = document.UndoName();
        EXPECT_THROW(entry()->call("Bld", {number}), AutomationError);
        EXPECT_EQ(document.UndoName(), undo);
        EXPECT_TRUE(prompts.said.empty());
        EXPECT_DOUBLE_EQ(document.ActivePage().Width(), 210);
    }
    entry()->call("Bld", {"32767"});  // a number past the table does nothing
    EXPECT_DOUBLE_EQ(document.ActivePage().Width(), 210);
    entry()->call("Bld", {"5"});
    EXPECT_DOUBLE_EQ(document.ActivePage().Width(), 40);
}

TEST_F(Bar, TheToolbarsSplitToPagesSaysNothingWhenDone) {
    a.Select();
    entry()->call("AutoPage", {});
    EXPECT_EQ(prompts.said, std::vector<std::string>{"至少要选择两个物体以上！"});
    prompts.said.clear();
    document.ClearSelection();
    document.SelectShapes({b, a});
    entry()->call("AutoPage", {});
    EXPECT_TRUE(prompts.said.empty());
    EXPECT_EQ(document.Pages().Count(), 2);
    EXPECT_EQ(document.UndoName(), "拆分到页面");
}

TEST_F(Bar, WithoutADocumentNoButtonDoesAnything) {
    document.Close();
    for (int button : kButtons) click(button);
    EXPECT_TRUE(prompts.said.empty());
    EXPECT_EQ(application.Documents().Count(), 0);
}

}  // namespace
}  // namespace ovelin
