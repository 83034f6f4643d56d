#include "addin/book/book.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "addin/book/furniture.h"
#include "addin/book/geometry.h"
#include "host/host.h"
#include "platform/files.h"
#include "support/plates.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

// A book of `pages` pages of 100 x 150 mm, each holding one rectangle "p<n>" that fills it.
HostDocument book(int pages) {
    HostApplication application;
    HostDocument document = application.CreateDocument(100, 150, pages);
    for (int n = 1; n <= pages; ++n) {
        HostPage page = document.Pages().Item(n);
        page.ActiveLayer().CreateRectangle2(0, 0, 100, 150).SetName("p" + std::to_string(n));
    }
    return document;
}

BookOptions options(const char* scheme, BookFold fold = BookFold::Normal) {
    BookOptions o;
    o.fold = fold;
    o.scheme = scheme;
    o.allPages = true;
    o.bleed = "3";
    o.cropMarks = false;
    return o;
}

HostShape find(HostDocument document, int page, const std::string& name) {
    return document.Pages().Item(page).FindShape(name);
}

TEST(ImposeBook, EveryPageLandsOnItsCellAndOneUndoGivesTheBookBack) {
    HostDocument document = book(16);
    const BookResult result = imposeBook(document, options("胶装底面拼4P"));
    ASSERT_TRUE(result.done) << result.message;
    EXPECT_EQ(result.message, kBookDone);
    EXPECT_EQ(result.sheets, 4);
    ASSERT_EQ(document.Pages().Count(), 4);

    const BookScheme* scheme = findBookScheme(BookFold::Normal, "胶装底面拼4P");
    const SheetLayout layout = layoutSheet(*scheme->grid, {100, 150, 3, 0});
    const BookPlan plan = planBook({scheme, 16});
    for (int n = 0; n < 4; ++n) {
        HostPage sheet = document.Pages().Item(n + 1);
        EXPECT_DOUBLE_EQ(sheet.Width(), layout.width);
        EXPECT_DOUBLE_EQ(sheet.Height(), layout.height);
        for (const PagePlacement& placed : plan.sheets[n].pages) {
            const HostShape shape = find(document, n + 1, "p" + std::to_string(placed.page));
            ASSERT_FALSE(shape.IsNull()) << placed.page;
            const Box box = shape.GetBoundingBox();
            const SheetBox cell = layout.cell(placed.column, placed.row);
            EXPECT_NEAR(box.x, cell.x, 1e-6) << placed.page;
            EXPECT_NEAR(box.y, cell.y, 1e-6) << placed.page;
            EXPECT_NEAR(shape.RotationAngle(), placed.turned ? 180 : 0, 1e-6) << placed.page;
        }
    }

    document.Undo();
    ASSERT_EQ(document.Pages().Count(), 16);
    for (int n = 1; n <= 16; ++n) {
        const HostShape shape = find(document, n, "p" + std::to_string(n));
        ASSERT_FALSE(shape.IsNull()) << n;
        EXPECT_EQ(shape.GetBoundingBox(), (Box{0, 0, 100, 150}));
    }
}

TEST(ImposeBook, RefusesWhatCannotServeAndChangesNothing) {
    const struct {
        const char* name;
        void (*change)(BookOptions&);
    } cases[] = {
        {"the separator", [](BookOptions& o) { o.scheme = "======================"; }},
        {"an accordion name on the normal fold", [](BookOptions& o) { o.scheme = "胶装底面拼6P"; }},
        {"a range past the book",
         [](BookOptions& o) { o.allPages = false, o.firstPage = "1", o.lastPage = "20"; }},
        {"a reversed range", [](BookOptions& o) { o.allPages = false, o.firstPage = "9", o.lastPage = "2"; }},
        {"a range that is no number", [](BookOptions& o) { o.allPages = false, o.lastPage = "8页"; }},
        {"a signature number that is no whole number", [](BookOptions& o) { o.firstNumber = "1.5"; }},
        {"a line width that is no number", [](BookOptions& o) { o.cropMarks = true, o.lineWidth = "细"; }},
        {"a line width wider than any page",
         [](BookOptions& o) { o.cropMarks = true, o.lineWidth = "1e308"; }},
        {"fewer pages than a signature", [](BookOptions& o) { o.scheme = "胶装底面拼8P"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostDocument document = book(12);
        BookOptions o = options("胶装底面拼4P");
        c.change(o);
        const std::string step = document.UndoName();
        const BookResult result = imposeBook(document, o);
        EXPECT_FALSE(result.done);
        EXPECT_EQ(result.sheets, 0);
        EXPECT_FALSE(result.message.empty());
        EXPECT_NE(result.message, kBookDone);
        EXPECT_EQ(document.Pages().Count(), 12);
        EXPECT_EQ(document.UndoName(), step);
        EXPECT_FALSE(find(document, 12, "p12").IsNull());
        document.Close();
    }
}

TEST(ImposeBook, ABlankPageLeavesItsCellEmptyAndArtworkOnAnyLayerTravels) {
    HostDocument document = book(4);
    find(document, 2, "p2").Delete();  // page 2 is blank
    HostPage third = document.Pages().Item(3);
    third.CreateLayer("文字").CreateRectangle2(10, 10, 5, 5).SetName("extra");
    third.Layers().Item("图层 1").Shapes().All().Delete();  // its artwork is on its second layer only
    const BookResult result = imposeBook(document, options("胶装底面拼2P"));
    ASSERT_TRUE(result.done) << result.message;
    ASSERT_EQ(document.Pages().Count(), 2);
    // Front 4 | 1, back 2 | 3: the back holds the small square in the right cell and nothing left.
    const HostShape extra = find(document, 2, "extra");
    ASSERT_FALSE(extra.IsNull());
    const SheetLayout layout =
        layoutSheet(*findBookScheme(BookFold::Normal, "胶装底面拼2P")->grid, {100, 150, 3, 0});
    EXPECT_NEAR(extra.GetBoundingBox().x, layout.columns[1], 1e-6);
    EXPECT_FALSE(find(document, 1, "p4").IsNull());
    EXPECT_FALSE(find(document, 1, "p1").IsNull());
}

TEST(ImposeBook, NamedSheetsCarryTheirOwnLabelsAndGoBehindTheRest) {
    HostDocument document = book(10);
    BookOptions o = options("胶装底面拼2P");
    o.allPages = false;
    o.firstPage = "3";
    o.lastPage = "10";
    o.cropMarks = true;
    o.firstNumber = "01";
    o.date = "03-14-2026";
    const BookResult result = imposeBook(document, o);
    ASSERT_TRUE(result.done) << result.message;
    // Pages 1 and 2 stay in front; the four sheets follow, named by their signature and side.
    ASSERT_EQ(document.Pages().Count(), 6);
    EXPECT_FALSE(find(document, 1, "p1").IsNull());
    EXPECT_FALSE(find(document, 2, "p2").IsNull());
    const char* names[] = {"  第1手面", "第1手底", "第2手面", "第2手底"};
    for (int n = 0; n < 4; ++n) {
        HostPage sheet = document.Pages().Item(3 + n);
        EXPECT_EQ(sheet.Name(), names[n]);
        std::string wanted = names[n];
        wanted.erase(0, wanted.find_first_not_of(' '));
        bool labelled = false;
        for (const HostShape& text : sheet.FindShapes("", ShapeType::Text).Items())
            labelled = labelled || text.Text().Range().Text().find(wanted) != std::string::npos;
        EXPECT_TRUE(labelled) << names[n];
    }
    EXPECT_EQ(result.remaining, 2);
}

// A finished sheet is one group on one ordinary layer; every further front carries the renumbered spine
// mark, its number centred on its own block, and narrowed to 2 mm when it is wide.
TEST(ImposeBook, FinishedSheetsAreOneGroupAndCopiedSpineNumbersAreCentred) {
    const struct {
        const char* firstNumber;
        const char* secondFront;
        bool wide;
    } cases[] = {{"1", "2", false}, {"9", "10", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstNumber);
        HostDocument document = book(16);
        BookOptions o = options("胶装底面拼4P");
        o.cropMarks = true;
        o.spineNumbers = true;
        o.firstNumber = c.firstNumber;
        const BookResult result = imposeBook(document, o);
        ASSERT_TRUE(result.done) << result.message;
        ASSERT_EQ(document.Pages().Count(), 4);
        for (int n = 1; n <= 4; ++n) {
            int ordinary = 0;
            for (const HostLayer& layer : document.Pages().Item(n).Layers().Items()) {
                if (layer.IsSpecial()) continue;
                ++ordinary;
                EXPECT_EQ(layer.Name(), "图层 1");
                ASSERT_EQ(layer.Shapes().Count(), 1) << n;
                EXPECT_EQ(layer.Shapes().Item(1).Type(), ShapeType::Group) << n;
            }
            EXPECT_EQ(ordinary, 1) << n;
        }
        const BookScheme* scheme = findBookScheme(BookFold::Normal, "胶装底面拼4P");
        const SheetLayout layout = layoutSheet(*scheme->grid, {100, 150, 3, 0});
        const BookPlan plan = planBook({scheme, 16, Heads::HeadToHead, std::stoi(c.firstNumber)});
        const auto number = [&](int sheet, const std::string& text) {
            for (const HostShape& shape :
                 document.Pages().Item(sheet).FindShapes("", ShapeType::Text).Items())
                if (shape.Text().Range().Text() == text) return shape;
            return HostShape();
        };
        const SheetFurniture first = planFurniture(*scheme, plan.sheets[0], layout, {.spine = true});
        const SheetFurniture third = planFurniture(*scheme, plan.sheets[2], layout, {.spine = true});
        ASSERT_TRUE(first.spine && third.spine);
        const HostShape drawn = number(1, c.firstNumber), copied = number(3, c.secondFront);
        ASSERT_FALSE(drawn.IsNull());
        ASSERT_FALSE(copied.IsNull());
        EXPECT_NEAR(drawn.CenterX(), first.spine->x + first.spine->width / 2, 1e-6);
        EXPECT_NEAR(copied.CenterX(), third.spine->x + third.spine->width / 2, 1e-6);
        EXPECT_NEAR(copied.CenterY(), third.spine->y + third.spine->height / 2, 1e-6);
        if (c.wide) {
            EXPECT_NEAR(copied.Width(), 2.0, 1e-6);
        }
        EXPECT_TRUE(number(2, c.firstNumber).IsNull());  // backs carry no spine mark
    }
}

TEST(ImposeBook, SewnLocksAreImposedFromTheirOwnPages) {
    HostDocument document = book(24);
    BookOptions o = options("骑马订底面拼4P");
    o.allPages = false;
    o.sewn = true;
    o.sewing = {{2, 1, 2}, {1, 3, 3}};
    o.cropMarks = true;
    const BookResult result = imposeBook(document, o);
    ASSERT_TRUE(result.done) << result.message;
    ASSERT_EQ(document.Pages().Count(), 6);
    // Each lock's first sheet is named by its own furniture, the further ones as its copies.
    const char* names[] = {"  第1手面", "第1手底", "第2手面", "第2手底", "  第3手面", "第3手底"};
    for (int n = 0; n < 6; ++n) EXPECT_EQ(document.Pages().Item(n + 1).Name(), names[n]);
    // Lock 1 nests pages 1 to 16, lock 2 pages 17 to 24: sheet 5 is the front of the second lock.
    EXPECT_FALSE(find(document, 1, "p16").IsNull());
    EXPECT_FALSE(find(document, 5, "p17").IsNull());
    EXPECT_FALSE(find(document, 5, "p24").IsNull());
}

// Boxes read leniently are read once: an empty binding edge or a bleed with its unit gives the sheets
// every mark the plain numbers give, grouped, and the closing message.
TEST(ImposeBook, LenientBoxesGiveTheMarksOfTheirNumbers) {
    const auto marks = [](const char* bleed, const char* bindingEdge) {
        HostDocument document = book(8);
        BookOptions o = options("胶装底面拼4P");
        o.cropMarks = true;
        o.bleed = bleed;
        o.bindingEdge = bindingEdge;
        const BookResult result = imposeBook(document, o);
        EXPECT_TRUE(result.done) << result.message;
        EXPECT_EQ(result.message, kBookDone);
        std::vector<Box> lines;
        for (int sheet = 1; sheet <= document.Pages().Count(); ++sheet)
            for (const HostShape& shape :
                 document.Pages().Item(sheet).FindShapes("", ShapeType::Curve).Items()) {
                const Box box = shape.GetBoundingBox();
                if (std::abs(std::max(box.width, box.height) - 3) < 1e-6 &&
                    std::min(box.width, box.height) < 1e-6)
                    lines.push_back(box);
            }
        document.Close();
        return lines;
    };
    const std::vector<Box> plain = marks("3", "0");
    EXPECT_FALSE(plain.empty());
    EXPECT_EQ(marks("3mm", ""), plain);
    EXPECT_EQ(marks("3", "订边"), plain);
}

// Each crop and corner mark is a line of its own in the sheet's mark group, and each registration mark a
// group of its own, so that one can be picked out;
// the colour bar stands 5 mm right of the sheet label, measured from where the label is.
TEST(ImposeBook, EveryMarkIsItsOwnLineAndTheColourBarFollowsTheLabel) {
    HostDocument document = book(8);
    BookOptions o = options("胶装底面拼4P");
    o.cropMarks = true;
    o.colours = {false, false, false, true};
    const BookResult result = imposeBook(document, o);
    ASSERT_TRUE(result.done) << result.message;
    HostShape label;
    for (const HostShape& text : document.Pages().Item(1).FindShapes("", ShapeType::Text).Items())
        if (text.Text().Range().Text().find("第1手") != std::string::npos) label = text;
    ASSERT_FALSE(label.IsNull());
    const HostShape marks = label.ParentGroup();
    ASSERT_FALSE(marks.IsNull());
    int lines = 0, registration = 0;
    HostShape bar;
    for (const HostShape& shape : marks.Shapes().All().Items()) {
        const Box box = shape.GetBoundingBox();
        if (shape.Type() == ShapeType::Curve && std::abs(std::max(box.width, box.height) - 3) < 1e-6 &&
            std::min(box.width, box.height) < 1e-6)
            ++lines;
        if (shape.Type() == ShapeType::Group && std::abs(box.width - 5) < 1e-6) bar = shape;
        // A registration mark: its circle and its two arms.
        if (shape.Type() == ShapeType::Group && shape.Shapes().Count() == 3 &&
            std::abs(std::max(box.width, box.height) - 24) < 1e-6)
            ++registration;
    }
    EXPECT_EQ(registration, 4);
    // Three column edges and five row edges, a pair each, and the eight corner marks.
    EXPECT_EQ(lines, 2 * 3 + 2 * 5 + 8);
    ASSERT_FALSE(bar.IsNull());
    const Box place = label.GetBoundingBox();
    EXPECT_NEAR(bar.GetBoundingBox().x, place.x - 2 + place.width + 5, 0.2);
}

// The gripper label stands along the side of a four-page sheet, 咬 and 口 eight half-em blanks apart
// (six em of 7 pt in all), so that the crop marks of the row edges pass between them.
TEST(ImposeBook, TheGripperLabelSpansSixEm) {
    HostDocument document = book(8);
    BookOptions o = options("胶装底面拼4P");
    o.cropMarks = true;
    o.gripper = true;
    o.colours = {false, false, false, false};
    ASSERT_TRUE(imposeBook(document, o).done);
    // The label's glyphs, as curves: the one group of the sheet that holds curves alone.
    HostShape gripper;
    const auto search = [&](const auto& self, const HostShapeRange& shapes) -> void {
        for (const HostShape& shape : shapes.Items()) {
            if (shape.Type() != ShapeType::Group) continue;
            bool curves = true;
            for (const HostShape& member : shape.Shapes().All().Items())
                curves = curves && member.Type() == ShapeType::Curve;
            if (curves) gripper = shape;
            self(self, shape.Shapes().All());
        }
    };
    search(search, document.Pages().Item(1).Shapes().All());
    ASSERT_FALSE(gripper.IsNull());
    const Box box = gripper.GetBoundingBox();
    EXPECT_LT(box.width, 3);  // turned, in the margin
    EXPECT_NEAR(box.height, 6 * 7 * 25.4 / 72, 0.6);
}

// Printed, the crop marks stand on the page edges and the fold crosses in the gutters, also for a bleed,
// binding edge and gaps other than the usual ones.
TEST(ImposeBook, PrintedMarksMeetThePageEdges) {
    HostDocument document = book(16);
    BookOptions o = options("胶装底面拼8P");
    o.cropMarks = true;
    o.foldMarks = true;
    o.bleed = "5";
    o.bindingEdge = "4";
    o.gap = "6";
    o.columnGap = o.rowGap = true;
    o.lineWidth = "0.3";
    const BookResult result = imposeBook(document, o);
    ASSERT_TRUE(result.done) << result.message;
    test::ScratchFolder folder;
    document.PublishToPdf((folder / "marks.pdf").string());
    const test::Plates plates = test::separateWithGhostscript(readFile(folder / "marks.pdf"), 300, 1);

    const BookScheme* scheme = findBookScheme(BookFold::Normal, "胶装底面拼8P");
    const SheetLayout layout = layoutSheet(*scheme->grid, {100, 150, 5, 4, 6, 6});
    const SheetFurniture f =
        planFurniture(*scheme, planBook({scheme, 16}).sheets[0], layout, {.bleed = 5, .folds = true});
    // Low in the marks, clear of the registration mark that stands between them at the middle.
    const double below = f.content.y - 5 - 2.7;
    for (const SheetBox& trim : f.trims) {
        for (const double x : {trim.x, trim.right()}) {
            EXPECT_GT(plates.at("Black", {x, below}), 0) << x;
            EXPECT_EQ(plates.at("Black", {x - 0.6, below}), 0) << x;
        }
    }
    for (size_t i = 0; i < f.folds.size(); i += 2) {
        const double x = (f.folds[i].x1 + f.folds[i].x2) / 2, y = f.folds[i].y1;
        EXPECT_GT(plates.at("Black", {x + 3, y}), 0) << x;
        EXPECT_GT(plates.at("Black", {x, y + 0.7}), 0) << x;
    }
}

}  // namespace
}  // namespace ovelin
