// The new operator's road through the real controls, as the driver presses them: a job made here is
// published, opened as a PDF, checked and repaired, given bleed, imposed, marked, previewed by plate and
// published;
// qpdf and Ghostscript judge what comes out.

#include <gtest/gtest.h>
#include <QProcess>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/files.h"
#include "support/plates.h"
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

}  // namespace
}  // namespace ovelin
