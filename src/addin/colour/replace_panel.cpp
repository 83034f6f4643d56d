/*
 * Lets the user choose a find and a replacement colour, runs the replacement with the ticked
 * options and remembers the find colours of recent runs. The dialog, the eyedroppers, the history
 * swatches and the swap write into the same two colours and then call the matching Show method,
 * which repaints the swatch and raises a flag. Button_ChageCol_Click does nothing until both flags
 * are up; it then reads the controls, refuses a bad border width, saves the choices, replaces, and
 * files the find colour in a ring of five.
 */
#include "addin/colour/replace_panel.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>

#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/colour_config.h"
#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

// Set by the constructor and cleared when the panel is destroyed, so that instance() gives null
// instead of a dangling pointer afterwards.
ReplacePanel* thePanel = nullptr;

// The 5 has to agree with form.page(5) in the constructor and buildPage(5) in instance().
const PalettePartRegistration registration(5, 10, [](CD_Form& form) { return new ReplacePanel(form); });

}  // namespace

// Converts a clone, because ConvertToRGB changes the colour it is called on and the caller's
// colour must keep its own model.
QColor screenColour(const HostColor& colour) {
    HostColor rgb = colour.Clone();
    rgb.ConvertToRGB();
    return QColor(int(rgb.RGBRed()), int(rgb.RGBGreen()), int(rgb.RGBBlue()));
}

QString colourCaption(const HostColor& colour) {
    return QString::fromStdString(colour.Name() + "\n(" + colour.ToString() + ")");
}

// Building the page runs the registration above, and the constructor then sets the pointer
// returned here. Callers must expect null when there is no palette form.
ReplacePanel* ReplacePanel::instance() {
    // The panel is made with its page, which the palette makes when it is first wanted.
    if (CD_Form* form = CD_Form::instance()) form->buildPage(5);
    return thePanel;
}

ReplacePanel::ReplacePanel(CD_Form& form) : Frame("∝ 查找及替换颜色 <", form.page(5)), form_(form) {
    setObjectName("ReplacePanel");
    thePanel = this;
    connect(this, &QObject::destroyed, [] { thePanel = nullptr; });
    HostApplication application;
    // Both start as CMYK black but do not count as chosen: findShown_ and replaceShown_ are still
    // false, so a run is refused until each colour has been shown once.
    find_ = application.CreateCMYKColor(0, 0, 0, 100);
    replace_ = application.CreateCMYKColor(0, 0, 0, 100);
    // Slots 1 to 5 belong to the swatches of the same number; slot 0 is not used by a run.
    for (HostColor& slot : history_) slot = application.CreateCMYKColor(0, 0, 0, 100);

    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(new QLabel("查找", this), row, 0);
    grid->addWidget(new QLabel("替换", this), row, 3);
    ++row;
    cmFind_ = new MultiButton("    ", this);
    cmFind_->setObjectName("cmFind");
    cmReplace_ = new MultiButton("    ", this);
    cmReplace_->setObjectName("cmReplace");
    auto* cEyedropper = new MultiButton("吸", this);
    cEyedropper->setObjectName("cEyedropper");
    cEyedropper->setToolTip("按Shift键点击选图形的边框色");
    auto* rEyedropper = new MultiButton("吸", this);
    rEyedropper->setObjectName("rEyedropper");
    rEyedropper->setToolTip("按Shift键点击选图形的边框色");
    auto* ColRv = new MultiButton("⇄", this);
    ColRv->setObjectName("ColRv");
    ColRv->setToolTip("掉换查找与替换色值");
    grid->addWidget(cmFind_, row, 0);
    grid->addWidget(cEyedropper, row, 1);
    grid->addWidget(ColRv, row, 2);
    grid->addWidget(cmReplace_, row, 3);
    grid->addWidget(rEyedropper, row, 4);
    ++row;
    lblFind_ = new QLabel(this);
    lblFind_->setObjectName("lblFind");
    lblReplace_ = new QLabel(this);
    lblReplace_->setObjectName("lblReplace");
    for (QLabel* label : {lblFind_, lblReplace_}) label->setWordWrap(true);
    grid->addWidget(lblFind_, row, 0, 1, 3);
    grid->addWidget(lblReplace_, row, 3, 1, 2);
    ++row;

    // The rows stand in the order of ReplaceScope, because readOptions() casts the row number
    // straight to the enum. Moving a row without the enum would change what a run touches.
    auto* scope = cbScope_.add(0, new ComboBox(this));
    scope->addItems({"整个文档", "当前页面", "活跃图层", "当前选择"});
    scope->setCurrentIndex(3);
    grid->addWidget(scope, row++, 0, 1, 5);
    const auto box = [this](const char* name, const char* caption, bool ticked) {
        auto* made = new CheckBox(caption, this);
        made->setObjectName(name);
        made->setValue(ticked);
        return made;
    };
    cFills_ = box("cFills", "填充", true);
    cOutlines_ = box("cOutlines", "边框", true);
    cText_ = box("cText", "字体", true);
    cFoun_F_ = box("cFoun_F", "渐变", false);
    cGroups_ = box("cGroups", "群组", true);
    grid->addWidget(cFills_, row, 0);
    grid->addWidget(cOutlines_, row, 1);
    grid->addWidget(cText_, row, 2);
    grid->addWidget(cFoun_F_, row, 3);
    grid->addWidget(cGroups_, row++, 4);
    Check_Rbr_ = box("Check_Rbr", "加边框", false);
    Text_Rbo_ = new TextBox("0.1", this);
    Text_Rbo_->setObjectName("Text_Rbo");
    BRmm_ = new QLabel("mm", this);
    BRmm_->setObjectName("BRmm");
    Check_BrOv_ = box("Check_BrOv", "叠印", false);
    // Matches the unticked border box; the handler of Check_Rbr_ below keeps the three in step
    // from then on.
    for (QWidget* part : std::initializer_list<QWidget*>{Text_Rbo_, BRmm_, Check_BrOv_})
        part->setEnabled(false);
    grid->addWidget(Check_Rbr_, row, 0);
    grid->addWidget(Text_Rbo_, row, 1, 1, 2);
    grid->addWidget(BRmm_, row, 3);
    grid->addWidget(Check_BrOv_, row++, 4);
    Button_ChageCol_ = new MultiButton("替换颜色", this);
    Button_ChageCol_->setObjectName("Button_ChageCol");
    grid->addWidget(Button_ChageCol_, row++, 0, 1, 5);
    grid->addWidget(new QLabel("最近5个替换", this), row++, 0, 1, 5);
    auto* historyRow = new QHBoxLayout;
    for (int index = 1; index <= 5; ++index) {
        auto* swatch = His_Ln_.add(index, new Swatch(this));
        swatch->setVisible(false);
        swatch->setContextMenuPolicy(Qt::CustomContextMenu);
        // A right click takes the swatch as the replacement colour, a left click (connected below)
        // as the find colour.
        connect(swatch, &QWidget::customContextMenuRequested, this,
                [this, index] { historyClicked(index, false); });
        // Without tracking, Qt sends move events only while a mouse button is held, and the filter
        // would miss plain hovering.
        swatch->setMouseTracking(true);
        swatch->installEventFilter(this);
        historyRow->addWidget(swatch);
    }
    historyRow->addStretch();
    grid->addLayout(historyRow, row++, 0, 1, 5);

    connect(cmFind_, &MultiButton::clicked, this, [this] { pick(true); });
    connect(cmReplace_, &MultiButton::clicked, this, [this] { pick(false); });
    connect(ColRv, &MultiButton::clicked, this, [this] { swap(); });
    connect(cEyedropper, &MultiButton::clicked, this, [this] { eyedropper(true); });
    connect(rEyedropper, &MultiButton::clicked, this, [this] { eyedropper(false); });
    connect(Check_Rbr_, &QCheckBox::clicked, this, [this] {
        for (QWidget* part : std::initializer_list<QWidget*>{Text_Rbo_, BRmm_, Check_BrOv_})
            part->setEnabled(Check_Rbr_->value() != 0);
    });
    connect(Button_ChageCol_, &MultiButton::clicked, this, [this] { Button_ChageCol_Click(); });
    His_Ln_.on(&Swatch::clicked, [this](int index) { historyClicked(index, true); });
}

// Turns a watched widget back into its swatch number by comparing pointers. The event is then
// passed on, so the swatch still gets its clicks and moves.
bool ReplacePanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
        for (const auto& [index, swatch] : His_Ln_.members())
            if (swatch == watched) His_Ln_MouseMove(index);
    return Frame::eventFilter(watched, event);
}

void ReplacePanel::His_Ln_MouseMove(int index) {
    for (const auto& [i, swatch] : His_Ln_.members())
        swatch->setBorderColour(i == index ? QColor(255, 0, 0) : palette().color(QPalette::ButtonText));
}

void ReplacePanel::ResetHistoryLabels() {
    for (const auto& [i, swatch] : His_Ln_.members())
        swatch->setBorderColour(palette().color(QPalette::ButtonText));
}

void ReplacePanel::ShowFindColor() {
    cmFind_->setBackColor(screenColour(find_));
    lblFind_->setText(colourCaption(find_));
    findShown_ = true;
}

// The flag matters as much as the picture: code that writes through replaceColour() must call this
// before a run will accept the colour.
void ReplacePanel::ShowReplaceColor() {
    cmReplace_->setBackColor(screenColour(replace_));
    lblReplace_->setText(colourCaption(replace_));
    replaceShown_ = true;
}

void ReplacePanel::updateButton() {
    if (findShown_ && replaceShown_) Button_ChageCol_->setEnabled(true);
}

// The dialog works directly on the member colour; when it returns false, neither swatch nor flag
// is touched.
void ReplacePanel::pick(bool find) {
    HostColor& colour = find ? find_ : replace_;
    if (!colour.PickFromDialog()) return;
    find ? ShowFindColor() : ShowReplaceColor();
    updateButton();
}

void ReplacePanel::swap() {
    if (!findShown_ || !replaceShown_) return;
    // The clone holds the old find colour while find_ is overwritten. With find red and replace
    // blue, find_ becomes blue first and replace_ then takes red from the clone; without it both
    // would end blue.
    const HostColor find = find_.Clone();
    find_.CopyAssign(replace_);
    replace_.CopyAssign(find);
    ShowFindColor();
    ShowReplaceColor();
}

// The colour under a click, at any depth; the hit test only reads, so nothing of the document changes.
void ReplacePanel::eyedropper(bool find) {
    HostApplication application;
    HostDocument document = application.ActiveDocument();
    if (document.IsNull()) return;
    // Shift is read when the eyedropper button is pressed, before the wait for the click on the
    // page, so holding it only during that later click has no effect.
    const bool outline = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    const auto click = document.WaitUserClick(find ? "点选查找颜色" : "点选替换颜色");
    if (!click) return;
    // Front first, the first shape that has such a colour: a filled clip's own, else what it holds.
    const HostShapeRange hits = document.ActivePage().ShapesAtPoint(click->x, click->y, true);
    HostColor colour;
    // Items count from 1 with the front one last. With three hits the order is 3, 2, 1, and the
    // loop ends as soon as a colour is found.
    for (int index = hits.Count(); index >= 1 && colour.IsNull(); --index) {
        const HostShape shape = hits.Item(index);
        const HostColor found = outline ? shape.Outline().Color() : shape.Fill().UniformColor();
        // A colour of type None means this shape has nothing to offer, so the search goes on to
        // the one behind it.
        if (found.Type() != ColorType::None) colour = found;
    }
    // Nothing suitable under the click: the earlier colour and its swatch stay.
    if (colour.IsNull()) return;
    (find ? find_ : replace_).CopyAssign(colour);
    find ? ShowFindColor() : ShowReplaceColor();
    updateButton();
}

void ReplacePanel::historyClicked(int index, bool asFind) {
    (asFind ? find_ : replace_).CopyAssign(history_[index]);
    asFind ? ShowFindColor() : ShowReplaceColor();
    updateButton();
}

ReplaceOptions ReplacePanel::readOptions() const {
    ReplaceOptions options;
    options.find = find_;
    options.replace = replace_;
    // Keeping tints has no control on this panel; the setting comes from the stored configuration,
    // read afresh on each call.
    ColourConfig config;
    config.load();
    options.preserveTints = config.PreserveTints;
    options.fills = cFills_->value() != 0;
    options.outlines = cOutlines_->value() != 0;
    options.insideText = cText_->value() != 0;
    options.fountains = cFoun_F_->value() != 0;
    options.groups = cGroups_->value() != 0;
    if (Check_Rbr_->value()) {
        BorderOptions border{.overprint = Check_BrOv_->value() != 0};
        // Text that is not a number leaves the width empty, which Button_ChageCol_Click refuses
        // before anything is replaced.
        if (const auto width = strictNumber(Text_Rbo_->value())) border.width = *width;
        options.border = border;
    }
    // The clamp keeps the cast within the four scopes: row 3 is Selection, and a row of -1,
    // nothing chosen, would become 0, Document.
    options.scope = ReplaceScope(std::clamp(cbScope_[0]->currentIndex(), 0, 3));
    return options;
}

void ReplacePanel::Button_ChageCol_Click() {
    HostApplication application;
    if (!hasDocumentWindow() || !findShown_ || !replaceShown_) return;
    HostDocument document = application.ActiveDocument();
    // The border width is typed in millimetres, so the document has to count in them before the
    // replacement applies it.
    document.SetUnit(Unit::Millimetre);
    const ReplaceOptions options = readOptions();
    // A border needs a width: with none, or one of nothing, every replaced shape would get the thinnest
    // line a platesetter makes.
    if (options.border)
        if (const std::string refusal = options.border->width
                                            ? refuseLineWidth("加边框", *options.border->width)
                                            : refuseNoNumber("加边框");
            !refusal.empty()) {
            // Stops before the configuration is saved and before a history slot is used, so a
            // refused run leaves no trace in either.
            showMessage(refusal);
            return;
        }
    ColourConfig config;
    // Loaded first so that settings not assigned below, such as PreserveTints, are written back
    // with their stored values.
    config.load();
    config.Find.CopyAssign(find_);
    config.Replace.CopyAssign(replace_);
    config.ReplaceFills = options.fills;
    config.ReplaceOutlines = options.outlines;
    config.ReplaceInsideText = options.insideText;
    config.Scope = int(options.scope);
    config.save();
    const ReplaceResult result = replaceColours(document, options);
    // Steps round slots 1 to 5: from 0 to 1, from 4 to 5, and from 5 back to 1 (5 % 5 + 1), so a
    // sixth run overwrites the oldest swatch. A run takes a slot even if it replaced nothing or
    // repeats an earlier colour.
    historyIndex_ = historyIndex_ % 5 + 1;
    history_[historyIndex_].CopyAssign(find_);
    Swatch* swatch = His_Ln_[historyIndex_];
    swatch->setColour(screenColour(history_[historyIndex_]));
    swatch->setToolTip(colourCaption(history_[historyIndex_]));
    swatch->setVisible(true);
    // Shapes that failed were skipped while the rest were done, so this reports a count and the
    // first error instead of undoing the run.
    if (!result.tally.allDone())
        showMessage(std::to_string(result.tally.skipped) + " 个物件未能替换：" + result.tally.firstError);
    form_.AfterFeature(Button_ChageCol_->text());
}

}  // namespace ovelin
