/*
 * Builds the panel for book imposition and runs the commands behind its buttons. Choosing a scheme
 * decides which options can be used, offers a page range and starts following the document; a
 * timer then offers the range anew when the book's page count changes, or swaps it when another
 * document becomes active. The start button gathers the controls into BookOptions, has them
 * checked, asks about incomplete signatures, calls imposeBook and writes the remaining pages back
 * into the range. Controls are reached by index, so the numbers given in the constructor must
 * agree with those in the handlers and in readOptions.
 */
#include "addin/book/book_panel.h"

#include <QEvent>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <ctime>
#include <sstream>

#include "addin/book/check.h"
#include "addin/book/paper.h"
#include "addin/book/prepare.h"
#include "addin/book/scheme_dialog.h"
#include "addin/book/suo_dialog.h"
#include "addin/entry/commands.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/numbers.h"
#include "addin/shared/shell.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "platform/settings.h"

namespace ovelin {

namespace {

// Callers test the result with IsNull before they use it.
HostDocument activeDocument() {
    HostApplication application;
    return application.ActiveDocument();
}

/// The pages of the book that are not imposed sheets yet.
int bookPagesOf(HostDocument document) {
    int count = 0;
    for (const HostPage& page : document.Pages().Items())
        if (!isImposedSheet(page)) ++count;
    return count;
}

// The digit before the closing "P" of a scheme name; 0 for a separator or an empty name.
int pagesPerSide(const std::string& name) {
    // Goes through QString so that right(2) cuts characters, not UTF-8 bytes. "骑马订自反拼2P" leaves
    // "2P", which reads as 2. One digit at most is seen.
    const QString text = QString::fromStdString(name);
    if (text.size() < 2) return 0;
    return static_cast<int>(leadingNumber(text.right(2).toStdString()));
}

// Month first, as BookOptions::date asks. The text takes 10 characters and its terminator, which
// the 16-byte buffer holds.
std::string today() {
    const std::tm local = localNow();
    char text[16];
    std::strftime(text, sizeof text, "%m-%d-%Y", &local);
    return text;
}

// The book page of the palette holds this panel alone.
const PalettePartRegistration bookPart(6, 10, [](CD_Form&) { return new BookPanel; });

}  // namespace

// Splits at white space, so the dash needs a space on both sides: "2 1 - 4" gives {2, 1, 4}, while
// "2 1-4" leaves the dash field empty and gives nullopt. Text after the fourth field is ignored,
// and fractions are cut off by the casts.
std::optional<SewingRow> readSewingRow(const std::string& text) {
    std::istringstream fields(text);
    std::string perLock, first, dash, last;
    fields >> perLock >> first >> dash >> last;
    const auto a = strictNumber(perLock), b = strictNumber(first), c = strictNumber(last);
    if (!a || !b || !c || dash != "-") return std::nullopt;
    return SewingRow{static_cast<int>(*a), static_cast<int>(*b), static_cast<int>(*c)};
}

BookPanel::BookPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("书版");
    // An undo, a redo or another tool may give the book pages back or take them: the range follows.
    follow_.setInterval(500);
    // The ticks do nothing until remember() has stored a page count, because followBook returns
    // while followedPages_ is negative.
    connect(&follow_, &QTimer::timeout, this, [this] { followBook(); });
    follow_.start();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);

    auto* top = new QHBoxLayout;
    scheme_ = lists_.add(0, new ComboBox(this));
    scheme_->setMinimumContentsLength(12);
    fold_ = new CheckBox("风琴折法", this);
    fold_->setObjectName("Sp_ty");
    top->addWidget(new QLabel("拼版模式", this));
    top->addWidget(scheme_, 1);
    top->addWidget(fold_);
    layout->addLayout(top);

    auto* paperRow = new QHBoxLayout;
    paper_ = lists_.add(1, new ComboBox(this));
    for (const Paper& paper : papers()) paper_->addItem(paper.name);
    paper_->setCurrentIndex(-1);
    spine_ = new QLabel("  ", this);
    spine_->setObjectName("Label1(56)");
    spine_->setToolTip("已包含装订胶水位");
    paperRow->addWidget(new QLabel("用纸", this));
    paperRow->addWidget(paper_, 1);
    paperRow->addWidget(spine_);
    layout->addLayout(paperRow);

    auto* measures = new QGridLayout;
    // The index is the box's number in boxes_, not its place on screen: 间距 is box 5 but stands
    // fourth, before 纸厚 (3) and 页数 (4).
    const struct {
        int index;
        const char* caption;
        const char* text;
    } boxes[] = {{0, "出血", "3"}, {1, "订边", "0"}, {2, "版号", "1"},
                 {5, "间距", "0"}, {3, "纸厚", "0"}, {4, "页数", "0"}};
    // Counts grid cells, two per box, eight to a row. The fifth box starts at cell 8, which is row
    // 1, column 0; the six boxes fill rows 0 and 1, so the range can take row 2.
    int column = 0;
    for (const auto& box : boxes) {
        measures->addWidget(new QLabel(box.caption, this), column / 8, column % 8);
        ++column;
        TextBox* text = boxes_.add(box.index, new TextBox(box.text, this));
        text->setMaximumWidth(40);
        measures->addWidget(text, column / 8, column % 8);
        ++column;
    }
    measures->addWidget(new QLabel("范围", this), 2, 0);
    measures->addWidget(range_.add(0, new TextBox("1", this)), 2, 1);
    measures->addWidget(new QLabel("-", this), 2, 2);
    measures->addWidget(range_.add(1, new TextBox("1", this)), 2, 3);
    layout->addLayout(measures);

    // These indices are the ones readOptions, schemeChosen and optionClicked use; a changed number
    // here must be changed there too.
    const struct {
        int index;
        const char* caption;
        bool ticked;
    } checks[] = {{0, "全部", true},
                  {1, "三边已做出血", true},
                  {2, "加书背号", true},
                  {3, "加咬口", true},
                  {4, "加角线", true},
                  {5, "C", true},
                  {6, "M", true},
                  {7, "Y", true},
                  {8, "K", true},
                  {9, "中折线", true},
                  {10, "四边出血改为三边", false},
                  {11, "每页微调", false},
                  {12, "锁线胶装", false},
                  {13, "文字单黑", true},
                  {14, "竖间隔", true},
                  {15, "横间隔", true}};
    auto* grid = new QGridLayout;
    // Sixteen boxes at four to a row fill rows 0 to 3 and leave cell at 16, so the two heads
    // buttons below land in row 16 / 4 + 1 = 5.
    int cell = 0;
    for (const auto& check : checks) {
        CheckBox* box = options_.add(check.index, new CheckBox(check.caption, this));
        box->setValue(check.ticked);
        grid->addWidget(box, cell / 4, cell % 4);
        ++cell;
    }
    // The two gap options stay hidden until applyGapRule finds an eight-page scheme with a gap.
    options_[14]->setVisible(false);
    options_[15]->setVisible(false);
    heads_.add(0, new OptionButton("头对头", this))->setValue(true);
    heads_.add(1, new OptionButton("脚对脚", this));
    grid->addWidget(heads_[0], cell / 4 + 1, 0);
    grid->addWidget(heads_[1], cell / 4 + 1, 1);
    layout->addLayout(grid);

    auto* sewingFrame = new Frame("锁线胶装选项", this);
    auto* sewingLayout = new QHBoxLayout(sewingFrame);
    sewing_ = new ListBox(sewingFrame);
    sewing_->setObjectName("List_S");
    sewing_->setEnabled(false);
    sewing_->setMaximumHeight(96);
    sewingLayout->addWidget(sewing_, 1);
    auto* sewingButtons = new QVBoxLayout;
    sewingLayout->addLayout(sewingButtons);
    layout->addWidget(sewingFrame);

    const char* captions[] = {"添加锁数", "删除锁数", "更 改", "自定拼版", "开始拼版", "清空锁数"};
    auto* commands = new QHBoxLayout;
    for (int index = 0; index < 6; ++index) {
        MultiButton* button = buttons_.add(index, new MultiButton(captions[index], this));
        // Each button starts disabled and is enabled by the choice that makes it usable, such as a
        // scheme for the start button or the sewing tick for adding locks.
        button->setEnabled(false);
        if (index == 0 || index == 1 || index == 5)
            sewingButtons->addWidget(button);
        else
            commands->addWidget(button);
    }
    layout->addLayout(commands);
    layout->addStretch(1);
    // Needs scheme_ and fold_ to exist already, since it fills the one according to the other.
    fillSchemes(false);

    // clicked, activated and textEdited are Qt's signals for what the person does; setting a text
    // or an index from code does not emit textEdited or activated, so the handlers can write to
    // the controls without calling themselves.
    connect(fold_, &QCheckBox::clicked, this, [this] { foldClicked(); });
    connect(scheme_, &QComboBox::activated, this, [this] { schemeChosen(); });
    connect(paper_, &QComboBox::activated, this, [this] { paperChosen(); });
    options_.on(&QCheckBox::clicked, [this](int index) { optionClicked(index); });
    buttons_.on(&QAbstractButton::clicked, [this](int index) { buttonClicked(index); });
    // A range typed by hand takes the place of "全部", so the tick goes.
    range_.on(&QLineEdit::textEdited, [this](int) { options_[0]->setValue(0); });
    boxes_.on(&QLineEdit::textEdited, [this](int) { applyGapRule(); });
    for (int index = 0; index <= 5; ++index) boxes_[index]->installEventFilter(this);
    connect(sewing_, &ListBox::rowClicked, this, [this](int row) { sewingRowClicked(row); });
}

// Rebuilds the list for the current fold. The scheme chosen before is lost, and what depends on it
// sees an empty name until a new one is picked.
void BookPanel::fillSchemes(bool full) {
    scheme_->clear();
    const BookFold fold = fold_->value() ? BookFold::Accordion : BookFold::Normal;
    for (const std::string& name : bookSchemeList(fold)) {
        // The list the palette starts with has no two-page saddle work and turn.
        if (!full && name == "骑马订自反拼2P") continue;
        scheme_->addItem(QString::fromStdString(name));
    }
    // Qt makes the first item current when items are added to an empty combo box; -1 undoes that,
    // so no scheme counts as chosen.
    scheme_->setCurrentIndex(-1);
}

void BookPanel::paperChosen() {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    const QString name = paper_->currentText();
    // A row with "==" is a separator, not a paper: the choice is dropped, the thickness goes to 0
    // and the spine caption is emptied.
    if (name.contains("==")) {
        paper_->setCurrentIndex(-1);
        boxes_[3]->setValue("0");
        spine_->clear();
        return;
    }
    for (const Paper& paper : papers())
        if (name == paper.name) boxes_[3]->setValue(paper.thickness);
    // Takes the count of the whole document, imposed sheets included, as the starting page count;
    // the person can type another one.
    boxes_[4]->setValue(formatNumber(document.Pages().Count()));
    spine_->setText(QString::fromStdString(
        spineCaption(leadingNumber(boxes_[4]->value()), leadingNumber(boxes_[3]->value()))));
}

// Works on the key's release, when the box already holds the text that the key produced. The event
// is passed on to the base class, so typing goes on as usual.
bool BookPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease)
        for (int index = 0; index <= 5; ++index)
            if (watched == boxes_[index]) boxKeyUp(index);
    return QWidget::eventFilter(watched, event);
}

void BookPanel::boxKeyUp(int index) {
    // A page count that is no number, or no whole page, is 0 as soon as a key comes up in any box.
    const auto pages = strictNumber(boxes_[4]->value());
    // Truncation decides what is a whole page: "0.5", "-3" and "abc" become "0", while "16.5"
    // stays as typed.
    if (!pages || std::trunc(*pages) <= 0) boxes_[4]->setValue("0");
    // The caption is redrawn for keys in the page count box; the thickness is read along with it
    // from box 3.
    if (index == 4) {
        const auto count = strictNumber(boxes_[4]->value()), thickness = strictNumber(boxes_[3]->value());
        // A width that no number holds (a thickness of 1e308) is no width: the caption keeps its last one.
        if (count && thickness && std::isfinite(spineWidth(*count, *thickness)))
            spine_->setText(QString::fromStdString(spineCaption(*count, *thickness)));
    }
    applyGapRule();
}

// The fold has its own list of schemes, so a click refills the list in full and leaves it without
// a choice. The caption turns red for the accordion fold and takes the panel's own text colour
// otherwise.
void BookPanel::foldClicked() {
    fillSchemes(true);
    QPalette palette = fold_->palette();
    palette.setColor(QPalette::WindowText,
                     fold_->value() ? QColor(192, 0, 0) : QWidget::palette().color(QPalette::WindowText));
    fold_->setPalette(palette);
}

// Changes what is shown, not what is ticked: readOptions reads options 14 and 15 even when they
// are hidden. A scheme ending in "8P" with gap "3" shows both in the normal fold; gap "0" hides
// them. With the accordion fold ticked, that first case leaves them as they are.
void BookPanel::applyGapRule() {
    const int p = pagesPerSide(scheme_->currentText().toStdString());
    const double gap = leadingNumber(boxes_[5]->value());
    if (p == 8 && gap > 0) {
        if (!fold_->value()) {
            options_[14]->setVisible(true);
            options_[15]->setVisible(true);
        }
    } else {
        options_[14]->setVisible(false);
        options_[15]->setVisible(false);
    }
}

void BookPanel::schemeChosen() {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    // A row with "=" is a separator. The method still runs on with an empty name, so p is 0 and
    // the spine and sewing options end up disabled.
    if (scheme_->currentText().contains('=')) scheme_->setEditText({}), scheme_->setCurrentIndex(-1);
    const std::string name = scheme_->currentText().toStdString();
    const int p = pagesPerSide(name);
    options_[14]->setValue(1);
    options_[15]->setValue(1);
    applyGapRule();
    // Spine numbers need a 胶装底面 scheme with at least four pages per side: one ending in "4P" ticks
    // and enables the option, one ending in "2P" clears and disables it.
    const bool spine = name.find("胶装底面") != std::string::npos && p >= 4;
    options_[2]->setEnabled(spine);
    options_[2]->setValue(spine);
    // A new scheme switches sewing off along with its buttons and list, because the number of
    // signatures depends on the scheme. The rows themselves stay in the list.
    options_[12]->setValue(0);
    buttons_[0]->setEnabled(false);
    buttons_[1]->setEnabled(false);
    sewing_->setEnabled(false);
    options_[12]->setEnabled(name.find("骑马订底面") != std::string::npos);

    const BookCheck check = checkBookDocument(document);
    // When the check does not go through, the range stays as it was and this document is not
    // recorded as the one followed.
    if (!check.went) return;
    offerRange(check.bookPages);
    remember(document);
}

// Twelve pages give the range 1 - 12, "全部" unticked and the start button enabled. One page or none
// gives 1 - 1, "全部" ticked and the start button disabled.
void BookPanel::offerRange(int bookPages) {
    range_[0]->setValue("1");
    if (bookPages > 1) {
        options_[0]->setValue(0);
        buttons_[4]->setEnabled(true);
        range_[1]->setValue(formatNumber(bookPages));
    } else {
        options_[0]->setValue(1);
        buttons_[4]->setEnabled(false);
        range_[1]->setValue("1");
    }
}

void BookPanel::remember(HostDocument document) {
    followed_ = document;
    followedPages_ = bookPagesOf(document);
}

// Saves the range of the document being left, then restores the one kept for the new document, or
// offers a fresh range when none was kept.
void BookPanel::switchBook(HostDocument document) {
    const HostDocuments open = HostApplication().Documents();
    const auto isOpen = [&](const HostDocument& kept) {
        for (int i = 1; i <= open.Count(); ++i)
            if (open.Item(i) == kept) return true;
        return false;
    };
    // Drops the old entry of the document being left, so that the push below cannot make a second
    // one, and the entries of documents closed meanwhile.
    std::erase_if(keptRanges_, [&](const KeptRange& kept) {
        return kept.document == followed_ || !isOpen(kept.document);
    });
    if (isOpen(followed_))
        keptRanges_.push_back({followed_, range_[0]->value(), range_[1]->value(), options_[0]->value(),
                               buttons_[4]->isEnabled(), followedPages_});
    // Searched after the erase and the push, since either may invalidate iterators into the
    // vector.
    const auto kept = std::find_if(keptRanges_.begin(), keptRanges_.end(),
                                   [&](const KeptRange& range) { return range.document == document; });
    followed_ = document;
    if (kept == keptRanges_.end()) {
        followedPages_ = bookPagesOf(document);
        offerRange(followedPages_);
        return;
    }
    range_[0]->setValue(kept->first);
    range_[1]->setValue(kept->last);
    options_[0]->setValue(kept->all);
    buttons_[4]->setEnabled(kept->startable);
    // Restores the count from when the document was left, not today's. If it was 12 and the book
    // now has 8 pages, the next tick sees the difference and offers 1 - 8.
    followedPages_ = kept->bookPages;
    // Comes last, because the lines above still read the entry through this iterator.
    keptRanges_.erase(kept);
}

// Runs on each tick of the timer. A negative count or an empty scheme means there is nothing to
// follow.
void BookPanel::followBook() {
    if (followedPages_ < 0 || scheme_->currentText().isEmpty()) return;
    // The host may throw when a document has gone, and an exception must not leave a slot called
    // by Qt's event loop.
    try {
        HostDocument document = activeDocument();
        if (document.IsNull()) return;
        if (!(document == followed_)) return switchBook(document);
        const int pages = bookPagesOf(document);
        // An unchanged count leaves the controls alone; otherwise a range typed by hand would be
        // overwritten within half a second.
        if (pages == followedPages_) return;
        followedPages_ = pages;
        offerRange(pages);
    } catch (const HostError&) {
        // Following stops here until remember() stores a count again, after a scheme choice or an
        // imposition.
        followedPages_ = -1;  // the document is gone
    }
}

// Runs for a click on any of the sixteen options. The button states are worked out from the ticks
// as they stand, whichever box was clicked.
void BookPanel::optionClicked(int index) {
    // Ticking or unticking "全部" sets the range to the whole document.
    if (index == 0) {
        HostDocument document = activeDocument();
        if (!document.IsNull()) {
            range_[0]->setValue("1");
            range_[1]->setValue(formatNumber(document.Pages().Count()));
        }
    }
    const bool sewn = options_[12]->value();
    buttons_[2]->setEnabled(options_[10]->value() || options_[11]->value());
    buttons_[5]->setEnabled(sewn);
    sewing_->setEnabled(sewn);
    // Ticking the sewing option does not enable the delete button; that waits for a click on a
    // row.
    if (!sewn) buttons_[1]->setEnabled(false);
    buttons_[0]->setEnabled(sewn);
}

// A signature has two sides of p pages, and a part of one counts as a whole: 20 pages at p = 4
// give 20 / 8 = 2 with a remainder, so 3. The test for p < 1 also keeps the division from being by
// zero.
int BookPanel::signatureTotal() const {
    HostDocument document = activeDocument();
    const int p = pagesPerSide(scheme_->currentText().toStdString());
    if (document.IsNull() || p < 1) return 0;
    const int pages = document.Pages().Count();
    return pages / (2 * p) + (pages % (2 * p) ? 1 : 0);
}

void BookPanel::addLocks() {
    const int total = signatureTotal();
    if (total < 1) {
        showMessage("请选择拼版方式！");
        return;
    }
    // New locks go on where the last row ends: after "2 1 - 4" the next signature is 5. An empty
    // list, or a last row that cannot be read, starts at 1.
    int next = 1;
    if (sewing_->count() > 0) {
        const auto last = readSewingRow(sewing_->rowText(sewing_->count() - 1).toStdString());
        // The list already reaches the last signature, so there is nothing to add.
        if (last && last->last >= total) return;
        if (last) next = last->last + 1;
    }
    // The form lives on the stack; exec() blocks until it closes, so the connections last as long
    // as they are needed.
    SuoForm form(next, total, this);
    connect(&form, &SuoForm::rowAdded, this, [this](const QString& row) { sewing_->addRow(row); });
    connect(&form, &SuoForm::listComplete, this, [this] { buttons_[0]->setEnabled(false); });
    form.exec();
}

void BookPanel::sewingRowClicked(int row) {
    buttons_[1]->setEnabled(true);
    // The last row can be removed alone, since addLocks goes on from it; a click on any other row
    // turns the button into one that clears the whole list, and the caption says so.
    const bool last = row == sewing_->count() - 1;
    buttons_[1]->setText(last ? "删除锁数" : "清空锁数");
    if (sewing_->count() > 0) {
        const auto lastRow = readSewingRow(sewing_->rowText(sewing_->count() - 1).toStdString());
        // The rows already cover the signatures of the document, so no more can be added.
        if (lastRow && lastRow->last == signatureTotal()) buttons_[0]->setEnabled(false);
    }
}

void BookPanel::buttonClicked(int index) {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    // The document shows its real colours before any of these commands changes it.
    if (shellFlags().separationPreviewOpen) runCommand("SeparationOverprintOff");
    HostPage page = document.ActivePage();
    // The origin is set before each command from the size of the active page: a page of 210 by 297
    // gives -105 and -148.5.
    document.SetDrawingOriginX(-page.Width() / 2);
    document.SetDrawingOriginY(-page.Height() / 2);
    switch (index) {
    case 0: addLocks(); break;
    case 1:
        // The same test as in sewingRowClicked, so the button does what its caption says. takeItem
        // hands the row over to the caller, hence the delete.
        if (sewing_->currentRow() == sewing_->count() - 1 && sewing_->count() > 0)
            delete sewing_->takeItem(sewing_->count() - 1);
        else
            sewing_->clear();
        // Removing rows leaves signatures uncovered again, so adding is allowed once more.
        buttons_[0]->setEnabled(true);
        if (sewing_->count() == 0) buttons_[1]->setEnabled(false);
        break;
    case 2: {
        const PrepareResult prepared = prepareBookPages(
            document,
            {options_[10]->value() != 0, options_[11]->value() != 0, boxes_[0]->value(), boxes_[3]->value()});
        if (!prepared.message.empty()) showMessage(prepared.message, "温馨提示");
        break;
    }
    case 3: {
        Csp_Form viewer(this);
        viewer.exec();
        break;
    }
    case 4: startImposition(); break;
    case 5:
        sewing_->clear();
        buttons_[1]->setEnabled(false);
        break;
    default: break;
    }
}

// Measures and page numbers are passed on as the text typed, without checking; startImposition has
// bookRefusal judge them before anything is imposed.
BookOptions BookPanel::readOptions() const {
    BookOptions o;
    o.fold = fold_->value() ? BookFold::Accordion : BookFold::Normal;
    o.scheme = scheme_->currentText().toStdString();
    o.allPages = options_[0]->value();
    o.firstPage = range_[0]->value();
    o.lastPage = range_[1]->value();
    o.bleed = boxes_[0]->value();
    o.bindingEdge = boxes_[1]->value();
    o.firstNumber = boxes_[2]->value();
    o.gap = boxes_[5]->value();
    o.bleedMade = options_[1]->value();
    o.spineNumbers = options_[2]->value();
    o.gripper = options_[3]->value();
    o.cropMarks = options_[4]->value();
    // Options 5 to 8 are C, M, Y and K, so they land in colours 0 to 3 in that order.
    for (int i = 0; i < 4; ++i) o.colours[i] = options_[5 + i]->value();
    o.foldMarks = options_[9]->value();
    o.sewn = options_[12]->value();
    o.monoText = options_[13]->value();
    o.columnGap = options_[14]->value();
    o.rowGap = options_[15]->value();
    o.heads = heads_[1]->value() ? Heads::FootToFoot : Heads::HeadToHead;
    // Rows that readSewingRow cannot read are left out without a message.
    for (int row = 0; row < sewing_->count(); ++row)
        if (const auto parsed = readSewingRow(sewing_->rowText(row).toStdString()))
            o.sewing.push_back(*parsed);
    // The marks' line width is the printer's marks setting, its fourth field.
    if (const auto marks = readSetting("Mark_T")) {
        std::istringstream fields(*marks);
        std::string field;
        // Fields are parted by white space: "5 3 2 0.25" gives "0.25", while a setting with fewer
        // than four fields keeps the default "0.1".
        for (int i = 0; i <= 3 && fields >> field; ++i)
            if (i == 3) o.lineWidth = field;
    }
    o.date = today();
    return o;
}

void BookPanel::startImposition() {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    const BookOptions options = readOptions();
    // Zero means the options name no known scheme, which is tested first because the sums below
    // divide by this value.
    const int perSignature = bookSignaturePages(options);
    if (perSignature < 1) {
        showMessage("请选择拼版方式！", "温馨提示", MessageIcon::Warning);
        return;
    }
    // The boxes and the range are checked before the person is asked about them, and the question
    // counts the pages that will be imposed.
    if (const std::string refusal = bookRefusal(document, options); !refusal.empty()) {
        showMessage(refusal, "温馨提示", MessageIcon::Warning);
        return;
    }
    double pages = document.Pages().Count();
    if (!options.allPages) {
        const BookRange range = bookRange(options, document.Pages().Count());
        // Both ends count: pages 3 to 18 make 16. A refused range gives 0, which skips the
        // question.
        pages = range.refusal.empty() ? range.last - range.first + 1 : 0;
    }
    const int p = pagesPerSide(options.scheme);
    // 24 pages at 16 per signature leave 8 over, so the question is asked and names 1.5
    // signatures. Cancelling returns before imposeBook is called.
    if (pages > 0 && std::fmod(pages, perSignature) != 0) {
        const std::string question = "共" + formatNumber(pages) + "P, 每版拼" + formatNumber(p) + "P, 合计" +
                                     formatNumber(roundTo(pages / perSignature, 1)) + "手\r" +
                                     "(因不是整数手，剩余的将不处理！)，是否要继续？";
        if (!askOkCancel(question)) return;
    }
    const BookResult result = imposeBook(document, options);
    // Goes by the sheets made, not by result.done, so the range follows the document even when
    // some page or mark failed.
    if (result.sheets > 0) {
        options_[0]->setValue(0);
        range_[0]->setValue("1");
        range_[1]->setValue(result.remaining > 1 ? formatNumber(result.remaining) : "1");
        // Found for certain, since perSignature would have been 0 for an unknown scheme; that is
        // why the pointer is used without a test.
        const BookScheme* scheme = findBookScheme(options.fold, options.scheme);
        if (!scheme->startStaysEnabled || result.remaining <= 1) buttons_[4]->setEnabled(false);
        // A sewn run leaves 版号 at the first signature of its last lock.
        if (options.sewn)
            if (const auto number =
                    lastLockNumber(static_cast<int>(leadingNumber(options.firstNumber)), options.sewing))
                boxes_[2]->setValue(formatNumber(*number));
    }
    if (!result.message.empty())
        showMessage(result.message, "温馨提示",
                    result.done ? MessageIcon::Information : MessageIcon::Warning);
    if (result.sheets > 0) {
        // Stores the new page count, so later ticks do not take the change made here for one from
        // outside. Otherwise offerRange could enable the start button that was just disabled.
        remember(document);
        // The palette may not exist when the panel is used by itself, so the instance is tested
        // first.
        if (CD_Form* form = CD_Form::instance()) form->AfterFeature("开始拼版");
    }
}

}  // namespace ovelin
