/*
 * Builds the printer's-marks panel and turns its controls into work: a button press collects ticks
 * and numbers into a MarkOptions or CtpOptions and hands them to the drawing, plate or publishing
 * code. The controls themselves hold the state, and two functions given to the form load them from
 * the settings and save them back. The plate list, the notes, the company name and the mark font
 * are written to the settings as soon as they are edited. Controls are addressed by index
 * throughout, so the caption tables, the constructor and the code that reads the controls must
 * agree on every position.
 */
#include "addin/marks/marks_panel.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <ctime>
#include <filesystem>

#include "addin/entry/commands.h"
#include "addin/marks/ctp.h"
#include "addin/marks/spots.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/palette/placement.h"
#include "addin/shared/command.h"
#include "addin/shared/names.h"
#include "addin/shared/numbers.h"
#include "platform/clock.h"
#include "platform/processes.h"
#include "platform/prompts.h"
#include "platform/settings.h"

namespace ovelin {
namespace {

// Set by the constructor and cleared when the panel is destroyed, so that instance() gives null
// rather than a dangling pointer once the palette has gone.
MarksPanel* thePanel = nullptr;

const PalettePartRegistration registration(0, 20, [](CD_Form& form) { return new MarksPanel(form); });

// One number box: its caption and starting text. The value is text because the box is free to type
// in and is parsed only when it is read.
struct Box {
    const char* label;
    const char* text;
};
// The position here is the index in Mark_T_. Boxes 0 to 3 make up MarkValues and are saved under
// "Corp"; box 4 is the gripper margin, which choosing a plate overwrites; box 5 is the side lay of
// the plate positioning.
constexpr Box kMarkBoxes[] = {{"出血", "3"},   {"线长", "3"}, {"偏移", "0"},
                              {"线粗", "0.1"}, {"咬口", "0"}, {"拉归", "5"}};

// An empty tip means that no tooltip is set. The tip must not be null, since the constructor looks
// at its first character.
struct Option {
    const char* caption;
    bool ticked;
    const char* tip;
};
// The position is the index in Check_Md_ and also the place of the state saved under "Spell_M", so
// an entry put in the middle would shift both the code's indexes and the users' saved ticks. Three
// entries share one caption and differ only by position: 4 sets marginFromTrim, 5 sideLayFromTrim
// and 10 shiftHalf.
constexpr Option kMarkOptions[] = {
    {"单切线", false, ""},
    {"十字居中", true, ""},
    {"保存", true, "打“√”时，确定保存自动处理该选项"},
    {"单对边十字", false, "单对边十字"},
    {"-出血", false, ""},
    {"-出血", false, ""},
    {"导出", true, "打“√”时，确定保存自动处理该选项"},
    {"打开PDF文件夹", true, "打“√”时，完成保存后，自动打开PDF文件夹"},
    {"色标在咬口", true, ""},
    {"四角十字", false, ""},
    {"-出血", false, ""},
};
// Indexes of Add_La_, saved in this order under "Spell_T"; the rule about positions is the same as
// for kMarkOptions.
constexpr Option kLabelOptions[] = {
    {"文件名", true, ""},
    {"日期", true, ""},
    {"公司名", false, "按右键，重新输入公司名"},
    {"咬口", false, ""},
    {"四色文字", true, "按右键，重新输入字体名称及字号"},
    {"CTP", false, ""},
    {"色标在前", true, ""},
    {"适合页面", true, ""},
};

// A setting that is absent reads as an empty string, so callers need only one test for "nothing
// stored".
std::string trimmedSetting(const char* key) { return trimmed(readSetting(key).value_or("")); }

// A setting that cannot be written must not break off a click or the saving of the other settings,
// so the exception ends here and the control keeps its new value.
void writeQuietly(const char* key, const std::string& value) {
    try {
        writeSetting(key, value);
    } catch (const std::exception&) {
    }
}

}  // namespace

MarksPanel* MarksPanel::instance() { return thePanel; }

// The defaults from the tables go in first and stay wherever the settings hold nothing, because
// loading happens later, through the function given to the form at the end.
MarksPanel::MarksPanel(CD_Form& form) : Frame("∝ 角线 <", form.page(0)), form_(form) {
    setObjectName("MarksPanel");
    thePanel = this;
    // Qt emits destroyed from the QObject destructor, when the MarksPanel part no longer exists,
    // so the handler touches only the static pointer and captures nothing.
    connect(this, &QObject::destroyed, [] { thePanel = nullptr; });
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);

    // Three pairs of caption and box to a row: box 4 goes to row 4 / 3 = 1, its caption in column
    // (4 % 3) * 2 = 2 and the box itself in column 3.
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(kMarkBoxes[i].label, this);
        auto* box = Mark_T_.add(i, new TextBox(kMarkBoxes[i].text, this));
        box->setMaximumWidth(44);
        if (i <= 3) box->setToolTip("单位mm");
        grid->addWidget(label, i / 3, (i % 3) * 2);
        grid->addWidget(box, i / 3, (i % 3) * 2 + 1);
    }
    int row = 2;
    // Three ticks to a row, each two columns wide. Index 10 lands in row 2 + 10 / 3 = 5, so rows 2
    // to 5 are taken and the next block starts four rows further down; the same sum for eight
    // label options takes three rows.
    for (int i = 0; i < 11; ++i) {
        auto* box = Check_Md_.add(i, new CheckBox(kMarkOptions[i].caption, this));
        box->setValue(kMarkOptions[i].ticked);
        if (*kMarkOptions[i].tip) box->setToolTip(kMarkOptions[i].tip);
        grid->addWidget(box, row + i / 3, (i % 3) * 2, 1, 2);
    }
    // Matches the table, where centred crosses start ticked; optionClicked() and readSettings()
    // keep this box disabled for as long as that tick is on.
    Check_Md_[3]->setEnabled(false);
    Check_Md_.on(&CheckBox::clicked, [this](int index) { optionClicked(index); });
    row += 4;
    for (int i = 0; i < 8; ++i) {
        auto* box = Add_La_.add(i, new CheckBox(kLabelOptions[i].caption, this));
        box->setValue(kLabelOptions[i].ticked);
        if (*kLabelOptions[i].tip) box->setToolTip(kLabelOptions[i].tip);
        grid->addWidget(box, row + i / 3, (i % 3) * 2, 1, 2);
    }
    Add_La_.on(&CheckBox::clicked, [this](int index) {
        if (index != 2) return;
        // The company name is kept with the option's state after a ","; the first tick asks for it.
        const std::string state = formatNumber(Add_La_[2]->value());
        const std::string stored = trimmedSetting("Comp");
        // A stored name without a comma gets its state added even when the option is being
        // unticked, as the line after this one leaves the handler.
        if (!stored.empty() && stored.find(',') == std::string::npos)
            writeQuietly("Comp", stored + "," + state);
        if (!Add_La_[2]->value()) return;
        if (stored.empty()) {
            // Cancelling stores just the comma and the state. That is no longer an empty setting,
            // so later ticks do not ask again and the name is then given by right click.
            const auto name = prompter().input("请输入公司名：", "输入公司名", "");
            writeQuietly("Comp", name.value_or("") + "," + state);
        } else {
            // Only the text before the comma is kept. A name stored without one is kept whole,
            // because substr with npos runs to the end.
            writeQuietly("Comp", stored.substr(0, stored.find(',')) + "," + state);
        }
    });
    // A right click on the company or colour-text option asks for the company name or the mark font.
    for (const int index : {2, 4}) {
        CheckBox* box = Add_La_[index];
        // With this policy Qt emits customContextMenuRequested on a right click, which the handler
        // below answers with a prompt in place of a menu.
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, [this, index] {
            if (index == 2) {
                const std::string stored = readSetting("Comp").value_or("");
                const auto name =
                    prompter().input("请输入公司名：", "输入公司名", stored.substr(0, stored.find(',')));
                // Cancel and an empty answer both leave the stored name as it was.
                if (name && !name->empty())
                    writeQuietly("Comp", *name + "," + formatNumber(Add_La_[2]->value()));
            } else {
                const auto font = prompter().input("请输入字体名称：(格式：字体名称+空隔+字号)\n如:宋体 8",
                                                   "输入字体名称及字号", readSetting("Mark_T").value_or(""));
                if (font && !font->empty()) writeQuietly("Mark_T", *font);
            }
        });
    }
    row += 3;
    const char* inks[] = {"C", "M", "Y", "K", "S"};
    auto* inkRow = new QHBoxLayout;
    // The four process inks start ticked. The fifth, S, starts unticked, which is why the button
    // that unfolds the spot list is hidden at first.
    for (int i = 0; i < 5; ++i) {
        auto* box = CMYK_.add(i, new CheckBox(inks[i], this));
        box->setValue(i < 4);
        inkRow->addWidget(box);
    }
    Bt_SP_ = new MultiButton(">>", this);
    Bt_SP_->setObjectName("Bt_SP");
    Bt_SP_->setToggle(true);
    Bt_SP_->hide();
    inkRow->addWidget(Bt_SP_);
    grid->addLayout(inkRow, row++, 0, 1, 6);
    Frame_SP_ = new QWidget(this);
    Frame_SP_->setObjectName("Frame_SP");
    auto* spots = new QVBoxLayout(Frame_SP_);
    spots->setContentsMargins(0, 0, 0, 0);
    auto* spotButtons = new QHBoxLayout;
    spotButtons->addWidget(MarkGetS_.add(0, new MultiButton("更新专色", Frame_SP_)));
    spotButtons->addWidget(MarkGetS_.add(1, new MultiButton("全选", Frame_SP_)));
    spots->addLayout(spotButtons);
    List_Spn_ = new ListBox(Frame_SP_);
    List_Spn_->setObjectName("List_Spn");
    List_Spn_->setCheckable(true);
    List_Spn_->setMaximumHeight(90);
    spots->addWidget(List_Spn_);
    Frame_SP_->hide();
    grid->addWidget(Frame_SP_, row++, 0, 1, 6);
    // Only S has anything to show or hide. The process inks need no handler, since markOptions()
    // reads them when the marks are drawn.
    CMYK_.on(&CheckBox::clicked, [this](int index) {
        if (index != 4) return;
        Bt_SP_->setVisible(CMYK_[4]->value() != 0);
        if (!CMYK_[4]->value()) Frame_SP_->hide(), Bt_SP_->setValue(false);
    });
    connect(Bt_SP_, &MultiButton::clicked, this, [this] {
        Frame_SP_->setVisible(Bt_SP_->value());
        Bt_SP_->setText(Bt_SP_->value() ? "<<" : ">>");
    });
    MarkGetS_.on(&MultiButton::clicked, [this](int index) {
        if (index == 0) {
            try {
                if (HostApplication().Windows().Count() == 0) return;
                // The rows and spotColours_ are emptied and filled together, because markOptions()
                // finds a row's colour text by its row number. If the host fails while the colours
                // are being listed, both stay empty and still agree.
                List_Spn_->clear();
                spotColours_.clear();
                for (const auto& [name, colour] : listSpotColours(HostApplication().ActiveDocument())) {
                    List_Spn_->addRow(QString::fromStdString(name));
                    spotColours_.push_back(colour);
                }
            } catch (const HostError&) {
            }
            return;
        }
        // The caption doubles as the button's state: "全选" means that this press ticks all rows,
        // "全消" that it clears them.
        const bool all = MarkGetS_[1]->text() == "全选";
        for (int row = 0; row < List_Spn_->count(); ++row) List_Spn_->setChecked(row, all);
        MarkGetS_[1]->setText(all ? "全消" : "全选");
    });

    auto* sides = new QHBoxLayout;
    sides->addWidget(new QLabel("咬口边", this));
    const char* sideTips[] = {"左", "上", "右", "下"};
    // The indexes are the side numbers that go into MarkOptions, CtpOptions and GripperSide: 0
    // left, 1 top, 2 right, 3 bottom.
    for (int i = 0; i < 4; ++i) {
        auto* side = oYa_K_.add(i, new OptionButton(sideTips[i], this));
        side->setValue(i == 3);
        sides->addWidget(side);
    }
    grid->addLayout(sides, row++, 0, 1, 6);

    auto* note = RegType_.add(0, new ComboBox(this));
    note->setEditable(true);
    note->setEditText("无");
    note->setToolTip("拼版方式注释");
    auto* style = RegType_.add(1, new ComboBox(this));
    // markOptions() looks for "十字线" in the chosen text, so a new style that draws crosses has to
    // contain those characters.
    style->addItems({"无", "十字线1"});
    style->setCurrentIndex(1);
    grid->addWidget(note, row, 0, 1, 3);
    grid->addWidget(style, row++, 3, 1, 3);
    CTP_Ty_ = new ComboBox(this);
    CTP_Ty_->setObjectName("CTP_Ty");
    CTP_Ty_->setToolTip("按“Insert”键添加CTP板材，按“Home”键修改CTP板材，按“Detete”键删除CTP板材");
    // A prompt, not a plate. plateChosen() and plateKey() recognise it by its exact text, and
    // saving the list skips item 0, so both its wording and its place matter.
    CTP_Ty_->addItem("选择CTP板材");
    CTP_Ty_->installEventFilter(this);
    connect(CTP_Ty_, &QComboBox::activated, this, [this] { plateChosen(); });
    note->setToolTip("按“Insert”键添加内容，按“Home”键修改内容，按“Detete”键删除内容");
    note->installEventFilter(this);
    // An entry containing "=" can be picked but leaves the box empty, so picking it puts no note
    // in the job label.
    connect(note, &QComboBox::activated, this, [note] {
        if (note->currentText().contains('=')) note->setEditText("");
    });
    grid->addWidget(CTP_Ty_, row++, 0, 1, 6);

    // The index selects the case in DoMarkCrop_Click(), while the place in the grid follows the
    // order of this table. Entries can therefore be moved without changing what a button does.
    const struct {
        int index;
        const char* caption;
        const char* tip;
    } buttons[] = {
        {0, "生成角线", ""},           {1, "CTP", "CTP版定位"},          {2, "PDF路径", "设置PDF路径"},
        {3, "JPG路径", "设置JPG路径"}, {4, "发布", "发布PDF或导出图片"}, {5, "PDF", "打开PDF路径"},
        {6, "JPG", "打开JPG路径"}};
    auto* hub = new QGridLayout;
    int at = 0;
    for (const auto& button : buttons) {
        auto* made = DoMarkCrop_.add(button.index, new MultiButton(button.caption, this));
        if (*button.tip) made->setToolTip(button.tip);
        hub->addWidget(made, at / 3, at % 3);
        ++at;
    }
    DoMarkCrop_.on(&MultiButton::clicked, [this](int index) { DoMarkCrop_Click(index); });
    grid->addLayout(hub, row, 0, 1, 6);

    form.addSettings([this] { readSettings(); }, [this] { writeSettings(); });
}

// Watches the plate and note lists. Qt sends such a key first as a ShortcutOverride, which is
// accepted here so that no shortcut takes it, and then as a KeyPress, which does the work.
// Returning true stops the key there, so Home edits an entry instead of moving the cursor in the
// note box; other keys go on to Frame.
bool MarksPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool list = watched == CTP_Ty_ || watched == RegType_[0];
        if (list && (key == Qt::Key_Insert || key == Qt::Key_Home || key == Qt::Key_Delete) &&
            event->type() == QEvent::ShortcutOverride) {
            // The lists' keys are theirs, not the window's: Delete would otherwise delete the selected
            // shapes.
            event->accept();
            return true;
        }
        if (key == Qt::Key_Insert || key == Qt::Key_Home || key == Qt::Key_Delete) {
            if (watched == CTP_Ty_) return plateKey(key), true;
            if (watched == RegType_[0]) return noteKey(key), true;
        }
    }
    return Frame::eventFilter(watched, event);
}

namespace {

/// The gripper margin of a plate entry: its second piece at single spaces, "0" when it has none.
QString plateGripper(const QString& entry) {
    // "660*550 45" gives "45", and "660*550" has one piece and gives "0".
    const QStringList pieces = entry.split(' ');
    return pieces.size() < 2 ? "0" : pieces[1].trimmed();
}

/// The list kept in `key` with every field equal to `from` made `to`.
std::string replacedField(const char* key, const std::string& from, const std::string& to) {
    // Starts from the stored text, not from the combo box. Fields a, b, a with a changed to c come
    // back as "c,b,c".
    auto fields = settingFields(trimmedSetting(key), ',');
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i)
        joined += (i ? "," : "") + (fields[i] == from ? to : fields[i]);
    return joined;
}

// `from` leaves out leading items: 1 skips the prompt at the top of the plate list, 0 takes all
// the notes. The result is empty when no item is left.
std::string joinedItems(const QComboBox* combo, int from) {
    std::string joined;
    for (int i = from; i < combo->count(); ++i)
        joined += (i > from ? "," : "") + combo->itemText(i).toStdString();
    return joined;
}

}  // namespace

// Copies the plate's gripper margin into box 4. The prompt or a blank entry leaves the margin that
// is already there.
void MarksPanel::plateChosen() {
    Mark_T_[4]->setVisible(true);
    const QString entry =
        CTP_Ty_->currentIndex() >= 0 ? CTP_Ty_->itemText(CTP_Ty_->currentIndex()) : QString();
    if (entry == "选择CTP板材" || entry.trimmed().isEmpty()) return;
    Mark_T_[4]->setText(plateGripper(entry));
}

// Insert works with nothing chosen, while Home and Delete need a real plate. Each change goes to
// the combo box and to the "CTP" setting at once, so the list does not depend on writeSettings(),
// which does not save it.
void MarksPanel::plateKey(int key) {
    const std::string list = trimmedSetting("CTP");
    const int current = CTP_Ty_->currentIndex();
    const QString entry = current >= 0 ? CTP_Ty_->itemText(current) : QString();
    if (key == Qt::Key_Insert) {
        const auto answer = prompter().input("添加CTP版材规格(格式：长*宽 咬口)：\r\n(如：660*550 45)",
                                             "添加CTP版材规(单位：mm)", "");
        if (!answer || answer->empty()) return;
        CTP_Ty_->addItem(QString::fromStdString(*answer));
        writeQuietly("CTP", list.empty() ? *answer : list + "," + *answer);
        return;
    }
    if (current < 0 || entry == "选择CTP板材") return;
    if (key == Qt::Key_Home) {
        const auto answer = prompter().input("CTP版材规格(格式：长*宽 咬口)：\r\n(如：660*550 45)",
                                             "修改CTP版材规(单位：mm)", entry.toStdString());
        if (!answer || answer->empty() || *answer == entry.toStdString()) return;
        CTP_Ty_->setItemText(current, QString::fromStdString(*answer));
        Mark_T_[4]->setText(plateGripper(QString::fromStdString(*answer)));
        writeQuietly("CTP", replacedField("CTP", entry.toStdString(), *answer));
    } else if (askYesNo("你是否确定删除" + entry.toStdString(), "删除CTP版材规格")) {
        // The item goes first, because the stored list is then rebuilt from what the combo box
        // still holds. Removing by position also means that of two equal entries only the chosen
        // one disappears.
        CTP_Ty_->removeItem(current);
        writeQuietly("CTP", joinedItems(CTP_Ty_, 1));
    }
}

// Works like plateKey() on the "SP_Nt" list, but there is no prompt at the top, so item 0 is a
// real note and the rebuilt list starts from it. The entry changed or deleted is the list's
// current item, not whatever has been typed into the box.
void MarksPanel::noteKey(int key) {
    ComboBox* notes = RegType_[0];
    const std::string list = trimmedSetting("SP_Nt");
    const int current = notes->currentIndex();
    if (key == Qt::Key_Insert) {
        const auto answer = prompter().input("请输入拼版方式资料：", "添加拼版方式资料", "");
        if (!answer || answer->empty()) return;
        notes->addItem(QString::fromStdString(*answer));
        writeQuietly("SP_Nt", list.empty() ? *answer : list + "," + *answer);
        return;
    }
    if (current < 0) return;
    const std::string entry = notes->itemText(current).toStdString();
    if (key == Qt::Key_Home) {
        const auto answer = prompter().input("修改拼版方式资料：", "添加拼版方式资料", entry);
        if (!answer || answer->empty() || *answer == entry) return;
        notes->setItemText(current, QString::fromStdString(*answer));
        writeQuietly("SP_Nt", replacedField("SP_Nt", entry, *answer));
    } else if (askYesNo("你是否确定删除" + entry, "删除拼版方式资料")) {
        notes->removeItem(current);
        writeQuietly("SP_Nt", joinedItems(notes, 0));
    }
}

void MarksPanel::optionClicked(int index) {
    if (index == 1) {
        // Centred crosses and crosses on two sides only exclude each other: one of the two is always on.
        Check_Md_[3]->setValue(Check_Md_[1]->value() ? 0 : 1);
        Check_Md_[3]->setEnabled(!Check_Md_[1]->value());
    } else if (index == 5) {
        // The side lay box is closed while the side lay is taken from the trim. Its number stays
        // and is still passed on in CtpOptions.
        Mark_T_[5]->setEnabled(!Check_Md_[5]->value());
    }
}

// Plates and notes are added to the lists without clearing them first, so this is meant to run
// once for a panel; a second run would list them twice.
void MarksPanel::readSettings() {
    if (const std::string corp = trimmedSetting("Corp"); !corp.empty()) {
        const auto fields = settingFields(corp, ' ');
        // A shorter list fills only the first boxes and the rest keep their defaults. The gripper
        // margin and the side lay are not stored.
        for (int i = 0; i < 4 && i < static_cast<int>(fields.size()); ++i) Mark_T_[i]->setValue(fields[i]);
    }
    // A field that is no number leaves its box alone, and fields beyond the last box are ignored:
    // "1,x,0" sets boxes 0 and 2 and leaves box 1 at its default.
    const auto states = [](const char* key, ControlArray<CheckBox>& boxes) {
        const auto fields = settingFields(trimmedSetting(key), ',');
        for (int i = 0; i < static_cast<int>(fields.size()) && boxes.contains(i); ++i)
            if (const auto value = strictNumber(fields[i])) boxes[i]->setValue(static_cast<int>(*value));
    };
    states("Spell_T", Add_La_);
    states("Spell_M", Check_Md_);
    for (const std::string& plate : settingFields(trimmedSetting("CTP"), ','))
        CTP_Ty_->addItem(QString::fromStdString(plate));
    for (const std::string& item : settingFields(trimmedSetting("SP_Nt"), ','))
        RegType_[0]->addItem(QString::fromStdString(item));
    // The first item added to an empty combo box becomes the current one and would show as the
    // note, so the text is put back to "无" after the list is filled.
    RegType_[0]->setEditText("无");
    // The loaded ticks did not come from clicks, so the enabled states that optionClicked() looks
    // after are worked out again here.
    Mark_T_[5]->setEnabled(!Check_Md_[5]->value());
    Check_Md_[3]->setEnabled(!Check_Md_[1]->value());
}

// The order of the saved states is the order of the box indexes, which readSettings() relies on.
// Every write is a quiet one, so a failure in the first does not lose the others.
void MarksPanel::writeSettings() const {
    std::vector<std::string> boxes;
    for (int i = 0; i < 4; ++i) boxes.push_back(Mark_T_[i]->value());
    writeQuietly("Corp", corpSetting(boxes));
    const auto states = [](const ControlArray<CheckBox>& boxes) {
        std::vector<bool> values;
        for (const auto& [index, box] : boxes.members()) values.push_back(box->value() != 0);
        return statesSetting(values);
    };
    writeQuietly("Spell_T", states(Add_La_));
    writeQuietly("Spell_M", states(Check_Md_));
}

// MarkValues is filled by position, so the order of boxes 0 to 3 has to follow the order of its
// fields.
MarkValues MarksPanel::markValues() const {
    return {leadingNumber(Mark_T_[0]->value()), leadingNumber(Mark_T_[1]->value()),
            leadingNumber(Mark_T_[2]->value()), leadingNumber(Mark_T_[3]->value())};
}

// Everything is read afresh at the call, from the controls, the settings and the host, so an edit
// counts at once without having been saved.
MarkOptions MarksPanel::markOptions() const {
    MarkOptions options;
    options.values = markValues();
    // The panel has one line width box, so crop lines and crosses get the same width.
    options.cropLineWidth = options.values.lineWidth;
    options.fitPage = Add_La_[7]->value();
    options.singleCut = Check_Md_[0]->value();
    // If the host cannot give the file name, the label simply goes without it and the marks can
    // still be drawn.
    try {
        if (Add_La_[0]->value()) options.label.fileName = HostApplication().ActiveDocument().FileName();
    } catch (const HostError&) {
    }
    if (Add_La_[1]->value()) {
        const std::tm date = localNow();
        // tm_year counts from 1900 and tm_mon from 0: 124 and 2 become 2024 and 3, March 2024.
        options.label.date = labelDate(date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
    }
    options.label.note = RegType_[0]->currentText().toStdString();
    if (Add_La_[2]->value()) options.label.company = readSetting("Comp").value_or("");
    options.registrationLabel = Add_La_[4]->value();
    options.font = markFont(readSetting("Mark_T"));
    options.crosses = RegType_[1]->currentText().contains("十字线");
    options.centredCrosses = Check_Md_[1]->value();
    options.leftAndRightCrosses = Check_Md_[3]->value();
    for (int n = 0; n < 4; ++n) options.processPatches[n] = CMYK_[n]->value() != 0;
    // Ticked rows count only while S itself is ticked. The second bound keeps the row number
    // inside spotColours_.
    if (CMYK_[4]->value())
        for (int row = 0; row < List_Spn_->count() && row < static_cast<int>(spotColours_.size()); ++row)
            if (List_Spn_->isChecked(row))
                options.spotPatches.emplace_back(List_Spn_->rowText(row).toStdString(), spotColours_[row]);
    options.barBeforeLabel = Add_La_[6]->value() != 0;
    options.gripperLabel = Add_La_[3]->value() != 0;
    // Stays -1 when no side is chosen, whereas gripperSide() answers Bottom in that case.
    options.gripperSide = -1;
    for (int side = 0; side < 4; ++side)
        if (oYa_K_[side]->value()) options.gripperSide = side;
    options.barAtGripper = Check_Md_[8]->value() != 0;
    options.cornerCrosses = Check_Md_[9]->value() != 0;
    options.ctp = Add_La_[5]->value() != 0;
    options.plate = CTP_Ty_->currentText().toStdString();
    options.gripperMargin = leadingNumber(Mark_T_[4]->value());
    return options;
}

void MarksPanel::setNote(const QString& note) { RegType_[0]->setEditText(note); }

// Tests the first three buttons only, so Bottom stands both for the fourth and for no choice. The
// cast needs GripperSide to number its sides in button order.
GripperSide MarksPanel::gripperSide() const {
    for (int i = 0; i < 3; ++i)
        if (oYa_K_[i]->value()) return static_cast<GripperSide>(i);
    return GripperSide::Bottom;
}

// Nothing happens without an open window, not even for the folder buttons, and a host that fails
// to answer counts as having none. Cases that end in break go on to give the focus back to the
// host; those that return do not.
void MarksPanel::DoMarkCrop_Click(int index) {
    HostApplication application;
    try {
        if (application.Windows().Count() == 0) return;
    } catch (const HostError&) {
        return;
    }
    switch (index) {
    case 0: {
        // Folding the list away leaves its ticks in place, and markOptions() reads them below.
        Frame_SP_->hide();
        Bt_SP_->setValue(false);
        Bt_SP_->setText("<<");
        try {
            HostDocument document = application.ActiveDocument();
            document.SetOriginX(0);
            document.SetOriginY(0);
            // drawCropMarks() opens no undo step, so the scope has to be around it. After a host
            // error the scope is already closed when the message appears.
            CommandScope command(document, "生成角线");
            drawCropMarks(document, markOptions());
        } catch (const HostError& error) {
            showMessage(error.what(), "出错啦", MessageIcon::Warning);
        }
        form_.AfterFeature("生成角线");
        return;
    }
    case 1: {
        CtpOptions ctp;
        ctp.values = markValues();
        ctp.gripperMargin = leadingNumber(Mark_T_[4]->value());
        ctp.sideLay = leadingNumber(Mark_T_[5]->value());
        ctp.marginFromTrim = Check_Md_[4]->value() != 0;
        ctp.sideLayFromTrim = Check_Md_[5]->value() != 0;
        ctp.shiftHalf = Check_Md_[10]->value() != 0;
        ctp.gripperSide = -1;
        for (int side = 0; side < 4; ++side)
            if (oYa_K_[side]->value()) ctp.gripperSide = side;
        ctp.plate = CTP_Ty_->currentText().toStdString();
        ctp.sideLayArtwork = sideLayArtworkFile();
        try {
            positionOnCtpPlate(application.ActiveDocument(), ctp);
        } catch (const HostError& error) {
            showMessage(error.what(), "出错啦", MessageIcon::Warning);
        }
        break;
    }
    case 2:
    // Both buttons do the same for different settings. The stored folder is where the dialog
    // starts, and cancelling leaves it unchanged.
    case 3: {
        const char* key = index == 2 ? "PDF_PH" : "JPG_PH";
        const auto folder = prompter().chooseFolder(index == 2 ? "发布PDF路径..." : "JPG导出路径...",
                                                    folderSetting(readSetting(key).value_or("")));
        if (!folder || folder->empty()) return;
        writeQuietly(key, folderSetting(*folder));
        break;
    }
    case 4:
        // The guide lines are cleared before either export starts.
        clearGuideLines();
        if (Check_Md_[6]->value() && !runCommand("ExportJpg"))
            showMessage("导出JPG失败：这个程序没有JPG导出", "温馨提示", MessageIcon::Warning);
        // On a host older than version 14 the PDF step is skipped without a message.
        if (Check_Md_[2]->value() && application.VersionMajor() >= 14)
            publishPdf({gripperSide(), Check_Md_[7]->value() != 0});
        break;
    case 5: {
        const std::string root = folderSetting(readSetting("PDF_PH").value_or(""));
        const std::tm date = localNow();
        const std::string dated = datedFolder(root, date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
        std::string fileName;
        try {
            fileName = application.ActiveDocument().FileName();
        } catch (const HostError&) {
        }
        // Tried from the most specific to the most general, and the first folder that exists is
        // opened: with a folder for today but none for this document, today's opens. If none of
        // the three exists, nothing does.
        for (const std::string& folder : {documentFolder(dated, fileName, gripperSide()), dated, root})
            if (!folder.empty() && std::filesystem::is_directory(folder)) {
                openFolder(folder);
                break;
            }
        break;
    }
    case 6: {
        const std::string folder = folderSetting(readSetting("JPG_PH").value_or(""));
        if (!folder.empty() && std::filesystem::is_directory(folder)) openFolder(folder);
        break;
    }
    default: return;
    }
    CD_Form::focusHost();
}

}  // namespace ovelin
