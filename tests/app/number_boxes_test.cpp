// Numbers typed into the tools' boxes, through the real controls as the driver presses them: a number
// that would give a wrong result is refused before anything changes, with one message that names the
// box, and the program goes on.

#include <gtest/gtest.h>
#include <QProcess>
#include <nlohmann/json.hpp>

#include "support/scratch_folder.h"

namespace ovelin {
namespace {
using nlohmann::json;

struct Pressed {
    int status = -1;
    std::vector<json> lines;
};

Pressed drive(const std::string& script, const std::filesystem::path& folder) {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(OVELIN_DRIVE, {"-"});
    process.write(script.data(), qint64(script.size()));
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    Pressed run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, {}};
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty()) run.lines.push_back(json::parse(line.toStdString()));
    return run;
}

/// The documents the presses start from, each with the palette shown.
const std::string kJob =
    "new 210 297 3\nrect a 10 10 50 30\nrect c 10 100 60 60\ncurves c\ntext t 20 60 24 页码1\n"
    "rect b 150 20 40 30 rgb:200,30,40\nbitmap b\ncall CToolShow\n";
const std::string kThreePages =
    "new 210 297 3\nrect a 10 10 50 30\npage 2\nrect b 10 10 50 30\npage 3\nrect c 10 10 50 30\npage 1\ncall "
    "CToolShow\n";
const std::string kDie = "new 210 297\ncall CToolShow\ncall PchShow\n";
const std::string kSerials =
    "new 210 297\ntext t 20 60 24 001\ncall CToolShow\nclick Command_F(26)\nselect t\n";
/// A booklet of 16 pages, its crop marks' line width, the marks' fourth setting, none.
std::string thinMarkedBook() {
    std::string book = "setting Mark_T \"3 3 0 0\"\nnew 148 210 16\n";
    for (int page = 1; page <= 16; ++page)
        book += "page " + std::to_string(page) + "\nrect p" + std::to_string(page) + " 10 10 128 190\n";
    return book + "page 1\ncall CToolShow\nset Comb_Sp(0) 骑马订底面拼2P\n";
}
/// The colours to find and to put in their place, for the border of 替换颜色.
const std::string kReplace =
    "answer CMYK,USER,0,0,0,100,0\nclick cmFind\nanswer CMYK,USER,0,100,0,0,0\nclick cmReplace\nselect a\n";

TEST(NumberBoxes, AWrongNumberIsRefusedNamingItsBoxAndNothingChanges) {
    const test::ScratchFolder folder;
    const struct {
        std::string document;
        std::string press;
        const char* message;  // how the one message begins
    } cases[] = {
        // The gap of 分布对齐, either way: a shape a thousand kilometres off, or a size that loses its
        // digits.
        {kJob, "select a b\nset Check_AL 0\nset ag_n 1e9\nclick jcbutton5(1)", "“间距”太大"},
        {kJob, "select a b\nset Check_AL 0\nset ag_n 1e16\nclick jcbutton_LL(2)", "“间距”太大"},
        {kJob, "select a b\nset Check_AL 0\nset ag_n -1e9\nclick jcbutton6(1)", "“间距”太小"},
        // The die's copies neither overlap nor stand off the sheet.
        {kDie, "set Bx_Form.CheckSpell(1) 1\nset Bx_Form.SP(1) 1e9\nclick Bx_Form.tb_Box", "“左右开位”太大"},
        {kDie, "set Bx_Form.CheckSpell(1) 1\nset Bx_Form.SP(3) -300\nclick Bx_Form.tb_Box", "“上下开位”太小"},
        // Each of the die's boxes answers for itself.
        {kDie, "set Bx_Form.Rp_Bx(0) 1\nset Bx_Form.Bx(6) 6000\nclick Bx_Form.tb_Box", "“锁扣 H”太大"},
        {kDie, "set Bx_Form.Rp_Bx(0) 1\nset Bx_Form.Bx(7) 6000\nclick Bx_Form.tb_Box", "“锁扣 W”太大"},
        {kDie, "set Bx_Form.Rp_Bx(0) 1\nset Bx_Form.Bx(7) 5000\nclick Bx_Form.tb_Box", "“锁扣 W”太大"},
        {kDie, "set Bx_Form.Box_S(1) 1\nset Bx_Form.Bx(9) 5000\nclick Bx_Form.tb_Box", "“扣底 W”太大"},
        {kDie, "set Bx_Form.Box_S(1) 1\nset Bx_Form.Bx(9) 6000\nclick Bx_Form.tb_Box", "“扣底 W”太大"},
        {kDie, "set Bx_Form.Bx(0) 1e-320\nclick Bx_Form.tb_Box", "“长”太小"},
        // The wave's height, and the count of 增强路径分布 before the path becomes a curve.
        {kJob, "select c\nset a_Off(12) 1e9\nclick Off_Bt(34)", "“Y”太大"},
        {kJob, "select a\nset FP_Ty(0) 指定数量\nset a_Off(5) 50000\nclick Off_Bt(17)", "“数量”太大"},
        {kJob, "select a\nset a_Off(5) 1e9\nclick Off_Bt(16)", "“间距”太大"},
        // Four objects in 30,000 sets pass what one command makes, though the count alone fits.
        {kJob, "select a b t c\nset FP_Ty(0) 指定数量\nset a_Off(5) 30000\nanswer 10,130\nclick Off_Bt(17)",
         "“数量”太大：一次最多"},
        // Marks that would cut into the art, or be lines of no width.
        {kJob, "select a\nset Mark_T(1) -1\nclick DoMarkCrop(0)", "“线长”太小"},
        {kJob, "select a\nset Mark_T(3) 0\nclick DoMarkCrop(0)", "“线粗”太小"},
        // Imposing with marks checks them before the first copy or sheet is made.
        {kJob,
         "select a\nset SP_LN 2\nset SP_TN 1\nset QuickImposePanel.CheckSpell 1\nset Mark_T(3) 0\nclick "
         "Button_SpeS",
         "“线粗”太小"},
        {kThreePages, "set aSp_N(0) 2\nset aSp_N(1) 1\nset aSp_Ch(2) 1\nset Mark_T(1) -1\nclick aSp_Bt(0)",
         "“线长”太小"},
        // The bleed dialog keeps what it cannot save open on the box; a stored bleed of less is refused.
        {kJob,
         "click Command_F(18)\nset BedDag.Off_T(0) -1\nclick BedDag.XPButton1(0)\nclick BedDag.XPButton1(1)",
         "“四边出血”太小"},
        {kJob,
         "click Command_F(18)\nset BedDag.Off_T(0) abc\nclick BedDag.XPButton1(0)\nclick BedDag.XPButton1(1)",
         "“四边出血”不是数字"},
        {"setting Bleed \"-1 0.2 True False True False 0.3 10 0.3\"\n" + kJob,
         "select a\nclick Command_F(13)", "“四边出血”太小"},
        // A frame or guides inside the object.
        {kJob, "select a\nanswer -1\ncall CreateBend", "“出血大小”太小"},
        {kJob, "select a\nanswer -1\ncall CreateGuide", "“出血大小”太小"},
        // A hairline limit that finds nothing.
        {kJob, "set Fd_T(1) abc\nclick tb_Pfd(0)", "“细线边框”不是数字"},
        {kJob, "set Fd_T(1) -1\nclick tb_Pfd(0)", "“细线边框”太小"},
        // Outlines of no width.
        {kJob, kReplace + "set Check_Rbr 1\nset Text_Rbo abc\nclick Button_ChageCol", "“加边框”不是数字"},
        {kJob, kReplace + "set Check_Rbr 1\nset Text_Rbo -1\nclick Button_ChageCol", "“加边框”太小"},
        {kJob,
         "click Bt_Fc(0)\nselect a\nset clList \"C:0 M:0 Y:0 K:100\"\nset C_Ovp(0) 1\nset Text_Csp(1) "
         "0\nclick "
         "Command_sp(1)",
         "“轮廓”太小"},
        {kJob, "set Text_BC 1e-320\nclick Button_Chb", "“改为”太小"},
        {thinMarkedBook(), "click bt_Sps(4)", "“线宽”太小"},
        // A width 更改轮廓 cannot use is said, not left out while the colour goes on.
        {kJob, "select a\nset Check_Chab 1\nset Text_Rpb 1e9\nclick Bt_Fb(0)", "“更改轮廓”太大"},
        {kJob, "select a\nset Check_Chab 1\nset Text_Rpb -1\nclick Bt_Fb(0)", "“更改轮廓”太小"},
        {kJob, "select a\nset Check_Chab 1\nset Text_Rpb abc\nclick Bt_Fb(3)", "“更改轮廓”不是数字"},
        // A size that is no number changes nothing, and says which.
        {kJob,
         "select a\nset SameSizePanel.Text1(2) abc\nset SameSizePanel.Text1(3) 10\nclick "
         "SameSizePanel.Bt_Csz(0)",
         "“宽度”不是数字"},
        // A size above 0 that no shape can be is refused, not made a shape of no width.
        {kJob,
         "select a\nset SameSizePanel.Text1(2) 1e-320\nset SameSizePanel.Text1(3) 10\nclick "
         "SameSizePanel.Bt_Csz(0)",
         "“宽度”太小"},
        {kJob,
         "select a\nset SameSizePanel.Text1(2) 10\nset SameSizePanel.Text1(3) 0.0001\nclick "
         "SameSizePanel.Bt_Csz(2)",
         "“高度”太小"},
        // A resolution past any number converts nothing, and no success is claimed.
        {kJob, "set Text_Cbmpdpi 1e400\nclick Command_BmpCovn(0)", "“分辨率”太大"},
        {kJob, "set Check_Yl 1\nset Text_Cbmpdpi 99999999999999999999\nclick Command_BmpCovn(0)",
         "“分辨率”太大"},
        // The page numbers' fixed places, from the page's corners.
        {kJob, "select t\nset Check_Cp(4) 1\nset Check_Cp(6) 1\nset Text_C(5) 1e9\nclick Button_QPN(0)",
         "“左边”太大"},
        {kJob, "select t\nset Check_Cp(4) 1\nset Check_Cp(6) 1\nset Text_C(8) -1e400\nclick Button_QPN(0)",
         "“右下”太小"},
        // 快速复制 that would copy onto no page says so rather than that it is done.
        {kThreePages, "select a\nset Text_C(1) 1e-320\nclick Button_Copy", "“复制份数”太小"},
        {kThreePages, "select a\nset Check_Cp(2) 1\nset Text_C(0) 1e400\nclick Button_Copy",
         "间隔页数不能大于总页数"},
        // A start that the numbers would run past the largest from, wrapping round to negative ones.
        {kSerials + "click NO_Dag.jcbutton1\n",
         "set NO_Dag.clw(1) 99999999999999999999\nclick NO_Dag.Button_SpeS(0)", "“开始流水码”太大"},
        // Page numbers past fifteen digits would be one number on every page, or "Infinity".
        {kJob, "select t\nset Text_C(3) 1e400\nclick Button_QPN(0)", "“页码”太大"},
        // The numbered cards' marks are checked once, before any copy is made.
        {kSerials, "set NO_Dag.CheckSpell 1\nset NO_Dag.Mark_T(3) 1e9\nclick NO_Dag.Button_SpeS(0)",
         "“线粗”太大"},
    };
    for (const auto& c : cases) {
        const Pressed run = drive(c.document + "dump\n" + c.press + "\ndump\n", folder.path());
        // The script ran to its end: the program is alive.
        ASSERT_EQ(run.status, 0) << c.press << "\n" << run.lines.back();
        std::vector<json> dumps;
        std::vector<std::string> said;
        for (const json& line : run.lines) {
            if (line.contains("pages")) dumps.push_back(line);
            if (!dumps.empty() && line.contains("message")) said.push_back(line["message"]);
        }
        ASSERT_EQ(dumps.size(), 2u) << c.press;
        EXPECT_EQ(dumps[0], dumps[1]) << c.press << ": nothing may change";
        ASSERT_EQ(said.size(), 1u) << c.press;
        EXPECT_EQ(said[0].rfind(c.message, 0), 0u) << c.press << ": " << said[0];
    }
}

TEST(NumberBoxes, ANumberWithinItsBoundsIsTakenAsTyped) {
    const test::ScratchFolder folder;
    // Blanks round the gap are no part of it; the shape goes 7 mm to the right of the reference.
    const Pressed run = drive(
        kJob + "select a b\nset Check_AL 0\nset ag_n \"  7  \"\nclick jcbutton5(1)\ndump\n", folder.path());
    ASSERT_EQ(run.status, 0) << run.lines.back();
    std::vector<json> boxes;
    for (const json& line : run.lines)
        if (line.contains("pages"))
            for (const json& shape : line["pages"][0]["shapes"])
                if (shape["name"] == "a" || shape["name"] == "b") boxes.push_back(shape["box"]);
    ASSERT_EQ(boxes.size(), 2u);
    const json& left = boxes[0][0] < boxes[1][0] ? boxes[0] : boxes[1];
    const json& right = boxes[0][0] < boxes[1][0] ? boxes[1] : boxes[0];
    EXPECT_DOUBLE_EQ(right[0].get<double>() - (left[0].get<double>() + left[2].get<double>()), 7);
}

TEST(NumberBoxes, ALongTextInTheImpositionNoteStaysWithinAPage) {
    const test::ScratchFolder folder;
    const std::string script =
        "new 210 297\nrect a 10 10 50 30\ncall CToolShow\nselect a\nclick jcbutton2(0)\n"
        "set SpNotes_Dag.Tx(6) " +
        std::string(10000, '8') + "\nclick SpNotes_Dag.jcbutton1(1)\ndump\n";
    const Pressed run = drive(script, folder.path());
    ASSERT_EQ(run.status, 0) << run.lines.back();
    json shapes;
    for (const json& line : run.lines)
        if (line.contains("pages")) shapes = line["pages"][0]["shapes"];
    ASSERT_EQ(shapes.size(), 4u);  // the three lines of the note and the rectangle
    for (const json& shape : shapes) EXPECT_LE(shape["box"][2].get<double>(), 5080) << shape["text"];
}

}  // namespace
}  // namespace ovelin
