#include <gtest/gtest.h>

#include <regex>

#include "addin/quick/quick.h"
#include "drawing/api/state.h"
#include "drawing/pdf/reader_fixture.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "support/plates.h"
#include "support/recording_prompter.h"
#include "support/scratch_folder.h"

// 全部转曲 leaves no font in what stays as it came either, or says what it had to leave.

namespace ovelin {
namespace {

class KeptText : public testing::Test {
protected:
    KeptText() { setSettingsRoot(settings.path()); }
    ~KeptText() override { setSettingsRoot({}); }

    test::ScratchFolder settings;
    bool fresh = (drawing::api::ApplicationState::instance()->reset(), true);
    HostApplication app;
    test::RecordingPrompter prompts;
};

/// A page of `content` over: a font the file only names (F), a Type 3 font whose glyph a is a triangle
/// drawn without resources (T), a soft mask by an image (SM, which keeps what it masks as it came), a
/// knockout group with a word of F over a square at half alpha (K), an isolated group (I) with a word and
/// two forms inside, one with resources of its own and one that takes the group's, a plain group (G) with a
/// word, a soft mask made by a word in white (TM), and a knockout group (R) with a word of a Type 3 font
/// whose glyph needs resources of its own.
std::string pageOf(const std::string& content) {
    test::PdfBuilder builder;
    const int font =
        builder.add("<</Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding>>");
    const int glyph = builder.addStream("", "1000 0 0 0 1000 1000 d1 0 0 m 1000 0 l 500 1000 l h f");
    // Its glyph b sets a colour, which a glyph that says d1 has not: it paints in the text's colour.
    const int coloured =
        builder.addStream("", "1000 0 0 0 1000 1000 d1 0 1 0 0 k 1 0 0 rg 0 0 m 1000 0 l 1000 1000 l h f");
    const int type3 = builder.add(
        "<</Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
        " /CharProcs <</a " +
        std::to_string(glyph) + " 0 R /b " + std::to_string(coloured) +
        " 0 R>> /Encoding <</Type /Encoding /Differences [65 /a /b]>> /FirstChar 65 /LastChar 66 /Widths "
        "[1000 1000]>>");
    const int image = builder.addStream(
        "/Type /XObject /Subtype /Image /Width 4 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
        "\x20\x80\xc0\xff");
    const int mask = builder.addStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Group <</S /Transparency /CS /DeviceGray>>"
        " /Resources <</XObject <</Im " +
            std::to_string(image) + " 0 R>>>>",
        "q 280 0 0 180 10 10 cm /Im Do Q");
    const int knockout = builder.addStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Group <</S /Transparency /K true>>"
        " /Resources <</Font <</F " +
            std::to_string(font) + " 0 R>> /ExtGState <</H <</ca 0.5>>>>>>",
        "1 0 0 0 k 150 120 60 60 re f /H gs BT /F 40 Tf 0 0 0 1 k 155 140 Td (Ko) Tj ET");
    const std::string fonts = "/Font <</F " + std::to_string(font) + " 0 R>>";
    const int inner =
        builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Resources <<" + fonts + ">>",
                          "BT /F 24 Tf 1 0 1 0 k 20 20 Td (Inner) Tj ET");
    const int inheriting = builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 300 200]",
                                             "BT /F 24 Tf 0 0 1 0 k 160 20 Td (Takes) Tj ET");
    const int isolated = builder.addStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Group <</S /Transparency /I true>> /Resources "
        "<<" +
            fonts + " /XObject <</In " + std::to_string(inner) + " 0 R /Up " + std::to_string(inheriting) +
            " 0 R>> /ExtGState <</H <</ca 0.6>>>>>>",
        "/H gs 0 1 0 0 k 20 100 120 60 re f BT /F 40 Tf 0 0 0 1 k 30 110 Td (Iso) Tj ET /In Do /Up Do");
    const int group = builder.addStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Group <</S "
        "/Transparency>> /Resources <<" +
            fonts + ">>",
        "BT /F 50 Tf 1 1 0 0 k 40 60 Td (Masked) Tj ET");
    const int word = builder.addStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Group <</S /Transparency /CS /DeviceGray>>"
        " /Resources <<" +
            fonts + ">>",
        "0 g 0 0 300 200 re f BT /F 70 Tf 1 g 20 70 Td (Word) Tj ET");
    const int shaded = builder.addStream("", "1000 0 0 0 1000 1000 d1 /Hf gs 0 0 m 1000 0 l 500 1000 l h f");
    const int resourced = builder.add(
        "<</Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
        " /CharProcs <</a " +
        std::to_string(shaded) +
        " 0 R>> /Encoding <</Type /Encoding /Differences [65 /a]>> /FirstChar 65 /LastChar 65 /Widths "
        "[1000] /Resources <</ExtGState <</Hf <</ca 0.5>>>>>>>>");
    const int stays = builder.addStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Group <</S /Transparency /K true>>"
        " /Resources <</Font <</R " +
            std::to_string(resourced) + " 0 R>>>>",
        "BT /R 40 Tf 0 0 0 1 k 20 20 Td (AA) Tj ET");
    const std::string resources =
        "<</Font <</F " + std::to_string(font) + " 0 R /T " + std::to_string(type3) +
        " 0 R>> /ExtGState <</SM <</SMask <</S /Luminosity /G " + std::to_string(mask) +
        " 0 R>>>> /TM <</SMask <</S /Luminosity /G " + std::to_string(word) +
        " 0 R>>>> /Off <</SMask /None>>>> /XObject <</K " + std::to_string(knockout) + " 0 R /I " +
        std::to_string(isolated) + " 0 R /G " + std::to_string(group) + " 0 R /R " + std::to_string(stays) +
        " 0 R>>>>";
    return test::pdfOf({{"0 0 1 0 k 0 0 300 200 re f " + content, resources, "/MediaBox [0 0 300 200]"}}, {},
                       builder);
}

TEST_F(KeptText, TextInsideWhatStaysAsItCameBecomesOutlinesThereOrIsCounted) {
    const struct {
        std::string name;
        std::string content;
        int left;  ///< Objects whose text stays text, as the closing message counts them.
    } cases[] = {
        {"Type 3 text", "BT /T 30 Tf 1 0 0 0 k 10 120 Td (AAA) Tj ET", 0},
        {"Type 3 text whose glyph sets a colour it has not, beside a knockout group",
         "BT /T 30 Tf 0 0 1 0 k 10 120 Td (ABAB) Tj ET /K Do", 0},
        {"text and a space under a soft mask",
         "/SM gs BT /F 36 Tf 0 1 0 0 k 10 60 Td (Mask ed) Tj ET /Off gs", 0},
        {"filled and stroked text under a soft mask, moved by every text operator",
         "/SM gs BT /F 30 Tf 2 Tr 1 w 0 0 0 1 K 2 Tc 90 Tz 10 TL 10 150 Td (Fill) Tj T* [(St) 200 (roke)] TJ "
         "(line) ' 3 1 (more) \" ET /Off gs",
         0},
        {"text filled and added to the clip under a soft mask",
         "/SM gs BT /F 60 Tf 4 Tr 1 0 0 0 k 10 40 Td (Clip) Tj ET 0 0 0 1 k 20 0 300 200 re f /Off gs", 0},
        {"a font set and no text shown, then a shape under a soft mask",
         "BT /F 1 Tf 6 0 0 6 4 4 Tm ET /SM gs 0 1 0 0 k 10 10 120 80 re f /Off gs", 0},
        {"text inside a knockout group", "/K Do", 0},
        {"text inside an isolated group and in forms inside it, one taking the group's resources", "/I Do",
         0},
        {"a soft-masked group of text", "/SM gs /G Do /Off gs", 0},
        {"a soft mask made by text", "/TM gs 1 0 1 0 k 0 0 300 200 re f /Off gs", 0},
        {"text of a Type 3 font with resources inside a knockout group, and a group whose text converts",
         "/R Do /I Do", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = pageOf(c.content);
        writeFile(settings / "in.pdf", source);
        HostDocument document = app.OpenDocument((settings / "in.pdf").string());
        prompts.said.clear();
        allTextToCurves(document, true);
        document.PublishToPdf((settings / "out.pdf").string());
        const std::string published = readFile(settings / "out.pdf");
        document.Close();

        EXPECT_EQ(test::qpdfProblems(published), "");
        const std::vector<std::string> objects = test::qpdfObjects(published);
        if (c.left == 0) {
            EXPECT_EQ(prompts.said, std::vector<std::string>{});
            EXPECT_EQ(test::countObjects(objects, "/Type /Font"), 0u);
        } else {
            EXPECT_EQ(prompts.said, std::vector<std::string>{"有" + std::to_string(c.left) +
                                                             "个对象中的文字未能转为曲线，仍用着字体！"});
            EXPECT_GT(test::countObjects(objects, "/Type /Font"), 0u);
        }
        // A glyph without an outline draws nothing: no subpath of a lone point.
        const std::regex lonePoint(
            R"(\n[-0-9.]+ [-0-9.]+ m\n(h\n)?[-0-9.]+ [-0-9.]+ m\n|\n[-0-9.]+ [-0-9.]+ m\nh\n)");
        for (const std::string& object : objects)
            EXPECT_FALSE(std::regex_search(object, lonePoint)) << object;
        // Without Ghostscript's growing of fills, which glyphs drawn from a font escape.
        EXPECT_LE(test::platesApart(source, published, 150, {}, true).outside, 0.002);
    }
}

// The forms written again go with the object: saved and opened as .ovl they still print as outlines, and an
// undo gives the forms with their text back.
TEST_F(KeptText, FormsWrittenAgainHoldThroughSavingOpeningAndUndo) {
    const std::string source = pageOf("/K Do /SM gs /G Do /Off gs /TM gs 1 0 1 0 k 0 0 300 200 re f /Off gs");
    writeFile(settings / "in.pdf", source);
    const auto fontsOf = [](const std::string& pdf) {
        return test::countObjects(test::qpdfObjects(pdf), "/Type /Font");
    };
    const auto publish = [&](HostDocument document) {
        document.PublishToPdf((settings / "out.pdf").string());
        return readFile(settings / "out.pdf");
    };
    HostDocument document = app.OpenDocument((settings / "in.pdf").string());
    allTextToCurves(document, true);
    EXPECT_EQ(prompts.said, std::vector<std::string>{});
    document.SaveAs((settings / "kept.ovl").string());
    const std::string outlined = publish(document);
    EXPECT_EQ(fontsOf(outlined), 0u);
    document.Undo();
    const std::string undone = publish(document);
    EXPECT_GT(fontsOf(undone), 0u);
    EXPECT_LE(test::platesApart(source, undone, 150).outside, 0.0);
    document.Close();

    HostDocument opened = app.OpenDocument((settings / "kept.ovl").string());
    const std::string reopened = publish(opened);
    opened.Close();
    EXPECT_EQ(test::qpdfProblems(reopened), "");
    EXPECT_EQ(fontsOf(reopened), 0u);
    EXPECT_LE(test::platesApart(source, reopened, 150, {}, true).outside, 0.002);
}

// A page whose only text clips, which the import reads as the clip's path, has no text of ours to convert
// and would be written as it came, with its font: it is written as its shapes instead, and an undo gives the
// page back as it came.
TEST_F(KeptText, APageWhoseTextOnlyClipsKeepsNoFont) {
    const std::string source = pageOf(
        "BT /F 80 Tf 7 Tr 10 60 Td (Clip) Tj ET 1 0 0 0 k 0 0 300 200 re f 0 0 0 1 k 0 0 150 200 re f");
    writeFile(settings / "in.pdf", source);
    const auto fontsOf = [](const std::string& pdf) {
        return test::countObjects(test::qpdfObjects(pdf), "/Type /Font");
    };
    const auto publish = [&](HostDocument document) {
        document.PublishToPdf((settings / "out.pdf").string());
        return readFile(settings / "out.pdf");
    };
    HostDocument document = app.OpenDocument((settings / "in.pdf").string());
    EXPECT_GT(fontsOf(publish(document)), 0u);
    allTextToCurves(document, true);
    EXPECT_EQ(prompts.said, std::vector<std::string>{});
    const std::string outlined = publish(document);
    EXPECT_EQ(test::qpdfProblems(outlined), "");
    EXPECT_EQ(fontsOf(outlined), 0u);
    EXPECT_LE(test::platesApart(source, outlined, 150, {}, true).outside, 0.002);
    document.SaveAs((settings / "clip.ovl").string());
    document.Undo();
    EXPECT_GT(fontsOf(publish(document)), 0u);
    document.Close();
    HostDocument opened = app.OpenDocument((settings / "clip.ovl").string());
    EXPECT_EQ(fontsOf(publish(opened)), 0u);
    opened.Close();
}

}  // namespace
}  // namespace ovelin
