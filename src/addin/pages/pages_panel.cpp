#include "addin/pages/pages_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/sepview/sepform_dialog.h"
#include "addin/shared/command.h"
#include "addin/shared/numbers.h"

namespace ovelin {
namespace {

constexpr int kPagesPage = 3;

SplitToPagesPanel* theSplitPanel = nullptr;

const PalettePartRegistration split(kPagesPage, 10,
                                    [](CD_Form& form) { return new SplitToPagesPanel(form); });
const PalettePartRegistration copy(kPagesPage, 20, [](CD_Form& form) { return new QuickCopyPanel(form); });
const PalettePartRegistration numbers(kPagesPage, 30,
                                      [](CD_Form& form) { return new PageNumberPanel(form); });
const PalettePartRegistration orientation(kPagesPage, 40,
                                          [](CD_Form& form) { return new OrientationPanel(form); });
const PalettePartRegistration merge(kPagesPage, 50, [](CD_Form& form) { return new MergePagesPanel(form); });
const PalettePartRegistration spreads(kPagesPage, 60,
                                      [](CD_Form& form) { return new SplitSpreadsPanel(form); });

/// Runs a page tool and tells its result; an error that ended it is told instead, its step taken back.
template <class Tool>
bool runTool(Tool&& tool) {
    try {
        const PageToolResult result = tool();
        if (!result.message.empty()) showMessage(result.message, "温馨提示", result.icon);
        return result.ran && result.tally.allDone();
    } catch (const HostError& error) {
        showMessage(error.what(), "出错啦", MessageIcon::Warning);
        return false;
    }
}

MultiButton* button(const char* name, const char* caption, QWidget* parent) {
    auto* made = new MultiButton(caption, parent);
    made->setObjectName(name);
    return made;
}

}  // namespace

SplitToPagesPanel* SplitToPagesPanel::instance() {
    // The panel is made with its page, which the palette makes when it is first wanted.
    if (CD_Form* form = CD_Form::instance()) form->buildPage(kPagesPage);
    return theSplitPanel;
}

SplitToPagesPanel::SplitToPagesPanel(CD_Form& form)
    : Frame("∝ 拆分到页面 <", form.page(kPagesPage)), form_(form) {
    setObjectName("SplitToPagesPanel");
    theSplitPanel = this;
    connect(this, &QObject::destroyed, [] { theSplitPanel = nullptr; });
    auto* grid = new QGridLayout(this);
    Option_Fl_ = new OptionButton("从左到右", this);
    Option_Fl_->setObjectName("Option_Fl");
    Option_Fl_->setValue(true);
    Option_Ft_ = new OptionButton("从上到下", this);
    Option_Ft_->setObjectName("Option_Ft");
    Check_Fitb_ = new CheckBox("适合页面", this);
    Check_Fitb_->setObjectName("Check_Fitb");
    Check_Fitb_->setValue(1);
    auto* run = button("Button_Fb", "拆分到页", this);
    grid->addWidget(Option_Fl_, 0, 0);
    grid->addWidget(Option_Ft_, 0, 1);
    grid->addWidget(Check_Fitb_, 1, 0);
    grid->addWidget(run, 1, 1);
    connect(run, &MultiButton::clicked, this, [this] { Button_Fb_Click(); });
}

SplitToPagesOptions SplitToPagesPanel::readOptions() const {
    SplitToPagesOptions options;
    options.leftToRight = Option_Fl_->value();
    options.fitPage = Check_Fitb_->value() != 0;
    return options;
}

void SplitToPagesPanel::Button_Fb_Click() {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    bool finished = false;
    runTool([&] {
        PageToolResult result = splitToPages(document, readOptions());
        finished = result.ran;
        return result;
    });
    if (finished) form_.AfterFeature("折分到页");
}

QuickCopyPanel::QuickCopyPanel(CD_Form& form) : Frame("∝ 快速复制 <", form.page(kPagesPage)), form_(form) {
    setObjectName("XPFrame1(21)");
    auto* grid = new QGridLayout(this);
    const auto check = [this](int index, const char* caption, const char* tip) {
        CheckBox* box = Check_Cp_.add(index, new CheckBox(caption, this));
        if (tip) box->setToolTip(tip);
        return box;
    };
    grid->addWidget(check(0, "群组", "页面群组"), 0, 0);
    grid->addWidget(check(1, "置底", "复制的对象置页面底层"), 0, 1);
    grid->addWidget(check(2, "间隔", nullptr), 0, 2);
    TextBox* interval = Text_C_.add(0, new TextBox("3", this));
    interval->setEnabled(false);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(interval);
    intervalRow->addWidget(new QLabel("页", this));
    grid->addLayout(intervalRow, 0, 3);
    grid->addWidget(check(3, "容器", "把页面内所有对象置入复制对象内，当选择了置入容器时，只能选择矢量物件"),
                    1, 0);
    grid->addWidget(new QLabel("复制份数", this), 1, 1);
    TextBox* copies = Text_C_.add(1, new TextBox("0", this));
    copies->setToolTip("当设置为0，就在当前页复制至最后页");
    grid->addWidget(copies, 1, 2);
    grid->addWidget(button("Button_Copy", "快速复制", this), 1, 3);
    ComboBox* filter = ComboBox_PList_.add(0, new ComboBox(this));
    filter->setEditable(true);
    filter->addItems({"奇和偶数页", "奇数页", "偶数页"});
    grid->addWidget(filter, 2, 0, 1, 4);
    // Choosing target pages from lists, and numbering them from 1, are not offered: these controls
    // stand unused below the frame's band, out of sight and disabled.
    auto* unused = new QWidget(this);
    auto* unusedGrid = new QGridLayout(unused);
    CheckBox* ownNumbers = check(8, "自定页码", nullptr);
    CheckBox* fromOne = check(5, "页码从1开始", "只对自定生成页码有效");
    fromOne->setStyleSheet("color: grey");
    for (CheckBox* box : {ownNumbers, fromOne}) {
        box->setParent(unused);
        box->setVisible(false);
    }
    unusedGrid->addWidget(ownNumbers, 0, 0);
    unusedGrid->addWidget(fromOne, 0, 1);
    auto* pageList = new ListBox(unused);
    pageList->setObjectName("Page_list");
    auto* excluded = new ListBox(unused);
    excluded->setObjectName("oPage_List");
    auto* excludedLabel = new QLabel("排除页面", unused);
    excludedLabel->setObjectName("Label1(8)");
    unusedGrid->addWidget(pageList, 1, 0, 3, 1);
    unusedGrid->addWidget(excludedLabel, 0, 2);
    unusedGrid->addWidget(excluded, 1, 2, 3, 1);
    const char* moves[] = {">>", "<<", "", ""};
    for (int i = 0; i < 4; ++i) {
        MultiButton* move = Bt_Zp_.add(i, new MultiButton(moves[i], unused));
        if (i >= 2) move->setToolTip("全选");
        move->setEnabled(false);
        unusedGrid->addWidget(move, 1 + i % 2, 1 + (i / 2) * 2);
    }
    for (ListBox* list : {pageList, excluded}) {
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->setEnabled(false);
    }
    unused->setVisible(false);
    grid->addWidget(unused, 3, 0, 1, 4);
    Check_Cp_.on(&CheckBox::clicked, [this](int index) { Check_Cp_Click(index); });
    connect(findChild<MultiButton*>("Button_Copy"), &MultiButton::clicked, this,
            [this] { Button_Copy_Click(); });
}

void QuickCopyPanel::Check_Cp_Click(int index) {
    const bool interval = Check_Cp_.at(2)->value() != 0;
    Text_C_.at(0)->setEnabled(interval);
    if (index != 2) return;
    ComboBox_PList_.at(0)->setEnabled(!interval);
    Text_C_.at(1)->setEnabled(!interval);
    if (interval) {
        Text_C_.at(0)->setFocus();
        Text_C_.at(0)->selectAll();
    }
}

QuickCopyOptions QuickCopyPanel::readOptions() const {
    QuickCopyOptions options;
    options.group = Check_Cp_.at(0)->value() != 0;
    options.toBack = Check_Cp_.at(1)->value() != 0;
    options.useInterval = Check_Cp_.at(2)->value() != 0;
    options.container = Check_Cp_.at(3)->value() != 0;
    options.interval = leadingNumber(Text_C_.at(0)->value());
    options.copies = leadingNumber(Text_C_.at(1)->value());
    const QString filter = ComboBox_PList_.at(0)->currentText();
    options.filter = filter == "奇数页"   ? PageFilter::Odd
                     : filter == "偶数页" ? PageFilter::Even
                                          : PageFilter::All;
    return options;
}

void QuickCopyPanel::Button_Copy_Click() {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    if (cSepForm* preview = cSepForm::instance(); preview && preview->switchedOn()) preview->switchOff();
    bool ran = false;
    runTool([&] {
        PageToolResult result = quickCopy(document, readOptions());
        ran = result.ran;
        return result;
    });
    if (ran) form_.AfterFeature("快速复制");
}

PageNumberPanel::PageNumberPanel(CD_Form& form) : Frame("∝ 生成页码 <", form.page(kPagesPage)), form_(form) {
    setObjectName("XPFrame1(41)");
    auto* grid = new QGridLayout(this);
    const auto text = [this](int index, const char* value) {
        return Text_C_.add(index, new TextBox(value, this));
    };
    const auto check = [this](int index, const char* caption, bool ticked, bool enabled, const char* tip) {
        CheckBox* box = Check_Cp_.add(index, new CheckBox(caption, this));
        box->setValue(ticked ? 1 : 0);
        box->setEnabled(enabled);
        if (tip) box->setToolTip(tip);
        return box;
    };
    grid->addWidget(new QLabel("页码", this), 0, 0);
    grid->addWidget(text(2, "-"), 0, 1);
    grid->addWidget(text(3, "1"), 0, 2);
    grid->addWidget(text(4, "-"), 0, 3);
    grid->addWidget(new QLabel("间隔", this), 1, 0);
    grid->addWidget(text(12, "0"), 1, 1);
    grid->addWidget(new QLabel("复制", this), 1, 2);
    grid->addWidget(text(13, "0"), 1, 3);
    grid->addWidget(check(4, "页码设置", false, true, nullptr), 2, 0, 1, 2);
    auto* generate = Button_QPN_.add(0, new MultiButton("生成", this));
    generate->setToolTip("快速生成页码");
    auto* restore = Button_QPN_.add(1, new MultiButton("还原", this));
    restore->setToolTip("一键还原页码");
    grid->addWidget(generate, 2, 2);
    grid->addWidget(restore, 2, 3);
    settings_ = new QWidget(this);
    auto* inner = new QGridLayout(settings_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(check(6, "生成对页", false, true, nullptr), 0, 0, 1, 2);
    inner->addWidget(check(7, "始页码在左", true, false, "打“√”，对页页码第1页的页码位置在左边，反之在右边"),
                     0, 2, 1, 2);
    inner->addWidget(check(11, "固定位置", true, false, "打“√”，固定页码位置，反之，用户自定"), 1, 0, 1, 2);
    inner->addWidget(check(12, "生成在一页", false, false, "打“√”，页码生成在同一页面内，反之，在不同页面内"),
                     1, 2, 1, 2);
    auto* fixed = new Frame("固定位置设定", settings_);
    fixed->setObjectName("XPFrame1(40)");
    auto* fixedGrid = new QGridLayout(fixed);
    const char* labels[] = {"左边", "左下", "右边", "右下"};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(labels[i], fixed);
        TextBox* box = text(5 + i, "12");
        box->setParent(fixed);
        fixedGrid->addWidget(label, i / 2, (i % 2) * 2);
        fixedGrid->addWidget(box, i / 2, (i % 2) * 2 + 1);
        fixedParts_.push_back(label);
        fixedParts_.push_back(box);
    }
    auto* margins = new QLabel("左右页码边距", fixed);
    fixedGrid->addWidget(margins, 2, 0, 1, 4);
    inner->addWidget(fixed, 2, 0, 1, 4);
    fixedParts_.push_back(margins);
    for (QWidget* part : fixedParts_) part->setEnabled(false);
    for (int index : {6, 7, 11, 12}) Check_Cp_.at(index)->setParent(settings_);
    settings_->setVisible(false);
    grid->addWidget(settings_, 3, 0, 1, 4);
    Check_Cp_.on(&CheckBox::clicked, [this](int index) { Check_Cp_Click(index); });
    Button_QPN_.on(&MultiButton::clicked, [this](int index) { Button_QPN_Click(index); });
}

void PageNumberPanel::Check_Cp_Click(int index) {
    switch (index) {
    case 4: settings_->setVisible(Check_Cp_.at(4)->value() != 0); break;
    case 6: {
        const bool facing = Check_Cp_.at(6)->value() != 0;
        for (int other : {7, 12, 11}) Check_Cp_.at(other)->setEnabled(facing);
        for (QWidget* part : fixedParts_) part->setEnabled(facing);
        Check_Cp_.at(12)->setValue(facing ? 1 : 0);
        Check_Cp_.at(7)->setValue(1);
        break;
    }
    case 11:
        for (QWidget* part : fixedParts_) part->setEnabled(Check_Cp_.at(11)->value() != 0);
        break;
    case 12:
        Check_Cp_.at(7)->setEnabled(Check_Cp_.at(12)->value() == 0);
        if (Check_Cp_.at(7)->value() == 0) Check_Cp_.at(7)->setValue(1);
        break;
    default: break;
    }
}

PageNumberOptions PageNumberPanel::readOptions() const {
    PageNumberOptions options;
    options.prefix = Text_C_.at(2)->value();
    options.first = Text_C_.at(3)->value();
    options.suffix = Text_C_.at(4)->value();
    options.interval = leadingNumber(Text_C_.at(12)->value());
    options.copies = leadingNumber(Text_C_.at(13)->value());
    options.facing = Check_Cp_.at(6)->value() != 0;
    options.firstLeft = Check_Cp_.at(7)->value() != 0;
    options.fixed = Check_Cp_.at(11)->value() != 0;
    options.twoOnAPage = Check_Cp_.at(12)->value() != 0;
    options.left = Text_C_.at(5)->value();
    options.leftBottom = Text_C_.at(6)->value();
    options.right = Text_C_.at(7)->value();
    options.rightBottom = Text_C_.at(8)->value();
    return options;
}

void PageNumberPanel::Button_QPN_Click(int index) {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    if (index == 1) {
        runTool([&] { return removePageNumbers(document); });
        return;
    }
    bool ran = false;
    runTool([&] {
        PageToolResult result = generatePageNumbers(document, readOptions());
        ran = result.ran;
        return result;
    });
    if (ran) form_.AfterFeature("生成页码");
}

OrientationPanel::OrientationPanel(CD_Form& form) : Frame("∝ 页面及内容方向 <", form.page(kPagesPage)) {
    setObjectName("OrientationPanel");
    auto* row = new QHBoxLayout(this);
    const char* arrows[] = {"↑", "↓", "←", "→"};
    for (int i = 0; i < 4; ++i) row->addWidget(Opt_Pg_.add(i, new OptionButton(arrows[i], this)));
    Opt_Pg_.at(0)->setValue(true);
    auto* reset = Button_QPN_.add(2, new MultiButton("初始化", this));
    reset->setToolTip("初始化设置，不同文件或应用，用此功能前，请先初始化");
    row->addWidget(reset);
    Opt_Pg_.on(&OptionButton::clicked, [this](int index) { Opt_Pg_Click(index); });
    Button_QPN_.on(&MultiButton::clicked, [this](int) { this->reset(); });
}

void OrientationPanel::Opt_Pg_Click(int index) {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    if (cSepForm* preview = cSepForm::instance(); preview && preview->switchedOn()) preview->switchOff();
    const std::optional<int> turn = turnBetween(orientation_, index);
    orientation_ = index;
    runTool([&] { return rotatePages(document, turn); });
    CD_Form::focusHost();
}

void OrientationPanel::reset() {
    if (activeDocument().IsNull()) return;
    orientation_ = 0;
    Opt_Pg_.at(0)->setValue(true);
}

MergePagesPanel::MergePagesPanel(CD_Form& form) : Frame("∝ 合并页面 <", form.page(kPagesPage)), form_(form) {
    setObjectName("MergePagesPanel");
    auto* grid = new QGridLayout(this);
    grid->addWidget(Hp_ty_.add(0, new OptionButton("并成对页", this)), 0, 0);
    grid->addWidget(Hp_ty_.add(1, new OptionButton("合并页面", this)), 0, 1);
    Hp_ty_.at(0)->setValue(true);
    grid->addWidget(Button_QPN_.add(4, new MultiButton("按骑马钉", this)), 1, 0);
    grid->addWidget(Button_QPN_.add(5, new MultiButton("按顺页码", this)), 1, 1);
    grid_ = new QWidget(this);
    grid_->setObjectName("XPFrame1(42)");
    auto* boxes = new QGridLayout(grid_);
    boxes->setContentsMargins(0, 0, 0, 0);
    const char* tips[] = {"左右列数", "下上行数", "间隔(mm)"};
    const char* values[] = {"2", "0", "10"};
    for (int i = 0; i < 3; ++i) {
        TextBox* box = Text_C_.add(9 + i, new TextBox(values[i], grid_));
        box->setToolTip(tips[i]);
        boxes->addWidget(box, 0, i);
    }
    auto* run = Button_QPN_.add(3, new MultiButton(">", grid_));
    run->setToolTip("合并页面");
    boxes->addWidget(run, 0, 3);
    grid_->setVisible(false);
    grid->addWidget(grid_, 2, 0, 1, 2);
    Button_QPN_.on(&MultiButton::clicked, [this](int index) { Button_QPN_Click(index); });
    Hp_ty_.on(&OptionButton::clicked, [this](int index) { Hp_ty_Click(index); });
}

void MergePagesPanel::Hp_ty_Click(int index) {
    HostDocument document = activeDocument();
    const int pages = document.IsNull() ? 0 : document.Pages().Count();
    int columns = static_cast<int>(leadingNumber(Text_C_.at(9)->value()));
    const std::optional<int> rows = proposedRows(pages, columns);
    if (rows && columns == 1) Text_C_.at(9)->setValue("1");
    grid_->setVisible(Hp_ty_.at(1)->value());
    if (index == 1 && rows && !document.IsNull()) Text_C_.at(10)->setValue(formatNumber(*rows));
}

GridOptions MergePagesPanel::readOptions() const {
    GridOptions options;
    options.columns = leadingNumber(Text_C_.at(9)->value());
    options.rows = leadingNumber(Text_C_.at(10)->value());
    options.spacing = leadingNumber(Text_C_.at(11)->value());
    return options;
}

void MergePagesPanel::Button_QPN_Click(int index) {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    if (index == 4 || index == 5) runTool([&] { return mergeToSpreads(document, index == 4); });
    if (index == 3) runTool([&] { return mergeToGrid(document, readOptions()); });
}

SplitSpreadsPanel::SplitSpreadsPanel(CD_Form& form)
    : Frame("∝ 拆分页面 <", form.page(kPagesPage)), form_(form) {
    setObjectName("SplitSpreadsPanel");
    auto* grid = new QGridLayout(this);
    Option_Two_ = new OptionButton("", this);
    Option_Two_->setObjectName("Option_Two");
    Option_Two_->setValue(true);
    Option_One_ = new OptionButton("", this);
    Option_One_->setObjectName("Option_One");
    // Pictures of what a spread holds: two pages, or one object across both.
    auto* two = new QLabel("[1][2]", this);
    auto* one = new QLabel("[ 1  2 ]", this);
    Check_Sbb_ = new CheckBox("四色出血(3mm)", this);
    Check_Sbb_->setObjectName("Check_Sbb");
    Check_Sbb_->setValue(1);
    Check_Sbb_->setEnabled(false);
    Check_QMD_ = new CheckBox("按骑马钉", this);
    Check_QMD_->setObjectName("Check_QMD");
    Check_QMD_->setToolTip("对页是以骑马钉形式");
    auto* run = button("Button_Pt", "拆分对页", this);
    grid->addWidget(Option_Two_, 0, 0);
    grid->addWidget(two, 0, 1);
    grid->addWidget(Option_One_, 0, 2);
    grid->addWidget(one, 0, 3);
    grid->addWidget(Check_Sbb_, 1, 0, 1, 2);
    grid->addWidget(Check_QMD_, 1, 2, 1, 2);
    grid->addWidget(run, 2, 0, 1, 4);
    for (OptionButton* option : {Option_Two_, Option_One_})
        connect(option, &OptionButton::clicked, this,
                [this] { Check_Sbb_->setEnabled(Option_One_->value()); });
    connect(run, &MultiButton::clicked, this, [this] { Button_Pt_Click(); });
}

SplitSpreadsOptions SplitSpreadsPanel::readOptions() const {
    SplitSpreadsOptions options;
    options.twoObjects = !Option_One_->value();
    options.bleed = Check_Sbb_->value() != 0;
    options.saddle = Check_QMD_->value() != 0;
    return options;
}

void SplitSpreadsPanel::Button_Pt_Click() {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    if (runTool([&] { return splitSpreads(document, readOptions()); })) form_.AfterFeature("折分对页");
}

}  // namespace ovelin
