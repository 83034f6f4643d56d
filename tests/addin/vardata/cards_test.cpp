// A card run as the operator makes it: a workbook of Chinese names with a picture column, the template
// named from the dialog, several sheets with crop marks, and the published file read back.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "addin/shared/walk.h"
#include "addin/vardata/no_dag_dialog.h"
#include "host/host.h"
#include "platform/controls/user.h"
#include "platform/prompts.h"
#include "platform/settings.h"
#include "support/recording_prompter.h"
#include "support/scratch_folder.h"
#include "workbook.h"

namespace ovelin {
namespace {

TEST(Cards, EveryCellOfThePublishedSheetsHoldsItsRecord) {
    test::ScratchFolder folder;
    setSettingsRoot(folder.path());
    test::RecordingPrompter quiet;
    const char* names[] = {"张三", "李四", "王五", "赵六", "钱七"};
    test::WorkbookRows rows = {{std::string("姓名"), std::string("图片")}};
    for (int i = 0; i < 5; ++i) {
        const std::string file = "p" + std::to_string(i) + ".jpg";
        QImage image(6, 6, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 60, 255, 255));
        image.save(QString::fromStdString((folder / file).string()), "JPG");
        rows.push_back({std::string(names[i]), file});
    }
    test::writeWorkbook(folder / "名单.xls", rows);

    HostApplication application;
    HostDocument document = application.CreateDocument(210, 297);
    HostLayer layer = document.ActiveLayer();
    layer.CreateRectangle2(20, 150, 60, 40);
    HostShape serial = layer.CreateArtisticText(25, 180, "00", 10);
    HostShape name = layer.CreateArtisticText(25, 160, "姓名", 10);
    HostShape picture = layer.ImportFile((folder / "p0.jpg").string()).Item(1);
    picture.SetSize(15, 15);
    picture.SetPosition(60, 170);

    NO_Dag dialog;
    quiet.files = {(folder / "名单.xls").string()};
    clickAsUser(findControl("Button_SpeS(2)", &dialog));
    serial.Select();
    clickAsUser(findControl("jcbutton1", &dialog));
    name.Select();
    dialog.ListView1_ColumnClick(0);
    picture.Select();
    dialog.ListView1_ColumnClick(1);
    // Five records, numbered to two places.
    setAsUser(findControl("clw(3)", &dialog), "05");
    setAsUser(findControl("SP_LN", &dialog), "2");
    setAsUser(findControl("SP_TN", &dialog), "1");
    setAsUser(findControl("CheckSpell", &dialog), "1");
    document.ClearSelection();
    clickAsUser(findControl("Button_SpeS(0)", &dialog));
    ASSERT_EQ(document.Pages().Count(), 3);

    const auto pdf = (folder / "cards.pdf").string();
    document.PublishToPdf(pdf);
    document.Close();

    HostDocument published = application.OpenDocument(pdf);
    ASSERT_EQ(published.Pages().Count(), 3);
    // The cells from the left: 7 mm of margin and 6 of marks, then 60 mm cards 2 mm apart.
    // Text may come back a glyph run at a time: each cell's runs are read in lines from the top.
    std::map<std::pair<int, int>, std::vector<std::tuple<double, double, std::string>>> runs;
    std::map<std::pair<int, int>, int> pictures;
    for (int p = 1; p <= 3; ++p)
        for (const HostShape& shape : deepShapes(published.Pages().Item(p))) {
            const Box box = shape.GetBoundingBox();
            const int cell = box.x < 13 + 60 ? 0 : 1;
            if (box.x < 13 - 0.5 || box.y < 13 - 0.5) continue;  // the marks and their label
            if (shape.Type() == ShapeType::Text)
                runs[{p, cell}].emplace_back(-std::round(box.y), box.x, shape.Text().Range().Text());
            if (shape.Type() == ShapeType::Bitmap) ++pictures[{p, cell}];
        }
    std::map<std::pair<int, int>, std::string> texts;
    for (auto& [cell, found] : runs) {
        std::sort(found.begin(), found.end());
        for (size_t i = 0; i < found.size(); ++i) {
            if (i > 0 && std::get<0>(found[i]) != std::get<0>(found[i - 1])) texts[cell] += '|';
            texts[cell] += std::get<2>(found[i]);
        }
    }
    for (int record = 0; record < 5; ++record) {
        const std::pair<int, int> cell{record / 2 + 1, record % 2};
        EXPECT_EQ(texts[cell], "0" + std::to_string(record + 1) + "|" + names[record]) << record;
        EXPECT_EQ(pictures[cell], 1) << record;
    }
    EXPECT_TRUE((texts[{3, 1}].empty()));
    published.Close();
    EXPECT_EQ(quiet.said, std::vector<std::string>{});
    setSettingsRoot({});
}

}  // namespace
}  // namespace ovelin
