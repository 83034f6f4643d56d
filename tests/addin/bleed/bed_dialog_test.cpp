/*
 * Operates the bleed dialog the way a user would and checks which controls are enabled and what
 * reaches the settings. Controls are looked up by name, then clicked or filled in through helpers.
 * The fixture points the settings at a scratch folder, so a test starts from the defaults, and
 * dialogs opened one after another within a test share what was saved.
 */
#include "addin/bleed/bed_dialog.h"

#include <gtest/gtest.h>

#include "platform/controls/user.h"
#include "platform/settings.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

class BedDagTest : public testing::Test {
protected:
    BedDagTest() { setSettingsRoot(folder_.path()); }
    // Runs before folder_ is destroyed, so the settings never point at a folder that is gone.
    ~BedDagTest() override { setSettingsRoot({}); }

    static QWidget* control(BedDag& dialog, const char* name) {
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // together with the name that was looked up.
        QWidget* found = findControl(name, &dialog);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

private:
    test::ScratchFolder folder_;
};

TEST_F(BedDagTest, OpensWithTheDefaultsAndWhatTheyDisable) {
    BedDag dialog;
    // The whole-to-bitmap switch is on, so everything it makes moot is off; mirror mode disables the factor.
    for (const char* off :
         {"Xu_ty(0)", "Xu_ty(1)", "Off_T(1)", "Off_T(3)", "Off_T(4)", "Bmt_Bty(2)", "Shp_ty(1)", "ChK_ty(0)",
          "ChK_ty(1)", "Label3(0)", "Label1(5)", "Label2", "Off_T(5)", "Label1(4)"})
        EXPECT_FALSE(control(dialog, off)->isEnabled()) << off;
    for (const char* on : {"Off_T(0)", "Off_T(2)", "Off_T(6)", "Label1(2)", "Rd_ty(1)", "ChK_ty(2)"})
        EXPECT_TRUE(control(dialog, on)->isEnabled()) << on;

    clickAsUser(control(dialog, "ChK_ty(2)"));
    for (const char* on : {"Xu_ty(0)", "Off_T(4)", "Shp_ty(2)", "ChK_ty(1)", "Label2"})
        EXPECT_TRUE(control(dialog, on)->isEnabled()) << on;
    // Two switches govern this field: with whole-to-bitmap off it still waits for mirror mode to
    // be left, which the click on Rd_ty(1) does.
    EXPECT_FALSE(control(dialog, "Off_T(5)")->isEnabled());
    clickAsUser(control(dialog, "Rd_ty(1)"));
    EXPECT_TRUE(control(dialog, "Off_T(5)")->isEnabled());
    EXPECT_TRUE(control(dialog, "Label1(4)")->isEnabled());
    clickAsUser(control(dialog, "Rd_ty(0)"));
    EXPECT_FALSE(control(dialog, "Off_T(5)")->isEnabled());
}

TEST_F(BedDagTest, SavesWhatIsShownAndCloseForgetsIt) {
    {
        BedDag dialog;
        clickAsUser(control(dialog, "ChK_ty(2)"));
        // The blanks are there to be trimmed: the stored line below begins with "5", and its
        // fields are themselves separated by blanks.
        setAsUser(control(dialog, "Off_T(0)"), " 5 ");
        setAsUser(control(dialog, "Bmt_Bty(1)"), "1");
        // This button saves; XPButton1(1), used further down, closes without saving.
        clickAsUser(control(dialog, "XPButton1(0)"));
    }
    EXPECT_EQ(readSetting("Bleed"), "5 0.2 True False True False 0.3 10 0.3");
    EXPECT_EQ(readSetting("Bmt_Bleed"), "False True False 450 O");
    EXPECT_EQ(readSetting("Shp_Bleed"), "0 1 0 0.5");
    EXPECT_EQ(readSetting("Bleed_Ty"), "0 0 0");
    {
        // The first dialog is destroyed by now, so the values shown here can only come from the
        // store.
        BedDag dialog;
        EXPECT_EQ(static_cast<TextBox*>(control(dialog, "Off_T(0)"))->value(), "5");
        EXPECT_TRUE(control(dialog, "Off_T(4)")->isEnabled());  // as stored: whole-to-bitmap off
        setAsUser(control(dialog, "Off_T(0)"), "9");
        clickAsUser(control(dialog, "XPButton1(1)"));
    }
    // The typed 9 is absent, and the line is the one the first dialog saved.
    EXPECT_EQ(readSetting("Bleed"), "5 0.2 True False True False 0.3 10 0.3");
}

}  // namespace
}  // namespace ovelin
