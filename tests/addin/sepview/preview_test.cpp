/*
 * Drives the separation preview as a person would, through commands, buttons and its list, and
 * checks what that does to documents, view and undo history. The open preview sets black to
 * overprint and lays an overlay over the page, whose shapes cover the hidden plates; a watcher on
 * a timer switches it off when another document becomes active. Rows and icons share one
 * numbering: row 0 is the CMYK row, rows 1 to 4 are cyan, magenta, yellow and black. Ticks are
 * made by calling the timer's method directly, so no test waits for one.
 */
#include "addin/sepview/sepform_dialog.h"

#include <gtest/gtest.h>

#include <QDialog>

#include "addin/entry/commands.h"
#include "addin/sepview/watcher_widget.h"
#include "addin/shared/shell.h"
#include "host/host.h"
#include "platform/controls/controls.h"
#include "platform/controls/user.h"
#include "platform/settings.h"
#include "support/recording_prompter.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

class Preview : public testing::Test {
protected:
    void SetUp() override {
        // Set before a preview opens, so the position stored on closing goes to the scratch
        // folder.
        setSettingsRoot(settings.path());
        first = app.CreateDocument(100, 100);
        cyan = rect(first, app.CreateCMYKColor(100, 0, 0, 0), 10);
        black = rect(first, app.CreateCMYKColor(0, 0, 0, 100), 30);
        black.SetName("字");
        second = app.CreateDocument(100, 100);
        otherBlack = rect(second, app.CreateCMYKColor(0, 0, 0, 100), 10);
        // The preview works on the active document, and the tests expect that to be this one.
        first.Activate();
    }
    void TearDown() override {
        // The form and the watcher go while the documents they work on are still open. The
        // settings root is put back last, since closing the preview stores its position.
        cSepForm::unload();
        HForm::stop();
        while (app.Documents().Count() > 0) app.Documents().Item(1).Close();
        setSettingsRoot({});
    }
    HostShape rect(HostDocument document, const HostColor& fill, double x) {
        HostShape shape = document.ActiveLayer().CreateRectangle2(x, 10, 30, 30);
        shape.Fill().ApplyUniformFill(fill);
        shape.Outline().SetNoOutline();
        return shape;
    }
    // There is one preview at a time, and instance() is null once it is closed, so a test must not
    // use the pointer returned here after closing it.
    cSepForm* openPreview() {
        EXPECT_TRUE(runCommand("ShowSeparationPreview"));
        return cSepForm::instance();
    }

    test::ScratchFolder settings;
    HostApplication app;
    HostDocument first, second;
    HostShape cyan, black, otherBlack;
};

TEST_F(Preview, HidesAPlateAndLeavesEveryDocumentAsItWasWhenClosed) {
    HostView view = first.ActiveWindow().ActiveView();
    cSepForm* preview = openPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(shellFlags().separationPreviewOpen);
    EXPECT_TRUE(view.SimulateOverprints());
    EXPECT_TRUE(black.OverprintFill()) << "black overprints while the preview is open";
    // Show/hide icon, swatch and the plate's name, each in a column of its own.
    auto* plates = static_cast<ListView*>(findControl("cSepForm.col_List"));
    // The counts in the last header stay at 0 although four process plates are listed.
    const QStringList headers{"显隐", "标色", "文档颜色 ( 0个)/0"};
    for (int column = 0; column < int(headers.size()); ++column)
        EXPECT_EQ(plates->headerItem()->text(column), headers[column]);
    EXPECT_EQ(plates->cell(1, 2), "青色");
    // Setting the list to a plate's name acts as a click on its row, and the plate shown until now
    // becomes hidden.
    setAsUser(plates, "青色");
    EXPECT_EQ(preview->icon(1), PlateIcon::Hidden);
    const HostLayer overlay = overlayLayer(first);
    ASSERT_FALSE(overlay.IsNull());
    // The overlay has a shape for each of these plates, named by a prefix and the plate's name. A
    // uniform fill covers a hidden plate; no fill lets the plate show.
    EXPECT_FALSE(overlay.FindShape("Malvor_青色").Fill().UniformColor().IsNull());
    EXPECT_EQ(overlay.FindShape("Malvor_青色").Fill().Type(), FillType::Uniform);

    // The person goes to the other document and refreshes there: both are scanned.
    second.Activate();
    clickAsUser(findControl("cSepForm.XPBt"));
    EXPECT_TRUE(otherBlack.OverprintFill());
    first.Activate();

    // Closed while the first document is active, the preview must still clean the second one,
    // which it only reached through the refresh.
    clickAsUser(findControl("cSepForm.From_bt1"));
    EXPECT_EQ(cSepForm::instance(), nullptr);
    EXPECT_FALSE(shellFlags().separationPreviewOpen);
    for (HostDocument document : {first, second}) EXPECT_TRUE(overlayLayer(document).IsNull());
    EXPECT_FALSE(black.OverprintFill());
    EXPECT_FALSE(otherBlack.OverprintFill());
    EXPECT_EQ(black.Name(), "字");
    // Opening had switched the simulation on, so the view has to be put back along with the
    // shapes.
    EXPECT_FALSE(view.SimulateOverprints());
    EXPECT_EQ(view.DisplayMode(), DisplayMode::Normal);
    EXPECT_TRUE(readSetting("cSepF_Pos").has_value());
}

TEST_F(Preview, TheWatcherSuspendsItForAnotherDocumentButNotDuringACommand) {
    cSepForm* preview = openPreview();
    HForm* watcher = HForm::instance();
    ASSERT_NE(watcher, nullptr);
    // 500 after opening; once the preview has been switched on again, further down, it is 1000.
    EXPECT_EQ(watcher->interval(), 500);
    second.Activate();
    second.BeginCommandGroup("命令");
    // The active document already differs from the preview's, so the open command group is all
    // that keeps this tick from switching it off.
    watcher->Timer1_Timer();
    EXPECT_TRUE(preview->switchedOn()) << "no tick into a running command";
    second.EndCommandGroup();
    // The same tick with the group closed now suspends the preview, and a plate that was shown
    // turns Idle.
    watcher->Timer1_Timer();
    EXPECT_FALSE(preview->switchedOn());
    EXPECT_EQ(preview->icon(1), PlateIcon::Idle);

    // Switched on again for this document: a fresh list and overlay of its own.
    setAsUser(findControl("cSepForm.Ovc_Ch"), "1");
    EXPECT_TRUE(preview->switchedOn());
    // The preview is now tied to the second document, which it knows by its file name.
    EXPECT_EQ(preview->documentKey(), second.FileName());
    EXPECT_FALSE(overlayLayer(second).IsNull());
    EXPECT_EQ(watcher->interval(), 1000);
    // Another command switches it off before rebuilding pages: no overlay is left.
    runCommand("SeparationOverprintOff");
    EXPECT_FALSE(preview->switchedOn());
    EXPECT_TRUE(overlayLayer(second).IsNull());
}

TEST_F(Preview, CollapsingSuspendsAndExpandingRebuildsWithThePlatesStillHidden) {
    cSepForm* preview = openPreview();
    setAsUser(findControl("cSepForm.col_List"), "黑色");
    EXPECT_EQ(overlayLayer(first).FindShape(kPageBorder).Outline().Type(), OutlineType::Solid)
        << "a hidden black plate shows the page's edge";
    // One button collapses and expands. Collapsing removes the overlay but the form remembers the
    // hidden plates, so row 4 stays Hidden while a shown row turns Idle.
    clickAsUser(findControl("cSepForm.From_bt"));
    EXPECT_TRUE(preview->collapsed());
    EXPECT_FALSE(preview->switchedOn());
    EXPECT_TRUE(overlayLayer(first).IsNull());
    EXPECT_EQ(preview->icon(1), PlateIcon::Idle);
    EXPECT_EQ(preview->icon(4), PlateIcon::Hidden);
    clickAsUser(findControl("cSepForm.From_bt"));
    EXPECT_TRUE(preview->switchedOn());
    // Looked up afresh, since collapsing removed the earlier layer.
    const HostLayer overlay = overlayLayer(first);
    ASSERT_FALSE(overlay.IsNull());
    EXPECT_EQ(overlay.FindShape("Malvor_黑色").Fill().Type(), FillType::Uniform);
    EXPECT_EQ(overlay.FindShape("Malvor_青色").Fill().Type(), FillType::None);
    // With a process plate hidden the CMYK row shows all four; clicked again, it hides them.
    EXPECT_EQ(preview->icon(0), PlateIcon::Hidden);
    // Only black is hidden at this point, which is enough for row 0 to read Hidden. The first
    // click therefore shows all four plates, and the second, starting from all shown, hides all
    // four.
    setAsUser(findControl("cSepForm.col_List"), "CMYK");
    for (int row = 0; row <= 4; ++row) EXPECT_EQ(preview->icon(row), PlateIcon::Shown) << row;
    // This reads the overlay handle taken before the click, so a click has to change the shapes of
    // that layer and not put another layer in its place.
    EXPECT_EQ(overlay.FindShape("Malvor_黑色").Fill().Type(), FillType::None);
    EXPECT_EQ(overlay.FindShape(kPageBorder).Outline().Type(), OutlineType::None);
    setAsUser(findControl("cSepForm.col_List"), "CMYK");
    for (int row = 0; row <= 4; ++row) EXPECT_EQ(preview->icon(row), PlateIcon::Hidden) << row;
    EXPECT_EQ(overlay.FindShape("Malvor_品红").Fill().Type(), FillType::Uniform);
}

TEST_F(Preview, ARefreshShowsEveryPlateAgainAndTheWindowFitsItsPlates) {
    cSepForm* preview = openPreview();
    auto* list = static_cast<ListView*>(findControl("cSepForm.col_List"));
    setAsUser(list, "黑色");
    ASSERT_EQ(preview->icon(4), PlateIcon::Hidden);
    ASSERT_EQ(preview->icon(0), PlateIcon::Hidden);
    // A refresh forgets which plates were hidden, unlike collapsing and expanding, which keep
    // them.
    clickAsUser(findControl("cSepForm.XPBt"));
    for (int row = 0; row <= 4; ++row) EXPECT_EQ(preview->icon(row), PlateIcon::Shown) << row;
    const HostLayer overlay = overlayLayer(first);
    ASSERT_FALSE(overlay.IsNull());
    EXPECT_EQ(overlay.FindShape("Malvor_黑色").Fill().Type(), FillType::None);
    EXPECT_EQ(overlay.FindShape(kPageBorder).Outline().Type(), OutlineType::None);

    // 22 pixels a plate and 117 besides, grown only as far as the font's rows need to show every plate:
    // no more than a row's height is left empty under them.
    const int plates = int(preview->plates().size());
    // For four plates the least height is 22 * 4 + 117 = 205.
    EXPECT_GE(preview->height(), 22 * plates + 117);
    // The rows' rectangles can be trusted only after the window has been laid out, so it is shown
    // and its events are run before measuring.
    preview->show();
    QCoreApplication::processEvents();
    // Runs up to and including the number of plates, because the CMYK row at 0 comes on top of
    // them.
    for (int row = 0; row <= plates; ++row)
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->topLevelItem(row))))
            << "row " << row << " in sight";
    const int below = list->viewport()->height() - list->visualItemRect(list->topLevelItem(plates)).bottom();
    EXPECT_LT(below, list->sizeHintForRow(0) + 4);
}

TEST_F(Preview, LeavesNoStepSoUndoTakesBackThePersonsOwnEdits) {
    // The first of two edits, made before opening: x goes from 10 to 11. The second, made while
    // the preview is open, takes the black square's y from 10 to 12. The refresh, hiding,
    // collapsing and closing around them must add no step.
    cyan.Move(1, 0);
    cSepForm* preview = openPreview();
    ASSERT_TRUE(black.OverprintFill());
    auto* list = static_cast<ListView*>(findControl("cSepForm.col_List"));
    setAsUser(list, "青色");
    black.Move(0, 2);  // the person works while the preview is open
    clickAsUser(findControl("cSepForm.XPBt"));
    setAsUser(list, "黑色");
    clickAsUser(findControl("cSepForm.From_bt"));  // collapsed and expanded again
    clickAsUser(findControl("cSepForm.From_bt"));
    clickAsUser(findControl("cSepForm.From_bt1"));
    ASSERT_EQ(cSepForm::instance(), nullptr);
    (void)preview;

    // Each undo takes back one of the person's edits, and none brings back the overlay or the overprint.
    const auto untouched = [&] {
        EXPECT_TRUE(overlayLayer(first).IsNull());
        EXPECT_FALSE(black.OverprintFill());
        EXPECT_EQ(black.Name(), "字");
    };
    // The later edit goes first, so y returns from 12 to 10 and the next undo brings x from 11 to
    // 10. A step left by the preview would be taken back here instead and y would stay at 12.
    first.Undo();
    EXPECT_NEAR(black.GetBoundingBox().y, 10, 1e-9);
    untouched();
    first.Undo();
    EXPECT_NEAR(cyan.GetBoundingBox().x, 10, 1e-9);
    untouched();
    first.Redo();
    first.Redo();
    EXPECT_NEAR(black.GetBoundingBox().y, 12, 1e-9);
    untouched();
}

TEST_F(Preview, DetachedItStandsFreeSizedToItsPlates) {
    cSepForm* preview = openPreview();
    preview->Image2_DblClick();
    EXPECT_TRUE(preview->detached());
    EXPECT_TRUE(preview->isWindow());
    ASSERT_EQ(preview->plates().size(), 4u);
    // Four plates give (6 * 345 + 1095) / 15 = 3165 / 15 = 211, and each further plate adds 345 /
    // 15 = 23.
    EXPECT_EQ(preview->height(), ((4 + 2) * 345 + 1095) / 15);
    EXPECT_EQ(preview->pos(), QPoint(40, 100));
    EXPECT_TRUE(preview->isVisible());
}

TEST_F(Preview, TheOnlySelectedSwitchLeavesNoStepAndTheMessagesNameThePlatesAndProjects) {
    cSepForm* preview = openPreview();
    // Collects the messages in place of the person reading them. The tests look at the latest one,
    // so each is read right after the action that causes it.
    test::RecordingPrompter told;
    const std::string before = first.UndoName();
    setAsUser(findControl("cSepForm.selCh"), "1");  // nothing selected: refused, and no step
    EXPECT_EQ(told.said.back(), "请选择对象！");
    EXPECT_EQ(first.UndoName(), before);
    black.Select();
    setAsUser(findControl("cSepForm.selCh"), "1");
    EXPECT_EQ(first.UndoName(), before);
    // The two squares together would be 50 wide, from 10 to 60, while the black one alone is 30.
    const Box covered = overlayLayer(first).FindShape("Malvor_黑色").GetBoundingBox();
    EXPECT_NEAR(covered.width, black.GetBoundingBox().width, 1e-6);  // the selection alone

    preview->ShowPlateNames();
    // The message uses the English ink names, not those of the list, with a carriage return before
    // each.
    EXPECT_EQ(told.said.back(), "\rCyan\rMagenta\rYellow\rBlack");
    EXPECT_EQ(first.PrintSettings().PrintRange(), PrintRange::Selection);
    EXPECT_TRUE(first.PrintSettings().Separations().Enabled());

    std::string projects;
    // The collection counts from 1, so Count itself is included. Each name gets a carriage return
    // before it, as in the button's message.
    for (int i = 1; i <= app.MacroProjects().Count(); ++i)
        projects += "\r" + app.MacroProjects().Item(i).Name();
    clickAsUser(findControl("cSepForm.Command1"));
    EXPECT_EQ(told.said.back(), projects);

    // A free preview goes back to its docked size.
    preview->Image2_DblClick();
    clickAsUser(findControl("cSepForm.Command3"));
    EXPECT_FALSE(preview->detached());
    // 257 by 383, since whole-number division drops the remainder of 5750 / 15.
    EXPECT_EQ(preview->size(), QSize(3855 / 15, 5750 / 15));
}

// The two titles share their first characters, so this also shows that a window is not closed for
// merely beginning like the recorder's.
TEST_F(Preview, TheWatcherClosesTheHostsRecorderDialogsWhileThePreviewIsOn) {
    openPreview();
    QDialog recorder;
    recorder.setWindowTitle("保存宏");
    recorder.show();
    QDialog other;
    other.setWindowTitle("保存");
    other.show();
    HForm::instance()->Timer1_Timer();
    EXPECT_FALSE(recorder.isVisible());
    EXPECT_TRUE(other.isVisible());
    // Held by reference, so the count after the second tick reads the list as that tick left it. A
    // scan that only appended would give 2 there.
    const auto& titles = HForm::instance()->windowTitles();
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "保存"), 1) << "each scan lists anew";
    HForm::instance()->Timer1_Timer();
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "保存"), 1);
}

}  // namespace
}  // namespace ovelin
