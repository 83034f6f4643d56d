/*
 * Fits Qt's widgets to the members and signals the tools use. The constructors turn Qt's item
 * signals into ones that carry a row number or a node. Qt reports a check state set by code just
 * as it reports a tick, so the lists with check boxes raise `quiet_` around their own changes and
 * the connected lambda then stays silent. RowList has no such items: a count and a text function
 * live in its model, and its methods pass through to that.
 */
#include "platform/controls/controls.h"

#include <QAbstractListModel>
#include <QHeaderView>
#include <QPainter>
#include <QTimer>
#include <QtEvents>

namespace ovelin {

CheckBox::CheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {}

OptionButton::OptionButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {}

Frame::Frame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

// A child widget normally lets its parent's background show through, so the palette colour alone
// would paint nothing; the automatic fill makes it visible.
void Frame::setBackColor(const QColor& colour) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    setAutoFillBackground(true);
}

TextBox::TextBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

// With a font whose three digits take 24 pixels, `digits` is 34: a width of 60 lets the box range
// from 34 to 60, and a width of 20 fixes it at 34. The font is measured at the call, so a later
// change of font needs another call.
void TextBox::setMaximumWidth(int width) {
    const int digits = QFontMetrics(font()).horizontalAdvance("000") + 10;
    QLineEdit::setMaximumWidth(std::max(width, digits));
    setMinimumWidth(digits);
}

void TextBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // A click that brings the focus would place the cursor after we select: let it, then select.
    selectOnPress_ = event->reason() == Qt::MouseFocusReason;
    // Focus from Tab or from code has no press to follow, so the text is selected at once.
    if (!selectOnPress_) selectAll();
}

void TextBox::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    // Only the press that brought the focus selects; clearing the flag lets the next click place
    // the cursor as usual.
    if (selectOnPress_) {
        selectOnPress_ = false;
        selectAll();
    }
}

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {}

bool ComboBox::chooseText(const QString& text) {
    const int row = findText(text, Qt::MatchExactly);
    if (row < 0) return false;
    // This emits no `activated`, so handlers connected to that stay silent.
    setCurrentIndex(row);
    return true;
}

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
    // Rows are one line of text each: the view need not measure every row again as rows are added.
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit rowClicked(row(item)); });
    // itemChanged comes for changes made by code too, and at once, inside the call that makes
    // them; that is why a flag raised around the call is enough.
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!quiet_ && checkable_) emit rowChecked(row(item), item->checkState() == Qt::Checked);
    });
}

int ListBox::addRow(const QString& text) {
    // The row is made whole before it joins the list: an item that belongs to a list but is not yet in
    // it is looked for among all the rows at each change, which makes filling a long list quadratic.
    auto* item = new QListWidgetItem(text);
    if (checkable_) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // It is the stored check state that gives a row its box; the flag above only lets the
        // person change it. Rows added before setCheckable(true) therefore have none.
        item->setCheckState(Qt::Unchecked);
    }
    quiet_ = true;
    addItem(item);
    quiet_ = false;
    return count() - 1;
}

void ListBox::addRows(const QStringList& texts) {
    if (checkable_) {
        // Each row gets its box before it joins the list, as a single one does.
        for (const QString& text : texts) addRow(text);
        return;
    }
    quiet_ = true;
    addItems(texts);
    quiet_ = false;
}

// A row out of range reads as empty text, the same as a row that is blank.
QString ListBox::rowText(int row) const {
    const auto* it = item(row);
    return it ? it->text() : QString();
}

bool ListBox::isChecked(int row) const {
    const auto* it = item(row);
    return it && it->checkState() == Qt::Checked;
}

// A row out of range is ignored.
void ListBox::setChecked(int row, bool checked) {
    if (auto* it = item(row)) {
        quiet_ = true;
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        quiet_ = false;
    }
}

int ListBox::findRow(const QString& text) const {
    for (int row = 0; row < count(); ++row)
        if (item(row)->text() == text) return row;
    return -1;
}

/// The rows of a RowList: a count and the function that makes a row's text.
class RowList::Rows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Negative counts and an empty function both give no rows, so `text_` is not called while
    // empty. The function is tested before it is moved from, and both members change between the
    // reset calls, so that the view drops what it knew of the old rows, its current row included.
    void set(int count, std::function<QString(int)> text) {
        beginResetModel();
        count_ = text ? std::max(count, 0) : 0;
        text_ = std::move(text);
        endResetModel();
    }
    void changed() {
        // With no rows, `count_ - 1` would be -1 and name no valid index, hence the test.
        if (count_ > 0) emit dataChanged(index(0), index(count_ - 1), {Qt::DisplayRole});
    }
    int count() const { return count_; }
    // The range is checked here, so the function sees only rows from 0 to count - 1: with 5 rows,
    // row 5 reads as empty text.
    QString text(int row) const { return row >= 0 && row < count_ ? text_(row) : QString(); }

    // The view also asks for the children of a row; a flat list must answer 0 there.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : count_; }
    QVariant data(const QModelIndex& at, int role) const override {
        if (role != Qt::DisplayRole || !at.isValid()) return {};
        return text(at.row());
    }

private:
    int count_ = 0;
    std::function<QString(int)> text_;
};

// The model is a child of the list and is deleted with it, so `rows_` stays valid for the list's
// life.
RowList::RowList(QWidget* parent) : QListView(parent), rows_(new Rows(this)) {
    setModel(rows_);
    // One line of text a row: the view measures one row, not each of them, and asks only for the
    // texts it paints.
    setUniformItemSizes(true);
    setEditTriggers(NoEditTriggers);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& at) { emit rowClicked(at.row()); });
}

void RowList::setRows(int count, std::function<QString(int)> text) { rows_->set(count, std::move(text)); }

void RowList::setRows(QStringList rows) {
    // The count is taken first because the list is moved into the lambda in the next call, and the
    // order in which arguments are evaluated is not fixed.
    const int count = int(rows.size());
    rows_->set(count, [rows = std::move(rows)](int row) { return rows[row]; });
}

void RowList::rowsChanged() { rows_->changed(); }

int RowList::count() const { return rows_->count(); }

QString RowList::rowText(int row) const { return rows_->text(row); }

// Makes the text of each row up to the match, and of all rows when there is none, so on a long
// list this costs far more than painting it.
int RowList::findRow(const QString& text) const {
    for (int row = 0; row < count(); ++row)
        if (rows_->text(row) == text) return row;
    return -1;
}

int RowList::currentRow() const {
    const QModelIndex at = currentIndex();
    return at.isValid() ? at.row() : -1;
}

// A row out of range, such as -1, leaves no row current.
void RowList::setCurrentRow(int row) {
    setCurrentIndex(row >= 0 && row < count() ? rows_->index(row) : QModelIndex());
}

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { emit nodeClicked(node); });
}

QTreeWidgetItem* TreeView::addNode(const QString& text, QTreeWidgetItem* parent) {
    auto* node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(this, {text});
    // Expanded only once it has the child, so that a new node shows without the person opening its
    // parent.
    if (parent) parent->setExpanded(true);
    return node;
}

QTreeWidgetItem* TreeView::findNode(const QString& text) const {
    const auto found = findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

ListView::ListView(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { emit rowClicked(indexOfTopLevelItem(item)); });
    // The box sits in column 0; a change to another cell is no tick.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (!quiet_ && checkable_ && column == 0)
            emit rowChecked(indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    });
}

void ListView::setColumns(const QStringList& headers) {
    setColumnCount(int(headers.size()));
    setHeaderLabels(headers);
}

int ListView::addRow(const QStringList& cells, bool checked) {
    // Unlike in ListBox, the constructor puts the item in the list at once, so the flags and the
    // check state below are already reported as changes and must be kept quiet.
    quiet_ = true;
    auto* item = new QTreeWidgetItem(this, cells);
    if (checkable_) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    quiet_ = false;
    // The item was appended, so it is the last row as long as the list is not sorted.
    return rowCount() - 1;
}

QString ListView::cell(int row, int column) const {
    const auto* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

bool ListView::isChecked(int row) const {
    const auto* item = topLevelItem(row);
    return item && item->checkState(0) == Qt::Checked;
}

void ListView::setChecked(int row, bool checked) {
    if (auto* item = topLevelItem(row)) {
        quiet_ = true;
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        quiet_ = false;
    }
}

int ListView::findRow(const QString& text) const {
    for (int row = 0; row < rowCount(); ++row)
        if (topLevelItem(row)->text(0) == text) return row;
    return -1;
}

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setRange(0, 100);
    // A new QProgressBar stands below its minimum, as if not started; this puts it at 0.
    setValue(0);
}

// Reached by Tab only, so a click on a swatch does not take the focus from a text box in use.
Swatch::Swatch(QWidget* parent) : QAbstractButton(parent) { setFocusPolicy(Qt::TabFocus); }

void Swatch::setColour(const std::optional<QColor>& colour) {
    colour_ = colour;
    update();
}

void Swatch::setBorderColour(const std::optional<QColor>& colour) {
    border_ = colour;
    update();
}

void Swatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // At the hinted 36 by 20 the box runs from 1.5 to 34.5 across and 1.5 to 18.5 down, so the
    // one-pixel edge centred on it fills whole pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(isDown() ? QColor(Qt::black) : border_.value_or(QColor(0x80, 0x80, 0x80)), 1));
    painter.setBrush(colour_ ? *colour_ : QColor(Qt::white));
    painter.drawRect(box);
    if (!colour_) {
        // Smoothing starts after the rectangle, which keeps its edge sharp, and serves the slanted
        // stroke. The stroke also tells no colour from a chosen white, as both are filled white.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::red, 1.5));
        painter.drawLine(box.bottomLeft(), box.topRight());
    }
    // Half-transparent white over all that was drawn pales the colour and the stroke alike, so it
    // has to come last.
    if (!isEnabled()) painter.fillRect(box, QColor(255, 255, 255, 128));
}

}  // namespace ovelin
