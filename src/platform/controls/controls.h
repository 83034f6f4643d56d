#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QTreeWidget>
#include <functional>
#include <optional>
#include <string>

// The kit of controls that panels and dialogs are built from. Each is a Qt widget with the few
// members the tools use. The rule for all: setting a control from code runs no handler. Handlers
// connect to the signals that only a person causes (clicked, textEdited, activated, and the
// rowClicked, rowChecked and nodeClicked signals below).

namespace ovelin {

/// A check box whose value is 1 when ticked and 0 when not.
class CheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit CheckBox(const QString& caption = {}, QWidget* parent = nullptr);
    int value() const { return isChecked() ? 1 : 0; }
    void setValue(int value) { setChecked(value != 0); }
};

/// One of a set of choices: the option buttons with the same parent exclude each other.
class OptionButton : public QRadioButton {
    Q_OBJECT

public:
    explicit OptionButton(const QString& caption = {}, QWidget* parent = nullptr);
    bool value() const { return isChecked(); }
    void setValue(bool chosen) { setChecked(chosen); }
};

/// A titled frame around a group of controls.
class Frame : public QGroupBox {
    Q_OBJECT

public:
    explicit Frame(const QString& caption = {}, QWidget* parent = nullptr);
    void setBackColor(const QColor& colour);
};

/// A one-line text box that selects all its text when it gets the focus, so typing replaces it.
class TextBox : public QLineEdit {
    Q_OBJECT

public:
    explicit TextBox(const QString& text = {}, QWidget* parent = nullptr);
    std::string value() const { return text().toStdString(); }
    void setValue(const std::string& text) { setText(QString::fromStdString(text)); }
    /// A narrow box for a number: at most `width`, but never too narrow for three digits of its font, so
    /// that a crowded row or a large font leaves the value readable.
    void setMaximumWidth(int width);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool selectOnPress_ = false;
};

/// A drop-down list, editable or not. Handlers connect to `activated`.
class ComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit ComboBox(QWidget* parent = nullptr);
    /// Makes the first row with exactly this text current; false when there is none.
    bool chooseText(const QString& text);
};

/// A list of rows, optionally with a check box on each.
class ListBox : public QListWidget {
    Q_OBJECT

public:
    explicit ListBox(QWidget* parent = nullptr);

    void setCheckable(bool checkable) { checkable_ = checkable; }
    bool isCheckable() const { return checkable_; }
    /// Appends a row and returns its number.
    int addRow(const QString& text);
    /// Appends these rows in order, as one insertion: the view lays itself out once, not once a row.
    void addRows(const QStringList& texts);
    QString rowText(int row) const;
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    /// The first row with exactly this text, or -1.
    int findRow(const QString& text) const;

signals:
    void rowClicked(int row);
    /// The person ticked or cleared a row's box.
    void rowChecked(int row, bool checked);

private:
    bool checkable_ = false;
    bool quiet_ = false;
};

/// A list of rows that holds no item for a row: it knows how many rows there are and how to make the
/// text of one, and makes it only when the row is shown or asked for. For lists of one row a finding,
/// which run to hundreds of thousands: an item a row cost more than the findings themselves.
class RowList : public QListView {
    Q_OBJECT

public:
    explicit RowList(QWidget* parent = nullptr);

    /// `count` rows, row i reading `text(i)`, which must hold for as long as the list shows them.
    /// No row is current afterwards.
    void setRows(int count, std::function<QString(int)> text);
    /// These rows, kept by the list.
    void setRows(QStringList rows);
    void clear() { setRows(0, {}); }
    /// The rows' texts may read differently now; their number is the same.
    void rowsChanged();

    int count() const;
    QString rowText(int row) const;
    /// The first row with exactly this text, or -1.
    int findRow(const QString& text) const;
    /// -1 when none.
    int currentRow() const;
    void setCurrentRow(int row);

signals:
    void rowClicked(int row);

private:
    class Rows;
    Rows* rows_;
};

/// A tree of text nodes.
class TreeView : public QTreeWidget {
    Q_OBJECT

public:
    explicit TreeView(QWidget* parent = nullptr);
    /// Adds a node under `parent` (at the top when null).
    QTreeWidgetItem* addNode(const QString& text, QTreeWidgetItem* parent = nullptr);
    /// The first node, at any depth, with exactly this text; null when none.
    QTreeWidgetItem* findNode(const QString& text) const;

signals:
    void nodeClicked(QTreeWidgetItem* node);
};

/// A report list: rows of cells under column headers, with a check box before each row when asked.
class ListView : public QTreeWidget {
    Q_OBJECT

public:
    explicit ListView(QWidget* parent = nullptr);

    void setColumns(const QStringList& headers);
    void setCheckable(bool checkable) { checkable_ = checkable; }
    int rowCount() const { return topLevelItemCount(); }
    int addRow(const QStringList& cells, bool checked = false);
    QString cell(int row, int column) const;
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    /// The first row whose first cell has exactly this text, or -1.
    int findRow(const QString& text) const;

signals:
    void rowClicked(int row);
    void rowChecked(int row, bool checked);

private:
    bool checkable_ = false;
    bool quiet_ = false;
};

/// A progress bar from 0 to its maximum, without a percentage written on it.
class ProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent = nullptr);
};

/// A button that shows a colour, or a diagonal stroke for no colour. Handlers connect to `clicked`.
class Swatch : public QAbstractButton {
    Q_OBJECT

public:
    explicit Swatch(QWidget* parent = nullptr);
    const std::optional<QColor>& colour() const { return colour_; }
    void setColour(const std::optional<QColor>& colour);
    /// The colour of its edge; none for the usual grey, black while pressed.
    const std::optional<QColor>& borderColour() const { return border_; }
    void setBorderColour(const std::optional<QColor>& colour);
    QSize sizeHint() const override { return {36, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> colour_;
    std::optional<QColor> border_;
};

}  // namespace ovelin
