/*
 * Works the imposition note dialog through its named controls as a user would and reads the
 * results back as text. One test follows how a choice in one control presets others; the second
 * presses the button that writes the note into the document.
 */
#include "addin/vardata/sp_notes_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/host.h"
#include "platform/controls/user.h"

namespace ovelin {
namespace {

// The name must belong to a line edit or a button; a button reads as "1" when checked and "0"
// otherwise.
QString textOf(QWidget* root, const char* name) {
    QWidget* control = findControl(name, root);
    if (auto* box = qobject_cast<QLineEdit*>(control)) return box->text();
    return qobject_cast<QAbstractButton*>(control)->isChecked() ? "1" : "0";
}

TEST(SpNotesDag, PresetsFollowTheListsAndTheHandle) {
    SpNotes_Dag dialog;
    // The rows share one dialog, so their order matters: 咬粘口 gives 2.5 because the 上下半平 row left
    // 2.5 in Tx(2), and that row also clears the SP(4) set just before it.
    const struct {
        const char* control;
        const char* value;
        std::vector<std::pair<const char*, const char*>> after;
    } steps[] = {
        {"Combo1", "双插", {{"SP(6)", "0"}, {"SP(7)", "1"}, {"SP(8)", "1"}}},
        {"SP(4)", "1", {{"Tx(3)", "5"}}},
        {"Combo1",
         "上下半平",
         {{"SP(3)", "0"},
          {"SP(4)", "0"},
          {"SP(6)", "0"},
          {"SP(7)", "0"},
          {"SP(8)", "1"},
          {"Tx(2)", "2.5"},
          {"Tx(3)", "5"}}},
        {"Combo2", "咬侧面", {{"Tx(5)", "1.5"}}},
        {"Combo2", "咬粘口", {{"Tx(5)", "2.5"}}},
        {"Combo2", "咬脚", {{"Tx(5)", "1"}}},
        {"Combo1", "上插下平", {{"SP(6)", "1"}, {"SP(7)", "1"}, {"SP(8)", "1"}}},
        {"SP(4)", "1", {{"Tx(3)", "5"}}},
        {"SP(4)", "0", {{"Tx(3)", "3"}}},
    };
    for (const auto& step : steps) {
        setAsUser(findControl(step.control, &dialog), step.value);
        for (const auto& [name, value] : step.after)
            EXPECT_EQ(textOf(&dialog, name).toStdString(), value)
                << step.control << " " << step.value << " " << name;
    }
    // Leaving the glue-flap box copies it into the gripper only with the glue-flap gripper.
    setAsUser(findControl("Tx(2)", &dialog), "3");
    // Combo2 still stands at 咬脚 from the loop, so Tx(5) keeps its 1.
    dialog.Tx_LostFocus(2);
    EXPECT_EQ(textOf(&dialog, "Tx(5)"), "1");
    setAsUser(findControl("Combo2", &dialog), "咬粘口");
    setAsUser(findControl("Tx(2)", &dialog), "4");
    dialog.Tx_LostFocus(2);
    EXPECT_EQ(textOf(&dialog, "Tx(5)"), "4");
    EXPECT_EQ(dialog.options().glue, "4");
    EXPECT_EQ(dialog.options().boxStyle, "上插下平");
}

TEST(SpNotesDag, TheNoteButtonWritesInMillimetresAndCloses) {
    HostApplication application;
    HostDocument document = application.CreateDocument(210, 297);
    // Starting in inches shows that the button switches the document to millimetres and leaves it
    // so.
    document.SetUnit(Unit::Inch);
    SpNotes_Dag dialog;
    dialog.show();
    clickAsUser(findControl("jcbutton1(1)", &dialog));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(document.Unit(), Unit::Millimetre);
    EXPECT_EQ(document.UndoName(), "拼版标注");
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 3);
}

}  // namespace
}  // namespace ovelin
