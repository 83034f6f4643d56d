#include "addin/colour/swatch_sheet_dialog.h"

#include <QGridLayout>
#include <QPainter>

#include "addin/colour/replace_panel.h"
#include "addin/shared/numbers.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

struct Entry {
    const char* name;
    const char* label;
    const char* text;
};
constexpr Entry kBoxes[] = {
    {"SP_LN", "左右开位", "9"},       {"SP_OffL", "左右间距 mm", "10"}, {"SP_TN", "上下开位", "13"},
    {"SP_offT", "上下间距 mm", "14"}, {"clw", "宽度 mm", "16"},         {"clh", "高度 mm", "16"},
    {"Pg_off", "页边白位 mm", "7"},   {"Brs", "边框 mm", "0.1"},
};

}  // namespace

cl_Ipfr::cl_Ipfr(QWidget* parent) : QDialog(parent) {
    setObjectName("cl_Ipfr");
    setWindowTitle("用户色板生成色格");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(new QLabel("选择色板", this), row, 0);
    Pal_Ls_ = new ComboBox(this);
    Pal_Ls_->setObjectName("Pal_Ls");
    grid->addWidget(Pal_Ls_, row, 1, 1, 2);
    auto* refresh = new MultiButton("刷新", this);
    refresh->setObjectName("Udt_Bt");
    grid->addWidget(refresh, row++, 3);
    clList_ = new ListView(this);
    clList_->setObjectName("clList");
    clList_->setColumns({"文件名"});
    clList_->setCheckable(true);
    clList_->setIconSize(QSize(21, 21));
    grid->addWidget(clList_, row++, 0, 1, 4);
    clList_Sl_ = new CheckBox("全选", this);
    clList_Sl_->setObjectName("clList_Sl");
    clList_Sl_->setValue(1);
    grid->addWidget(clList_Sl_, row++, 0);
    int column = 0;
    for (const Entry& box : kBoxes) {
        grid->addWidget(new QLabel(box.label, this), row, column);
        auto* made = new TextBox(box.text, this);
        made->setObjectName(box.name);
        boxes_[box.name] = made;
        grid->addWidget(made, row, column + 1);
        column += 2;
        if (column == 4) {
            column = 0;
            ++row;
        }
    }
    ad_cloP_.add(0, new CheckBox("加边框", this));
    ad_cloP_[0]->setValue(1);
    grid->addWidget(ad_cloP_[0], row++, 0, 1, 2);
    Label3_ = new QLabel(this);
    Label3_->setObjectName("Label3");
    grid->addWidget(Label3_, row++, 0, 1, 4);
    grid->addWidget(Button_SpeS_.add(0, new MultiButton("生 成", this)), row, 0, 1, 2);
    grid->addWidget(Button_SpeS_.add(1, new MultiButton("关 闭", this)), row, 2, 1, 2);
    Button_SpeS_[0]->setEnabled(false);

    connect(refresh, &MultiButton::clicked, this, [this] { Udt_Bt_Click(); });
    connect(Pal_Ls_, &QComboBox::activated, this, [this] { Pal_Ls_Click(); });
    connect(clList_Sl_, &QCheckBox::clicked, this, [this] {
        for (int r = 0; r < clList_->rowCount(); ++r) clList_->setChecked(r, clList_Sl_->value() != 0);
    });
    Button_SpeS_.on(&MultiButton::clicked, [this](int index) { Button_SpeS_Click(index); });
    Udt_Bt_Click();
}

void cl_Ipfr::Udt_Bt_Click() {
    Pal_Ls_->clear();
    const HostPalettes palettes = HostApplication().Palettes();
    for (int index = 1; index <= palettes.Count(); ++index)
        Pal_Ls_->addItem(QString::fromStdString(palettes.Item(index).Name()));
    Pal_Ls_->setCurrentIndex(-1);
}

void cl_Ipfr::Pal_Ls_Click() {
    if (Pal_Ls_->currentIndex() < 0) return;
    const HostPalette palette = HostApplication().Palettes().Item(Pal_Ls_->currentIndex() + 1);
    if (palette.ColorCount() < 1) return;
    clList_->clear();
    for (int index = 1; index <= palette.ColorCount(); ++index) {
        const HostColor colour = palette.Color(index);
        const int row = clList_->addRow({QString::fromStdString(palette.ColorName(index))}, true);
        QPixmap pixmap(21, 21);
        pixmap.fill(Qt::transparent);
        QPainter(&pixmap).fillRect(QRect(3, 3, 15, 15), screenColour(colour));
        clList_->topLevelItem(row)->setIcon(0, QIcon(pixmap));
    }
    Label3_->setText(QString("共%1个颜色").arg(palette.ColorCount()));
    Button_SpeS_[0]->setEnabled(true);
}

SwatchSheetOptions cl_Ipfr::readOptions() const {
    const auto number = [this](const char* name) {
        return strictNumber(boxes_.at(name)->value()).value_or(-1);
    };
    SwatchSheetOptions options;
    options.across = int(number("SP_LN"));
    options.gapX = number("SP_OffL");
    options.down = int(number("SP_TN"));
    options.gapY = number("SP_offT");
    options.width = number("clw");
    options.height = number("clh");
    options.margin = number("Pg_off");
    options.border = number("Brs");
    options.outlined = ad_cloP_[0]->value() != 0;
    return options;
}

void cl_Ipfr::Button_SpeS_Click(int index) {
    HostApplication application;
    if (index == 0 && application.Windows().Count() > 0 && Pal_Ls_->currentIndex() >= 0) {
        const HostPalette palette = application.Palettes().Item(Pal_Ls_->currentIndex() + 1);
        std::vector<HostColor> colours;
        for (int row = 0; row < clList_->rowCount() && row < palette.ColorCount(); ++row)
            if (clList_->isChecked(row)) colours.push_back(palette.Color(row + 1));
        const SwatchSheetResult result =
            makeSwatchSheets(application.ActiveDocument(), colours, readOptions());
        if (!result.error.empty()) {
            showMessage(result.error);
            return;
        }
    }
    close();
}

}  // namespace ovelin
