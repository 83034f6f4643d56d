// The new operator's road through the real controls, as the driver presses them: a job made here is
// published, opened as a PDF, checked and repaired, given bleed, imposed, marked, previewed by plate and
// published;
// qpdf and Ghostscript judge what comes out.

#include <gtest/gtest.h>
#include <QProcess>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/files.h"
#include "support/plates.h"
#include "support/published.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {
using nlohmann::json;

struct Journey {
    int status = -1;
    std::vector<std::string> messages;
    std::vector<json> dumps;
    std::string output;
};

Journey drive(const std::string& script, const std::filesystem::path& folder) {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(OVELIN_DRIVE, {"-"});
    process.write(script.data(), qint64(script.size()));
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(300000));
    Journey run{process.exitCode(), {}, {}, process.readAllStandardOutput().toStdString()};
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        const json object = json::parse(line);
        if (object.contains("message")) run.messages.push_back(object["message"]);
        if (object.contains("pages")) run.dumps.push_back(object);
    }
    return run;
}

bool said(const Journey& run, const std::string& text) {
    for (const std::string& message : run.messages)
        if (message.find(text) != std::string::npos) return true;
    return false;
}

/// The share of the page that the ink covers at all.
double share(const test::Plates& plates, const std::string& ink) {
    const auto found = plates.plates.find(ink);
    if (found == plates.plates.end() || found->second.empty()) return 0;
    const auto inked =
        std::count_if(found->second.begin(), found->second.end(), [](auto v) { return v > 0; });
    return double(inked) / double(found->second.size());
}

/// The inks that put anything anywhere on the page.
std::set<std::string> inksUsed(const test::Plates& plates) {
    std::set<std::string> used;
    for (const auto& [ink, coverage] : plates.plates)
        for (const unsigned char value : coverage)
            if (value > 0) {
                used.insert(ink);
                break;
            }
    return used;
}

/// Whether the ink puts anything within half a millimetre of the point.
bool inkedNear(const test::Plates& plates, const std::string& ink, Point mm) {
    for (double dx = -0.5; dx <= 0.5; dx += 0.1)
        for (double dy = -0.5; dy <= 0.5; dy += 0.1)
            if (plates.at(ink, Point{mm.x + dx, mm.y + dy}) > 0) return true;
    return false;
}

TEST(Road, OpensChecksBleedsImposesMarksPreviewsAndPublishes) {
    const test::ScratchFolder folder;
    const std::string job = (folder / "job.pdf").string(), out = (folder / "out.pdf").string();
    const Journey run = drive(R"(# a business card, front and back, made into a PDF without bleed
new 90 54 2
rect 青底 0 0 90 54 cmyk:100,0,0,0
rect 细线 10 10 20 10 cmyk:0,100,0,0
text 名字 10 30 12 "张三 经理"
page 2
rect 金块 10 10 40 20 spot:Gold
publish )" + job + R"(
open )" + job + R"(
call CToolShow
set cbScope(2) 全部页
click tb_Pfd(0)
click tb_Pfd(1)
# 3 mm of bleed on each side of the card
page 1
select *
call Bld 13
page 2
select *
call Bld 13
# four of each side on a sheet
set aSp_N(0) 2
set aSp_N(1) 2
click aSp_Bt(8)
set pListV 1
set aSp_N(4) 4
click aSp_Bt(1)
click aSp_Bt(0)
page 1
select *
click DoMarkCrop(0)
page 2
select *
click DoMarkCrop(0)
call eSepShow
set cSepForm.col_List Gold
click cSepForm.From_bt1
publish )" + out + R"(
dump
)",
                              folder.path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(said(run, "文档检查已毕")) << run.output;
    EXPECT_TRUE(said(run, "完成自动修改")) << run.output;
    EXPECT_TRUE(said(run, "完成拼版")) << run.output;

    ASSERT_EQ(run.dumps.size(), 1u);
    const json& pages = run.dumps[0]["pages"];
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0]["name"], "第1版面");
    EXPECT_EQ(pages[1]["name"], "第1版底");

    const std::string published = readFile(out);
    EXPECT_EQ(test::qpdfProblems(published), "");
    // Every sheet is published, also after the plate preview looked at one of them. The cards with their
    // bleed, 96 x 60 mm, lie edge to edge; the marks take a margin of 3 mm around them.
    EXPECT_EQ(pages[0]["width"], 198);
    const test::Plates front = test::separateWithGhostscript(published, 72, 1);
    const test::Plates back = test::separateWithGhostscript(published, 72, 2);
    for (const Point middle : {Point{51, 33}, Point{147, 33}, Point{51, 93}, Point{147, 93}})
        EXPECT_NEAR(front.at("Cyan", middle), 100, 1) << middle.x << "," << middle.y;
    // The bleed is cyan out to the sheet's corners and across the gutters, where the cards without
    // bleed would have left paper.
    for (const Point bleed : {Point{4, 4}, Point{194, 122}, Point{99, 33}, Point{51, 63}})
        EXPECT_NEAR(front.at("Cyan", bleed), 100, 1) << bleed.x << "," << bleed.y;
    EXPECT_EQ(inksUsed(front).count("Gold"), 0u);
    EXPECT_EQ(inksUsed(back).count("Gold"), 1u);
    // Both sheets have their crop marks, in every ink, in the margin beside the trim of the corner card.
    for (const test::Plates* sheet : {&front, &back})
        for (const char* ink : {"Cyan", "Magenta", "Yellow", "Black"}) {
            EXPECT_TRUE(inkedNear(*sheet, ink, Point{1.5, 6})) << ink;
            EXPECT_TRUE(inkedNear(*sheet, ink, Point{6, 124.5})) << ink;
        }
}

TEST(Road, ImposesABookletAndPublishesIt) {
    const test::ScratchFolder folder;
    const std::string job = (folder / "book.pdf").string(), out = (folder / "booklet.pdf").string();
    const Journey run = drive(R"(new 100 140 8
page 3
rect 三 0 0 100 140 cmyk:0,0,100,0
publish )" + job + R"(
open )" + job + R"(
call CToolShow
set Comb_Sp(0) 骑马订底面拼2P
click bt_Sps(4)
publish )" + out + R"(
dump
)",
                              folder.path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(said(run, "完成拼版")) << run.output;
    ASSERT_EQ(run.dumps.size(), 1u);
    ASSERT_EQ(run.dumps[0]["pages"].size(), 4u) << "eight pages, two a side";
    const std::string published = readFile(out);
    EXPECT_EQ(test::qpdfProblems(published), "");
    // The one yellow page fills half of exactly one side; the marks put a little yellow on every side.
    int yellow = 0;
    for (int side = 1; side <= 4; ++side) {
        const double covered = share(test::separateWithGhostscript(published, 36, side), "Yellow");
        if (covered > 0.3) ++yellow;
        EXPECT_LT(covered, 0.6) << side;
    }
    EXPECT_EQ(yellow, 1);
}

// --- What goes to the press: the published file itself is read, as the next trade reads it ---------------

/// A book of `pages` pages of W x H, each a grey rectangle filling its page, ready for the book panel.
std::string bookPages(int pages, double width, double height) {
    std::ostringstream script;
    script << "new " << width << " " << height << " " << pages << "\n";
    for (int page = 1; page <= pages; ++page)
        script << "page " << page << "\nrect p" << page << " 0 0 " << width << " " << height
               << " cmyk:0,0,0,20\n";
    return script.str() + "call CToolShow\n";
}

/// Where the crop marks of a published sheet stand on it, to a hundredth: the x of every upright 3 mm
/// stroke and the y of every level one, and how far all strokes reach.
struct CropMarks {
    std::set<double> xs, ys;
    Box reach;
};

CropMarks cropMarks(const test::PublishedPage& sheet) {
    CropMarks marks;
    std::optional<Box> reach;
    const auto hundredth = [](double v) { return std::round(v * 100) / 100; };
    // The registration marks' short arms are 3 mm too; they cross their circles' centres.
    std::vector<Point> circles;
    for (const test::PublishedPage::Stroke& stroke : sheet.strokes) {
        std::optional<Box> box;
        for (const Point point : stroke.points) {
            const Point at = sheet.onPage(point);
            box = box ? box->united(Box::between(at, at)) : Box::between(at, at);
        }
        if (!box) continue;
        reach = reach ? reach->united(*box) : *box;
        if (stroke.points.size() > 4) circles.push_back(box->centre());
    }
    for (const test::PublishedPage::Stroke& stroke : sheet.strokes) {
        if (stroke.points.size() != 2) continue;
        const Point a = sheet.onPage(stroke.points[0]), b = sheet.onPage(stroke.points[1]);
        if (std::abs(std::hypot(b.x - a.x, b.y - a.y) - 3) > 1e-3) continue;
        // One short arm a circle: a crop mark may stand where an arm does.
        const Point middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
        const auto arm = std::find_if(circles.begin(), circles.end(), [&](Point centre) {
            return std::hypot(centre.x - middle.x, centre.y - middle.y) < 0.01;
        });
        if (arm != circles.end()) {
            circles.erase(arm);
            continue;
        }
        if (std::abs(a.x - b.x) < 1e-3) marks.xs.insert(hundredth(a.x));
        if (std::abs(a.y - b.y) < 1e-3) marks.ys.insert(hundredth(a.y));
    }
    marks.reach = reach.value_or(Box{});
    return marks;
}

// The crop marks of a published book sheet stand at the edges the guillotine cuts: the fourth column of
// an eight-page sheet across the column gap, none for a fourth column a folded strip does not have, and
// the further rows of a strip at its rows' edges for a bleed other than 3 mm.
TEST(Press, BookCropMarksStandAtThePageEdgesOfThePublishedSheet) {
    const struct {
        const char* what;
        std::string script;
        std::set<double> xs, ys;
    } cases[] = {
        {"work and turn, eight a side, the column gap alone",
         bookPages(8, 90, 130) + R"(set Comb_Sp(0) 胶装自反拼8P
set Sp_b(0) 4
set Sp_b(1) 2
set Sp_b(5) 10
set Sp_Ck(15) 0
)",
         // The columns stand at 3, 95, 195 and 287, each 90 wide; the pages carry their bleed of 4 on their
         // outer sides, where the corner marks stand too.
         {3, 7, 93, 95, 181, 199, 285, 287, 373, 377},
         {3, 7, 129, 133, 137, 259, 263}},
        {"folded strip, eight a side, a binding edge",
         bookPages(16, 170, 95) + R"(set Sp_ty 1
set Comb_Sp(0) 胶装底面拼8P
set Sp_b(1) 4
)",
         {3, 6, 173, 177, 344, 347},
         {}},
        {"folded strip, six a side, a bleed of 5 added",
         bookPages(12, 80, 110) + R"(set Sp_ty 1
set Comb_Sp(0) 胶装底面拼6P
set Sp_Ck(1) 0
set Sp_b(0) 5
set Sp_b(5) 2
)",
         {},
         // Rows at 8, 130 and 252, each 110 high, 12 apart: their edges and the middle of each gap, and
         // the corner marks a bleed beyond the block.
         {3, 8, 118, 124, 130, 240, 246, 252, 362, 367}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test::ScratchFolder folder;
        const std::string out = (folder / "sheets.pdf").string();
        const Journey run = drive(c.script + "click bt_Sps(4)\npublish " + out + "\n", folder.path());
        ASSERT_EQ(run.status, 0) << run.output;
        ASSERT_TRUE(said(run, "完成拼版")) << run.output;
        const std::string published = readFile(out);
        EXPECT_EQ(test::qpdfProblems(published), "");
        const test::PublishedPage sheet = test::readPublishedPage(published, 1);
        const CropMarks marks = cropMarks(sheet);
        if (!c.xs.empty()) {
            EXPECT_EQ(marks.xs, c.xs);
        }
        if (!c.ys.empty()) {
            EXPECT_EQ(marks.ys, c.ys);
        }
        // Every mark is on the sheet.
        EXPECT_GE(marks.reach.x, -1e-3);
        EXPECT_GE(marks.reach.y, -1e-3);
        EXPECT_LE(marks.reach.right(), sheet.trim.width + 1e-3);
        EXPECT_LE(marks.reach.top(), sheet.trim.height + 1e-3);
    }
}

// Every front sheet's collation number is centred on its own block, the two-digit ones of the later
// signatures as the first sheet's.
TEST(Press, CollationNumbersAreCentredOnTheirBlocks) {
    const test::ScratchFolder folder;
    const std::string out = (folder / "sheets.pdf").string();
    const Journey run = drive(bookPages(24, 100, 140) + R"(set Comb_Sp(0) 胶装底面拼4P
set Sp_b(2) 8
set Sp_Ck(2) 1
click bt_Sps(4)
publish )" + out + "\n",
                              folder.path());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string published = readFile(out);
    std::vector<std::string> numbers;
    for (int page = 1; page <= test::publishedPageCount(published); ++page) {
        const test::PublishedPage sheet = test::readPublishedPage(published, page);
        for (const Box& block : sheet.fills) {
            if (std::abs(block.width - 3) > 1e-3 || std::abs(block.height - 5) > 1e-3) continue;
            std::string number;
            std::optional<Box> ink;
            for (const test::PublishedPage::Glyph& glyph : sheet.glyphs) {
                const Point middle = glyph.box.centre();
                if (middle.x < block.x || middle.x > block.right() || middle.y < block.y ||
                    middle.y > block.top())
                    continue;
                number += static_cast<char>(glyph.unicode);
                ink = ink ? ink->united(glyph.box) : glyph.box;
            }
            ASSERT_TRUE(ink) << page;
            numbers.push_back(number);
            SCOPED_TRACE(number);
            EXPECT_NEAR(ink->centre().x, block.centre().x, 0.05);
            EXPECT_NEAR(ink->centre().y, block.centre().y, 0.05);
            EXPECT_GE(ink->x, block.x);
            EXPECT_LE(ink->right(), block.right());
        }
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"8", "9", "10"}));
}

/// How much of the strokes' length is stroked more than once: the overlap of every two straight pieces
/// that lie on each other (curves as MuPDF follows them), in millimetres, and the length of all.
struct Twice {
    double overlap = 0;
    double length = 0;
};

Twice strokedTwice(const test::PublishedPage& page) {
    struct Piece {
        Point a, b;
    };
    std::vector<Piece> pieces;
    for (const test::PublishedPage::Stroke& stroke : page.strokes)
        for (size_t i = 1; i < stroke.points.size(); ++i)
            if (std::hypot(stroke.points[i].x - stroke.points[i - 1].x,
                           stroke.points[i].y - stroke.points[i - 1].y) > 1e-4)
                pieces.push_back({stroke.points[i - 1], stroke.points[i]});
    Twice twice;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        const double length = std::hypot(p.b.x - p.a.x, p.b.y - p.a.y);
        twice.length += length;
        const double ux = (p.b.x - p.a.x) / length, uy = (p.b.y - p.a.y) / length;
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            const Piece& q = pieces[j];
            // On one line, to a hundredth of a millimetre (the file holds points as floats).
            const auto across = [&](Point r) { return std::abs((r.x - p.a.x) * uy - (r.y - p.a.y) * ux); };
            if (across(q.a) > 0.01 || across(q.b) > 0.01) continue;
            const auto along = [&](Point r) { return (r.x - p.a.x) * ux + (r.y - p.a.y) * uy; };
            const double from = std::max(0.0, std::min(along(q.a), along(q.b)));
            const double to = std::min(length, std::max(along(q.a), along(q.b)));
            if (to - from > 0.01) twice.overlap += to - from;
        }
    }
    return twice;
}

// A die goes to the cutting table whole and each cut once: the published page's media box holds every
// stroke of a die that reaches past the page, the trim box is the page, and no stretch of its outline
// is stroked twice, neither the edges two panels share nor those where imposed copies meet.
TEST(Press, ADieIsPublishedWholeWithEveryEdgeStrokedOnce) {
    const struct {
        const char* what;
        const char* press;
    } cases[] = {
        {"one die", ""},
        {"copies", "set Bx_Form.CheckSpell(1) 1\n"},
        {"copies nested in pairs",
         "set Bx_Form.Box_S(1) 1\nset Bx_Form.CheckSpell(1) 1\nset Bx_Form.Sp_ty(1) 1\n"},
        {"copies staggered", "set Bx_Form.Box_S(1) 1\nset Bx_Form.CheckSpell(1) 1\nset Bx_Form.Sp_ty(2) 1\n"},
        {"copies with the safety lock", "set Bx_Form.Rp_Bx(0) 1\nset Bx_Form.CheckSpell(1) 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test::ScratchFolder folder;
        const std::string out = (folder / "die.pdf").string();
        const Journey run = drive(std::string("new 400 400\ncall CToolShow\ncall PchShow\n") + c.press +
                                      "click Bx_Form.tb_Box\npublish " + out + "\ndump\n",
                                  folder.path());
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string published = readFile(out);
        EXPECT_EQ(test::qpdfProblems(published), "");
        const test::PublishedPage page = test::readPublishedPage(published, 1);
        ASSERT_FALSE(page.strokes.empty());
        // The trim box is the page; the die reaches out past it.
        EXPECT_NEAR(page.trim.width, 400, 1e-3);
        EXPECT_NEAR(page.trim.height, 400, 1e-3);
        Box reach = Box::between(page.strokes.front().points.front(), page.strokes.front().points.front());
        int outside = 0, points = 0;
        for (const test::PublishedPage::Stroke& stroke : page.strokes)
            for (const Point point : stroke.points) {
                reach = reach.united(Box::between(point, point).grown(stroke.width / 2));
                ++points;
                if (!(point.x >= page.media.x - 1e-3 && point.x <= page.media.right() + 1e-3 &&
                      point.y >= page.media.y - 1e-3 && point.y <= page.media.top() + 1e-3))
                    ++outside;
            }
        EXPECT_EQ(outside, 0) << "of " << points << " stroked points";
        EXPECT_TRUE(reach.x < page.trim.x - 3 || reach.y < page.trim.y - 3 ||
                    reach.right() > page.trim.right() + 3 || reach.top() > page.trim.top() + 3)
            << "the die stays on the page and shows nothing";
        const Twice twice = strokedTwice(page);
        EXPECT_GT(twice.length, 1000);
        EXPECT_LT(twice.overlap, 0.05) << twice.overlap / twice.length * 100 << " % stroked twice";
    }
}

// The sheets of one numbered run are one size, also the last one that holds fewer cards, with its
// cards where the same cells stand on the others, when the marks fit the page to the artwork.
TEST(Press, ANumberedRunIsPrintedOnSheetsOfOneSize) {
    const test::ScratchFolder folder;
    const std::string out = (folder / "numbers.pdf").string();
    const Journey run = drive(R"(new 210 297
rect card 10 10 40 25 cmyk:0,0,0,10
text number 12 15 12 001
call CToolShow
click Command_F(26)
select card number
set NO_Dag.clw(3) 500
set NO_Dag.SP_LN 4
set NO_Dag.SP_TN 10
set NO_Dag.CheckSpell 1
click NO_Dag.Button_SpeS(0)
publish )" + out + "\ndump\n",
                              folder.path());
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.dumps.size(), 1u);
    const json& pages = run.dumps[0]["pages"];
    ASSERT_EQ(pages.size(), 13u) << "40 cards a sheet, the last with 20";
    // The top-left card of a sheet: the left and top of its cards, 40 x 25 each.
    const auto topLeft = [](const json& page) {
        double left = 1e9, top = -1e9;
        std::vector<const json*> shapes;
        for (const json& shape : page["shapes"]) shapes.push_back(&shape);
        while (!shapes.empty()) {
            const json& shape = *shapes.back();
            shapes.pop_back();
            if (shape["type"] == 1 && shape["box"][2] == 40 && shape["box"][3] == 25) {
                left = std::min(left, double(shape["box"][0]));
                top = std::max(top, double(shape["box"][1]) + 25);
            }
            for (const json& member : shape["shapes"]) shapes.push_back(&member);
        }
        return Point{left, top};
    };
    for (const json& page : pages) {
        EXPECT_EQ(page["width"], pages[0]["width"]);
        EXPECT_EQ(page["height"], pages[0]["height"]);
    }
    const Point first = topLeft(pages[0]), last = topLeft(pages[12]);
    EXPECT_NEAR(last.x, first.x, 1e-6);
    EXPECT_NEAR(last.y, first.y, 1e-6);
    const std::string published = readFile(out);
    ASSERT_EQ(test::publishedPageCount(published), 13);
    const test::PublishedPage sheet = test::readPublishedPage(published, 1),
                              lastSheet = test::readPublishedPage(published, 13);
    EXPECT_NEAR(lastSheet.trim.width, sheet.trim.width, 1e-3);
    EXPECT_NEAR(lastSheet.trim.height, sheet.trim.height, 1e-3);
}

}  // namespace
}  // namespace ovelin
