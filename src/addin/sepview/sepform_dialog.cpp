/*
 * Lists the active document's plates in a small window and turns clicks on its rows into changes
 * of an overlay that hides inks in the view. One preview is current at a time: commands open,
 * unload or switch it off, and its own controls and the watcher's timer drive the rest. A refresh
 * collects the plates, builds the overlay and refills the list; later clicks change single plates
 * in the overlay that stands. The methods share the plates, their row icons (two more than the
 * plates) and the file name of the document they came from. Each view's settings are recorded
 * before the preview first changes them, and unloading puts them back.
 */
#include "addin/sepview/sepform_dialog.h"

#include <QStyle>
#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "addin/colour/replace_panel.h"
#include "addin/entry/commands.h"
#include "addin/palette/cd_form.h"
#include "addin/sepview/watcher_widget.h"
#include "addin/shared/command.h"
#include "addin/shared/names.h"
#include "addin/shared/numbers.h"
#include "addin/shared/shell.h"
#include "platform/controls/units.h"
#include "platform/prompts.h"
#include "platform/settings.h"

namespace ovelin {
namespace {

// Set by open before load runs. Cleared at the start of unload, or by the destructor when the
// window goes without an unload.
cSepForm* thePreview = nullptr;

// Each document's view as it was before the preview first changed it, to be put back at the close.
struct SavedView {
    HostDocument document;
    DisplayMode mode;
    bool simulateOverprints;
};
// Built on first use and kept between openings of the preview; restoreViews empties it, so the
// next opening records the views afresh.
std::vector<SavedView>& savedViews() {
    static std::vector<SavedView> views;
    return views;
}

// The first entry for a document wins. setView calls this each time, and a later call would
// otherwise record the preview's own mode as the person's.
void rememberView(HostDocument document) {
    for (const SavedView& saved : savedViews())
        if (saved.document == document) return;
    const HostView view = document.ActiveWindow().ActiveView();
    savedViews().push_back({document, view.DisplayMode(), view.SimulateOverprints()});
}

void restoreViews() {
    const HostDocuments documents = HostApplication().Documents();
    // A saved document is looked up among the open ones first, so the view of one closed in the
    // meantime is not touched.
    for (const SavedView& saved : savedViews())
        for (int index = 1; index <= documents.Count(); ++index)
            if (documents.Item(index) == saved.document) {
                HostView view = saved.document.ActiveWindow().ActiveView();
                view.SetSimulateOverprints(saved.simulateOverprints);
                view.SetDisplayMode(saved.mode);
            }
    savedViews().clear();
}

// Runs a step and drops a HostError from it. The rest of that step is skipped and the caller goes
// on, so what must happen even on failure belongs outside the step. Other exceptions pass through.
template <class Step>
void quietly(Step&& step) {
    try {
        step();
    } catch (const HostError&) {
    }
}

// Hidden gives a grey square; Shown and Idle give the same eye, dark or pale. The 21 pixels match
// the list's icon size.
QIcon drawnIcon(PlateIcon icon) {
    QPixmap pixmap(21, 21);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (icon == PlateIcon::Hidden) {
        painter.fillRect(QRect(4, 4, 13, 13), QColor(160, 160, 160));
    } else {
        const QColor ink = icon == PlateIcon::Shown ? QColor(30, 30, 30) : QColor(190, 190, 190);
        painter.setPen(QPen(ink, 1.5));
        painter.drawEllipse(QRectF(2, 6, 17, 9));
        painter.setBrush(ink);
        painter.drawEllipse(QRectF(7.5, 7.5, 6, 6));
    }
    return QIcon(pixmap);
}

// An empty text asks for the three-colour patch of the CMYK row. A text from which the host cannot
// make a colour leaves the icon transparent.
QIcon swatchIcon(const std::string& colour) {
    QPixmap pixmap(21, 21);
    pixmap.fill(Qt::transparent);
    if (!colour.empty()) {
        QPainter painter(&pixmap);
        try {
            painter.fillRect(QRect(3, 3, 15, 15),
                             screenColour(HostApplication().CreateColorFromString(colour)));
        } catch (const HostError&) {
        }
    } else {
        // Later patches cover earlier ones: cyan fills pixels 3 to 17 both ways, magenta then
        // takes 3 to 9 at the upper left and yellow 10 to 17 at the lower right.
        QPainter painter(&pixmap);
        painter.fillRect(QRect(3, 3, 15, 15), Qt::cyan);
        painter.fillRect(QRect(3, 3, 7, 7), Qt::magenta);
        painter.fillRect(QRect(10, 10, 8, 8), Qt::yellow);
    }
    return QIcon(pixmap);
}

// The flag is set here because open does not set it. With neither the palette nor the preview
// marked as open, the watcher's next tick may stop the watcher that load started.
const CommandRegistration show("ShowSeparationPreview", [](const CommandArguments&) {
    shellFlags().separationPreviewOpen = true;
    cSepForm::open();
});
const CommandRegistration close("CloseSeparationPreview",
                                [](const CommandArguments&) { cSepForm::unload(); });
const CommandRegistration off("SeparationOverprintOff", [](const CommandArguments&) {
    if (cSepForm* preview = cSepForm::instance()) preview->switchOff();
});

}  // namespace

cSepForm* cSepForm::instance() { return thePreview; }

// A second call brings the existing window to the front without refreshing it. Loading comes
// before showing, so the window appears filled and at its saved position; placed_ tells keepInHost
// whether there was one.
cSepForm* cSepForm::open() {
    if (!thePreview) {
        thePreview = new cSepForm;
        thePreview->load();
    }
    thePreview->show();
    // Inside the host window, beside the page and never over its menu bar or toolbars.
    CD_Form::keepInHost(thePreview, thePreview->placed_, Qt::LeftEdge);
    thePreview->placed_ = true;
    thePreview->raise();
    return thePreview;
}

// With a host window the preview is a child inside it, and its position counts from that window's
// corner; without one it is a tool window of its own.
cSepForm::cSepForm() : QWidget(CD_Form::hostWindow(), CD_Form::hostWindow() ? Qt::Widget : Qt::Tool) {
    setObjectName("cSepForm");
    setWindowTitle("印前Ovelin - [分色预览]");
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 4);
    auto* title = new QHBoxLayout;
    Label1_ = new QLabel("印前Ovelin - [分色预览]", this);
    Label1_->setObjectName("Label1");
    // A label has no click signal, so the mouse events of this label and of Image2_ reach
    // eventFilter.
    Label1_->installEventFilter(this);
    From_bt_ = new MultiButton("▲", this);
    From_bt_->setObjectName("From_bt");
    From_bt_->setToolTip("收展");
    From_bt1_ = new MultiButton("✕", this);
    From_bt1_->setObjectName("From_bt1");
    From_bt1_->setToolTip("关闭");
    Image2_ = new QLabel("⇱", this);
    Image2_->setObjectName("Image2");
    Image2_->setToolTip("双击可变为独立窗口");
    Image2_->installEventFilter(this);
    title->addWidget(Image2_);
    title->addWidget(Label1_, 1);
    title->addWidget(From_bt_);
    title->addWidget(From_bt1_);
    layout->addLayout(title);
    body_ = new QWidget(this);
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    col_List_ = new ListView(body_);
    col_List_->setObjectName("col_List");
    // The count in the colour column's header is the list's, taken while it is still empty.
    col_List_->setColumns({"显隐", "标色", "文档颜色 ( 0个)/0"});
    col_List_->setIconSize(QSize(21, 21));
    col_List_->header()->setStretchLastSection(true);
    // The icon columns are as wide as their icon or their header's text, whichever is wider.
    QHeaderView* header = col_List_->header();
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4;
    for (int column : {0, 1}) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        const int caption = header->fontMetrics().horizontalAdvance(col_List_->headerItem()->text(column));
        header->resizeSection(column, std::max(21 + 6, caption + margin));
    }
    body->addWidget(col_List_);
    Col_N_ = new QLabel(body_);
    Col_N_->setObjectName("Col_N");
    body->addWidget(Col_N_);
    auto* switches = new QHBoxLayout;
    XPBt_ = new MultiButton("刷 新", body_);
    XPBt_->setObjectName("XPBt");
    Ovc_Ch_ = new CheckBox("叠印预览", body_);
    Ovc_Ch_->setObjectName("Ovc_Ch");
    // On from the start, so the first refresh in load already builds the overlay and sets the
    // view.
    Ovc_Ch_->setValue(1);
    selCh_ = new CheckBox("只选对象", body_);
    selCh_->setObjectName("selCh");
    switches->addWidget(XPBt_);
    switches->addWidget(Ovc_Ch_);
    switches->addWidget(selCh_);
    body->addLayout(switches);
    layout->addWidget(body_);
    // Two buttons that the person does not see: one names the script projects, one docks a free preview.
    Command1_ = new MultiButton("Command1", this);
    Command1_->setObjectName("Command1");
    Command1_->hide();
    Command3_ = new MultiButton("Command3", this);
    Command3_->setObjectName("Command3");
    Command3_->hide();
    resizeAtLeast(QSize(257, 300));

    connect(From_bt_, &MultiButton::clicked, this, [this] { From_bt_Click(); });
    connect(From_bt1_, &MultiButton::clicked, this, [this] { From_bt1_Click(); });
    connect(XPBt_, &MultiButton::clicked, this, [this] { XPBt_Click(); });
    // Code here that sets the switch through setValue calls Ovc_Ch_Click itself where the
    // handler's work is wanted; suspend leaves it out on purpose, as its callers remove the
    // overlay.
    connect(Ovc_Ch_, &QCheckBox::clicked, this, [this] { Ovc_Ch_Click(); });
    connect(selCh_, &QCheckBox::clicked, this, [this] { selCh_Click(); });
    connect(col_List_, &ListView::rowClicked, this, [this](int row) { col_List_ItemClick(row); });
    connect(Command1_, &MultiButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3_, &MultiButton::clicked, this, [this] { Command3_Click(); });
}

void cSepForm::resizeAtLeast(QSize size) {
    // Inside the host window no layout holds the preview to its least size: a large font would cut it.
    layout()->activate();
    // The larger value counts in each direction: 257 x 300 asked for with a least size of 280 x
    // 250 gives 280 x 300.
    resize(size.expandedTo(minimumSizeHint()));
}

// Needs a filled list, since the row height is taken from row 0. It measures by giving the list a
// least height for a moment, reading what the window then needs, and taking that height away
// again.
void cSepForm::fitToPlates() {
    // 22 pixels a plate and 117 for the title, the CMYK row, the count and the switches. The empty last
    // row may lie out of sight; a font that makes the rows taller than that grows the window until every
    // plate's row is in sight.
    const int plates = int(plates_.size());
    // With 5 plates the list has 7 rows: CMYK, the plates and the empty one. min(7, 6) asks for 6
    // of them in sight, and the plain height is 22 * 5 + 117 = 227 pixels.
    const int rows = std::min(col_List_->topLevelItemCount(), plates + 1);
    col_List_->setMinimumHeight(col_List_->header()->sizeHint().height() +
                                col_List_->sizeHintForRow(0) * rows + 2 * col_List_->frameWidth());
    // Layouts keep their size hints until they are invalidated, so a changed least height must be
    // passed on from the list through body_ to the window's own layout.
    const auto relayout = [this] {
        col_List_->updateGeometry();
        body_->layout()->invalidate();
        body_->updateGeometry();
        layout()->invalidate();
    };
    relayout();
    const QSize needed = minimumSizeHint();
    // Left in place, this height would stop the window from being made smaller later. The second
    // relayout makes the layouts forget it.
    col_List_->setMinimumHeight(0);
    relayout();
    // 257 wide, or as wide as a large font needs the title and the switches.
    resize(std::max(257, needed.width()), std::max(22 * plates + 117, needed.height()));
}

// unload clears the pointer long before the deferred deletion arrives here, and a new preview may
// have been opened by then; the comparison keeps that one's pointer. It also covers a window
// destroyed together with its parent.
cSepForm::~cSepForm() {
    if (thePreview == this) thePreview = nullptr;
}

// Fills the list, starts the watcher at 500 ms, then moves to the position that unload stored as
// two numbers in twips, left then top. "600 1500" splits at the first space into 600 and 1500; if
// either part is no number, the window stays unplaced.
void cSepForm::load() {
    XPBt_Click();
    HForm::start(500);
    if (const auto position = readSetting("cSepF_Pos")) {
        const std::string text = trimmed(*position);
        const size_t space = text.find(' ');
        if (space != std::string::npos) {
            const auto left = strictNumber(text.substr(0, space));
            const auto top = strictNumber(trimmed(text.substr(space + 1)));
            // The comma joins both actions under the one condition: placed_ becomes true only
            // together with the move.
            if (left && top) move(twipsToPixels(*left), twipsToPixels(*top)), placed_ = true;
        }
    }
}

// Does nothing when no preview is open. The window itself lives on to the end of the method,
// because its position is still read, but instance already answers null to whatever asks during
// the teardown.
void cSepForm::unload() {
    cSepForm* preview = thePreview;
    if (!preview) return;
    thePreview = nullptr;
    HostApplication application;
    removeOverlays();
    quietly([] { restoreViews(); });
    // The position is stored only while a document is open; otherwise the earlier setting stays.
    if (application.Documents().Count() > 0) {
        quietly([&] {
            writeSetting("cSepF_Pos", std::to_string(pixelsToTwips(preview->x())) + " " +
                                          std::to_string(pixelsToTwips(preview->y())));
        });
    }
    shellFlags().separationPreviewOpen = false;
    quietly([] { untagBlackOverprint(); });
    // The watcher also serves the palette, so it runs on while that is shown.
    if (!shellFlags().paletteShown) HForm::stop();
    preview->hide();
    // The call can come from the window's own close button, whose click handler is still running;
    // deleting at once would destroy the button under it.
    preview->deleteLater();
}

// Rows outside the list answer Shown, so callers need no range check.
PlateIcon cSepForm::icon(int row) const {
    return row >= 0 && row < int(icons_.size()) ? icons_[size_t(row)] : PlateIcon::Shown;
}

// Plate i stands in row i + 1, because row 0 is the CMYK row. buildOverlay takes the result by
// plate name.
std::set<std::string> cSepForm::hiddenPlates() const {
    std::set<std::string> hidden;
    for (size_t i = 0; i < plates_.size(); ++i)
        if (icon(int(i) + 1) == PlateIcon::Hidden) hidden.insert(plates_[i].name);
    return hidden;
}

// Bounded by both counts, since the icons and the list's rows are changed at different moments.
void cSepForm::showIcons() {
    for (int row = 0; row < col_List_->rowCount() && row < int(icons_.size()); ++row)
        col_List_->topLevelItem(row)->setIcon(0, drawnIcon(icons_[size_t(row)]));
}

// Preview on: below 14 the view stays as it is, 14 gets the overprint mode, 16 the plain enhanced
// mode, and 15 or 17 and up the overprint mode with simulation. Preview off: the enhanced mode,
// with simulation cleared above 14. The person's own mode returns at unload, not here.
void cSepForm::setView(bool preview) {
    HostApplication application;
    HostDocument document = application.ActiveDocument();
    if (document.IsNull()) return;
    // Must come before the first change below, or the saved view would already be the preview's.
    rememberView(document);
    HostView view = document.ActiveWindow().ActiveView();
    const int version = application.VersionMajor();
    if (preview) {
        if (version == 16) {
            view.SetDisplayMode(DisplayMode::Enhanced);
        } else if (version >= 14) {
            view.SetDisplayMode(DisplayMode::EnhancedOverprint);
            if (version != 14) view.SetSimulateOverprints(true);
        }
    } else {
        if (version > 14) view.SetSimulateOverprints(false);
        view.SetDisplayMode(DisplayMode::Enhanced);
    }
}

// Rebuilds plates, icons, overlay and list from the active document. Without a document window, or
// with "只选对象" ticked and nothing selected, it returns with the old list untouched.
void cSepForm::XPBt_Click() {
    HostApplication application;
    if (!hasDocumentWindow()) return;
    if (selCh_->value() && application.SelectionRange().Count() == 0) {
        showMessage("请选择对象！", "温馨提示", MessageIcon::None);
        return;
    }
    HostDocument document = application.ActiveDocument();
    // The watcher compares this name with the active document's at its ticks and suspends the
    // preview when they differ.
    documentKey_ = document.FileName();
    const bool selectionOnly = selCh_->value() != 0;
    // A refresh shows every plate again: the rows start with the open eye and the overlay hides nothing.
    quietly([&] {
        // Locals end in reverse order, so the preview step closes before the batch around it does.
        BatchScope batch(document);
        PreviewStep step(document);
        plates_ = collectPlates(document, selectionOnly);
        icons_.assign(plates_.size() + 2, PlateIcon::Shown);
        // With the switch off the plates are still collected and listed, but no overlay is drawn.
        if (switchedOn()) buildOverlay(document, plates_, {}, selectionOnly);
    });
    std::vector<std::string> names;
    for (const Plate& plate : plates_) names.push_back(plate.name);
    const std::string letters = processLetters(names);
    // Restores the rule of two more icons than plates when the step above failed. If the very
    // first collection fails there are no plates and no icons; this makes two, so that icons_[0]
    // exists.
    icons_.resize(plates_.size() + 2, PlateIcon::Shown);
    // Without a process plate the first row still reads "CMYK", but with the hidden mark.
    if (letters.empty()) icons_[0] = PlateIcon::Hidden;
    col_List_->clear();
    col_List_->addRow({"", "", QString::fromStdString(letters.empty() ? "CMYK" : letters)});
    col_List_->topLevelItem(0)->setIcon(1, swatchIcon(""));
    for (const Plate& plate : plates_) {
        const int row = col_List_->addRow({"", "", QString::fromStdString(plate.name)});
        col_List_->topLevelItem(row)->setIcon(1, swatchIcon(plate.colour));
        col_List_->topLevelItem(row)->setToolTip(2, QString::fromStdString(plate.name));
    }
    col_List_->addRow({"", "", ""});
    // Greys the open eyes alone; a hidden mark keeps its meaning while the switch is off.
    if (!switchedOn())
        for (PlateIcon& state : icons_)
            if (state == PlateIcon::Shown) state = PlateIcon::Idle;
    showIcons();
    Col_N_->setText(QString::fromStdString(plateCountCaption(names)));
    selCh_->setEnabled(true);
    col_List_->setEnabled(switchedOn());
    fitToPlates();
    if (switchedOn()) quietly([&] { setView(true); });
    documentKey_ = document.FileName();
}

// Row 0 switches all process plates together, rows 1 to n one plate each, and the last, empty row
// just its own icon. With 5 plates the valid rows are 0 to 6.
void cSepForm::col_List_ItemClick(int row) {
    HostApplication application;
    if (!hasDocumentWindow() || row < 0 || row >= int(icons_.size())) return;
    HostDocument document = application.ActiveDocument();
    const auto change = [&](size_t plate, bool hide) {
        // The icon changes even if the host call after it fails, and later rebuilds of the overlay
        // go by the icons.
        icons_[plate + 1] = hide ? PlateIcon::Hidden : PlateIcon::Shown;
        quietly([&] { setPlateHidden(document, plates_[plate], hide); });
    };
    if (row == 0) {
        const bool hide = icons_[0] != PlateIcon::Hidden;
        for (size_t i = 0; i < plates_.size(); ++i)
            if (isProcessPlate(plates_[i].name)) change(i, hide);
    } else if (row <= int(plates_.size())) {
        change(size_t(row - 1), icons_[size_t(row)] != PlateIcon::Hidden);
    } else {
        icons_[size_t(row)] = icons_[size_t(row)] == PlateIcon::Hidden ? PlateIcon::Shown : PlateIcon::Hidden;
    }
    // Row 0 sums up the process plates: hidden as soon as one of them is. With 青色 hidden and the
    // other three shown it reads hidden, so a click on it shows all four. With no process plate it
    // keeps its state.
    bool anyProcess = false;
    bool processHidden = false;
    for (size_t i = 0; i < plates_.size(); ++i)
        if (isProcessPlate(plates_[i].name)) {
            anyProcess = true;
            processHidden = processHidden || icons_[i + 1] == PlateIcon::Hidden;
        }
    if (anyProcess) icons_[0] = processHidden ? PlateIcon::Hidden : PlateIcon::Shown;
    // The list serves as a column of switches, so the clicked row does not stay selected.
    if (QTreeWidgetItem* item = col_List_->topLevelItem(row)) item->setSelected(false);
    showIcons();
    // Sets the view again in case its mode was changed since the last refresh.
    quietly([&] { setView(true); });
    CD_Form::focusHost();
}

void cSepForm::selCh_Click() {
    HostApplication application;
    if (!hasDocumentWindow()) return;
    // The rebuilt overlay is the preview's own, out of the person's history.
    PreviewStep step(application.ActiveDocument());
    // XPBt_Click makes the same check but leaves the box ticked; here the tick is taken back, so
    // the box does not promise a selection that is not there.
    if (selCh_->value() && application.SelectionRange().Count() == 0) {
        showMessage("请选择对象！", "温馨提示", MessageIcon::None);
        selCh_->setValue(0);
        return;
    }
    XPBt_Click();
}

// Callers remove the overlay first. Hidden marks stay, so that switching on again can rebuild the
// same overlay, and the view's display mode is left alone.
void cSepForm::suspend() {
    XPBt_->setEnabled(false);
    Ovc_Ch_->setValue(0);
    col_List_->setEnabled(false);
    selCh_->setEnabled(false);
    for (PlateIcon& state : icons_)
        if (state == PlateIcon::Shown) state = PlateIcon::Idle;
    showIcons();
}

// Expects the switch to hold its new value already, and brings controls, icons, overlay, watcher
// and view into line with it.
void cSepForm::Ovc_Ch_Click() {
    HostApplication application;
    if (!hasDocumentWindow()) return;
    const bool on = switchedOn();
    XPBt_->setEnabled(on);
    col_List_->setEnabled(on);
    selCh_->setEnabled(on);
    HostDocument document = application.ActiveDocument();
    if (on) {
        for (PlateIcon& state : icons_)
            if (state == PlateIcon::Idle) state = PlateIcon::Shown;
        showIcons();
        // For the document the list was made from, the overlay is redrawn from the plates and
        // hidden marks at hand. For another one those say nothing, so a full refresh collects its
        // plates and shows them all.
        if (document.FileName() == documentKey_) {
            quietly([&] {
                BatchScope batch(document);
                buildOverlay(document, plates_, hiddenPlates(), selCh_->value() != 0);
            });
        } else {
            XPBt_Click();
        }
        // setInterval also creates the watcher if it is not running. It ticks each second while
        // the preview is on and twice a second while it is off.
        HForm::setInterval(1000);
        documentKey_ = document.FileName();
        quietly([&] { setView(true); });
    } else {
        for (PlateIcon& state : icons_)
            if (state == PlateIcon::Shown) state = PlateIcon::Idle;
        showIcons();
        quietly([&] {
            PreviewStep step(document);
            removeOverlay(document);
        });
        HForm::setInterval(500);
        quietly([&] { setView(false); });
    }
}

// Collapsing removes the overlay and suspends but leaves the view's mode; the handler, called with
// the switch off, then sets the view back to plain enhanced and slows nothing else down.
void cSepForm::switchOff() {
    if (!switchedOn()) return;
    if (!collapsed_) From_bt_Click();
    Ovc_Ch_->setValue(0);
    Ovc_Ch_Click();
}

// Expanding turns the switch on even if it was off before the collapse. For the same document the
// plates hidden earlier are hidden again.
void cSepForm::From_bt_Click() {
    if (!collapsed_) {
        // Read before the body is hidden and the window shrinks, or there would be no size to
        // return to.
        expandedSize_ = size();
        collapsed_ = true;
        From_bt_->setText("▼");
        quietly([] {
            HostDocument document = HostApplication().ActiveDocument();
            if (document.IsNull()) return;
            PreviewStep step(document);
            removeOverlay(document);
        });
        suspend();
        Label1_->setText("分色预览");
        body_->hide();
        // As wide as its title needs, and as high as the title's letters with a margin.
        layout()->activate();
        resize(QSize(137, 25).expandedTo({minimumSizeHint().width(), Label1_->sizeHint().height() + 4}));
    } else {
        collapsed_ = false;
        From_bt_->setText("▲");
        Label1_->setText("印前Ovelin - [分色预览]");
        body_->show();
        if (expandedSize_.isValid()) resizeAtLeast(expandedSize_);
        Ovc_Ch_->setValue(1);
        Ovc_Ch_Click();
    }
    CD_Form::focusHost();
}

// Press and move on the title are consumed here; a release ends the drag and is passed on as well.
bool cSepForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image2_ && event->type() == QEvent::MouseButtonDblClick) {
        Image2_DblClick();
        return true;
    }
    // The title moves the window, as a caption would.
    if (auto* mouse = dynamic_cast<QMouseEvent*>(event); mouse && watched == Label1_) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Keeps the distance from the window's corner to the pointer. Pressed at (510, 305)
            // with the window at (500, 300) it is (10, 5), so a move to (610, 405) puts the window
            // at (600, 400). Inside the host window pos() counts from another origin, but that
            // shift is the same in both steps and cancels out.
            dragFrom_ = mouse->globalPosition().toPoint() - pos();
            return true;
        }
        if (event->type() == QEvent::MouseMove && dragFrom_) {
            move(mouse->globalPosition().toPoint() - *dragFrom_);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            dragFrom_.reset();
            // Dropped over the host's menu bar or toolbars, it comes to rest beside them.
            CD_Form::keepInHost(this, true, Qt::LeftEdge);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void cSepForm::Image2_DblClick() {
    if (detached_) return;
    detached_ = true;
    // Qt hides a widget when setParent changes its parent, so visibility is noted first and
    // restored by show at the end. Command3_Click does the same.
    const bool shown = isVisible();
    setParent(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    Image2_->hide();
    const int rows = int(plates_.size());
    // 345 twips a row and 1095 for the rest: 5 plates give 7 * 345 + 1095 = 3510 twips. The two
    // extra rows are the CMYK row and the empty one.
    resizeAtLeast(QSize(257, twipsToPixels((rows + 2) * 345.0 + 1095)));
    move(twipsToPixels(600), twipsToPixels(1500));
    // On its own, yet not over the host's menu bar and toolbars.
    if (QWidget* host = CD_Form::hostWindow(); host && !CD_Form::hostFreeArea().isEmpty()) {
        // The free area counts from the host window's corner, while a window without a parent is
        // placed on the screen, so the area is moved into screen coordinates before the
        // comparison.
        const QRect area = CD_Form::hostFreeArea().translated(host->mapToGlobal(QPoint(0, 0)));
        move(keptWithin(QRect(pos(), size()), area).topLeft());
    }
    if (CD_Form* palette = CD_Form::instance()) {
        palette->jcbutton7_Click(0);
        if (QWidget* fifth = palette->findChild<QWidget*>("jcbutton7(4)")) fifth->setEnabled(false);
        palette->From_bt_Click(0);
    }
    if (shown) show();
}

// Works only on a preview that Image2_DblClick has freed; on a docked one it returns at once.
void cSepForm::Command3_Click() {
    if (!detached_) return;
    detached_ = false;
    const bool shown = isVisible();
    if (QWidget* host = CD_Form::hostWindow()) setParent(host, Qt::Widget);
    Label1_->show();
    Image2_->show();
    resize(twipsToPixels(3855), twipsToPixels(5750));
    if (shown) show();
}

void cSepForm::Command1_Click() {
    std::string names;
    quietly([&] {
        const HostMacroProjects projects = HostApplication().MacroProjects();
        // The host counts from 1. Each name follows its own line break, and if a call fails
        // partway the names read so far are still shown.
        for (int i = 1; i <= projects.Count(); ++i) names += "\r" + projects.Item(i).Name();
    });
    showMessage(names, CD_Form::productName().toStdString(), MessageIcon::None);
}

void cSepForm::ShowPlateNames() {
    HostApplication application;
    if (!hasDocumentWindow()) return;
    std::string names;
    quietly([&] {
        HostPrintSettings settings = application.ActiveDocument().PrintSettings();
        // The range and the separations are set before the plates are read, so the list is taken
        // under these settings.
        settings.SetPrintRange(selCh_->value() ? PrintRange::Selection : PrintRange::Document);
        HostSeparations separations = settings.Separations();
        separations.SetEnabled(true);
        const HostSeparationPlates plates = separations.Plates();
        for (int i = 1; i <= plates.Count(); ++i) {
            const std::string name = plates.Item(i).Name();
            // Plates whose name contains this text are left out of the message.
            if (name.find("PANTONE Hexachrome") == std::string::npos) names += "\r" + name;
        }
    });
    showMessage(names, CD_Form::productName().toStdString(), MessageIcon::None);
}

void cSepForm::From_bt1_Click() {
    // Takes effect when the palette is still shown: unload then leaves the watcher running, and it
    // ticks each second from here on.
    HForm::setInterval(1000);
    unload();
}

}  // namespace ovelin
