#include "drawing/formats/document_file.h"

#include <gtest/gtest.h>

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

    writeFile(folder / "旧稿.cdr", "RIFF");
    try {
        readDocumentFile(folder / "旧稿.cdr");
        ADD_FAILURE() << "a .cdr was read";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what()).find("PDF"), std::string::npos) << error.what();
    }
    writeFile(folder / "坏.ovl", "not a zip");
    EXPECT_THROW(readDocumentFile(folder / "坏.ovl"), HostError);
}

}  // namespace
}  // namespace ovelin::drawing
