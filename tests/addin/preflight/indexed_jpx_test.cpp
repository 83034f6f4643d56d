#include <gtest/gtest.h>

#include "addin/preflight/check.h"
#include "addin/preflight/repair.h"
#include "addin/quick/quick.h"
#include "drawing/api/state.h"
#include "drawing/pdf/jpx_fixture.h"
#include "drawing/pdf/reader_fixture.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "support/plates.h"
#include "support/recording_prompter.h"
#include "support/scratch_folder.h"

// A layout program's JPEG 2000 pictures in indexed spaces, their code streams holding palette indices, on a
// page that the tools take apart: outlining the page's text, repairing its pictures, saving, publishing and
// taking it all back print them as the palette says.

namespace ovelin {
namespace {

/// Two pictures of 236 by 236 indices on a page of 200 by 100 points, each in three bands of its palette
/// above stripes of every entry: a CMYK one at 10 to 90 points across, and one over an ICC-based RGB at 110
/// to 190.
std::string indexedJpxPage() {
    constexpr int kSide = 236;
    std::vector<unsigned char> indices(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) indices[y * kSide + x] = y < 177 ? y / 59 : x / 16 % 4;
    const std::string codestream = test::jpxOf(kSide, kSide, 1, indices);
    EXPECT_FALSE(codestream.empty());
    test::PdfBuilder builder;
    const int profile =
        builder.addStream("/N 3", readFile("/usr/share/color/icc/ghostscript/default_rgb.icc"));
    const auto image = [&](const std::string& base, const std::string& palette) {
        return builder.addStream(
            "/Type /XObject /Subtype /Image /Width 236 /Height 236 /BitsPerComponent 8 /Filter /JPXDecode"
            " /ColorSpace [/Indexed " +
                base + " 3 " + std::to_string(builder.addStream("", palette)) + " 0 R] /Decode [0 255]",
            codestream);
    };
    const int cmyk = image(
        "/DeviceCMYK", std::string("\xFF\x00\x00\x00\x00\xC0\x20\x00\x00\x00\x00\xFF\x10\x20\x30\x40", 16));
    const int rgb = image("[/ICCBased " + std::to_string(profile) + " 0 R]",
                          std::string("\xFF\x00\x00\x00\xFF\x00\x20\x40\xC0\xFF\xFF\xFF", 12));
    return test::pdfOf(
        {{"q 80 0 0 80 10 10 cm /A Do Q q 80 0 0 80 110 10 cm /B Do Q",
          "<</XObject <</A " + std::to_string(cmyk) + " 0 R /B " + std::to_string(rgb) + " 0 R>>>>",
          "/MediaBox [0 0 200 100]"}},
        {}, builder);
}

class IndexedJpx : public testing::Test {
protected:
    IndexedJpx() { setSettingsRoot(settings.path()); }
    ~IndexedJpx() override { setSettingsRoot({}); }

    /// How far the published document's plates lie from the source's, inside the RGB picture and outside.
    test::PlatesApart apart() {
        const std::string published = (folder / "out.pdf").string();
        document.PublishToPdf(published);
        EXPECT_EQ(test::qpdfProblems(readFile(published)), "");
        // The RGB picture, 110 to 190 points across and 10 to 90 up, in millimetres.
        return test::platesApart(source, readFile(published), 150, {38.8, 3.5, 28.2, 28.2});
    }

    test::ScratchFolder settings, folder;
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    HostDocument document = app.CreateDocument(200 * 25.4 / 72, 100 * 25.4 / 72);
    test::RecordingPrompter prompts;
    std::string source = indexedJpxPage();
};

TEST_F(IndexedJpx, OutlinedRepairedSavedAndTakenBackThePicturesPrintAsThePaletteSays) {
    writeFile(folder / "in.pdf", source);
    document.ActiveLayer().ImportFile((folder / "in.pdf").string());
    const int imported = document.UndoCount();
    // 全部转曲 takes the page apart.
    allTextToCurves(document, true);
    test::PlatesApart plates = apart();
    EXPECT_LT(plates.inside, 0.002);
    EXPECT_LT(plates.outside, 0.002);
    ASSERT_NO_THROW(document.SaveAs((folder / "out.ovl").string()));

    // The RGB picture converted to CMYK: the CMYK one stays as it came; the other is drawn again at the
    // repair's resolution, its colours the same and only the edges between its stripes softened.
    PreflightOptions options;
    options.bitmapMode = "CMYK位图";
    PreflightResults results;
    ASSERT_TRUE(runPreflight(document, options, results).ran);
    std::map<std::string, std::vector<Finding*>> pictures;
    for (Finding* finding : results.store.allMutable())
        if ((finding->category == Category::NormalBitmap || finding->category == Category::LowResolution ||
             finding->category == Category::HighResolution) &&
            finding->shownText().find("RGB位图") != std::string::npos)
            pictures[ruleOf(finding->category).label].push_back(finding);
    ASSERT_EQ(pictures.size(), 1u);
    for (auto& [key, rows] : pictures) {
        const RepairOutcome outcome = repairFindings(document, results, options, key, rows);
        EXPECT_EQ(outcome.notRepaired, 0) << outcome.message;
        EXPECT_EQ(outcome.repaired, std::vector<bool>(rows.size(), true)) << key;
    }
    plates = apart();
    EXPECT_LT(plates.inside, 0.03);
    EXPECT_LT(plates.outside, 0.002);
    ASSERT_NO_THROW(document.SaveAs((folder / "out.ovl").string()));

    // Taken back, the page is as it came, and its pictures as well.
    document.Undo(document.UndoCount() - imported);
    plates = apart();
    EXPECT_LT(plates.inside, 0.002);
    EXPECT_LT(plates.outside, 0.002);
    ASSERT_NO_THROW(document.SaveAs((folder / "out.ovl").string()));
}

}  // namespace
}  // namespace ovelin
