/*
 * Checks what the writer stores once and what it carries over from imported PDFs. Sources are
 * built in memory, either by writePdf itself or object by object with pdfFile, then imported and
 * placed on a new page through their container shape. The result is examined as raw bytes, as
 * objects listed by qpdf and as plates from Ghostscript. The first two show how the file is built,
 * the plates that it still prints correctly.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>

#include "drawing/pdf/reader.h"
#include "drawing/pdf/writer.h"
#include "support/drawings.h"
#include "support/plates.h"

namespace ovelin::drawing {
namespace {

using test::countObjects;
using test::onePage;
using test::rectangle;

Shape movedTo(Shape shape, Point at) {
    // The move comes after the shape's own transform, so a scaled or turned shape keeps its size
    // and angle. The shape is taken by value, which leaves the caller's as it was.
    shape.transform = shape.transform.then(Matrix::translation(at));
    return shape;
}

/// A 20 x 20 mm page: a yellow square with a spot in its middle.
ImportedPage importedArtwork() {
    const Shared<Ink> gold = share(Ink{"Gold", {0, 20, 100, 0}});
    const std::string bytes =
        writePdf(onePage({20, 20}, {rectangle({-10, -10, 20, 20}, Colour::cmyk(0, 0, 100, 0)),
                                    rectangle({-4, -4, 8, 8}, Colour::spot(gold))}));
    return importPage(PdfSource::fromBytes(bytes, "artwork.pdf"), 0);
}

TEST(WriterSharing, RepeatedArtworkIsInTheFileOnce) {
    const ImportedPage artwork = importedArtwork();
    // Magenta shows only in the 2 mm rim around the cyan, so {1, 1} tests the first and {5, 5} the
    // second.
    Shape group = makeGroup({rectangle({0, 0, 10, 10}, Colour::cmyk(0, 100, 0, 0)),
                             rectangle({2, 2, 6, 6}, Colour::cmyk(100, 0, 0, 0))});
    // Four pixels of four channels make the 16 bytes, each at full ink.
    const auto pixels = std::make_shared<const PixelImage>(
        Pixels{.format = {.width = 2, .height = 2, .mode = ImageMode::CMYK},
               .samples = std::vector<uint8_t>(16, 255)});
    const Shape bitmap = makeBitmap({.image = pixels}, Matrix::scaling(10, 10));

    // Made once outside the loop, so that the copies start from the same path.
    const Shape curve = makeCurve(Path::rectangle({0, 0, 6, 6}));

    std::vector<Shape> shapes;
    for (int i = 0; i < 4; ++i) {
        shapes.push_back(movedTo(artwork.container, {-60.0 + 30 * i, 20}));
        shapes.push_back(movedTo(group, {-70.0 + 30 * i, -10}));
        shapes.push_back(movedTo(bitmap, {-70.0 + 30 * i, -30}));
        // Copies of one curve, each in its own colour and turned its own way.
        Shape square = curve;
        square.fill = Fill::uniform(Colour::cmyk(0, 0, 0, 25.0 * (i + 1)));
        // Turned about its own centre, the 6 mm square covers the same area at each angle, so one
        // sample point serves all copies.
        square.transform = Matrix::rotation(90.0 * i).about({3, 3});
        shapes.push_back(movedTo(square, {-70.0 + 30 * i, 2}));
    }
    const std::string pdf = writePdf(onePage({140, 80}, shapes));
    EXPECT_EQ(test::qpdfProblems(pdf), "");

    const std::vector<std::string> objects = test::qpdfObjects(pdf);
    // Twelve placements of these three must not give twelve forms. The squares differ in tint and
    // angle, so those have to be set where the form is used, not inside it.
    EXPECT_EQ(countObjects(objects, "/Subtype /Form"), 3u) << "the imported page, the group and the curve";
    EXPECT_EQ(countObjects(objects, "/Subtype /Image"), 1u);
    EXPECT_EQ(countObjects(objects, "/Gold"), 1u) << "one colour space for the spot";

    const test::Plates plates = test::separateWithGhostscript(pdf, 72);
    for (int i = 0; i < 4; ++i) {
        // The centre of copy i of the artwork, from the page's left edge: 10, 40, 70 and 100 mm.
        // The other shapes were placed 10 mm further left, hence x - 10 below.
        const double x = 70 - 60 + 30 * i;
        // 7 mm from the centre is yellow only, since the spot reaches just 4 mm.
        EXPECT_NEAR(plates.at("Yellow", {x - 7, 40 + 20}), 100, 1) << "copy " << i;
        EXPECT_NEAR(plates.at("Gold", {x, 40 + 20}), 100, 1) << "copy " << i;
        EXPECT_NEAR(plates.at("Magenta", {x - 10 + 1, 40 - 10 + 1}), 100, 1) << "copy " << i;
        EXPECT_NEAR(plates.at("Cyan", {x - 10 + 5, 40 - 10 + 5}), 100, 1) << "copy " << i;
        EXPECT_NEAR(plates.at("Black", {x - 10 + 5, 40 - 30 + 5}), 100, 1) << "copy " << i;
        // The tints rise from 25 to 100, which shows that sharing the form did not give the copies
        // one colour.
        EXPECT_NEAR(plates.at("Black", {x - 10 + 1, 40 + 2 + 1}), 25 * (i + 1), 1) << "copy " << i;
    }
}

TEST(WriterSharing, ImportedPagesAreClippedByTheirContainer) {
    Shape container = importedArtwork().container;
    // Only the container's path changes; the imported contents stay whole. On the 40 mm page the
    // artwork spans 10 to 30 mm and must now stop at 20, in the middle of the spot.
    container.path = share(Path::rectangle({-10, -10, 10, 20}));  // Only the left half shows.
    const test::Plates plates = test::separateWithGhostscript(writePdf(onePage({40, 40}, {container})), 72);
    EXPECT_NEAR(plates.at("Yellow", {20 - 7, 20}), 100, 1);
    EXPECT_EQ(plates.at("Yellow", {20 + 7, 20}), 0);
    EXPECT_NEAR(plates.at("Gold", {20 - 2, 20}), 100, 1);
    EXPECT_EQ(plates.at("Gold", {20 + 2, 20}), 0);
}

TEST(WriterSharing, EmbeddedObjectsPrintTheirOwnContentOverThePagesResources) {
    const std::shared_ptr<const PdfFragment> page = importedArtwork().container.contents->source();
    // A square drawn in the page's spot colour space, which the fragment finds in the page's resources.
    std::string spotSpace;
    // The writer picks the resource name, so it is read from the listing: the text from the last
    // slash before the cs operator, as /X in "/X cs 1 scn".
    for (const std::string& object : test::qpdfObjects(page->source->bytes())) {
        const size_t use = object.find(" cs ");
        if (use != std::string::npos)
            spotSpace = object.substr(object.rfind('/', use), use - object.rfind('/', use));
    }
    // Stops the test here, because the content built below makes no sense without a colour space
    // name.
    ASSERT_FALSE(spotSpace.empty());
    // The copy keeps the page's source and resources, and only its content is replaced. That is
    // how the name found above still resolves.
    auto fragment = std::make_shared<PdfFragment>(*page);
    // The square is 10 points, about 3.5 mm, a side. From the fragment's corner {1, 1} is
    // therefore inside it and {5, 5} outside.
    fragment->content = "q " + spotSpace + " cs 1 scn 0 0 10 10 re f Q";
    const test::Plates plates =
        test::separateWithGhostscript(writePdf(onePage({40, 40}, {embeddedObject(fragment)})), 72);
    const Point corner = Point{20, 20} + Point{fragment->bounds.x, fragment->bounds.y};
    EXPECT_NEAR(plates.at("Gold", corner + Point{1, 1}), 100, 1);
    // Yellow here would mean that the page's own content was printed instead of the fragment's.
    EXPECT_EQ(plates.at("Yellow", corner + Point{1, 1}), 0);
    EXPECT_EQ(plates.at("Gold", corner + Point{5, 5}), 0);
}

/// A PDF file of these objects, numbered from 1, the first the catalog.
std::string pdfFile(const std::vector<std::string>& objects) {
    std::string file = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, as the cross-reference table needs the byte where
        // it begins. The first is 9, the length of the header line.
        offsets.push_back(file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = file.size();
    // Entry 0 heads the list of free objects, so the table has one entry more than there are
    // objects.
    file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        const std::string number = std::to_string(offset);
        // Entries must be exactly 20 bytes long, so the offset is padded to ten digits: 9 becomes
        // 0000000009.
        file += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    return file + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
}

TEST(WriterSharing, WhatTheSourcesLayersHideStaysHidden) {
    // The left half is yellow in a layer that the catalog turns off, the right half cyan in one
    // that stays on.
    const std::string content =
        "/OC /Hidden BDC 0 0 1 0 k 0 0 28 28 re f EMC /OC /Shown BDC 1 0 0 0 k 28 0 28 28 re f EMC";
    const std::string source = pdfFile({
        "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R 5 0 R] /D << /OFF [4 0 R] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 56 28] /Contents 6 0 R "
        "/Resources << /Properties << /Hidden 4 0 R /Shown 5 0 R >> >> >>",
        "<< /Type /OCG /Name (draft) >>",
        "<< /Type /OCG /Name (art) >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    });
    const ImportedPage page = importPage(PdfSource::fromBytes(source, "layers.pdf"), 0);
    const test::Plates plates =
        test::separateWithGhostscript(writePdf(onePage({40, 20}, {page.container})), 72);
    // A quarter of the width, about 4.9 mm, either side of the centre is the middle of each half.
    const double quarter = 56 * kMmPerPoint / 4;
    EXPECT_EQ(plates.at("Yellow", {20 - quarter, 10}), 0);
    EXPECT_NEAR(plates.at("Cyan", {20 + quarter, 10}), 100, 1);
}

/// `text` in FlateDecode with a small window, so that its bytes differ from what the writer would make.
std::string deflated(const std::string& text) {
    z_stream stream{};
    // Window bits of 10 give a 1 KB window. The zlib header records that size, so even a short
    // text carries the difference.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 10, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the most the result can take, so a single call with Z_FINISH is enough to
    // reach the end.
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cuts the buffer to the bytes really written; left at the bound, it would put trailing zeros
    // into the stream.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string streamObject(const std::string& dictionary, const std::string& data) {
    // The length covers the data alone, not the line break before endstream, so binary data can be
    // passed as it is.
    return "<< /Length " + std::to_string(data.size()) + " " + dictionary + " >>\nstream\n" + data +
           "\nendstream";
}

TEST(WriterSharing, ImportedContentsThatInflateWholeGoOverAsTheirBytesStand) {
    const std::string paint = "0 0 1 0 k 0 0 28 28 re f", packed = deflated(paint);
    const std::string flate = "/Filter /FlateDecode";
    // Bytes are expected to survive only for a single, complete Flate stream without parameters.
    // Predictor 1 predicts nothing, yet its mere presence rules the copy out. The two joined
    // streams have no white space at their ends, so some must be put between them, or k and 0
    // would merge into one token.
    struct Case {
        const char* what;
        std::string contents;              ///< The page's /Contents.
        std::vector<std::string> streams;  ///< Objects 4 on.
        bool verbatim;                     ///< Whether `packed` is in the written file as it is.
    } cases[] = {
        {"one stream", "4 0 R", {streamObject(flate, packed)}, true},
        {"an array of one, its filter in an array",
         "[4 0 R]",
         {streamObject("/Filter [/FlateDecode] /DecodeParms [null]", packed)},
         true},
        {"without its checksum, which MuPDF forgives",
         "4 0 R",
         {streamObject(flate, packed.substr(0, packed.size() - 4))},
         false},
        {"two streams, joined",
         "[4 0 R 5 0 R]",
         {streamObject(flate, deflated("0 0 1 0 k")), streamObject(flate, deflated("0 0 28 28 re f"))},
         false},
        {"a predictor", "4 0 R", {streamObject(flate + " /DecodeParms << /Predictor 1 >>", packed)}, false},
        {"not compressed", "4 0 R", {streamObject("", paint)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 28 28] /Resources << >> /Contents " + c.contents +
                " >>"};
        // The streams follow three fixed objects, so the first becomes object 4, as the contents
        // entries expect.
        objects.insert(objects.end(), c.streams.begin(), c.streams.end());
        const ImportedPage page = importPage(PdfSource::fromBytes(pdfFile(objects), "packed.pdf"), 0);
        const std::string pdf = writePdf(onePage({20, 20}, {page.container}));
        EXPECT_EQ(test::qpdfProblems(pdf), "");
        EXPECT_EQ(pdf.find(packed) != std::string::npos, c.verbatim);
        // Whichever way the stream travelled, the page must still print its yellow.
        EXPECT_NEAR(test::separateWithGhostscript(pdf, 72).at("Yellow", {10, 10}), 100, 1);
    }
}

TEST(WriterSharing, TheOutputIntentOfTheFirstSourceThatHasOneGoesOutWithItsPages) {
    // A job made for a printing condition, with the condition's profile, and a plain page from elsewhere.
    const std::string profile = "not really a profile, but bytes to carry over";
    const std::string made = pdfFile({
        "<< /Type /Catalog /Pages 2 0 R /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFX "
        "/OutputConditionIdentifier (Coated 39) /DestOutputProfile 5 0 R >>] >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 28 28] /Contents 4 0 R /Resources << >> >>",
        streamObject("", "0 0 1 0 k 0 0 28 28 re f"),
        streamObject("/N 4", profile),
    });
    const ImportedPage job = importPage(PdfSource::fromBytes(made, "job.pdf"), 0);
    // Written by writePdf from plain shapes, it brings no output intent of its own.
    const ImportedPage plain = importedArtwork();
    struct Case {
        const char* what;
        std::vector<Shape> shapes;
        bool intent;
    };
    const Case cases[] = {
        {"the job alone", {job.container}, true},
        {"a plain page first, then the job", {plain.container, movedTo(job.container, {0, 0})}, true},
        {"no source with one", {plain.container}, false},
        {"our own shapes", {rectangle({0, 0, 5, 5}, Colour::black())}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pdf = writePdf(onePage({20, 20}, c.shapes));
        EXPECT_EQ(test::qpdfProblems(pdf), "");
        const std::vector<std::string> objects = test::qpdfObjects(pdf);
        EXPECT_EQ(countObjects(objects, "/OutputIntents"), c.intent ? 1u : 0u);
        EXPECT_EQ(countObjects(objects, "/OutputConditionIdentifier (Coated 39)"), c.intent ? 1u : 0u);
        // The profile is readable text, so it can be searched for in the listing like a dictionary
        // entry.
        EXPECT_EQ(countObjects(objects, profile), c.intent ? 1u : 0u) << "the profile's stream";
    }
}

TEST(WriterSharing, ImportedStreamsGoOutAsTheyStandAndDictionariesInObjectStreams) {
    // An image packed by another hand: a copy that decoded or packed it again would have other bytes.
    const std::string pixels(64 * 64, '\x80');
    // One grey byte per pixel. 0x80 is 128 of 255, about half white, which is why the black plate
    // is expected near 50.
    const std::string image = deflated(pixels);
    const std::string paint = "q 28 0 0 28 0 0 cm /Im Do Q";
    const std::string source = pdfFile({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 28 28] /Contents 4 0 R "
        "/Resources << /XObject << /Im 5 0 R >> >> >>",
        streamObject("", paint),
        streamObject("/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray "
                     "/BitsPerComponent 8 /Filter /FlateDecode",
                     image),
    });
    const ImportedPage page = importPage(PdfSource::fromBytes(source, "image.pdf"), 0);
    Drawing drawing;
    for (int i = 0; i < 3; ++i)
        drawing.pages.push_back({.info = {.size = Size{20, 20}}, .layers = {{.shapes = {page.container}}}});
    const std::string pdf = writePdf(drawing);
    EXPECT_EQ(test::qpdfProblems(pdf), "");
    EXPECT_NE(pdf.find(image), std::string::npos) << "the image's bytes as they came";
    // Searching again from one byte past the first hit finds any second copy.
    EXPECT_EQ(pdf.find(image, pdf.find(image) + 1), std::string::npos) << "and once for every page";
    // The pages, their tree and the catalogue sit in object streams; a cross-reference stream finds them.
    EXPECT_NE(pdf.find("/Type/ObjStm"), std::string::npos);
    EXPECT_NE(pdf.find("/Type/XRef"), std::string::npos);
    // Found in the raw bytes, this would mean a page or page tree object left outside the
    // compressed streams.
    EXPECT_EQ(pdf.find("/Type/Page"), std::string::npos);
    // The leading line break keeps the startxref keyword, which a file with a cross-reference
    // stream has too, from matching.
    EXPECT_EQ(pdf.find("\nxref\n"), std::string::npos);
    const std::vector<std::string> objects = test::qpdfObjects(pdf);
    // The line break after the name keeps the page tree's /Pages from being counted.
    EXPECT_EQ(countObjects(objects, "/Type /Page\n"), 3u);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(test::separateWithGhostscript(pdf, 72, i).at("Black", {10, 10}), 50, 2) << "page " << i;
    // Read back by the program itself, too.
    EXPECT_EQ(readPdf(pdf, "again.pdf").drawing.pages.size(), 3u);

    // Contents in two plain streams are joined, and what is joined is packed like any stream of ours.
    std::string paths;
    // Columns one point wide, with i % 28 running past the full width once, cover the whole page.
    // The repetition also makes the text easy to compress.
    for (int i = 0; i < 40; ++i) paths += std::to_string(i % 28) + " 0 1 28 re\n";
    // The paths are in one stream and the fill operator in the other, so yellow appears only if
    // both arrive in order.
    const std::string joined = pdfFile({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 28 28] /Contents [4 0 R 5 0 R] /Resources << >> >>",
        streamObject("", "0 0 1 0 k\n" + paths),
        streamObject("", "f\n"),
    });
    const std::string published =
        writePdf(onePage({20, 20}, {importPage(PdfSource::fromBytes(joined, "two.pdf"), 0).container}));
    EXPECT_EQ(test::qpdfProblems(published), "");
    EXPECT_EQ(published.find(paths.substr(0, 40)), std::string::npos) << "packed, not as it was held";
    EXPECT_NEAR(test::separateWithGhostscript(published, 72).at("Yellow", {10, 10}), 100, 1);
}

}  // namespace
}  // namespace ovelin::drawing
