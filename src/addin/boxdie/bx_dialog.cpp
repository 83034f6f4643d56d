// The die-line dialog "包装盒刀模(娱乐版)": sizes, board, mode and style; "生 成" draws the die.

#include <functional>

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include "addin/boxdie/boxdie.h"
#include "addin/boxdie/dev.h"
#include "addin/entry/commands.h"
#include "addin/layout/enhanced_panel.h"
#include "addin/palette/cd_form.h"
#include "addin/shared/command.h"
#include "addin/shared/numbers.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

struct Field {
    int index;
    const char* label;
    const char* text;
};
// In the order they stand on screen.
constexpr Field kFields[] = {{0, "长", "180"},    {1, "宽", "50"},   {2, "高", "210"},    {4, "翼仔", "35"},
                             {3, "粘位", "20"},   {5, "插口", "20"}, {8, "扣底 H", "20"}, {9, "W", "120"},
                             {6, "锁扣 H", "20"}, {7, "W", "40"}};
constexpr const char* kStyles[] = {"上下双插", "上插下扣", "上插下平", "上下半平"};
constexpr const char* kModes[] = {"简单", "正常", "修位"};

class Bx_Form : public QWidget {
public:
    explicit Bx_Form(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
        setObjectName("Bx_Form");
        setWindowTitle("包装盒刀模(娱乐版)");
        auto* column = new QVBoxLayout(this);

        // The kind of box: only the plain one is made, the name is the person's to keep.
        auto* kindRow = new QHBoxLayout;
        kindRow->addWidget(new QLabel("模式", this));
        Combo1_ = new ComboBox(this);
        Combo1_->setObjectName("Combo1");
        Combo1_->setEditable(true);
        Combo1_->addItem("普通盒");
        Combo1_->setEditText("普通盒");
        kindRow->addWidget(Combo1_, 1);
        column->addLayout(kindRow);

        auto* sizes = new Frame("尺寸", this);
        auto* grid = new QGridLayout(sizes);
        lockFrame_ = new Frame("锁扣设定", this);
        lockFrame_->setObjectName("XPFrame");
        auto* lockGrid = new QGridLayout(lockFrame_);
        int row = 0, lockRow = 0;
        for (const Field& field : kFields) {
            const bool lockSize = field.index == 6 || field.index == 7;
            QWidget* owner = lockSize ? static_cast<QWidget*>(lockFrame_) : sizes;
            auto* label = labels_.add(field.index, new QLabel(field.label, owner));
            TextBox* box = Bx_.add(field.index, new TextBox(field.text, owner));
            if (lockSize) {
                lockGrid->addWidget(label, 0, lockRow * 2);
                lockGrid->addWidget(box, 0, lockRow * 2 + 1);
                ++lockRow;
                continue;
            }
            grid->addWidget(label, row / 2, (row % 2) * 2);
            grid->addWidget(box, row / 2, (row % 2) * 2 + 1);
            ++row;
        }
        grid->addWidget(new QLabel("纸张", sizes), row / 2 + 1, 0);
        Paper_Ty_ = new ComboBox(sizes);
        Paper_Ty_->setObjectName("Paper_Ty");
        Paper_Ty_->setEditable(true);
        Paper_Ty_->addItems({"250G卡纸", "350G卡纸", "400G卡纸", "单坑", "双坑"});
        Paper_Ty_->setEditText("单坑");
        grid->addWidget(Paper_Ty_, row / 2 + 1, 1, 1, 3);
        column->addWidget(sizes);
        column->addWidget(lockFrame_);

        auto* modes = new Frame("模式", this);
        auto* modeRow = new QHBoxLayout(modes);
        for (int i = 0; i < 3; ++i) modeRow->addWidget(Box_P_.add(i, new OptionButton(kModes[i], modes)));
        Box_P_[1]->setChecked(true);
        column->addWidget(modes);

        auto* styles = new Frame("盒型", this);
        auto* styleGrid = new QGridLayout(styles);
        for (int i = 0; i < 4; ++i)
            styleGrid->addWidget(Box_S_.add(i, new OptionButton(kStyles[i], styles)), i / 2, i % 2);
        Box_S_[0]->setChecked(true);
        column->addWidget(styles);

        auto* options = new Frame("选项", this);
        auto* optionGrid = new QGridLayout(options);
        Rp_Bx_.add(0, new CheckBox("加保险扣", options));
        Rp_Bx_.add(1, new CheckBox("插口扣位", options))->setChecked(true);
        Rp_Bx_.add(2, new CheckBox("加手指位", options))->setVisible(false);
        CheckBox* outer = Rp_Bx_.add(3, new CheckBox("外尺寸", options));
        outer->setChecked(true);
        outer->setToolTip("当选项为修位时，打“√”生成盒样为外尺寸，反之为内尺寸");
        outer->setVisible(false);
        optionGrid->addWidget(Rp_Bx_[0], 0, 0);
        optionGrid->addWidget(Rp_Bx_[1], 0, 1);
        optionGrid->addWidget(Rp_Bx_[2], 1, 0);
        optionGrid->addWidget(outer, 1, 1);
        column->addWidget(options);

        auto* impose = new Frame("拼版", this);
        auto* imposeGrid = new QGridLayout(impose);
        CheckSpell_.add(0, new CheckBox("加角线", impose));
        CheckSpell_.add(1, new CheckBox("自动拼", impose));
        imposeGrid->addWidget(CheckSpell_[0], 0, 0, 1, 2);
        imposeGrid->addWidget(CheckSpell_[1], 0, 2, 1, 2);
        const char* counts[] = {"左右", "开位", "上下", "开位"};
        const char* texts[] = {"2", "0", "4", "5"};
        for (int i = 0; i < 4; ++i) {
            imposeGrid->addWidget(new QLabel(counts[i], impose), 1 + i / 2, (i % 2) * 2);
            imposeGrid->addWidget(SP_.add(i, new TextBox(texts[i], impose)), 1 + i / 2, (i % 2) * 2 + 1);
        }
        const char* kinds[] = {"顺拼", "反扣", "错位"};
        for (int i = 0; i < 3; ++i)
            imposeGrid->addWidget(Sp_ty_.add(i, new OptionButton(kinds[i], impose)), 3, i);
        Sp_ty_[0]->setChecked(true);
        column->addWidget(impose);

        auto* buttons = new QHBoxLayout;
        auto* label = new QPushButton("尺寸", this);
        label->setObjectName("XPButton1");
        auto* make = new QPushButton("生 成", this);
        make->setObjectName("tb_Box");
        buttons->addWidget(label);
        buttons->addWidget(make);
        column->addLayout(buttons);
        connect(label, &QPushButton::clicked, this, [this] { XPButton1_Click(); });

        Box_P_.on(&OptionButton::clicked, [this](int index) { Box_P_Click(index); });
        Box_S_.on(&OptionButton::clicked, [this](int index) { Box_S_Click(index); });
        Rp_Bx_.on(&CheckBox::clicked, [this](int index) { Rp_Bx_Click(index); });
        Bx_.on(&TextBox::textEdited, [this](int index) { Bx_KeyUp(index); });
        connect(make, &QPushButton::clicked, this, [this] { tb_Box_Click(); });
        Box_S_Click(0);
        Rp_Bx_Click(0);
        addDeveloperButtons();
    }

private:
    int chosen(const ControlArray<OptionButton>& options) const {
        for (const auto& [index, option] : options.members())
            if (option->isChecked()) return index;
        return 0;
    }
    DieStyle style() const { return static_cast<DieStyle>(chosen(Box_S_)); }
    double number(int field) const { return leadingNumber(Bx_[field]->value()); }

    void Box_P_Click(int) {
        const bool fitted = chosen(Box_P_) == 2;
        Rp_Bx_[3]->setVisible(fitted);
        CheckSpell_[1]->setEnabled(!fitted);
        if (fitted) CheckSpell_[1]->setChecked(false);
    }

    void writeTiers() {
        const std::string tier = formatNumber(defaultFlapSize(number(0)));
        for (int field : {3, 5, 8}) Bx_[field]->setValue(tier);
    }

    void Box_S_Click(int) {
        const DieStyle chosenStyle = style();
        const bool lock = chosenStyle == DieStyle::TuckLock || chosenStyle == DieStyle::TuckFlat;
        const bool half = chosenStyle == DieStyle::HalfFlat;
        for (int field : {8, 9}) {
            Bx_[field]->setEnabled(lock);
            labels_[field]->setEnabled(lock);
        }
        if (half) {
            Bx_[3]->setValue("25");
            Bx_[4]->setValue(formatNumber(number(1) / 2));
        } else {
            writeTiers();
            if (chosenStyle == DieStyle::TuckFlat) Bx_[8]->setValue("10");
        }
        Bx_[5]->setEnabled(!half);
        labels_[5]->setEnabled(!half);
        Rp_Bx_[0]->setVisible(!half);
        Rp_Bx_[1]->setVisible(!half);
        Rp_Bx_Click(0);
        for (int kind : {1, 2}) Sp_ty_[kind]->setEnabled(lock);
        if (!lock) Sp_ty_[0]->setChecked(true);
        Bx_[0]->setFocus();
        Bx_[0]->selectAll();
    }

    /// The lock's sizes and its finger notch count only with the lock.
    void Rp_Bx_Click(int index) {
        if (index != 0) return;
        const bool lock = Rp_Bx_[0]->isChecked() && style() != DieStyle::HalfFlat;
        lockFrame_->setEnabled(lock);
        for (int field : {6, 7}) {
            Bx_[field]->setEnabled(lock);
            labels_[field]->setEnabled(lock);
        }
        Rp_Bx_[2]->setVisible(lock);
    }

    DieOptions readOptions() const {
        DieOptions options;
        options.style = style();
        options.mode = static_cast<DieMode>(chosen(Box_P_));
        for (int i = 0; i < 10; ++i) options.sizes[i] = Bx_[i]->value();
        options.paper = Paper_Ty_->currentText().toStdString();
        options.tuckSlits = Rp_Bx_[1]->isChecked();
        options.outerSize = Rp_Bx_[3]->isChecked();
        options.safetyLock = Rp_Bx_[0]->isChecked() && style() != DieStyle::HalfFlat;
        options.fingerNotch = options.safetyLock && Rp_Bx_[2]->isChecked();
        return options;
    }

    void XPButton1_Click() {
        try {
            HostApplication application;
            if (application.Windows().Count() == 0) return;
            if (!sizeLabel(application.ActiveDocument(), readOptions()).IsNull()) CD_Form::focusHost();
        } catch (const HostError&) {
        }
    }

    /// A length or width typed: the flaps that follow them.
    void Bx_KeyUp(int index) {
        if (index != 0 && index != 1) return;
        if (!strictNumber(Bx_[index]->value())) return;
        if (style() != DieStyle::HalfFlat) writeTiers();
        bool ten = false;
        Bx_[9]->setValue(formatNumber(lockBottomWidth(number(0), number(1), ten)));
        if (ten) Bx_[8]->setValue("10");
        if (index == 1) {
            double flap = std::floor(0.55 * number(1));
            if (0.55 * number(0) < flap) flap = std::floor(0.55 * number(0));
            Bx_[4]->setValue(style() == DieStyle::HalfFlat ? formatNumber(number(1) / 2)
                                                           : formatNumber(flap));
        }
    }

    void tb_Box_Click() {
        HostDocument document = activeDocument();
        if (document.IsNull()) return;
        DieOptions options = readOptions();
        DieImposition imposition;
        imposition.enabled = CheckSpell_[1]->isChecked() && CheckSpell_[1]->isEnabled();
        imposition.columns = SP_[0]->value();
        imposition.columnGap = SP_[1]->value();
        imposition.rows = SP_[2]->value();
        imposition.rowGap = SP_[3]->value();
        imposition.arrangement = chosen(Sp_ty_);
        DieResult result;
        try {
            result = drawDie(document, options, imposition);
        } catch (const HostError& error) {
            showMessage(error.what(), "出错啦！", MessageIcon::None);
            return;
        }
        for (int i = 0; i < 10; ++i) Bx_[i]->setValue(options.sizes[i]);
        if (result.refusal) {
            if (result.refusal->field >= 0) {
                TextBox* box = Bx_[result.refusal->field];
                box->selectAll();
                box->setFocus();
            }
            showMessage(result.refusal->message, "", MessageIcon::None);
            return;
        }
        CD_Form::focusHost();
    }

    /// The developer's buttons lie out of sight, in a view of no height below the dialog's own controls,
    /// yet take the focus after them, so that the keyboard reaches them.
    void addDeveloperButtons() {
        using Run = std::function<std::string(HostDocument)>;
        const auto say = [](auto tool) { return Run([tool](HostDocument d) { return tool(d); }); };
        const auto quiet = [](auto tool) {
            return Run([tool](HostDocument d) {
                tool(d);
                return std::string();
            });
        };
        const auto relief = [this](BevelKind kind) {
            return Run([this, kind](HostDocument d) {
                relieveCurves(d, kind, number(0), number(1), number(2));
                return std::string();
            });
        };
        const struct {
            const char* name;
            const char* caption;
            Run run;
        } buttons[] = {
            {"Command2", "字体转曲", quiet(textToCurvesWithRecord)},
            {"Command3", "线曲转字体", quiet(textFromRecord)},
            {"Command5", "Command5", quiet(channelMixerRow)},
            {"Command6", "Channel Mixer", quiet(channelMixerBlack)},
            {"Command7", "IsPointInside ", quiet(insideDots)},
            {"Command8", "相交加节点", quiet(emptyStep)},
            {"Command9", "Command9", say(clipNote)},
            {"Command10", "曲线雕浮外", relief(BevelKind::Outer)},
            {"Command11", "Command11", quiet(markCrossings)},
            {"Command12", "Command12", quiet(centreGuides)},
            {"Command13", "Command13", quiet(raiseInnerNodes)},
            {"Command14", "曲线雕浮内", relief(BevelKind::Inner)},
            {"Command16", "Command16", say(matrixReport)},
            {"Command17", "Command17", quiet(nodesEveryTwo)},
            {"Command18", "Command18", quiet([](HostDocument d) { return zigzagNodes(d, true); })},
            {"Command19", "Command19", quiet([](HostDocument d) { return zigzagNodes(d, false); })},
        };
        auto* developer = new QWidget(this);
        auto* grid = new QGridLayout(developer);
        int at = 0;
        const auto place = [&](QPushButton* button) { grid->addWidget(button, at / 4, at % 4), ++at; };
        for (const auto& button : buttons) {
            auto* push = new QPushButton(button.caption, developer);
            push->setObjectName(button.name);
            connect(push, &QPushButton::clicked, this, [run = button.run] { runDeveloper(run); });
            place(push);
        }
        auto* row = new QPushButton("Command15", developer);
        row->setObjectName("Command15");
        connect(row, &QPushButton::clicked, this, [] {
            runPathButton(false, [](HostDocument document, HostShape path, HostShapeRange objects) {
                widthNodes(document, path, objects);
                return EnhancedOutcome{};
            });
        });
        place(row);
        auto* along = new QPushButton("Command20", developer);
        along->setObjectName("Command20");
        connect(along, &QPushButton::clicked, this, [] {
            runPathButton(false, [](HostDocument document, HostShape path, HostShapeRange objects) {
                return EnhancedOutcome{fiveAlongPath(document, path, objects).message};
            });
        });
        place(along);
        auto* view = new QScrollArea(this);
        view->setObjectName("Developer");
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setWidget(developer);
        view->setFixedHeight(0);
        layout()->addWidget(view);
    }

    /// A developer's command on the active document; what it says, or a host failure, in a plain box.
    static void runDeveloper(const std::function<std::string(HostDocument)>& run) {
        HostDocument document = activeDocument();
        if (document.IsNull()) return;
        try {
            if (const std::string said = run(document); !said.empty())
                showMessage(said, "", MessageIcon::None);
        } catch (const HostError& error) {
            showMessage(error.what(), "出错啦！", MessageIcon::None);
        }
    }

    ControlArray<TextBox> Bx_{"Bx"};
    ControlArray<QLabel> labels_{"Label"};
    ControlArray<OptionButton> Box_P_{"Box_P"};
    ControlArray<OptionButton> Box_S_{"Box_S"};
    ControlArray<CheckBox> Rp_Bx_{"Rp_Bx"};
    ControlArray<CheckBox> CheckSpell_{"CheckSpell"};
    ControlArray<TextBox> SP_{"SP"};
    ControlArray<OptionButton> Sp_ty_{"Sp_ty"};
    ComboBox* Paper_Ty_ = nullptr;
    ComboBox* Combo1_ = nullptr;
    Frame* lockFrame_ = nullptr;
};

QPointer<Bx_Form> theDialog;

const CommandRegistration show("ShowBoxDieDialog", [](const CommandArguments&) {
    if (!theDialog) theDialog = new Bx_Form(CD_Form::hostWindow());
    theDialog->show();
    theDialog->raise();
});

}  // namespace
}  // namespace ovelin
