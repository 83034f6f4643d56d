#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "drawing/pdf/reader.h"
#include "drawing/pdf/reader_fixture.h"
#include "drawing/pdf/writer.h"
#include "support/plates.h"

// Images and shadings in the inks of DeviceN and separation spaces come in one ink a shape, so that every
// ink is a colour the tools can name, and print as they did.

namespace ovelin::drawing {
namespace {

using test::FixturePage;
using test::pdfOf;

/// The page's contents taken out of their container, as an operator unclips them, then `change` applied to
/// them, written again.
std::string unclipped(Reading& reading, const std::function<void(std::vector<Shape>&)>& change = {}) {
    Layer& layer = reading.drawing.pages.at(0).layers.at(0);
    layer.shapes = std::vector<Shape>(layer.shapes.at(0).contents->shapes());
    if (change) change(layer.shapes);
    return writePdf(reading.drawing);
}

/// The pixels of two files' plates at 300 dpi that differ by more than 5 % ink from the same pixel and its
/// neighbours in the other file (edges may move a pixel), inside the box `where` (in mm from the lower-left
/// corner) and outside it.
std::pair<int, int> pixelsApart(const std::string& a, const std::string& b, const Box& where = {}) {
    constexpr double kDpi = 300;
    const test::Plates first = test::separateWithGhostscript(a, kDpi),
                       second = test::separateWithGhostscript(b, kDpi);
    EXPECT_EQ(first.width, second.width);
    EXPECT_EQ(first.height, second.height);
    std::set<std::string> inks;
    for (const auto& [ink, coverage] : first.plates) inks.insert(ink);
    for (const auto& [ink, coverage] : second.plates) inks.insert(ink);
    const int width = first.width, height = first.height;
    const std::vector<unsigned char> blank(static_cast<size_t>(width) * height, 0);
    const auto plate = [&](const test::Plates& plates, const std::string& ink) -> const auto& {
        const auto found = plates.plates.find(ink);
        return found == plates.plates.end() ? blank : found->second;
    };
    const auto near = [&](const std::vector<unsigned char>& from, const std::vector<unsigned char>& to,
                          int column, int row) {
        for (int r = std::max(0, row - 1); r <= std::min(height - 1, row + 1); ++r)
            for (int c = std::max(0, column - 1); c <= std::min(width - 1, column + 1); ++c)
                if (std::abs(from[row * width + column] - to[r * width + c]) <= 13) return true;
        return false;
    };
    std::pair<int, int> apart;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            bool differs = false;
            for (const std::string& ink : inks) {
                const auto &x = plate(first, ink), &y = plate(second, ink);
                differs = differs || !near(x, y, column, row) || !near(y, x, column, row);
            }
            const Point at{(column + 0.5) * 25.4 / kDpi, (height - row - 0.5) * 25.4 / kDpi};
            (where.contains(at) ? apart.first : apart.second) += differs;
        }
    return apart;
}

/// What each bitmap of a list prints with: "CMYK", or a duotone's ink by name; "+" after one that
/// overprints.
std::string bitmapInks(const std::vector<Shape>& shapes) {
    std::string inks;
    for (const Shape& shape : shapes) {
        if (shape.contents) {
            const std::string inside = bitmapInks(shape.contents->shapes());
            if (!inks.empty() && !inside.empty()) inks += " ";
            inks += inside;
        }
        if (!shape.bitmap) continue;
        if (!inks.empty()) inks += " ";
        const Bitmap& bitmap = *shape.bitmap;
        if (bitmap.image->format().mode == ImageMode::CMYK) {
            inks += "CMYK";
        } else if (bitmap.inks.size() == 1 && bitmap.inks[0].ink) {
            inks += bitmap.inks[0].ink->name;
        } else if (bitmap.inks.size() == 1 && bitmap.inks[0].type == ColorType::CMYK) {
            static const char* const process[] = {"Cyan", "Magenta", "Yellow", "Black"};
            for (int i = 0; i < 4; ++i)
                if (bitmap.inks[0].components[i] == 100) inks += process[i];
        } else {
            inks += "?";
        }
        if (shape.overprintsFill) inks += "+";
    }
    return inks;
}

TEST(ReaderInks, ImagesOfSeveralInksBecomeABitmapAnInkAndPrintAsTheyDid) {
    // On a page of about 30 by 20 mm, over magenta, gold, cyan and black: images of four by two pixels whose
    // samples are inks of a DeviceN or separation space. Their tint transforms turn every ink into cyan, so
    // that a plate that took an ink's alternate rather than its own tint shows.
    const struct {
        std::string name;
        std::vector<std::string> inks;
        std::string state;  ///< Graphics state of the image.
        std::string extra;  ///< More of the image's dictionary.
        std::string
            parts;  ///< The bitmaps it becomes, "+" for those that overprint; empty to stay as it came.
        bool indexed = false;
        bool inForm = false;
    } cases[] = {
        {"process and spot", {"Cyan", "Gold"}, "", "", "CMYK Gold+"},
        {"process and spot, overprinting", {"Cyan", "Gold"}, "/Over gs", "", "Cyan+ Gold+"},
        {"two spots and None", {"Gold", "None", "Silver"}, "", "", "Gold Silver+"},
        {"two spots, overprinting", {"Gold", "Silver"}, "/Over gs", "", "Gold+ Silver+"},
        {"all process inks and a spot, overprinting in mode 1",
         {"Cyan", "Magenta", "Yellow", "Black", "Gold"},
         "/Over gs",
         "",
         "CMYK+ Gold+"},
        {"black alone, overprinting", {"Black"}, "/Over gs", "", "Black+"},
        {"indexed", {"Black", "Gold"}, "/Over gs", "", "Black+ Gold+", true},
        {"in a form", {"Cyan", "Gold"}, "", "", "CMYK Gold+", false, true},
        {"masked by a stencil", {"Cyan", "Gold"}, "", " /Mask MASK", "CMYK Gold+"},
        {"with a soft mask of none or full", {"Cyan", "Gold"}, "", " /SMask SOFT", "CMYK Gold+"},
        {"with a soft mask between", {"Cyan", "Gold"}, "", " /SMask HALF", ""},
        {"transparent", {"Cyan", "Gold"}, "/Half gs", "", ""},
        {"transparent, overprinting", {"Cyan", "Gold"}, "/HalfOver gs", "", "Cyan+ Gold+"},
        {"with a soft mask between, overprinting",
         {"Cyan", "Gold"},
         "/Over gs",
         " /SMask HALF",
         "Cyan+ Gold+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::PdfBuilder builder;
        const int tint = builder.add("<</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /N 1 /C1 [0 0.2 1 0]>>");
        std::string domain, pops;
        for (size_t i = 0; i < c.inks.size(); ++i) domain += "0 1 ", pops += "pop ";
        const std::string toCyan = std::to_string(builder.addStream(
                                       "/FunctionType 4 /Range [0 1 0 1 0 1 0 1] /Domain [" + domain + "]",
                                       "{" + pops + "1 0 0 0}")) +
                                   " 0 R";
        std::string space = "[/Separation /" + c.inks[0] + " /DeviceCMYK " + toCyan + "]";
        if (c.inks.size() > 1) {
            space = "[/DeviceN [";
            for (const std::string& ink : c.inks) space += "/" + ink + " ";
            space += "] /DeviceCMYK " + toCyan + "]";
        }
        // Samples that pass through zero, each ink a ramp of its own.
        std::string samples;
        for (int i = 0; i < 8; ++i)
            for (size_t k = 0; k < c.inks.size(); ++k)
                samples += static_cast<char>((i * 80 + static_cast<int>(k) * 150) % 320 % 256);
        if (c.indexed) {
            // The same samples through a table of eight entries.
            std::string table;
            for (const char sample : samples) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(sample));
                table += hex;
            }
            space = "[/Indexed " + space + " 7 <" + table + ">]";
            samples.clear();
            for (int i = 0; i < 8; ++i) samples += static_cast<char>(i);
        }
        std::string extra = c.extra;
        const auto replace = [&](const std::string& name, const std::string& dictionary,
                                 const std::string& data) {
            if (const size_t at = extra.find(name); at != std::string::npos)
                extra.replace(at, name.size(), std::to_string(builder.addStream(dictionary, data)) + " 0 R");
        };
        const std::string softMask =
            "/Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8";
        replace("MASK",
                "/Type /XObject /Subtype /Image /Width 4 /Height 2 /ImageMask true /BitsPerComponent 1",
                std::string("\x50\xA0", 2));
        replace("SOFT", softMask, std::string("\xFF\x00\xFF\xFF\x00\xFF\xFF\x00", 8));
        replace("HALF", softMask, std::string("\xFF\x80\xFF\xFF\x40\xFF\xFF\x00", 8));
        const int image = builder.addStream("/Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace " +
                                                space + " /BitsPerComponent 8" + extra,
                                            samples);
        const std::string states =
            "/ExtGState <</Over <</OP true /op true /OPM 1>> /Half <</ca 0.5 /CA 0.5>> "
            "/HalfOver <</OP true /op true /OPM 1 /ca 0.5 /CA 0.5>>>>";
        const std::string show = "q " + c.state + " 65 0 0 37 10 10 cm /Im Do Q";
        std::string xobjects = "/Im " + std::to_string(image) + " 0 R";
        std::string content = show;
        if (c.inForm) {
            const int form =
                builder.addStream("/Type /XObject /Subtype /Form /BBox [0 0 85 57] /Resources <<" + states +
                                      " /XObject <<" + xobjects + ">>>>",
                                  show);
            xobjects = "/Fm " + std::to_string(form) + " 0 R";
            content = "/Fm Do";
        }
        const std::string below =
            "0 1 0 0 k 0 0 85 57 re f /Gold cs 1 scn 0 0 42 57 re f 1 0 0 0 k 20 0 10 57 re f 0 0 0 1 k 2 2 "
            "6 6 re f ";
        const std::string file = pdfOf(
            {FixturePage{below + content,
                         "<</ColorSpace <</Gold [/Separation /Gold /DeviceCMYK " + std::to_string(tint) +
                             " 0 R]>> " + states + " /XObject <<" + xobjects + ">>>>",
                         "/MediaBox [0 0 85 57]"}},
            {}, builder);

        Reading reading = readPdf(file, "墨.pdf");
        const std::vector<Shape> shapes =
            reading.drawing.pages.at(0).layers.at(0).shapes.at(0).contents->shapes();
        const auto kept = std::count_if(shapes.begin(), shapes.end(),
                                        [](const Shape& shape) { return shape.type == ShapeType::Embedded; });
        EXPECT_EQ(kept, c.parts.empty() ? 1 : 0);
        EXPECT_EQ(bitmapInks(shapes), c.parts);
        const std::string written = unclipped(reading);
        EXPECT_EQ(pixelsApart(file, written).second, 0);
        if (c.name != "process and spot") continue;
        // A colour changed changes the plates there alone.
        Reading again = readPdf(file, "墨.pdf");
        const std::string changed = unclipped(again, [](std::vector<Shape>& list) {
            list.at(3).fill = Fill::uniform(Colour::cmyk(0, 0, 100, 0));
        });
        const auto [inside, outside] = pixelsApart(file, changed, {0.5, 0.5, 2.5, 2.5});
        EXPECT_GT(inside, 200);
        EXPECT_EQ(outside, 0);
    }
}

TEST(ReaderInks, TransparentColoursOfSeveralInksSplitOnlyWhereEachPartPaintsInksOfItsOwn) {
    // Over magenta, gold and silver, half transparent: overprinting, each part paints its own inks and
    // leaves the others alone, so each blends with what lay below as the colour did. Knocking out, or taking
    // a named ink at zero out first, a part blends with the parts before it: the colour stays as it came.
    const struct {
        std::string name;
        std::string space;
        std::string values;
        bool overprint;
        size_t parts;  ///< 0 to stay as it came.
    } cases[] = {
        {"two spots, overprinting", "[/Gold /Silver]", "0.6 0.4", true, 2},
        {"all process inks and a spot, overprinting", "[/Cyan /Magenta /Yellow /Black /Gold]",
         "0.5 0 0.3 0 0.7", true, 2},
        {"two spots, knocking out", "[/Gold /Silver]", "0.6 0.4", false, 0},
        {"process inks, overprinting, one at zero", "[/Cyan /Magenta]", "0.5 0", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::PdfBuilder builder;
        const int tint = builder.add("<</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /N 1 /C1 [0 0.2 1 0]>>");
        const size_t inks = static_cast<size_t>(std::count(c.space.begin(), c.space.end(), '/'));
        std::string domain, pops;
        for (size_t i = 0; i < inks; ++i) domain += "0 1 ", pops += "pop ";
        const int toCyan = builder.addStream(
            "/FunctionType 4 /Range [0 1 0 1 0 1 0 1] /Domain [" + domain + "]", "{" + pops + "1 0 0 0}");
        const std::string gold = "[/Separation /Gold /DeviceCMYK " + std::to_string(tint) + " 0 R]";
        const std::string file = pdfOf(
            {FixturePage{
                "0 1 0 0 k 0 0 85 57 re f /Gold cs 0.8 scn 0 0 42 57 re f /Silver cs 0.6 scn 0 0 85 28 re f "
                "/Half gs /N cs " +
                    c.values + " scn 10 10 65 37 re f",
                "<</ColorSpace <</Gold " + gold + " /Silver [/Separation /Silver /DeviceCMYK " +
                    std::to_string(tint) + " 0 R] /N [/DeviceN " + c.space + " /DeviceCMYK " +
                    std::to_string(toCyan) + " 0 R]>> /ExtGState <</Half <<" +
                    (c.overprint ? "/OP true /op true /OPM 1 " : "") + "/ca 0.5>>>>>>",
                "/MediaBox [0 0 85 57]"}},
            {}, builder);
        Reading reading = readPdf(file, "墨.pdf");
        const std::vector<Shape> shapes =
            reading.drawing.pages.at(0).layers.at(0).shapes.at(0).contents->shapes();
        if (c.parts == 0) {
            ASSERT_EQ(shapes.size(), 4u);
            EXPECT_EQ(shapes.back().type, ShapeType::Embedded);
        } else {
            ASSERT_EQ(shapes.size(), 3 + c.parts);
            for (size_t i = 3; i < shapes.size(); ++i) EXPECT_TRUE(shapes[i].overprintsFill);
        }
        EXPECT_EQ(pixelsApart(file, unclipped(reading)).second, 0);
    }
}

TEST(ReaderInks, OverprintingShadingsWhoseInksPassThroughZeroBecomeAFountainAnInk) {
    // Over magenta, gold and black: shadings in DeviceN spaces that name some process inks, overprinting,
    // their inks at zero in some places. Overprinting, they paint the inks they name, zero or not, and leave
    // the others alone. Their tint transforms turn every ink into cyan, as above.
    const struct {
        std::string name;
        std::vector<std::string> inks;
        std::string shading;  ///< Type, coordinates, extension and the function's ends.
        size_t fountains;     ///< The shapes it becomes; 0 to stay as it came.
    } cases[] = {
        {"axial, two process inks", {"Cyan", "Magenta"}, "2 /Coords [10 0 75 0] /C0 [0 1] /C1 [1 0]", 2},
        {"axial, a process ink and a spot", {"Cyan", "Gold"}, "2 /Coords [10 0 75 0] /C0 [0 1] /C1 [1 0]", 2},
        {"radial, extended, three process inks",
         {"Cyan", "Magenta", "Yellow"},
         "3 /Coords [42 28 0 42 28 30] /Extend [true true] /C0 [0 1 0.2] /C1 [1 0 0.5]",
         3},
        {"an ink at zero throughout", {"Cyan", "Yellow"}, "2 /Coords [10 0 75 0] /C0 [0 0] /C1 [1 0]", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::PdfBuilder builder;
        const int tint = builder.add("<</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /N 1 /C1 [0 0.2 1 0]>>");
        std::string names, pops;
        for (const std::string& ink : c.inks) names += "/" + ink + " ", pops += "pop ";
        const int toCyan =
            builder.addStream("/FunctionType 4 /Range [0 1 0 1 0 1 0 1] /Domain [" +
                                  std::string(c.inks.size() == 3 ? "0 1 0 1 0 1" : "0 1 0 1") + "]",
                              "{" + pops + "1 0 0 0}");
        const size_t ends = c.shading.find(" /C0");
        const std::string shading =
            "<</ShadingType " + c.shading.substr(0, ends) + " /ColorSpace [/DeviceN [" + names +
            "] /DeviceCMYK " + std::to_string(toCyan) +
            " 0 R] /Function <</FunctionType 2 /Domain [0 1] /N 1" + c.shading.substr(ends) + ">>>>";
        const std::string file = pdfOf(
            {FixturePage{"0 1 0 0 k 0 0 85 57 re f /Gold cs 1 scn 0 0 42 57 re f 0 0 0 1 k 50 2 6 50 re f "
                         "/Over gs q 5 5 75 47 re W n /Sh sh Q",
                         "<</ColorSpace <</Gold [/Separation /Gold /DeviceCMYK " + std::to_string(tint) +
                             " 0 R]>> /ExtGState <</Over <</OP true /op true /OPM 1>>>> /Shading <</Sh " +
                             shading + ">>>>",
                         "/MediaBox [0 0 85 57]"}},
            {}, builder);
        Reading reading = readPdf(file, "墨.pdf");
        const std::vector<Shape> shapes =
            reading.drawing.pages.at(0).layers.at(0).shapes.at(0).contents->shapes();
        ASSERT_EQ(shapes.size(), 4u);
        const Shape& clip = shapes.back();
        ASSERT_TRUE(clip.contents);
        const std::vector<Shape>& inside = clip.contents->shapes();
        if (c.fountains == 0) {
            ASSERT_EQ(inside.size(), 1u);
            EXPECT_EQ(inside[0].type, ShapeType::Embedded);
        } else {
            EXPECT_EQ(inside.size(), c.fountains);
            for (const Shape& fountain : inside) {
                EXPECT_EQ(fountain.fill->type, FillType::Fountain);
                EXPECT_TRUE(fountain.overprintsFill);
            }
        }
        EXPECT_EQ(pixelsApart(file, unclipped(reading)).second, 0);
    }
}

}  // namespace
}  // namespace ovelin::drawing
