/*
 * Imports real files of several kinds into a document and compares the pages that result. The
 * fixture writes the sources once per test, two of them unreadable on purpose, and pagesText()
 * turns the document into a short string, so a whole layout is one comparison. The tests then vary
 * where the files land: on pages of their own, all on one page, after a typed page, between
 * existing pages, or in place of a selected shape.
 */
#include "addin/importexport/batch_import.h"

#include <gtest/gtest.h>

#include <fstream>

#include "drawing/api/state.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

TEST(ImportList, NamesSortByTheirDigits) {
    struct Case {
        const char* name;
        double key;
    };
    // All digits of the name before the extension are joined into one number: 1 and 2 in "a1b2"
    // give 12, "p2.10" gives 210, and a name without digits gives 0.
    for (const Case& c : {Case{"a1b2.jpg", 12}, Case{"p2.10.jpg", 210}, Case{"cover.jpg", 0},
                          Case{"2024-05-01.jpg", 20240501}})
        EXPECT_EQ(nameKey(c.name), c.key) << c.name;
    // The key alone decides, so letters don't count: b7 and a7 are equal and keep the order they
    // were given in.
    EXPECT_EQ(
        sortByNumber({"page10.jpg", "b7.jpg", "page2.jpg", "a7.jpg", "cover.jpg", "page1.jpg"}),
        (std::vector<std::string>{"cover.jpg", "page1.jpg", "page2.jpg", "b7.jpg", "a7.jpg", "page10.jpg"}));
    EXPECT_EQ(entryExtensions("*.psd|*.tif|*.png"), (std::vector<std::string>{"psd", "tif", "png"}));
    EXPECT_EQ(entryExtensions("*.cdr"), (std::vector<std::string>{"cdr", "ovl"}));
}

class BatchImport : public testing::Test {
protected:
    // Members are initialised in the order they are declared, so the shared state is reset before
    // app is made; placed after app, it would wipe what app had set up.
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    test::ScratchFolder folder;
    std::string dir = (folder.path() / "来 源 \"q\" 'x'").string();

    void SetUp() override {
        std::filesystem::create_directories(dir);
        // The sources, each a page 30 mm by 20 mm; the PDF has three such pages.
        HostDocument source = app.CreateDocument(30, 20);
        source.InsertPages(2, false, 1);
        // New shapes go to the active layer, so each page is activated before its rectangle is
        // drawn.
        for (HostPage page : source.Pages().Items()) {
            page.Activate();
            source.ActiveLayer().CreateRectangle2(5, 5, 10, 10);
        }
        HostExportOptions options;
        options.ResolutionX = options.ResolutionY = 72;
        source.ExportWithOptions(dir + "/图 1.jpg", FileFormat::Jpeg, ExportRange::Page, options);
        source.ExportWithOptions(dir + "/图 2.tif", FileFormat::Tiff, ExportRange::Page, options);
        source.ExportWithOptions(dir + "/图 3.psd", FileFormat::Psd, ExportRange::Page, options);
        source.PublishToPdf(dir + "/图 4.pdf");
        source.Close();
        std::ofstream(dir + "/坏 5.jpg") << "not a picture";
        std::ofstream(dir + "/旧 6.cdr") << "not ours";
        document = app.CreateDocument(100, 100);
    }
    BatchImportOptions options(std::vector<std::string> files) {
        BatchImportOptions made;
        made.folder = dir;
        made.files = std::move(files);
        return made;
    }
    /// Each page's shape types, as a text: "5" a bitmap, "7" a group, "-" nothing.
    std::string pagesText() {
        std::string text;
        for (HostPage page : document.Pages().Items()) {
            std::string types;
            // Types on one page are joined without a gap: "55" is two bitmaps on the same page,
            // and a lone rectangle reads "1".
            for (HostShape shape : page.Shapes().All().Items()) types += std::to_string(int(shape.Type()));
            text += (types.empty() ? "-" : types) + " ";
        }
        return text;
    }

    HostDocument document;
};

TEST_F(BatchImport, AMixedFolderInListOrderWithTheBrokenFileNamed) {
    const auto names = listFolder(dir, {"jpg", "tif", "psd", "pdf"});
    EXPECT_EQ(names, (std::vector<std::string>{"图 1.jpg", "图 2.tif", "图 3.psd", "图 4.pdf", "坏 5.jpg"}));
    HostShape mine = document.ActiveLayer().CreateRectangle2(1, 1, 5, 5);
    // Four files come in but six pages are added, three by the PDF and none by the broken file.
    const BatchImportResult result = importFiles(document, options(names));
    EXPECT_EQ(result.imported, 4);
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(result.failed.front().rfind("坏 5.jpg", 0), 0u);
    EXPECT_NE(importMessage(result).find("坏 5.jpg"), std::string::npos);
    // Page 1 is the user's; the PDF's three pages follow on pages of their own.
    EXPECT_EQ(pagesText(), "1 5 5 5 1 1 1 ");
    EXPECT_TRUE(mine.Exists());
    EXPECT_EQ(document.UndoName(), "导入文件");
    document.Undo();
    EXPECT_EQ(pagesText(), "1 ");
}

TEST_F(BatchImport, AllOnOnePageOrAfterATypedPage) {
    importFiles(document, [&] {
        auto run = options({"图 1.jpg", "图 2.tif"});
        run.pagePerFile = false;
        return run;
    }());
    EXPECT_EQ(pagesText(), "- 55 ");
    document.InsertPages(3, false, 2);
    auto run = options({"图 1.jpg", "坏 5.jpg", "图 2.tif"});
    run.afterPage = true;
    // The document now reads "- 55 - - -". The two pictures go in behind page 1 and push the rest
    // back, and the broken file between them leaves no empty page.
    run.pageText = "1";
    importFiles(document, run);
    EXPECT_EQ(pagesText(), "- 5 5 55 - - - ");
}

TEST_F(BatchImport, FitToTheSelectedObjectOnlyOnceAFileCameIn) {
    HostShape frame = document.ActiveLayer().CreateRectangle2(10, 20, 40, 30);
    frame.Select();
    // Neither file can be read, so the frame must stay: it is given up only once there is
    // something to put in its place.
    auto run = options({"坏 5.jpg", "旧 6.cdr"});
    run.fitObject = true;
    BatchImportResult result = importFiles(document, run);
    EXPECT_EQ(result.failed.size(), 2u);
    EXPECT_TRUE(frame.Exists());
    EXPECT_EQ(pagesText(), "1 ");

    frame.Select();
    run.files = {"坏 5.jpg", "图 1.jpg"};
    result = importFiles(document, run);
    EXPECT_FALSE(frame.Exists());
    // The picture takes the frame's place, on the frame's page.
    ASSERT_EQ(document.Pages().Item(1).Shapes().Count(), 1);
    HostShape placed = document.Pages().Item(1).Shapes().Item(1);
    EXPECT_EQ(placed.Type(), ShapeType::Bitmap);
    const Box box = placed.GetBoundingBox();
    EXPECT_NEAR(box.x, 10, 1e-6);
    EXPECT_NEAR(box.y, 20, 1e-6);
    // The source is 30 by 20 and the frame 40 by 30, so the picture is stretched to fill it and
    // its proportions are not kept.
    EXPECT_NEAR(box.width, 40, 1e-6);
    EXPECT_NEAR(box.height, 30, 1e-6);
}

TEST_F(BatchImport, FitToThePage) {
    auto run = options({"图 3.psd"});
    run.fitPage = true;
    importFiles(document, run);
    const Box box = document.Pages().Item(2).Shapes().Item(1).GetBoundingBox();
    EXPECT_NEAR(box.x, 0, 1e-6);
    EXPECT_NEAR(box.width, 100, 1e-6);
    EXPECT_NEAR(box.height, 100, 1e-6);
}

TEST_F(BatchImport, BetweenTheDocumentsPages) {
    document.InsertPages(4, false, 1);
    for (int p = 1; p <= 5; ++p) document.Pages().Item(p).SetName("old" + std::to_string(p));
    auto run = options({"图 1.jpg", "坏 5.jpg", "图 2.tif"});
    run.interleave = true;
    importFiles(document, run);
    // The broken file uses up its turn. The first picture follows old1, nothing follows old2, and
    // the third file follows old3, which is therefore page 4.
    EXPECT_EQ(pagesText(), "- 5 - - 5 - - ");
    EXPECT_EQ(document.Pages().Item(4).Name(), "old3");

    document.Undo();
    // Five pages are left after the undo, and six files are one more than they can take.
    run.files = {"图 1.jpg", "图 1.jpg", "图 1.jpg", "图 1.jpg", "图 1.jpg", "图 1.jpg"};
    EXPECT_EQ(importFiles(document, run).refusal, "导入文件数不能大于文件隔页数！");
}

TEST_F(BatchImport, AMultiPageFileBetweenThePagesKeepsItsPagesBeyondThem) {
    document.InsertPages(1, false, 1);
    auto run = options({"图 4.pdf"});
    run.interleave = run.multiPage = true;
    const BatchImportResult result = importFiles(document, run);
    EXPECT_TRUE(result.failed.empty());
    // One page of the PDF goes behind each of the two old pages, and the third, with no old page
    // left to follow, comes at the end.
    EXPECT_EQ(pagesText(), "- 1 - 1 1 ");
}

TEST_F(BatchImport, RefusalsChangeNothing) {
    document.InsertPages(4, false, 1);
    HostShape a = document.ActiveLayer().CreateRectangle2(1, 1, 5, 5);
    HostShape b = document.ActiveLayer().CreateRectangle2(10, 1, 5, 5);
    struct Case {
        std::vector<std::string> files;
        bool selectTwo, interleave, multiPage, afterPage;
        std::string page;
        std::string refusal;
    };
    // The second row is refused for its two selected shapes; its list has a single file. In the
    // last row 6 is just past the five pages.
    const Case cases[] = {
        {{"图 4.pdf", "图 4.pdf"},
         false,
         true,
         true,
         false,
         "",
         "如果多页的文件选择了“隔页”，就不能选择多个文件！"},
        {{"图 1.jpg"}, true, false, false, false, "", "不能选择多个文件！"},
        {{}, false, false, false, false, "", "请选择导入文件！"},
        {{"图 1.jpg"}, false, false, false, true, "abc", "请输入1～5之内的数！"},
        {{"图 1.jpg"}, false, false, false, true, "6", "请输入1～5之内的数！"},
    };
    const std::string undo = document.UndoName();
    for (const Case& c : cases) {
        // Selections add up, so each row starts from an empty one; otherwise the two shapes of the
        // second row would still be selected in the later rows.
        document.ClearSelection();
        if (c.selectTwo) document.SelectShapes({a, b});
        auto run = options(c.files);
        run.interleave = c.interleave;
        run.multiPage = c.multiPage;
        run.afterPage = c.afterPage;
        run.pageText = c.page;
        EXPECT_EQ(importFiles(document, run).refusal, c.refusal);
        EXPECT_EQ(document.Pages().Count(), 5);
        EXPECT_EQ(document.UndoName(), undo);
    }
}

}  // namespace
}  // namespace ovelin
