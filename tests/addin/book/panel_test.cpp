#include "addin/book/book_panel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "addin/book/furniture.h"
#include "addin/book/geometry.h"
#include "host/host.h"
#include "platform/controls/user.h"
#include "platform/files.h"
#include "platform/prompts.h"
#include "support/plates.h"
#include "support/recording_prompter.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

// Says yes to every question and keeps what was said.
using Answering = test::RecordingPrompter;

const char* const kManual = "/usr/share/debian-reference/debian-reference.zh-cn.pdf";

void set(BookPanel& panel, const char* control, const char* value) {
    setAsUser(findControl(control, &panel), value);
}

// The manual of 251 pages, imposed from the panel sixteen pages a signature and published: 15
// signatures make 30 sheets, the last 11 pages stay in front of them, and every cell of a sheet prints
// its page, the crop marks standing on the page edges.
TEST(BookPanel, ImposesAndPublishesTheManual) {
    ASSERT_TRUE(std::filesystem::exists(kManual));
    Answering answers;
    answers.questionAnswer = MessageAnswer::Yes;
    HostApplication application;
    HostDocument document = application.OpenDocument(kManual);
    ASSERT_EQ(document.Pages().Count(), 251);
    const double pageWidth = document.Pages().Item(1).Width(), pageHeight = document.Pages().Item(1).Height();

    BookPanel panel;
    set(panel, "Comb_Sp(0)", "胶装底面拼8P");
    EXPECT_EQ(panel.range()[1]->value(), "251");
    set(panel, "Sp_Ck(1)", "0");
    set(panel, "Sp_b(0)", "3");
    clickAsUser(findControl("bt_Sps(4)", &panel));
    ASSERT_FALSE(answers.said.empty());
    EXPECT_NE(answers.said.front().find("合计15.7手"), std::string::npos) << answers.said.front();
    EXPECT_EQ(answers.said.back(), kBookDone);
    ASSERT_EQ(document.Pages().Count(), 41);
    EXPECT_EQ(document.Pages().Item(12).Name(), "  第1手面");
    EXPECT_EQ(document.Pages().Item(41).Name(), "第15手底");
    EXPECT_EQ(panel.range()[1]->value(), "11");

    test::ScratchFolder folder;
    const std::string path = (folder.path() / "book.pdf").string();
    document.PublishToPdf(path);
    const std::string pdf = readFile(path);
    if (const char* keep = std::getenv("BOOK_KEEP_PDF")) writeFile(keep, pdf);
    EXPECT_EQ(test::qpdfProblems(pdf), "");
    // The pages went out as they came in, each as its source page's own form, never taken apart.
    int forms = 0;
    for (const std::string& object : test::qpdfObjects(pdf))
        if (object.find("/Subtype /Form") != std::string::npos) ++forms;
    EXPECT_GE(forms, 251);

    const BookScheme* scheme = findBookScheme(BookFold::Normal, "胶装底面拼8P");
    const SheetLayout layout = layoutSheet(*scheme->grid, {pageWidth, pageHeight, 3, 0});
    const test::Plates plates = test::separateWithGhostscript(pdf, 72, 12);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 2; ++row) {
            const SheetBox cell = layout.cell(column, row);
            bool inked = false;
            for (double x = cell.x + 5; x < cell.right() - 5 && !inked; x += 2)
                for (double y = cell.y + 5; y < cell.top() - 5 && !inked; y += 2)
                    inked = !plates.inksAt({x, y}).empty();
            EXPECT_TRUE(inked) << "cell " << column << "," << row;
        }
    }
    // A crop mark below the content at the left edge of every column of pages.
    for (double x : layout.columns) EXPECT_GT(plates.at("Black", {x, layout.margin - 3 - 1.5}), 0) << x;

    document.Undo();
    EXPECT_EQ(document.Pages().Count(), 251);
    document.Close();
}

TEST(BookPanel, SchemeChoiceSetsTheOptions) {
    Answering answers;
    answers.questionAnswer = MessageAnswer::Yes;
    HostApplication application;
    HostDocument document = application.CreateDocument(100, 150, 12);
    for (int n = 1; n <= 12; ++n) document.Pages().Item(n).ActiveLayer().CreateRectangle2(0, 0, 100, 150);
    BookPanel panel;
    const struct {
        const char* scheme;
        bool spineEnabled, sewnEnabled;
    } cases[] = {
        {"胶装底面拼4P", true, false},
        {"胶装底面拼2P", false, false},
        {"胶装自反拼8P", false, false},
        {"骑马订底面拼8P", false, true},
        {"======================", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        set(panel, "Comb_Sp(0)", c.scheme);
        EXPECT_EQ(panel.options()[2]->isEnabled(), c.spineEnabled);
        EXPECT_EQ(panel.options()[2]->value(), c.spineEnabled ? 1 : 0);
        EXPECT_EQ(panel.options()[12]->isEnabled(), c.sewnEnabled);
    }
    EXPECT_EQ(panel.schemes()->currentText(), "");
    // Blank pages: none, so no question; the range is the document.
    EXPECT_TRUE(answers.said.empty());
    EXPECT_EQ(panel.range()[1]->value(), "12");

    // Without a scheme the start refuses before it counts anything.
    panel.buttons()[4]->setEnabled(true);
    clickAsUser(panel.buttons()[4]);
    ASSERT_EQ(answers.said.size(), 1u);
    EXPECT_EQ(answers.said.front(), "请选择拼版方式！");
    EXPECT_EQ(document.Pages().Count(), 12);
    document.Close();
}

// A document of `pages` pages of 100 x 150 mm, each with its rectangle.
HostDocument pagesOf(int pages) {
    HostApplication application;
    HostDocument document = application.CreateDocument(100, 150, pages);
    for (int n = 1; n <= pages; ++n) document.Pages().Item(n).ActiveLayer().CreateRectangle2(0, 0, 100, 150);
    return document;
}

// Undone, the imposition gives the book its pages back, and the panel offers them again; done again,
// it shows what the imposition left.
TEST(BookPanel, TheRangeFollowsTheBookWhenAnImpositionIsUndoneAndRedone) {
    Answering answers;
    answers.questionAnswer = MessageAnswer::Yes;
    HostApplication application;
    HostDocument document = application.CreateDocument(100, 150, 8);
    for (int n = 1; n <= 8; ++n) document.Pages().Item(n).ActiveLayer().CreateRectangle2(0, 0, 100, 150);
    BookPanel panel;
    set(panel, "Comb_Sp(0)", "骑马订底面拼2P");
    clickAsUser(panel.buttons()[4]);
    ASSERT_EQ(answers.said.back(), kBookDone);
    ASSERT_FALSE(panel.buttons()[4]->isEnabled());
    const auto shows = [&](const char* last, bool startable) {
        return QTest::qWaitFor([&] {
            return panel.range()[0]->value() == "1" && panel.range()[1]->value() == last &&
                   panel.buttons()[4]->isEnabled() == startable;
        });
    };
    document.Undo();
    ASSERT_EQ(document.Pages().Count(), 8);
    EXPECT_TRUE(shows("8", true)) << panel.range()[1]->value();
    EXPECT_EQ(panel.options()[0]->value(), 0);
    document.Redo();
    EXPECT_TRUE(shows("1", false)) << panel.range()[1]->value();
    // Typed by the operator and nothing changed behind it: the range stays as typed.
    document.Undo();
    ASSERT_TRUE(shows("8", true));
    set(panel, "Sp_pg(1)", "4");
    QTest::qWait(700);
    EXPECT_EQ(panel.range()[1]->value(), "4");
}

// The range and the boxes are read before the person is asked about the pages left over; each bad
// value is refused as what it is.
TEST(BookPanel, TheRangeIsCheckedBeforeTheQuestion) {
    const struct {
        const char *first, *last;
        std::vector<std::string> said;
        const char* number = "1";
    } cases[] = {
        {"1", "5", {"页数不足一手（每手8页），未拼版！"}},
        {"1", "10", {"版号输入错误！"}, "abc"},
        {"3", "20", {"页码范围超出文件页数（共12页）！"}},
        {"10", "3", {"起始页码不能大于结束页码！"}},
        {"a", "5", {"页码输入错误！"}},
        {"-2", "5", {"页码输入错误！"}},
        // From 0 is from the first page: twelve pages, a signature and a half.
        {"0",
         "12",
         {"共12P, 每版拼4P, 合计1.5手\r(因不是整数手，剩余的将不处理！)，是否要继续？", kBookDone}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "-" + c.last);
        Answering answers;
        HostDocument document = pagesOf(12);
        BookPanel panel;
        set(panel, "Comb_Sp(0)", "胶装底面拼4P");
        set(panel, "Sp_pg(0)", c.first);
        set(panel, "Sp_pg(1)", c.last);
        set(panel, "Sp_b(2)", c.number);
        clickAsUser(findControl("bt_Sps(4)", &panel));
        EXPECT_EQ(answers.said, c.said);
        // Every message of the book is titled as the book's messages are.
        for (const std::string& title : answers.titles) EXPECT_EQ(title, "温馨提示");
        document.Close();
    }
}

TEST(BookPanel, ASewnRunLeavesTheFirstSignatureOfTheLastLock) {
    Answering answers;
    HostDocument document = pagesOf(48);
    BookPanel panel;
    set(panel, "Comb_Sp(0)", "骑马订底面拼4P");
    set(panel, "Sp_Ck(12)", "1");
    panel.sewingList()->addRow("2 1 - 4");
    panel.sewingList()->addRow("1 5 - 6");
    clickAsUser(findControl("bt_Sps(4)", &panel));
    ASSERT_EQ(answers.said.back(), kBookDone);
    // The locks start at signatures 1, 3, 5 and 6.
    EXPECT_EQ(panel.boxes()[2]->value(), "6");
    document.Close();
}

TEST(BookPanel, PreparedPagesLeaveTheLastPageActive) {
    Answering answers;
    answers.questionAnswer = MessageAnswer::Yes;
    HostDocument document = pagesOf(4);
    document.Pages().Item(2).Activate();
    BookPanel panel;
    set(panel, "Sp_Ck(10)", "1");
    clickAsUser(findControl("bt_Sps(2)", &panel));
    ASSERT_EQ(answers.said.back(), "更改出血");
    EXPECT_EQ(document.ActivePage().Index(), 4);
    EXPECT_NEAR(document.ActivePage().Width(), 97, 1e-6);
    document.Close();
}

// A key that comes up in a number box keeps the page count a number, and in the page count box brings
// the spine width up to date.
TEST(BookPanel, TheSpineFollowsThePageCountAsItIsTyped) {
    BookPanel panel;
    const auto caption = [&] { return static_cast<QLabel*>(findControl("Label1(56)", &panel))->text(); };
    set(panel, "Sp_b(3)", "0.2");
    EXPECT_EQ(caption().trimmed(), "");  // the thickness alone recomputes nothing
    set(panel, "Sp_b(4)", "100");
    EXPECT_EQ(caption(), "书脊11.5mm");
    set(panel, "Sp_b(4)", "2.5");
    EXPECT_EQ(panel.boxes()[4]->value(), "2.5");
    EXPECT_EQ(caption(), "书脊1.7mm");  // one leaf
    set(panel, "Sp_b(4)", "abc");
    EXPECT_EQ(panel.boxes()[4]->value(), "0");
    EXPECT_EQ(caption(), "书脊1.5mm");
    set(panel, "Sp_b(3)", "x");
    set(panel, "Sp_b(4)", "-3");
    EXPECT_EQ(panel.boxes()[4]->value(), "0");
    EXPECT_EQ(caption(), "书脊1.5mm");  // a thickness that is no number leaves the caption
    set(panel, "Sp_b(3)", "0.1");
    set(panel, "Sp_b(4)", "x");
    set(panel, "Sp_b(0)", "3");  // a key in any box
    EXPECT_EQ(panel.boxes()[4]->value(), "0");
    set(panel, "Sp_b(3)", "1e308");
    set(panel, "Sp_b(4)", "100");
    EXPECT_EQ(caption(), "书脊1.5mm");  // no width can be that wide
}

TEST(BookPanel, TheFoldSwitchRefillsTheSchemeList) {
    BookPanel panel;
    const auto rows = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < panel.schemes()->count(); ++i)
            out.push_back(panel.schemes()->itemText(i).toStdString());
        return out;
    };
    auto list = rows();
    EXPECT_EQ(list.size(), 12u);  // the list the palette starts with has no two-page saddle work and turn
    EXPECT_EQ(std::count(list.begin(), list.end(), "骑马订自反拼2P"), 0);
    set(panel, "Sp_ty", "1");
    EXPECT_EQ(rows(), bookSchemeList(BookFold::Accordion));
    EXPECT_EQ(panel.schemes()->currentText(), "");
    set(panel, "Sp_ty", "0");
    EXPECT_EQ(rows(), bookSchemeList(BookFold::Normal));
}

}  // namespace
}  // namespace ovelin
