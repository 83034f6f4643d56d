#include <gtest/gtest.h>

#include <algorithm>

#include "drawing/pdf/reader.h"
#include "drawing/pdf/writer.h"
#include "host/error.h"
#include "platform/files.h"
#include "support/drawings.h"
#include "support/plates.h"
#include "support/scratch_folder.h"

namespace ovelin::drawing {
namespace {

using test::countObjects;
using test::rectangle;

/// Three pages, the second of its own size; the master adds a yellow frame corner under every page's
/// shapes; one layer does not print.
Drawing threePages() {
    Drawing drawing;
    drawing.master = {.info = {.size = Size{60, 40}},
                      .layers = {{.info = {.name = "母版", .level = 0},
                                  .shapes = {rectangle({-30, -20, 10, 10}, Colour::cmyk(0, 0, 100, 0))}}}};
    const Colour colours[] = {Colour::cmyk(100, 0, 0, 0), Colour::cmyk(0, 100, 0, 0), Colour::black()};
    for (int i = 0; i < 3; ++i) {
        Page page;
        if (i == 1) page.info.size = Size{80, 40};
        page.layers.push_back({.shapes = {rectangle({-25, -15, 10, 10}, colours[i])}});
        page.layers.push_back({.info = {.name = "草稿", .printable = false},
                               .shapes = {rectangle({0, 0, 10, 10}, Colour::black())}});
        drawing.pages.push_back(page);
    }
    drawing.info.pdfSettings["Author"] = "印刷厂";
    return drawing;
}

TEST(WriterDocument, PagesInTheRangeWithTheirSizesMasterLayersAndAuthor) {
    const Drawing drawing = threePages();
    PdfOptions options = pdfOptionsOf(drawing.info);
    options.firstPage = 2;
    const std::string pdf = writePdf(drawing, options);
    EXPECT_EQ(test::qpdfProblems(pdf), "");

    const std::vector<std::string> objects = test::qpdfObjects(pdf);
    EXPECT_EQ(countObjects(objects, "/Type /Page\n"), 2u);
    EXPECT_EQ(countObjects(objects, "/Author <feff537052375382>"), 1u);

    struct PageCase {
        int page;
        Size size;
        const char* ink;
    };
    for (const PageCase& c : {PageCase{1, {80, 40}, "Magenta"}, PageCase{2, {60, 40}, "Black"}}) {
        const test::Plates plates = test::separateWithGhostscript(pdf, 72, c.page);
        EXPECT_NEAR(plates.width, c.size.width / kMmPerInch * 72, 1) << c.page;
        const Point centre{c.size.width / 2, c.size.height / 2};
        EXPECT_NEAR(plates.at(c.ink, centre + Point{-22, -12}), 100, 1) << c.page;
        EXPECT_NEAR(plates.at("Yellow", centre + Point{-28, -18}), 100, 1)
            << "master layer on page " << c.page;
        EXPECT_EQ(plates.at("Yellow", centre + Point{-22, -12}), 0)
            << "the master layer lies below the page's";
        EXPECT_EQ(plates.at("Black", centre + Point{5, 5}), 0)
            << "a layer that does not print, page " << c.page;
    }
}

TEST(WriterDocument, ABleedWidensThePageAroundItsTrim) {
    Drawing drawing = threePages();
    const std::string pdf = writePdf(drawing, {.lastPage = 1, .bleed = 3});
    const std::vector<std::string> objects = test::qpdfObjects(pdf);
    const auto page = std::find_if(objects.begin(), objects.end(), [](const std::string& object) {
        return object.find("/Type /Page\n") != std::string::npos;
    });
    ASSERT_NE(page, objects.end());
    // 66 x 46 mm of media around a trim of 60 x 40 mm, 3 mm in.
    EXPECT_NE(page->find("/MediaBox [\n    0\n    0\n    187.08661\n    130.3937\n  ]"), std::string::npos)
        << *page;
    EXPECT_NE(page->find("/TrimBox [\n    8.503937\n    8.503937\n    178.58267\n    121.88976\n  ]"),
              std::string::npos)
        << *page;
    // Read back, the page has the millimetres it was written with.
    const Reading reading = readPdf(pdf, "出血.pdf");
    ASSERT_EQ(reading.drawing.pages.size(), 1u);
    EXPECT_EQ(reading.drawing.pages[0].info.size->width, 66);
    EXPECT_EQ(reading.drawing.pages[0].info.size->height, 46);
    const test::Plates plates = test::separateWithGhostscript(pdf, 72);
    EXPECT_NEAR(plates.at("Cyan", Point{33, 23} + Point{-22, -12}), 100, 1)
        << "the page centre stays in the middle";
}

TEST(WriterDocument, ColoursThatAreNoInksStayAsTheyAreUnlessSeparated) {
    Drawing drawing;
    drawing.pages.push_back(
        {.info = {.size = Size{30, 10}},
         .layers = {{.shapes = {rectangle({-15, -5, 10, 10}, Colour::rgb(200, 30, 40)),
                                rectangle({-5, -5, 10, 10}, Colour::gray(128)),
                                rectangle({5, -5, 10, 10}, Colour::cmyk(10, 20, 30, 40))}}}});
    const auto contents = [](const std::string& pdf) {
        std::string all;
        for (const std::string& object : test::qpdfObjects(pdf)) all += object;
        return all;
    };
    const std::string published = contents(writePdf(drawing));
    EXPECT_NE(published.find("0.7843 0.1176 0.1569 rg"), std::string::npos);
    EXPECT_NE(published.find("0.502 g"), std::string::npos);
    EXPECT_NE(published.find("0.1 0.2 0.3 0.4 k"), std::string::npos);
    const std::string separated = contents(writePdf(drawing, {.processColours = ProcessColours::Separated}));
    EXPECT_EQ(separated.find(" rg"), std::string::npos);
    EXPECT_EQ(separated.find(" g\n"), std::string::npos);
    EXPECT_NE(separated.find("0 0 0 0.498 k"), std::string::npos) << "grey onto black alone";
    EXPECT_NE(separated.find("0.1 0.2 0.3 0.4 k"), std::string::npos) << "CMYK untouched";
}

TEST(WriterDocument, AFileIsWrittenWholeOrNotAtAll) {
    const test::ScratchFolder folder;
    writeFile(folder / "印样.pdf", "old");
    Drawing drawing = threePages();
    EXPECT_THROW(writePdf(drawing, folder / "印样.pdf", {.firstPage = 4}), HostError);
    EXPECT_EQ(readFile(folder / "印样.pdf"), "old");
    writePdf(drawing, folder / "印样.pdf");
    EXPECT_TRUE(readFile(folder / "印样.pdf").starts_with("%PDF-"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
}  // namespace ovelin::drawing
