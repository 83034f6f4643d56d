#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>

#include "addin/entry/commands.h"
#include "host/host.h"
#include "platform/controls/user.h"
#include "platform/prompts.h"
#include "support/recording_prompter.h"

namespace ovelin {
namespace {

using Recording = test::RecordingPrompter;

class BoxDialog : public testing::Test {
protected:
    void SetUp() override {
        document = application.CreateDocument(700, 600);
        ASSERT_TRUE(runCommand("ShowBoxDieDialog"));
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "Bx_Form") dialog = top;
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        if (dialog) dialog->hide();
        document.Close();
    }
    QLineEdit* field(int index) {
        return qobject_cast<QLineEdit*>(findControl(QString("Bx(%1)").arg(index), dialog));
    }
    void press(const char* name) { clickAsUser(findControl(name, dialog)); }

    HostApplication application;
    HostDocument document;
    QWidget* dialog = nullptr;
    Recording prompts;
};

TEST_F(BoxDialog, DrawsTheDieAndRefusesAFieldThatIsNoSize) {
    field(2)->setText("高");
    press("tb_Box");
    EXPECT_EQ(prompts.said, std::vector<std::string>{"输入非数字或数值为0,请重新输入！"});
    EXPECT_EQ(field(2)->text(), "0");
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 0);
    field(2)->setText("210");
    press("tb_Box");
    ASSERT_EQ(document.ActivePage().Shapes().Count(), 1);
    EXPECT_EQ(document.UndoName(), "生成盒模");
}

TEST_F(BoxDialog, TheHalfFlatStyleTakesHalfTheWidthForItsFlaps) {
    press("Box_S(3)");
    EXPECT_EQ(field(4)->text(), "25");
    EXPECT_EQ(field(3)->text(), "25");
    EXPECT_FALSE(field(8)->isEnabled());
    EXPECT_FALSE(field(5)->isEnabled());
    press("Box_S(2)");
    EXPECT_EQ(field(8)->text(), "10");
    EXPECT_TRUE(field(8)->isEnabled());
    press("Box_P(2)");
    EXPECT_FALSE(findControl("CheckSpell(1)", dialog)->isEnabled());
}

TEST_F(BoxDialog, TheFingerNotchIsOfferedWithTheSafetyLock) {
    press("Box_S(0)");
    press("Box_P(1)");
    QWidget* notch = findControl("Rp_Bx(2)", dialog);
    QWidget* lockFrame = findControl("XPFrame", dialog);
    EXPECT_TRUE(notch->isHidden());
    EXPECT_FALSE(lockFrame->isEnabled());
    press("Rp_Bx(0)");
    EXPECT_FALSE(notch->isHidden());
    EXPECT_TRUE(lockFrame->isEnabled());
    EXPECT_TRUE(lockFrame->isAncestorOf(findControl("Bx(6)", dialog)));
    press("Rp_Bx(2)");
    press("tb_Box");
    ASSERT_EQ(document.ActivePage().Shapes().Count(), 1);
    // The thirteen pieces and the two lock tabs: the slot went into the lid and the tuck flap.
    EXPECT_EQ(document.ActivePage().Shapes().Item(1).Curve().SubPaths().Count(), 15);
    press("Box_S(3)");
    EXPECT_TRUE(notch->isHidden());
    press("Rp_Bx(0)");
    press("Box_S(0)");
    EXPECT_TRUE(notch->isHidden());
}

TEST_F(BoxDialog, TheDevelopersButtonsLieOutOfSightButWork) {
    QWidget* button = findControl("Command16", dialog);
    EXPECT_TRUE(button->visibleRegion().isEmpty());
    EXPECT_NE(button->focusPolicy() & Qt::TabFocus, 0);
    press("Command16");  // nothing active: nothing to say
    EXPECT_TRUE(prompts.said.empty());
    document.ActiveLayer().CreateRectangle(10, 20, 40, 60).Select();
    press("Command16");
    ASSERT_EQ(prompts.said.size(), 1u);
    EXPECT_TRUE(prompts.said[0].starts_with("d11:1\rd12:0\rd21:0\rd22:1\rtx:")) << prompts.said[0];
    press("Command12");
    EXPECT_EQ(document.MasterPage().GuidesLayer().Shapes().Count(), 2);
}

}  // namespace
}  // namespace ovelin
