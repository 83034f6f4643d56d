#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <chrono>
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

/// Runs the driver on `script` (through standard input) in `folder`, within `addressSpace` bytes of
/// memory when given.
Outcome drive(const std::string& script, const std::filesystem::path& folder, rlim_t addressSpace = 0) {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    if (addressSpace != 0)
        process.setChildProcessModifier([addressSpace] {
            const rlimit limit{addressSpace, addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        });
    process.start(OVELIN_DRIVE, {"-"});
    process.write(script.data(), qint64(script.size()));
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000));
    // A crash, even on the way out, is no status of the script's.
    Outcome run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, {}};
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

/// Runs the driver on `script` in `folder` with at most 2 GB of address space, as a workstation that has
/// no more to give would: what runs out of memory there would run out on any.
Outcome driveWithinTwoGigabytes(const std::string& script, const std::filesystem::path& folder) {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    // Few heaps: each thread's own would reserve address space that nothing uses.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MALLOC_ARENA_MAX", "2");
    process.setProcessEnvironment(environment);
    process.start("prlimit", {"--as=2147483648", OVELIN_DRIVE, "-"});
    process.write(script.data(), qint64(script.size()));
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000)) << script;
    Outcome run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, {}};
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty()) run.lines.push_back(json::parse(line.toStdString()));
    return run;
}

/// Whether a message is one an operator can read: Chinese, and without a library's English words beside
/// the names of files and formats.
bool readsAsChinese(std::string message, const std::filesystem::path& file) {
    for (const std::string& name : {file.string(), file.filename().string()})
        for (size_t at; (at = message.find(name)) != std::string::npos;) message.erase(at, name.size());
    if (message.find_first_of("\xE4\xE5\xE6\xE7\xE8\xE9") == std::string::npos) return false;
    static const QRegularExpression english("[A-Za-z]{4,}");
    QString rest = QString::fromStdString(message);
    for (const char* word : {"JPEG", "TIFF", "Ovelin"}) rest.remove(word);
    return !english.match(rest).hasMatch();
}

TEST(Drive, FilesThatLieOrExplodeAreRefusedByNameAndTheOpenJobStays) {
    // Refused within 30 s, the process alive under 2 GB, the open job as it was, a message in Chinese that
    // names the file: by 文件 → 打开, as an operator opens what a customer sent.
    const test::ScratchFolder folder;
    const Outcome made =
        drive(R"(new 210 297
rect keep 10 10 50 30
save base.ovl
publish small.pdf
open picture.jpg
save picture.ovl
)",
              [&] {
                  QProcess::execute("python3", {OVELIN_HOSTILE_FILES, "picture",
                                                QString::fromStdString((folder / "picture.jpg").string())});
                  return folder.path();
              }());
    ASSERT_EQ(made.status, 0) << made.lines.back();
    const auto in = [&](const char* name) { return QString::fromStdString((folder / name).string()); };
    ASSERT_EQ(QProcess::execute("python3", {OVELIN_HOSTILE_FILES, "named", in(""), in("base.ovl"),
                                            in("picture.ovl"), in("small.pdf")}),
              0);
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"lying.jpg", "图像太大"},         // 1.6 KB that claims 20,000 x 20,000
        {"cmyk-lzw.tif", "图像太大"},      // 20,000 x 20,000 CMYK
        {"entry-bomb.ovl", "过大"},        // 2 MB whose picture unpacks to 1.9 GB
        {"lying-picture.ovl", "位图"},     // a JPEG whose header is not what the description says
        {"zeros.ovl", "内容过多"},         // 500 MB of zeros in one list
        {"two-descriptions.ovl", "同名"},  // two document.json
        {"cut.pdf", "缺少内容"},           // the page is there, its contents are not
        {"userunit.pdf", "5080"},          // a page of 1.5e7 pt
        {"wide.jpg", "5080"},              // 30,000 pixels at 72 dpi
        {"huge-page.ovl", "5080"},         // a page of 1e300 mm
        {"tiny-page.ovl", "没有尺寸"},     // a page of 1e-300 mm
        // Within every limit, but more than the 2 GB holds: memory runs out while it is read.
        {"grey.psd", "内存不足"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (folder / c.file).string();
        const auto start = std::chrono::steady_clock::now();
        const Outcome run = driveWithinTwoGigabytes(
            "new 210 297\nrect keep 10 10 50 30\nanswer " + path + "\nmenu 文件/打开\ndump\n", folder.path());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        ASSERT_EQ(run.status, 0) << (run.lines.empty() ? json() : run.lines.back());
        const auto messages = run.with("message");
        ASSERT_EQ(messages.size(), 1u);
        const std::string message = messages[0]["message"];
        EXPECT_THAT(message, testing::HasSubstr(c.says));
        EXPECT_THAT(message, testing::HasSubstr(c.file));
        EXPECT_TRUE(readsAsChinese(message, path)) << message;
        const auto dumps = run.with("pages");
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_EQ(dumps[0]["pages"][0]["shapes"][0]["name"], "keep");
    }
    // 导入文件 of the palette: each file that cannot be read is named with its reason, and the job is as it
    // was.
    std::filesystem::create_directory(folder / "导入");
    for (const char* name : {"cmyk-lzw.tif", "grey.psd"})
        std::filesystem::copy_file(folder / name, folder / "导入" / name);
    const Outcome imported = driveWithinTwoGigabytes(
        "new 210 297\nrect keep 10 10 50 30\ncall CToolShow\nanswer " + (folder / "导入").string() +
            "\nclick iP_bt(0)\nset iP_ty(0) *.psd|*.tif|*.png\nset "
            "iP_Ch(2) 1\nclick iP_bt(1)\ndump\n",
        folder.path());
    ASSERT_EQ(imported.status, 0) << (imported.lines.empty() ? json() : imported.lines.back());
    const auto said = imported.with("message");
    ASSERT_EQ(said.size(), 1u);
    const std::string report = said[0]["message"];
    EXPECT_THAT(report, testing::HasSubstr("cmyk-lzw.tif（无法读取图像“cmyk-lzw.tif”：图像太大）"));
    EXPECT_THAT(report, testing::HasSubstr("grey.psd”：内存不足"));
    ASSERT_EQ(imported.with("pages").size(), 1u);
    EXPECT_EQ(imported.with("pages")[0]["pages"][0]["shapes"].size(), 1u);

    // Publishing writes no page that PDF cannot hold.
    const Outcome wide = drive("new 6000 100\nrect a 0 0 10 10\npublish wide.pdf\n", folder.path());
    EXPECT_EQ(wide.status, 1);
    EXPECT_THAT(wide.lines.back()["error"].get<std::string>(), testing::HasSubstr("5080"));
    EXPECT_FALSE(std::filesystem::exists(folder / "wide.pdf"));
}

TEST(Drive, AFileThatOpensOnlyOnceRepairedSaysSoByName) {
    // A published page whose cross-reference table is cut away opens, repaired, with a word naming the
    // file; the whole file opens without one; 导入文件 of the cut one says so too.
    const test::ScratchFolder folder;
    ASSERT_EQ(drive("new 210 297\nrect a 10 10 50 30\npublish whole.pdf\n", folder.path()).status, 0);
    const std::string whole = readFile(folder / "whole.pdf");
    writeFile(folder / "无表.pdf", whole.substr(0, whole.rfind("startxref")));
    const struct {
        const char* file;
        size_t messages;
    } cases[] = {{"无表.pdf", 1}, {"whole.pdf", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome run = drive("new 210 297\nrect keep 10 10 50 30\nanswer " + (folder / c.file).string() +
                                      "\nmenu 文件/打开\ndump\n",
                                  folder.path());
        ASSERT_EQ(run.status, 0) << (run.lines.empty() ? json() : run.lines.back());
        const auto messages = run.with("message");
        ASSERT_EQ(messages.size(), c.messages);
        if (c.messages) {
            EXPECT_THAT(messages[0]["message"].get<std::string>(), testing::HasSubstr("“无表.pdf”已损坏"));
            EXPECT_THAT(messages[0]["message"].get<std::string>(), testing::HasSubstr("修复"));
        }
        ASSERT_EQ(run.with("pages").size(), 1u);
        EXPECT_EQ(run.with("pages")[0]["pages"][0]["shapes"].size(), 1u);  // the page opened
    }
    std::filesystem::create_directory(folder / "导入");
    std::filesystem::copy_file(folder / "无表.pdf", folder / "导入" / "无表.pdf");
    const Outcome imported =
        drive("new 210 297\nrect keep 10 10 50 30\ncall CToolShow\nanswer " + (folder / "导入").string() +
                  "\nclick iP_bt(0)\nset iP_ty(0) *.pdf\nset iP_Ch(2) 1\nclick iP_bt(1)\ndump\n",
              folder.path());
    ASSERT_EQ(imported.status, 0) << (imported.lines.empty() ? json() : imported.lines.back());
    const auto said = imported.with("message");
    ASSERT_FALSE(said.empty());
    EXPECT_THAT(said[0]["message"].get<std::string>(), testing::HasSubstr("“无表.pdf”已损坏"));
    const json pages = imported.with("pages").back()["pages"];
    ASSERT_EQ(pages.size(), 2u);  // the job's page as it was, and the imported one
    EXPECT_EQ(pages[0]["shapes"][0]["name"], "keep");
    EXPECT_EQ(pages[1]["shapes"].size(), 1u);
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

/// The texts of the lines that hold `key`, in order.
std::vector<std::string> said(const Outcome& run, const char* key) {
    std::vector<std::string> texts;
    for (const json& line : run.with(key))
        texts.push_back(line[key].is_string() ? line[key].get<std::string>() : line[key].dump());
    return texts;
}

TEST(Drive, ReachesKeysFocusHeadersTheClipboardAndTheDate) {
    const test::ScratchFolder folder;
    // The plate and note lists' own keys add, change and delete entries; the window's Delete, which
    // deletes the selected shapes, stays out of them.
    const Outcome lists = drive(R"(new 100 100
rect a 10 10 30 30
select a
call CToolShow
answer "700*600 40"
key Insert CTP_Ty
set CTP_Ty "700*600 40"
value Mark_T(4)
answer "720*600 45"
key Home CTP_Ty
value Mark_T(4)
rows CTP_Ty
answer no
key Delete CTP_Ty
answer yes
key Delete CTP_Ty
rows CTP_Ty
answer 对开正反
key Insert RegType(0)
set RegType(0) 对开正反
answer yes
key Delete RegType(0)
rows RegType(0)
dump
)",
                                folder.path());
    ASSERT_EQ(lists.status, 0) << lists.lines.back();
    EXPECT_EQ(said(lists, "value"), (std::vector<std::string>{"40", "45"}));
    EXPECT_EQ(said(lists, "rows"),
              (std::vector<std::string>{R"(["选择CTP板材","720*600 45"])", R"(["选择CTP板材"])", "[]"}));
    EXPECT_EQ(said(lists, "message"),
              (std::vector<std::string>{"你是否确定删除720*600 45", "你是否确定删除720*600 45",
                                        "你是否确定删除对开正反"}));
    ASSERT_EQ(lists.with("pages").size(), 1u);
    EXPECT_EQ(lists.with("pages")[0]["pages"][0]["shapes"].size(), 1u);

    // Leaving the glue-flap box, by Tab or by a click elsewhere, gives the glue-flap gripper its size.
    const Outcome notes = drive(R"(new 210 297
call CToolShow
click jcbutton2(0)
set SpNotes_Dag.Combo2 咬粘口
set SpNotes_Dag.Tx(2) 4
value SpNotes_Dag.Tx(5)
leave SpNotes_Dag.Tx(2)
value SpNotes_Dag.Tx(5)
set SpNotes_Dag.Tx(2) 6
key Tab SpNotes_Dag.Tx(2)
value SpNotes_Dag.Tx(5)
)",
                                folder.path());
    ASSERT_EQ(notes.status, 0) << notes.lines.back();
    EXPECT_EQ(said(notes, "value"), (std::vector<std::string>{"2", "4", "6"}));

    // A column header names the selected text after its column, and refuses with nothing selected.
    const Outcome header = drive(R"(new 210 297
text t 20 60 24 001
call CToolShow
click Command_F(26)
header NO_Dag.ListView1 0
select t
header NO_Dag.ListView1 0
dump
)",
                                 folder.path());
    ASSERT_EQ(header.status, 0) << header.lines.back();
    EXPECT_EQ(said(header, "message"), std::vector<std::string>{"没有选择物件，请选择物件"});
    const json named = header.with("pages")[0]["pages"][0]["shapes"][0]["name"];
    EXPECT_TRUE(named.get<std::string>().starts_with("@")) << named;

    // Text pasted into the die's length with the mouse presses no key, so nothing is derived from it
    // until a style is chosen, which takes its presets from it.
    const Outcome die = drive(R"(new 210 297
call CToolShow
call PchShow
value Bx_Form.Bx(3)
set Bx_Form.Bx(0) ""
clipboard 200.01
paste Bx_Form.Bx(0)
value Bx_Form.Bx(0)
value Bx_Form.Bx(3)
click Bx_Form.Box_S(1)
value Bx_Form.Bx(3)
)",
                              folder.path());
    ASSERT_EQ(die.status, 0) << die.lines.back();
    const auto sizes = said(die, "value");
    ASSERT_EQ(sizes.size(), 4u);
    EXPECT_EQ(sizes[1], "200.01");
    EXPECT_EQ(sizes[2], sizes[0]);
    EXPECT_EQ(sizes[3], "25");

    // Dated labels carry the day the run was told, and the host's copy pastes back where it is told.
    const Outcome dated = drive(R"(date 2027-03-04
new 100 100
rect a 10 10 30 30
select a
copy
answer 80,80
call Bld 20
dump
select a
call CToolShow
set Add_La(1) 1
click DoMarkCrop(0)
dump
)",
                                folder.path());
    ASSERT_EQ(dated.status, 0) << dated.lines.back();
    ASSERT_EQ(dated.with("pages").size(), 2u);
    EXPECT_NE(dated.with("pages")[0].dump().find("[65,65,30,30]"), std::string::npos);
    const std::string texts = dated.with("pages")[1].dump();
    EXPECT_NE(texts.find("03-04-2027"), std::string::npos) << texts;
    const Outcome unknown = drive("new 10 10\nkey F13\n", folder.path());
    EXPECT_EQ(unknown.status, 1);
}

TEST(Drive, EachDocumentKeepsItsRangeAndZoomAndThePaletteFollowsThePageArea) {
    const test::ScratchFolder folder;
    std::string script = "new 210 297 16\n";
    for (int page = 1; page <= 16; ++page)
        script += "page " + std::to_string(page) + "\nrect p" + std::to_string(page) + " 20 20 170 257\n";
    script += R"(page 1
call CToolShow
where CD_Form
resize 700 500
where CD_Form
resize 1200 820
where CD_Form
set Comb_Sp(0) 骑马订底面拼2P
zoom 50
new 100 100 1
rect card 10 10 80 80
zoom 200
wait 700
value Sp_pg(1)
value zoom
tab 1
wait 700
value Sp_pg(1)
value zoom
tab 2
wait 700
value Sp_pg(1)
value zoom
)";
    const Outcome run = drive(script, folder.path());
    ASSERT_EQ(run.status, 0) << run.lines.back();
    EXPECT_EQ(said(run, "value"), (std::vector<std::string>{"1", "200%", "16", "50%", "1", "200%"}));
    // Pushed in by the small window, the palette goes back against the page area's right edge.
    const auto places = run.with("where");
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[2]["where"], places[0]["where"]);
    EXPECT_LT(places[1]["where"][0].get<int>(), places[0]["where"][0].get<int>());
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
    const std::string storedBleed = "setting Bleed \"1e9 0.2 True False True False 0.3 10 0.3\"\n" + job;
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
        // The bleed dialog keeps a bleed it cannot save open on its box; one stored is refused by the bleed.
        {job,
         "click Command_F(18)\nset BedDag.Off_T(0) 1e9\nclick BedDag.XPButton1(0)\nclick BedDag.XPButton1(1)",
         "四边出血"},
        {storedBleed, "select a\nclick Command_F(13)", "四边出血"},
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
        {job, "select a\nanswer 1e308\ncall CreateGuide", "出血大小"},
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

// The most one command makes counts every shape it would make, counted before the first is made: crop
// lines round marks that earlier presses made, numbered cards and imposed copies with their groups,
// copies of a die of many pieces, and copies of a placed PDF page of a thousand shapes, which are
// counted without reading the page into shapes. Each runs within 2 GB of memory, which the die's copies
// would need three times over.
TEST(Drive, ShapesACommandWouldMakeAreCountedBeforeAnyIsMade) {
    const test::ScratchFolder folder;
    // A strip of 15,000 thin rectangles on both edges of the artwork: eight crop lines each.
    const std::string strip = "new 420 5000\ngrid g 1 15000 10 10 5 0.2 5 0.3\ncall CToolShow\n";
    const std::string die = "new 210 297\ncall CToolShow\ncall PchShow\nset Bx_Form.CheckSpell(1) 1\n";
    const std::string page =
        "new 100 100\ngrid c 40 25 0 0 2 3 2.5 4\npublish cards.pdf\nopen cards.pdf\ncall CToolShow\nselect "
        "*\n";
    const std::string cards =
        "new 90 54 2\npage 1\nrect c1 0 0 90 54\npage 2\nrect c2 0 0 90 54\ncall CToolShow\nset aSp_N(0) 10\n"
        "set aSp_N(1) 10\nclick aSp_Bt(8)\n";
    const std::string numbered =
        "new 210 297\ntext t 20 60 24 001\nrect r1 10 10 5 5\nrect r2 20 10 5 5\nrect r3 30 10 5 5\ncall "
        "CToolShow\nclick Command_F(26)\nselect t r1 r2 r3\n";
    const struct {
        const std::string& document;
        const char* press;
        const char* message;
    } cases[] = {
        {strip, "click DoMarkCrop(0)", "角线太多：一次最多生成 100000 个对象"},
        // 30,000 numbered copies of a card of four shapes grouped, within the numbers a run may make.
        {numbered, "set NO_Dag.clw(3) 30000\nclick NO_Dag.Button_SpeS(0)",
         "“结束编号”太大：一次最多生成 100000 个对象"},
        // 60,000 copies of a card and their groups, within the copies a job may ask for.
        {cards, "set pListV 1\nset aSp_N(4) 60000\nclick aSp_Bt(1)\nclick aSp_Bt(0)",
         "“拼数”太大：一次最多生成 100000 个对象"},
        // 99,996 copies of the 13 pieces and their group.
        {die, "set Bx_Form.SP(0) 24999\nset Bx_Form.SP(2) 4\nclick Bx_Form.tb_Box",
         "“左右、上下”太大：一次最多生成 100000 个对象"},
        {die, "set Bx_Form.SP(0) 7143\nset Bx_Form.SP(2) 1\nclick Bx_Form.tb_Box",
         "“左右、上下”太大：一次最多生成 100000 个对象"},
        // 109 copies of the page and the 1,000 shapes it holds.
        {page, "set SP_LN 11\nset SP_TN 10\nclick Button_SpeS", "“左右”太大：一次最多生成 100000 个对象"},
        {page, "set SP_LN 10\nset SP_TN 11\nclick Button_SpeS", "“上下”太大：一次最多生成 100000 个对象"},
        {page, "set XPFrame1(21).Text_C(1) 100\nclick Button_Copy",
         "“复制份数”太大：一次最多生成 100000 个对象"},
    };
    for (const auto& c : cases) {
        const Outcome run = drive(c.document + "dump\n" + c.press + "\ndump\nrect after 1 1 1 1\n",
                                  folder.path(), rlim_t{2} << 30);
        ASSERT_EQ(run.status, 0) << c.press << "\n" << run.lines.back();
        EXPECT_EQ(run.lines.back().value("done", ""), "rect after 1 1 1 1")
            << c.press << ": the program goes on";
        const auto dumps = run.with("pages");
        ASSERT_EQ(dumps.size(), 2u) << c.press;
        EXPECT_EQ(dumps[0], dumps[1]) << c.press << ": nothing may be made";
        const auto said = run.with("message");
        ASSERT_EQ(said.size(), 1u) << c.press;
        EXPECT_EQ(said[0]["message"], c.message) << c.press;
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

TEST(Drive, ClosingATabWhoseCanvasKeptPagesLeavesTheOtherDocumentsOpen) {
    const test::ScratchFolder folder;
    // Text, so that MuPDF keeps glyphs too, which dropping a document lets go of.
    const std::string font = "<</Font <</H <</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>>>>>";
    writeFile(folder / "one.pdf",
              test::pdfOf("0 0 1 0 k 10 10 50 50 re f BT /H 24 Tf 20 60 Td (One) Tj ET", font));
    writeFile(folder / "two.pdf",
              test::pdfOf("1 0 0 0 k 20 20 50 50 re f BT /H 24 Tf 20 60 Td (Two) Tj ET", font));
    // Each tab's canvas keeps its imported page on a thread of its own, which ends with the tab or the
    // program.
    const Outcome run = drive(R"(paint on
open one.pdf
open two.pdf
answer 否
menu 文件/关闭
rect a 10 10 20 10
dump
)",
                              folder.path());
    ASSERT_EQ(run.status, 0) << run.lines.back();
    const auto dumps = run.with("pages");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["pages"][0]["shapes"].size(), 2u) << "the first document, with its new shape";
}

}  // namespace
}  // namespace ovelin
