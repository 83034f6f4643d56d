/*
 * Builds the dialog for the bleed settings and registers the bleed commands under their names. The
 * dialog fills its controls from the stored settings when it is constructed and writes them back
 * only through the save button; in between, the controls themselves hold the state, and two
 * methods enable or disable those that depend on another choice. Controls are reached by number
 * through control arrays, and the same numbers index the arrays of the stored state. The commands
 * act on the active document, take their switches from tick boxes on the palette, and the
 * automatic bleed reports its progress in a splash window.
 */
#include "addin/bleed/bed_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "addin/bleed/bleed.h"
#include "addin/entry/commands.h"
#include "addin/palette/about_dialog.h"
#include "addin/palette/cd_form.h"
#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "platform/controls/user.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

constexpr const char* kCareful = "慎用";
constexpr const char* kNearTip = "与成品偏差值内的对象也自动加出血";

void setRed(QWidget* widget) { widget->setStyleSheet("color: rgb(255, 0, 0);"); }

/// Sets a group of options, none chosen included.
template <size_t N>
void setOptions(const ControlArray<OptionButton>& options, const std::array<bool, N>& values) {
    // Qt will not let the checked button of an auto-exclusive group be unchecked, so a state such
    // as {false, false} could not replace {true, false}. Exclusivity therefore goes off for the
    // whole group before any value is set, and comes back only once all are set; turning it on
    // again checks nothing by itself.
    for (size_t i = 0; i < N; ++i) options[int(i)]->setAutoExclusive(false);
    for (size_t i = 0; i < N; ++i) options[int(i)]->setValue(values[i]);
    for (size_t i = 0; i < N; ++i) options[int(i)]->setAutoExclusive(true);
}

// N can't be deduced from the control array, so the caller names it, and it must not exceed the
// number of buttons added. With no button chosen the result is all false, which setOptions can
// restore.
template <size_t N>
std::array<bool, N> valuesOf(const ControlArray<OptionButton>& options) {
    std::array<bool, N> values{};
    for (size_t i = 0; i < N; ++i) values[i] = options[int(i)]->value();
    return values;
}

}  // namespace

BedDag::BedDag(QWidget* parent) : QDialog(parent) {
    setObjectName("BedDag");
    setWindowTitle("自动加出血设置");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setStyleSheet("BedDag { background: rgb(224, 224, 224); }");
    auto* layout = new QGridLayout(this);

    // A box in the gap of its label: the caption's words, the box, its unit.
    const auto labelled = [this](QGridLayout* grid, int row, int column, int index, int label,
                                 const char* words, const char* unit) {
        // The widgets are made without a parent; the layout gives them one when it is installed in
        // a frame. The caption is returned so that the caller can hang a tip on it. Box and label
        // numbers are separate: box 4 has label 2, and box 5 has label 4.
        auto* cell = new QHBoxLayout;
        QLabel* caption = labels_.add(label, new QLabel(words));
        cell->addWidget(caption);
        cell->addWidget(boxes_.add(index, new TextBox));
        cell->addWidget(new QLabel(unit));
        grid->addLayout(cell, row, column);
        return caption;
    };

    auto* bleedFrame = new Frame("出血设置", this);
    bleedFrame->setObjectName("XPFrame1");
    auto* bleedGrid = new QGridLayout(bleedFrame);
    // Switch 2 stands here while 0 and 1 stand in the side column: the number, not the place, ties
    // a control to the stored state.
    bleedGrid->addWidget(switches_.add(2, new CheckBox("出血全部转图(精度在下面设置)")), 0, 0, 1, 3);
    switches_[2]->setToolTip(kCareful);
    labelled(bleedGrid, 1, 0, 0, 0, "四边出血", "mm");
    labelled(bleedGrid, 1, 1, 4, 2, "偏差", "mm")->setToolTip(kNearTip);
    labelled(bleedGrid, 2, 0, 1, 1, "自动修边", "mm");
    labelled(bleedGrid, 2, 1, 5, 4, "拉伸", "倍")->setToolTip(kNearTip);
    boxes_[1]->setToolTip("自动内缩后设定值后，再加出血位");
    boxes_[4]->setToolTip(kNearTip);
    boxes_[5]->setToolTip("当选择拉伸方式时的拉伸倍数");
    // Auto-exclusive buttons exclude their siblings under one parent. This frame, and the plain
    // widget around the trim buttons below, keep the two pairs apart; under a common parent,
    // choosing a mode would clear the trim choice.
    auto* modeFrame = new Frame({}, bleedFrame);
    modeFrame->setObjectName("XPFrame4");
    auto* modeColumn = new QVBoxLayout(modeFrame);
    modeColumn->addWidget(mode_.add(0, new OptionButton("对镜方式", modeFrame)));
    modeColumn->addWidget(mode_.add(1, new OptionButton("拉伸方式", modeFrame)));
    bleedGrid->addWidget(modeFrame, 1, 2, 2, 1);
    auto* trimRow = new QWidget(bleedFrame);
    auto* trimLayout = new QHBoxLayout(trimRow);
    trimLayout->setContentsMargins(0, 0, 0, 0);
    trimLayout->addWidget(trim_.add(0, new OptionButton("位图修边", trimRow)));
    trimLayout->addWidget(trim_.add(1, new OptionButton("全部修边", trimRow)));
    QLabel* careful = warnings_.add(0, new QLabel("(慎用)", trimRow));
    setRed(careful);
    trimLayout->addWidget(careful);
    bleedGrid->addWidget(trimRow, 3, 0);
    labelled(bleedGrid, 3, 1, 6, 5, "出血内缩", "mm")->setToolTip(kNearTip);
    boxes_[6]->setToolTip("出血向内缩移");
    layout->addWidget(bleedFrame, 0, 0, 2, 1);

    auto* mergeFrame = new Frame("位图与出血合并", this);
    mergeFrame->setObjectName("XPFrame2");
    auto* mergeGrid = new QGridLayout(mergeFrame);
    const char* mergeCaptions[] = {"不合并", "原位图dpi", "新位图"};
    for (int i = 0; i < 3; ++i)
        mergeGrid->addWidget(merge_.add(i, new OptionButton(mergeCaptions[i], mergeFrame)), 0, i);
    mergeGrid->addWidget(boxes_.add(2, new TextBox), 1, 0);
    boxes_[2]->setToolTip("设置合并新位图或出血转图精度");
    auto* dpi = new QLabel("dpi", mergeFrame);
    dpi->setObjectName("Label4");
    mergeGrid->addWidget(dpi, 1, 1);
    layout->addWidget(mergeFrame, 2, 0);

    auto* kindFrame = new Frame("与出血合并的矢量图类型", this);
    kindFrame->setObjectName("XPFrame3");
    auto* kindGrid = new QGridLayout(kindFrame);
    const char* kindCaptions[] = {"渐变色块", "纯色块", "精确容器"};
    for (int i = 0; i < 3; ++i) kindGrid->addWidget(kinds_.add(i, new CheckBox(kindCaptions[i])), 0, i);
    kinds_[1]->setToolTip("包含没上色、图样填充、底纹填充、PS填充");
    auto* outlineRow = new QHBoxLayout;
    outlineLabel_ = new QLabel("轮廊<=", kindFrame);
    outlineLabel_->setObjectName("Label2");
    outlineLabel_->setToolTip("当加出血对象的<=设定值内，合并才起作用");
    outlineRow->addWidget(outlineLabel_);
    outlineRow->addWidget(boxes_.add(3, new TextBox));
    outlineRow->addWidget(new QLabel("mm", kindFrame));
    kindGrid->addLayout(outlineRow, 1, 0, 1, 3);
    layout->addWidget(kindFrame, 3, 0);

    auto* side = new QVBoxLayout;
    QPushButton* saveButton = buttons_.add(0, new QPushButton("保  存", this));
    QPushButton* close = buttons_.add(1, new QPushButton("关  闭", this));
    setRed(close);
    side->addWidget(saveButton);
    side->addWidget(close);
    side->addWidget(switches_.add(0, new CheckBox("应用群组内 ")));
    side->addWidget(switches_.add(1, new CheckBox("应用精确容器")));
    switches_[0]->setToolTip(kCareful);
    switches_[1]->setToolTip(kCareful);
    QLabel* warning =
        warnings_.add(1, new QLabel("(加出血对象有特殊CDR效果或图形太复杂，这个两选项请慎用！)", this));
    warning->setWordWrap(true);
    setRed(warning);
    side->addWidget(warning);
    side->addStretch();
    layout->addLayout(side, 0, 1, 4, 1);

    // The boxes take the focus in this order.
    const int order[] = {0, 1, 4, 5, 6, 2, 3};
    // Seven boxes give six pairs, chained so that each starts where the last ended. Qt needs both
    // widgets of a pair in the same window, so this comes after all the frames are laid out.
    for (int i = 0; i + 1 < 7; ++i) setTabOrder(boxes_[order[i]], boxes_[order[i + 1]]);

    // Qt raises clicked for the user's clicks and not for setChecked, so the constructor also
    // applies both rules itself after filling the controls.
    switches_.on(&QCheckBox::clicked, [this](int index) {
        if (index == 2) applyWholeToBitmap();
    });
    mode_.on(&QRadioButton::clicked, [this](int) { applyStretchMode(); });
    buttons_.on(&QPushButton::clicked, [this](int index) {
        // Closing leaves the stored settings as they were; whatever was typed is dropped with the
        // dialog.
        if (index != 0) return reject();
        // The bleed and the trim are lengths outwards: none, negative or not a number would lay the
        // strips inside the artwork. The dialog stays open on the box.
        const BleedDialogState typed = state();
        const std::pair<int, BoxNumber> checked[] = {
            {0, boxNumber("四边出血", typed.boxes[0], kThinnestLineMm, kLargestPageMm)},
            {1, boxNumber("自动修边", typed.boxes[1], 0, kLargestPageMm)}};
        // The first refused box stops the save, with its text selected for retyping. A disabled
        // box is passed over: with switch 2 ticked, box 1 can't be edited, so a bad value there
        // must not hold the user in the dialog.
        for (const auto& [box, number] : checked)
            if (!number && boxes_[box]->isEnabled()) {
                showMessage(number.refusal, "温馨提示", MessageIcon::None);
                boxes_[box]->selectAll();
                boxes_[box]->setFocus();
                return;
            }
        this->save();
        accept();
    });

    // Filling comes first, because the two calls after it read the mode and switch 2 from the
    // controls. Those two touch different controls, so their own order doesn't matter.
    fill(loadBleedDialog(StoredBleed::read()));
    applyStretchMode();
    applyWholeToBitmap();
}

void BedDag::fill(const BleedDialogState& state) {
    for (int i = 0; i < 7; ++i) boxes_[i]->setValue(state.boxes[size_t(i)]);
    setOptions(mode_, state.mode);
    setOptions(trim_, state.trim);
    setOptions(merge_, state.merge);
    for (int i = 0; i < 3; ++i) kinds_[i]->setValue(state.kinds[size_t(i)]);
    for (int i = 0; i < 3; ++i) switches_[i]->setValue(state.switches[size_t(i)]);
}

// Disabled controls are read like the others, so settings that are greyed out for now survive a
// save.
BleedDialogState BedDag::state() const {
    BleedDialogState state;
    for (int i = 0; i < 7; ++i) state.boxes[size_t(i)] = boxes_[i]->value();
    state.mode = valuesOf<2>(mode_);
    state.trim = valuesOf<2>(trim_);
    state.merge = valuesOf<3>(merge_);
    for (int i = 0; i < 3; ++i) state.kinds[size_t(i)] = kinds_[i]->value();
    for (int i = 0; i < 3; ++i) state.switches[size_t(i)] = switches_[i]->value();
    return state;
}

void BedDag::applyWholeToBitmap() {
    const bool enabled = switches_[2]->value() == 0;
    QWidget* moot[] = {trim_[0],     trim_[1],     boxes_[1],  boxes_[3],    boxes_[4], merge_[0],
                       merge_[1],    merge_[2],    kinds_[0],  kinds_[1],    kinds_[2], switches_[0],
                       switches_[1], warnings_[0], labels_[5], outlineLabel_};
    // Only the enabled state changes; the values stay and are there again when switch 2 is
    // unticked.
    for (QWidget* control : moot) control->setEnabled(enabled);
}

void BedDag::applyStretchMode() {
    // The stretch factor counts only in stretch mode. With neither mode chosen, its box is
    // disabled too.
    const bool stretch = mode_[1]->value();
    boxes_[5]->setEnabled(stretch);
    labels_[4]->setEnabled(stretch);
}

void BedDag::save() { saveBleedDialog(state()).write(); }

void showBleedSettings(QWidget* parent) {
    // exec returns once the dialog is closed, and its result isn't needed, since the save button
    // has already written the settings.
    BedDag dialog(parent);
    dialog.exec();
}

}  // namespace ovelin

// The bleed commands as the quick commands and the entry class reach them.
namespace ovelin {
namespace {

/// A tick box of the common tools, by its name; unticked while the palette is not loaded.
bool ticked(const char* name) {
    CD_Form* palette = CD_Form::instance();
    if (!palette) return false;
    // The cast gives null for a control that is not a check box, which then reads as unticked.
    const auto* box = qobject_cast<QCheckBox*>(findControl(name, palette));
    return box && box->isChecked();
}

void runBleed() {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    bool shown = false;
    // The splash is opened by the first report and reused by later ones, so a run that reports
    // nothing shows no window and has none to unload. The sink holds a reference to a local
    // variable and must not be kept beyond this call.
    const BleedProgressSink progress = [&shown](const BleedProgress& step) {
        Sd_Dag& splash = shown ? *Sd_Dag::instance() : Sd_Dag::show();
        shown = true;
        // A Qt progress bar whose range is 0 to 0 shows a busy animation, so the maximum is at
        // least 1. The value is capped to match: 5 done of 3 shows as 3.
        splash.XPProgressBar1->setMaximum(std::max(step.total, 1));
        splash.XPProgressBar1->setValue(std::min(step.done, std::max(step.total, 1)));
        // The text counts from 1 while the bar starts at 0: 0 done of 12 reads "1/12".
        splash.Label3->setText(QString("%1/%2").arg(std::max(step.done, 1)).arg(step.total));
        splash.Label2->setText(QString("已用%1秒").arg(step.seconds));
        if (!step.status.empty()) {
            splash.Label1->setText(QString::fromStdString(step.status));
            // The colour is written as six hexadecimal digits padded with zeros, so 255 gives
            // #0000ff; without the padding the style sheet would get a malformed colour.
            splash.Label1->setStyleSheet(QString("color: #%1;").arg(step.colour, 6, 16, QChar('0')));
        }
        // Draws at once; update would wait for the event loop, which this command holds up until
        // it returns.
        splash.repaint();
    };
    runAutoBleed(document, progress);
    if (shown) Sd_Dag::unload();
}

// These objects are constructed during static initialisation, before any palette or document need
// exist, so the handlers look both up at each call.
const CommandRegistration autoBleedCommand("AutoBleed", [](const CommandArguments&) { runBleed(); });
const CommandRegistration frameCommand("AddBleedFrame", [](const CommandArguments&) {
    if (HostDocument document = activeDocument(); !document.IsNull())
        addBleedFrame(document, ticked("Fz_Ch(2)"));
});
const CommandRegistration guidesCommand("AddBleedGuides", [](const CommandArguments&) {
    if (HostDocument document = activeDocument(); !document.IsNull())
        addBleedGuides(document, ticked("Fz_Ch(4)"));
});
// A second name for the guides command, forwarded by name so that both read the same tick box.
const CommandRegistration toolbarGuides("CreateGuide",
                                        [](const CommandArguments&) { runCommand("AddBleedGuides"); });
const CommandRegistration settingsCommand("BleedSettings", [](const CommandArguments&) {
    // With no palette loaded the parent is null, and the dialog opens as a window of its own.
    showBleedSettings(CD_Form::instance());
});

}  // namespace
}  // namespace ovelin
