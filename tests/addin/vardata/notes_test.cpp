/*
 * Checks two texts the add-in puts on a page: a proof label worked out from the folder a document
 * is saved in, and an imposition note put together from options. The text builders are tested with
 * plain arguments, so a wording failure shows apart from a placement failure. Two host tests then
 * write the shapes into a new document, compare bounding boxes in millimetres and undo the step.
 * Proof dates are passed in as text, which keeps results independent of the day of the run.
 */
#include "addin/vardata/notes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "host/host.h"
#include "platform/prompts.h"
#include "support/recording_prompter.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

struct ProofCase {
    const char* path;
    const char* file;
    ProofForm form;
    const char* text;
};

TEST(ProofLabel, FollowsTheFolderConvention) {
    // The folder form takes the folder right after the key: 禾\顾客甲 gives 顾客甲, and 顾客丁 shows that no
    // closing backslash is needed. In the firm form the separators inside the order number drop
    // out, so SO\1 becomes SO1.
    const ProofCase cases[] = {
        {"D:\\银岭坊\\原文件\\SO8812\\", "盒A.cdr", ProofForm::Firm,
         "客户订单号：SO8812\r\n客户名称：银岭坊(市场部-设计组) \r\n产品名称：盒A彩盒\r\n印刷厂： "
         "远泽印刷\r\n"
         "日期：07-05-2021"},
        // The order number stops at the next "原文件"; a name holding 彩盒 gets no second one; .CDR goes.
        {"D:\\银岭坊\\原文件\\SO\\1\\原文件\\x\\", "盒A彩盒.CDR", ProofForm::Firm,
         "客户订单号：SO1\r\n客户名称：银岭坊(市场部-设计组) \r\n产品名称：盒A彩盒\r\n印刷厂： 远泽印刷\r\n"
         "日期：07-05-2021"},
        {"D:\\工作\\禾\\顾客甲\\", "杯套.cdr", ProofForm::Folder, "顾客甲：杯套     远泽印刷     07-05-2021"},
        // Our own documents lose their extension as .cdr files do.
        {"D:\\银岭坊\\原文件\\SO8812\\", "盒A.ovl", ProofForm::Firm,
         "客户订单号：SO8812\r\n客户名称：银岭坊(市场部-设计组) \r\n产品名称：盒A彩盒\r\n印刷厂： "
         "远泽印刷\r\n"
         "日期：07-05-2021"},
        // The folder form keeps an upper-case extension; 禾 is looked for before 林生.
        {"D:\\林生\\乙\\禾\\顾客丙\\子\\", "杯套.CDR", ProofForm::Folder,
         "顾客丙：杯套.CDR     远泽印刷     07-05-2021"},
        {"D:\\林生\\顾客丁", "a.cdr", ProofForm::Folder, "顾客丁：a     远泽印刷     07-05-2021"},
        // No convention: the firm without its originals folder, even with another key; no key; unsaved;
        // a key with no folder after it.
        {"D:\\银岭坊\\禾\\甲\\", "a.cdr", ProofForm::None, ""},
        {"D:\\工作\\甲\\", "a.cdr", ProofForm::None, ""},
        {"", "", ProofForm::None, ""},
        {"D:\\工作\\禾", "a.cdr", ProofForm::None, ""},
        {"D:\\工作\\禾\\", "a.cdr", ProofForm::None, ""},
    };
    for (const ProofCase& c : cases) {
        const ProofLabel label = proofLabelFor(c.path, c.file, "07-05-2021");
        EXPECT_EQ(label.form, c.form) << c.path;
        EXPECT_EQ(label.text, c.text) << c.path;
    }
}

TEST(ProofLabel, DateIsMonthDayYear) {
    // Arguments run year, month, day while the text puts the month first; 7 and 5 are padded to
    // two digits.
    EXPECT_EQ(proofDate(2021, 7, 5), "07-05-2021");
    EXPECT_EQ(proofDate(2030, 12, 31), "12-31-2030");
}

TEST(ImpositionNote, DefaultsWithASelection) {
    ImpositionOptions options;
    options.sizeOn = true;
    const std::string size = impositionSize(true, 210.0, 297.5);
    // The three spaces at the end belong to the size and part it from the piece that follows in
    // the die line.
    EXPECT_EQ(size, "210x297.5mm   ");
    EXPECT_EQ(impositionDieLine(options, size),
              "拼版：210x297.5mm   旧刀模   返刀5mm    3层 上插下扣+保险扣(扣底2CM/插口2CM/粘口2CM)");
    EXPECT_EQ(impositionMarginLine(options), "注:纸边到成品线2CM,咬粘口,拉归边到成品线0.6CM");
}

TEST(ImpositionNote, SizeRoundsToOneDecimalHalvesToEven) {
    // 0.25 and 0.75 are exact in binary, so they are true ties and go to 0.2 and 0.8. 99.96 rounds
    // to 100.0 and loses its zero decimal.
    const struct {
        double width, height;
        const char* text;
    } cases[] = {
        {297.0, 210.04, "297x210mm   "}, {0.25, 0.75, "0.2x0.8mm   "}, {99.96, 12.345, "100x12.3mm   "}};
    for (const auto& c : cases) EXPECT_EQ(impositionSize(true, c.width, c.height), c.text);
    EXPECT_EQ(impositionSize(false, 210, 297), "");
}

TEST(ImpositionNote, PiecesFollowTheOptions) {
    ImpositionOptions options;
    options.sizeOn = true;
    options.sheetOn = true;
    options.oldDie = false;
    options.gapOn = false;
    options.lockOn = false;
    options.handleOn = true;
    options.layers = "5";
    options.bottomOn = false;
    options.glue = "3.5";
    options.boxStyle = "双插";
    // The empty size adds nothing even with sizeOn set. Switching off gap, lock and bottom removes
    // their pieces, and glue 3.5 changes the caption 粘口 to 打针位.
    EXPECT_EQ(impositionDieLine(options, ""),
              "拼版：开纸尺寸：   新刀模   5层 双插+穿胶提手(插口2CM/打针位3.5CM)");

    // A glue flap of 3 or a text that starts with no number keeps the caption; no flap, no ")".
    const struct {
        const char* glue;
        bool on;
        const char* tail;
    } glues[] = {{"3", true, "(扣底2CM/插口2CM/粘口3CM)"},
                 {"x9", true, "(扣底2CM/插口2CM/粘口x9CM)"},
                 {"4cm", true, "(扣底2CM/插口2CM/打针位4cmCM)"},
                 {"9", false, "(扣底2CM/插口2CM/"}};
    for (const auto& g : glues) {
        // Fresh options per case keep the pieces switched off above out of the expected tail. The
        // caption depends on the leading number, so 4cm counts as 4, yet the text is printed as
        // typed with CM after it.
        ImpositionOptions o;
        o.glue = g.glue;
        o.glueOn = g.on;
        EXPECT_TRUE(impositionDieLine(o, "").ends_with(g.tail)) << impositionDieLine(o, "");
    }
}

TEST(ImpositionNote, JobNameDropsTheExtensions) {
    // Extensions are removed repeatedly and in either case, unlike the folder form of the proof
    // label, which keeps an upper-case .CDR.
    EXPECT_EQ(impositionJobName("盒.cdr.CDR"), "盒");
    EXPECT_EQ(impositionJobName("盒.ovl"), "盒");
    EXPECT_EQ(impositionJobName("盒.pdf"), "盒.pdf");
}

TEST(ImpositionNote, StandsCentredAboveThePageAsOneStep) {
    HostApplication application;
    HostDocument document = application.CreateDocument(210, 297);
    HostShape art = document.ActiveLayer().CreateRectangle2(10, 20, 150, 100);
    document.SelectShapes(std::vector<HostShape>{art});
    ImpositionOptions options;
    options.sizeOn = true;

    const std::vector<HostShape> note = writeImpositionNote(document, options);
    ASSERT_EQ(note.size(), 3u);
    EXPECT_EQ(document.UndoName(), "拼版标注");
    EXPECT_THAT(note[1].Text().FullRange().Text(), testing::StartsWith("拼版：150x100mm   旧刀模"));
    const Box name = note[0].GetBoundingBox(), die = note[1].GetBoundingBox(),
              margins = note[2].GetBoundingBox();
    // Name over die over margins, 10 mm apart, the whole block 10 mm above the page, centred on it.
    EXPECT_NEAR(name.y - (die.y + die.height), 10, 0.01);
    // y grows upwards and a box's y is its lower edge, so a gap is the upper box's y less the top
    // of the lower one.
    EXPECT_NEAR(die.y - (margins.y + margins.height), 10, 0.01);
    EXPECT_NEAR(margins.y, 297 + 10, 0.01);
    EXPECT_NEAR(die.x + die.width / 2, 105, 0.01);
    EXPECT_LE(name.width, 210);
    for (int i : {1, 2}) {
        const HostColor red = note[i].Fill().UniformColor();
        EXPECT_EQ(std::vector<double>({red.CMYKCyan(), red.CMYKMagenta(), red.CMYKYellow(), red.CMYKBlack()}),
                  std::vector<double>({0, 100, 100, 0}));
    }

    // One Undo must take back the three texts together, leaving the rectangle.
    document.Undo();
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 1);
}

TEST(ProofLabel, FramesThePageAndStandsAboveTheArtwork) {
    test::RecordingPrompter messages;
    test::ScratchFolder scratch;
    const struct {
        const char* folder;
        bool done;
        bool art;
        const char* message;
    } cases[] = {
        {"工作/禾/顾客甲", true, true, ""},
        {"银岭坊/原文件/SO8812", true, true, ""},
        {"工作/甲", false, true, "请先保存文件在正确的文件夹内！"},
        {"工作/禾", false, true, "请先保存文件在正确的文件夹内！"},
        {"工作/林生/乙", false, false, "没有选择物件，请选择物件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        messages.said.clear();
        HostApplication application;
        HostDocument document = application.CreateDocument(210, 297);
        if (c.art) document.ActiveLayer().CreateRectangle2(30, 40, 100, 50);
        std::filesystem::create_directories(scratch / c.folder);
        // Saving comes before the label is written, as the label's form and customer are read from
        // the document's path.
        document.SaveAs((scratch / c.folder / "杯套.ovl").string());

        EXPECT_EQ(writeProofLabel(document, "07-05-2021"), c.done);
        EXPECT_EQ(messages.said, c.done ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        if (!c.done) {
            // A refusal leaves the page as it was and adds no undo step of the label's name.
            EXPECT_EQ(document.ActivePage().Shapes().Count(), c.art ? 1 : 0);
            EXPECT_NE(document.UndoName(), "打样标注");
            continue;
        }
        EXPECT_EQ(document.UndoName(), "打样标注");
        // The page shrinks to the 100 by 50 artwork plus 20 mm each way: 120 by 70.
        EXPECT_NEAR(document.ActivePage().Width(), 120, 0.01);
        EXPECT_NEAR(document.ActivePage().Height(), 70, 0.01);
        HostShapes shapes = document.ActivePage().Shapes();
        ASSERT_EQ(shapes.Count(), 2);
        // Item 1 is the frontmost shape, so the label, made after the artwork, comes first.
        HostShape art = shapes.Item(2), label = shapes.Item(1);
        const Box r = art.GetBoundingBox(), l = label.GetBoundingBox();
        // The firm form lines up its top right corner with the artwork's; the folder form starts 3
        // mm in from the left edge and 2 mm above the top.
        if (std::string(c.folder).starts_with("银岭坊")) {
            EXPECT_NEAR(l.x + l.width, r.x + r.width, 0.01);
            EXPECT_NEAR(l.y + l.height, r.y + r.height, 0.01);
        } else {
            EXPECT_THAT(label.Text().FullRange().Text(), testing::StartsWith("顾客甲：杯套     远泽印刷"));
            EXPECT_NEAR(l.x, r.x + 3, 0.01);
            EXPECT_NEAR(l.y, r.y + r.height + 2, 0.01);
        }
        document.Undo();
        EXPECT_EQ(document.ActivePage().Shapes().Count(), 1);
        // The page resize belongs to the same undo step, so the width returns too.
        EXPECT_NEAR(document.ActivePage().Width(), 210, 0.01);
    }
}

}  // namespace
}  // namespace ovelin
