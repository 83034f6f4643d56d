#include <gtest/gtest.h>
#include <QImage>
#include <QProcess>
#include <nlohmann/json.hpp>

#include "drawing/pdf/reader_fixture.h"
#include "host/host.h"
#include "platform/files.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {
using nlohmann::json;

struct Outcome {
    int status = -1;
    std::vector<json> lines;

    /// The objects that have `key`.
    std::vector<json> with(const char* key) const {
        std::vector<json> found;
        for (const json& line : lines)
            if (line.contains(key)) found.push_back(line);
        return found;
    }
};

/// Runs the driver on `script` (through standard input) in `folder`.
Outcome drive(const std::string& script, const std::filesystem::path& folder) {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(OVELIN_DRIVE, {"-"});
    process.write(script.data(), qint64(script.size()));
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000));
    Outcome run{process.exitCode(), {}};
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty()) run.lines.push_back(json::parse(line.toStdString()));
    return run;
}

TEST(Drive, BuildsADocumentDumpsItAndTakesBackAStep) {
    const test::ScratchFolder folder;
    const Outcome run = drive(R"(# a card
new 100 50 2
rect 底色 10 10 20 10 cmyk:0,100,0,0 overprint
text 标题 5 30 12 "印前 Ovelin"
select 底色
dump
undo
dump
)",
                              folder.path());
    ASSERT_EQ(run.status, 0);
    const auto done = run.with("done");
    ASSERT_EQ(done.size(), 7u);  // comments and blank lines are no commands
    EXPECT_EQ(done[1]["done"], "rect 底色 10 10 20 10 cmyk:0,100,0,0 overprint");
    EXPECT_TRUE(done[1]["ms"].is_number());

    const auto dumps = run.with("pages");
    ASSERT_EQ(dumps.size(), 2u);
    const json& pages = dumps[0]["pages"];
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0]["width"], 100);
    EXPECT_EQ(pages[0]["height"], 50);
    const json& shapes = pages[0]["shapes"];
    ASSERT_EQ(shapes.size(), 2u);
    // Front first: the text came last.
    EXPECT_EQ(shapes[0]["name"], "标题");
    EXPECT_EQ(shapes[0]["type"], 6);
    EXPECT_EQ(shapes[0]["text"], "印前 Ovelin");
    const json& rect = shapes[1];
    EXPECT_EQ(rect["type"], 1);
    EXPECT_EQ(rect["layer"], "图层 1");
    EXPECT_EQ(rect["box"], json({10, 10, 20, 10}));
    EXPECT_EQ(rect["angle"], 0);
    EXPECT_EQ(rect["overprint"], true);
    EXPECT_EQ(rect["fill"].get<std::string>().rfind("CMYK", 0), 0u) << rect["fill"];
    EXPECT_EQ(rect["shapes"], json::array());
    // The undo took back the text, and only the text.
    const json& after = dumps[1]["pages"][0]["shapes"];
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["name"], "底色");
}

TEST(Drive, SavesAndOpensItsOwnFiles) {
    const test::ScratchFolder folder;
    const Outcome run = drive(R"(new 90 54
rect 专色 0 0 90 16 "spot:PANTONE 185 C"
rect 套准 80 44 5 5 registration
save 名片.ovl
dump
new 210 297
open 名片.ovl
dump
)",
                              folder.path());
    ASSERT_EQ(run.status, 0) << run.lines.back();
    const auto dumps = run.with("pages");
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0], dumps[1]);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "名片.ovl"));
}

TEST(Drive, TheFirstFailingLineEndsTheRun) {
    const test::ScratchFolder folder;
    const struct {
        const char* script;
        int line;
    } cases[] = {
        {"new 100 50\npage 3\ndump\n", 2},             // no such page
        {"rect a 0 0 1 1\n", 1},                       // no document
        {"new 100 50\nrect a 0 0 x 1\n", 2},           // not a number
        {"new 100 50\nrect a 0 0 1 1 cmyk:1,2\n", 2},  // not a colour
        {"new 100 50\n\n# note\nselect 没有\n", 4},    // no such shape; lines count from 1, all of them
        {"new 100 50\nfly\n", 2},                      // no such command
        {"new 100 50\nclick 没有这个控件\n", 2},       // no such control
        {"new 100 50\nopen missing.pdf\n", 2},         // no such file
        {"new 100 50\ngrab 没有 a.png\n", 2},          // no such control to photograph
    };
    for (const auto& c : cases) {
        const Outcome run = drive(c.script, folder.path());
        EXPECT_EQ(run.status, 1) << c.script;
        ASSERT_FALSE(run.lines.empty()) << c.script;
        const json& last = run.lines.back();
        ASSERT_TRUE(last.contains("error")) << c.script;
        EXPECT_EQ(last["line"], c.line) << c.script;
        EXPECT_FALSE(last["error"].get<std::string>().empty());
        EXPECT_TRUE(run.with("pages").empty()) << c.script;
    }
}

TEST(Drive, PublishesAndPhotographsWhatIsOnThePage) {
    const test::ScratchFolder folder;
    const Outcome run =
        drive("new 100 100\nrect 品红 0 0 100 100 cmyk:0,100,0,0\npublish out.pdf\nscreenshot shot.png\n",
              folder.path());
    ASSERT_EQ(run.status, 0) << run.lines.back();
    EXPECT_EQ(readFile(folder / "out.pdf").substr(0, 5), "%PDF-");
    const QImage shot(QString::fromStdString((folder / "shot.png").string()));
    ASSERT_FALSE(shot.isNull());
    // The page is rendered from its inks: magenta shows as magenta.
    int magenta = 0;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4) {
            const QColor pixel = shot.pixelColor(x, y);
            if (pixel.red() > 180 && pixel.green() < 90 && pixel.blue() > 60) ++magenta;
        }
    EXPECT_GT(magenta, shot.width() * shot.height() / 16 / 10);
}

TEST(Drive, GrabsAPaletteWholeWithWhatItsScrollAreaHides) {
    const test::ScratchFolder folder;
    const Outcome run =
        drive("new 100 100\ncall CToolShow\nscreenshot shot.png\ngrab Page(0) page.png\n", folder.path());
    ASSERT_EQ(run.status, 0) << run.lines.back();
    const QImage shot(QString::fromStdString((folder / "shot.png").string()));
    const QImage page(QString::fromStdString((folder / "page.png").string()));
    ASSERT_FALSE(page.isNull());
    // The first palette page is longer than any window shows.
    EXPECT_GT(page.height(), shot.height());
    EXPECT_LT(page.width(), shot.width());
}

TEST(Drive, ReachesTheAddInAndItsControlsAsAUserWould) {
    const test::ScratchFolder folder;
    const Outcome run = drive(R"(new 100 100
setting Fp_Auto 1
call CToolShow
call FormDisplayed
set auto_Chal(1) 1
set auto_Chal(1) 0
call Nope
)",
                              folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.with("done").size(), 6u);
    ASSERT_EQ(run.with("result").size(), 1u);
    EXPECT_EQ(run.with("result")[0]["result"], "False");
    EXPECT_EQ(run.lines.back()["line"], 7);
}

TEST(Drive, AnImportedPageShowsItsContentsOnlyOnceTakenOut) {
    const test::ScratchFolder folder;
    const Outcome run = drive(R"(new 100 100
rect 底 10 10 30 30 cmyk:100,0,0,0
text 字 50 50 10 Ovelin
publish job.pdf
open job.pdf
dump
select *
unclip
dump
)",
                              folder.path());
    ASSERT_EQ(run.status, 0) << run.lines.back();
    const auto dumps = run.with("pages");
    ASSERT_EQ(dumps.size(), 2u);
    const json& page = dumps[0]["pages"][0]["shapes"];
    ASSERT_EQ(page.size(), 1u);
    EXPECT_FALSE(page[0].contains("shapes")) << page[0];  // nothing has looked inside
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(page[0]["box"][i].get<double>(), i < 2 ? 0 : 100, 1e-3);
    const json& taken = dumps[1]["pages"][0]["shapes"];
    ASSERT_GE(taken.size(), 2u) << taken;
    std::set<int> types;
    for (const json& shape : taken) types.insert(shape["type"].get<int>());
    EXPECT_TRUE(types.contains(3) || types.contains(1)) << taken;  // the rectangle, as a curve
    EXPECT_TRUE(types.contains(6)) << taken;                       // the text
}

TEST(Drive, PicksAShapeByAPointAlsoInsideAClipRedoesAndListsRows) {
    const test::ScratchFolder folder;
    const Outcome run = drive(R"(new 100 50
rect 甲 10 10 20 10
rect 框 50 5 40 30 cmyk:0,0,100,0
rect 乙 55 10 10 10 cmyk:0,100,0,0
clip 框 乙
call CToolShow
select @15,15
click Bt_Fb(4)
select @@60,15
selection
click Bt_Fb(4)
undo
redo
dump
click Bt_Fc(0)
rows clList
select @95,45
)",
                              folder.path());
    ASSERT_EQ(run.status, 1);
    EXPECT_EQ(run.lines.back()["line"], 17) << run.lines.back();  // nothing stands there
    const auto picked = run.with("selection");
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0]["page"], 1);
    ASSERT_EQ(picked[0]["selection"].size(), 1u) << picked[0];
    EXPECT_EQ(picked[0]["selection"][0]["name"], "乙");
    const auto dumps = run.with("pages");
    ASSERT_EQ(dumps.size(), 1u);
    const json& shapes = dumps[0]["pages"][0]["shapes"];
    ASSERT_EQ(shapes.size(), 2u) << shapes;
    EXPECT_EQ(shapes[0]["name"], "框");
    EXPECT_EQ(shapes[0]["overprint"], false);  // the click went inside the clip
    ASSERT_EQ(shapes[0]["shapes"].size(), 1u);
    EXPECT_EQ(shapes[0]["shapes"][0]["overprint"], true);  // taken back and done again
    EXPECT_EQ(shapes[1]["name"], "甲");
    EXPECT_EQ(shapes[1]["overprint"], true);
    const auto rows = run.with("rows");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["rows"].size(), 3u) << rows[0];  // black, yellow, magenta
}

TEST(Drive, StartsProgramsWhenToldAndLetsTheWatcherTick) {
    const test::ScratchFolder folder;
    // What the editor saves: a picture of 30 by 14 mm.
    {
        HostApplication app;
        HostDocument other = app.CreateDocument(100, 100);
        HostShape box = other.ActiveLayer().CreateRectangle2(10, 10, 30, 14);
        box.Fill().ApplyUniformFill(app.CreateCMYKColor(100, 0, 0, 0));
        box.Select();
        other.ExportWithOptions((folder / "edited.psd").string(), FileFormat::Psd, ExportRange::Selection,
                                {});
        other.Close();
    }
    const std::filesystem::path editor = folder / "修 图";
    const long long later =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() +
        5;
    writeFile(editor, "#!/bin/sh\ncp '" + (folder / "edited.psd").string() +
                          "' \"$1.part\" && mv \"$1.part\" \"$1\"\ntouch -d @" + std::to_string(later) +
                          " \"$1\"\n");
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    const Outcome run = drive(
        "new 200 150\nrect 图 10 10 20 10 rgb:200,30,30\nbitmap 图\nselect 图\n"
        "setting PS \"" +
            editor.string() + "\"\nprograms start\ncall CToolShow\nclick Button_PS(0)\nwait 4000\ndump\n",
        folder.path());
    ASSERT_EQ(run.status, 0);
    const auto started = run.with("started");
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(started[0]["started"].size(), 2u) << "the editor and the file, nothing else";
    EXPECT_EQ(started[0]["started"][0], editor.string());
    const auto dumps = run.with("pages");
    ASSERT_EQ(dumps.size(), 1u);
    const json& shape = dumps[0]["pages"][0]["shapes"][0];
    EXPECT_EQ(shape["type"], 5);
    EXPECT_EQ(shape["name"], "图");
    const json& box = shape["box"];
    EXPECT_NEAR(box[2].get<double>(), 30, 0.3) << "the editor's picture";
    EXPECT_NEAR(box[0].get<double>() + box[2].get<double>() / 2, 20, 1e-6) << "where the old one was";
    EXPECT_NEAR(box[1].get<double>() + box[3].get<double>() / 2, 15, 1e-6);
}

TEST(Drive, NeverWritesTheFileADocumentWasOpenedFrom) {
    const test::ScratchFolder folder;
    ASSERT_EQ(drive("new 100 50\nrect a 10 10 20 10\npublish job.pdf\n", folder.path()).status, 0);
    std::filesystem::create_directory(folder / "in");
    std::filesystem::create_symlink("../job.pdf", folder / "in/link.pdf");
    std::filesystem::create_hard_link(folder / "job.pdf", folder / "hard.pdf");
    const std::string source = readFile(folder / "job.pdf");
    const std::string opened = "open job.pdf\nrect b 30 30 5 5 cmyk:100,0,0,0\n";
    // Each spelling of the source, by each way out; the first refusal ends the script.
    for (const std::string& spelling : std::vector<std::string>{
             "job.pdf", "./in/../job.pdf", (folder / "job.pdf").string(), "in/link.pdf", "hard.pdf"})
        for (const char* command : {"publish", "save"}) {
            const Outcome run = drive(opened + command + " " + spelling + "\n", folder.path());
            ASSERT_EQ(run.status, 1) << command << ' ' << spelling;
            EXPECT_EQ(run.lines.back()["error"], "不能覆盖源文件：job.pdf");
        }
    EXPECT_EQ(readFile(folder / "job.pdf"), source);

    // Beside it, and over the document's own .ovl, all is well.
    const Outcome run =
        drive(opened + "publish job-印前.pdf\nsave job.ovl\nopen job.ovl\nsave job.ovl\n", folder.path());
    EXPECT_EQ(run.status, 0) << run.lines.back();
    EXPECT_NE(readFile(folder / "job-印前.pdf"), source);
    EXPECT_EQ(readFile(folder / "job.pdf"), source);
}

TEST(Drive, QuitsWithEveryAnswerAndACancelKeepsEveryDocumentOpen) {
    // Three documents with unsaved work, the palette, the plate preview and its watcher open; the window
    // asks about each in turn, and the first Cancel stops it.
    std::vector<std::string> sequences = {""};
    for (int length = 0; length < 3; ++length)
        for (size_t i = 0, n = sequences.size(); i < n; ++i)
            if (sequences[i].size() == size_t(length) && sequences[i].find('c') == std::string::npos)
                for (const char answer : {'y', 'n', 'c'}) sequences.push_back(sequences[i] + answer);
    std::erase_if(sequences,
                  [](const std::string& s) { return s.size() < 3 && s.find('c') == std::string::npos; });
    ASSERT_EQ(sequences.size(), 15u);
    for (const std::string& answers : sequences) {
        const test::ScratchFolder folder;
        std::string script;
        for (int i = 1; i <= 3; ++i)
            script +=
                "new 100 100\nrect a 0 0 10 10\nsave d" + std::to_string(i) + ".ovl\nrect b 20 20 10 10\n";
        script += "call CToolShow\ncall eSepShow\n";
        for (const char answer : answers)
            script += std::string("answer ") +
                      (answer == 'y'   ? "yes"
                       : answer == 'n' ? "no"
                                       : "cancel") +
                      "\n";
        script += "quit\n";
        const bool cancelled = answers.back() == 'c';
        // After a Cancel everything is still there, and a second quit asks about what is still unsaved.
        if (cancelled) script += "dump\nanswer no\nanswer no\nanswer no\nquit\n";
        const Outcome run = drive(script, folder.path());
        ASSERT_EQ(run.status, 0) << answers;
        const auto quits = run.with("quit");
        ASSERT_EQ(quits.size(), cancelled ? 2u : 1u) << answers;
        EXPECT_EQ(quits.front()["quit"], !cancelled) << answers;
        EXPECT_EQ(quits.back()["quit"], true) << answers;
        const size_t saved = std::count(answers.begin(), answers.end(), 'y');
        size_t questions = 0;
        for (const json& message : run.with("message"))
            questions += message["message"].get<std::string>().find("是否保存") != std::string::npos;
        EXPECT_EQ(questions, answers.size() + (cancelled ? 3 - saved : 0)) << answers;
        EXPECT_EQ(run.with("pages").size(), cancelled ? 1u : 0u) << answers;

        // What Yes saved holds the unsaved rectangle; the rest is as it was saved before.
        const Outcome check =
            drive("open d1.ovl\ndump\nopen d2.ovl\ndump\nopen d3.ovl\ndump\n", folder.path());
        ASSERT_EQ(check.status, 0) << answers;
        const auto dumps = check.with("pages");
        ASSERT_EQ(dumps.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const size_t shapes = i < answers.size() && answers[i] == 'y' ? 2 : 1;
            EXPECT_EQ(dumps[i]["pages"][0]["shapes"].size(), shapes) << answers << " document " << i + 1;
        }
    }
}

TEST(Drive, ReachesTheControlsOfAModalDialogAndClosesIt) {
    const test::ScratchFolder folder;
    // The about box waits for its user; the lines after the click run while it is open.
    const Outcome run = drive(
        "new 100 100\ncall CToolShow\nclick Auto_BT(2)\nclick frmAbout.cmdSysInfo\n"
        "close frmAbout\nclick Auto_BT(2)\nclick frmAbout.cmdOK\nclose frmAbout\n",
        folder.path());
    EXPECT_EQ(run.status, 1) << "the second box was closed by its OK";
    std::vector<std::string> done;
    for (const json& line : run.with("done")) done.push_back(line["done"]);
    EXPECT_EQ(done, (std::vector<std::string>{"new 100 100", "call CToolShow", "click frmAbout.cmdSysInfo",
                                              "close frmAbout", "click Auto_BT(2)", "click frmAbout.cmdOK",
                                              "click Auto_BT(2)"}));
    EXPECT_EQ(run.lines.back()["line"], 8);
}

TEST(Drive, APairOfQuotesTypesAnEmptyBox) {
    // The page number's "-" before and after are emptied; a quote tripled is a quote of the word's own.
    const test::ScratchFolder folder;
    const Outcome run = drive(
        "new 210 297 3\ntext t 20 60 24 页码1\ncall CToolShow\nselect t\n"
        "set XPFrame1(41).Text_C(2) \"\"\nset XPFrame1(41).Text_C(4) \"\"\nclick Button_QPN(0)\n"
        "text q 20 20 12 \"a \"\"\"b\"\"\" c\"\ndump\n",
        folder.path());
    ASSERT_EQ(run.status, 0) << run.lines.back();
    const json shapes = run.with("pages").at(0)["pages"][0]["shapes"];
    std::vector<std::string> texts;
    const auto collect = [&texts](const json& within, const auto& self) -> void {
        for (const json& shape : within) {
            if (shape["type"] == 6) texts.push_back(shape["text"]);
            self(shape["shapes"], self);
        }
    };
    collect(shapes, collect);
    EXPECT_EQ(texts, (std::vector<std::string>{"a \"b\" c", "1"}));
}

TEST(Drive, ValuesBeyondWhatTheProgramOrAPdfHoldsAreRefusedBeforeAnythingChanges) {
    const test::ScratchFolder folder;
    const std::string job =
        "new 210 297 3\nrect a 10 10 50 30\ntext t 20 60 24 页码1\nrect b 150 20 40 30 rgb:200,30,40\nbitmap "
        "b\n"
        "call CToolShow\n";
    std::string book = "new 210 297 16\n";
    for (int page = 1; page <= 16; ++page)
        book += "page " + std::to_string(page) + "\nrect p" + std::to_string(page) + " 20 20 170 257\n";
    book += "page 1\ncall CToolShow\nset Comb_Sp(0) 骑马订底面拼2P\n";
    const std::string plates =
        "setting CTP \"660*550 45,1e9*550 45\"\nnew 210 297\nrect a 10 10 50 30\ncall CToolShow\nselect a\n";
    // Two fronts side by side make a sheet wider than a PDF page.
    std::string wide = "new 3000 100 4\n";
    for (int page = 1; page <= 4; ++page)
        wide += "page " + std::to_string(page) + "\nrect w" + std::to_string(page) + " 0 0 3000 100\n";
    wide += "page 1\ncall CToolShow\n";
    const std::string die = "new 210 297\ncall CToolShow\ncall PchShow\n";
    const std::string serials =
        "new 210 297\ntext t 20 60 24 001\ncall CToolShow\nclick Command_F(26)\nselect t\n";
    std::string tall = "new 100 3000 2\n";
    for (int page = 1; page <= 2; ++page)
        tall += "page " + std::to_string(page) + "\nrect t" + std::to_string(page) + " 0 0 100 3000\n";
    tall += "page 1\ncall CToolShow\n";
    const struct {
        const std::string& document;
        const char* press;
        const char* box;  // the box the refusal names
    } cases[] = {
        {job, "select a\nset XPFrame1(21).Text_C(1) 1e9\nclick Button_Copy", "复制份数"},
        {job, "select a\nset XPFrame1(21).Text_C(1) 100000\nclick Button_Copy", "复制份数"},
        {job, "select t\nset XPFrame1(41).Text_C(13) 1e9\nclick Button_QPN(0)", "复制"},
        {job, "select a\nset SP_LN 1e9\nset SP_TN 1\nclick Button_SpeS", "左右"},
        {job, "select a\nset SP_LN 1\nset SP_TN 1e9\nclick Button_SpeS", "上下"},
        {job, "select a\nset SP_LN 2\nset SP_TN 1\nset SP_OffL 1e308\nclick Button_SpeS", "间距"},
        {job, "select a b\nset SP_LN 2\nset SP_TN 0\nset SP_offT 1e9\nclick Button_Spa", "间距"},
        {job, "select a b\nset aSp_Ch(3) 0\nset aSp_N(5) 1e308\nclick aSp_Bt(7)", "间距"},
        {job, "set aSp_N(0) 2\nset aSp_N(1) 1\nset aSp_N(2) 1e9\nclick aSp_Bt(0)", "开位"},
        {job, "set aSp_N(0) 2\nset aSp_N(1) 1\nset aSp_Ch(5) 0\nset aSp_N(6) 1e308\nclick aSp_Bt(0)", "间距"},
        {wide, "set aSp_N(0) 2\nset aSp_N(1) 1\nclick aSp_Bt(0)", "左右"},
        // A die laid out wider or taller than a PDF page names the largest box that makes it so.
        {die, "set Bx_Form.Bx(0) 1e9\nclick Bx_Form.tb_Box", "长"},
        {die, "set Bx_Form.Bx(5) 3000\nclick Bx_Form.tb_Box", "插口"},
        // The sheet of numbered cards names what makes it too large for a PDF.
        {serials, "set NO_Dag.SP_OffL 1e9\nclick NO_Dag.Button_SpeS(0)", "开位"},
        {serials, "set NO_Dag.Pg_off 1e9\nclick NO_Dag.Button_SpeS(0)", "页边"},
        {serials, "set NO_Dag.SP_LN 3000\nclick NO_Dag.Button_SpeS(0)", "左右"},
        {job,
         "select a\nset SameSizePanel.Text1(2) 1e9\nset SameSizePanel.Text1(3) 10\nclick "
         "SameSizePanel.Bt_Csz(0)",
         "宽度"},
        {job,
         "click Command_F(18)\nset BedDag.Off_T(0) 1e9\nclick BedDag.XPButton1(0)\nselect a\nclick "
         "Command_F(13)",
         "四边出血"},
        // Merged into one page, the pages' contents make one too large for a PDF.
        {wide, "set Hp_ty(1) 1\nclick MergePagesPanel.Button_QPN(3)", "左右列数"},
        {tall, "set Hp_ty(1) 1\nset MergePagesPanel.Text_C(9) \"\"\nclick MergePagesPanel.Button_QPN(3)",
         "下上行数"},
        {plates, "set CTP_Ty \"660*550 45\"\nset Mark_T(4) 1e9\nclick DoMarkCrop(1)", "咬口"},
        {plates, "set CTP_Ty \"660*550 45\"\nset Check_Md(5) 0\nset Mark_T(5) -1e9\nclick DoMarkCrop(1)",
         "拉归"},
        {plates, "set CTP_Ty \"1e9*550 45\"\nclick DoMarkCrop(1)", "CTP板材"},
        {plates, "set CTP_Ty \"660*550 45\"\nset Add_La(5) 1\nset Mark_T(4) 1e9\nclick DoMarkCrop(0)",
         "咬口"},
        {job, "select a\nanswer 1e9\ncall CreateBend", "出血大小"},
        {job, "select a\nanswer -1e308\ncall CreateGuide", "出血大小"},
        {book, "set Sp_b(0) 1e9\nclick bt_Sps(4)", "出血"},
        {book, "set Sp_b(1) 1e9\nclick bt_Sps(4)", "订边"},
        {job, "select a\nset Mark_T(1) 1e9\nclick DoMarkCrop(0)", "线长"},
        {job, "set Text_Cbmpdpi 1e9\nclick Command_BmpCovn(0)", "分辨率"},
        // Within the pixels a bitmap holds, but finer than one is painted at.
        {job, "set Text_Cbmpdpi 12000\nclick Command_BmpCovn(0)", "分辨率"},
        // Every colour to CMYK or to grey paints the bitmaps anew too, unless they keep their resolution.
        {job, "set Text_Cbmpdpi 1e9\nclick Command_BmpCovn(1)", "分辨率"},
        {job, "set Text_Cbmpdpi 12000\nclick Command_BmpCovn(2)", "分辨率"},
        {job, "set Fd_Ch(2) 1\nset Fd_T(2) 100000\nset Rp_Ch(1) 1\nset Fd_T(9) 1e9\nclick tb_Pfd(0)",
         "低精度"},
        {job, "set Fd_Ch(3) 1\nset Fd_T(3) 1\nset Rp_Ch(2) 1\nset Fd_T(10) 20000\nclick tb_Pfd(0)", "高精度"},
        {job, "set Fd_T(8) 1e9\nclick tb_Pfd(0)", "细边框"},
        // An outline wider than a page went out as a width that no PDF number holds.
        {job,
         "click Bt_Fc(0)\nselect a\nset clList \"C:0 M:0 Y:0 K:100\"\nset C_Ovp(0) 1\nset Text_Csp(1) "
         "1e308\nclick "
         "Command_sp(1)",
         "轮廓"},
        {job, "select a\nset Check_Chab 1\nset Text_Rpb 1e308\nclick Bt_Fb(6)", "更改轮廓"},
        {job,
         "answer CMYK,USER,0,0,0,100,0\nclick cmFind\nanswer CMYK,USER,0,100,0,0,0\nclick cmReplace\nselect "
         "a\nset Check_Rbr 1\nset Text_Rbo 1e308\nclick Button_ChageCol",
         "加边框"},
    };
    for (const auto& c : cases) {
        const Outcome run = drive(c.document + "dump\n" + c.press + "\ndump\n", folder.path());
        ASSERT_EQ(run.status, 0) << c.press << "\n" << run.lines.back();
        const auto dumps = run.with("pages");
        ASSERT_EQ(dumps.size(), 2u) << c.press;
        EXPECT_EQ(dumps[0], dumps[1]) << c.press << ": nothing may change";
        // The message after the first dump names the box and the limit.
        std::vector<std::string> said;
        bool after = false;
        for (const json& line : run.lines) {
            if (line.contains("pages")) after = true;
            if (after && line.contains("message")) said.push_back(line["message"]);
        }
        ASSERT_EQ(said.size(), 1u) << c.press;
        EXPECT_EQ(said[0].rfind(std::string("“") + c.box + "”太大：", 0), 0u) << said[0];
        EXPECT_NE(said[0].find_first_of("0123456789"), std::string::npos) << said[0];
    }
}

TEST(Drive, APageThatAsksForEndlessWorkSaysSoOnTheCanvasAndTheWindowGoesOn) {
    const test::ScratchFolder folder;
    writeFile(folder / "endless.pdf", test::formsDrawingTheNextTwice(40));
    // Opened as it came, and again from the job it was saved as, and checked; then another document works
    // as ever.
    const Outcome run = drive(R"(paint on
open endless.pdf
save endless.ovl
open endless.ovl
call CToolShow
click tb_Pfd(0)
new 100 50
rect a 10 10 20 10
dump
)",
                              folder.path());
    ASSERT_EQ(run.status, 0) << run.lines.back();
    const auto shown = run.with("canvas");
    ASSERT_EQ(shown.size(), 2u);
    for (const json& line : shown) EXPECT_EQ(line["canvas"], "页面内容过于复杂，无法显示");
    // The check reads the page within its budget and says what it could not check.
    const auto messages = run.with("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0]["message"].get<std::string>().find("未能检查"), std::string::npos) << messages[0];
    const auto dumps = run.with("pages");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["pages"][0]["shapes"].size(), 1u);
}

}  // namespace
}  // namespace ovelin
