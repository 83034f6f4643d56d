#include <gtest/gtest.h>

#include <QMainWindow>

#include "addin/entry/factory.h"
#include "addin/palette/cd_form.h"
#include "host/host.h"
#include "platform/controls/user.h"
#include "platform/prompts.h"
#include "platform/settings.h"
#include "support/recording_prompter.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

/// Keeps the messages shown, and answers every question with OK.
using Recorder = test::RecordingPrompter;

class ImposeFromThePalette : public testing::Test {
protected:
    void SetUp() override {
        setSettingsRoot(settings.path());
        recorder.questionAnswer = MessageAnswer::Yes;
        host.resize(1200, 900);
        host.show();
        document = application.CreateDocument(90, 54, 8);
        for (HostPage page : document.Pages().Items()) page.ActiveLayer().CreateRectangle2(0, 0, 90, 54);
        createObject("Pravex7.DurOror")->call("CToolShow", {});
        form = CD_Form::instance();
    }
    void TearDown() override {
        CD_Form::unload();
        document.Close();
        setSettingsRoot({});
    }
    QWidget* control(const char* name) { return findControl(name, form); }

    test::ScratchFolder settings;
    QMainWindow host;
    HostApplication application;
    HostDocument document;
    CD_Form* form = nullptr;
    Recorder recorder;
};

TEST_F(ImposeFromThePalette, TheButtonImposesAndOneUndoTakesItBack) {
    ASSERT_TRUE(form);
    setAsUser(control("aSp_N(0)"), "2");
    setAsUser(control("aSp_N(1)"), "2");
    setAsUser(control("aSp_Ch(2)"), "1");  // marks on every sheet
    clickAsUser(control("aSp_Bt(0)"));
    ASSERT_EQ(recorder.said.size(), 1u);
    EXPECT_EQ(recorder.said[0], "     完成拼版！    ");
    ASSERT_EQ(document.Pages().Count(), 2);
    EXPECT_EQ(document.Pages().Item(1).Name(), "第1版面");
    EXPECT_EQ(document.Pages().Item(2).Name(), "第1版底");
    EXPECT_FALSE(document.InCommandGroup());
    document.Undo();
    EXPECT_EQ(document.Pages().Count(), 8);
}

TEST_F(ImposeFromThePalette, ARefusalSaysWhyAndChangesNothing) {
    ASSERT_TRUE(form);
    const std::string before = document.UndoName();
    setAsUser(control("aSp_N(0)"), "abc");
    clickAsUser(control("aSp_Bt(0)"));
    ASSERT_EQ(recorder.said.size(), 1u);
    EXPECT_EQ(recorder.said[0], "左右或上下拼版数不能为0！");
    EXPECT_EQ(document.Pages().Count(), 8);
    EXPECT_EQ(document.UndoName(), before);
    EXPECT_FALSE(application.Utility().InBatch());
}

TEST_F(ImposeFromThePalette, CopiesStayWithTheirRows) {
    ASSERT_TRUE(form);
    clickAsUser(control("aSp_Bt(8)"));
    auto* list = static_cast<ListView*>(control("pListV"));
    ASSERT_EQ(list->rowCount(), 4);
    setAsUser(list, "3");
    setAsUser(control("aSp_N(4)"), "2.9");
    clickAsUser(control("aSp_Bt(1)"));
    EXPECT_EQ(list->cell(1, 1), "2");
    setAsUser(control("aSp_N(4)"), "abc");
    clickAsUser(control("aSp_Bt(1)"));
    EXPECT_EQ(list->cell(1, 1), "2");
    clickAsUser(control("aSp_Bt(9)"));
    EXPECT_EQ(list->cell(1, 1), "1");
}

}  // namespace
}  // namespace ovelin
