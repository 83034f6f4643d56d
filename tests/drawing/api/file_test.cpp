/*
 * Takes documents through files on disk: saving and reopening, importing into another document,
 * publishing as PDF and exporting pictures. Each test writes into a scratch folder of its own and
 * then reads the result back, through the host or from the raw bytes. Import and Export hand back
 * a filter whose Finish does the work and can be called once, while ImportFile and
 * ExportWithOptions do it in a single call.
 */
#include "drawing/formats/bitmap_file.h"
#include "drawing/pdf/reader_fixture.h"
#include "fixture.h"
#include "platform/files.h"
#include "support/plates.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

using Files = HostFixture;

TEST_F(Files, SavedDocumentsOpenAndImportAsTheyWere) {
    test::ScratchFolder folder;
    HostShape rect = layer.CreateRectangle(10, 10, 30, 20);
    rect.SetName("方块");
    // One page after page 1, with a size of its own, so that reopening has to restore both the
    // page count and a size that differs from the document's.
    document.InsertPages(1, false, 1, 100, 100);
    document.SaveAs((folder / "job.ovl").string());
    EXPECT_EQ(document.FileName(), "job.ovl");
    EXPECT_FALSE(document.Dirty());

    HostDocument reopened = app.OpenDocument((folder / "job.ovl").string());
    EXPECT_EQ(reopened.Pages().Count(), 2);
    EXPECT_DOUBLE_EQ(reopened.Pages().Item(2).Width(), 100);
    const HostShape found = reopened.Pages().Item(1).FindShape("方块");
    ASSERT_FALSE(found.IsNull());
    expectBox(found.GetBoundingBox(), 10, 10, 20, 10);

    HostDocument other = app.CreateDocument(210, 297);
    HostImportOptions first = app.CreateImportOptions();
    // The job has two pages; the import is limited to the first, where the rectangle lies.
    first.Pages = {1};
    HostImportFilter filter =
        other.ActiveLayer().Import((folder / "job.ovl").string(), FileFormat::Auto, first);
    EXPECT_EQ(other.ActivePage().Shapes().Count(), 0);  // nothing placed before Finish
    const HostShapeRange placed = filter.Finish();
    ASSERT_EQ(placed.Count(), 1);
    EXPECT_EQ(placed.Item(1).Name(), "方块");
    EXPECT_EQ(other.SelectionRange().Count(), 1);
    // The filter is spent after its first Finish, so a second call throws instead of placing the
    // shapes again.
    EXPECT_THROW(filter.Finish(), HostError);
}

TEST_F(Files, APdfXJobOpenedOrImportedKeepsItsPrintingConditionWhenItsPagesAreLookedInto) {
    test::ScratchFolder folder;
    test::PdfBuilder builder;
    // The profile is read from the machine's Ghostscript files, so the test needs them installed.
    // It goes in first because the intent below refers to it by its object number.
    const int profile =
        builder.addStream("/N 4", readFile("/usr/share/color/icc/ghostscript/default_cmyk.icc"));
    const int intent = builder.add(
        "<</Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (FOGRA39) "
        "/DestOutputProfile " +
        std::to_string(profile) + " 0 R>>");
    writeFile(folder / "job.pdf", test::pdfOf({{"0 0 1 0 k 10 10 50 50 re f"}}, {}, builder,
                                              "/OutputIntents [" + std::to_string(intent) + " 0 R]"));
    // Both ways in have to carry the printing condition: opening the PDF as a document, and
    // importing it into an empty one.
    for (const bool opened : {true, false}) {
        SCOPED_TRACE(opened ? "opened" : "imported into a new document");
        HostDocument job =
            opened ? app.OpenDocument((folder / "job.pdf").string()) : app.CreateDocument(100, 100);
        HostShape page = opened ? job.ActivePage().Shapes().Item(1)
                                : job.ActiveLayer().ImportFile((folder / "job.pdf").string()).Item(1);
        // The page's container is emptied and deleted before saving, so the printing condition
        // found at the end cannot hang on that shape.
        page.PowerClip().ExtractShapes();
        page.Delete();
        job.SaveAs((folder / "job.ovl").string());
        job.Close();
        // The published PDF is made from the reopened file, so the condition must also have been
        // written to job.ovl and read back from it.
        HostDocument again = app.OpenDocument((folder / "job.ovl").string());
        again.PublishToPdf((folder / "out.pdf").string());
        again.Close();
        const std::string published = readFile(folder / "out.pdf");
        EXPECT_EQ(test::qpdfProblems(published), "");
        const std::vector<std::string> objects = test::qpdfObjects(published);
        // Exactly one of each: the condition is neither lost nor written twice on the way.
        EXPECT_EQ(test::countObjects(objects, "/OutputConditionIdentifier (FOGRA39)"), 1u);
        EXPECT_EQ(test::countObjects(objects, "/DestOutputProfile"), 1u);
    }
}

TEST_F(Files, AFileThatCannotBeReadChangesNothing) {
    test::ScratchFolder folder;
    writeFile(folder / "broken.ovl", "not a zip");
    EXPECT_THROW(layer.ImportFile((folder / "broken.ovl").string()), HostError);
    EXPECT_THROW(layer.ImportFile((folder / "missing.pdf").string()), HostError);
    // The fixture's document has had no edit, so any undo step here would have to come from one of
    // the failed imports.
    EXPECT_FALSE(document.CanUndo());
    EXPECT_EQ(app.Documents().Count(), 1);
}

TEST_F(Files, PublishedPdfsOpenAsOnePageContainerEach) {
    test::ScratchFolder folder;
    // Within the page, so that no bleed widens it.
    layer.CreateRectangle(10, 10, 60, 60).Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 0, 100));
    document.InsertPages(1, false, 1);
    document.PdfSettings().SetAuthor("Admin");
    const std::string pdf = (folder / "out.pdf").string();
    document.PublishToPdf(pdf);
    EXPECT_EQ(readFile(pdf).substr(0, 5), "%PDF-");

    HostDocument opened = app.OpenDocument(pdf);
    // Opening a PDF yields a document named for the host's own format, and it counts as unsaved
    // because out.ovl does not exist yet.
    EXPECT_EQ(opened.FileName(), "out.ovl");
    EXPECT_TRUE(opened.Dirty());
    ASSERT_EQ(opened.Pages().Count(), 2);
    const HostShapes shapes = opened.Pages().Item(1).Shapes();
    ASSERT_EQ(shapes.Count(), 1);
    EXPECT_FALSE(shapes.Item(1).PowerClip().IsNull());
    const Box page = shapes.Item(1).GetBoundingBox();  // the page box, as PDF keeps it in points
    // 210 mm is about 595.276 points, so rounding in the file costs more than the 1e-9 that
    // expectBox allows.
    EXPECT_NEAR(page.width, 210, 1e-3);
    EXPECT_NEAR(page.height, 297, 1e-3);

    // Importing the same file into an existing document also gives one shape for each of its two
    // pages.
    const HostShapeRange imported = document.ActiveLayer().ImportFile(pdf);
    EXPECT_EQ(imported.Count(), 2);
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

TEST_F(Files, ExportsWriteWhatFinishAsksFor) {
    test::ScratchFolder folder;
    HostShape rect = layer.CreateRectangle(0, 0, 25.4, 25.4);
    rect.Fill().ApplyUniformFill(app.CreateCMYKColor(0, 0, 0, 100));
    rect.Select();
    HostExportOptions options = app.CreateExportOptions();
    // 25.4 mm is one inch, so at 100 dots per inch the picture should be 100 pixels wide, give or
    // take one for the edges.
    options.ResolutionX = options.ResolutionY = 100;
    const std::string tiff = (folder / "sel.tif").string();
    HostExportFilter filter = document.Export(tiff, FileFormat::Auto, ExportRange::Selection, options);
    // Export only prepares the work; no file appears until Finish.
    EXPECT_FALSE(std::filesystem::exists(tiff));
    filter.Finish();
    const auto picture = drawing::readBitmap(std::filesystem::path(tiff));
    EXPECT_EQ(picture.image->format().mode, ImageMode::CMYK);
    EXPECT_NEAR(picture.image->format().width, 100, 1);
    EXPECT_THROW(filter.Finish(), HostError);

    document.ExportWithOptions((folder / "page.pdf").string(), FileFormat::Pdf, ExportRange::Page, options);
    EXPECT_EQ(readFile(folder / "page.pdf").substr(0, 5), "%PDF-");
    // From here the two resolutions differ, 100 across and 50 down, and the JPEG export is
    // refused.
    options.ResolutionY = 50;
    EXPECT_THROW(document.ExportWithOptions((folder / "bad.jpg").string(), FileFormat::Jpeg,
                                            ExportRange::Page, options),
                 HostError);
    document.ClearSelection();
    EXPECT_THROW(
        document.Export((folder / "none.tif").string(), FileFormat::Tiff, ExportRange::Selection, options),
        HostError);
}

}  // namespace
}  // namespace ovelin
