#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>

#include "drawing/formats/ovl.h"
#include "drawing/pdf/reader.h"
#include "drawing/pdf/reader_fixture.h"
#include "drawing/pdf/writer.h"
#include "platform/files.h"
#include "support/plates.h"
#include "support/scratch_folder.h"

// Text of an imported page, once looked into, is written in the file's own fonts: their programs,
// encodings and ToUnicode maps as they came, whatever kind the font is.

namespace ovelin::drawing {
namespace {

using test::FixturePage;
using test::pdfOf;

const char kType1[] = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
const char kOpenType[] = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
const char kTrueType[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

/// A Type 1 program as a FontFile stream: its clear part, the encrypted part and the zeros after it.
int addType1Program(test::PdfBuilder& builder) {
    const std::string program = readFile(kType1);
    const size_t clear = program.find("eexec") + 6;
    size_t zeros = program.rfind("cleartomark");
    while (zeros > clear && std::strchr("0\r\n", program[zeros - 1])) --zeros;
    return builder.addStream("/Length1 " + std::to_string(clear) + " /Length2 " +
                                 std::to_string(zeros - clear) + " /Length3 " +
                                 std::to_string(program.size() - zeros),
                             program);
}

/// The bare CFF font inside an OpenType file, as a FontFile3 stream.
int addCffProgram(test::PdfBuilder& builder) {
    const std::string file = readFile(kOpenType);
    const auto number = [&](size_t at, int bytes) {
        size_t value = 0;
        for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<unsigned char>(file.at(at + i));
        return value;
    };
    for (size_t table = 0; table < number(4, 2); ++table) {
        const size_t entry = 12 + 16 * table;
        if (file.compare(entry, 4, "CFF ") == 0)
            return builder.addStream("/Subtype /Type1C",
                                     file.substr(number(entry + 8, 4), number(entry + 12, 4)));
    }
    ADD_FAILURE() << "no CFF table";
    return 0;
}

int addDescriptor(test::PdfBuilder& builder, const std::string& name, const std::string& program) {
    return builder.add("<</Type /FontDescriptor /FontName /" + name +
                       " /Flags 32 /FontBBox [-200 -300 1200 1000] /ItalicAngle 0 /Ascent 900 /Descent -200"
                       " /CapHeight 700 /StemV 80 " +
                       program + ">>");
}

std::string ref(int number) { return std::to_string(number) + " 0 R"; }

/// A ToUnicode map of two-byte or one-byte codes, each to one character.
int addToUnicode(test::PdfBuilder& builder, const std::vector<std::pair<std::string, std::string>>& codes,
                 bool twoBytes) {
    std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Test def /CMapType 2 def\n"
        "1 begincodespacerange " +
        std::string(twoBytes ? "<0000> <FFFF>" : "<00> <FF>") + " endcodespacerange\n" +
        std::to_string(codes.size()) + " beginbfchar\n";
    for (const auto& [code, unicode] : codes) cmap += "<" + code + "> <" + unicode + ">\n";
    return builder.addStream(
        "", cmap + "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end");
}

/// A CIDFontType2 over Liberation Sans under the encoding given, its codes being glyphs.
int addCompositeTrueType(test::PdfBuilder& builder, const std::string& encoding, int toUnicode) {
    const std::string program = readFile(kTrueType);
    const int file = builder.addStream("/Length1 " + std::to_string(program.size()), program);
    const int descriptor = addDescriptor(builder, "ABCDEF+LiberationSans", "/FontFile2 " + ref(file));
    const int cidFont = builder.add(
        "<</Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+LiberationSans /CIDSystemInfo <</Registry "
        "(Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor " +
        ref(descriptor) + " /DW 1000 /CIDToGIDMap /Identity>>");
    return builder.add("<</Type /Font /Subtype /Type0 /BaseFont /ABCDEF+LiberationSans /Encoding /" +
                       encoding + " /DescendantFonts [" + ref(cidFont) + "] /ToUnicode " + ref(toUnicode) +
                       ">>");
}

/// How many pixels of any plate differ from the same pixel and its neighbours in the other file by more
/// than 5 % ink, at 300 dpi: edges may move by a pixel.
int pixelsApart(const std::string& a, const std::string& b) {
    const test::Plates first = test::separateWithGhostscript(a, 300),
                       second = test::separateWithGhostscript(b, 300);
    if (first.width != second.width || first.height != second.height) return -1;
    int apart = 0;
    for (const std::string ink : {"Cyan", "Magenta", "Yellow", "Black"}) {
        const auto x = first.plates.find(ink), y = second.plates.find(ink);
        if (x == first.plates.end() || y == second.plates.end()) {
            apart += x != y;
            continue;
        }
        for (int row = 0; row < first.height; ++row)
            for (int column = 0; column < first.width; ++column) {
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        const int c = column + dx, r = row + dy;
                        if (c >= 0 && r >= 0 && c < first.width && r < first.height)
                            near = std::abs(x->second[row * first.width + column] -
                                            y->second[r * first.width + c]) <= 13;
                    }
                apart += !near;
            }
    }
    return apart;
}

/// The kinds of the shapes, inside clips too, but for the clips themselves.
std::set<ShapeType> kindsOf(const std::vector<Shape>& shapes) {
    std::set<ShapeType> kinds;
    for (const Shape& shape : shapes) {
        if (!shape.contents) {
            kinds.insert(shape.type);
            continue;
        }
        const std::set<ShapeType> inside = kindsOf(shape.contents->shapes());
        kinds.insert(inside.begin(), inside.end());
    }
    return kinds;
}

/// A page of text in an embedded Type 1 font, with spacing and kerning of its own, and a second line.
FixturePage typeOnePage(test::PdfBuilder& builder) {
    const int descriptor =
        addDescriptor(builder, "ABCDEF+NimbusSans-Regular", "/FontFile " + ref(addType1Program(builder)));
    const int font = builder.add(
        "<</Type /Font /Subtype /Type1 /BaseFont /ABCDEF+NimbusSans-Regular /Encoding /WinAnsiEncoding "
        "/FontDescriptor " +
        ref(descriptor) + ">>");
    return FixturePage{"BT /F1 24 Tf 10 60 Td 3 Tw 0.5 Tc [(Pla) 250 (tes Ham)] TJ 0 -30 Td (burg) Tj ET",
                       "<</Font <</F1 " + ref(font) + ">>>>", "/MediaBox [0 0 240 100]"};
}

/// Text in NimbusSans whose codes name their glyphs through the Mac's encoding with a difference of the
/// file's own, and no ToUnicode map: A, daggerdbl, perthousand, Euro and bullet. The Mac's encoding leaves
/// codes out, such as B3 and BD, for which MuPDF finds the same glyphs by other means. `program` is the font
/// file entry of its descriptor; `codes` those shown, in hexadecimal.
FixturePage overMacRoman(test::PdfBuilder& builder, const std::string& program,
                         const std::string& codes = "41E0E4DBA5") {
    const int descriptor = addDescriptor(builder, "ABCDEF+NimbusSans-Regular", program);
    std::string widths;
    for (int code = 0x41; code <= 0xE4; ++code) widths += code == 0x41 ? "667 " : "556 ";
    const int font = builder.add(
        "<</Type /Font /Subtype /Type1 /BaseFont /ABCDEF+NimbusSans-Regular /FirstChar 65 /LastChar 228 "
        "/Widths [" +
        widths + "] /Encoding <</BaseEncoding /MacRomanEncoding /Differences [219 /Euro]>> /FontDescriptor " +
        ref(descriptor) + ">>");
    return FixturePage{"BT /F1 30 Tf 10 40 Td <" + codes + "> Tj ET", "<</Font <</F1 " + ref(font) + ">>>>",
                       "/MediaBox [0 0 240 100]"};
}

/// The same in CFF in an OpenType wrapper.
FixturePage openTypeOverMacRoman(test::PdfBuilder& builder) {
    return overMacRoman(builder,
                        "/FontFile3 " + ref(builder.addStream("/Subtype /OpenType", readFile(kOpenType))));
}

struct FontCase {
    const char* what;
    /// Adds the font and gives the page's resources and content that show it.
    std::function<FixturePage(test::PdfBuilder&)> page;
    std::string text;     ///< What the text extracts as.
    std::string program;  ///< The key of the font's program, which the file holds once; empty for none.
};

TEST(ReaderFonts, ParsedTextIsWrittenInItsOwnFontAndPrintsAsItCame) {
    const std::vector<FontCase> cases = {
        {"Type 1", typeOnePage, "Plates Hamburg", "/FontFile"},
        // Codes of its own encoding; the text extracts through its own ToUnicode map, which here says
        // other letters than the glyphs' names.
        {"CFF with an encoding of its own",
         [](test::PdfBuilder& builder) {
             const int descriptor = addDescriptor(builder, "ABCDEF+NimbusSans-Regular",
                                                  "/FontFile3 " + ref(addCffProgram(builder)));
             const int toUnicode = addToUnicode(
                 builder, {{"01", "0050"}, {"02", "004C"}, {"03", "0041"}, {"04", "0054"}, {"05", "0045"}},
                 false);
             const int font = builder.add(
                 "<</Type /Font /Subtype /Type1 /BaseFont /ABCDEF+NimbusSans-Regular /Encoding "
                 "<</Differences "
                 "[1 /P /l /a /t /e]>> /FontDescriptor " +
                 ref(descriptor) + " /ToUnicode " + ref(toUnicode) + ">>");
             return FixturePage{"BT /F1 30 Tf 10 40 Td <0102030405> Tj ET",
                                "<</Font <</F1 " + ref(font) + ">>>>"};
         },
         "PLATE", "/FontFile3"},
        {"OpenType CFF over a base encoding", openTypeOverMacRoman, "A", "/FontFile3"},
        {"CFF over a base encoding",
         [](test::PdfBuilder& builder) {
             return overMacRoman(builder, "/FontFile3 " + ref(addCffProgram(builder)));
         },
         "A", "/FontFile3"},
        {"Type 1 over a base encoding",
         [](test::PdfBuilder& builder) {
             return overMacRoman(builder, "/FontFile " + ref(addType1Program(builder)));
         },
         "A", "/FontFile"},
        {"Type 1 in a form",
         [](test::PdfBuilder& builder) {
             const int descriptor = addDescriptor(builder, "ABCDEF+NimbusSans-Regular",
                                                  "/FontFile " + ref(addType1Program(builder)));
             const int font = builder.add(
                 "<</Type /Font /Subtype /Type1 /BaseFont /ABCDEF+NimbusSans-Regular /FontDescriptor " +
                 ref(descriptor) + ">>");
             const int form = builder.addStream(
                 "/Type /XObject /Subtype /Form /BBox [0 0 240 100] /Resources <</Font <</G " + ref(font) +
                     ">>>>",
                 "BT /G 20 Tf 1 0 0.3 1 10 40 Tm (Slanted) Tj ET");
             return FixturePage{"q 1 0 0 1 5 5 cm /Fm Do Q", "<</XObject <</Fm " + ref(form) + ">>>>"};
         },
         "Slanted", "/FontFile"},
        {"TrueType, composite",
         [](test::PdfBuilder& builder) {
             const int toUnicode =
                 addToUnicode(builder, {{"0024", "0041"}, {"0025", "0042"}, {"0026", "0043"}}, true);
             const int font = addCompositeTrueType(builder, "Identity-H", toUnicode);
             return FixturePage{"BT /F1 30 Tf 10 40 Td <002400250026> Tj ET",
                                "<</Font <</F1 " + ref(font) + ">>>>"};
         },
         "ABC", "/FontFile2"},
        // Through its CIDFont under an encoding of ours, placed where the vertical text put each glyph.
        {"TrueType, composite and vertical",
         [](test::PdfBuilder& builder) {
             const int toUnicode =
                 addToUnicode(builder, {{"0024", "0041"}, {"0025", "0042"}, {"0026", "0043"}}, true);
             const int font = addCompositeTrueType(builder, "Identity-V", toUnicode);
             return FixturePage{"BT /F1 20 Tf 100 90 Td <002400250026> Tj ET",
                                "<</Font <</F1 " + ref(font) + ">>>>"};
         },
         "ABC", "/FontFile2"},
        // Words over a scan stay searchable.
        {"invisible",
         [](test::PdfBuilder& builder) {
             FixturePage page = typeOnePage(builder);
             page.content = "BT 3 Tr /F1 24 Tf 10 40 Td (Scanned words) Tj ET";
             return page;
         },
         "Scanned words", "/FontFile"},
        // Left for the printer to find, as the file did.
        {"not embedded",
         [](test::PdfBuilder& builder) {
             const int font = builder.add("<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>");
             return FixturePage{"BT /F1 24 Tf 10 40 Td (Not embedded) Tj ET",
                                "<</Font <</F1 " + ref(font) + ">>>>"};
         },
         "Not embedded", ""},
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::PdfBuilder builder;
        FixturePage page = c.page(builder);
        page.entries = "/MediaBox [0 0 240 100]";
        const std::string source = pdfOf({page}, {}, builder);

        Reading reading = readPdf(source, "字.pdf");
        // A second page as it came shares the font's program with the text of the first.
        reading.drawing.pages.push_back(reading.drawing.pages.at(0));
        Layer& layer = reading.drawing.pages.at(0).layers.at(0);
        layer.shapes = std::vector<Shape>(layer.shapes.at(0).contents->shapes());
        EXPECT_EQ(kindsOf(layer.shapes), std::set<ShapeType>{ShapeType::Text}) << "parsed";
        const std::string published = writePdf(reading.drawing);

        EXPECT_EQ(test::qpdfProblems(published), "");
        const std::vector<std::string> objects = test::qpdfObjects(published);
        if (!c.program.empty()) {
            EXPECT_EQ(test::countObjects(objects, c.program + " "), 1u);
        } else {
            for (const char* program : {"/FontFile ", "/FontFile2", "/FontFile3"})
                EXPECT_EQ(test::countObjects(objects, program), 0u);
        }
        // The same characters in the same order; vertical text comes out a character a line.
        const auto letters = [](std::string text) {
            std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
            return text;
        };
        const std::string text = letters(test::textWithGhostscript(source));
        EXPECT_NE(text.find(letters(c.text)), std::string::npos) << text;
        EXPECT_EQ(letters(test::textWithGhostscript(published)), text + text);
        EXPECT_EQ(pixelsApart(source, published), 0);
    }
}

// Each code draws the glyph that its encoding names, and a code that it leaves out the missing glyph, so that
// the text turned to curves and written again has the same letters.
TEST(ReaderFonts, ASimpleFontsCodesDrawTheGlyphsTheirEncodingNames) {
    const struct {
        const char* file;
        std::function<std::string(test::PdfBuilder&)> program;
    } cases[] = {
        {kOpenType,
         [](test::PdfBuilder& builder) {
             return "/FontFile3 " + ref(builder.addStream("/Subtype /OpenType", readFile(kOpenType)));
         }},
        {kOpenType, [](test::PdfBuilder& builder) { return "/FontFile3 " + ref(addCffProgram(builder)); }},
        {kType1, [](test::PdfBuilder& builder) { return "/FontFile " + ref(addType1Program(builder)); }},
    };
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const auto& c : cases) {
        test::PdfBuilder builder;
        const FixturePage page = overMacRoman(builder, c.program(builder), "41E0E4DBA5B3BD");
        SCOPED_TRACE(page.resources);
        const std::string source = pdfOf({page}, {}, builder);
        Reading reading = readPdf(source, "字.pdf");
        Layer& layer = reading.drawing.pages.at(0).layers.at(0);
        layer.shapes = std::vector<Shape>(layer.shapes.at(0).contents->shapes());
        const std::vector<Shape>& shapes = layer.shapes;
        ASSERT_EQ(shapes.size(), 1u);
        ASSERT_EQ(shapes[0].type, ShapeType::Text);
        const auto& runs = shapes[0].text->layout().runs;
        ASSERT_EQ(runs.size(), 1u);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, c.file, 0, &face), 0);
        std::vector<std::string> names;
        for (const PlacedGlyph& placed : runs[0].glyphs) {
            char name[64] = {};
            FT_Get_Glyph_Name(face, placed.glyph, name, sizeof name);
            names.push_back(name);
        }
        FT_Done_Face(face);
        EXPECT_EQ(names, (std::vector<std::string>{"A", "daggerdbl", "perthousand", "Euro", "bullet",
                                                   ".notdef", ".notdef"}));
        // Written again, the codes that name nothing print nothing, as they came.
        EXPECT_EQ(pixelsApart(source, writePdf(reading.drawing)), 0);
    }
    FT_Done_FreeType(library);
}

// A font that pages placed as they came, text written as our own and objects kept as they came all show is
// one font dictionary and one program in the published file, on one page and across pages; a program that
// two sources hold alike is one program.
TEST(ReaderFonts, EachFontIsWrittenOnce) {
    test::PdfBuilder builder;
    FixturePage page = typeOnePage(builder);
    // A tiling pattern keeps the text of its cell as it came, beside text of the same font that is parsed.
    const int kept = builder.addStream(
        "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 40 20] /XStep 40 /YStep 20 /Resources " +
            page.resources,
        "0 0 1 0 k BT /F1 12 Tf 2 5 Td (Kept) Tj ET");
    page.resources.insert(page.resources.size() - 2, " /Pattern <</Kept " + ref(kept) + ">>");
    page.content += " /Pattern cs /Kept scn 150 0 80 40 re f";
    const std::string source = pdfOf({page, page}, {}, builder);
    for (const bool lookInto : {false, true}) {
        SCOPED_TRACE(lookInto ? "first page looked into" : "as they came");
        Reading reading = readPdf(source, "字.pdf");
        if (lookInto) {
            Layer& layer = reading.drawing.pages.at(0).layers.at(0);
            layer.shapes = std::vector<Shape>(layer.shapes.at(0).contents->shapes());
            ASSERT_EQ(kindsOf(layer.shapes), (std::set<ShapeType>{ShapeType::Text, ShapeType::Embedded}));
        }
        const std::string published = writePdf(reading.drawing);
        EXPECT_EQ(test::qpdfProblems(published), "");
        const std::vector<std::string> objects = test::qpdfObjects(published);
        EXPECT_EQ(test::countObjects(objects, "/BaseFont"), 1u);
        EXPECT_EQ(test::countObjects(objects, "/FontFile"), 1u);
        EXPECT_EQ(test::countObjects(objects, "/Length2"), 1u);
        EXPECT_EQ(pixelsApart(source, published), 0);
    }
    // The same file read twice is two sources, each with its font dictionary; the program goes in once.
    Reading reading = readPdf(source, "字.pdf");
    Reading again = readPdf(source, "字.pdf");
    reading.drawing.pages.at(1) = again.drawing.pages.at(0);
    Layer& layer = reading.drawing.pages.at(1).layers.at(0);
    layer.shapes = std::vector<Shape>(layer.shapes.at(0).contents->shapes());
    const std::string published = writePdf(reading.drawing);
    EXPECT_EQ(test::qpdfProblems(published), "");
    const std::vector<std::string> objects = test::qpdfObjects(published);
    EXPECT_EQ(test::countObjects(objects, "/BaseFont"), 2u);
    EXPECT_EQ(test::countObjects(objects, "/FontFile"), 2u);  // their descriptors
    EXPECT_EQ(test::countObjects(objects, "/Length2"), 1u);   // the Type 1 program
    EXPECT_EQ(pixelsApart(source, published), 0);
}

// Saved and opened again, the text still knows where its file defines its font.
TEST(ReaderFonts, AnOvlKeepsTheFontsOfItsTexts) {
    for (const auto& make : {typeOnePage, openTypeOverMacRoman}) {
        test::PdfBuilder builder;
        const FixturePage page = make(builder);
        const std::string source = pdfOf({page}, {}, builder);
        Reading reading = readPdf(source, "字.pdf");
        Layer& layer = reading.drawing.pages.at(0).layers.at(0);
        layer.shapes = std::vector<Shape>(layer.shapes.at(0).contents->shapes());
        test::ScratchFolder folder;
        saveOvl(reading.drawing, folder.path() / "字.ovl");
        reading = {};

        const std::string published = writePdf(loadOvl(folder.path() / "字.ovl"));
        EXPECT_EQ(test::qpdfProblems(published), "");
        EXPECT_EQ(test::countObjects(test::qpdfObjects(published), "/FontFile"), 1u);
        EXPECT_EQ(test::textWithGhostscript(published), test::textWithGhostscript(source));
        EXPECT_EQ(pixelsApart(source, published), 0);
    }
}

}  // namespace
}  // namespace ovelin::drawing
