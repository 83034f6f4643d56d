#include "fixture.h"

#include <filesystem>
#include <functional>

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
    // 2^40 paints; 2^12 is a page like any other.
    writeFile(folder / "endless.pdf", test::formsDrawingTheNextTwice(40));
    writeFile(folder / "fine.pdf", test::formsDrawingTheNextTwice(12));
    for (const WayIn& way : kWaysIn) {
        SCOPED_TRACE(way.what);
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

}  // namespace
}  // namespace ovelin
