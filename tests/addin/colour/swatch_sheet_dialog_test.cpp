/*
 * Works the swatch dialog as a user would, through controls found by name, then reads page one of
 * a fresh document to see which patches came out and how the page was sized. The palette is chosen
 * before the list is touched, because the rows to be checked are that palette's colours.
 */
#include "addin/colour/swatch_sheet_dialog.h"

#include <gtest/gtest.h>

#include "host/host.h"
#include "platform/controls/user.h"

namespace ovelin {
namespace {

TEST(SwatchSheetDialog, TheCheckedColoursOfTheChosenPaletteBecomePatches) {
    HostApplication app;
    HostDocument document = app.CreateDocument(100, 100);
    auto* dialog = new cl_Ipfr;
    dialog->show();
    setAsUser(findControl("Pal_Ls", dialog), QString::fromStdString(app.Palettes().Item(1).Name()));
    setAsUser(findControl("clList_Sl", dialog), "0");
    auto* list = static_cast<ListView*>(findControl("clList", dialog));
    ASSERT_EQ(list->rowCount(), app.Palettes().Item(1).ColorCount());
    // List rows count from 0 and palette colours from 1, so rows 1 and 3 are colours 2 and 4. On
    // the page, Item(1) is then the patch of colour 4.
    list->setChecked(1, true);
    list->setChecked(3, true);
    setAsUser(findControl("SP_LN", dialog), "1");
    auto* status = static_cast<QLabel*>(findControl("Label3", dialog));
    EXPECT_EQ(status->text(), QString("共%1个颜色").arg(list->rowCount()));
    clickAsUser(findControl("Button_SpeS(0)", dialog));
    EXPECT_EQ(status->text(), "共生成1页色块");  // read before the closed dialog goes
    const HostShapes patches = document.Pages().Item(1).Shapes();
    ASSERT_EQ(patches.Count(), 2);
    EXPECT_TRUE(patches.Item(1).Fill().UniformColor().IsSame(app.Palettes().Item(1).Color(4)));
    // One patch of 16 across plus the 14 that both margins take.
    EXPECT_DOUBLE_EQ(document.Pages().Item(1).Width(), 16 + 14);
    EXPECT_EQ(document.UndoName(), "生成阵列色块");
    document.Close();
}

TEST(SwatchSheetDialog, APaletteOfSpotInksGivesPatchesOnTheirOwnPlates) {
    HostApplication app;
    HostDocument document = app.CreateDocument(100, 100);
    auto* dialog = new cl_Ipfr;
    setAsUser(findControl("Pal_Ls", dialog), "常用专色");
    // The checks are left as the dialog set them, and the whole palette comes out.
    clickAsUser(findControl("Button_SpeS(0)", dialog));
    const HostShapes patches = document.Pages().Item(1).Shapes();
    ASSERT_EQ(patches.Count(), app.Palettes().Item("常用专色").ColorCount());
    for (int index = 1; index <= patches.Count(); ++index)
        EXPECT_TRUE(patches.Item(index).Fill().UniformColor().IsSpot());
    document.Close();
}

}  // namespace
}  // namespace ovelin
