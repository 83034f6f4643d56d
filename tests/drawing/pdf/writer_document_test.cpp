/*
 * Publishes small drawings with writePdf and checks the result as a document: which pages it
 * holds, its page tree and boxes, how numbers and colours are written, and what is left on disk
 * when publishing fails. Several tests start from threePages, change it, and then read the boxes
 * through pageBoxes into expectBox or look at the inks that Ghostscript separates. Shapes are
 * placed in millimetres from the page centre, while boxes and plates are measured from a
 * lower-left corner, so ink checks add the centre before they look up a point. Some tests first
 * read a PDF built from fixture text and publish the drawing that comes out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

#include <mupdf/pdf.h>

#include "drawing/pdf/mupdf.h"
#include "drawing/pdf/output.h"
#include "drawing/pdf/reader.h"
#include "drawing/pdf/reader_fixture.h"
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
    // The master's size serves the pages that give none, so the first and third are 60 x 40 mm.
    // Its square spans -30 to -20 by -20 to -10 and overlaps each page's own square, which starts
    // at -25, -15. The overlap, at -22, -12 for instance, is where a test can tell which of the
    // two lies on top.
    drawing.master = {.info = {.size = Size{60, 40}},
                      .layers = {{.info = {.name = "母版", .level = 0},
                                  .shapes = {rectangle({-30, -20, 10, 10}, Colour::cmyk(0, 0, 100, 0))}}}};
    const Colour colours[] = {Colour::cmyk(100, 0, 0, 0), Colour::cmyk(0, 100, 0, 0), Colour::black()};
    for (int i = 0; i < 3; ++i) {
        Page page;
        // On this wider page the master's square, placed from the centre, begins 10 mm in from the
        // left edge.
        if (i == 1) page.info.size = Size{80, 40};
        page.layers.push_back({.shapes = {rectangle({-25, -15, 10, 10}, colours[i])}});
        // Kept clear of the other squares, so that black at 5, 5 from the centre can come from
        // this layer alone.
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
    // Pages count from 1 and the end stays open: the drawing's pages 2 and 3 come out, as pages 1
    // and 2 of the file.
    options.firstPage = 2;
    const std::string pdf = writePdf(drawing, options);
    EXPECT_EQ(test::qpdfProblems(pdf), "");

    const std::vector<std::string> objects = test::qpdfObjects(pdf);
    // The newline ends the name, so that the page tree's own /Type /Pages is not counted as a
    // page.
    EXPECT_EQ(countObjects(objects, "/Type /Page\n"), 2u);
    // The author is written as hexadecimal UTF-16 behind a byte order mark, four digits for each
    // of the three characters set in threePages.
    EXPECT_EQ(countObjects(objects, "/Author <feff537052375382>"), 1u);

    struct PageCase {
        int page;
        Size size;
        const char* ink;
    };
    for (const PageCase& c : {PageCase{1, {80, 40}, "Magenta"}, PageCase{2, {60, 40}, "Black"}}) {
        const test::Plates plates = test::separateWithGhostscript(pdf, 72, c.page);
        // 80 mm at 72 dpi is 80 / 25.4 * 72, about 227 pixels; one pixel either way is left for
        // rounding.
        EXPECT_NEAR(plates.width, c.size.width / kMmPerInch * 72, 1) << c.page;
        const Point centre{c.size.width / 2, c.size.height / 2};
        EXPECT_NEAR(plates.at(c.ink, centre + Point{-22, -12}), 100, 1) << c.page;
        EXPECT_NEAR(plates.at("Yellow", centre + Point{-28, -18}), 100, 1)
            << "master layer on page " << c.page;
        // Both squares cover this point. Exactly 0 here, against full yellow where the master's
        // square lies bare, shows that the page's square knocks the master out and does not print
        // over it.
        EXPECT_EQ(plates.at("Yellow", centre + Point{-22, -12}), 0)
            << "the master layer lies below the page's";
        EXPECT_EQ(plates.at("Black", centre + Point{5, 5}), 0)
            << "a layer that does not print, page " << c.page;
    }
}

/// Each page's boxes, by name, in millimetres: x, y, width, height, as qpdf lists them.
std::vector<std::map<std::string, Box>> pageBoxes(const std::string& pdf) {
    std::vector<std::map<std::string, Box>> pages;
    // Pages are collected in the order in which qpdf lists their objects, and callers index the
    // result by that order.
    for (const std::string& object : test::qpdfObjects(pdf)) {
        if (object.find("/Type /Page\n") == std::string::npos) continue;
        std::map<std::string, Box>& boxes = pages.emplace_back();
        for (const char* name : {"MediaBox", "BleedBox", "TrimBox"}) {
            const size_t at = object.find(std::string("/") + name + " [");
            // A box that the page does not state gets no entry, so a later at() with its name
            // throws and the test fails instead of comparing zeros.
            if (at == std::string::npos) continue;
            // Skips the slash, the name, the space and the bracket, 8 + 3 = 11 characters for
            // MediaBox, which leaves the stream at the first number.
            std::istringstream numbers(object.substr(at + std::strlen(name) + 3));
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            numbers >> x0 >> y0 >> x1 >> y1;
            // A PDF box gives two opposite corners in points, a Box one corner and a size: [0 0
            // 300 200] becomes about 105.8 x 70.6 mm at 0, 0.
            boxes[name] =
                Box{x0 * kMmPerPoint, y0 * kMmPerPoint, (x1 - x0) * kMmPerPoint, (y1 - y0) * kMmPerPoint};
        }
    }
    return pages;
}

// A tolerance of 1e-4 mm leaves room for the decimals cut off when points are written, and is
// still far finer than the hundredths of a millimetre that the bleed cases tell apart.
void expectBox(const Box& box, const Box& expected) {
    EXPECT_NEAR(box.x, expected.x, 1e-4);
    EXPECT_NEAR(box.y, expected.y, 1e-4);
    EXPECT_NEAR(box.width, expected.width, 1e-4);
    EXPECT_NEAR(box.height, expected.height, 1e-4);
}

TEST(WriterDocument, EveryPageHangsFromThePageTreeWhichCountsThemAll) {
    // As the file is written, before any program tidies it: the tree's one list holds the pages in their
    // order, each names the tree as its parent, and the tree counts them.
    Drawing drawing = threePages();
    // The first two pages once more, which makes five with widths of 60, 80, 60, 60 and 80 mm. The
    // last check reads the order from them: indexes 1 and 4 are the wide ones.
    for (int i = 0; i < 2; ++i) drawing.pages.push_back(drawing.pages[size_t(i)]);
    const std::string pdf = writePdf(drawing);
    // No real count is -1, so a value that was not filled in cannot pass for an answer.
    int count = -1, kids = -1, parented = 0;
    withMupdf("test", [&](fz_context* context) {
        fz_buffer* buffer = fz_new_buffer_from_copied_data(
            context, reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size());
        fz_stream* stream = fz_open_buffer(context, buffer);
        pdf_document* document = pdf_open_document_with_stream(context, stream);
        // The tree and the objects looked up from it are borrowed from the document: they get no
        // drop of their own and must not be used once the document is dropped. Only plain integers
        // leave the lambda.
        pdf_obj* tree = pdf_dict_getp(context, pdf_trailer(context, document), "Root/Pages");
        // Count covers the pages of the whole tree, Kids just the direct children of this node, so
        // 5 in both means a flat tree with no nodes in between.
        count = pdf_dict_get_int(context, tree, PDF_NAME(Count));
        pdf_obj* list = pdf_dict_get(context, tree, PDF_NAME(Kids));
        kids = pdf_array_len(context, list);
        // pdf_objcmp returns 0 for equal objects, so a page is counted when its Parent is this
        // very tree node.
        for (int i = 0; i < kids; ++i)
            if (pdf_objcmp(context, pdf_dict_get(context, pdf_array_get(context, list, i), PDF_NAME(Parent)),
                           tree) == 0)
                ++parented;
        pdf_drop_document(context, document);
        fz_drop_stream(context, stream);
        fz_drop_buffer(context, buffer);
    });
    EXPECT_EQ(count, 5);
    EXPECT_EQ(kids, 5);
    EXPECT_EQ(parented, 5);
    const auto boxes = pageBoxes(pdf);
    ASSERT_EQ(boxes.size(), 5u);
    for (const size_t wide : {1u, 4u}) EXPECT_NEAR(boxes[wide].at("TrimBox").width, 80, 1e-4) << wide;
}

// The media box holds all the artwork, whatever the limit: nothing on the page is cut off.
TEST(WriterDocument, TheBleedBoxTakesInTheArtworkBeyondTheTrimUpToTheLimit) {
    Drawing drawing = threePages();
    // On the first page (60 x 40 mm) a cyan bar runs 5 mm out on the left and 1 mm out at the top.
    drawing.pages[0].layers[0].shapes.push_back(rectangle({-35, 15, 20, 6}, Colour::cmyk(100, 0, 0, 0)));
    // The bleed is left at its default, which the expected boxes show to be 3 mm.
    const std::string pdf = writePdf(drawing, {.lastPage = 2});
    EXPECT_EQ(test::qpdfProblems(pdf), "");
    const auto pages = pageBoxes(pdf);
    ASSERT_EQ(pages.size(), 2u);
    // 65 x 41 mm of media, all of the bar; the bleed box 3 mm of the 5 on the left and the 1 mm at the
    // top; the trim is the page.
    expectBox(pages[0].at("MediaBox"), {0, 0, 65, 41});
    // Boxes are measured from the media box's corner, which the bar pushes 5 mm to the left of the
    // trim. The bleed box therefore starts at 5 - 3 = 2 and is 3 + 60 = 63 wide and 40 + 1 = 41
    // high.
    expectBox(pages[0].at("BleedBox"), {2, 0, 63, 41});
    expectBox(pages[0].at("TrimBox"), {5, 0, 60, 40});
    // Artwork within its page gives the second page no bleed.
    expectBox(pages[1].at("MediaBox"), {0, 0, 80, 40});
    expectBox(pages[1].at("TrimBox"), {0, 0, 80, 40});
    // Read back, the page has the millimetres it was written with.
    const Reading reading = readPdf(pdf, "出血.pdf");
    ASSERT_EQ(reading.drawing.pages.size(), 2u);
    // The size that comes back is the bleed box's, neither the 65 mm of the media nor the 60 mm of
    // the trim. It is compared exactly, so an error picked up on the way through points would
    // show.
    EXPECT_EQ(reading.drawing.pages[0].info.size->width, 63);
    EXPECT_EQ(reading.drawing.pages[0].info.size->height, 41);

    const test::Plates trimmed = test::separateWithGhostscript(pdf, 72);
    EXPECT_NEAR(trimmed.width, 60 / kMmPerInch * 72, 1);
    // 30, 20 is the centre of the trim, so the point is 8, 8, within the first page's cyan square.
    EXPECT_NEAR(trimmed.at("Cyan", Point{30, 20} + Point{-22, -12}), 100, 1)
        << "the page centre stays in the middle of the trim";
    const test::Plates bled = test::separateBleedWithGhostscript(pdf, 72);
    // These points count from the bleed box's corner. The bar covers 0 to 18 by 35 to 41 mm there,
    // so both points lie half a millimetre or less inside an outer edge.
    EXPECT_NEAR(bled.at("Cyan", {0.5, 38}), 100, 1) << "the bar reaches the bleed box's left edge";
    EXPECT_NEAR(bled.at("Cyan", {10, 40.6}), 100, 1) << "and its top edge";
}

TEST(WriterDocument, ArtworkAHairBeyondItsPageAddsNoBleed) {
    // A page of 141.732 points (49.9999 mm) whose artwork stands at 50 mm, as some files have it, and the
    // least that a platesetter's pixel shows.
    struct Case {
        double beyond;
        double bleed;
    };
    // The expected bleeds are the overshoot rounded to the nearest hundredth of a millimetre:
    // 0.004 goes down to 0, 0.006 up to 0.01, and 1 stays 1.
    for (const Case c : {Case{0.0001, 0}, Case{0.004, 0}, Case{0.006, 0.01}, Case{1, 1}}) {
        SCOPED_TRACE(c.beyond);
        Drawing drawing;
        drawing.pages.push_back({.info = {.size = Size{90, 49.9999}}});
        // The rectangle starts on the page's lower edge, half of 49.9999 below the centre. The
        // extra height sticks out at the top alone, and the boxes keep their origin at 0, 0.
        drawing.pages[0].layers.push_back(
            {.shapes = {rectangle({-45, -24.99995, 90, 49.9999 + c.beyond}, Colour::cmyk(0, 0, 0, 100))}});
        const auto pages = pageBoxes(writePdf(drawing));
        ASSERT_EQ(pages.size(), 1u);
        expectBox(pages[0].at("TrimBox"), {0, 0, 90, 49.9999});
        expectBox(pages[0].at("BleedBox"), {0, 0, 90, 49.9999 + c.bleed});
    }
}

TEST(WriterDocument, TheBleedLimitComesFromThePdfSettings) {
    struct Case {
        const char* setting;
        double limit;
    };
    // No setting and text that is no number both give 3, a negative number is raised to 0, and a
    // huge one is cut to kMostBleed.
    for (const Case& c : {Case{nullptr, 3}, Case{"5", 5}, Case{"0", 0}, Case{"2.5", 2.5}, Case{"-4", 0},
                          Case{"abc", 3}, Case{"3mm", 3}, Case{"1e9", kMostBleed}}) {
        DocumentInfo info;
        if (c.setting) info.pdfSettings["BleedLimit"] = c.setting;
        EXPECT_EQ(pdfOptionsOf(info).bleed, c.limit) << (c.setting ? c.setting : "not set");
    }
    Drawing drawing = threePages();
    drawing.pages[0].layers[0].shapes.push_back(rectangle({-35, 15, 20, 6}, Colour::cmyk(100, 0, 0, 0)));
    // Without bleed the bleed box falls together with the trim at x = 5, while the media box keeps
    // its 65 x 41 mm: the limit moves one box and leaves the other alone.
    const auto pages = pageBoxes(writePdf(drawing, {.lastPage = 1, .bleed = 0}));
    ASSERT_EQ(pages.size(), 1u);
    expectBox(pages[0].at("MediaBox"), {0, 0, 65, 41});
    expectBox(pages[0].at("BleedBox"), {5, 0, 60, 40});
    expectBox(pages[0].at("TrimBox"), {5, 0, 60, 40});
}

TEST(WriterDocument, APageOpenedFromAPdfKeepsItsSourcesTrim) {
    const double mm = kMmPerPoint;
    struct Case {
        const char* entries;
        Box media, trim;  ///< Expected, in points from the published page's lower-left corner.
    };
    // The published page is the source's bleed box, or its media box where it states none. In the
    // second case the bleed box starts at 10, 10, so the trim's corner moves from 20, 20 to 20 -
    // 10 = 10 both ways. Under a quarter turn clockwise a point x, y of the 300 x 200 page goes to
    // y, 300 - x: the trim's 10 to 290 across becomes 10 to 290 up, and its 20 to 190 up becomes
    // 20 to 190 across.
    const Case cases[] = {
        {"/MediaBox [0 0 300 200] /TrimBox [10 20 290 190]", {0, 0, 300, 200}, {10, 20, 280, 170}},
        {"/MediaBox [0 0 320 220] /BleedBox [10 10 310 210] /TrimBox [20 20 300 200]",
         {0, 0, 300, 200},
         {10, 10, 280, 180}},
        // Turned clockwise, the trim turns with the page.
        {"/MediaBox [0 0 300 200] /TrimBox [10 20 290 190] /Rotate 90", {0, 0, 200, 300}, {20, 10, 170, 280}},
        {"/MediaBox [0 0 300 200]", {0, 0, 300, 200}, {0, 0, 300, 200}},
        // A trim box beyond the page is cut by it.
        {"/MediaBox [0 0 300 200] /TrimBox [-10 20 290 250]", {0, 0, 300, 200}, {0, 20, 290, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        // The yellow runs to 400 points, past the right and top of these pages, yet the media box
        // is expected at the page's own size: what the source page cuts off does not count as
        // artwork beyond the trim.
        const Reading reading = readPdf(
            test::pdfOf({test::FixturePage{"0 0 1 0 k 0 0 400 400 re f", "<<>>", c.entries}}), "job.pdf");
        const std::string pdf = writePdf(reading.drawing);
        EXPECT_EQ(test::qpdfProblems(pdf), "");
        const auto pages = pageBoxes(pdf);
        ASSERT_EQ(pages.size(), 1u);
        const auto inMm = [mm](const Box& points) {
            return Box{points.x * mm, points.y * mm, points.width * mm, points.height * mm};
        };
        expectBox(pages[0].at("MediaBox"), inMm(c.media));
        // The bleed box takes in the whole published page, even where that is more than the usual
        // limit: 20 points below the trim in the first case are 7.06 mm, not 3.
        expectBox(pages[0].at("BleedBox"), inMm(c.media));
        expectBox(pages[0].at("TrimBox"), inMm(c.trim));
    }
    // Placed elsewhere than as it was opened, a page is artwork: the trim is the page it is on.
    Reading reading = readPdf(
        test::pdfOf({test::FixturePage{"", "<<>>", "/MediaBox [0 0 300 200] /TrimBox [10 20 290 190]"}}),
        "job.pdf");
    // This shape is the container that the reader puts the opened page in. Moving it by 5 mm is
    // enough to lose the source's trim of 280 x 170 points at 10, 20.
    Shape& placed = reading.drawing.pages[0].layers[0].shapes[0];
    placed.transform = placed.transform.then(Matrix::translation({5, 0}));
    expectBox(pageBoxes(writePdf(reading.drawing))[0].at("TrimBox"), {0, 0, 300 * mm, 200 * mm});
}

TEST(WriterDocument, APageWithoutContentsOrWithBrokenPartsIsWrittenAsItDraws) {
    // A blank page may have no contents at all, and a damaged file may point them at something else; a
    // part of the contents that is no stream draws nothing, and the parts around it still do.
    test::PdfBuilder builder;
    // The pages name the tree as their parent and the tree lists the pages, so its number is
    // reserved first and its dictionary set once the pages have theirs.
    const int tree = builder.reserve();
    const int cyan = builder.addStream("", "1 0 0 0 k 0 0 200 100 re f");
    const int number = builder.add("42");
    // Three pages follow: one without a Contents entry, one whose Contents is the number 42, and
    // one with an array of that number and a real stream. Only the third should print.
    std::string kids;
    for (const std::string& contents :
         {std::string(), " /Contents " + std::to_string(number) + " 0 R",
          " /Contents [" + std::to_string(number) + " 0 R " + std::to_string(cyan) + " 0 R]"})
        kids +=
            std::to_string(builder.add("<</Type /Page /Parent " + std::to_string(tree) +
                                       " 0 R /MediaBox [0 0 200 100] /Resources <<>>" + contents + ">>")) +
            " 0 R ";
    builder.set(tree, "<</Type /Pages /Kids [" + kids + "] /Count 3>>");
    const std::string source =
        builder.file(builder.add("<</Type /Catalog /Pages " + std::to_string(tree) + " 0 R>>"));
    const std::string pdf = writePdf(readPdf(source, "job.pdf").drawing);
    EXPECT_EQ(test::qpdfProblems(pdf), "");
    ASSERT_EQ(pageBoxes(pdf).size(), 3u);
    // The point lies within the cyan rectangle, which is about 70 x 35 mm, so a page that wrongly
    // drew the stream would show ink here.
    for (int page : {1, 2})
        EXPECT_EQ(test::separateWithGhostscript(pdf, 36, page).inksAt({30, 20}).size(), 0u);
    EXPECT_EQ(test::separateWithGhostscript(pdf, 36, 3).at("Cyan", {30, 20}), 100);
}

TEST(WriterDocument, NumbersAreShortAndFreeOfFloatNoise) {
    struct Case {
        double value;
        int decimals;
        const char* written;
    };
    // Zeros are cut only behind a point, so 100 with no decimals stays 100. What rounds to nothing
    // loses its minus sign as well, and halves go away from zero, 1.00005 to 1.0001 and -1.00005
    // to -1.0001. NaN and infinity become 0, unlike finite values that are too large, which are
    // held at the limit.
    for (const Case& c :
         {Case{0, 4, "0"}, Case{-0.0, 4, "0"}, Case{0.00004, 4, "0"}, Case{-0.00004, 4, "0"}, Case{1, 4, "1"},
          Case{100, 0, "100"}, Case{100, 4, "100"}, Case{-2.5, 4, "-2.5"}, Case{0.1 + 0.2, 4, "0.3"},
          Case{2.834645669, 6, "2.834646"}, Case{-0.05, 4, "-0.05"}, Case{1.00005, 4, "1.0001"},
          Case{-1.00005, 4, "-1.0001"}, Case{123456789.123456, 2, "123456789.12"},
          Case{1e20, 4, "100000000000000000000.0"}, Case{7.25, 12, "7.25"}, Case{std::nan(""), 4, "0"},
          Case{-INFINITY, 4, "0"}, Case{2147483647, 4, "2147483647"}, Case{-2147483647, 0, "-2147483647"},
          // beyond what a reader holds as an integer: a real, with its point
          Case{2147483648, 4, "2147483648.0"}, Case{-3e9, 2, "-3000000000.0"},
          // beyond what a reader holds as a real: the largest it does, never "inf"
          Case{1e308, 4, "340282346638528859811704183484516925440.0"},
          Case{-1e300, 0, "-340282346638528859811704183484516925440.0"}})
        EXPECT_EQ(pdfNumber(c.value, c.decimals), c.written) << c.value << " to " << c.decimals;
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
    // Channels are written as fractions with up to four decimals: 200 / 255 is 0.7843, and 128 /
    // 255 is 0.5020, which loses its last zero.
    const std::string published = contents(writePdf(drawing));
    EXPECT_NE(published.find("0.7843 0.1176 0.1569 rg"), std::string::npos);
    EXPECT_NE(published.find("0.502 g"), std::string::npos);
    EXPECT_NE(published.find("0.1 0.2 0.3 0.4 k"), std::string::npos);
    const std::string separated = contents(writePdf(drawing, {.processColours = ProcessColours::Separated}));
    EXPECT_EQ(separated.find(" rg"), std::string::npos);
    // The newline keeps the gs operator, which sets a graphics state, from being taken for the
    // grey operator g.
    EXPECT_EQ(separated.find(" g\n"), std::string::npos);
    // Black is the complement of the grey: 1 - 0.502 = 0.498.
    EXPECT_NE(separated.find("0 0 0 0.498 k"), std::string::npos) << "grey onto black alone";
    EXPECT_NE(separated.find("0.1 0.2 0.3 0.4 k"), std::string::npos) << "CMYK untouched";
}

TEST(WriterDocument, AFileIsWrittenWholeOrNotAtAll) {
    const test::ScratchFolder folder;
    writeFile(folder / "印样.pdf", "old");
    Drawing drawing = threePages();
    // The drawing has three pages, so a range that starts at the fourth holds nothing to write.
    // The call must fail before it touches the file that is already there.
    EXPECT_THROW(writePdf(drawing, folder / "印样.pdf", {.firstPage = 4}), HostError);
    EXPECT_EQ(readFile(folder / "印样.pdf"), "old");
    writePdf(drawing, folder / "印样.pdf");
    EXPECT_TRUE(readFile(folder / "印样.pdf").starts_with("%PDF-"));
    // One entry in the folder means that neither the failed nor the finished write left a working
    // file beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(WriterDocument, AStreamMadeApartIsWrittenInItsPlaceAndWhatItThrowsFailsTheFile) {
    std::string ops;
    for (int i = 0; i < 50; ++i) ops += "0 0 m " + std::to_string(i) + " 10 l S\n";
    // Builds a file of one page whose contents come from make. The stream's number is known as
    // soon as it is added, so the page can refer to it whatever the text turns out to be. pack
    // goes to both the stream and the file.
    const auto fileWith = [&](bool pack, std::function<std::string()> make) {
        PdfOutput out;
        const int stream = out.addStreamMadeApart("<< >>", std::move(make), pack);
        out.addPage(out.add("<< /Type /Page /MediaBox [0 0 10 10] /Contents " + objectRef(stream) + " >>"));
        return out.save(pack);
    };
    const std::string plain = fileWith(false, [&] { return ops; });
    // Unpacked, the text stands in the file byte for byte. Packed, it can no longer be found, and
    // its fifty nearly equal lines make the file smaller.
    EXPECT_NE(plain.find(ops), std::string::npos);
    const std::string packed = fileWith(true, [&] { return ops; });
    EXPECT_EQ(packed.find(ops), std::string::npos);
    EXPECT_NE(packed.find("/FlateDecode"), std::string::npos);
    EXPECT_LT(packed.size(), plain.size());
    // The return type has to be spelled out: a lambda that only throws would return void, which
    // does not convert to a function giving a string.
    EXPECT_THROW(fileWith(true, []() -> std::string { throw HostError("无法嵌入字体"); }), HostError);
}

}  // namespace
}  // namespace ovelin::drawing
