/*
 * Checks that a document is opened according to the extension of its file name: the program's own
 * format, a PDF and two kinds of bitmap open as drawings, while an extension without a reader or
 * damaged content is refused with a HostError. The one test writes its own inputs into a scratch
 * folder.
 */
#include "drawing/formats/document_file.h"

#include <gtest/gtest.h>

#include "drawing/formats/bitmap_export.h"
#include "drawing/formats/ovl.h"
#include "drawing/pdf/reader_fixture.h"
#include "host/error.h"
#include "platform/files.h"
#include "support/scratch_folder.h"

namespace ovelin::drawing {
namespace {

TEST(DocumentFile, PicksTheReaderByExtension) {
    const test::ScratchFolder folder;
    Drawing drawing;
    drawing.pages = {Page{.info = {.name = "我们的"}, .layers = {Layer{}}}};
    saveOvl(drawing, folder / "稿件.OVL");
    EXPECT_EQ(readDocumentFile(folder / "稿件.OVL").drawing.pages.at(0).info.name, "我们的");

    writeFile(folder / "job.pdf", test::pdfOf("0 0 0 1 k 0 0 10 10 re f"));
    EXPECT_EQ(readDocumentFile(folder / "job.pdf").drawing.pages.size(), 1u);

    // The error is caught by hand rather than with EXPECT_THROW because its text matters too: it
    // has to mention PDF.
    writeFile(folder / "旧稿.cdr", "RIFF");
    try {
        readDocumentFile(folder / "旧稿.cdr");
        ADD_FAILURE() << "a .cdr was read";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find("PDF"), std::string::npos) << error.what();
    }
    writeFile(folder / "坏.ovl", "not a zip");
    EXPECT_THROW(readDocumentFile(folder / "坏.ovl"), HostError);

    // A bitmap opens as one page of its true size.
    Pixels pixels{.format = {254, 127, ImageMode::Gray, false}};
    pixels.samples.assign(254 * 127, 128);
    exportBitmap(folder / "图.TIF", BitmapFileType::Tiff, pixels, {.resolution = {254, 254}});
    for (const char* name : {"图.TIF", "图.psd"}) {
        if (std::string(name) == "图.psd")
            exportBitmap(folder / name, BitmapFileType::Psd, pixels, {.resolution = {254, 254}});
        const Drawing opened = readDocumentFile(folder / name).drawing;
        ASSERT_EQ(opened.pages.size(), 1u) << name;
        // At 254 dots per inch, 254 by 127 pixels make 1 by 0.5 inch, which is 25.4 by 12.7 mm.
        // The picture lies centred on the origin, so its box starts at half of that: -12.7 and
        // -6.35.
        EXPECT_EQ(opened.pages[0].info.size, (Size{25.4, 12.7})) << name;
        const auto& shapes = opened.pages[0].layers.at(0).shapes;
        ASSERT_EQ(shapes.size(), 1u) << name;
        EXPECT_EQ(boundsOf(shapes[0]), (Box{-12.7, -6.35, 25.4, 12.7})) << name;
    }
}

}  // namespace
}  // namespace ovelin::drawing
