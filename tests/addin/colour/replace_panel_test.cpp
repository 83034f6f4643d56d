#include "addin/colour/replace_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>

#include "platform/prompts.h"
#include "support/ui/palette_fixture.h"

namespace ovelin {
namespace {

// Answers every pick with one point and every input with one text; the test opens the palette.
class ReplacePanelTest : public test::PaletteTest {
protected:
    ReplacePanelTest() : PaletteTest({.width = 100, .height = 100, .palette = false}) {
        prompts.typed = "";
        prompts.picked = Pick{};
    }
};

TEST_F(ReplacePanelTest, TheEyedropperReadsIntoClipsAndChangesNothing) {
    // An empty frame: a filled one's own colour would be the one picked.
    HostShape frame = document.ActiveLayer().CreateRectangle2(10, 10, 40, 40);
    frame.Fill().ApplyNoFill();
    HostShape inside = document.ActiveLayer().CreateRectangle2(20, 20, 10, 10);
    inside.Fill().ApplyUniformFill(application.CreateCMYKColor(0, 0, 100, 0));
    inside.AddToPowerClip(frame);
    const std::string lastStep = document.UndoName();
    ASSERT_NE(CD_Form::load(), nullptr);
    ReplacePanel* panel = ReplacePanel::instance();
    ASSERT_NE(panel, nullptr);
    prompts.picked = {25, 25};
    clickAsUser(findControl("cEyedropper"));
    EXPECT_TRUE(panel->findColour().IsSame(application.CreateCMYKColor(0, 0, 100, 0)));
    EXPECT_EQ(document.UndoName(), lastStep) << "the pick leaves no step and takes none back";
    EXPECT_TRUE(inside.Exists());
    EXPECT_FALSE(document.IsEditing());

    // Both colours shown: the replacement runs on the selection, the default scope.
    prompts.typed = "CMYK,USER,0,100,0,0,0";
    clickAsUser(findControl("cmReplace"));
    frame.Select();
    clickAsUser(findControl("Button_ChageCol"));
    EXPECT_DOUBLE_EQ(inside.Fill().UniformColor().CMYKMagenta(), 100);
    EXPECT_FALSE(findControl("His_Ln(1)")->isHidden()) << "the history shows the find colour";

    // The pointer over a history swatch marks its edge red until it points at another one.
    const auto edge = [](int index) {
        return static_cast<Swatch*>(findControl(QString("His_Ln(%1)").arg(index)))->borderColour();
    };
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(findControl("His_Ln(2)"), &enter);
    EXPECT_EQ(edge(2), QColor(255, 0, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(findControl("His_Ln(2)"), &leave);
    EXPECT_EQ(edge(2), QColor(255, 0, 0));
    QApplication::sendEvent(findControl("His_Ln(1)"), &enter);
    EXPECT_EQ(edge(1), QColor(255, 0, 0));
    EXPECT_NE(edge(2), QColor(255, 0, 0));
    EXPECT_TRUE(edge(2).has_value());
    panel->ResetHistoryLabels();
    EXPECT_NE(edge(1), QColor(255, 0, 0));
}

}  // namespace
}  // namespace ovelin
