/*
 * Builds the colour list with its options and buttons, and turns clicks into collecting,
 * filtering, converting and overprinting. `colours_` holds the last collection, and each row
 * carries its index into it, so sorting or filtering the rows does not lose their colours.
 * Bt_Fc_Click refills `colours_` and has showRows rebuild the rows; checkedColours and
 * currentColour lead back from rows to colours. Command_sp_Click hands the ticked colours to the
 * list actions, or works on the selection when 列表色 is off. After `colours_` is replaced the rows
 * must be rebuilt before they are read, or their indexes point at the wrong colours.
 */
#include "addin/colour/colour_list_panel.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>

#include "addin/colour/patches.h"
#include "addin/colour/replace_panel.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

// Constructed during static initialisation, so the panel is registered without a call from
// elsewhere in this code; the lambda creates it once a form is there.
const PalettePartRegistration registration(4, 10, [](CD_Form& form) { return new ColourListPanel(form); });

// The item data slot for a row's index into `colours_`. Qt leaves the roles from UserRole upwards
// to the application.
constexpr int kIndexRole = Qt::UserRole + 1;

// A 15 pixel square in a 21 pixel icon, which leaves 3 pixels clear on each side (3 + 15 + 3) and
// fits the icon size set on the list. The transparent fill comes first because a new QPixmap's
// contents are undefined. When the host cannot read the colour text, the icon stays blank and the
// row is still listed.
QIcon swatch(const std::string& colour) {
    QPixmap pixmap(21, 21);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    try {
        painter.fillRect(QRect(3, 3, 15, 15), screenColour(HostApplication().CreateColorFromString(colour)));
    } catch (const HostError&) {
    }
    return QIcon(pixmap);
}

// Silent when everything was done; otherwise gives the number of skipped shapes and the first
// error only.
void report(const Tally& tally) {
    if (!tally.allDone()) showMessage(std::to_string(tally.skipped) + " 个物件未能处理：" + tally.firstError);
}

}  // namespace

ColourListPanel::ColourListPanel(CD_Form& form) : Frame("∝ 文档颜色 <", form.page(4)), form_(form) {
    setObjectName("ColourListPanel");
    auto* grid = new QGridLayout(this);
    int row = 0;
    clList_ = new ListView(this);
    clList_->setObjectName("clList");
    clList_->setColumns({"文件名"});
    clList_->setCheckable(true);
    clList_->setIconSize(QSize(21, 21));
    clList_->setToolTip("双击【查找色】或右键【替换色】为当前选择的色");
    clList_->setMinimumHeight(160);
    grid->addWidget(clList_, row++, 0, 1, 4);
    count_ = new QLabel("显示", this);
    count_->setObjectName("Label1(33)");
    auto* filter = cbScope_.add(1, new ComboBox(this));
    filter->addItems({"所有色", "PANTONE色", "自定色", "CMYK色", "RGB色", "Gray色"});
    grid->addWidget(filter, row, 0, 1, 2);
    grid->addWidget(count_, row++, 2, 1, 2);
    // `index` is the option's number in `C_Ovp_`, by which the handlers read it, and not its place
    // in the grid: 5 sits right after 1. Renumbering an option means changing actionOptions,
    // showRows and the click handlers too.
    const auto option = [this](int index, const char* caption, const char* tip, bool ticked) {
        auto* box = C_Ovp_.add(index, new CheckBox(caption, this));
        box->setToolTip(tip);
        box->setValue(ticked);
        return box;
    };
    Check_F_all_ = new CheckBox("全部页", this);
    Check_F_all_->setObjectName("Check_F_all");
    grid->addWidget(Check_F_all_, row, 0);
    grid->addWidget(option(2, "文档所有色", "打“√”查找文档所有矢量图颜色，反之只查找专色", true), row, 1);
    grid->addWidget(option(3, "全选", "", true), row, 2);
    grid->addWidget(option(4, "适合页", "生成色块所选择的或页面全部对象适合页面", true), row++, 3);
    const char* buttons[][2] = {{"获 取", "按要求查找色值"},
                                {"转为四色", "把列表选择的色全部转为CMYK"},
                                {"生成色块", "把列表选择的色全部生成色块"}};
    for (int index = 0; index < 3; ++index) {
        auto* button = Bt_Fc_.add(index, new MultiButton(buttons[index][0], this));
        button->setToolTip(buttons[index][1]);
        // At first only 获 取 works, as there are no rows yet; showRows enables the other two once
        // there are.
        button->setEnabled(index == 0);
        // The first button spans columns 0 and 1; the other two take columns 2 and 3.
        grid->addWidget(button, row, index == 0 ? 0 : index + 1, 1, index == 0 ? 2 : 1);
    }
    ++row;
    grid->addWidget(option(0, "轮廓", "是否加轮廓", false), row, 0);
    auto* width = Text_Csp_.add(1, new TextBox("0.1", this));
    width->setToolTip("单位：mm");
    width->setEnabled(false);
    grid->addWidget(width, row, 1);
    grid->addWidget(option(1, "叠印边", "叠印轮廓", false), row, 2);
    grid->addWidget(option(5, "叠印填", "叠印填充", false), row++, 3);
    grid->addWidget(
        option(6, "列表色", "此选项只对“填充”“轮廓”，打“√”为全部列表打“√”色，反之列表当前选择色", false), row,
        0);
    const char* commands[][2] = {
        {"加填充", "\"√\",列表和列表色选项，则文件内所有的叠印填充，反之给选择对象填充列表选择色或叠印填充"},
        {"加轮廓",
         "\"√\",列表和列表色选项，则文件内所有的叠印轮廓，给选择对象轮廓上列表选择色或加轮廓或叠印轮廓"},
        {"还原", "只给这功能做包肥或叠印，还原包肥或叠印(注：不包含加边叠印还原)"},
        {"叠印", "添加或去除叠印文件内所有\"√\",列表和选项"}};
    for (int index = 0; index < 4; ++index) {
        auto* button = Command_sp_.add(index, new MultiButton(commands[index][0], this));
        button->setToolTip(commands[index][1]);
        // Only 还原 starts enabled, since it works from the tokens in shape names and needs no row.
        button->setEnabled(index == 2);
        // Two by two below the 列表色 row: indexes 0 and 1 go to row + 1, 2 and 3 to row + 2, at
        // columns 0 and 2.
        grid->addWidget(button, row + 1 + index / 2, (index % 2) * 2, 1, 2);
    }

    Bt_Fc_.on(&MultiButton::clicked, [this](int index) { Bt_Fc_Click(index); });
    Command_sp_.on(&MultiButton::clicked, [this](int index) { Command_sp_Click(index); });
    // Option 0 opens the width field, option 3 ticks or clears every row shown, and option 6
    // switches the three commands that can work from the ticked list. The other options have no
    // effect here; they are read when a button is pressed.
    C_Ovp_.on(&QCheckBox::clicked, [this](int index) {
        if (index == 0) Text_Csp_[1]->setEnabled(C_Ovp_[0]->value() != 0);
        if (index == 3)
            for (int r = 0; r < clList_->rowCount(); ++r) clList_->setChecked(r, C_Ovp_[3]->value() != 0);
        // Leaves out 2, as 还原 does not depend on the list. Clearing the option also disables 加填充
        // and 加轮廓 until a row is clicked, which is what enableRowCommands is for.
        if (index == 6)
            for (int each : {0, 1, 3}) Command_sp_[each]->setEnabled(C_Ovp_[6]->value() != 0);
    });
    // activated is sent for the user's choice only, not when code changes the box. An item without
    // a filter key counts as a rebuild.
    connect(filter, &QComboBox::activated, this,
            [this, filter] { showRows(filterKey(filter->currentText().toStdString()).empty()); });
    connect(clList_, &ListView::rowClicked, this, [this] { enableRowCommands(); });
    connect(clList_, &QTreeWidget::itemDoubleClicked, this, [this] { takeColour(true); });
    clList_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click opens no menu: it takes the current row as the replacement colour, as a double
    // click takes it as the colour to find.
    connect(clList_, &QWidget::customContextMenuRequested, this, [this] { takeColour(false); });
}

// A clicked row gives these two commands a colour to put on the selection, so they become usable
// without 列表色.
void ColourListPanel::enableRowCommands() {
    Command_sp_[0]->setEnabled(true);
    Command_sp_[1]->setEnabled(true);
}

void ColourListPanel::showRows(bool rebuild) {
    // A new collection shows every colour, whatever kind the filter box names; only choosing a kind there
    // narrows the list.
    const std::string key = rebuild ? std::string() : filterKey(cbScope_[1]->currentText().toStdString());
    clList_->clear();
    // Must be off while rows are added: a sorted tree moves a new item to its sorted place at
    // once, and topLevelItem(row) could then return another row's item.
    clList_->setSortingEnabled(false);
    for (size_t index = 0; index < colours_.size(); ++index) {
        const ListColour& colour = colours_[index];
        if (colour.text.empty() || colour.text.find(key) == std::string::npos) continue;
        const int row = clList_->addRow({QString::fromStdString(colour.text)}, true);
        QTreeWidgetItem* item = clList_->topLevelItem(row);
        item->setIcon(0, swatch(colour.colour));
        // The place in `colours_`, not the row. If a filter lets through only colours 0 and 3, the
        // two rows carry 0 and 3.
        item->setData(0, kIndexRole, int(index));
    }
    clList_->setSortingEnabled(true);
    clList_->sortItems(0, Qt::AscendingOrder);
    const int rows = clList_->rowCount();
    count_->setText(QString("显示 共%1个色").arg(rows));
    for (int index : {1, 2}) Bt_Fc_[index]->setEnabled(rows > 0);
    // Narrowing by kind stops here. Were the filter box disabled below for a kind with no rows,
    // the user could not choose another kind.
    if (!rebuild) return;
    cbScope_[1]->setEnabled(rows > 0);
    Command_sp_[2]->setEnabled(rows > 0);
    if (rows == 0) Command_sp_[3]->setEnabled(false);
    C_Ovp_[3]->setValue(1);
}

// Reads only the rows present, so colours hidden by the filter are left out even if they were
// ticked before.
std::vector<ListColour> ColourListPanel::checkedColours() const {
    std::vector<ListColour> checked;
    for (int row = 0; row < clList_->rowCount(); ++row)
        if (clList_->isChecked(row))
            checked.push_back(colours_[size_t(clList_->topLevelItem(row)->data(0, kIndexRole).toInt())]);
    return checked;
}

// The highlighted row, whether ticked or not; none when the list has no current item.
std::optional<ListColour> ColourListPanel::currentColour() const {
    const QTreeWidgetItem* item = clList_->currentItem();
    if (!item) return std::nullopt;
    return colours_[size_t(item->data(0, kIndexRole).toInt())];
}

void ColourListPanel::takeColour(bool asFind) {
    ReplacePanel* panel = ReplacePanel::instance();
    const auto colour = currentColour();
    if (!hasDocumentWindow() || !panel || !colour) return;
    // A reference into the replace panel, so FromString changes that panel's own colour. If the
    // text is refused, the display is not refreshed.
    HostColor& target = asFind ? panel->findColour() : panel->replaceColour();
    if (!target.FromString(colour->colour)) return;
    asFind ? panel->ShowFindColor() : panel->ShowReplaceColor();
}

ListActionOptions ColourListPanel::actionOptions(ListAction action) const {
    ListActionOptions options;
    options.action = action;
    options.allPages = Check_F_all_->value() != 0;
    options.addOutline = C_Ovp_[0]->value() != 0;
    options.overprintOutline = C_Ovp_[1]->value() != 0;
    options.overprintFill = C_Ovp_[5]->value() != 0;
    options.byList = C_Ovp_[6]->value() != 0;
    // Text that is not a number becomes -1, which Command_sp_Click turns away with the negative
    // widths. Only the trap action with 轮廓 ticked uses the width, so bad text does not hold up the
    // others.
    options.outlineWidth = strictNumber(Text_Csp_[1]->value()).value_or(-1);
    return options;
}

void ColourListPanel::Bt_Fc_Click(int index) {
    if (!hasDocumentWindow()) return;
    HostDocument document = HostApplication().ActiveDocument();
    const CollectOptions collect{.allPages = Check_F_all_->value() != 0,
                                 .allColours = C_Ovp_[2]->value() != 0};
    // Patches change neither `colours_` nor the rows, so this leaves before the rebuild below.
    if (index == 2) {
        makeColourPatches(document, checkedColours(), C_Ovp_[4]->value() != 0);
        return;
    }
    if (index == 0) {
        colours_ = collectColours(document, collect);
    } else if (index == 1) {
        // The inner block ends the command before the colours are collected again. Collecting anew
        // is needed because converted colours have new values and the old rows no longer describe
        // the document.
        Tally tally;
        {
            CommandScope command(document, "专色转四色");
            tally = applyListColours(document, checkedColours(), actionOptions(ListAction::ToCmyk));
        }
        colours_ = collectColours(document, collect);
        // The rebuild clears the rows, and with them the current one these two commands would take
        // their colour from.
        Command_sp_[0]->setEnabled(false);
        Command_sp_[1]->setEnabled(false);
        report(tally);
    }
    showRows(true);
    form_.AfterFeature(Bt_Fc_[index]->text());
}

void ColourListPanel::Command_sp_Click(int index) {
    if (!hasDocumentWindow()) return;
    HostDocument document = HostApplication().ActiveDocument();
    const bool byList = C_Ovp_[6]->value() != 0;
    const ListActionOptions options = actionOptions(index == 0   ? ListAction::OverprintFill
                                                    : index == 1 ? ListAction::TrapOutline
                                                                 : ListAction::Overprint);
    if ((index == 1) && options.addOutline && options.outlineWidth < 0) {
        // Parsing again tells the two cases apart: "-2" is a number below zero, while "abc" only
        // became -1 through the fallback.
        showMessage(strictNumber(Text_Csp_[1]->value()) ? "轮廓宽度不能小于0" : "轮廓宽度不是数字");
        return;
    }
    if (index == 1 && options.addOutline)
        if (const std::string refusal = refuseLineWidth("轮廓", options.outlineWidth); !refusal.empty()) {
            showMessage(refusal);
            return;
        }
    Tally tally;
    if (index == 2) {
        // Stands outside the CommandScope below because restoreMarks opens its own.
        tally = restoreMarks(document);
        showMessage("完成还原包肥或叠印！", "温馨提示", MessageIcon::None);
    } else if (index == 3) {
        tally = applyListColours(document, byList ? checkedColours() : std::vector<ListColour>{}, options);
    } else {
        CommandScope command(document, index == 0 ? "叠印填充" : "叠印轮廓");
        if (byList) {
            tally = applyListColours(document, checkedColours(), options);
        } else {
            // Read once before the loop, so the whole selection gets the same colour. Without a
            // current row, colours stay as they are and only overprinting is set.
            const auto colour = currentColour();
            for (HostShape shape : document.SelectionRange().Items())
                attempt(tally, [&] {
                    if (index == 0) {
                        if (colour) shape.Fill().UniformColor().FromString(colour->colour);
                        // Follows the tick both ways: with 叠印填 cleared this takes overprinting off
                        // the selection, whereas the list action only ever turns it on.
                        shape.SetOverprintFill(options.overprintFill);
                        return;
                    }
                    HostOutline outline = shape.Outline();
                    if (colour) {
                        if (options.addOutline) {
                            outline.SetWidth(options.outlineWidth);
                            shape.SetName(withToken(shape.Name(), kTrapToken));
                        }
                        if (outline.Width() > 0) outline.Color().FromString(colour->colour);
                    }
                    // Asked after the changes above, and again follows the tick both ways, but
                    // only for a solid outline with some width.
                    if (outline.Type() == OutlineType::Solid && outline.Width() > 0)
                        shape.SetOverprintOutline(options.overprintOutline);
                });
        }
    }
    report(tally);
    CD_Form::focusHost();
}

}  // namespace ovelin
