#include "fixture.h"

#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "drawing/pdf/budget.h"
#include "drawing/pdf/reader_fixture.h"
#include "platform/files.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

using PaintBudgets = HostFixture;

/// Every way the host has MuPDF run a page: the bitmap files, a shape painted as a bitmap, the notes on
/// what an embedded object uses.
struct WayIn {
    const char* what;
    std::function<void(HostDocument&, HostShape&, const std::filesystem::path&)> run;
};
void exportPage(HostDocument& document, const std::filesystem::path& file, FileFormat format) {
    document.ExportWithOptions(file.string(), format, ExportRange::Page,
                               {.ResolutionX = 72, .ResolutionY = 72});
}
const WayIn kWaysIn[] = {
    {"TIFF",
     [](HostDocument& d, HostShape&, const auto& f) { exportPage(d, f / "out.tif", FileFormat::Tiff); }},
    {"JPEG",
     [](HostDocument& d, HostShape&, const auto& f) { exportPage(d, f / "out.jpg", FileFormat::Jpeg); }},
    {"PSD",
     [](HostDocument& d, HostShape&, const auto& f) { exportPage(d, f / "out.psd", FileFormat::Psd); }},
    {"as a bitmap",
     [](HostDocument&, HostShape& page, const auto&) { page.ConvertToBitmap({.resolution = 72}).Delete(); }},
    // Forms so deep stay as they came, an embedded object inside the page, whose notes run them.
    {"what its contents use",
     [](HostDocument&, HostShape& page, const auto&) {
         const HostShapes contents = page.PowerClip().Shapes();
         for (int i = 1; i <= contents.Count(); ++i)
             if (contents.Item(i).Type() == ShapeType::Embedded) contents.Item(i).EmbeddedContents();
     }},
};

TEST_F(PaintBudgets, APageThatAsksForEndlessWorkIsRefusedEveryWayInAndStaysAsItWas) {
    const test::ScratchFolder folder;
    // 2^40 paints; 2^12 is a page like any other. A Type 3 glyph's procedure is run when its font is
    // loaded, before anything the page draws.
    struct Endless {
        const char* what;
        std::string (*pdf)(int depth);
    };
    for (const Endless& endlessPage :
         {Endless{"forms", test::formsDrawingTheNextTwice},
          Endless{"a Type 3 glyph drawing forms", test::glyphsDrawingFormsTwice}})
        for (const WayIn& way : kWaysIn) {
            SCOPED_TRACE(std::string(endlessPage.what) + ", " + way.what);
            writeFile(folder / "endless.pdf", endlessPage.pdf(40));
            writeFile(folder / "fine.pdf", endlessPage.pdf(12));
            HostDocument endless = app.OpenDocument((folder / "endless.pdf").string());
            HostShape page = endless.ActivePage().Shapes().Item(1);
            try {
                way.run(endless, page, folder.path());
                ADD_FAILURE() << "not refused";
            } catch (const HostError& error) {
                EXPECT_NE(std::string(error.what()).find(drawing::kTooComplex), std::string::npos)
                    << error.what();
            }
            EXPECT_EQ(endless.ActivePage().Shapes().Count(), 1);
            EXPECT_FALSE(page.PowerClip().IsNull()) << "the page is still the page as it came";
            endless.Close();

            HostDocument fine = app.OpenDocument((folder / "fine.pdf").string());
            HostShape finePage = fine.ActivePage().Shapes().Item(1);
            EXPECT_NO_THROW(way.run(fine, finePage, folder.path()));
            fine.Close();
        }
}

/// A page whose few calls paint endlessly, and the same made small enough to paint.
struct CostlyPage {
    const char* what;
    std::string (*pdf)(bool endless);
};
std::string tilesOf(bool endless) {
    // A cell of a hundredth of a point repeats 2 * 10^8 times over the page; one of 5 points 800 times.
    test::PdfBuilder builder;
    const std::string step = endless ? "0.01" : "5";
    const int pattern =
        builder.addStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 " + step + " " + step +
                              "] /XStep " + step + " /YStep " + step + " /Resources <<>>",
                          "1 0 0 rg 0 0 " + step + " " + step + " re f");
    return test::pdfOf(
        {{"/Pattern cs /P scn 0 0 200 100 re f", "<</Pattern <</P " + std::to_string(pattern) + " 0 R>>>>"}},
        {}, builder);
}
std::string meshOf(bool endless) {
    // Free triangles, each over the whole page: one call of 5,000, or of 10.
    std::string data;
    for (int i = 0; i < (endless ? 5000 : 10); ++i)
        for (const char* corner : {"\x00\x00\x00\x00", "\xFF\xFF\x00\x00", "\x00\x00\xFF\xFF"}) {
            data += '\0';
            data.append(corner, 4);
            data += std::string(1, char(i)) + std::string("\x00\xFF\x00", 3);
        }
    test::PdfBuilder builder;
    const int shading = builder.addStream(
        "/ShadingType 4 /ColorSpace /DeviceCMYK /BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8"
        " /Decode [0 200 0 100 0 1 0 1 0 1 0 1]",
        data);
    return test::pdfOf({{"/S sh", "<</Shading <</S " + std::to_string(shading) + " 0 R>>>>"}}, {}, builder);
}
std::string coveringsOf(bool endless) {
    // The whole page filled 2,000 times over, or 20.
    std::string content = "0 0 0 1 k ";
    for (int i = 0; i < (endless ? 2000 : 20); ++i) content += "0 0 200 100 re f\n";
    return test::pdfOf(content);
}
const CostlyPage kCostlyPages[] = {
    {"a tiling pattern of a tiny cell", tilesOf},
    {"a mesh of triangles each over the page", meshOf},
    {"the page filled over and over", coveringsOf},
};

TEST_F(PaintBudgets, APageOfFewCallsThatPaintEndlesslyIsRefusedWhereverItIsPainted) {
    const test::ScratchFolder folder;
    for (const CostlyPage& costly : kCostlyPages) {
        writeFile(folder / "endless.pdf", costly.pdf(true));
        writeFile(folder / "fine.pdf", costly.pdf(false));
        // The ways in that paint: the notes on an embedded object's inks paint nothing.
        for (const WayIn& way : std::span(kWaysIn).first(4)) {
            SCOPED_TRACE(std::string(costly.what) + ", " + way.what);
            HostDocument endless = app.OpenDocument((folder / "endless.pdf").string());
            HostShape page = endless.ActivePage().Shapes().Item(1);
            try {
                way.run(endless, page, folder.path());
                ADD_FAILURE() << "not refused";
            } catch (const HostError& error) {
                EXPECT_NE(std::string(error.what()).find(drawing::kTooComplex), std::string::npos)
                    << error.what();
            }
            EXPECT_EQ(endless.ActivePage().Shapes().Count(), 1);
            endless.Close();

            HostDocument fine = app.OpenDocument((folder / "fine.pdf").string());
            HostShape finePage = fine.ActivePage().Shapes().Item(1);
            EXPECT_NO_THROW(way.run(fine, finePage, folder.path()));
            fine.Close();
        }
    }
}

}  // namespace
}  // namespace ovelin
