/*
 * Builds and runs the window for numbered or personalised copies. The naming buttons and clicks on
 * the list's headings give shapes in the document the names by which the generator later finds
 * them. A run gathers the boxes into one options value, hands it to generateVarData with hooks for
 * progress and crop marks, and shows the result or the refusal. open() keeps a single dialog; its
 * grid and mark boxes are filled from the settings when it is created and written back when it is
 * destroyed, while a loaded table lasts until another replaces it or the dialog goes.
 */
#include "addin/vardata/no_dag_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <filesystem>

#include "addin/entry/commands.h"
#include "addin/marks/marks.h"
#include "addin/marks/marks_panel.h"
#include "addin/palette/cd_form.h"
#include "addin/shared/command.h"
#include "addin/shared/names.h"
#include "addin/shared/numbers.h"
#include "platform/prompts.h"
#include "platform/settings.h"

namespace ovelin {
namespace {

// Set by open() and cleared by the destructor; null means that the next open() has to build a
// dialog.
NO_Dag* theDialog = nullptr;

constexpr const char* kSetting = "No_F";
constexpr const char* kTitle = "温馨提示";
constexpr const char* kNothingSelected = "没有选择物件，请选择物件";
constexpr const char* kNoText = "选择的对象没有文字或对象群组（如文字对象群组，请先解散群组）";
constexpr const char* kNoPicture = "选择的对象没有图片或对象群组（如图片对象群组，请先解散群组）";

/// A stored field: the typed text without its blanks, so that the list reads back field for field.
std::string fieldOf(const QString& text) {
    std::string field = text.toStdString();
    // A blank left inside a field would split it in two and shift all the fields after it: "1 000"
    // is stored as "1000".
    std::erase(field, ' ');
    return field;
}

// An object at namespace scope, so the command is registered while the module's statics are
// initialised, without a call from elsewhere.
const CommandRegistration show("ShowVariableData", [](const CommandArguments&) { NO_Dag::open(); });

}  // namespace

NO_Dag* NO_Dag::instance() { return theDialog; }

NO_Dag* NO_Dag::open() {
    if (!theDialog) {
        theDialog = new NO_Dag(CD_Form::hostWindow());
        // 关闭 only hides it; its close box unloads it, which stores the boxes, and the next open
        // starts again from what was stored.
        theDialog->setAttribute(Qt::WA_DeleteOnClose, true);
        // Done only for a new dialog: one that was merely hidden keeps its typed values and its
        // table.
        if (const auto stored = readSetting(kSetting)) theDialog->restore(*stored);
    }
    theDialog->show();
    theDialog->raise();
    return theDialog;
}

NO_Dag::NO_Dag(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("NO_Dag");
    setWindowTitle("可变数据(要先自订模板)");
    // A dialog constructed directly survives being closed; open() switches this on for the one it
    // makes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    outer->addLayout(left);

    // The boxes are made without a parent. Adding them to a layout that is set on a widget makes
    // them that widget's children, and it deletes them.
    const auto box = [](const char* text, const char* name) {
        auto* made = new TextBox(text);
        made->setObjectName(name);
        made->setMaximumWidth(60);
        return made;
    };

    // The control arrays are keyed by index and other methods reach the controls by it, so an
    // index is not free to change. The keys need not follow one another: the frames use 12, 1 and
    // 0.
    Frame* grid = XPFrame1_.add(12, new Frame("∝ 排列 <", this));
    auto* gridLayout = new QGridLayout(grid);
    SP_LN_ = box("4", "SP_LN");
    SP_OffL_ = box("2", "SP_OffL");
    SP_TN_ = box("5", "SP_TN");
    SP_offT_ = box("2", "SP_offT");
    gridLayout->addWidget(new QLabel("左右"), 0, 0);
    gridLayout->addWidget(SP_LN_, 0, 1);
    gridLayout->addWidget(new QLabel("开位"), 0, 2);
    gridLayout->addWidget(SP_OffL_, 0, 3);
    gridLayout->addWidget(new QLabel("mm"), 0, 4);
    gridLayout->addWidget(new QLabel("上下"), 1, 0);
    gridLayout->addWidget(SP_TN_, 1, 1);
    gridLayout->addWidget(new QLabel("开位"), 1, 2);
    gridLayout->addWidget(SP_offT_, 1, 3);
    gridLayout->addWidget(new QLabel("mm"), 1, 4);
    left->addWidget(grid);

    Frame* serial = XPFrame1_.add(1, new Frame("∝ 流水码设置 <", this));
    auto* serialLayout = new QGridLayout(serial);
    jcbutton1_ = new MultiButton("设为流水码", serial);
    jcbutton1_->setObjectName("jcbutton1");
    jcbutton1_->setToolTip("点击把当前选择对象设为流水码");
    serialLayout->addWidget(Label1_.add(1, new QLabel("编号格式")), 0, 0);
    const char* tips[] = {"编码前缀", "开始流水码", "编码后缀"};
    const char* defaults[] = {"", "1", "", "10"};
    // Indexes 0 to 3 are the prefix, the first number, the suffix and the end number, and
    // options() reads them by index. Only the first three have a tip, hence the test before `tips`
    // is read.
    for (int i = 0; i < 4; ++i) {
        TextBox* field = clw_.add(i, new TextBox(defaults[i]));
        field->setMaximumWidth(70);
        if (i < 3) field->setToolTip(tips[i]);
    }
    serialLayout->addWidget(clw_[0], 0, 1);
    serialLayout->addWidget(clw_[1], 0, 2);
    serialLayout->addWidget(clw_[2], 0, 3);
    QLabel* example = Label1_.add(5, new QLabel("如：2014XXXX05,NO.XXXX..."));
    example->setToolTip("XXXX为流水号");
    serialLayout->addWidget(example, 1, 0, 1, 4);
    serialLayout->addWidget(new QLabel("结束编号"), 2, 0);
    serialLayout->addWidget(clw_[3], 2, 1);
    ChckO_ = new CheckBox("不够位数前加“0”");
    ChckO_->setObjectName("ChckO");
    ChckO_->setToolTip("如：01，001，0001...");
    ChckO_->setValue(1);
    serialLayout->addWidget(ChckO_, 2, 2, 1, 2);
    serialLayout->addWidget(jcbutton1_, 3, 0, 1, 4);
    left->addWidget(serial);

    auto* marks = new Frame("∝ 角线设置(详细设置请在主版面设置) <", this);
    marks->setObjectName("XPFrame2");
    auto* marksLayout = new QGridLayout(marks);
    const char* markLabels[] = {"出血", "规长", "偏移", "线粗"};
    const char* markDefaults[] = {"0", "3", "3", "0.1"};
    // Two fields to a row: index 3 gives row 1, with the label in column 2 and the box in column
    // 3.
    for (int i = 0; i < 4; ++i) {
        TextBox* field = Mark_T_.add(i, new TextBox(markDefaults[i]));
        field->setToolTip("单位mm");
        field->setMaximumWidth(50);
        marksLayout->addWidget(new QLabel(markLabels[i]), i / 2, (i % 2) * 2);
        marksLayout->addWidget(field, i / 2, (i % 2) * 2 + 1);
    }
    Pg_off_ = box("7", "Pg_off");
    Pg_off_->setToolTip("四边到页面边距注：当主版面角线设适合页面时，此设定无效）");
    marksLayout->addWidget(new QLabel("页边"), 2, 0);
    marksLayout->addWidget(Pg_off_, 2, 1);
    CheckSpell_ = new CheckBox("加角线");
    CheckSpell_->setObjectName("CheckSpell");
    marksLayout->addWidget(CheckSpell_, 2, 2, 1, 2);
    add_Pw_ = new CheckBox;
    add_Pw_->setObjectName("add_Pw");
    add_Pw_->setToolTip("把生成的对象置入指定的容器内");
    jcbutton2_ = new MultiButton("设为容器", marks);
    jcbutton2_->setObjectName("jcbutton2");
    jcbutton2_->setToolTip("点击把当前选择对象设为容器");
    marksLayout->addWidget(add_Pw_, 3, 0);
    marksLayout->addWidget(jcbutton2_, 3, 1, 1, 3);
    left->addWidget(marks);

    auto* buttons = new QHBoxLayout;
    const char* captions[] = {"生成", "关闭", "载入数据", "撤消"};
    // The order on screen is not that of the indexes: undo, index 3, stands second.
    // Button_SpeS_Click switches on the index, not on the position.
    for (const int index : {0, 3, 1, 2}) {
        MultiButton* button = Button_SpeS_.add(index, new MultiButton(captions[index], this));
        buttons->addWidget(button);
    }
    Button_SpeS_[1]->setForeColor(QColor(255, 0, 0));
    Button_SpeS_[2]->setForeColor(QColor(0, 0, 255));
    Button_SpeS_[2]->setToolTip(
        "可导入EXCEL文件及文本格式，第1行为表头 格式（图片：@图片；文本：@+任意不同名）");
    left->addLayout(buttons);
    ProBar_ = new ProgressBar(this);
    ProBar_->setObjectName("ProBar");
    ProBar_->hide();
    left->addWidget(ProBar_);
    Label3_ = new QLabel(this);
    Label3_->setObjectName("Label3");
    left->addWidget(Label3_);
    Label2_ = new QLabel(this);
    Label2_->setObjectName("Label2");
    left->addWidget(Label2_);
    left->addStretch(1);

    Frame* tableFrame =
        XPFrame1_.add(0, new Frame("∝ 可变数据 < （选择对象点击列表标题设定为可变数据）", this));
    auto* tableLayout = new QVBoxLayout(tableFrame);
    ListView1_ = new ListView(tableFrame);
    ListView1_->setObjectName("ListView1");
    ListView1_->setToolTip("注:最多可导入10列，500行记录");
    ListView1_->header()->setSectionsClickable(true);
    tableLayout->addWidget(ListView1_);
    // Out of sight until a table with columns is loaded; widenForTable shows it.
    tableFrame->hide();
    outer->addWidget(tableFrame, 1);

    Button_SpeS_.on(&MultiButton::clicked, [this](int index) { Button_SpeS_Click(index); });
    connect(jcbutton1_, &MultiButton::clicked, this, [this] { jcbutton1_Click(); });
    connect(jcbutton2_, &MultiButton::clicked, this, [this] { jcbutton2_Click(); });
    connect(ListView1_->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListView1_ColumnClick(column); });
}

NO_Dag::~NO_Dag() {
    // Another instance, made without open(), must not clear the pointer to the shared one.
    if (theDialog == this) theDialog = nullptr;
    // Destructors are noexcept by default, so an exception that got out of here would end the
    // program. The boxes can still be read, because the child widgets are deleted only after this
    // body, by the base class.
    try {
        writeSetting(kSetting, storedValue());
    } catch (const std::exception&) {
    }
}

std::string NO_Dag::storedValue() const {
    const QString texts[] = {SP_LN_->text(),     SP_TN_->text(),     SP_OffL_->text(),
                             SP_offT_->text(),   Mark_T_[0]->text(), Mark_T_[1]->text(),
                             Mark_T_[2]->text(), Mark_T_[3]->text(), Pg_off_->text()};
    std::string value;
    for (const QString& text : texts) value += fieldOf(text) + ' ';
    return value + (ChckO_->value() ? "1" : "0");
}

void NO_Dag::restore(const std::string& stored) {
    if (stored.empty()) return;
    const std::vector<std::string> fields = splitAtBlanks(stored);
    TextBox* boxes[] = {SP_LN_,     SP_TN_,     SP_OffL_,   SP_offT_, Mark_T_[0],
                        Mark_T_[1], Mark_T_[2], Mark_T_[3], Pg_off_};
    // A shorter stored text fills the boxes it reaches and leaves the others at their defaults.
    for (size_t i = 0; i < 9 && i < fields.size(); ++i) boxes[i]->setValue(fields[i]);
    // The tenth field is the tick; when it is not a number the box keeps its state.
    if (fields.size() > 9)
        if (const auto state = strictNumber(fields[9])) ChckO_->setValue(int(roundHalfEven(*state)));
}

// Reads the boxes in two ways. The grid and page margin are strict: "4x" gives none, which
// planCardSheet refuses with a message. The serial numbers and mark sizes are lenient: "3mm" reads
// 3, and a text without a leading number reads 0.
VarDataOptions NO_Dag::options() const {
    VarDataOptions options;
    options.serial.prefix = clw_[0]->value();
    options.serial.start = roundHalfEven(leadingNumber(clw_[1]->value()));
    options.serial.suffix = clw_[2]->value();
    // The padding width is the length of the end number as typed, leading zeros included: "0100"
    // makes 100 copies and pads to 4 digits, so number 1 becomes "0001".
    options.serial.width = int(clw_[3]->text().size());
    options.serial.pad = ChckO_->value() != 0;
    options.copies = roundHalfEven(leadingNumber(clw_[3]->value()));
    options.container = add_Pw_->value() != 0;
    options.sheet.across = strictNumber(SP_LN_->value());
    options.sheet.down = strictNumber(SP_TN_->value());
    options.sheet.gapX = strictNumber(SP_OffL_->value());
    options.sheet.gapY = strictNumber(SP_offT_->value());
    options.sheet.margin = strictNumber(Pg_off_->value());
    options.sheet.marks = CheckSpell_->value() != 0;
    options.sheet.bleed = leadingNumber(Mark_T_[0]->value());
    options.sheet.markLength = leadingNumber(Mark_T_[1]->value());
    options.sheet.markOffset = leadingNumber(Mark_T_[2]->value());
    options.sheet.markWidth = leadingNumber(Mark_T_[3]->value());
    // Points at the dialog's own table, so the options hold good only until the table is replaced
    // or the dialog is destroyed. Without a table the pointer stays null and no field is filled.
    if (table_) options.table = &*table_;
    // Pictures are looked for in the folder of the table's file and below it.
    options.pictureFolder = folderPart(tablePath_);
    return options;
}

void NO_Dag::Button_SpeS_Click(int index) {
    switch (index) {
    case 0:
        LSNo();
        CD_Form::focusHost();
        return;
    case 1:
        hide();
        CD_Form::focusHost();
        return;
    case 2: {
        FileQuestion question;
        question.title = "载入数据";
        question.filters = {"Excel2003文件 (*.xls)", "文本文件 (*.txt)"};
        const std::vector<std::string> chosen = prompter().chooseFiles(question);
        std::error_code error;
        // With the error code, exists() reports a failed check as false instead of throwing.
        if (!chosen.empty() && std::filesystem::exists(chosen.front(), error)) LoadEXL(chosen.front());
        // Runs also after a cancelled choice or a refused file; the list then shows only if an
        // earlier table is still held.
        widenForTable();
        return;
    }
    case 3:
        // Takes back the document's latest undo step, whether or not this dialog made it. A run is
        // one step, so one press removes all its copies.
        try {
            HostDocument document = HostApplication().ActiveDocument();
            BatchScope batch(document);
            document.Undo(1);
        } catch (const HostError& error) {
            showMessage(error.what(), "出错啦", MessageIcon::Warning);
        }
        CD_Form::focusHost();
        return;
    default: return;
    }
}

// Reads the file before touching anything: when the read fails, the earlier table, its path and
// the list stay as they were.
bool NO_Dag::LoadEXL(const std::string& path) {
    TableRead read = readTable(path);
    if (!read.table) {
        showMessage(read.error, kTitle, MessageIcon::Warning);
        return false;
    }
    // Table and path change together, since options() derives the picture folder from the path.
    table_ = std::move(read.table);
    tablePath_ = path;
    ListView1_->clear();
    QStringList headers;
    for (const std::string& header : table_->headers) headers << QString::fromStdString(header);
    ListView1_->setColumns(headers);
    for (const auto& record : table_->records) {
        QStringList cells;
        for (const std::string& value : record) cells << QString::fromStdString(value);
        ListView1_->addRow(cells);
    }
    // The record count is the largest end number that a run accepts with this table. It also sets
    // the padding width: 120 records give 3 digits.
    clw_[3]->setValue(formatNumber(table_->recordCount()));
    Label3_->setText(QString("共导入【%1】个记录").arg(table_->recordCount()));
    return true;
}

void NO_Dag::widenForTable() {
    if (table_ && table_->columnCount() > 0) XPFrame1_[0]->show();
    ListView1_->header()->setDefaultSectionSize(100);
    adjustSize();
}

// Gives `name` to one shape of the selection. With a type, the active shape is taken if it has
// that type, else the first selected shape that does. Without a type it is the active shape, or
// the last of the selection when none is active. Members of a selected group are not looked into,
// which is why the refusals ask to ungroup first.
void NO_Dag::nameShape(const std::string& name, std::optional<ShapeType> type, const std::string& refusal) {
    try {
        HostDocument document = HostApplication().ActiveDocument();
        const HostShapeRange selected = document.SelectionRange();
        if (selected.Count() == 0) {
            showMessage(kNothingSelected, kTitle, MessageIcon::Information);
            document.ClearSelection();
            return;
        }
        HostShape target = document.ActiveShape();
        if (type && (target.IsNull() || target.Type() != *type)) {
            // Emptied so that the null test after the loop tells whether a shape of the type was
            // found.
            target = {};
            for (const HostShape& shape : selected.Items())
                if (shape.Type() == *type) {
                    target = shape;
                    break;
                }
            if (target.IsNull()) {
                showMessage(refusal, kTitle, MessageIcon::Information);
                document.ClearSelection();
                return;
            }
        }
        if (target.IsNull()) target = selected.LastShape();
        // Opened after the last refusal, so that only the renaming falls within it.
        UndoScope undo(document, "命名");
        target.SetName(name);
    } catch (const HostError& error) {
        showMessage(error.what(), "出错啦", MessageIcon::Warning);
    }
}

// The name must stay equal to the generator's kSerialName, which it looks for on text shapes only.
void NO_Dag::jcbutton1_Click() { nameShape("@Nob", ShapeType::Text, kNoText); }

// The name must stay equal to the generator's kContainerName. A shape of any type may be the
// container, so no refusal text is needed.
void NO_Dag::jcbutton2_Click() { nameShape("@aP", std::nullopt, {}); }

void NO_Dag::ListView1_ColumnClick(int column) {
    const QTreeWidgetItem* header = ListView1_->headerItem();
    // The column comes from a click and is checked before the heading is read.
    if (!header || column < 0 || column >= ListView1_->columnCount()) return;
    const std::string text = header->text(column).toStdString();
    // The same test as the generator's isPictureField, and the two must agree: a heading "图片2"
    // asks for a bitmap here, and the shape named "@图片2" is filled with a picture there.
    const bool picture = text.find("图片") != std::string::npos;
    nameShape("@" + text, picture ? ShapeType::Bitmap : ShapeType::Text, picture ? kNoPicture : kNoText);
}

void NO_Dag::LSNo() {
    const HostDocument document = activeDocument();
    if (document.IsNull()) return;
    VarDataHooks hooks;
    hooks.progress = [this](long long done, long long total, const std::string& status) {
        ProBar_->show();
        // The counts are long long and the bar takes int, so both are capped at 2 to the power of
        // 30 before the cast.
        ProBar_->setMaximum(int(std::min<long long>(total, 1 << 30)));
        ProBar_->setValue(int(std::min<long long>(done, 1 << 30)));
        // The marks stage reports an empty status, which leaves the last text standing.
        if (!status.empty()) Label3_->setText(QString::fromStdString(status));
    };
    // Read once, so the whole run works with the same values. It must outlive the marks hook,
    // which holds it by reference.
    const VarDataOptions options = this->options();
    hooks.marks = [&options](HostDocument page, const std::string& note) {
        MarksPanel* panel = MarksPanel::instance();
        // An existing marks panel supplies the settings that this dialog lacks; the four sizes
        // typed here then replace the panel's. Without a panel the defaults are used.
        MarkOptions marks = panel ? panel->markOptions() : MarkOptions{};
        marks.values = {options.sheet.bleed, options.sheet.markLength, options.sheet.markOffset,
                        options.sheet.markWidth};
        marks.cropLineWidth = options.sheet.markWidth;
        marks.label.note = note;
        if (panel) panel->setNote(QString::fromStdString(note));
        page.ClearSelection();
        drawCropMarks(page, marks);
    };
    VarDataResult result;
    try {
        result = generateVarData(document, options, hooks);
    } catch (const HostError& error) {
        // After a throw `result` still has `made` false, so this text is shown below like any
        // refusal.
        result.message = std::string("生成失败，文件已恢复原样：") + error.what();
    }
    // The hook left the last sheet's note in the panel; it is reset after a failed run too.
    if (MarksPanel* panel = MarksPanel::instance(); panel && CheckSpell_->value()) panel->setNote("无");
    ProBar_->hide();
    if (result.made) {
        Label3_->setText(QString::fromStdString(result.status));
        return;
    }
    showMessage(result.message, kTitle, MessageIcon::Information);
    // A count that was too high is selected in its box, ready to be typed over.
    if (result.refusedCount) {
        clw_[3]->setFocus();
        clw_[3]->selectAll();
    }
}

}  // namespace ovelin
