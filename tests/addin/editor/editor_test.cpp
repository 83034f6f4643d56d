/*
 * Follows a bitmap out to an external picture editor and back. Starting an exchange writes the
 * exchange file, remembers the selected bitmaps and runs the editor; a later file time counts as a
 * save, and an update then puts the saved picture in place of those bitmaps. The state lies in
 * editorExchange() and the kept editor path, which the palette buttons, the watcher's timer and
 * the direct calls share. One test runs a real script as the editor; the others mostly use a
 * program that does nothing and write the file themselves.
 */
#include "addin/editor/editor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <fstream>
#include <functional>

#include "addin/editor/editor_panel.h"
#include "addin/entry/commands.h"
#include "addin/sepview/watcher_widget.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "support/ui/palette_fixture.h"

namespace ovelin {
namespace {
namespace fs = std::filesystem;

/// The test opens the palette; the exchange with the editor ends with the test.
class ExternalEditor : public test::PaletteTest {
protected:
    ExternalEditor() : PaletteTest({.width = 200, .height = 150, .palette = false}) {}
    // The palette and the watcher go first, so that no timer tick meets an exchange that is being
    // taken down. The exchange is shared by the whole program, so it is emptied here; otherwise
    // the next test would begin with this one's bitmaps.
    void TearDown() override {
        CD_Form::unload();
        HForm::stop();
        finishExternalEdit();
        editorExchange() = {};
        PaletteTest::TearDown();
    }

    /// An RGB bitmap of 20 by 10 mm with its lower-left corner at (x, y).
    HostShape bitmap(HostDocument in, double x, double y) {
        HostShape box = in.ActiveLayer().CreateRectangle2(x, y, 20, 10);
        box.Fill().ApplyUniformFill(application.CreateRGBColor(200, 30, 30));
        // An outline would add its own width to the bitmap, and the tests count on 20 by 10.
        box.Outline().SetNoOutline();
        return box.ConvertToBitmap({.mode = ImageMode::RGB, .resolution = 100});
    }

    /// What the editor saves: a CMYK picture a little wider and much taller than the bitmap.
    fs::path editedPicture() {
        // The picture is drawn in a document of its own, so the drawing under test gains no shape
        // and no undo step. That makes the other document active, hence the Activate() after it is
        // closed.
        HostDocument other = application.CreateDocument(100, 100);
        // The two sizes take different paths on the way back: 20.3 is within half a unit of the
        // old 20 and snaps to it, while 14 against the old 10 is kept.
        HostShape box = other.ActiveLayer().CreateRectangle2(10, 10, 20.3, 14);
        box.Fill().ApplyUniformFill(application.CreateCMYKColor(100, 0, 0, 0));
        box.Outline().SetNoOutline();
        box.Select();
        HostExportOptions options;
        options.ColorMode = ImageMode::CMYK;
        options.ResolutionX = options.ResolutionY = 100;
        const fs::path file = scratch / "edited.psd";
        other.ExportWithOptions(file.string(), FileFormat::Psd, ExportRange::Selection, options);
        other.Close();
        document.Activate();
        return file;
    }

    /// An editor program: it notes its arguments, then saves the edited picture over the file it was
    /// given, as an editor does, with a later time.
    fs::path editorProgram() {
        // Blanks, both kinds of quotes and Chinese characters in the path show that the program is
        // started by its exact path, without being split or unquoted on the way.
        const fs::path folder = scratch / "编辑 程序 'q' \"x\"";
        fs::create_directories(folder);
        const fs::path program = folder / "修图";
        // Whole seconds, as touch reads them after the @. The five extra seconds keep the saved
        // file later than the one written at the start, even where file times are coarse.
        const auto later = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count() +
                           5;
        // The script notes how many arguments it got as well as the first, so a path split at a
        // blank would show. It copies to a side file and renames that over the original, so the
        // watcher can't read a half-written picture.
        std::ofstream(program) << "#!/bin/sh\n"
                               << "printf '%s\\n' \"$#\" \"$1\" > '" << (scratch / "arguments").string()
                               << "'\n"
                               << "cp '" << editedPicture().string()
                               << "' \"$1.part\" && mv \"$1.part\" \"$1\"\n"
                               << "touch -d @" << later << " \"$1\"\n";
        fs::permissions(program, fs::perms::owner_all);
        return program;
    }

    /// Lets the timers run until the exchange no longer waits.
    void waitForTheEditor() {
        // Timers fire only while events are processed, so sleeping alone would never let the
        // watcher look. The 1000 rounds of 10 ms give up after some ten seconds, and the caller's
        // assertion then fails instead of the test hanging.
        for (int i = 0; i < 1000 && editorExchange().watching; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    }

    /// Pretends the editor saved the picture: the file changes and its time moves on.
    void saveAsTheEditor(int secondsLater = 3) {
        const fs::path file = exchangeFile();
        fs::copy_file(editedPicture(), file, fs::copy_options::overwrite_existing);
        // Set after the copy, which would otherwise leave the present time, perhaps too close to
        // that of the file written at the start. A second save within one test needs a larger
        // number than the first.
        fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(secondsLater));
    }

    test::ScratchFolder scratch;
};

TEST_F(ExternalEditor, TheEditorsSaveReplacesEverySelectedBitmapFromTheRealButtons) {
    std::vector<HostShape> old = {bitmap(document, 10, 10), bitmap(document, 60, 40),
                                  bitmap(document, 120, 90)};
    old[1].SetName("照片 2");
    HostShape cover = document.ActiveLayer().CreateRectangle2(115, 85, 5, 5);  // in front of the third
    HostShape frame = document.ActiveLayer().CreateRectangle2(0, 0, 5, 5);
    // Centres are noted rather than corners: the new picture is taller, so its corners move while
    // its centre has to stay.
    std::vector<Point> centres;
    std::vector<int> orders;
    for (const HostShape& shape : old) centres.push_back({shape.CenterX(), shape.CenterY()});
    // Orders count from the front. The frame was made last and is 1, the cover is 2, so the third
    // bitmap starts at 3 and its replacement must come back behind the cover.
    for (const HostShape& shape : old) orders.push_back(shape.ZOrder());
    prompts.files = {editorProgram().string()};
    document.ClearSelection();
    // The frame stands among the bitmaps but not first; a selection that begins with a rectangle
    // is refused.
    document.SelectShapes(std::vector<HostShape>{old[0], frame, old[1], old[2]});
    ASSERT_NE(CD_Form::load(), nullptr);

    clickAsUser(findControl("Button_PS(0)"));
    EXPECT_EQ(prompts.fileTitles, std::vector<std::string>{"选择PhotoShop路径..."})
        << "no editor was kept yet";
    EXPECT_EQ(readSetting(kEditorSetting), prompts.files[0]);
    EXPECT_FALSE(findControl("Button_PS(0)")->isEnabled());
    EXPECT_TRUE(findControl("Button_PS(3)")->isEnabled());
    ASSERT_NE(HForm::instance(), nullptr);
    EXPECT_EQ(HForm::instance()->interval(), 500);
    // Taken after the start, so that the undo further down can show that the update was a single
    // step on top of this one.
    const std::string lastStep = document.UndoName();

    waitForTheEditor();
    ASSERT_FALSE(editorExchange().watching) << "the watcher read the saved picture back";
    EXPECT_EQ(readFile(scratch / "arguments"), "1\n" + exchangeFile().string() + "\n");
    EXPECT_TRUE(prompts.said.empty());
    // After an update the exchange holds the new copies instead of the originals, which is what
    // lets a later save replace them in turn.
    const std::vector<HostShape> copies = editorExchange().bitmaps;
    ASSERT_EQ(copies.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(old[i].Exists());
        EXPECT_EQ(copies[i].Type(), ShapeType::Bitmap);
        EXPECT_EQ(copies[i].Bitmap().Mode(), ImageMode::CMYK) << "the edited picture";
        EXPECT_DOUBLE_EQ(copies[i].Width(), 20) << "within half a unit: the old width";
        // At 100 dots per inch a pixel is 0.254 mm, so 14 mm can't be met exactly; the tolerance
        // allows for one pixel.
        EXPECT_NEAR(copies[i].Height(), 14, 0.3) << "the editor's own height";
        EXPECT_NEAR(copies[i].CenterX(), centres[i].x, 1e-6);
        EXPECT_NEAR(copies[i].CenterY(), centres[i].y, 1e-6);
        EXPECT_EQ(copies[i].ZOrder(), orders[i]);
        EXPECT_EQ(copies[i].Name(), i == 1 ? "照片 2" : "");
    }
    EXPECT_TRUE(frame.Exists()) << "a shape that is no bitmap stays as it was";
    EXPECT_EQ(cover.ZOrder(), 2);
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 5);
    EXPECT_TRUE(findControl("Button_PS(0)")->isEnabled());
    EXPECT_EQ(HForm::instance(), nullptr) << "with no palette shown, the watcher goes once done";

    // The same file again changes nothing.
    clickAsUser(findControl("Button_PS(3)"));
    EXPECT_EQ(document.UndoName(), "更新图片");
    for (const HostShape& shape : copies) EXPECT_TRUE(shape.Exists());
    const fs::path saved = scratch / "作业 1.ovl";
    document.SaveAs(saved.string());
    document.PublishToPdf((scratch / "作业 1.pdf").string());
    EXPECT_GT(fs::file_size(scratch / "作业 1.pdf"), 0u);

    // One step takes it all back.
    document.Undo();
    EXPECT_EQ(document.UndoName(), lastStep);
    for (const HostShape& shape : old) EXPECT_TRUE(shape.Exists());
    for (const HostShape& shape : copies) EXPECT_FALSE(shape.Exists());

    // The file was saved before the undo, so it still has the edited pictures although the open
    // document has gone back.
    HostDocument reopened = application.OpenDocument(saved.string());
    int bitmaps = 0;
    for (const HostShape& shape : reopened.ActivePage().Shapes().All().Items())
        if (shape.Type() == ShapeType::Bitmap) {
            ++bitmaps;
            EXPECT_EQ(shape.Bitmap().Mode(), ImageMode::CMYK);
            EXPECT_NEAR(shape.Height(), 14, 0.3);
        }
    EXPECT_EQ(bitmaps, 3);
}

TEST_F(ExternalEditor, ARefusedSelectionIsNeitherWrittenNorKept) {
    HostShape first = bitmap(document, 10, 10), second = bitmap(document, 60, 10);
    HostShape box = document.ActiveLayer().CreateRectangle2(100, 10, 10, 10);
    // An editor is kept and can be started, so each refusal comes from the selection and not from
    // a missing program.
    writeSetting(kEditorSetting, "/bin/true");
    struct Case {
        const char* what;
        std::vector<HostShape> selected;
        bool several;
        std::string refusal;
    };
    // An empty selection is turned down without a message, so its refusal text is empty and only
    // started tells that nothing happened. The last row has a bitmap too, but the rectangle comes
    // first.
    const Case cases[] = {
        {"nothing selected", {}, true, ""},
        {"two without 多个相同", {first, second}, false, "请选择单个位图！"},
        {"a rectangle first", {box, first}, true, "只能选择位图！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document.ClearSelection();
        document.SelectShapes(c.selected);
        const EditStart start = startExternalEdit(document, c.several);
        EXPECT_EQ(start.refusal, c.refusal);
        EXPECT_FALSE(start.started);
        EXPECT_FALSE(fs::exists(exchangeFile()));
        EXPECT_TRUE(editorExchange().bitmaps.empty());
        EXPECT_FALSE(editorExchange().watching);
    }
}

TEST_F(ExternalEditor, ACancelledEditorDialogStartsNothingAndAMissingEditorIsAskedFor) {
    HostShape picture = bitmap(document, 10, 10);
    // The kept path names no file, and prompts.files is still empty, so the dialog that follows
    // counts as cancelled. The kept setting must survive that.
    writeSetting(kEditorSetting, (scratch / "gone").string());
    picture.Select();
    const EditStart start = startExternalEdit(document, false);
    EXPECT_EQ(prompts.fileTitles.size(), 1u) << "a kept editor that is gone is asked for again";
    EXPECT_FALSE(start.started);
    EXPECT_TRUE(fs::exists(exchangeFile())) << "the file stays written";
    EXPECT_FALSE(editorExchange().watching);
    EXPECT_EQ(readSetting(kEditorSetting), (scratch / "gone").string());

    // No editor to start is said so, and nothing is watched.
    prompts.files = {(scratch / "gone").string()};
    // The path now names a file, so the check for a missing editor passes. A file written this way
    // has no execute permission, and the failure comes from starting it.
    std::ofstream(prompts.files[0]) << "not a program";
    picture.Select();
    const EditStart failed = startExternalEdit(document, false);
    EXPECT_FALSE(failed.started);
    EXPECT_NE(failed.failure.find("无法启动"), std::string::npos);
    EXPECT_FALSE(editorExchange().watching);
}

TEST_F(ExternalEditor, ThePictureGoesBackToItsOwnDocumentOnlyWhileItsBitmapsAreThere) {
    writeSetting(kEditorSetting, "/bin/true");
    struct Case {
        const char* what;
        std::function<void(HostShape)> meanwhile;
        bool save;
        int replaced;
        bool stillWatching;
    };
    // Declared outside the rows because the second one fills it through a reference and the checks
    // at the end of the loop read it.
    HostDocument other;
    const Case cases[] = {
        {"the file unchanged", [](HostShape) {}, false, 0, true},
        {"another document active", [&](HostShape) { other = application.CreateDocument(50, 50); }, true, 1,
         false},
        {"the bitmap deleted", [](HostShape shape) { shape.Delete(); }, true, 0, false},
        {"its document closed", [](HostShape shape) { shape.Document().Close(); }, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostDocument own = application.CreateDocument(100, 100);
        HostShape picture = bitmap(own, 10, 10);
        picture.Select();
        ASSERT_TRUE(startExternalEdit(own, false).started);
        c.meanwhile(picture);
        // saveAsTheEditor() ends by activating the fixture's document, so own is not the active
        // one when the update runs. The picture has to find its way by its bitmap, not by the
        // active document.
        if (c.save) saveAsTheEditor();
        // A changed file is not enough: with the bitmap deleted or its document closed this is
        // false, although the file was saved.
        EXPECT_EQ(editedFileSaved(), c.replaced > 0);
        const EditUpdate update = updateEditedBitmaps(true);
        EXPECT_EQ(update.replaced, c.replaced);
        EXPECT_TRUE(update.error.empty()) << update.error;
        EXPECT_EQ(editorExchange().watching, c.stillWatching);
        if (c.replaced) {
            EXPECT_EQ(editorExchange().bitmaps.front().Document(), own);
            EXPECT_EQ(own.ActivePage().Shapes().Count(), 1);
            EXPECT_EQ(other.ActivePage().Shapes().Count(), 0);
            EXPECT_EQ(own.UndoName(), "更新图片");
        }
        // The first row ends with its exchange still waiting, which must not reach into the next.
        editorExchange() = {};
    }
}

TEST_F(ExternalEditor, FinishingForgetsTheBitmapsAndRemovesTheFile) {
    HostShape picture = bitmap(document, 10, 10);
    writeSetting(kEditorSetting, "/bin/true");
    picture.Select();
    ASSERT_NE(CD_Form::load(), nullptr);
    clickAsUser(findControl("Button_PS(0)"));
    ASSERT_TRUE(fs::exists(exchangeFile()));
    clickAsUser(findControl("Button_PS(2)"));
    EXPECT_FALSE(fs::exists(exchangeFile()));
    EXPECT_FALSE(findControl("Button_PS(3)")->isEnabled());
    EXPECT_TRUE(findControl("Button_PS(0)")->isEnabled());
    // Finishing removed the file, so this writes a new one at the same path. With the bitmaps
    // forgotten, even a fresh save finds nothing to replace.
    saveAsTheEditor();
    EXPECT_EQ(updateEditedBitmaps(false).replaced, 0);
    EXPECT_TRUE(picture.Exists());
}

TEST_F(ExternalEditor, ADamagedSaveChangesNothingAndLeavesNoGroupOrBatchOpen) {
    HostShape picture = bitmap(document, 10, 10);
    writeSetting(kEditorSetting, "/bin/true");
    picture.Select();
    ASSERT_TRUE(startExternalEdit(document, false).started);
    const std::string lastStep = document.UndoName();
    // The first four bytes are those of a real PSD file, so the damage shows only when the rest is
    // read. The later time makes it count as a save; otherwise the update would have nothing to
    // try.
    writeFile(exchangeFile(), "8BPS but not a picture");
    fs::last_write_time(exchangeFile(), fs::file_time_type::clock::now() + std::chrono::seconds(3));
    const EditUpdate update = updateEditedBitmaps(false);
    EXPECT_EQ(update.replaced, 0);
    EXPECT_FALSE(update.error.empty());
    EXPECT_TRUE(picture.Exists());
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 1);
    EXPECT_EQ(document.UndoName(), lastStep);
    // A group left open would swallow the user's next steps into this one, and an open batch would
    // outlast the failed update, so the error path has to close both.
    EXPECT_FALSE(document.InCommandGroup());
    EXPECT_FALSE(application.Utility().InBatch());
    EXPECT_TRUE(editorExchange().watching) << "the editor may still save a sound one";
}

TEST_F(ExternalEditor, TheWatcherStaysWhileAnExchangeWaitsAndGoesWhenItEnds) {
    HostShape picture = bitmap(document, 10, 10);
    writeSetting(kEditorSetting, "/bin/true");
    picture.Select();
    ASSERT_NE(CD_Form::load(), nullptr);
    clickAsUser(findControl("Button_PS(0)"));
    ASSERT_NE(HForm::instance(), nullptr);
    // The tick is called directly, so the test doesn't depend on the 500 ms interval. The instance
    // is fetched anew each time because a tick may end the watcher, and a kept pointer would then
    // dangle.
    HForm::instance()->Timer1_Timer();
    ASSERT_NE(HForm::instance(), nullptr) << "the file is unchanged: the exchange still waits";
    picture.Delete();
    HForm::instance()->Timer1_Timer();
    EXPECT_FALSE(editorExchange().watching) << "an exchange without its bitmap ends";
    EXPECT_EQ(HForm::instance(), nullptr) << "and with no window of ours open, the watcher goes";
}

TEST_F(ExternalEditor, LaterSavesComeBackByHandInPlaceOfTheLastCopies) {
    HostShape picture = bitmap(document, 10, 10);
    writeSetting(kEditorSetting, "/bin/true");
    picture.Select();
    ASSERT_NE(CD_Form::load(), nullptr);
    clickAsUser(findControl("Button_PS(0)"));
    saveAsTheEditor();
    ASSERT_TRUE(editedFileSaved());
    ASSERT_TRUE(runCommand("UpdateEditedBitmap"));
    const std::vector<HostShape> first = editorExchange().bitmaps;
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(findControl("Button_PS(0)")->isEnabled());

    // Six seconds ahead, since the first save was already stamped three seconds ahead and this one
    // must be later still.
    saveAsTheEditor(6);
    EXPECT_FALSE(editedFileSaved()) << "only the first save comes back by itself";
    clickAsUser(findControl("Button_PS(3)"));
    ASSERT_EQ(editorExchange().bitmaps.size(), 1u);
    EXPECT_FALSE(first[0].Exists());
    EXPECT_TRUE(editorExchange().bitmaps[0].Exists());
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 1);
    // This undoes the second update alone, so the first edited copy returns and not the original
    // bitmap.
    document.Undo();
    EXPECT_TRUE(first[0].Exists()) << "one step for each update";
}

}  // namespace
}  // namespace ovelin
