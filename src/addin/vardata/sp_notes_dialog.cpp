/*
 * Shows one reusable tool window and turns the state of its controls into a proof label or an
 * imposition note on the active document. The command registered here calls open(), which builds
 * the window when there is none. While the operator edits, some clicks, list choices and focus
 * changes carry preset values into other controls; options() reads them all when the note is asked
 * for. A refused label or a host error leaves the window open, otherwise it is hidden.
 */
#include "addin/vardata/sp_notes_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "addin/entry/commands.h"
#include "addin/palette/cd_form.h"
#include "host/host.h"
#include "platform/clock.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

QPointer<SpNotes_Dag> theDialog;  // gone with the host window it stands over

const CommandRegistration show("ShowProofNotes", [](const CommandArguments&) { SpNotes_Dag::open(); });

std::string textOf(const CheckBox* box) { return box->text().toStdString(); }

/// The date where the operator is, as on the marks' job label.
std::string today() {
    // tm_year counts from 1900 and tm_mon from 0, so 124, 0 and 5 give "01-05-2024".
    const std::tm local = localNow();
    return proofDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace

SpNotes_Dag* SpNotes_Dag::open() {
    // The QPointer turns null when the window is destroyed with its parent, so the next call
    // builds a new one instead of using a dead pointer.
    if (!theDialog) theDialog = new SpNotes_Dag(CD_Form::hostWindow());
    theDialog->show();
    theDialog->raise();
    return theDialog;
}

// The starting values match the defaults of ImpositionOptions, so a change to one belongs in the
// other too. Both lists start on their first entry, which makes the order of entries part of those
// defaults.
SpNotes_Dag::SpNotes_Dag(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("SpNotes_Dag");
    setWindowTitle("打样及拼版注释");
    auto* outer = new QHBoxLayout(this);
    auto* frame = new Frame("拼版注释", this);
    frame->setObjectName("XPFrame1");
    outer->addWidget(frame);
    auto* grid = new QGridLayout(frame);

    const auto check = [&](int index, const char* caption, bool on, int row, int column) {
        CheckBox* box = SP_.add(index, new CheckBox(caption));
        box->setChecked(on);
        grid->addWidget(box, row, column);
        connect(box, &QCheckBox::clicked, this, [this, index] { SP_Click(index); });
    };
    // The index is the key that the handlers and options() use, not the place in the grid: 0
    // bottom, 1 tuck, 2 glue, 3 layers, 4 gap, 5 gripper, 6 side lay.
    const auto text = [&](int index, const char* value, int row, int column) {
        TextBox* box = Tx_.add(index, new TextBox(value));
        box->setMaximumWidth(48);
        box->installEventFilter(this);
        grid->addWidget(box, row, column);
    };
    check(0, "拼版尺寸", false, 0, 0);
    check(1, "开纸尺寸", false, 0, 1);
    check(2, "旧刀模  层数", true, 0, 2);
    text(3, "3", 0, 3);
    check(3, "保险扣", true, 1, 0);
    check(4, "穿胶提手", false, 1, 1);
    check(5, "开位", true, 1, 2);
    text(4, "5", 1, 3);
    Combo1_ = new ComboBox;
    Combo1_->setObjectName("Combo1");
    for (const char* style : {"上插下扣", "上插下平", "上下半平", "上下全平", "双插"})
        Combo1_->addItem(style);
    grid->addWidget(Combo1_, 1, 4);
    check(6, "扣底", true, 2, 0);
    text(0, "2", 2, 1);
    check(7, "插口", true, 2, 2);
    text(1, "2", 2, 3);
    check(8, "粘口", true, 2, 4);
    text(2, "2", 2, 5);
    grid->addWidget(new QLabel("咬口"), 3, 0);
    Combo2_ = new ComboBox;
    Combo2_->setObjectName("Combo2");
    for (const char* side : {"咬粘口", "咬侧面", "咬顶", "咬脚"}) Combo2_->addItem(side);
    grid->addWidget(Combo2_, 3, 1);
    text(5, "2", 3, 2);
    grid->addWidget(new QLabel("拉归位"), 3, 3);
    text(6, "0.6", 3, 4);
    // activated comes only from the operator's choice, and also when the same entry is picked
    // again, which applies its preset once more.
    connect(Combo1_, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(Combo2_, &QComboBox::activated, this, [this] { Combo2_Click(); });

    auto* buttons = new QVBoxLayout;
    outer->addLayout(buttons);
    int index = 0;
    for (const char* caption : {"打 样", "拼 版", "关闭"}) {
        MultiButton* button = jcbutton1_.add(index, new MultiButton(caption));
        buttons->addWidget(button);
        connect(button, &MultiButton::clicked, this, [this, index] { jcbutton1_Click(index); });
        ++index;
    }
}

// Only watches for loss of focus; the event is passed on, so the text box still handles it itself.
bool SpNotes_Dag::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        for (int index = 0; index <= 6; ++index)
            if (Tx_.at(index) == watched) Tx_LostFocus(index);
    return QWidget::eventFilter(watched, event);
}

// While the gripper side is "咬粘口", the gripper figure follows the glue width: leaving the glue box
// at 3 sets box 5 to 3, over anything typed there.
void SpNotes_Dag::Tx_LostFocus(int index) {
    if (index == 2 && Combo2_->currentText() == "咬粘口") Tx_[5]->setText(Tx_[2]->text());
}

// At most one branch applies to an entry. "上插" covers the two styles that begin with it, and
// "上下全平" matches none, so it leaves the controls as they are.
void SpNotes_Dag::Combo1_Click() {
    const QString style = Combo1_->currentText();
    if (style == "上下半平") {
        SP_[6]->setChecked(false);
        SP_[7]->setChecked(false);
        SP_[8]->setChecked(true);
        SP_[3]->setChecked(false);
        SP_[4]->setChecked(false);
        Tx_[2]->setText("2.5");
    }
    if (style == "双插") {
        SP_[6]->setChecked(false);
        SP_[7]->setChecked(true);
        SP_[8]->setChecked(true);
    }
    if (style.contains("上插"))
        for (int index : {6, 7, 8}) SP_[index]->setChecked(true);
}

// "咬顶" has no figure of its own, so box 5 keeps its text.
void SpNotes_Dag::Combo2_Click() {
    const QString side = Combo2_->currentText();
    if (side == "咬粘口") Tx_[5]->setText(Tx_[2]->text());
    if (side == "咬侧面") Tx_[5]->setText("1.5");
    if (side == "咬脚") Tx_[5]->setText("1");
}

// Presets set check boxes without a click, so they leave the layer count alone.
void SpNotes_Dag::SP_Click(int index) {
    if (index == 4) Tx_[3]->setText(SP_[4]->isChecked() ? "5" : "3");
}

// Captions are read from the check boxes, so the note carries the wording the operator sees. The
// old-die box gives only its state, because the die line has its own words for both cases.
ImpositionOptions SpNotes_Dag::options() const {
    ImpositionOptions o;
    o.sizeOn = SP_[0]->isChecked();
    o.sheetOn = SP_[1]->isChecked();
    o.sheetCaption = textOf(SP_[1]);
    o.oldDie = SP_[2]->isChecked();
    o.layers = Tx_[3]->value();
    o.lockOn = SP_[3]->isChecked();
    o.lockCaption = textOf(SP_[3]);
    o.handleOn = SP_[4]->isChecked();
    o.handleCaption = textOf(SP_[4]);
    o.gapOn = SP_[5]->isChecked();
    o.gap = Tx_[4]->value();
    o.boxStyle = Combo1_->currentText().toStdString();
    o.bottomOn = SP_[6]->isChecked();
    o.bottomCaption = textOf(SP_[6]);
    o.bottom = Tx_[0]->value();
    o.tuckOn = SP_[7]->isChecked();
    o.tuckCaption = textOf(SP_[7]);
    o.tuck = Tx_[1]->value();
    o.glueOn = SP_[8]->isChecked();
    o.glueCaption = textOf(SP_[8]);
    o.glue = Tx_[2]->value();
    o.gripperSide = Combo2_->currentText().toStdString();
    o.gripper = Tx_[5]->value();
    o.sideLay = Tx_[6]->value();
    return o;
}

void SpNotes_Dag::jcbutton1_Click(int index) {
    HostDocument document = HostApplication().ActiveDocument();
    // Without a document the buttons only close the dialog.
    if (!document.IsNull()) {
        try {
            // The writers use plain millimetre numbers for sizes and offsets, so the unit is set
            // before either runs.
            document.SetUnit(Unit::Millimetre);
            if (index == 0) {
                // The refusal has already shown its message, so the window just stays open.
                if (!writeProofLabel(document, today())) return;
            } else if (index == 1) {
                writeImpositionNote(document, options());
            }
        } catch (const HostError& error) {
            // The undo step has taken back what was done; the dialog stays for another try.
            showMessage(error.what(), "温馨提示", MessageIcon::Warning);
            return;
        }
    }
    // Hiding keeps the window and its typed values for the next open(). The third button does no
    // writing and ends here.
    hide();
}

}  // namespace ovelin
