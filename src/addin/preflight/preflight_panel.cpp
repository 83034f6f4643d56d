/*
 * Builds the preflight check's two palette pages, choices and results, and runs the check and the
 * repairs from them. One panel object on page 8 holds the widgets of both, so page 8 is built
 * first. The boxes are the state: check() and repair() read them into a PreflightOptions. check()
 * has runPreflight fill checked_, whose summary goes to a list and a tree; a click on either runs
 * showCategory, which picks the detail rows and the repair button's caption, and repair() works on
 * those rows. rows_ points into checked_.store and has to be emptied before the store is replaced.
 */
#include "addin/preflight/preflight_panel.h"

#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <span>

#include "addin/palette/about_dialog.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/preflight/repair.h"
#include "addin/quick/quick.h"
#include "addin/shared/numbers.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

// Set when page 8 is built and read when page 9 is. It does not own the panel: the panel's Qt
// parent, page 8 of the form, does.
PreflightPanel* thePanel = nullptr;

// The panel's constructor makes the widgets of both pages, so building page 8 is what creates the
// content of page 9 as well.
const PalettePartRegistration checks(8, 10, [](CD_Form& form) {
    thePanel = new PreflightPanel(form);
    return thePanel;
});
// The results are made with the checks, on the page after theirs.
const PalettePartRegistration results(9, 10, [](CD_Form& form) -> QWidget* {
    // The factory for page 8 sets thePanel; without this call the next line could go through a
    // null pointer when the results page is opened first.
    form.buildPage(8);
    return thePanel->resultsPage();
});

// The position is the index of the box in Fd_Ch_ and in PreflightOptions::find, and "Check_Op" is
// stored by position too. Moving a caption therefore changes what a stored tick means: 1 is the
// hairline box that refusal() tests with finds(1).
constexpr const char* kFindCaptions[24] = {
    "超大节点", "细线边框", "低精度图", "高精度图", "四色黑",   "旋转位图", "裁切位图", "查找专色",
    "渐变填充", "白色叠印", "透明效果", "网状效果", "阴影效果", "文档字体", "曲线轮廓", "CMYK图",
    "RGB位图",  "灰阶图",   "双色图",   "黑白图",   "RGB矢量",  "图框剪裁", "未锁剪裁", "被锁定"};
// Carries its index with it because the boxes of this frame are not numbered without gaps.
struct RepairBox {
    int index;
    const char* caption;
    const char* tip;
};
// Indices 0 to 11 are the ones "Check_Rp" keeps. Boxes 15 and 20 sit in the same frame but are not
// stored, so they start from the defaults of PreflightOptions.
constexpr RepairBox kScanRepairs[] = {{0, "细线边框", ""},  {1, "低精度图", ""},
                                      {2, "高精度图", ""},  {3, "四色黑", ""},
                                      {4, "白色叠印", ""},  {5, "专转四色", ""},
                                      {6, "透明效果", ""},  {7, "网状效果", ""},
                                      {8, "打散阴影", ""},  {9, "打散表格", ""},
                                      {10, "锁定剪裁", ""}, {11, "解锁锁定", ""},
                                      {15, "全部页", ""},   {20, "明细表", "显示检查结果明细列表"}};
// Limits 0 to 10, which are the fields of "CF_Set". Limits 11 to 14 have boxes of their own
// elsewhere on the two pages and are not stored.
constexpr const char* kLimitLabels[11] = {"超大节点", "细线边框", "低精度图", "高精度图", "C",     "M",
                                          "Y",        "K",        "细边框",   "低精度",   "高精度"};
constexpr const char* kWarning = "注意：自动修复有一定风险！";

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Both pages are built before showOptions, which writes through the box pointers that the build
// steps fill in.
PreflightPanel::PreflightPanel(CD_Form& form) : QWidget(form.page(8)), form_(form) {
    setObjectName("PreflightPanel");
    buildChecks();
    buildResults();
    showOptions(PreflightOptions());
    form.addSettings(
        [this] {
            // Starting from what the boxes show lets the stored values be laid over it: a setting
            // that is missing or blank, or a choice that is not stored, comes back to its box
            // unchanged.
            PreflightOptions options = readOptions();
            options.read();
            showOptions(options);
        },
        [] {});
    // QCheckBox emits clicked for the user's clicks and not when its state is set from code, so
    // the handlers can set one another's boxes without calling each other in a circle.
    Rp_Ch_.on(&QCheckBox::clicked, [this](int index) { Rp_Ch_Click(index); });
    tb_Pfd_.on(&MultiButton::clicked, [this](int index) { tb_Pfd_Click(index); });
    connect(cbScope_, &QComboBox::activated, this, [this] { cbScope_Click(); });
    connect(CFbmptype_, &QComboBox::activated, this, [this] { CFbmptype_Click(); });
    connect(Fd_List_[0], &RowList::rowClicked, this, [this](int row) {
        showCategory(Fd_List_[0]->rowText(row), true);
        // The tree shows the same category, so that a repair works on what is listed.
        if (QTreeWidgetItem* node = TreeView1_->findNode(Fd_List_[0]->rowText(row)))
            TreeView1_->setCurrentItem(node);
    });
    connect(TreeView1_, &TreeView::nodeClicked, this,
            [this](QTreeWidgetItem* node) { showCategory(node->text(0), false); });
    connect(Fd_List_[1], &RowList::rowClicked, this, [this](int row) { locateRow(row); });
}

// Fills part of the indexed groups Fd_Ch_, Rp_Ch_, Fd_T_ and tb_Pfd_; buildResults adds the other
// members. An index is used once across both pages.
void PreflightPanel::buildChecks() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    auto* finds = new Frame("查找类型", this);
    auto* findGrid = new QGridLayout(finds);
    for (int i = 0; i < 24; ++i)
        findGrid->addWidget(Fd_Ch_.add(i, new CheckBox(kFindCaptions[i], finds)), i / 3, i % 3);
    grid->addWidget(finds, 0, 0, 1, 2);

    auto* limits = new Frame("设定", this);
    auto* limitGrid = new QGridLayout(limits);
    for (int i = 0; i < 11; ++i) {
        // Label and box stand side by side, two pairs to a row: limit 5 goes to row 2, columns 2
        // and 3. Limit 10 ends in row 5, which leaves row 6 for the corner boxes.
        limitGrid->addWidget(new QLabel(kLimitLabels[i], limits), i / 2, (i % 2) * 2);
        limitGrid->addWidget(Fd_T_.add(i, new TextBox({}, limits)), i / 2, (i % 2) * 2 + 1);
    }
    limitGrid->addWidget(new QLabel("去尖角", limits), 6, 0);
    limitGrid->addWidget(Rp_Ch_.add(16, new CheckBox("45°", limits)), 6, 1);
    limitGrid->addWidget(Rp_Ch_.add(17, new CheckBox("圆角", limits)), 6, 2);
    grid->addWidget(limits, 1, 0, 1, 2);

    auto* repairs = new Frame("自动修复", this);
    auto* repairGrid = new QGridLayout(repairs);
    // Counts the places in the grid, since box.index jumps from 11 to 15 and 20. The 14 boxes end
    // in row 4 (13 / 3), so the scope line can take row 5.
    int at = 0;
    for (const RepairBox& box : kScanRepairs) {
        CheckBox* check = Rp_Ch_.add(box.index, new CheckBox(box.caption, repairs));
        check->setToolTip(box.tip);
        repairGrid->addWidget(check, at / 3, at % 3);
        ++at;
    }
    cbScope_ = new ComboBox(repairs);
    cbScope_->setObjectName("cbScope(2)");
    cbScope_->addItems({"全部页", "当前页", "自定页"});
    // showOptions does not touch the scope, so this is where its starting choice comes from, and
    // the user's later choice outlives a check.
    cbScope_->setCurrentText("当前页");
    auto* scope = new QHBoxLayout;
    scope->addWidget(cbScope_);
    auto* pageLabel = new QLabel("页", repairs);
    pageLabel->setToolTip("点击是当前页面");
    scope->addWidget(pageLabel);
    scope->addWidget(Fd_T_.add(13, new TextBox("1", repairs)));
    scope->addWidget(new QLabel("=>", repairs));
    scope->addWidget(Fd_T_.add(14, new TextBox("1", repairs)));
    repairGrid->addLayout(scope, 5, 0, 1, 3);
    tb_Pfd_.add(0, new MultiButton("查 找", repairs));
    repairGrid->addWidget(tb_Pfd_[0], 6, 0, 1, 3);
    auto* warning = new QLabel(kWarning, repairs);
    warning->setStyleSheet("color: rgb(255, 0, 0);");
    repairGrid->addWidget(warning, 7, 0, 1, 3);
    grid->addWidget(repairs, 2, 0, 1, 2);
    // The page numbers are typed by hand for "自定页" alone; cbScope_Click unlocks them then.
    Fd_T_[13]->setEnabled(false);
    Fd_T_[14]->setEnabled(false);
}

// The widgets are children of page 9, while this panel keeps the pointers to them and handles
// their signals.
void PreflightPanel::buildResults() {
    results_ = new QWidget(form_.page(9));
    results_->setObjectName("PreflightResults");
    auto* column = new QVBoxLayout(results_);
    column->setContentsMargins(2, 2, 2, 2);
    auto* summary = new Frame("结果分类", results_);
    summary->setObjectName("XPFrame1(10)");
    auto* summaryColumn = new QVBoxLayout(summary);
    TreeView1_ = new TreeView(summary);
    TreeView1_->setObjectName("TreeView1");
    TreeView1_->setHeaderHidden(true);
    summaryColumn->addWidget(TreeView1_);
    summaryColumn->addWidget(Fd_List_.add(0, new RowList(summary)));
    Fd_List_[0]->setMaximumHeight(90);
    column->addWidget(summary);

    auto* details = new Frame("明细列表", results_);
    details->setObjectName("XPFrame1(11)");
    auto* detailGrid = new QGridLayout(details);
    detailGrid->addWidget(Fd_List_.add(1, new RowList(details)), 0, 0, 1, 4);
    Fd_List_[1]->setToolTip("单击列表，显示对象所在位置，按“Shift”+单击，显示选择对象");
    Fd_List_.add(2, new RowList(details))->hide();
    tb_Pfd_.add(1, new MultiButton("修 改", details));
    tb_Pfd_[1]->setToolTip("自动修复有一定风险！请认真核对！！！");
    tb_Pfd_.add(2, new MultiButton("重新查找", details));
    tb_Pfd_[2]->setToolTip("重新查找");
    detailGrid->addWidget(tb_Pfd_[1], 1, 0);
    detailGrid->addWidget(tb_Pfd_[2], 1, 1);
    detailGrid->addWidget(Rp_Ch_.add(18, new CheckBox("全部", details)), 1, 2);
    detailGrid->addWidget(Rp_Ch_.add(19, new CheckBox({}, details)), 1, 3);
    Rp_Ch_[19]->setToolTip("显示或隐蔽明细列表");
    detailGrid->addWidget(Rp_Ch_.add(21, new CheckBox("选取被踏对象", details)), 2, 0, 1, 2);
    Rp_Ch_[21]->setToolTip("只选择被列表中图物踏住的对象(非群组内)");
    detailGrid->addWidget(Rp_Ch_.add(22, new CheckBox("转图", details)), 2, 2);
    Rp_Ch_[22]->setToolTip("转800dpi,CMYK图");
    detailGrid->addWidget(Rp_Ch_.add(23, new CheckBox("适合对象", details)), 2, 3);
    Rp_Ch_[23]->setToolTip("“√”,显示适合到列表选择对象");
    auto* width = new QHBoxLayout;
    // The line width for repairs of the category "细线边框"; showCategory shows it for that key and
    // hides it for other keys.
    width->addWidget(Fd_T_.add(12, new TextBox("0.1", details)));
    widthUnit_ = new QLabel("mm", details);
    widthUnit_->setObjectName("Label1(80)");
    width->addWidget(widthUnit_);
    detailGrid->addLayout(width, 3, 0, 1, 2);

    bitmapFrame_ = new Frame({}, details);
    bitmapFrame_->setObjectName("Frame3(32)");
    auto* bitmapGrid = new QGridLayout(bitmapFrame_);
    bitmapGrid->addWidget(new QLabel("模式", bitmapFrame_), 0, 0);
    CFbmptype_ = new ComboBox(bitmapFrame_);
    CFbmptype_->setObjectName("CFbmptype");
    bitmapGrid->addWidget(CFbmptype_, 0, 1);
    bitmapGrid->addWidget(Fd_T_.add(11, new TextBox("350", bitmapFrame_)), 0, 2);
    bitmapGrid->addWidget(new QLabel("dpi", bitmapFrame_), 0, 3);
    bitmapGrid->addWidget(Rp_Ch_.add(12, new CheckBox("平滑", bitmapFrame_)), 1, 0);
    bitmapGrid->addWidget(Rp_Ch_.add(13, new CheckBox("透明", bitmapFrame_)), 1, 1);
    bitmapGrid->addWidget(Rp_Ch_.add(14, new CheckBox("去白底", bitmapFrame_)), 1, 2);
    detailGrid->addWidget(bitmapFrame_, 4, 0, 1, 4);
    auto* warning = new QLabel(kWarning, details);
    warning->setStyleSheet("color: rgb(255, 0, 0);");
    detailGrid->addWidget(warning, 5, 0, 1, 4);
    column->addWidget(details);
    // No category is chosen at the start, so the repair button and the options that go with it
    // wait for showCategory.
    tb_Pfd_[1]->hide();
    bitmapFrame_->hide();
    Fd_T_[12]->hide();
    widthUnit_->hide();
}

// The limits stay text here and are turned into numbers by lenient() and strict(). Together the
// two pages add all 24 repair boxes and all 15 limits; a box with a higher index would write past
// the end of its array.
PreflightOptions PreflightPanel::readOptions() const {
    PreflightOptions options;
    for (int i = 0; i < 24; ++i) options.find[size_t(i)] = Fd_Ch_[i]->value();
    for (const auto& [index, box] : Rp_Ch_.members()) options.repair[size_t(index)] = box->value();
    for (const auto& [index, box] : Fd_T_.members()) options.limits[size_t(index)] = box->value();
    options.scope = cbScope_->currentText().trimmed().toStdString();
    options.bitmapMode = CFbmptype_->currentText().toStdString();
    return options;
}

// Leaves the scope and the bitmap mode as the combos have them.
void PreflightPanel::showOptions(const PreflightOptions& options) {
    for (int i = 0; i < 24; ++i) Fd_Ch_[i]->setValue(options.find[size_t(i)]);
    for (const auto& [index, box] : Rp_Ch_.members()) box->setValue(options.repair[size_t(index)]);
    for (const auto& [index, box] : Fd_T_.members()) box->setValue(options.limits[size_t(index)]);
}

void PreflightPanel::Rp_Ch_Click(int index) {
    const auto value = [this](int i) { return Rp_Ch_[i]->value(); };
    switch (index) {
    case 16:
        // Ticking one corner style clears the other, and clearing one leaves the other alone, so
        // clicks can give either style or none, but not both.
        if (value(16)) Rp_Ch_[17]->setValue(0);
        break;
    case 17:
        if (value(17)) Rp_Ch_[16]->setValue(0);
        break;
    case 18: {
        const QString row =
            Fd_List_[1]->currentRow() >= 0 ? Fd_List_[1]->rowText(Fd_List_[1]->currentRow()) : "";
        // Without "全部" the button needs a row that can be repaired. The blank row is empty once
        // trimmed, a page header such as "==============第 3 页==============" is recognised by its
        // "=", and a repaired row by its "√".
        tb_Pfd_[1]->setEnabled(value(18) ||
                               (!row.trimmed().isEmpty() && !row.contains("√") && !row.contains("=")));
        break;
    }
    case 19:
        tb_Pfd_[1]->setEnabled(value(19) != 0);
        // Boxes 19 and 20 are one choice shown on two pages: whether the detail list is filled.
        // Each copies its value to the other.
        Rp_Ch_[20]->setValue(value(19));
        break;
    case 20: Rp_Ch_[19]->setValue(value(20)); break;
    // showCategory asks the same box when it words the button for tables.
    case 22: tb_Pfd_[1]->setText(value(22) == 1 ? "转 图" : "打 散"); break;
    default: break;
    }
}

void PreflightPanel::cbScope_Click() {
    const QString scope = cbScope_->currentText();
    // The boxes are locked or unlocked before the document is looked for, so this works with no
    // document open.
    Fd_T_[13]->setEnabled(scope == "自定页");
    Fd_T_[14]->setEnabled(scope == "自定页");
    HostApplication application;
    if (application.ActiveDocument().IsNull()) return;
    HostDocument document = application.ActiveDocument();
    // The two boxes show the range the scope stands for: 1 to 12 in a document of 12 pages, 5 to 5
    // when page 5 is active. For "自定页" the numbers stay as they are.
    if (scope == "全部页") {
        Fd_T_[13]->setValue("1");
        Fd_T_[14]->setValue(formatNumber(document.Pages().Count()));
    } else if (scope == "当前页") {
        Fd_T_[13]->setValue(formatNumber(document.ActivePage().Index()));
        Fd_T_[14]->setValue(formatNumber(document.ActivePage().Index()));
    }
}

void PreflightPanel::CFbmptype_Click() { Rp_Ch_[14]->setEnabled(CFbmptype_->currentText() == "黑白位图"); }

void PreflightPanel::tb_Pfd_Click(int index) {
    HostApplication application;
    if (application.Windows().Count() == 0 || application.ActiveDocument().IsNull()) return;
    // Button 1 repairs; "查 找" (0) and "重新查找" (2) both run the check.
    if (index == 1) {
        repair();
    } else {
        check();
    }
    // Reached as well when the check or the repair gave up early, so the keyboard goes back to the
    // host in those cases too.
    CD_Form::focusHost();
}

void PreflightPanel::check() {
    PreflightOptions options = readOptions();
    // The lists let go of the findings they show before a run that goes ahead replaces them.
    const auto letGo = [this] { clearDetailRows(); };
    // When the check does not run, the method ends here and the summary of the run before stays on
    // show.
    if (!runPreflight(HostApplication().ActiveDocument(), options, checked_, letGo).ran) return;
    showOptions(options);
    fillSummary();
    clearDetailRows();
    // Without box 20 the detail list stays empty until a category is chosen.
    if (options.repairs(20)) {
        rows_ = allDetailRows(checked_.store, checked_.pages);
        showDetailRows();
    }
    form_.jcbutton1_Click(9);
    // The caption and the visible options belonged to a category of the run before; they come back
    // with the next one chosen.
    tb_Pfd_[1]->setText("修 改");
    tb_Pfd_[1]->hide();
    bitmapFrame_->hide();
    Fd_T_[12]->hide();
    widthUnit_->hide();
}

void PreflightPanel::showDetailRows() {
    // The lists count rows in int, while rows_ may hold more; the surplus is left out instead of
    // turning into a negative count.
    const int count = int(std::min<size_t>(rows_.size(), size_t(std::numeric_limits<int>::max())));
    // The function captures the panel and not the rows, and makes a text when it is asked for one.
    // A repaired finding therefore reads differently as soon as the list asks again, but the
    // function must not be called after rows_ has shrunk.
    Fd_List_[1]->setRows(count, [this](int row) { return qs(rows_[size_t(row)].text()); });
    // The hidden list holds each row's locator, row for row beside the shown one.
    Fd_List_[2]->setRows(count, [this](int row) {
        const DetailRow& shown = rows_[size_t(row)];
        // A locator is written in digits and ASCII marks only.
        return shown.locator() ? QString::fromLatin1(shown.locator()->text()) : qs(shown.text());
    });
}

void PreflightPanel::clearDetailRows() {
    // The lists go first because their row functions index into rows_.
    Fd_List_[1]->clear();
    Fd_List_[2]->clear();
    rows_.clear();
    // clear() alone keeps the capacity, which is large after a list of hundreds of thousands of
    // rows.
    rows_.shrink_to_fit();
}

// The list and the tree get the same rows with the same texts, which is what lets a click on a
// summary row find its node.
void PreflightPanel::fillSummary() {
    TreeView1_->clear();
    QStringList summary;
    QTreeWidgetItem* radial = nullptr;
    for (const std::string& row : checked_.summary.rows) {
        summary.push_back(qs(row));
        QTreeWidgetItem* node = TreeView1_->addNode(qs(row));
        if (row.find("射线") != std::string::npos) radial = node;
    }
    Fd_List_[0]->setRows(std::move(summary));
    if (!radial) return;
    // Under the radial row: the radial transparencies of bitmaps and of other shapes.
    long long bitmaps = 0, shapes = 0;
    for (const Finding* finding : checked_.store.all()) {
        if (!finding->radial()) continue;
        // A condition that holds adds 1. find(...) == 0 means that the qualifier starts with "位图",
        // not merely contains it.
        bitmaps += finding->category == Category::EffectTransparency && finding->qualifier.find("位图") == 0;
        // Transparencies and fountain fills count here. A radial finding of another category adds
        // to neither number unless the line above took it.
        shapes += finding->radialShape();
    }
    TreeView1_->addNode(qs("位图(" + formatNumber(bitmaps) + ")"), radial);
    TreeView1_->addNode(qs("图形(" + formatNumber(shapes) + ")"), radial);
    radial->setExpanded(true);
}

void PreflightPanel::showCategory(const QString& text, bool fromSummary) {
    categoryText_ = text;
    // Splits the row's text into the category's key and its count. The key filters the details and
    // is kept for repair(); the whole text is kept as well, because repair() takes the count from
    // it again.
    const CategoryKey key = categoryKey(text.toStdString());
    category_ = key.key;
    clearDetailRows();
    const bool everything = text.startsWith("显示全部查找结果");
    // A row that names no category has nothing to list or repair; the detail rows are already gone
    // at this point.
    if (key.key.empty()) {
        tb_Pfd_[1]->hide();
        bitmapFrame_->hide();
        return;
    }
    if (Rp_Ch_[19]->value()) {
        static std::string wanted;
        wanted = key.key;
        // "显示全部查找结果" lists every finding, other rows those that listedUnder accepts for the key.
        rows_ = everything ? allDetailRows(checked_.store, checked_.pages)
                           : detailRows(checked_.store, checked_.pages, listedUnder, wanted);
        showDetailRows();
    }
    // The list of everything mixes categories, so no single repair fits it.
    tb_Pfd_[1]->setVisible(!everything);
    // The fix button says what it will do; a later test that holds has the last word.
    struct Caption {
        // One of these parts in the row's text is enough.
        std::vector<const char*> any;
        const char* caption;
    };
    // The summary list's rows stand for a whole category, so its captions say "全部".
    const Caption summaryCaptions[] = {
        {{"图"}, "转 图"},          {{"白色"}, "取消白色叠印"},
        {{"效果"}, "转 图"},        {{"问题"}, "修复问题透明"},
        {{"阴影"}, "全部打散"},     {{"字体"}, "全部转线"},
        {{"专色"}, "全部转四色"},   {{"4色"}, "全部转单黑"},
        {{"渐变"}, "转 图"},        {{"精确剪裁", "OLE"}, "转 图"},
        {{"节点", "OLE"}, "转 图"}, {{"锁定"}, "全部解锁"},
        {{"未锁"}, "全部锁定"},     {{"符号"}, "全部还原对象"},
        {{"射线"}, "转 图"},        {{"细线"}, "全部更改"},
    };
    // The order matters, as general parts come before special ones. "RGB矢量图(2)" first matches "图"
    // and gets "转 图", then matches "RGB矢量图" and ends as "转为CMYK". Likewise a text with "未锁定"
    // matches "锁定" first and has to meet "未锁" afterwards.
    const Caption treeCaptions[] = {
        {{"图"}, "转 图"},
        {{"白色"}, "取消白色叠印"},
        {{"效果"}, "转 图"},
        {{"问题透明"}, "修复问题透明"},
        {{"阴影", "3D", "轮廓图", "调和"}, "打 散"},
        {{"表格"}, Rp_Ch_[22]->value() == 1 ? "转 图" : "打 散"},
        {{"曲线轮廓"}, "转为对象"},
        {{"问题黑白图"}, "删 除"},
        {{"字体"}, "全部转曲"},
        {{"专色"}, "转为四色"},
        {{"4色"}, "转为单黑"},
        {{"渐变"}, "转 图"},
        {{"精确剪裁", "OLE"}, "转 图"},
        {{"节点"}, "转 图"},
        {{"锁定"}, "解 锁"},
        {{"未锁"}, "锁 定"},
        {{"▲"}, "锁 定"},
        {{"符号"}, "还原对象"},
        {{"近似高版本透明"}, "修复透明"},
        {{"RGB矢量图"}, "转为CMYK"},
        {{"射线"}, "转 图"},
        {{"◎"}, "转 图"},
        {{"闭合路径"}, "修 复"},
        {{"细线"}, "更 改"},
    };
    const std::string shown = text.toStdString();
    const auto captionTests =
        fromSummary ? std::span<const Caption>(summaryCaptions) : std::span<const Caption>(treeCaptions);
    for (const Caption& test : captionTests) {
        // "效果" counts only in a text without "阴影"; the other parts have no such condition.
        const bool holds = std::any_of(test.any.begin(), test.any.end(), [&](const char* part) {
            return shown.find(part) != std::string::npos &&
                   (std::string(part) != "效果" || shown.find("阴影") == std::string::npos);
        });
        if (holds) tb_Pfd_[1]->setText(test.caption);
    }
    // repair() adds "√" to a node when nothing of it was left over, so a finished category cannot
    // be started again from there.
    tb_Pfd_[1]->setEnabled(key.count > 0 && !text.contains("√"));
    // The bitmap options belong to the repair that paints a bitmap, whatever the category's name holds.
    bitmapFrame_->setVisible(!everything && tb_Pfd_[1]->text() == "转 图");
    if (key.key.find("图") != std::string::npos) {
        CFbmptype_->clear();
        // A bitmap has a mode it can keep, so "原模式" comes first for bitmap keys. For "RGB矢量图",
        // which holds "图" but not "位图", the choice starts at "CMYK位图".
        if (key.key.find("位图") != std::string::npos || key.key.find("黑白图") != std::string::npos)
            CFbmptype_->addItem("原模式");
        CFbmptype_->addItems({"CMYK位图", "RGB位图", "灰阶位图", "黑白位图"});
        CFbmptype_->setCurrentIndex(0);
        // activated is not emitted when the index is set from code, so the "去白底" box is brought in
        // line by hand.
        CFbmptype_Click();
    }
    // Compares the whole key, unlike the captions, which go by parts of the text.
    Fd_T_[12]->setVisible(key.key == "细线边框");
    widthUnit_->setVisible(key.key == "细线边框");
    // The document's fonts are converted all at once: from the tree, "全部" is ticked and out of the way.
    if (!fromSummary && !everything && text.indexOf("(0)") < 1) {
        if (key.key == "文档字体") {
            Rp_Ch_[18]->setValue(1);
            Rp_Ch_[18]->hide();
        } else {
            Rp_Ch_[18]->show();
        }
    }
}

void PreflightPanel::locateRow(int row) {
    if (row < 0 || row >= int(rows_.size())) return;
    HostDocument document = HostApplication().ActiveDocument();
    // A locator is a page number and shape ids of the document that was checked; in another
    // document they could lead to a different shape.
    if (document.IsNull() || !(document == checked_.document)) return;
    const DetailRow& shown = rows_[size_t(row)];
    // Null for the blank row and the page header, which therefore turn the repair button off
    // unless "全部" is ticked.
    const Finding* finding = shown.finding;
    // Whether a row is done is the finding's to say: a spot or a font may carry "√" in its name.
    if (Rp_Ch_[18]->value() <= 0) tb_Pfd_[1]->setEnabled(finding && !finding->marked());
    if (shown.header > 0) {
        // A page header goes to its page.
        if (shown.header <= document.Pages().Count()) document.Pages().Item(shown.header).Activate();
        return;
    }
    if (!shown.locator() || (finding && finding->marked())) return;
    const Locator& locator = *shown.locator();
    HostShape shape = locate(document, locator);
    if (shape.IsNull()) {
        // The shape can no longer be found. Clearing the selection keeps an earlier one from
        // passing for the result.
        document.ClearSelection();
        return;
    }
    // With "适合对象" the view first goes to what was selected before, as the edit is left.
    HostWindow window = HostApplication().ActiveWindow();
    if (Rp_Ch_[23]->value() == 1 && !window.IsNull()) window.ActiveView().ZoomToSelection();
    // Pages count from 1. The page is activated before the shape is selected, and the search for
    // shapes underneath relies on ActivePage being this one.
    document.Pages().Item(locator.page).Activate();
    shape.Select();
    if (Rp_Ch_[21]->value()) {
        // "选取被踏对象": the shapes the located one lies on.
        const HostShapeRange under =
            Rp_Ch_[23]->value() == 1 ? shapesUnder(document.ActivePage(), shape) : HostShapeRange();
        document.ClearSelection();
        under.CreateSelection();
    }
    // Shift and a click show the located shape.
    if (QApplication::keyboardModifiers() == Qt::ShiftModifier && !window.IsNull())
        window.ActiveView().ShowSelection();
}

void PreflightPanel::repair() {
    HostDocument document = HostApplication().ActiveDocument();
    PreflightOptions options = readOptions();
    // The choices are stored before anything is repaired, so they are kept even when the repair is
    // refused below.
    options.write();
    // Fonts are converted through the document and not through the rows, so this works with an
    // empty detail list; box 15 is passed on to allTextToCurves.
    if (category_ == "文档字体") {
        allTextToCurves(document, options.repairs(15));
        if (QTreeWidgetItem* node = TreeView1_->currentItem()) node->setText(0, node->text(0) + "√");
        tb_Pfd_[1]->setEnabled(false);
        return;
    }
    std::vector<Finding*> chosen;
    const auto take = [&](int row) {
        // Headers and blank rows hold no finding: a page with two findings takes four rows and
        // gives two.
        if (row < 0 || row >= int(rows_.size()) || !rows_[size_t(row)].finding) return;
        // The rows give a const view, but the findings live in checked_, which is not const, so
        // casting it away is allowed.
        chosen.push_back(const_cast<Finding*>(rows_[size_t(row)].finding));
    };
    if (options.repairs(18)) {
        for (int row = 0; row < int(rows_.size()); ++row) take(row);
    } else {
        const int row = Fd_List_[1]->currentRow();
        const Finding* finding = row >= 0 && row < int(rows_.size()) ? rows_[size_t(row)].finding : nullptr;
        // A single row has to hold a finding that is not yet repaired. With "全部" the marked ones
        // are handed over too.
        if (!finding || finding->marked()) {
            showMessage("请在明细列表选择修改项目！", "温馨提示", MessageIcon::Information);
            return;
        }
        take(row);
    }
    // The splash counts the marked rows against the count the category's row shows.
    const double count = categoryKey(categoryText_.toStdString()).count;
    // The index of the last row to be worked on: 4 for a whole list of five rows, else the current
    // row.
    const long long last = options.repairs(18) ? Fd_List_[1]->count() - 1 : Fd_List_[1]->currentRow();
    Sd_Dag& splash = Sd_Dag::show();
    splash.Label3->setText(qs("1/" + formatNumber(count)));
    splash.Label2->setText("已用0秒");
    // The count is a double and is brought into 0 to 2^30 before it is narrowed to the int that
    // the bar takes.
    splash.XPProgressBar1->setMaximum(
        static_cast<int>(std::clamp<long long>(roundHalfEven(count), 0, 1 << 30)));
    // repaint() draws at once. The repair holds this thread until it is done, so a mere update()
    // would wait for the event loop.
    splash.repaint();
    const auto progress = [&](long long done, long long seconds) {
        // Looked up at each step and not taken from the reference above, so that a splash that is
        // gone by then is passed over.
        Sd_Dag* shown = Sd_Dag::instance();
        if (!shown) return;
        // An empty text or a missing colour means no change: the label keeps what it showed.
        const RepairStatus status = repairStatus(done, count, last);
        if (!status.status.empty()) shown->Label1->setText(qs(status.status));
        // The colour is written as six hexadecimal digits, filled with zeros from the left: 255
        // gives "#0000ff".
        if (status.colour)
            shown->Label1->setStyleSheet(QString("color: #%1;").arg(*status.colour, 6, 16, QChar('0')));
        if (!status.counter.empty()) {
            shown->Label3->setText(qs(status.counter));
            shown->XPProgressBar1->setValue(static_cast<int>(done));
        }
        shown->Label2->setText(qs("已用" + formatNumber(double(seconds)) + "秒"));
        shown->repaint();
    };
    const RepairOutcome outcome = repairFindings(document, checked_, options, category_, chosen, progress);
    // The splash goes before either message is shown, whether the repair ran or not.
    Sd_Dag::unload();
    if (!outcome.ran) {
        showMessage(outcome.message, "温馨提示", MessageIcon::Information);
        return;
    }
    // The rows read their findings, which now say what was repaired.
    Fd_List_[1]->rowsChanged();
    // With something left unrepaired the node stays without "√", so showCategory keeps the button
    // available for another attempt.
    if (outcome.notRepaired == 0)
        if (QTreeWidgetItem* node = TreeView1_->currentItem()) node->setText(0, node->text(0) + "√");
    showMessage(outcome.message, "温馨提示", MessageIcon::Information);
}

}  // namespace ovelin
