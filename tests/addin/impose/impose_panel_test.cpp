#include <gtest/gtest.h>

#include <QMainWindow>

#include "addin/entry/factory.h"
#include "addin/palette/cd_form.h"
#include "host/host.h"
#include "platform/controls/user.h"
#include "platform/prompts.h"
#include "platform/settings.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

/// Keeps the messages shown, and answers every question with OK.
class Recorder : public Prompter {
public:
    Recorder() : previous_(installPrompter(this)) {}
    ~Recorder() override { installPrompter(previous_); }
    MessageAnswer show(const Message& message) override {
        messages.push_back(message.text);
        return message.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    std::optional<std::string> input(const std::string&, const std::string&, const std::string&) override {
        return {};
    }
    std::vector<std::string> chooseFiles(const FileQuestion&) override { return {}; }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override { return {}; }
    std::optional<Pick> pick(const std::string&, bool) override { return {}; }

    std::vector<std::string> messages;

private:
    Prompter* previous_;
};

class ImposeFromThePalette : public testing::Test {
protected:
    void SetUp() override {
        setSettingsRoot(settings.path());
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
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0], "     完成拼版！    ");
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
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0], "左右或上下拼版数不能为0！");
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
