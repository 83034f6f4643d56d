/*
 * Shows the colours of a chosen host palette as a checkable list and turns the ticked ones into
 * pages of patches. Udt_Bt_Click fills the palette box, Pal_Ls_Click lists the colours of the
 * chosen palette and enables the generate button, and Button_SpeS_Click collects the ticked
 * colours and hands them with readOptions() to makeSwatchSheets. Palettes and colours are found
 * again by position, so the order of the box and of the list must stay that of the host. Sizes are
 * not checked here; an error text comes back and is shown.
 */
#include "addin/colour/swatch_sheet_dialog.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <span>

#include "addin/colour/replace_panel.h"
#include "addin/shared/numbers.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

// One text box: its object name, which is also its key in boxes_, its caption and its starting
// text.
struct Entry {
    const char* name;
    const char* label;
    const char* text;
};
// readOptions() looks these names up with at(), which throws for an unknown key, so a rename has
// to be made in both places.
constexpr Entry kLayoutBoxes[] = {
    {"SP_LN", "左右开位", "9"},
    {"SP_OffL", "左右间距 mm", "10"},
    {"SP_TN", "上下开位", "13"},
    {"SP_offT", "上下间距 mm", "14"},
};
constexpr Entry kPatchBoxes[] = {
    {"clw", "宽度 mm", "16"},
    {"clh", "高度 mm", "16"},
    {"Pg_off", "页边白位 mm", "7"},
    {"Brs", "边框 mm", "0.1"},
};

}  // namespace

cl_Ipfr::cl_Ipfr(QWidget* parent) : QDialog(parent) {
    setObjectName("cl_Ipfr");
    setWindowTitle("用户色板生成色格");
    // close() also deletes the dialog, so it must be created with new and not be used after
    // closing.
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

    auto* colours = new Frame("∝ 颜色列表 <", this);
    colours->setObjectName("XPFrame1(0)");
    auto* colourColumn = new QVBoxLayout(colours);
    clList_ = new ListView(colours);
    clList_->setObjectName("clList");
    clList_->setColumns({"文件名"});
    clList_->setCheckable(true);
    clList_->setIconSize(QSize(21, 21));
    clList_->setMinimumHeight(10 * std::max(21, fontMetrics().height()));  // ten rows in sight
    colourColumn->addWidget(clList_);
    clList_Sl_ = new CheckBox("全选", colours);
    clList_Sl_->setObjectName("clList_Sl");
    clList_Sl_->setValue(1);
    colourColumn->addWidget(clList_Sl_);
    grid->addWidget(colours, row++, 0, 1, 4);

    // Lays the boxes out two to a row, each as a label and a field: entry 3 goes to row 1, columns
    // 2 and 3. Returns the number of rows used, rounded up, which is the next free row: 4 entries
    // give 2, 5 would give 3.
    const auto addBoxes = [this](QGridLayout* into, QWidget* frame, std::span<const Entry> entries) {
        int at = 0;
        for (const Entry& box : entries) {
            into->addWidget(new QLabel(box.label, frame), at / 2, (at % 2) * 2);
            auto* made = new TextBox(box.text, frame);
            made->setObjectName(box.name);
            boxes_[box.name] = made;
            into->addWidget(made, at / 2, (at % 2) * 2 + 1);
            ++at;
        }
        return (at + 1) / 2;
    };
    // The sheets carry neither corner marks nor colour names, and the page always takes the grid's
    // size: those three boxes are kept for show, the first and last out of reach.
    auto* layout = new Frame("∝ 排列 <", this);
    layout->setObjectName("XPFrame1(12)");
    auto* layoutGrid = new QGridLayout(layout);
    const int layoutRows = addBoxes(layoutGrid, layout, kLayoutBoxes);
    auto* corners = new CheckBox("加角线", layout);
    corners->setObjectName("CheckSpell");
    corners->setEnabled(false);
    layoutGrid->addWidget(corners, layoutRows, 0, 1, 2);
    grid->addWidget(layout, row++, 0, 1, 4);

    auto* patches = new Frame("∝ 色块设置 <", this);
    patches->setObjectName("XPFrame1(1)");
    auto* patchGrid = new QGridLayout(patches);
    const int patchRows = addBoxes(patchGrid, patches, kPatchBoxes);
    ad_cloP_.add(0, new CheckBox("加边框", patches))->setValue(1);
    ad_cloP_.add(1, new CheckBox("加颜色名", patches));
    auto* fitPage = new CheckBox("适合页面", patches);
    fitPage->setObjectName("XPCheckBox2");
    fitPage->setEnabled(false);
    patchGrid->addWidget(ad_cloP_[0], patchRows, 0, 1, 2);
    patchGrid->addWidget(ad_cloP_[1], patchRows, 2, 1, 2);
    patchGrid->addWidget(fitPage, patchRows + 1, 0, 1, 2);
    grid->addWidget(patches, row++, 0, 1, 4);

    Label3_ = new QLabel(this);
    Label3_->setObjectName("Label3");
    grid->addWidget(Label3_, row++, 0, 1, 4);
    ProBar_ = new QProgressBar(this);
    ProBar_->setObjectName("ProBar");
    ProBar_->setTextVisible(false);
    ProBar_->hide();
    grid->addWidget(ProBar_, row++, 0, 1, 4);
    grid->addWidget(Button_SpeS_.add(0, new MultiButton("生 成", this)), row, 0, 1, 2);
    grid->addWidget(Button_SpeS_.add(1, new MultiButton("关 闭", this)), row, 2, 1, 2);
    // There is nothing to generate until Pal_Ls_Click has filled the list.
    Button_SpeS_[0]->setEnabled(false);

    connect(refresh, &MultiButton::clicked, this, [this] { Udt_Bt_Click(); });
    // activated comes only from the user's choice, so clearing and refilling the box in
    // Udt_Bt_Click does not load a palette.
    connect(Pal_Ls_, &QComboBox::activated, this, [this] { Pal_Ls_Click(); });
    connect(clList_Sl_, &QCheckBox::clicked, this, [this] {
        for (int r = 0; r < clList_->rowCount(); ++r) clList_->setChecked(r, clList_Sl_->value() != 0);
    });
    Button_SpeS_.on(&MultiButton::clicked, [this](int index) { Button_SpeS_Click(index); });
    // Runs last because it needs the palette box to exist.
    Udt_Bt_Click();
}

void cl_Ipfr::progress(const QString& text, int value) {
    Label3_->setText(text);
    ProBar_->setValue(value);
    // The loops that call this do not return to the event loop, so an update request would wait
    // until they end; repaint() draws at once.
    if (value <= 1) repaint();
}

void cl_Ipfr::Udt_Bt_Click() {
    Pal_Ls_->clear();
    const HostPalettes palettes = HostApplication().Palettes();
    for (int index = 1; index <= palettes.Count(); ++index)
        Pal_Ls_->addItem(QString::fromStdString(palettes.Item(index).Name()));
    // Qt selects the first item added to an empty box. Undoing that makes the user choose, and the
    // choice is what loads the colours.
    Pal_Ls_->setCurrentIndex(-1);
}

void cl_Ipfr::Pal_Ls_Click() {
    if (Pal_Ls_->currentIndex() < 0) return;
    // Rows of the box count from 0, the host's palettes from 1.
    const HostPalette palette = HostApplication().Palettes().Item(Pal_Ls_->currentIndex() + 1);
    if (palette.ColorCount() < 1) return;
    const int count = palette.ColorCount();
    Label3_->clear();
    clList_->clear();
    // The count is at least 1 here; Qt would show a range of 0 to 0 as a busy bar.
    ProBar_->setRange(0, count);
    ProBar_->show();
    std::vector<QIcon> swatches;
    for (int index = 1; index <= count; ++index) {
        progress("正在读取。。。", index);
        QPixmap pixmap(21, 21);
        pixmap.fill(Qt::transparent);
        // A 15-pixel square set in by 3 leaves an even transparent rim in the 21-pixel icon (3 +
        // 15 + 3). The painter is a temporary, so it has finished before the pixmap is copied into
        // an icon.
        QPainter(&pixmap).fillRect(QRect(3, 3, 15, 15), screenColour(palette.Color(index)));
        swatches.emplace_back(pixmap);
    }
    for (int index = 1; index <= count; ++index) {
        progress("正在生成列表。。。", index);
        const int row = clList_->addRow({QString::fromStdString(palette.ColorName(index))}, true);
        // Icons count from 0 and palette colours from 1, so colour 1 takes icon 0.
        clList_->topLevelItem(row)->setIcon(0, swatches[size_t(index - 1)]);
    }
    Label3_->setText(QString("共%1个颜色").arg(count));
    ProBar_->hide();
    Button_SpeS_[0]->setEnabled(true);
}

SwatchSheetOptions cl_Ipfr::readOptions() const {
    const auto number = [this](const char* name) {
        // Anything that is not a number becomes -1, which planSheets refuses for every one of
        // these fields. An empty box therefore ends in an error message, not in a silent default.
        return strictNumber(boxes_.at(name)->value()).value_or(-1);
    };
    SwatchSheetOptions options;
    // The fraction is cut off: 9.7 gives 9 patches, and 0.5 gives 0, which is refused.
    options.across = int(number("SP_LN"));
    options.gapX = number("SP_OffL");
    options.down = int(number("SP_TN"));
    options.gapY = number("SP_offT");
    options.width = number("clw");
    options.height = number("clh");
    options.margin = number("Pg_off");
    // Checked by planSheets even when the outline box is unticked, so it must hold a number of 0
    // or more in either case.
    options.border = number("Brs");
    options.outlined = ad_cloP_[0]->value() != 0;
    return options;
}

// Button 0 generates and button 1 closes. A successful run closes the dialog too, while an error
// leaves it open for correction.
void cl_Ipfr::Button_SpeS_Click(int index) {
    HostApplication application;
    if (index == 0 && application.Windows().Count() > 0 && Pal_Ls_->currentIndex() >= 0) {
        const HostPalette palette = application.Palettes().Item(Pal_Ls_->currentIndex() + 1);
        std::vector<HostColor> colours;
        ProBar_->setRange(0, clList_->rowCount());
        ProBar_->show();
        // The palette is fetched anew and may have become shorter than the list since it was
        // shown, so the loop stops at the shorter of the two.
        for (int row = 0; row < clList_->rowCount() && row < palette.ColorCount(); ++row) {
            progress("正在生成色块。。。", row + 1);
            // List row 0 is palette colour 1. With no row ticked the vector stays empty and
            // makeSwatchSheets returns an error.
            if (clList_->isChecked(row)) colours.push_back(palette.Color(row + 1));
        }
        const SwatchSheetResult result =
            makeSwatchSheets(application.ActiveDocument(), colours, readOptions());
        ProBar_->hide();
        if (!result.error.empty()) {
            Label3_->clear();
            showMessage(result.error);
            // Returning here skips close(), so the typed values and ticks are kept.
            return;
        }
        Label3_->setText(QString("共生成%1页色块").arg(result.pages));
    }
    // Also reached from the generate button when no window is open or no palette is chosen.
    close();
}

}  // namespace ovelin
