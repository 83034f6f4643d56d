/*
 * Tests saving a drawing to an .ovl file and opening it again. Most tests build a drawing, pass it
 * through reopened() and compare both sides with differenceBetween(), then check by pointer that
 * parts shared before are still shared, which a comparison of values cannot show. The tests of
 * refusal start from a good file and use saveEdited() to change its JSON description while the
 * blobs stay as they were, so that one particular check of the reader is met. Each test works in a
 * scratch folder of its own.
 */
#include "drawing/formats/ovl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "drawing/colour/colour_models.h"
#include "drawing/formats/bitmap_export.h"
#include "drawing/formats/compare.h"
#include "drawing/formats/limits.h"
#include "drawing/formats/zip_entries.h"
#include "drawing/pdf/fragment.h"
#include "drawing/pdf/reader.h"
#include "drawing/pdf/reader_fixture.h"
#include "drawing/pdf/writer.h"
#include "host/error.h"
#include "platform/files.h"
#include "support/plates.h"
#include "support/scratch_folder.h"

namespace ovelin::drawing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Leaves the saved file in place, so that a test can go on to count its entries or make an edited
// copy of it.
Drawing reopened(const Drawing& drawing, const fs::path& file) {
    saveOvl(drawing, file);
    return loadOvl(file);
}

// Two pages: the first has a size of its own, a layer of guides, and a layer with a rectangle, its
// copy and a group of both; the second has neither a size nor shapes. Other tests rely on these
// positions, such as pages[0].layers[1].shapes[0] for the rectangle with the spot colour.
Drawing smallDrawing() {
    Drawing drawing;
    const Shared<Ink> ink = share(Ink{"PANTONE 185 C", {0, 91, 76, 0.5}});
    Shape rectangle = makeCurve(Path::rectangle({-10, -5, 20, 10}, {1, 0, 0.25, 0}), ShapeType::Rectangle);
    rectangle.name = "出血框";
    rectangle.fill = Fill::uniform(Colour::spot(ink, 37.5));
    rectangle.outline = Outline::solid(Colour::registration(), 0.1);
    Shape copy = rectangle;
    // A rotation by 30 degrees and an offset of -1e-9 give numbers that a writer rounding to a few
    // decimals would lose. The path is not touched, so both shapes go on sharing it.
    copy.transform = Matrix::rotation(30).then(Matrix::translation({3.25, -1e-9}));
    Page page{.info = {.name = "封面", .size = Size{420, 297}}};
    page.layers.push_back({.info = {.name = "辅助线", .role = LayerRole::Guides}});
    page.layers.push_back({.shapes = {rectangle, copy, makeGroup({rectangle, copy})}});
    drawing.pages = {page, Page{.layers = {Layer{}}}};
    return drawing;
}

TEST(Ovl, ASmallDrawingComesBackEqualAndShared) {
    const test::ScratchFolder folder;
    const Drawing drawing = smallDrawing();
    const Drawing back = reopened(drawing, folder / "稿件.ovl");
    EXPECT_EQ(test::differenceBetween(drawing, back), "");
    const std::vector<Shape>& shapes = back.pages[0].layers[1].shapes;
    // Addresses are compared here, not values: two equal paths stored separately would pass the
    // comparison above and fail this one. The group's first member has to lead to the same path as
    // the shape outside it.
    EXPECT_EQ(shapes[0].path.get(), shapes[1].path.get());
    EXPECT_EQ(shapes[0].fill->colour.ink.get(), shapes[1].fill->colour.ink.get());
    EXPECT_EQ(shapes[2].contents->shapes()[0].path.get(), shapes[0].path.get());
}

TEST(Ovl, ColoursOfAProfileOfTheirOwnKeepItOnce) {
    const test::ScratchFolder folder;
    Drawing drawing = smallDrawing();
    Colour red = Colour::rgb(200, 10, 10);
    red.profile = ColourProfile::of(readFile("/usr/share/color/icc/ghostscript/default_rgb.icc"), 3);
    // Without a profile there would be nothing left to test, so the test ends here if none could
    // be made from the file.
    ASSERT_TRUE(red.profile);
    std::vector<Shape>& shapes = drawing.pages[0].layers[1].shapes;
    // Both fills are copies of one colour and so hold the same profile object. The pointers
    // compared at the end show that it is still one object after opening.
    shapes[0].fill = shapes[1].fill = Fill::uniform(red);
    const Drawing back = reopened(drawing, folder / "稿件.ovl");
    const std::vector<Shape>& again = back.pages[0].layers[1].shapes;
    EXPECT_EQ(again[0].fill->colour, red);
    ASSERT_TRUE(again[0].fill->colour.profile);
    EXPECT_EQ(again[0].fill->colour.profile.get(), again[1].fill->colour.profile.get());
}

TEST(Ovl, RandomDrawingsComeBackExactly) {
    const test::ScratchFolder folder;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const Drawing drawing = test::randomDrawing(seed);
        // The seed is printed on failure, and randomDrawing() with that seed makes the failing
        // drawing again. The same file is overwritten in each round, so this also saves over an
        // existing file 39 times.
        EXPECT_EQ(test::differenceBetween(drawing, reopened(drawing, folder / "随机.ovl")), "")
            << "seed " << seed;
    }
}

TEST(Ovl, SharedImagesAndContentsAreStoredOnce) {
    const test::ScratchFolder folder;
    Pixels pixels{.format = {2, 1, ImageMode::CMYK, true},
                  .samples = {0, 255, 10, 20, 100, 0, 0, 3},
                  .alpha = {255, 7}};
    const Shape bitmap = makeBitmap({std::make_shared<const PixelImage>(pixels)}, Matrix::scaling(20, 10));
    Shape other = bitmap;
    other.bitmap = share(Bitmap{bitmap.bitmap->image});  // another bitmap, the same image
    // The image is now reached through two bitmaps, and the group is placed twice on the page next
    // to a loose copy of its second member. However it is reached, it must come back as one
    // object.
    const Shape group = makeGroup({bitmap, other});
    Drawing drawing;
    drawing.pages = {Page{.layers = {Layer{.shapes = {group, group, other}}}}};
    const Drawing back = reopened(drawing, folder / "a.ovl");
    ASSERT_EQ(test::differenceBetween(drawing, back), "");
    const auto& shapes = back.pages[0].layers[0].shapes;
    EXPECT_EQ(shapes[0].contents, shapes[1].contents);
    EXPECT_EQ(shapes[0].contents->shapes()[1].bitmap->image, shapes[2].bitmap->image);
    EXPECT_EQ(shapes[0].contents->shapes()[0].bitmap->image, shapes[2].bitmap->image);
    size_t blobs = 0;
    // Two pixels of four inks make one blob of 8 samples, and their alpha makes another of 2
    // bytes. If the image were stored once for each bitmap, there would be 4 blobs.
    for (const auto& [name, bytes] : test::zipEntries(folder / "a.ovl")) blobs += name.starts_with("blobs/");
    EXPECT_EQ(blobs, 2u);  // samples and alpha, once
}

TEST(Ovl, AFailedSaveLeavesTheOldFileWhole) {
    const test::ScratchFolder folder;
    const Drawing drawing = smallDrawing();
    saveOvl(drawing, folder / "稿件.ovl");
    const std::string before = readFile(folder / "稿件.ovl");
    Drawing broken = drawing;
    // A value that is not a number has no form in JSON, so this shape cannot be saved. It sits in
    // the second layer of the first page, behind content that is in order.
    broken.pages[0].layers[1].shapes[0].transform.e = std::nan("");
    EXPECT_THROW(saveOvl(broken, folder / "稿件.ovl"), HostError);
    EXPECT_EQ(readFile(folder / "稿件.ovl"), before);
    // The folder still holds exactly one entry, so the failed save has left no half-written file
    // beside the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
    EXPECT_THROW(saveOvl(drawing, folder / "无此文件夹" / "稿件.ovl"), FileError);
}

TEST(Ovl, AFileThatIsMissingOrNotOursIsRefusedInChinese) {
    const test::ScratchFolder folder;
    saveOvl(smallDrawing(), folder / "稿件.ovl");
    const std::string whole = readFile(folder / "稿件.ovl");
    // A zip archive keeps its directory at the end, so the first half of the file has lost it.
    writeFile(folder / "截断.ovl", whole.substr(0, whole.size() / 2));
    writeFile(folder / "文本.ovl", "不是压缩包");
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"无此文件.ovl", "找不到文件："},
        {"截断.ovl", "文件已损坏，无法打开："},
        {"文本.ovl", "文件已损坏，无法打开："},
    };
    for (const auto& one : cases) {
        try {
            loadOvl(folder / one.file);
            ADD_FAILURE() << one.file;
        } catch (const FileError& error) {
            const std::string message = error.what();
            // rfind with position 0 finds the text only at the very start, so the message has to
            // begin with these words.
            EXPECT_EQ(message.rfind(one.says, 0), 0u) << message;
            EXPECT_NE(message.find(one.file), std::string::npos) << message;
            // No words of the zip library's own.
            EXPECT_EQ(message.find_first_of("abcdefghijklmnopqrstuvwxyz",
                                            message.find(one.file) + std::strlen(one.file)),
                      std::string::npos)
                << message;
        }
    }
}

TEST(Ovl, ImportsAllPagesOrChosenOnesWithTheirSizes) {
    const test::ScratchFolder folder;
    saveOvl(smallDrawing(), folder / "a.ovl");
    const auto all = importOvlPages(folder / "a.ovl");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].info.size, (Size{210, 297}));  // followed the master
    // Page numbers count from 0, and the pages come in the order asked for: {1, 0} puts the cover,
    // page 0, at index 1. With two pages, number 2 is the first one out of range.
    const auto picked = importOvlPages(folder / "a.ovl", {1, 0});
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[1].info.name, "封面");
    EXPECT_THROW(importOvlPages(folder / "a.ovl", {2}), HostError);
}

TEST(Ovl, ImportedPdfKeepsItsSourceOnceAndUnparsedPagesStayUnparsed) {
    const test::ScratchFolder folder;
    const auto source = PdfSource::fromBytes(
        test::pdfOf({{"0 0 1 0 k 10 10 50 50 re f"}, {"1 0 0 0 k 0 0 20 20 re f"}}), "来源.pdf");
    Drawing drawing = readPdf(source).drawing;
    const Shape unparsed = drawing.pages[0].layers[0].shapes[0];
    ASSERT_FALSE(unparsed.contents->isParsed());
    Shape parsed = drawing.pages[1].layers[0].shapes[0];
    // Asking for the shapes is what parses the second page. The first page must not be asked
    // before saving, or there would be no unparsed page left to test.
    ASSERT_FALSE(parsed.contents->shapes().empty());
    const auto piece = std::make_shared<const PdfFragment>(PdfFragment{
        source, 1, "1 0 0 0 k 0 0 5 5 re f", Matrix::scaling(kMmPerPoint, kMmPerPoint), {0, 0, 2, 2}});
    drawing.pages[1].layers[0].shapes.push_back(embeddedObject(piece));
    // The second page now holds the parsed page at index 0, the embedded piece at 1 and the copy
    // of the unparsed page at 2. The checks below use these positions.
    drawing.pages[1].layers[0].shapes.push_back(unparsed);  // a copy shares the page

    const Drawing back = reopened(drawing, folder / "a.ovl");
    EXPECT_EQ(test::differenceBetween(drawing, back), "");
    const Shape& again = back.pages[0].layers[0].shapes[0];
    EXPECT_FALSE(again.contents->isParsed());
    EXPECT_EQ(again.contents, back.pages[1].layers[0].shapes[2].contents);
    // The unparsed page and the embedded piece have to lead to one source object, not to two with
    // equal bytes.
    EXPECT_EQ(again.contents->source()->source, back.pages[1].layers[0].shapes[1].embedded->source);
    // Looking inside after reopening parses the page as it would have been parsed before.
    EXPECT_EQ(test::differenceBetween(Drawing{.pages = {Page{.layers = {Layer{.shapes = {unparsed}}}}}},
                                      Drawing{.pages = {Page{.layers = {Layer{.shapes = {again}}}}}}),
              "");
    size_t pdfs = 0;
    // Entries are compared by their whole content, so the PDF is counted under whatever name it is
    // stored.
    for (const auto& [name, bytes] : test::zipEntries(folder / "a.ovl")) pdfs += bytes == source->bytes();
    EXPECT_EQ(pdfs, 1u);
}

/// A saved description changed by `edit`, written back with the blobs as they were.
void saveEdited(const fs::path& from, const fs::path& to, const std::function<void(json&)>& edit) {
    auto entries = test::zipEntries(from);
    for (auto& [name, bytes] : entries) {
        if (name != "document.json") continue;
        json doc = json::parse(bytes);
        // In nlohmann's json, operator[] on an object adds a member that is missing. An edit that
        // misspells a name therefore adds a new member and leaves the one it was meant for
        // unchanged.
        edit(doc);
        bytes = doc.dump();
    }
    test::writeZip(to, entries);
}

TEST(Ovl, APdfXJobKeepsItsOutputIntentUnclippedSavedReopenedAndPublished) {
    const test::ScratchFolder folder;
    const std::string profile = readFile("/usr/share/color/icc/ghostscript/default_cmyk.icc");
    test::PdfBuilder builder;
    const int stream = builder.addStream("/N 4", profile);
    // The intent refers to the profile by object number, so the stream has to be added to the
    // builder first.
    const int intent = builder.add(
        "<</Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (FOGRA39)"
        " /RegistryName (http://www.color.org) /Info <FEFF6D825E037EB8> "
        "/DestOutputProfile " +
        std::to_string(stream) + " 0 R>>");
    const std::string job = test::pdfOf({{"0 0 1 0 k 10 10 50 50 re f"}, {"1 0 0 0 k 0 0 20 20 re f"}}, {},
                                        builder, "/OutputIntents [" + std::to_string(intent) + " 0 R]");
    Drawing drawing = readPdf(job, "印刷.pdf").drawing;
    ASSERT_EQ(drawing.info.outputIntents.size(), 1u);
    // In a PDF text string, a leading FEFF marks UTF-16, so the hexadecimal digits of /Info have
    // to come out as these three characters.
    EXPECT_EQ(drawing.info.outputIntents[0].info, "涂布纸");
    // Every page looked into: its contents are our own shapes, no longer the source's form.
    for (Page& page : drawing.pages) {
        std::vector<Shape>& shapes = page.layers.at(0).shapes;
        // The new vector is built in full before it is assigned. The shapes being copied belong to
        // contents held by shapes[0], which the assignment replaces, so assigning them directly
        // could destroy them while they are being read.
        shapes = std::vector<Shape>(shapes.at(0).contents->shapes());
    }
    const Drawing back = reopened(drawing, folder / "印刷.ovl");
    EXPECT_EQ(back.info.outputIntents, drawing.info.outputIntents);
    const std::string pdf = writePdf(back);
    EXPECT_EQ(test::qpdfProblems(pdf), "");
    const std::vector<std::string> objects = test::qpdfObjects(pdf);
    EXPECT_EQ(test::countObjects(objects, "/OutputIntents"), 1u);
    EXPECT_EQ(test::countObjects(objects, "/S /GTS_PDFX"), 1u);
    EXPECT_EQ(test::countObjects(objects, "/OutputConditionIdentifier (FOGRA39)"), 1u);
    EXPECT_EQ(test::countObjects(objects, profile), 1u) << "the profile, whole";
    // A file without one publishes without one, and an older file without the entry reads as such.
    EXPECT_TRUE(readPdf(test::pdfOf("0 0 1 0 k 0 0 5 5 re f"), "无.pdf").drawing.info.outputIntents.empty());
    // The member is removed from the description rather than emptied, because a missing one and an
    // empty list are different cases for the reader.
    saveEdited(folder / "印刷.ovl", folder / "旧.ovl", [](json& doc) { doc["info"].erase("outputIntents"); });
    EXPECT_TRUE(loadOvl(folder / "旧.ovl").info.outputIntents.empty());
}

// A picture the program painted is saved as it is held, deflated, and opened so: a book of pages painted
// as bitmaps is unpacked neither to be saved nor to be opened.
TEST(Ovl, APaintedPictureIsSavedAndOpenedPacked) {
    const test::ScratchFolder folder;
    Pixels pixels{.format = {300, 200, ImageMode::CMYK, true}};
    pixels.samples.assign(size_t(300) * 200 * 4, 0);
    pixels.alpha.assign(size_t(300) * 200, 255);
    // Every seventh sample gets a changing value, so that the packed data is not that of one even
    // area.
    for (size_t i = 0; i < pixels.samples.size(); i += 7) pixels.samples[i] = uint8_t(i % 251);
    const auto image = std::make_shared<const PackedImage>(pixels);
    Drawing drawing;
    drawing.pages = {Page{.layers = {Layer{.shapes = {makeBitmap({image}, Matrix::scaling(30, 20))}}}}};
    const Drawing back = reopened(drawing, folder / "a.ovl");
    ASSERT_EQ(test::differenceBetween(drawing, back), "");
    const auto* packed =
        dynamic_cast<const PackedImage*>(back.pages[0].layers[0].shapes[0].bitmap->image.get());
    // The cast gives null if the image came back as any other kind, and the checks below would
    // then have nothing to look at.
    ASSERT_NE(packed, nullptr);
    // Comparing the packed bytes, not the pixels, is the point here: the drawing comparison above
    // already covers the pixels, but would not notice how they are held.
    EXPECT_TRUE(std::ranges::equal(packed->packedSamples(), image->packedSamples()));
    EXPECT_TRUE(std::ranges::equal(packed->packedAlpha(), image->packedAlpha()));

    // A description that does not fit the packed samples is found out when they are looked at.
    saveEdited(folder / "a.ovl", folder / "b.ovl", [](json& doc) { doc["images"][0]["height"] = 201; });
    const Drawing wrong = loadOvl(folder / "b.ovl");
    EXPECT_THROW(wrong.pages[0].layers[0].shapes[0].bitmap->image->pixels(), HostError);
}

TEST(Ovl, ImagesOfAProfileOfTheirOwnKeepItWhetherPixelsOrAJpeg) {
    // An RGB picture of a file's own profile, once as pixels and once as the JPEG it came in.
    const test::ScratchFolder folder;
    const std::string profile = readFile("/usr/share/color/icc/ghostscript/default_rgb.icc");
    Pixels pixels{.format = {3, 2, ImageMode::RGB, false}, .samples = std::vector<uint8_t>(18, 99)};
    exportBitmap(folder / "a.jpg", BitmapFileType::Jpeg, pixels);
    test::PdfBuilder builder;
    const int icc = builder.addStream("/N 3", profile);
    const std::string space = " /ColorSpace [/ICCBased " + std::to_string(icc) + " 0 R]";
    const std::string head = "/Type /XObject /Subtype /Image /Width 3 /Height 2 /BitsPerComponent 8";
    const int jpeg = builder.addStream(head + space + " /Filter /DCTDecode", readFile(folder / "a.jpg"));
    // The byte 0x63 is 99, the value of the samples put into the JPEG, and 3 by 2 pixels of 3
    // channels need 18 of them. Both pictures name the same profile object as their colour space.
    const int plain = builder.addStream(head + space, std::string(18, '\x63'));
    const std::string file = test::pdfOf(
        {{"q 30 0 0 20 0 0 cm /J Do Q q 30 0 0 20 40 0 cm /P Do Q",
          "<</XObject <</J " + std::to_string(jpeg) + " 0 R /P " + std::to_string(plain) + " 0 R>>>>"}},
        {}, builder);
    Drawing drawing = readPdf(file, "图.pdf").drawing;
    std::vector<Shape>& shapes = drawing.pages.at(0).layers.at(0).shapes;
    // The copy is finished before the assignment replaces the shape that owns the contents being
    // copied.
    shapes = std::vector<Shape>(shapes.at(0).contents->shapes());
    ASSERT_EQ(shapes.size(), 2u);
    const Drawing back = reopened(drawing, folder / "图.ovl");
    const std::vector<Shape>& again = back.pages.at(0).layers.at(0).shapes;
    ASSERT_EQ(again.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Shared<ColourProfile> kept = again[i].bitmap->image->profile();
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->bytes, profile);
        EXPECT_EQ(kept->model, ColorType::RGB);
        // The pointers are followed so that the pixels are compared by value. The JPEG is decoded
        // on both sides, so any loss from its compression is the same in each.
        EXPECT_EQ(*again[i].bitmap->image->pixels(), *shapes[i].bitmap->image->pixels());
    }
    EXPECT_EQ(again[0].bitmap->image->profile().get(), again[1].bitmap->image->profile().get())
        << "stored once";
    // Published again, the pictures go out in their profile's space.
    EXPECT_EQ(test::countObjects(test::qpdfObjects(writePdf(back)), "/ICCBased"), 1u);
}

TEST(Ovl, AnImageFileThatIsNotWhatItsDescriptionSaysFailsWhenDecoded) {
    const test::ScratchFolder folder;
    Pixels pixels{.format = {3, 2, ImageMode::RGB, false}, .samples = std::vector<uint8_t>(18, 99)};
    for (const BitmapFileType type : {BitmapFileType::Jpeg, BitmapFileType::Tiff}) {
        exportBitmap(folder / "a", type, pixels);
        Drawing drawing;
        drawing.pages = {
            Page{.layers = {Layer{.shapes = {makeBitmap({readBitmap(folder / "a").image}, {})}}}}};
        saveOvl(drawing, folder / "good.ovl");
        // The picture in the file stays 3 pixels wide, while its description now says 4.
        saveEdited(folder / "good.ovl", folder / "bad.ovl", [](json& doc) { doc["images"][0]["width"] = 4; });
        if (type == BitmapFileType::Jpeg) {
            // A JPEG's size is read from its frame header as the document opens, which costs no decoding.
            EXPECT_THROW(loadOvl(folder / "bad.ovl"), FileError);
        } else {
            // Opening stays cheap: the file is decoded when its pixels are first wanted, and its header is
            // checked before its pixels are.
            const Drawing opened = loadOvl(folder / "bad.ovl");
            try {
                opened.pages[0].layers[0].shapes[0].bitmap->image->pixels();
                ADD_FAILURE() << "a picture unlike its description was decoded";
            } catch (const HostError& error) {
                EXPECT_THAT(error.what(), testing::HasSubstr("前后不一"));
            }
        }
        // Starts again from the good file, so the width is right and only the reference to the
        // blob is wrong. This is found on opening for both types, since it takes no decoding.
        saveEdited(folder / "good.ovl", folder / "bad.ovl",
                   [](json& doc) { doc["images"][0]["file"] = "blobs/9"; });
        EXPECT_THROW(loadOvl(folder / "bad.ovl"), FileError);
    }
}

TEST(Ovl, ADescriptionOfMoreValuesThanARealJobIsRefusedBeforeItIsParsed) {
    const test::ScratchFolder folder;
    // A job of 100,000 shapes, each with a path of its own, a fill and an outline, opens with room to spare:
    // ten times one of 10,000 has fewer than half the values allowed.
    Drawing job;
    Layer layer;
    for (int i = 0; i < 10'000; ++i) {
        // Position and width follow from i, so no two rectangles are alike: i = 301 lies at (1, 1)
        // and is 1 wide. Equal paths could be stored once and would make the count too small.
        Shape shape = makeCurve(Path::rectangle({double(i % 300), double(i / 300), double(1 + i % 7), 2}, {}),
                                ShapeType::Rectangle);
        shape.fill = Fill::uniform(Colour::cmyk(i % 100, 0, 0, 0));
        shape.outline = Outline::solid(Colour::registration(), 0.1);
        layer.shapes.push_back(std::move(shape));
    }
    job.pages = {Page{.layers = {std::move(layer)}}};
    saveOvl(job, folder / "大.ovl");
    uint64_t values = 1;
    for (const auto& [name, content] : test::zipEntries(folder / "大.ovl"))
        if (name == "document.json")
            for (const char c : content) values += c == ',' || c == '[' || c == '{';
    // Each comma and each opening bracket stands for one more value, and the 1 is for the
    // outermost: {"a":[1,2]} gives 1 + 3 = 4, the object, the list and two numbers. Ten times the
    // count stands for 100,000 shapes, and twice that must stay below the limit.
    EXPECT_LT(values * 10 * 2, kMaxDocumentValues);
    EXPECT_EQ(loadOvl(folder / "大.ovl").pages[0].layers[0].shapes.size(), 10'000u);

    // A list of zeros past the limit, in far fewer bytes than the limit of the text, is refused before the
    // parser makes an object of any.
    std::string list = "0,";
    while (list.size() < 2 * kMaxDocumentValues) list += list;
    const std::string zeros = "{\"format\":\"ovelin\",\"version\":1,\"x\":[" + list + "0]}";
    // If the text were too long as well, the refusal could come from the limit on bytes, and the
    // limit on values would go untested.
    ASSERT_LT(zeros.size(), kMaxDocumentBytes);
    test::writeZip(folder / "炸弹.ovl", {{"mimetype", "application/x-ovelin"}, {"document.json", zeros}});
    try {
        loadOvl(folder / "炸弹.ovl");
        ADD_FAILURE() << "a bomb was opened";
    } catch (const FileError& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("炸弹.ovl"));
        EXPECT_THAT(error.what(), testing::HasSubstr("内容过多"));
    }
}

TEST(Ovl, ANamedColourOfThePaletteModelsKeepsItsName) {
    const test::ScratchFolder folder;
    const Drawing drawing = smallDrawing();
    saveOvl(drawing, folder / "spot.ovl");
    const Fill& saved = drawing.pages[0].layers[1].shapes[0].fill;
    for (const int model : {1, 14}) {
        saveEdited(folder / "spot.ovl", folder / "palette.ovl", [&](json& doc) {
            // Only the number of the colour model at the front of the entry changes. The ink and
            // the tint stay as they were saved, so they can be compared with the colour in memory.
            doc["pages"][0]["layers"][1]["shapes"][0]["fill"]["colour"][0] = model;
        });
        const Fill& fill = loadOvl(folder / "palette.ovl").pages[0].layers[1].shapes[0].fill;
        EXPECT_TRUE(isSpot(fill.colour)) << model;
        EXPECT_EQ(colourName(fill.colour, false), "PANTONE 185 C") << model;
        EXPECT_EQ(fill.colour.tint(), saved.colour.tint()) << model;
        EXPECT_EQ(fill.colour.ink->equivalent, saved.colour.ink->equivalent) << model;
    }
}

TEST(Ovl, DamagedOrNewerFilesAreRefusedByName) {
    const test::ScratchFolder folder;
    const fs::path good = folder / "good.ovl";
    Drawing drawing = smallDrawing();
    // The small drawing has no picture of its own, and several cases below edit images[0]. The
    // contents[0] they edit comes from its group.
    drawing.pages[0].layers[1].shapes.push_back(makeBitmap(
        {std::make_shared<const PixelImage>(Pixels{.format = {1, 1, ImageMode::Gray}, .samples = {9}})}, {}));
    saveOvl(drawing, good);
    const fs::path bad = folder / "坏文件.ovl";
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        // Text that must occur somewhere in the message. It is a word for the kind of damage or,
        // for a missing member, the name of that member.
        const char* says;
    };
    const auto firstShape = [](json& doc) -> json& { return doc["pages"][0]["layers"][1]["shapes"][0]; };
    const Case cases[] = {
        {"newer", [](json& doc) { doc["version"] = kOvlVersion + 1; }, "较新版本"},
        {"not ours", [](json& doc) { doc["format"] = "other"; }, "损坏"},
        {"missing member", [&](json& doc) { firstShape(doc).erase("fill"); }, "fill"},
        {"wrong type", [&](json& doc) { firstShape(doc)["name"] = 3; }, "损坏"},
        {"unknown kind", [&](json& doc) { firstShape(doc)["type"] = 8; }, "未知"},
        {"huge number as int", [&](json& doc) { firstShape(doc)["outline"]["cap"] = 1e300; }, "损坏"},
        {"index out of range", [&](json& doc) { firstShape(doc)["path"] = 99; }, "损坏"},
        {"shape beyond any page", [&](json& doc) { firstShape(doc)["transform"][4] = 1e300; },
         "位置超出范围"},
        {"shape scaled past any page", [&](json& doc) { firstShape(doc)["transform"][0] = 1e12; },
         "大小超出范围"},
        {"contents pointing at themselves",
         [](json& doc) { doc["contents"][0]["shapes"][0]["contents"] = 0; }, "损坏"},
        {"image larger than its samples", [](json& doc) { doc["images"][0]["width"] = 4000; }, "损坏"},
        {"image of absurd size", [](json& doc) { doc["images"][0]["width"] = 1 << 30; }, "损坏"},
        {"blob outside the file's own", [](json& doc) { doc["images"][0]["samples"] = "document.json"; },
         "损坏"},
        {"deep nesting",
         [](json& doc) {
             json deep = json::array();
             // Wraps an empty list 1,000 times, which gives 1,001 levels. Moving the inner list
             // outward avoids copying everything built so far in each round.
             for (int i = 0; i < 1000; ++i) {
                 json outer = json::array();
                 outer.push_back(std::move(deep));
                 deep = std::move(outer);
             }
             doc["pages"][0]["name"] = std::move(deep);
         },
         "损坏"},
    };
    for (const Case& c : cases) {
        // Each case edits the good file anew, so its damage is the only damage in the file.
        saveEdited(good, bad, c.edit);
        try {
            loadOvl(bad);
            ADD_FAILURE() << c.name << " was read";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find("坏文件.ovl"), std::string::npos) << c.name;
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
    // These four bytes open an entry in a zip archive, so the file looks like one at its start and
    // has nothing usable behind it.
    writeFile(bad, "PK\3\4 not really");
    EXPECT_THROW(loadOvl(bad), FileError);
    // This archive can be unpacked, but it has no description.
    test::writeZip(bad, {{"other.txt", "x"}});
    EXPECT_THROW(loadOvl(bad), FileError);
    const std::string whole = readFile(good);
    writeFile(bad, whole.substr(0, whole.size() / 2));
    EXPECT_THROW(loadOvl(bad), FileError);
    EXPECT_THROW(loadOvl(folder / "无.ovl"), FileError);
}

}  // namespace
}  // namespace ovelin::drawing
