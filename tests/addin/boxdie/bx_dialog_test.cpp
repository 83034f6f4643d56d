/*
 * Drives the die dialog as a person would and checks what it writes into its fields, draws in the
 * document and says in prompts. The fixture opens a document first and the dialog second, and the
 * tests then reach controls by name through findControl. Fields are filled in two ways: setText
 * only replaces the text, while setAsUser also sets off the dialog's key handling, which tests the
 * value and derives other fields from it. What the dialog says is collected in prompts.said, in
 * the order it was said.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <set>

#include "addin/boxdie/plan.h"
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
    // A fatal assertion in SetUp keeps the test body from running, so the tests can use dialog
    // without a null check.
    void SetUp() override {
        document = application.CreateDocument(700, 600);
        ASSERT_TRUE(runCommand("ShowBoxDieDialog"));
        // The command hands back no window, so the dialog has to be looked up by its object name
        // among the top-level widgets.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "Bx_Form") dialog = top;
        ASSERT_NE(dialog, nullptr);
    }
    // GoogleTest calls this even after SetUp has failed, when dialog may still be null.
    void TearDown() override {
        if (dialog) dialog->hide();
        document.Close();
    }
    // Null when the control is not a QLineEdit, because qobject_cast checks the type at run time.
    QLineEdit* field(int index) {
        return qobject_cast<QLineEdit*>(findControl(QString("Bx(%1)").arg(index), dialog));
    }
    void press(const char* name) { clickAsUser(findControl(name, dialog)); }

    HostApplication application;
    HostDocument document;
    QWidget* dialog = nullptr;
    // No call is given this object: constructing it is enough for the dialog's messages to arrive
    // in said.
    Recording prompts;
};

TEST_F(BoxDialog, DrawsTheDieAndRefusesAFieldThatIsNoSize) {
    // setText sets off no check, so the single refusal comes from the draw button. It resets the
    // field to "0" and leaves the page empty; the same dialog then draws as soon as the field
    // holds a size.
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

TEST_F(BoxDialog, ItsCloseBoxUnloadsItAndTheNextOpenStartsAfresh) {
    setAsUser(field(0), "300");
    press("Box_S(3)");
    dialog->close();
    // Deferred deletion waits for an event loop, which the test does not run, so the posted event
    // is sent by hand to destroy the closed dialog now.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The old pointer dangles from here on; null keeps TearDown off it if the dialog fails to open
    // again.
    dialog = nullptr;
    ASSERT_TRUE(runCommand("ShowBoxDieDialog"));
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "Bx_Form" && top->isVisible()) dialog = top;
    ASSERT_NE(dialog, nullptr);
    // The 300 typed before closing is gone and the length is back at 180, so no input outlives the
    // window.
    EXPECT_EQ(field(0)->text(), "180");
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(findControl("Box_S(0)", dialog))->isChecked());
}

TEST_F(BoxDialog, TheHalfFlatStyleTakesHalfTheWidthForItsFlaps) {
    // The box is 50 wide when the dialog opens, so half the width is the 25 expected in both
    // fields.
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
    // isHidden asks about the control's own flag, whatever its parents do, whereas isVisible would
    // also depend on them.
    EXPECT_TRUE(notch->isHidden());
    EXPECT_FALSE(lockFrame->isEnabled());
    press("Rp_Bx(0)");
    EXPECT_FALSE(notch->isHidden());
    EXPECT_TRUE(lockFrame->isEnabled());
    // A child of a disabled widget is disabled too in Qt, so being inside the frame ties Bx(6) to
    // the lock.
    EXPECT_TRUE(lockFrame->isAncestorOf(findControl("Bx(6)", dialog)));
    press("Rp_Bx(2)");
    press("tb_Box");
    ASSERT_EQ(document.ActivePage().Shapes().Count(), 1);
    // The thirteen pieces and the two lock tabs: the slot went into the lid and the tuck flap. Cut once,
    // the die holds what each piece adds to those before it.
    DieOptions planned{.style = DieStyle::DoubleTuck, .safetyLock = true, .fingerNotch = true};
    ASSERT_FALSE(checkDie(planned));
    const DiePlan plan = planDie(planned);
    ASSERT_EQ(plan.pieces.size(), 15u);
    std::vector<std::vector<DieOutline>> outlines;
    for (const DiePiece& piece : plan.pieces) {
        // One list for each piece, its outline and its cuts together, because strokeOnce compares
        // whole pieces in drawing order.
        outlines.push_back({piece.outline});
        outlines.back().insert(outlines.back().end(), piece.cuts.begin(), piece.cuts.end());
    }
    size_t runs = 0;
    for (size_t i = 0; i < outlines.size(); ++i) {
        // The entry is copied out of a temporary vector, so it must stay a value and not become a
        // reference. An empty entry means that the piece lost nothing and counts with all its
        // outlines; otherwise only the runs left over count.
        const auto once = strokeOnce(outlines)[i];
        runs += once ? once->size() : outlines[i].size();
    }
    EXPECT_EQ(document.ActivePage().Shapes().Item(1).Curve().SubPaths().Count(), int(runs));
    press("Box_S(3)");
    EXPECT_TRUE(notch->isHidden());
    press("Rp_Bx(0)");
    press("Box_S(0)");
    EXPECT_TRUE(notch->isHidden());
}

TEST_F(BoxDialog, EachStyleAndLockShowsItsOwnPicture) {
    auto* image = qobject_cast<QLabel*>(findControl("Image2", dialog));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->property("picture").toInt(), 1);
    struct Case {
        const char* style;
        bool lock;
        int picture;
    };
    // The order matters, since the lock keeps its state from one case to the next: the last case
    // relies on the sixth having ticked it.
    const Case cases[] = {{"Box_S(0)", false, 1}, {"Box_S(0)", true, 2},  {"Box_S(1)", false, 3},
                          {"Box_S(1)", true, 4},  {"Box_S(2)", false, 5}, {"Box_S(2)", true, 6},
                          {"Box_S(3)", true, 7}};
    std::set<qint64> drawn;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // The lock is ticked before the last style, whose own picture takes no lock.
        press(c.style);
        auto* lock = qobject_cast<QCheckBox*>(findControl("Rp_Bx(0)", dialog));
        // A press toggles the lock, so it is pressed only when its state differs from the wanted
        // one.
        if (lock->isVisible() && lock->isChecked() != c.lock) press("Rp_Bx(0)");
        EXPECT_EQ(image->property("picture").toInt(), c.picture);
        const QImage shown = image->pixmap().toImage();
        // The pixel probed below, (89, 72), is the middle of a 179 x 145 picture.
        EXPECT_EQ(shown.size(), QSize(179, 145));
        // Something drawn on the white, and unlike every other picture.
        EXPECT_NE(shown.pixelColor(89, 72), QColor(Qt::white));
        drawn.insert(image->pixmap().cacheKey());
    }
    EXPECT_EQ(drawn.size(), 7u);
}

TEST_F(BoxDialog, EveryKeyInASizeFieldTestsItThenDerivesInOrder) {
    press("Box_S(0)");
    // Any key, an arrow too: a text that is no number is refused and becomes "0".
    setAsUser(field(2), "abc");
    EXPECT_EQ(prompts.said, std::vector<std::string>{"输入非数字,请重新输入！"});
    EXPECT_EQ(field(2)->text(), "0");
    EXPECT_TRUE(field(2)->hasSelectedText());
    field(2)->setText("");
    // An arrow changes no text, so this shows that the check hangs on the key's release and not on
    // an edit.
    QKeyEvent left(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(field(2), &left);
    EXPECT_EQ(prompts.said.size(), 2u);
    EXPECT_EQ(field(2)->text(), "0");

    // 长 180, 宽 50: the tier first, then the lock bottom, whose second branch makes 扣底 H "10".
    field(3)->setText("99");
    QApplication::sendEvent(field(0), &left);
    EXPECT_EQ(field(3)->text(), "20");
    EXPECT_EQ(field(9)->text(), "130");
    EXPECT_EQ(field(8)->text(), "10");
    // A width: the lock bottom first, the flap, then the tier, which 扣底 H keeps.
    setAsUser(field(1), "50");
    EXPECT_EQ(field(9)->text(), "130");
    EXPECT_EQ(field(4)->text(), "27");
    EXPECT_EQ(field(8)->text(), "20");
    // The flap is capped by the length.
    setAsUser(field(0), "40");
    setAsUser(field(1), "100");
    EXPECT_EQ(field(4)->text(), "22");
    EXPECT_EQ(prompts.said.size(), 2u);
}

TEST_F(BoxDialog, TheDoubleTuckGreysTheLockBottomsFieldsButNotTheirLabels) {
    // Another style comes first, so that the greying is seen to follow from the switch to the
    // double tuck.
    press("Box_S(1)");
    press("Box_S(0)");
    for (int index : {8, 9}) {
        EXPECT_FALSE(field(index)->isEnabled()) << index;
        EXPECT_TRUE(findControl(QString("Label(%1)").arg(index), dialog)->isEnabled()) << index;
    }
    press("Box_S(3)");
    for (int index : {8, 9}) EXPECT_FALSE(findControl(QString("Label(%1)").arg(index), dialog)->isEnabled());
    press("Box_S(0)");
    for (int index : {8, 9}) EXPECT_TRUE(findControl(QString("Label(%1)").arg(index), dialog)->isEnabled());
}

TEST_F(BoxDialog, TheCurveCommandsSayWhenFewerThanTwoObjectsAreSelected) {
    HostShape one = document.ActiveLayer().CreateRectangle(10, 20, 40, 60);
    // Covers no object and one object selected, the two counts below two.
    for (const bool selected : {false, true}) {
        document.ClearSelection();
        if (selected) one.Select();
        prompts.said.clear();
        for (const char* button : {"Command10", "Command14", "Command11"}) press(button);
        EXPECT_EQ(prompts.said, std::vector<std::string>(3, "请选择两个对象！"));
        EXPECT_EQ(one.Type(), ShapeType::Rectangle) << "nothing converted";
        // "2" is the undo name relieveCurves leaves in dev_test.cpp, so its absence shows that no
        // such step was recorded.
        EXPECT_NE(document.UndoName(), "2");
    }
}

TEST_F(BoxDialog, TheDevelopersButtonsLieOutOfSightButWork) {
    QWidget* button = findControl("Command16", dialog);
    EXPECT_TRUE(button->visibleRegion().isEmpty());
    // Out of sight is not out of reach: the Tab key can still bring the focus to the button.
    EXPECT_NE(button->focusPolicy() & Qt::TabFocus, 0);
    press("Command16");  // nothing active: nothing to say
    EXPECT_TRUE(prompts.said.empty());
    document.ActiveLayer().CreateRectangle(10, 20, 40, 60).Select();
    press("Command16");
    ASSERT_EQ(prompts.said.size(), 1u);
    // A shape that was never turned or scaled has the identity matrix, hence 1, 0, 0, 1 ahead of
    // the offsets.
    EXPECT_TRUE(prompts.said[0].starts_with("d11:1\rd12:0\rd21:0\rd22:1\rtx:")) << prompts.said[0];
    press("Command12");
    EXPECT_EQ(document.MasterPage().GuidesLayer().Shapes().Count(), 2);
    // The guides leave the shape active, so the next experiment still has it.
    press("Command7");
    // A loose floor: dev_test.cpp expects at least 19 x 19 dots from a 20 x 20 square, and this
    // rectangle is 30 x 40.
    EXPECT_GE(document.ActivePage().Shapes().FindShapes("", ShapeType::Ellipse).Count(), 19 * 19);
}

}  // namespace
}  // namespace ovelin
