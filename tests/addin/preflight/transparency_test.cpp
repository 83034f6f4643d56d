#include <gtest/gtest.h>

#include "addin/preflight/check.h"
#include "drawing/api/state.h"
#include "drawing/pdf/reader_fixture.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "support/plates.h"
#include "support/recording_prompter.h"
#include "support/scratch_folder.h"

// The check lists the transparency that prints: the customer's, in our shapes, in bitmaps and inside what
// stays as it came, and not what the import builds to express a colour.

namespace ovelin {
namespace {

class PreflightTransparency : public testing::Test {
protected:
    PreflightTransparency() { setSettingsRoot(settings.path()); }
    ~PreflightTransparency() override { setSettingsRoot({}); }

    test::ScratchFolder settings;
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    test::RecordingPrompter prompts;

    /// The file opened, its page unclipped or not, checked with every find ticked: the transparency
    /// findings, and the document published.
    std::pair<std::vector<std::string>, std::string> check(const std::string& pdf, bool unclip) {
        writeFile(settings / "in.pdf", pdf);
        HostDocument document = app.OpenDocument((settings / "in.pdf").string());
        if (unclip) {
            HostShape page = document.ActiveLayer().Shapes().Item(1);
            page.PowerClip().ExtractShapes();
            page.Delete();
        }
        PreflightOptions options;
        options.scope = "全部页";
        for (int& box : options.find) box = 1;
        PreflightResults results;
        EXPECT_TRUE(runPreflight(document, options, results).ran);
        std::vector<std::string> found;
        for (const Finding* finding : results.store.all())
            if (finding->category == Category::Transparency ||
                finding->category == Category::EffectTransparency)
                found.push_back(finding->shownText());
        document.PublishToPdf((settings / "out.pdf").string());
        const std::string published = readFile(settings / "out.pdf");
        document.Close();
        return {found, published};
    }
};

/// A page of `content` over these resources: a DeviceN space of cyan and magenta with gold; states that
/// overprint, multiply and mask by an image; images of a two-pixel soft mask, half see-through
/// or wholly opaque; and a knockout group of two squares, the upper one at half alpha.
std::string pageOf(const std::string& content) {
    test::PdfBuilder builder;
    const int tint = builder.addStream("/FunctionType 4 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1]",
                                       "{0.2 mul exch 0 add 4 1 roll 0.5 mul 4 1 roll 0 4 1 roll pop}");
    const auto image = [&](const std::string& mask) {
        const int soft = builder.addStream(
            "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
            mask);
        return builder.addStream(
            "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceCMYK /BitsPerComponent 8"
            " /SMask " +
                std::to_string(soft) + " 0 R",
            std::string("\x10\x20\x30\x40\xFF\x00\x00\x80", 8));
    };
    const int half = image(std::string("\xFF\x40", 2)), opaque = image(std::string("\xFF\xFF", 2));
    const int knockout = builder.addStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Group <</S /Transparency /K true>>"
        " /Resources <</ExtGState <</H <</ca 0.5>>>>>>",
        "1 0 0 0 k 20 20 60 60 re f /H gs 0 0 0 1 k 50 30 60 40 re f");
    const int mask = builder.addStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Group <</S /Transparency /CS /DeviceGray>>"
        " /Resources <</XObject <</Im " +
            std::to_string(opaque) + " 0 R>>>>",
        "q 60 0 0 40 10 10 cm /Im Do Q");
    const std::string resources =
        "<</ColorSpace <</N [/DeviceN [/Cyan /Magenta /Gold] /DeviceCMYK " + std::to_string(tint) +
        " 0 R]>> /ExtGState <</OP <</OP true /op true /OPM 1>> /Mul <</BM /Multiply>>"
        " /SM <</SMask <</S /Luminosity /G " +
        std::to_string(mask) + " 0 R>>>>>> /XObject <</Half " + std::to_string(half) + " 0 R /Opaque " +
        std::to_string(opaque) + " 0 R /K " + std::to_string(knockout) + " 0 R>>>>";
    return test::pdfOf({{"0 0 1 0 k 0 0 200 100 re f " + content, resources}}, {}, builder);
}

TEST_F(PreflightTransparency, ListsTheTransparencyThatPrintsAndNotWhatTheImportBuilds) {
    const struct {
        std::string name;
        std::string content;
        std::vector<std::string> unclipped;  ///< What each transparency finding says once unclipped.
        size_t untouched;                    ///< How many a page as it came gives.
    } cases[] = {
        // Named inks at zero that overprint come in as shapes that take those inks out: no transparency.
        {"overprinting inks of a DeviceN space, some at zero",
         "/OP gs /N cs 0.5 0 0.7 scn 10 10 50 40 re f /N CS 0 0.5 0.7 SCN 4 w 100 10 50 40 re S",
         {},
         0},
        {"an image whose soft mask lets half through",
         "q 40 0 0 20 20 20 cm /Half Do Q",
         {"透明效果位图 # 4 x 4dpi CMYK位图"},
         1},
        {"an image whose soft mask is wholly opaque", "q 40 0 0 20 20 20 cm /Opaque Do Q", {}, 0},
        {"a shape that multiplies", "/Mul gs 0 1 0 0 k 10 10 50 40 re f", {"透明效果(("}, 1},
        {"a soft mask by an image, kept as it came",
         "/SM gs 0 1 0 0 k 10 10 50 40 re f",
         {"):内含 软蒙版"},
         1},
        {"a knockout group that lets something through, kept as it came",
         "/K Do",
         {"):内含 挖空组", "):内含 透明度"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = pageOf(c.content);
        for (const bool unclip : {false, true}) {
            SCOPED_TRACE(unclip ? "unclipped" : "as it came");
            const auto [found, published] = check(file, unclip);
            if (unclip) {
                ASSERT_EQ(found.size(), c.unclipped.size()) << testing::PrintToString(found);
                for (size_t i = 0; i < found.size(); ++i)
                    EXPECT_NE(found[i].find(c.unclipped[i]), std::string::npos) << found[i];
            } else {
                EXPECT_EQ(found.size(), c.untouched) << testing::PrintToString(found);
            }
            // Checking changed nothing that prints.
            EXPECT_LE(test::platesApart(file, published, 150).outside, 0.002);
        }
    }
}

}  // namespace
}  // namespace ovelin
