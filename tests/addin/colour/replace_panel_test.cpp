#include "addin/colour/replace_panel.h"

#include <gtest/gtest.h>

#include <QMainWindow>

#include "addin/palette/cd_form.h"
#include "host/host.h"
#include "platform/controls/user.h"
#include "platform/prompts.h"
#include "platform/settings.h"
#include "support/recording_prompter.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

// Answers every pick with one point and every input with one text.
class ReplacePanelTest : public testing::Test {
protected:
    void SetUp() override {
        setSettingsRoot(settings.path());
        answers.typed = "";
        answers.picked = Pick{};
        host.resize(1200, 900);
        host.show();
        document = application.CreateDocument(100, 100);
    }
    void TearDown() override {
        CD_Form::unload();
        document.Close();
        setSettingsRoot({});
    }
    test::ScratchFolder settings;
    test::RecordingPrompter answers;
    QMainWindow host;
    HostApplication application;
    HostDocument document;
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
    answers.picked = {25, 25};
    clickAsUser(findControl("cEyedropper"));
    EXPECT_TRUE(panel->findColour().IsSame(application.CreateCMYKColor(0, 0, 100, 0)));
    EXPECT_EQ(document.UndoName(), lastStep) << "the pick leaves no step and takes none back";
    EXPECT_TRUE(inside.Exists());
    EXPECT_FALSE(document.IsEditing());

    // Both colours shown: the replacement runs on the selection, the default scope.
    answers.typed = "CMYK,USER,0,100,0,0,0";
    clickAsUser(findControl("cmReplace"));
    frame.Select();
    clickAsUser(findControl("Button_ChageCol"));
    EXPECT_DOUBLE_EQ(inside.Fill().UniformColor().CMYKMagenta(), 100);
    EXPECT_FALSE(findControl("His_Ln(1)")->isHidden()) << "the history shows the find colour";
}

}  // namespace
}  // namespace ovelin
