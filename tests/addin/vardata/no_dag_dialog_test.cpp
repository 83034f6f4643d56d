/*
 * Drives the card dialog as an operator would, by setting boxes and clicking buttons found by
 * their control names, and checks what it stores, loads and names. Its boxes are saved as one line
 * of fields separated by spaces, written when the dialog is destroyed and not when it is hidden.
 * File choices are supplied, and messages collected, by the recording prompter. The last test also
 * needs a host document, because there the dialog gives names to selected shapes.
 */
#include "addin/vardata/no_dag_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <fstream>

#include "host/host.h"
#include "platform/controls/user.h"
#include "platform/prompts.h"
#include "platform/settings.h"
#include "support/recording_prompter.h"
#include "support/scratch_folder.h"
#include "workbook.h"

namespace ovelin {
namespace {

// The settings root points into the scratch folder for the length of a test, so stored boxes do
// not leak between tests. It is reset in the destructor body, which runs before the folder is
// removed.
class NoDagTest : public testing::Test {
protected:
    NoDagTest() { setSettingsRoot(folder_.path()); }
    ~NoDagTest() override { setSettingsRoot({}); }

    static QWidget* control(NO_Dag& dialog, const char* name) {
        QWidget* found = findControl(name, &dialog);
        // ASSERT_NE cannot be used in a function that returns a value, so a missing control is
        // reported here and the null still goes to the caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    test::ScratchFolder folder_;
    test::RecordingPrompter recorder_;
};

// Spaces separate the ten fields, so a space typed into a box has to be dropped: "0 .1" is written
// as 0.1, otherwise every later field would move by one. Fields missing from a short line keep
// their defaults.
TEST_F(NoDagTest, KeepsItsBoxesFieldForField) {
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        const char* typedWidth;  ///< Typed into the line width box before unloading, when not null.
        const char* written;
    };
    const Case cases[] = {
        {"nothing stored keeps the defaults", std::nullopt, nullptr, "4 5 2 2 0 3 3 0.1 7 1"},
        {"two fields restore two boxes", "6 8", nullptr, "6 8 2 2 0 3 3 0.1 7 1"},
        {"the check box is kept unchecked", "4 5 2 2 0 3 3 0.1 7 0", nullptr, "4 5 2 2 0 3 3 0.1 7 0"},
        {"a space typed in a box does not shift the later fields", std::nullopt, "0 .1",
         "4 5 2 2 0 3 3 0.1 7 1"},
        {"an unreadable check state is left alone", "4 5 2 2 0 3 3 0.1 7 x", nullptr,
         "4 5 2 2 0 3 3 0.1 7 1"},
    };
    for (const Case& c : cases) {
        // The dialog of the case before has written No_F, so it is overwritten each time.
        if (c.stored)
            writeSetting("No_F", *c.stored);
        else
            writeSetting("No_F", "");
        {
            // The inner block destroys the dialog, and that is what writes the setting; reading it
            // sooner would find the old value.
            NO_Dag dialog;
            // A dialog built directly is restored by hand here, whereas NO_Dag::open brings the
            // stored boxes back itself, as the next test shows.
            if (c.stored) dialog.restore(*c.stored);
            if (c.typedWidth) setAsUser(control(dialog, "Mark_T(3)"), c.typedWidth);
        }
        EXPECT_EQ(readSetting("No_F"), c.written) << c.what;
    }
}

TEST_F(NoDagTest, ItsCloseBoxUnloadsItWhileTheCloseButtonOnlyHides) {
    NO_Dag* dialog = NO_Dag::open();
    setAsUser(control(*dialog, "SP_LN"), "1 2");
    clickAsUser(control(*dialog, "Button_SpeS(1)"));
    EXPECT_EQ(NO_Dag::instance(), dialog);
    EXPECT_EQ(readSetting("No_F"), std::nullopt) << "关闭 writes nothing yet";
    dialog->close();
    // close only schedules the deletion, and no event loop runs in the test, so the deferred
    // delete has to be delivered by hand before instance can be null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(NO_Dag::instance(), nullptr);
    EXPECT_EQ(readSetting("No_F"), "12 5 2 2 0 3 3 0.1 7 1");
    dialog = NO_Dag::open();
    EXPECT_EQ(static_cast<TextBox*>(control(*dialog, "SP_LN"))->value(), "12");
    // Deleting the dialog writes the setting again, so it must happen while the settings root
    // still points into the scratch folder.
    delete dialog;
}

TEST_F(NoDagTest, LoadsATableAndKeepsItWhenTheNextOneIsDamaged) {
    const auto good = folder_ / "名单.xls";
    test::writeWorkbook(good, {{std::string("姓名"), std::string("图片")},
                               {std::string("张三"), std::string("a.jpg")},
                               {std::string("李四"), std::string("b.jpg")}});
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // dialog opens the file.
    std::ofstream(folder_ / "坏.xls") << "damaged";
    NO_Dag dialog;
    recorder_.files = {good.string()};
    clickAsUser(control(dialog, "Button_SpeS(2)"));
    ASSERT_TRUE(dialog.table());
    EXPECT_EQ(dialog.table()->recordCount(), 2);
    EXPECT_EQ(static_cast<TextBox*>(control(dialog, "clw(3)"))->value(), "2");
    EXPECT_EQ(static_cast<QLabel*>(control(dialog, "Label3"))->text(), "共导入【2】个记录");
    EXPECT_EQ(dialog.options().pictureFolder, folder_.path().string() + "/");

    recorder_.files = {(folder_ / "坏.xls").string()};
    clickAsUser(control(dialog, "Button_SpeS(2)"));
    // A single message after both loads means that the good workbook was loaded without one.
    ASSERT_EQ(recorder_.said.size(), 1u);
    EXPECT_NE(recorder_.said[0].find("坏.xls"), std::string::npos);
    ASSERT_TRUE(dialog.table());
    EXPECT_EQ(dialog.table()->headers, (std::vector<std::string>{"姓名", "图片"}));
    // The folder must stay that of the table still held, since its picture names are looked up
    // there.
    EXPECT_EQ(dialog.options().pictureFolder, folder_.path().string() + "/");
    EXPECT_EQ(static_cast<ListView*>(control(dialog, "ListView1"))->rowCount(), 2);
}

// Each button searches the whole selection for a shape that suits its role, so the text becomes
// the serial number and the rectangle the container, whichever is active.
TEST_F(NoDagTest, NamesTheShapeThatPassesTheTest) {
    HostApplication application;
    HostDocument document = application.CreateDocument(210, 297);
    HostLayer layer = document.ActiveLayer();
    HostShape text = layer.CreateArtisticText(10, 10, "1", 12);
    HostShape back = layer.CreateRectangle2(0, 0, 50, 30);
    NO_Dag dialog;
    // The rectangle is the active shape, but only the text can be the serial number.
    document.SelectShapes(std::vector<HostShape>{text, back});
    clickAsUser(control(dialog, "jcbutton1"));
    EXPECT_EQ(text.Name(), "@Nob");
    EXPECT_EQ(back.Name(), "");
    document.SelectShapes(std::vector<HostShape>{text, back});
    clickAsUser(control(dialog, "jcbutton2"));
    EXPECT_EQ(back.Name(), "@aP");

    // A picture column wants a bitmap.
    test::writeWorkbook(folder_ / "t.xls", {{std::string("产品图片"), std::string("名")}});
    ASSERT_TRUE(dialog.LoadEXL((folder_ / "t.xls").string()));
    document.SelectShapes(std::vector<HostShape>{text});
    // Columns count from 0. The header merely contains 图片 and is still treated as a picture
    // column, so the text is refused and keeps its name.
    dialog.ListView1_ColumnClick(0);
    EXPECT_EQ(recorder_.said.back(), "选择的对象没有图片或对象群组（如图片对象群组，请先解散群组）");
    EXPECT_EQ(text.Name(), "@Nob");
    document.SelectShapes(std::vector<HostShape>{text});
    dialog.ListView1_ColumnClick(1);
    // A shape has one name and so one role: linking it to this column replaces "@Nob".
    EXPECT_EQ(text.Name(), "@名");

    document.ClearSelection();
    clickAsUser(control(dialog, "jcbutton1"));
    EXPECT_EQ(recorder_.said.back(), "没有选择物件，请选择物件");
    document.Close();
}

}  // namespace
}  // namespace ovelin
