/*
 * Drives the host API's progress, batch, view, folder, version and pick calls on the document and
 * layer that the fixture provides. Where a window would act, the tests reach the state behind the
 * API: they set the abort flag, register an observer and read the request a view leaves. That
 * state is shared by the application handles, so an observer added by a test has to be removed
 * again.
 */
#include <filesystem>

#include "fixture.h"

namespace ovelin {
namespace {

using Windows = HostFixture;

TEST_F(Windows, ProgressAndBatchesTolerateUnmatchedEnds) {
    HostStatus status = app.Status();
    status.EndProgress();
    status.BeginProgress("页面 1: 处理中...", true);
    // A value past the scale is held at its end, so 150 reads back as 100.
    status.SetProgress(150);
    EXPECT_EQ(status.Progress(), 100);
    EXPECT_FALSE(status.Aborted());
    drawing::api::ApplicationState::instance()->progress.aborted = true;  // the window's cancel button
    EXPECT_TRUE(status.Aborted());
    status.EndProgress();
    EXPECT_FALSE(status.Aborted());

    HostUtility utility = app.Utility();
    utility.BatchEnd();
    utility.BatchBegin();
    utility.BatchBegin();
    HostShape rect = layer.CreateRectangle(0, 0, 10, 10);
    rect.Move(5, 0);
    EXPECT_DOUBLE_EQ(rect.GetBoundingBox().x, 5);  // geometry stays current
    utility.BatchEnd();
    // Batches nest: after two begins the first end still leaves one open, and the third, unmatched
    // end is ignored.
    EXPECT_TRUE(utility.InBatch());
    utility.BatchEnd();
    utility.BatchEnd();
    EXPECT_FALSE(utility.InBatch());

    document.SetBatchFlag(true);
    document.BatchSaveState();
    document.SetBatchFlag(false);
    // The first restore brings back the saved true. The second finds nothing saved and leaves the
    // flag alone.
    document.BatchRestoreState();
    document.BatchRestoreState();
    EXPECT_TRUE(document.BatchFlag());
}

TEST_F(Windows, ViewsAreStateTheWindowObserves) {
    int seen = 0;
    auto& observers = drawing::api::ApplicationState::instance()->observers;
    observers.push_back([&] { ++seen; });
    EXPECT_EQ(app.Windows().Count(), 1);
    HostView view = document.ActiveWindow().ActiveView();
    view.SetDisplayMode(DisplayMode::Overprint);
    view.SetSimulateOverprints(true);
    view.ZoomToSelection();
    EXPECT_EQ(view.DisplayMode(), DisplayMode::Overprint);
    view.SetDisplayMode(DisplayMode::EnhancedOverprint);
    EXPECT_EQ(view.DisplayMode(), DisplayMode::EnhancedOverprint);
    EXPECT_THROW(view.SetDisplayMode(static_cast<DisplayMode>(3)), HostError);
    EXPECT_TRUE(view.SimulateOverprints());
    EXPECT_EQ(drawing::api::Access::documentOf(document)->view.request,
              drawing::api::ViewState::Request::ZoomSelection);
    EXPECT_GE(seen, 3);
    // The observer holds `seen` by reference, so it must go before this local does.
    observers.clear();
    document.Close();
    EXPECT_EQ(app.Windows().Count(), 0);
    EXPECT_TRUE(app.ActiveDocument().IsNull());
    // The layer handle outlives its document; using it afterwards is an error, not a crash.
    EXPECT_THROW(layer.CreateRectangle(0, 0, 1, 1), HostError);
}

TEST_F(Windows, FoldersAndVersion) {
    HostUtility utility = app.Utility();
    const std::string temp = utility.TempFolder();
    EXPECT_EQ(temp.back(), '/');
    const std::string folder = temp + "model-test/inner";
    EXPECT_TRUE(utility.CreateFolder(folder));
    EXPECT_TRUE(utility.RemoveFolder(temp + "model-test"));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(app.VersionMajor(), 17);
    app.SetVersionMajor(12);
    // A newly made handle sees the version set through the other one.
    EXPECT_EQ(HostApplication().VersionMajor(), 12);
    EXPECT_GT(app.Palettes().Item(1).ColorCount(), 10);
}

}  // namespace
}  // namespace ovelin

#include "platform/prompts.h"
#include "support/recording_prompter.h"

namespace ovelin {
namespace {

TEST_F(Windows, PicksComeInTheDocumentsUnitAndOrigin) {
    std::optional<HostPick> picked;
    std::string file;
    {
        test::RecordingPrompter answers;
        answers.picked = Pick{35.4, 50.8};
        answers.files = {"/a/b.pdf"};
        document.SetUnit(Unit::Inch);
        // The origin lies 10 mm in, given in inches: (35.4 - 10) / 25.4 = 1 across and 50.8 / 25.4
        // = 2 up.
        document.SetOriginX(10 / 25.4);
        picked = document.WaitUserClick();
        file = app.Utility().BrowseFile("PDF 文件|*.pdf");
    }
    ASSERT_TRUE(picked);
    EXPECT_DOUBLE_EQ(picked->x, 1);
    EXPECT_DOUBLE_EQ(picked->y, 2);
    EXPECT_EQ(file, "/a/b.pdf");
    EXPECT_FALSE(document.WaitUserArea());  // the default prompter cancels
}

}  // namespace
}  // namespace ovelin
