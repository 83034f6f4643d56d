/*
 * Checks how foreign files open, before any page content is parsed: the size and placement of each
 * page, what is repaired with a warning, and what is refused. Most files are built in memory and
 * given to readPdf with a name, since errors and warnings must carry that name; the last test goes
 * through readForeignFile and real files. A file that can be used gives a Reading with its pages
 * and its warnings, and one that cannot throws a HostError.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "drawing/pdf/reader.h"
#include "drawing/pdf/reader_fixture.h"
#include "host/error.h"
#include "platform/files.h"
#include "support/scratch_folder.h"

namespace ovelin::drawing {
namespace {

using test::FixturePage;
using test::pdfOf;
using ::testing::HasSubstr;

// In millimetres, and far finer than a float can hold: near 272 points a float moves in steps of
// about 0.00003. The rows written for 96 and 210 mm therefore pass only if the reader gives back
// those very sizes.
constexpr double kTolerance = 1e-9;

// A failure is reported at a line in here, so a caller that loops over cases needs a SCOPED_TRACE
// to tell which one failed.
void expectNear(const Box& actual, const Box& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.width, expected.width, kTolerance);
    EXPECT_NEAR(actual.height, expected.height, kTolerance);
}

TEST(ReaderOpen, EachPageIsOneUnparsedClipContainerOfItsBox) {
    const double mm = kMmPerPoint;
    // The rows show which box wins: BleedBox before CropBox before MediaBox, while TrimBox plays
    // no part. In the third row the bleed from 20 to 120 and 20 to 70 gives 100 by 50 points. In
    // the fourth, the bleed from -50 to 150 is cut to the crop's 0 to 100. Sizes are as shown,
    // after turning and after UserUnit: a box of 100 by 50 with a unit of 2 counts as 200 by 100.
    struct Case {
        std::string entries;
        Size size;          ///< In points.
        Point pdfCorner;    ///< The lower-left corner of the box, which must land at the shown lower left...
        Point shownCorner;  ///< ...here, relative to the shown size's lower-left corner, in points.
    } cases[] = {
        {"/MediaBox [0 0 200 100]", {200, 100}, {0, 0}, {0, 0}},
        {"/MediaBox [0 0 200 100] /CropBox [10 10 110 60]", {100, 50}, {10, 10}, {0, 0}},
        {"/MediaBox [0 0 200 100] /CropBox [10 10 190 90] /BleedBox [20 20 120 70] /TrimBox [30 30 40 40]",
         {100, 50},
         {20, 20},
         {0, 0}},
        // A BleedBox beyond the CropBox is cut by it; a degenerate one is ignored.
        {"/MediaBox [0 0 200 100] /CropBox [0 0 100 100] /BleedBox [-50 0 150 100]",
         {100, 100},
         {0, 0},
         {0, 0}},
        {"/MediaBox [0 0 200 100] /BleedBox [5 5 5 90]", {200, 100}, {0, 0}, {0, 0}},
        // Turned pages are shown turned clockwise: the box's lower-left corner goes to the top left.
        {"/MediaBox [0 0 200 100] /Rotate 90", {100, 200}, {0, 0}, {0, 200}},
        {"/MediaBox [0 0 200 100] /Rotate -90", {100, 200}, {0, 0}, {100, 0}},
        {"/MediaBox [0 0 200 100] /Rotate 180", {200, 100}, {0, 0}, {200, 100}},
        {"/MediaBox [100 0 0 50] /UserUnit 2", {200, 100}, {0, 0}, {0, 0}},
        // Boxes read as floats: the millimetres they were written for, without the float's tail.
        {"/MediaBox [0 0 272.1259843 595.2755906]", {96 / mm, 210 / mm}, {0, 0}, {0, 0}},
        {"/MediaBox [0 0 595.28 841.89]", {595.28, 841.89}, {0, 0}, {0, 0}},
        {"/MediaBox [-10.25 0 261.8759843 595.2755906] /Rotate 90",
         {210 / mm, 96 / mm},
         {-10.25, 0},
         {0, 96 / mm}},
        // Boxes out of all measure are damage: a Letter page stands in, with a warning.
        {"/MediaBox [0 0 99999999999 99999999999]", {612, 792}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        const Reading reading = readPdf(pdfOf({FixturePage{"", "<<>>", c.entries}}), "稿件.pdf");
        // Only the box of absurd size may warn. Reversed corners, a degenerate BleedBox and a
        // negative turn are accepted without a word.
        EXPECT_EQ(reading.warnings.size(), c.entries.find("99999999999") == std::string::npos ? 0u : 1u);
        ASSERT_EQ(reading.drawing.pages.size(), 1u);
        const Page& page = reading.drawing.pages[0];
        ASSERT_TRUE(page.info.size);
        EXPECT_NEAR(page.info.size->width, c.size.width * mm, kTolerance);
        EXPECT_NEAR(page.info.size->height, c.size.height * mm, kTolerance);
        ASSERT_EQ(page.layers.size(), 1u);
        EXPECT_EQ(page.layers[0].info.name, "图层 1");
        ASSERT_EQ(page.layers[0].shapes.size(), 1u);

        const Shape& container = page.layers[0].shapes[0];
        // The page is centred on the origin, so its lower-left corner lies at minus half its size:
        // a page of 200 by 100 points begins at about -35.28, -17.64 mm.
        const Box shown = Box::around({}, *page.info.size);
        EXPECT_TRUE(container.isClip());
        EXPECT_EQ(container.fill->type, FillType::None);
        EXPECT_EQ(container.outline->type, OutlineType::None);
        expectNear(*boundsOf(container), shown);
        // The bounds were asked for just above, so this also shows that they are known without
        // parsing the contents.
        ASSERT_FALSE(container.contents->isParsed());
        const PdfFragment& fragment = *container.contents->source();
        EXPECT_EQ(fragment.page, 0);
        // Empty content means the page's operators as a whole, not a page without any.
        EXPECT_TRUE(fragment.content.empty());
        expectNear(fragment.bounds, shown);
        // Size and bounds alone would not notice a page that is shifted or turned the wrong way.
        // In the second row the corner 10, 10 must land at -50, -25 points, which is about -17.64,
        // -8.82 mm.
        const Point corner = fragment.toShape.map(c.pdfCorner);
        EXPECT_NEAR(corner.x, shown.x + c.shownCorner.x * mm, kTolerance);
        EXPECT_NEAR(corner.y, shown.y + c.shownCorner.y * mm, kTolerance);
    }
}

TEST(ReaderOpen, ManyPagesOpenWithoutParsingAndInheritTheirBoxes) {
    // The pages have no MediaBox of their own; the one given to pdfOf below is for them to
    // inherit. Page 7 adds only a turn, so its inherited 300 by 150 shows as 150 wide.
    std::vector<FixturePage> pages(40, FixturePage{"0 0 m 10 10 l S", "<<>>", ""});
    pages[7].entries = "/Rotate 270";
    const Reading reading = readPdf(pdfOf(pages, "/MediaBox [0 0 300 150]"), "书.pdf");
    ASSERT_EQ(reading.drawing.pages.size(), 40u);
    for (size_t i = 0; i < pages.size(); ++i) {
        const Page& page = reading.drawing.pages[i];
        const Shape& container = page.layers.at(0).shapes.at(0);
        // Checked for each page, since parsing them all on opening would make long documents slow
        // to open.
        EXPECT_FALSE(container.contents->isParsed());
        EXPECT_EQ(container.contents->source()->page, static_cast<int>(i));
        EXPECT_NEAR(page.info.size->width, (i == 7 ? 150 : 300) * kMmPerPoint, kTolerance);
    }
    // The first and the last page must share one source, so that the file is not held again for
    // each page.
    EXPECT_EQ(reading.drawing.pages[0].layers[0].shapes[0].contents->source()->source,
              reading.drawing.pages[39].layers[0].shapes[0].contents->source()->source);
}

TEST(ReaderOpen, HostileFilesGiveAnErrorNamingTheFile) {
    const std::string good = pdfOf("0 0 m 10 10 l S");
    std::string nested = "<</Type /Page /Parent 1 0 R /MediaBox [0 0 10 10] /Deep ";
    // The arrays are never closed. A parser that calls itself for each bracket without a limit
    // would run out of stack here, which no catch could turn into an error.
    for (int i = 0; i < 100000; ++i) nested += "[";
    test::PdfBuilder deep;
    // The tree is reserved first and the page added next, which makes them objects 1 and 2, the
    // numbers written into the texts.
    const int tree = deep.reserve();
    deep.add(nested);
    deep.set(tree, "<</Type /Pages /Kids [2 0 R] /Count 1>>");
    const int deepRoot = deep.add("<</Type /Catalog /Pages 1 0 R>>");

    test::PdfBuilder secret;
    const int encrypt = secret.add("<</Filter /Standard /V 1 /R 2 /P -4 /O <" + std::string(64, 'A') +
                                   "> /U <" + std::string(64, '7') + ">>>");
    // Page and tree refer to each other, so the tree's number is reserved before the page is
    // written and its content is set afterwards.
    const int secretTree = secret.reserve();
    const int secretPage =
        secret.add("<</Type /Page /Parent " + std::to_string(secretTree) + " 0 R /MediaBox [0 0 10 10]>>");
    secret.set(secretTree, "<</Type /Pages /Kids [" + std::to_string(secretPage) + " 0 R] /Count 1>>");
    // /Encrypt and /ID belong in the trailer, not in an object, so they are passed to file() as
    // extra text. The standard handler works the ID into its key.
    const std::string secretFile =
        secret.file(secret.add("<</Type /Catalog /Pages " + std::to_string(secretTree) + " 0 R>>"),
                    " /Encrypt " + std::to_string(encrypt) +
                        " 0 R /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]");

    // The field says holds words the error must contain. When it is empty, both outcomes pass,
    // opening or a HostError, as long as the reader comes back at all.
    const struct {
        std::string name;
        std::string bytes;
        std::string says;
    } cases[] = {
        {"空.pdf", "", "空文件"},
        {"乱码.pdf", std::string(5000, 'x'), "无法打开"},
        {"半截.pdf", good.substr(0, 9), "无法打开"},
        {"无页.pdf", pdfOf(std::vector<FixturePage>{}), "没有页面"},
        {"加密.pdf", secretFile, "密码"},
        {"深.pdf", deep.file(deepRoot), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const Reading reading = readPdf(c.bytes, c.name);
            // A file that opens at all must have been whole enough to keep its pages.
            EXPECT_EQ(c.says, "") << "opened";
            // Reached by a file that opened; one with no pages would leave nothing to show, so it
            // has to be refused instead.
            EXPECT_FALSE(reading.drawing.pages.empty());
        } catch (const HostError& error) {
            // Only HostError is caught. An exception of another type leaves the loop and fails the
            // test, so errors of the PDF library must not get through as they are.
            EXPECT_THAT(error.what(), HasSubstr(c.name));
            EXPECT_THAT(error.what(), HasSubstr(c.says));
        }
    }
}

TEST(ReaderOpen, DamagedFilesOpenWithAWarning) {
    std::string file = pdfOf({FixturePage{"0 0 m 10 10 l S"}, FixturePage{"0 0 m 5 5 l S"}});
    // Break the cross-reference table: every offset now points at the wrong place.
    const size_t xref = file.find("xref\n");
    // An entry in use reads like 0000000123 00000 n, so the byte before the match is the offset's
    // last digit, and 123 becomes 127. Changing digits in place keeps the file's length, so
    // startxref still leads to the table.
    for (size_t at = file.find(" 00000 n", xref); at != std::string::npos; at = file.find(" 00000 n", at + 1))
        file[at - 1] = '7';
    const Reading reading = readPdf(file, "坏表.pdf");
    ASSERT_EQ(reading.drawing.pages.size(), 2u);
    ASSERT_EQ(reading.warnings.size(), 1u);
    EXPECT_THAT(reading.warnings[0], HasSubstr("坏表.pdf"));

    // A page tree that claims more pages than the file holds opens the pages there are.
    for (const std::string claim : {"/Count 9", "/Count 999999999"}) {
        SCOPED_TRACE(claim);
        std::string inflated = pdfOf("0 0 m 10 10 l S");
        // Eight is the length of "/Count 1". The longer claim pushes everything after it along, so
        // offsets in the cross-reference table no longer fit either.
        inflated.replace(inflated.find("/Count 1"), 8, claim);
        const Reading opened = readPdf(inflated, "页数.pdf");
        EXPECT_EQ(opened.drawing.pages.size(), 1u);
        // The shifted offsets may bring a warning of their own, so the number of warnings is left
        // open and only the last one is looked at.
        ASSERT_FALSE(opened.warnings.empty());
        EXPECT_THAT(opened.warnings.back(), HasSubstr("页数"));
    }
}

TEST(ReaderOpen, APageOfNoSizeOrNoUnitOpensAsLetterOrInPointsWithAWarning) {
    // A MediaBox of no size, of numbers that are none, or past any page, and a UserUnit of no size or past
    // any page, are taken as Letter and as one point, and the warning names the pages; good ones say nothing.
    const struct {
        // Widths are in millimetres: 612 points of Letter are 215.9, 200 points are 70.555556, and
        // with a unit of 2 they are 141.111111. A bad unit leaves the box as it is and counts as
        // 1.
        const char* entries;
        bool warned;
        double width;
    } cases[] = {
        {"/MediaBox [0 0 0 0]", true, 215.9},
        {"/MediaBox [0 0 nan 100]", true, 215.9},
        {"/MediaBox [0 0 100]", true, 215.9},
        {"/MediaBox [0 0 99999999 100]", true, 215.9},
        {"/MediaBox [0 0 200 100] /UserUnit 0", true, 70.555556},
        {"/MediaBox [0 0 200 100] /UserUnit -2", true, 70.555556},
        {"/MediaBox [0 0 200 100] /UserUnit 99999999", true, 70.555556},
        {"/MediaBox [0 0 200 100]", false, 70.555556},
        {"/MediaBox [0 0 200 100] /UserUnit 2", false, 141.111111},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        // The first page is good, so the warning has to name page 2, counted from 1, and only that
        // one.
        const Reading reading =
            readPdf(pdfOf({FixturePage{"0 0 m 10 10 l S"}, FixturePage{"0 0 m 5 5 l S", "<<>>", c.entries}}),
                    "框.pdf");
        ASSERT_EQ(reading.drawing.pages.size(), 2u);
        // The expected widths are written with six decimals, so the tolerance is wider than
        // elsewhere.
        EXPECT_NEAR(reading.drawing.pages[1].info.size->width, c.width, 1e-5);
        ASSERT_EQ(reading.warnings.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_THAT(reading.warnings[0], HasSubstr("“框.pdf”第 2 页的页面框或单位无效"));
        }
    }
}

TEST(ReaderOpen, ReadsFilesByTheirExtensionAndRefusesDrawingsItCannotRead) {
    const test::ScratchFolder folder;
    // The extension is in capitals on purpose: it must be recognised whatever its case.
    writeFile(folder / "稿.PDF", pdfOf("0 0 m 10 10 l S"));
    EXPECT_EQ(readForeignFile(folder / "稿.PDF").drawing.pages.size(), 1u);
    writeFile(folder / "稿.cdr", "RIFF....CDR");
    try {
        readForeignFile(folder / "稿.cdr");
        // Reached only if the call returns, so a reader that accepts the file without an error
        // fails the test too.
        ADD_FAILURE() << "a drawing that cannot be read was read";
    } catch (const HostError& error) {
        EXPECT_THAT(error.what(), HasSubstr("稿.cdr"));
        // The message must also tell the user the way out, which is to export the drawing as PDF.
        EXPECT_THAT(error.what(), HasSubstr("导出为 PDF"));
    }
    // A file that is not there must end in the same type of error as one that cannot be read.
    EXPECT_THROW(readForeignFile(folder / "不在.pdf"), HostError);
}

}  // namespace
}  // namespace ovelin::drawing
