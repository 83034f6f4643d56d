/*
 * Checks that proof export plans the right paths, refuses bad ranges and renders pages at the
 * asked size and colour mode. The plan is tested first as plain path arithmetic, without a
 * document. Then a scratch document is exported, and the written images are imported back and
 * measured. A refusal comes back in the result with nothing written, while a page that fails is
 * listed beside the files that did get written. The last part drives the palette, where the text
 * boxes run into the same refusals.
 */
#include "addin/importexport/proofs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "drawing/api/state.h"
#include "support/ui/palette_fixture.h"

namespace ovelin {
namespace {

TEST(ProofPlan, FoldersAndNamesFollowThePageCountAndFormat) {
    struct Case {
        const char* what;
        int pages;
        bool further;
        ProofFormat format;
        std::string folder;
        std::string jpg, other;  // of the last page
        size_t folders;
    };
    // The tree depends on the page count. One or two pages go straight into the target folder,
    // three go into a Job样稿 folder, and with a further format each format gets its own folder
    // below that. The expected folder count includes the target itself, so the PSD case needs
    // four: D:/P, Job样稿, JPG and PSD.
    const Case cases[] = {
        {"two pages side by side", 2, true, ProofFormat::Tiff, "D:/P/", "D:/P/Job_2.jpg", "D:/P/Job_2.tif",
         1},
        {"a proof folder", 3, false, ProofFormat::Tiff, "D:/P/", "D:/P/Job样稿/Job_3.jpg", "", 2},
        {"subfolders", 3, true, ProofFormat::Psd, "D:/P/", "D:/P/Job样稿/JPG/Job_3.jpg",
         "D:/P/Job样稿/PSD/Job_3.psd", 4},
        {"a closing separator added", 1, false, ProofFormat::Tiff, "D:/P", "D:/P/Job_1.jpg", "", 1},
        {"a backslash counts", 1, false, ProofFormat::Tiff, "D:\\P\\", "D:\\P\\Job_1.jpg", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProofOptions options;
        options.folder = c.folder;
        options.further = c.further;
        options.format = c.format;
        const ProofPlan plan = planProofs(options, c.pages, "Job");
        // This must stop the test on a mismatch, because back() on an empty list is undefined.
        ASSERT_EQ(plan.files.size(), static_cast<size_t>(c.pages));
        EXPECT_EQ(plan.files.back().jpg, c.jpg);
        EXPECT_EQ(plan.files.back().further, c.other);
        EXPECT_EQ(plan.folders.size(), c.folders);
    }
}

class Proofs : public testing::Test {
protected:
    // Members are initialised in declaration order, so the comma expression resets the shared
    // application state before app and document are built. Placed below them, it would pull the
    // state away from under them.
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    // 50.8 x 25.4 mm is 2 x 1 inches, so at the 100 dpi set in options() a page comes out as 200 x
    // 100 pixels.
    HostDocument document = app.CreateDocument(50.8, 25.4);
    test::ScratchFolder folder;

    ProofOptions options() {
        ProofOptions made;
        // The blanks, quotes and Chinese character make each export that keeps this folder prove
        // its path handling as well.
        made.folder = (folder.path() / "样 稿 'q'").string();
        made.dpi = 100;
        return made;
    }
    // The file is placed in a document of its own, so that the document under test gains no shapes
    // or undo entries from the measuring.
    HostBitmap read(const std::filesystem::path& file) {
        HostDocument reader = app.CreateDocument(100, 100);
        HostShapeRange placed = reader.ActiveLayer().ImportFile(file.string());
        return placed.Item(1).Bitmap();
    }
};

TEST_F(Proofs, RangeRefusalsSayWhatToCorrect) {
    document.InsertPages(4, false, 1);
    struct Case {
        bool all;
        int first, last;
        std::string folder;
        std::string refusal;
        int firstBox, lastBox;
    };
    // Four inserted pages make five in all. The box values carry the nearest valid page for the
    // number at fault: first page 0 gives 1, last page 9 gives 5. They stay 0 where no single
    // number can be put right, as for 3 to 2 or a blank folder.
    const Case cases[] = {
        {false, 3, 2, "x", "始页不能大于终页！", 0, 0},
        {false, 0, 2, "x", "始页不能小于1！", 1, 0},
        {false, 1, 9, "x", "终页不能大于文件页数！", 0, 5},
        {true, 0, 0, " ", "请输入有效路径！", 0, 0},
    };
    for (const Case& c : cases) {
        ProofOptions run = options();
        run.allPages = c.all;
        run.firstPage = c.first;
        run.lastPage = c.last;
        run.folder = c.folder;
        const ProofResult result = exportProofs(document, run);
        EXPECT_EQ(result.refusal, c.refusal);
        EXPECT_EQ(result.firstBox, c.firstBox);
        EXPECT_EQ(result.lastBox, c.lastBox);
        EXPECT_TRUE(result.written.empty());
    }
}

TEST_F(Proofs, PagesAsJpgAndCmykTiffWithTheirSizesAndModes) {
    document.InsertPages(2, false, 1);
    document.Pages().Item(2).Activate();
    // Past the page's right edge: cut off in page-size mode.
    document.ActiveLayer()
        .CreateRectangle2(40, 5, 30, 10)
        .Fill()
        .ApplyUniformFill(app.CreateCMYKColor(0, 100, 0, 0));
    // Compared again after the export, together with the shape count of page 2: temporary work
    // done for the export must not stay in the document.
    const std::string undoBefore = document.UndoName();
    ProofOptions run = options();
    run.further = true;
    run.proofName = "卡 片.ovl";
    const ProofResult result = exportProofs(document, run);
    ASSERT_TRUE(result.failed.empty()) << proofMessage(result);
    EXPECT_EQ(proofMessage(result), "完成样稿导出！");
    // Three pages, each as JPG and TIFF.
    ASSERT_EQ(result.written.size(), 6u);
    const std::filesystem::path proofs = std::filesystem::path(run.folder) / "卡 片样稿";
    // The art reaches x = 70 mm, which would be about 276 pixels uncropped; 200 is the page width
    // alone. The extension of the proof name is gone from both the folder and the file name.
    HostBitmap jpg = read(proofs / "JPG" / "卡 片_2.jpg");
    EXPECT_EQ(jpg.SizeWidth(), 200);
    EXPECT_EQ(jpg.SizeHeight(), 100);
    EXPECT_EQ(jpg.Mode(), ImageMode::RGB);
    HostBitmap tif = read(proofs / "TIF" / "卡 片_3.tif");
    EXPECT_EQ(tif.SizeWidth(), 200);
    EXPECT_EQ(tif.Mode(), ImageMode::CMYK);
    EXPECT_EQ(document.UndoName(), undoBefore);
    EXPECT_EQ(document.Pages().Item(2).Shapes().Count(), 1);
}

TEST_F(Proofs, ObjectSizeTakesTheObjectsExtent) {
    HostShape art = document.ActiveLayer().CreateRectangle2(5, 5, 25.4, 12.7);
    art.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 0, 100));
    // An outline could widen the extent; without it 25.4 x 12.7 mm at 100 dpi is exactly 100 x 50
    // pixels.
    art.Outline().SetNoOutline();
    ProofOptions run = options();
    run.pageSize = false;
    run.jpgMode = ImageMode::Gray;
    const ProofResult result = exportProofs(document, run);
    ASSERT_EQ(result.written.size(), 1u) << proofMessage(result);
    HostBitmap jpg = read(result.written.front());
    EXPECT_EQ(jpg.SizeWidth(), 100);
    EXPECT_EQ(jpg.SizeHeight(), 50);
    EXPECT_EQ(jpg.Mode(), ImageMode::Gray);
    // A page without objects has no extent: named for what it is, the others still written.
    document.InsertPages(1, false, 1);
    const ProofResult two = exportProofs(document, run);
    ASSERT_EQ(two.written.size(), 1u) << proofMessage(two);
    ASSERT_EQ(two.failed.size(), 1u);
    EXPECT_NE(two.failed.front().find("_2.jpg（页面上没有对象）"), std::string::npos) << two.failed.front();
}

TEST_F(Proofs, AFolderThatCannotBeWrittenIsNamed) {
    ProofOptions run = options();
    // A file stands where the folder should be.
    { std::ofstream(folder / "taken") << "x"; }
    run.folder = (folder.path() / "taken").string();
    const ProofResult result = exportProofs(document, run);
    // The document has one page, so one failure is expected. It is reported in the result and not
    // thrown, and the message built from it names the file.
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_NE(proofMessage(result).find("_1.jpg"), std::string::npos);
    EXPECT_NE(proofMessage(result), "完成样稿导出！");
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

/// Three pages, the second active; the test opens the palette.
class ProofPageBoxes : public test::PaletteTest {
protected:
    ProofPageBoxes() : PaletteTest({.width = 100, .height = 100, .pages = 3, .palette = false}) {}
};

TEST_F(ProofPageBoxes, AreFilledWhenThePaletteShowsThePageArtwork) {
    document.Pages().Item(2).Activate();
    CD_Form* form = CD_Form::load();
    ASSERT_NE(form, nullptr);
    const auto boxes = [&] {
        return static_cast<TextBox*>(findControl("Text_fp", form))->text() + "-" +
               static_cast<TextBox*>(findControl("Text_lp", form))->text();
    };
    form->jcbutton1_Click(2);
    EXPECT_EQ(boxes(), "1-3");  // "全部": the whole document
    setAsUser(findControl("Check_Dt(0)", form), "0");
    // Clicking 0 and then 2 again shows the page afresh with the box unticked, and the range
    // shrinks from 1-3 to the active page.
    form->jcbutton1_Click(0);
    form->jcbutton1_Click(2);
    EXPECT_EQ(boxes(), "2-2");  // else the active page
}

// A number past what a whole number holds is read as very large, not wrapped round: 1e308 as the last
// page once read -1 and was refused as a range the wrong way round, and 4294967316 dpi exported at 20 dpi.
TEST_F(ProofPageBoxes, NumbersBeyondAWholeNumberAreNotWrappedRound) {
    openPalette();
    test::ScratchFolder out;
    form()->jcbutton1_Click(2);
    set("Check_Dt(0)", "0");
    set("BmpType(1)", QString::fromStdString(out.path().string()));
    set("Text_fp", "1");
    set("Text_lp", "1e308");
    click("Button_BmpEx");
    ASSERT_FALSE(prompts.said.empty());
    EXPECT_EQ(prompts.said.back(), "终页不能大于文件页数！");
    // Besides the message, the refusal puts the highest valid page into the box at fault, in line
    // with lastBox in the direct tests.
    EXPECT_EQ(static_cast<TextBox*>(control("Text_lp"))->text().toStdString(), "3");

    set("Text_lp", "1");
    set("Text_bmdpi", "4294967316");
    // The last page is valid again, so the run gets as far as the resolution. 4294967316 is 2^32 +
    // 20, which is why keeping only the low 32 bits would leave a plausible 20.
    click("Button_BmpEx");
    EXPECT_NE(prompts.said.back().find("分辨率无效"), std::string::npos) << prompts.said.back();
    // Folders are let pass here; a regular file would show that a page was exported in spite of
    // the refusals.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out.path()))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

}  // namespace
}  // namespace ovelin
