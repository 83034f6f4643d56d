/*
 * Builds the automatic and manual imposition frames and turns their buttons into work on the host
 * document. Controls of both frames live in shared arrays, so their buttons all arrive at
 * aSp_Bt_Click, which switches the document to millimetres and dispatches by index. The automatic
 * path reads the boxes into options, passes hooks that rebuild the page list and draw marks, and
 * afterwards drops the placed pages. Between rebuilds that list lives in pageStore_ and
 * copyStore_, matched by row. The manual path keeps its state in the names of the shapes; its
 * number lists and counters mirror those names and can be rebuilt from them.
 */
#include "addin/impose/impose_panel.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "addin/entry/commands.h"
#include "addin/impose/auto_impose.h"
#include "addin/impose/naming.h"
#include "addin/marks/marks_panel.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/command.h"
#include "addin/shared/names.h"
#include "addin/shared/numbers.h"
#include "addin/shared/shell.h"
#include "addin/shared/walk.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

// Registered during static initialisation, so no code has to call it. The panel parents itself to
// a page of the form, and Qt deletes it together with that page.
const PalettePartRegistration registration(7, 10, [](CD_Form& form) { return new ImposePanel(form); });

/// The one selected shape; with none or several, a null one once the refusal is said.
HostShape onlySelectedShape() {
    HostApplication application;
    const int selected = application.SelectionRange().Count();
    if (selected == 1) return application.ActiveShape();
    showMessage(selected > 1 ? "不能选取两个以上图形！" : "请选取图形！", kImposeRefusalTitle,
                MessageIcon::None);
    CD_Form::focusHost();
    // The null shape tells name() and clearName() to stop without a message of their own, since
    // the operator has already had one.
    return {};
}

}  // namespace

ImposePanel::ImposePanel(CD_Form& form) : QWidget(form.page(7)), form_(form) {
    setObjectName("ImposePanel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* autoFrame = new Frame("∝ 自动拼版 <", this);
    autoFrame->setObjectName("AutoImposeFrame");
    auto* manualFrame = new Frame("∝ 手动拼版 <", this);
    manualFrame->setObjectName("ManualImposeFrame");
    column->addWidget(autoFrame);
    column->addWidget(manualFrame);
    // Must come before the handlers are attached and before optionsClicked() runs: that method
    // reads check boxes 3 and 4's neighbours by index, including box 3 and text box 5, which are
    // created here.
    buildManualFrame(manualFrame);
    QWidget* frame = autoFrame;
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(3);
    // The index is the meaning of the box, not its place on the grid: readOptions() takes 0 and 1
    // as columns and rows, 2 and 3 as the gaps, and 6 as the distance. Index 4 is the copies box,
    // and 5 belongs to the manual frame.
    const auto numberBox = [this, frame](int index, const char* text) {
        auto* box = aSp_N_.add(index, new TextBox(text, frame));
        box->setMaximumWidth(44);
        return box;
    };
    grid->addWidget(new QLabel("左右", frame), 0, 0);
    grid->addWidget(numberBox(0, "0"), 0, 1);
    grid->addWidget(new QLabel("开位", frame), 0, 2);
    grid->addWidget(numberBox(2, "0"), 0, 3);
    grid->addWidget(new QLabel("mm", frame), 0, 4);
    grid->addWidget(new QLabel("上下", frame), 1, 0);
    grid->addWidget(numberBox(1, "0"), 1, 1);
    grid->addWidget(new QLabel("开位", frame), 1, 2);
    grid->addWidget(numberBox(3, "0"), 1, 3);
    grid->addWidget(new QLabel("mm", frame), 1, 4);

    pListV_ = new ListView(frame);
    pListV_->setObjectName("pListV");
    pListV_->setColumns({"页码", "拼数"});
    pListV_->setMinimumHeight(150);
    // Loads the clicked row's copies into the box, so that an edit starts from the present value;
    // nothing is stored until button 1 is pressed.
    connect(pListV_, &ListView::rowClicked, this,
            [this](int row) { aSp_N_[4]->setText(pListV_->cell(row, 1)); });
    // Spans grid rows 2 to 9, level with the controls on the right: copies in row 2, four options
    // and the distance in rows 3 to 7, head and foot in 8, the buttons in 9. Another option row
    // needs a larger span.
    grid->addWidget(pListV_, 2, 0, 8, 3);

    auto* copies = new QHBoxLayout;
    copies->addWidget(new QLabel("拼数", frame));
    copies->addWidget(numberBox(4, ""));
    auto* set = aSp_Bt_.add(1, new MultiButton("设定", frame));
    copies->addWidget(set);
    grid->addLayout(copies, 2, 3, 1, 3);

    // The array order is the order on screen, while index is the key that readOptions() and
    // optionsClicked() use. The ticks match the defaults of AutoImposeOptions.
    const struct {
        int index;
        const char* caption;
        bool ticked;
        const char* tip;
    } options[] = {{0, "奇偶为正背", true, ""},
                   {5, "底面版", true, "此项不选为自反版"},
                   {1, "左右反", true, ""},
                   {2, "加角线", false, ""}};
    int row = 3;
    for (const auto& option : options) {
        auto* box = aSp_Ch_.add(option.index, new CheckBox(option.caption, frame));
        box->setValue(option.ticked);
        if (*option.tip) box->setToolTip(option.tip);
        grid->addWidget(box, row++, 3, 1, 3);
        if (option.index == 5) {
            auto* spacing = new QHBoxLayout;
            auto* label = new QLabel("间距", frame);
            // optionsClicked() finds the label by this exact name; with a different one the lookup
            // gives null and the label would no longer follow its box.
            label->setObjectName("Label1(101)");
            spacing->addWidget(label);
            spacing->addWidget(numberBox(6, "0"));
            grid->addLayout(spacing, row++, 3, 1, 3);
        }
    }
    auto* headFoot = new QHBoxLayout;
    headFoot->addWidget(aSp_R_.add(0, new OptionButton("头", frame)));
    headFoot->addWidget(aSp_R_.add(1, new OptionButton("脚", frame)));
    aSp_R_[0]->setValue(true);
    grid->addLayout(headFoot, row++, 3, 1, 3);
    // The index is ignored because optionsClicked() reads all the relevant boxes afresh, whichever
    // one was clicked.
    aSp_Ch_.on(&CheckBox::clicked, [this](int) { optionsClicked(); });

    auto* bottom = new QHBoxLayout;
    auto* reset = aSp_Bt_.add(9, new MultiButton("r", frame));
    reset->setSymbolCaption(true);
    reset->setToolTip("清除拼版数");
    auto* refresh = aSp_Bt_.add(8, new MultiButton("", frame));
    refresh->setGlyph(Glyph::Undo);
    refresh->setToolTip("刷新页面");
    auto* start = aSp_Bt_.add(0, new MultiButton("自动拼版", frame));
    bottom->addWidget(reset);
    bottom->addWidget(refresh);
    bottom->addWidget(start, 1);
    grid->addLayout(bottom, row, 3, 1, 3);
    aSp_Bt_.on(&MultiButton::clicked, [this](int index) { aSp_Bt_Click(index); });
    // While the copies box is being typed in, the page list it writes to is greyed.
    aSp_N_[4]->installEventFilter(this);
    // The list is watched as well, so that moving the focus into it restores its normal colour.
    pListV_->installEventFilter(this);
    // Setting a tick in code is not a click, so the dependent controls are brought into line once
    // here. With the default ticks this hides head and foot, selects head and disables both
    // distance boxes.
    optionsClicked();
}

bool ImposePanel::eventFilter(QObject* watched, QEvent* event) {
    // Takes the colour from the application's palette rather than the list's own, which may
    // already be shaded, so the normal colour can always be recovered.
    const auto shade = [this](QPalette::ColorRole role) {
        QPalette colours = pListV_->palette();
        colours.setColor(QPalette::Base, QApplication::palette().color(role));
        pListV_->setPalette(colours);
    };
    if (watched == aSp_N_[4] && event->type() == QEvent::FocusIn) shade(QPalette::Button);
    if ((watched == aSp_N_[4] && event->type() == QEvent::FocusOut) ||
        (watched == pListV_ && event->type() == QEvent::FocusIn))
        shade(QPalette::Base);
    // The filter just watches: the event is passed on to the base class, so focus handling goes on
    // as usual.
    return QWidget::eventFilter(watched, event);
}

void ImposePanel::buildManualFrame(QWidget* frame) {
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(3);
    auto* faces = pList_.add(1, new ListBox(frame));
    auto* backs = pList_.add(2, new ListBox(frame));
    faces->setMaximumHeight(90);
    backs->setMaximumHeight(90);
    // The caption of a counter is its state: name() reads the next number from it and writes the
    // following one back. Button 2 and list 1 serve the faces, button 3 and list 2 the backs.
    auto* faceCounter = aSp_Bt_.add(2, new MultiButton("1", frame));
    auto* backCounter = aSp_Bt_.add(3, new MultiButton("1", frame));
    faceCounter->setToolTip("正面命名");
    backCounter->setToolTip("底面命名");
    grid->addWidget(faces, 0, 0, 2, 1);
    grid->addWidget(faceCounter, 0, 1);
    grid->addWidget(backCounter, 0, 2);
    grid->addWidget(backs, 0, 3, 2, 1);
    auto* clear = aSp_Bt_.add(4, new MultiButton("清 除", frame));
    clear->setToolTip("清除当前选取图形的命名");
    auto* refresh = aSp_Bt_.add(5, new MultiButton("刷 新", frame));
    refresh->setToolTip("刷新列表，核实文件中已定义命名号码");
    auto* clearAll = aSp_Bt_.add(6, new MultiButton("全部清除", frame));
    clearAll->setToolTip("全部清除文件中所有已定义命名");
    auto* row = new QHBoxLayout;
    row->addWidget(clear);
    row->addWidget(refresh);
    row->addWidget(clearAll);
    grid->addLayout(row, 2, 0, 1, 4);
    auto* separate = aSp_Ch_.add(3, new CheckBox("底面版", frame));
    separate->setValue(1);
    separate->setToolTip("此项不选为自反版");
    auto* turn = aSp_Ch_.add(4, new CheckBox("左右反", frame));
    turn->setValue(1);
    turn->setToolTip("不选为上下反");
    grid->addWidget(separate, 3, 0);
    grid->addWidget(turn, 3, 1, 1, 2);
    auto* spacing = new QHBoxLayout;
    auto* label = new QLabel("间距", frame);
    label->setObjectName("Label1(100)");
    spacing->addWidget(label);
    auto* box = aSp_N_.add(5, new TextBox("0", frame));
    box->setMaximumWidth(44);
    spacing->addWidget(box);
    grid->addLayout(spacing, 3, 3);
    auto* headFoot = new QHBoxLayout;
    headFoot->addWidget(aSp_R_.add(2, new OptionButton("头", frame)));
    headFoot->addWidget(aSp_R_.add(3, new OptionButton("脚", frame)));
    aSp_R_[2]->setValue(true);
    grid->addLayout(headFoot, 4, 0, 1, 2);
    grid->addWidget(aSp_Bt_.add(7, new MultiButton("拼 版", frame)), 4, 2, 1, 2);
    pList_.on(&ListBox::rowClicked, [this](int index, int row) {
        if (index == 1 || index == 2) selectNumbered(index == 1, row);
    });
}

// Gives the selected shape the number on the counter and moves the counter on. With the face
// counter at 3, the shape becomes "Spell_F3", list 1 gains the row 3, and the caption turns to 4.
void ImposePanel::name(bool face) {
    HostShape shape = onlySelectedShape();
    if (shape.IsNull()) return;
    const std::string name = shape.Name();
    // A shape that already has a number of either kind is refused: renaming it would leave the old
    // number in its list with no shape behind it.
    if (isFaceName(name) || isBackName(name)) {
        showMessage(
            face ? "该对象已命名过，请先清除，才能重新命名！" : "该对象已做过命名，请先清除才能重新命名！",
            "温馨提示", MessageIcon::None);
        return;
    }
    MultiButton* counter = aSp_Bt_[face ? 2 : 3];
    const std::string number = counter->text().trimmed().toStdString();
    pList_[face ? 1 : 2]->addRow(QString::fromStdString(number));
    shape.SetName(std::string(face ? "Spell_F" : "Spell_B") + number);
    counter->setText(QString::fromStdString(formatNumber(leadingNumber(number) + 1)));
    CD_Form::focusHost();
}

// Frees the selected shape's number from the list and then removes its name. The counters stay
// where they are; rebuildNumberLists() is what recomputes them from the document.
void ImposePanel::clearName() {
    HostShape shape = onlySelectedShape();
    if (shape.IsNull()) return;
    const std::string name = shape.Name();
    const auto drop = [this](int list, const std::string& number) {
        ListBox* box = pList_[list];
        const int row = box->findRow(QString::fromStdString(number));
        // takeItem() hands the item over to the caller, hence the delete. A negative row means the
        // number was not listed, for instance because the lists have not been refreshed since the
        // document was opened.
        if (row >= 0) delete box->takeItem(row);
    };
    if (isFaceName(name))
        drop(1, markingNumber(name, 'F'));
    else if (isBackName(name))
        drop(2, markingNumber(name, 'B'));
    // Names that are not markings are left alone, so a shape the operator named for another
    // purpose keeps its name.
    if (isMarkingName(name)) shape.SetName("");
}

void ImposePanel::clearAllNames() {
    if (!askYesNo("是否确定全部清除命名？")) {
        CD_Form::focusHost();
        return;
    }
    HostDocument document = HostApplication().ActiveDocument();
    // Goes through the pages of the whole document, not just the active one, which is why both
    // counters can restart at 1 and both lists can be emptied afterwards.
    for (const HostPage& page : document.Pages().Items())
        for (HostShape shape : deepShapes(page))
            if (isMarkingName(shape.Name())) shape.SetName("");
    aSp_Bt_[2]->setText("1");
    aSp_Bt_[3]->setText("1");
    pList_[1]->clear();
    pList_[2]->clear();
}

// Takes the names in the document as the truth and derives both lists and both counters from them,
// which picks up shapes that were deleted, copied or renamed outside this panel.
void ImposePanel::rebuildNumberLists() {
    std::vector<std::string> faces, backs;
    HostDocument document = HostApplication().ActiveDocument();
    for (const HostPage& page : document.Pages().Items())
        for (const HostShape& shape : deepShapes(page)) {
            const std::string name = shape.Name();
            if (isFaceName(name)) faces.push_back(markingNumber(name, 'F'));
            if (isBackName(name)) backs.push_back(markingNumber(name, 'B'));
        }
    faces = sortedNumbers(faces);
    backs = sortedNumbers(backs);
    // Cleared only after the walk is finished: a host error during the walk leaves the old lists
    // and counters standing.
    pList_[1]->clear();
    pList_[2]->clear();
    for (const std::string& number : faces) pList_[1]->addRow(QString::fromStdString(number));
    for (const std::string& number : backs) pList_[2]->addRow(QString::fromStdString(number));
    aSp_Bt_[2]->setText(QString::fromStdString(nextCounter(faces)));
    aSp_Bt_[3]->setText(QString::fromStdString(nextCounter(backs)));
}

// Rebuilds the shape name from the row's text, so that row text 7 in the backs list looks for
// "Spell_B7", and selects what it finds on the active page.
void ImposePanel::selectNumbered(bool face, int row) {
    // This runs straight from a list signal, outside the error handling of aSp_Bt_Click, so a host
    // error has to be stopped here before it reaches Qt's event loop.
    try {
        const std::string name =
            std::string(face ? "Spell_F" : "Spell_B") + pList_[face ? 1 : 2]->rowText(row).toStdString();
        HostApplication().ActivePage().FindShapes(trimmed(name)).CreateSelection();
        CD_Form::focusHost();
    } catch (const HostError&) {
    }
}

// Keeps the head and foot choice consistent with the two ticks. Self-backing sheets offer it when
// turned top-bottom; separate backs force foot when turned top-bottom and head when turned
// left-right. Hiding a button does not clear it, and readOptions() reads head whether it is
// visible or not, so the forced values matter.
void ImposePanel::optionsClicked() {
    const bool separate = aSp_Ch_[5]->value() != 0;
    const bool leftRight = aSp_Ch_[1]->value() != 0;
    if (!separate) {
        aSp_R_[0]->setVisible(!leftRight);
        aSp_R_[1]->setVisible(!leftRight);
        // Undoes the disabling done in the branch below, which would otherwise persist after the
        // separate-backs tick is removed.
        aSp_R_[0]->setEnabled(true);
    } else if (!leftRight) {
        aSp_R_[0]->setVisible(true);
        aSp_R_[1]->setVisible(true);
        aSp_R_[0]->setEnabled(false);
        aSp_R_[1]->setValue(true);
    } else {
        aSp_R_[0]->setVisible(false);
        aSp_R_[1]->setVisible(false);
        aSp_R_[0]->setValue(true);
    }
    // The distance separates front and back blocks on one sheet, so it can be edited only while
    // separate backs are off.
    aSp_N_[6]->setEnabled(!separate);
    if (auto* label = findChild<QLabel*>("Label1(101)")) label->setEnabled(!separate);
    const bool manualSeparate = aSp_Ch_[3]->value() != 0;
    aSp_N_[5]->setEnabled(!manualSeparate);
    if (auto* label = findChild<QLabel*>("Label1(100)")) label->setEnabled(!manualSeparate);
}

// Reads the rows as displayed, not the stores, so the list must be current; impose() therefore
// rebuilds it just before calling this.
std::vector<PageListRow> ImposePanel::pageList() const {
    std::vector<PageListRow> rows;
    for (int row = 0; row < pListV_->rowCount(); ++row)
        rows.push_back({static_cast<int>(leadingNumber(pListV_->cell(row, 0).toStdString())),
                        leadingNumber(pListV_->cell(row, 1).toStdString())});
    return rows;
}

void ImposePanel::rebuildPageList() {
    HostDocument document = HostApplication().ActiveDocument();
    std::vector<std::string> names;
    for (const HostPage& page : document.Pages().Items()) names.push_back(page.Name());
    // The page names are collected first, so a host error while reading them leaves the stores and
    // the list untouched.
    pageStore_.clear();
    for (const int page : listedPages(names, aSp_Ch_[0]->value() != 0)) {
        pageStore_.push_back(formatNumber(page));
        // Keeps copyStore_ at least as long as pageStore_, which the loop below relies on when
        // indexing both. Copies belong to row positions, not to pages: with copies 2 and 3 and
        // four listed pages, the store becomes 2, 3, 1, 1. If fewer pages are listed, the surplus
        // entries stay for a later rebuild.
        if (copyStore_.size() < pageStore_.size()) copyStore_.push_back("1");
    }
    pListV_->clear();
    for (std::size_t row = 0; row < pageStore_.size(); ++row)
        pListV_->addRow({QString::fromStdString(pageStore_[row]), QString::fromStdString(copyStore_[row])});
}

// Passes on the numbers as typed, without range checks; refusing a grid below 1 is left to
// checkGrid().
AutoImposeOptions ImposePanel::readOptions() const {
    AutoImposeOptions options;
    options.columns = leadingNumber(aSp_N_[0]->value());
    options.rows = leadingNumber(aSp_N_[1]->value());
    options.gapX = leadingNumber(aSp_N_[2]->value());
    options.gapY = leadingNumber(aSp_N_[3]->value());
    options.distance = leadingNumber(aSp_N_[6]->value());
    options.oddEvenFrontBack = aSp_Ch_[0]->value() != 0;
    options.separateBacks = aSp_Ch_[5]->value() != 0;
    options.leftRight = aSp_Ch_[1]->value() != 0;
    options.head = aSp_R_[0]->value();
    options.marks = aSp_Ch_[2]->value() != 0;
    return options;
}

void ImposePanel::aSp_Bt_Click(int index) {
    if (shellFlags().separationPreviewOpen) runCommand("SeparationOverprintOff");
    HostApplication application;
    try {
        // Without an open window there is no document to work on, so the click does nothing.
        if (application.Windows().Count() == 0) return;
        // The boxes are in millimetres, so the document's unit has to agree before anything is
        // measured or placed.
        application.ActiveDocument().SetUnit(Unit::Millimetre);
    } catch (const HostError&) {
        return;
    }
    try {
        // The manual frame's buttons share one error handler and end here; 0, 1, 8 and 9 fall
        // through to the second switch, where the host work deals with its own errors.
        switch (index) {
        case 2:
        case 3: return name(index == 2);
        case 4: return clearName();
        case 5: {
            // The batch lives until the return, so it covers the whole walk through the document.
            BatchScope batch(application.ActiveDocument());
            return rebuildNumberLists();
        }
        case 6: return clearAllNames();
        case 7: {
            ManualImposeOptions options;
            options.spacing = leadingNumber(aSp_N_[5]->value());
            options.separateBack = aSp_Ch_[3]->value() != 0;
            options.leftRight = aSp_Ch_[4]->value() != 0;
            options.head = aSp_R_[2]->value();
            imposeManually(application.ActiveDocument(), options);
            CD_Form::focusHost();
            return;
        }
        default: break;
        }
    } catch (const HostError&) {
        return;
    }
    switch (index) {
    case 0: impose(); break;
    case 1: {
        const auto copies = strictNumber(aSp_N_[4]->value());
        const auto selected = pListV_->currentItem();
        // Text that is not a number, or no chosen row, leaves the copies unchanged.
        if (!copies || !selected) break;
        const int row = pListV_->indexOfTopLevelItem(selected);
        // Fractions are cut off, not rounded: 2.9 becomes 2.
        const std::string text = formatNumber(std::trunc(*copies));
        // The store is written as well as the visible row, because the next rebuild fills the list
        // from the store. The indexes agree since rebuildPageList() adds the rows in store order.
        if (row >= 0 && row < static_cast<int>(copyStore_.size())) copyStore_[row] = text;
        selected->setText(1, QString::fromStdString(text));
        break;
    }
    case 8:
        try {
            BatchScope batch(application.ActiveDocument());
            rebuildPageList();
        } catch (const HostError&) {
        }
        break;
    case 9:
        for (int row = 0; row < pListV_->rowCount(); ++row) pListV_->topLevelItem(row)->setText(1, "1");
        // Resets the surplus entries beyond the visible rows too, so that pages listed later do
        // not bring back old copies.
        copyStore_.assign(copyStore_.size(), std::string(1, '1'));
        break;
    default: break;
    }
}

void ImposePanel::impose() {
    HostDocument document = HostApplication().ActiveDocument();
    AutoImposeHooks hooks;
    // The list is refreshed when the imposition asks for it, so the pages match the document at
    // that moment while the copies set by the operator are kept by row.
    hooks.pageList = [this](HostDocument) {
        rebuildPageList();
        return pageList();
    };
    hooks.markSheet = [](HostDocument sheetDocument, const std::string& sheetName) {
        MarksPanel* marks = MarksPanel::instance();
        // Without a marks panel there are no settings to draw from, so the sheet is left without
        // marks.
        if (!marks) return;
        marks->setNote(QString::fromStdString(sheetName));
        drawCropMarks(sheetDocument, marks->markOptions());
    };
    const auto options = readOptions();
    // The marks are drawn on each sheet once it is made: their boxes are checked before the first.
    if (MarksPanel* marks = MarksPanel::instance(); options.marks && marks)
        if (const std::string refusal = refuseMarkValues(marks->markValues()); !refusal.empty()) {
            showMessage(refusal, kImposeRefusalTitle, MessageIcon::None);
            CD_Form::focusHost();
            return;
        }
    AutoImposeResult result;
    try {
        result = imposeAutomatically(document, options, hooks);
    } catch (const HostError& error) {
        // The host's own text is shown here, whereas the manual buttons give up silently on a host
        // error.
        showMessage(error.what(), kImposeRefusalTitle, MessageIcon::None);
        CD_Form::focusHost();
        return;
    }
    if (result.outcome == AutoImposeResult::Outcome::Done) {
        // The rows of the pages that went onto the sheets leave the list, and their copies with them.
        // Each placed page takes its first row; one pass, so that it costs as much as the list is long.
        std::set<std::string> placed;
        // Formatted exactly as rebuildPageList() formats pages, since the rows are compared as
        // text.
        for (const int page : result.placedPages) placed.insert(formatNumber(page));
        std::vector<std::string> pagesKept, copiesKept;
        for (std::size_t row = 0; row < pageStore_.size(); ++row) {
            // erase() returns 1 the first time a page is met and 0 after that. With pages 1, 3, 5,
            // copies 2, 1, 4, and pages 1 and 3 placed, what remains is page 5 with 4 copies.
            if (placed.erase(pageStore_[row]) > 0) continue;
            pagesKept.push_back(pageStore_[row]);
            if (row < copyStore_.size()) copiesKept.push_back(copyStore_[row]);
        }
        // Carries over the copies that had no visible row, so they keep their order behind the
        // remaining ones.
        for (std::size_t row = pageStore_.size(); row < copyStore_.size(); ++row)
            copiesKept.push_back(copyStore_[row]);
        // Both stores must be trimmed before the rebuild, which matches copies to pages by row:
        // untrimmed, the copies of placed pages would pass to the pages that move up.
        pageStore_ = std::move(pagesKept);
        copyStore_ = std::move(copiesKept);
        // The sheets are already made, so a failed refresh of the list must not suppress the
        // completion message.
        try {
            rebuildPageList();
        } catch (const HostError&) {
        }
        showMessage(result.message, "温馨提示", MessageIcon::None);
    } else if (result.outcome == AutoImposeResult::Outcome::Refused) {
        showMessage(result.message, kImposeRefusalTitle, MessageIcon::None);
    }
    CD_Form::focusHost();
}

}  // namespace ovelin
