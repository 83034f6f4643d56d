#include <gtest/gtest.h>

#include "drawing/api/state.h"
#include "drawing/formats/ovl.h"
#include "drawing/pdf/reader.h"
#include "drawing/pdf/reader_fixture.h"
#include "drawing/pdf/writer.h"
#include "platform/files.h"
#include "support/plates.h"
#include "support/scratch_folder.h"

// A page's transparency group says in what space its artwork blends. The page keeps it as its own, as it
// came, unclipped and saved; a page placed on a sheet blends within itself as it did on its page.

namespace ovelin::drawing {
namespace {

using test::FixturePage;
using test::pdfOf;

/// A page whose group is `group`: a cyan and magenta backdrop, an orange band that multiplies with it, and
/// (unless not `masked`) a black word masked by the luminosity of two greys, which stays as it came.
/// Blended in another space than the group's, the band and the word print other inks.
std::string pageWithGroup(const std::string& group, bool masked = true) {
    test::PdfBuilder builder;
    const int mask = builder.addStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group <</S /Transparency /CS /DeviceGray>>",
        "0.2 g 20 20 160 160 re f 0.8 g 60 60 80 80 re f");
    const int font = builder.add("<</Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold>>");
    const std::string resources =
        "<</ExtGState <</M <</BM /Multiply>> /S <</SMask <</S /Luminosity /G " + std::to_string(mask) +
        " 0 R>>>> /Off <</SMask /None /BM /Normal>>>> /Font <</F " + std::to_string(font) + " 0 R>>>>";
    const std::string content =
        std::string("0.2 0.8 0 0 k 0 0 200 200 re f /M gs 0 0.3 0.9 0.1 k 20 100 160 60 re f ") +
        (masked ? "/S gs BT /F 1 Tf 0 0 0 1 k 120 0 0 120 10 10 Tm (Ag) Tj ET /Off gs" : "");
    return pdfOf({FixturePage{content, resources,
                              "/MediaBox [0 0 200 200]" + (group.empty() ? "" : " /Group " + group)}},
                 {}, builder);
}

/// The group entry of the first page of a written file, as qpdf lists it; empty without one.
std::string pageGroupOf(const std::string& pdf) {
    for (const std::string& object : test::qpdfObjects(pdf)) {
        if (object.find("/Type /Page\n") == std::string::npos) continue;
        const size_t at = object.find("/Group");
        return at == std::string::npos ? "" : object.substr(at, object.find(">>", at) - at);
    }
    return "";
}

TEST(PageGroup, APageBlendsInItsOwnGroupAsItCameUnclippedSavedAndPlaced) {
    const struct {
        std::string name;
        std::string group;
        std::string written;  ///< What the page's own group names, "" for no group.
    } cases[] = {
        {"RGB", "<</S /Transparency /CS /DeviceRGB>>", "/DeviceRGB"},
        {"grey", "<</Type /Group /S /Transparency /CS /DeviceGray>>", "/DeviceGray"},
        {"CMYK", "<</S /Transparency /CS /DeviceCMYK>>", "/DeviceCMYK"},
        {"CMYK, knocking out", "<</S /Transparency /CS /DeviceCMYK /K true>>", "/K true"},
        {"no space named", "<</S /Transparency>>", "/Transparency"},
        {"no group", "", ""},
    };
    const test::ScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = pageWithGroup(c.group);
        const auto judge = [&](const std::string& how, const std::string& written) {
            SCOPED_TRACE(how);
            EXPECT_EQ(test::qpdfProblems(written), "");
            EXPECT_LE(test::platesApart(file, written, 150).outside, 0.002);
            const std::string group = pageGroupOf(written);
            if (c.written.empty())
                EXPECT_EQ(group, "");
            else
                EXPECT_NE(group.find(c.written), std::string::npos) << group;
        };
        Reading reading = readPdf(file, "组.pdf");
        judge("as it came", writePdf(reading.drawing));

        // Placed on a page of a drawing of our own, which has no group: the sheet takes the placed page's.
        Drawing sheet;
        sheet.pages.emplace_back().info.size = reading.drawing.pages.at(0).info.size;
        sheet.pages[0].layers.push_back({.shapes = reading.drawing.pages.at(0).layers.at(0).shapes});
        judge("placed", writePdf(sheet));

        Layer& layer = reading.drawing.pages.at(0).layers.at(0);
        layer.shapes = std::vector<Shape>(layer.shapes.at(0).contents->shapes());
        judge("unclipped", writePdf(reading.drawing));
        saveOvl(reading.drawing, folder / "组.ovl");
        judge("unclipped and saved", writePdf(loadOvl(folder / "组.ovl")));
    }
}

TEST(PageGroup, APageImportedOntoOneOfOursAndTakenOutGivesItsGroupToThatPage) {
    drawing::api::ApplicationState::instance()->reset();
    const test::ScratchFolder folder;
    // Nothing on it stays as it came, which would name its page.
    const std::string file = pageWithGroup("<</S /Transparency /CS /DeviceRGB>>", false);
    writeFile(folder / "组.pdf", file);
    HostApplication app;
    HostDocument document = app.CreateDocument(200 * kMmPerPoint, 200 * kMmPerPoint);
    HostLayer layer = document.ActiveLayer();
    layer.ImportFile((folder / "组.pdf").string());
    HostShape page = layer.Shapes().Item(1);
    page.AlignToPageCenter(Align::Centre);
    page.PowerClip().ExtractShapes();
    page.Delete();
    document.PublishToPdf((folder / "out.pdf").string());
    const std::string written = readFile(folder / "out.pdf");
    EXPECT_NE(pageGroupOf(written).find("/DeviceRGB"), std::string::npos);
    EXPECT_LE(test::platesApart(file, written, 150).outside, 0.002);
    // Taken back, the page placed as it came blends as it did.
    document.Undo(2);
    document.PublishToPdf((folder / "back.pdf").string());
    EXPECT_EQ(test::qpdfProblems(readFile(folder / "back.pdf")), "");
    EXPECT_LE(test::platesApart(file, readFile(folder / "back.pdf"), 150).outside, 0.002);
}

TEST(PageGroup, PagesOfTwoGroupsOnOneSheetEachBlendAsOnTheirOwnPage) {
    // Side by side on a sheet twice as wide: the RGB page on the left, the grey one on the right.
    const std::string rgb = pageWithGroup("<</S /Transparency /CS /DeviceRGB>>"),
                      grey = pageWithGroup("<</S /Transparency /CS /DeviceGray>>");
    Reading left = readPdf(rgb, "左.pdf"), right = readPdf(grey, "右.pdf");
    const Size page = *left.drawing.pages.at(0).info.size;
    Drawing sheet;
    sheet.pages.emplace_back().info.size = Size{page.width * 2, page.height};
    Shape a = left.drawing.pages[0].layers[0].shapes.at(0), b = right.drawing.pages[0].layers[0].shapes.at(0);
    a.transform = Matrix::translation({-page.width / 2, 0});
    b.transform = Matrix::translation({page.width / 2, 0});
    sheet.pages[0].layers.push_back({.shapes = {a, b}});
    const std::string written = writePdf(sheet);
    EXPECT_EQ(test::qpdfProblems(written), "");
    // The sheet's own group is the press's, as the two differ.
    EXPECT_NE(pageGroupOf(written).find("/DeviceCMYK"), std::string::npos);
    const test::Plates made = test::separateWithGhostscript(written, 72);
    for (const auto& [source, offset] : {std::pair{rgb, 0.0}, std::pair{grey, page.width}}) {
        const test::Plates own = test::separateWithGhostscript(source, 72);
        int differ = 0;
        for (const auto& [ink, plate] : own.plates)
            for (int row = 0; row < own.height; ++row)
                for (int column = 0; column < own.width; ++column) {
                    const double x = (column + 0.5) / 72 * kMmPerInch,
                                 y = (own.height - row - 0.5) / 72 * kMmPerInch;
                    differ += std::abs(own.at(ink, {x, y}) - made.at(ink, {x + offset, y})) > 5;
                }
        EXPECT_LE(differ, own.width * own.height / 100);
    }
}

}  // namespace
}  // namespace ovelin::drawing
