#include <gtest/gtest.h>

#include "drawing/pdf/reader.h"
#include "drawing/pdf/reader_fixture.h"
#include "drawing/pdf/writer.h"
#include "support/plates.h"

// Groups that blend, knockout groups and soft masks come in as our own groups, clips and transparency
// wherever those print the same; the rest stays as it came.

namespace ovelin::drawing {
namespace {

using test::FixturePage;
using test::pdfOf;

constexpr double kMm = kMmPerPoint;

/// The page's contents, as an operator unclips them.
std::vector<Shape> unclippedShapes(const std::string& file) {
    return readPdf(file, "透明.pdf").drawing.pages.at(0).layers.at(0).shapes.at(0).contents->shapes();
}

/// The page unclipped with `change` applied to its contents, written again.
std::string written(const std::string& file, const std::function<void(std::vector<Shape>&)>& change = {}) {
    Reading reading = readPdf(file, "透明.pdf");
    Layer& layer = reading.drawing.pages.at(0).layers.at(0);
    layer.shapes = std::vector<Shape>(layer.shapes.at(0).contents->shapes());
    if (change) change(layer.shapes);
    return writePdf(reading.drawing);
}

size_t embeddedIn(const std::vector<Shape>& shapes) {
    size_t count = 0;
    for (const Shape& shape : shapes) {
        count += shape.type == ShapeType::Embedded || shape.type == ShapeType::Mesh;
        if (shape.contents) count += embeddedIn(shape.contents->shapes());
    }
    return count;
}

/// Gives the first shape with a uniform CMYK fill, depth first, `colour` instead; its painted box, in mm
/// from the page's lower-left corner, or nothing where there is no such shape.
std::optional<Box> recolourFirst(std::vector<Shape>& shapes, const Colour& colour,
                                 const Matrix& parent = {}) {
    for (Shape& shape : shapes) {
        if (shape.contents) {
            std::vector<Shape> inner = shape.contents->shapes();
            if (auto box = recolourFirst(inner, colour, shape.transform.then(parent))) {
                shape.contents = std::make_shared<const Contents>(std::move(inner));
                return box;
            }
        } else if (shape.fill->type == FillType::Uniform && shape.fill->colour.type == ColorType::CMYK) {
            shape.fill = Fill::uniform(colour);
            const Box box = *paintedBoundsOf(shape, parent);
            return Box{box.x + 100 * kMm, box.y + 50 * kMm, box.width, box.height};
        }
    }
    return std::nullopt;
}

/// Resources of the cases: forms that are groups of two overlapping squares, cyan under black (knocking out,
/// isolated, in RGB), a black square clipped by its form's box, masks of one shape or a grey fountain, and
/// the states that show them.
std::string resources(test::PdfBuilder& builder) {
    const std::string squares = "1 0 0 0 k 20 20 60 60 re f 0 0 0 1 k 50 30 60 40 re f";
    const auto form = [&](const std::string& group, const std::string& content,
                          const std::string& box = "[0 0 200 100]", const std::string& more = {}) {
        return std::to_string(builder.addStream("/Type /XObject /Subtype /Form /BBox " + box +
                                                    " /Group <</S /Transparency" + group + ">>" + more,
                                                content)) +
               " 0 R";
    };
    const std::string states =
        "/Half <</ca 0.5 /CA 0.5>> /Mul <</BM /Multiply>> /Burn <</BM /ColorBurn>>"
        " /Screen <</BM /Screen /ca 0.8>>";
    const std::string plain = form("", squares), knockout = form(" /K true", squares),
                      isolated = form(" /I true", "/Mul gs " + squares, "[0 0 200 100]",
                                      " /Resources <</ExtGState <<" + states + ">>>>"),
                      rgb = form(" /I true /CS /DeviceRGB", squares),
                      boxed = form("", "0 0 0 0.7 k 20 20 60 60 re f", "[30 30 70 70]"),
                      white = form(" /CS /DeviceGray", "1 g 30 30 100 40 re f"),
                      grey = form(" /CS /DeviceGray", "0.5 g 30 10 100 40 re f"),
                      opaque = form("", "0 0 1 0 k 30 30 100 40 re f"),
                      fade = form(" /CS /DeviceGray", "/Fade sh", "[0 0 200 100]",
                                  " /Resources <</Shading <</Fade <</ShadingType 2 /ColorSpace /DeviceGray"
                                  " /Coords [10 0 120 0] /Extend [true true] /Function <</FunctionType 2"
                                  " /Domain [0 1] /C0 [1] /C1 [0] /N 1>>>>>>>>");
    return "<</XObject <</G " + plain + " /K " + knockout + " /I " + isolated + " /R " + rgb + " /B " +
           boxed + ">> /ExtGState <<" + states + " /White <</SMask <</S /Luminosity /G " + white +
           ">>>> /Grey <</SMask <</S /Luminosity /G " + grey + ">>>> /Alpha <</SMask <</S /Alpha /G " +
           opaque + ">>>> /Fade <</SMask <</S /Luminosity /G " + fade + ">>>>>>>>";
}

TEST(ReaderTransparency, GroupsAndMasksPrintAsTheyCameAndTakeAChangedColourThereAlone) {
    const struct {
        std::string name;
        std::string content;
        bool expressed;
    } cases[] = {
        {"several shapes at half alpha", "/Half gs /G Do", true},
        {"several shapes that multiply", "/Mul gs /G Do", true},
        {"several shapes that screen, transparent", "/Screen gs /G Do", true},
        {"one shape in its form's box that burns", "/Burn gs /B Do", true},
        {"a knockout group of opaque shapes", "/K Do", true},
        {"a knockout group at half alpha", "/Half gs /K Do", true},
        {"a mask by luminosity of a white shape", "/White gs 0 0 0 1 k 0 0 120 100 re f", true},
        {"a mask by a grey shape over a group", "/Grey gs /G Do", true},
        {"a mask by alpha of an opaque shape", "/Alpha gs /G Do", true},
        {"a mask by a grey fountain over a group", "/Fade gs /G Do", true},
        {"an isolated group of shapes that multiply", "/Half gs /I Do", false},
        {"an isolated group that blends in RGB", "/Half gs /R Do", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::PdfBuilder builder;
        const std::string page = resources(builder);
        // A magenta backdrop under the lower half, for the blends to show on.
        const std::string file =
            pdfOf({FixturePage{"0 1 0 0 k 0 0 200 50 re f " + c.content, page}}, {}, builder);
        const std::vector<Shape> shapes = unclippedShapes(file);
        EXPECT_EQ(embeddedIn(shapes) == 0, c.expressed);
        const std::string out = written(file);
        EXPECT_LE(test::platesApart(file, out, 300).outside, 0.002);
        if (!c.expressed) continue;
        // A colour changed inside changes the plates where that shape shows, and nowhere else.
        std::optional<Box> where;
        const std::string changed = written(file, [&](std::vector<Shape>& unclipped) {
            std::vector<Shape> above(unclipped.begin() + 1, unclipped.end());  // the backdrop left alone
            where = recolourFirst(above, Colour::cmyk(0, 0, 100, 0));
            above.insert(above.begin(), unclipped.front());
            unclipped = std::move(above);
        });
        ASSERT_TRUE(where);
        const test::PlatesApart moved = test::platesApart(file, changed, 300, where->grown(0.2));
        EXPECT_GT(moved.inside, 0.1);
        EXPECT_LE(moved.outside, 0.002);
    }
}

TEST(ReaderTransparency, EachCaseBecomesTheShapesOfOursThatPrintIt) {
    test::PdfBuilder builder;
    const std::string page = resources(builder);
    const auto only = [&](const std::string& content) {
        test::PdfBuilder copy = builder;
        const std::vector<Shape> shapes = unclippedShapes(pdfOf({FixturePage{content, page}}, {}, copy));
        EXPECT_EQ(shapes.size(), 1u);
        return shapes.empty() ? Shape{} : shapes.front();
    };
    // Several shapes blend as one group of ours, which carries the group's transparency.
    const Shape half = only("/Half gs /G Do");
    EXPECT_EQ(half.type, ShapeType::Group);
    EXPECT_EQ(half.transparency->type, TransparencyType::Uniform);
    EXPECT_DOUBLE_EQ(half.transparency->level, 50);
    // Inside it the clip of the form's box, around the squares.
    ASSERT_EQ(half.contents->shapes().size(), 1u);
    EXPECT_EQ(half.contents->shapes().at(0).contents->shapes().size(), 2u);
    EXPECT_EQ(only("/Mul gs /G Do").transparency->mergeMode, MergeMode::Multiply);
    // One shape in its form's box blends by itself, inside the box's clip.
    const Shape burnt = only("/Burn gs /B Do");
    ASSERT_TRUE(burnt.isClip());
    EXPECT_EQ(burnt.contents->shapes().at(0).transparency->mergeMode, MergeMode::ColourBurn);
    // A mask of one white shape is a clip by it; of a grey one, a clip over a transparent group.
    const Shape clipped = only("/White gs 0 0 0 1 k 0 0 120 100 re f");
    ASSERT_TRUE(clipped.isClip());
    EXPECT_EQ(clipped.fill->type, FillType::None);
    const Shape greyed = only("/Grey gs /G Do");
    ASSERT_TRUE(greyed.isClip());
    const Shape* group = &greyed;
    while (group->isClip()) group = &group->contents->shapes().at(0);
    EXPECT_EQ(group->type, ShapeType::Group);
    EXPECT_NEAR(group->transparency->level, 50, 0.5);
    // A grey fountain that masks a group is the fountain transparency of a group of ours.
    const Shape faded = only("/Fade gs /G Do");
    EXPECT_EQ(faded.type, ShapeType::Group);
    EXPECT_EQ(faded.transparency->type, TransparencyType::Fountain);
}

}  // namespace
}  // namespace ovelin::drawing
