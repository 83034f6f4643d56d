/*
 * Works the program's controls as a person would, for a caller that knows them by name.
 * findControl turns a name into a widget, having windows make controls that do not exist yet
 * through the hooks registered with makeControlsOnDemand. The other functions take that widget,
 * refuse a disabled one, and act by key, mouse and focus events or by emitting the signals that
 * code's own setters leave out, so handlers run as they would for a person. What cannot be done is
 * thrown as a ControlError that names the control.
 */
#include "platform/controls/user.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QtEvents>
#include <optional>
#include <utility>
#include <vector>

namespace ovelin {
namespace {

QString describe(const QWidget* control) { return "“" + control->objectName() + "”"; }

void requireEnabled(const QWidget* control) {
    if (!control->isEnabled()) throw ControlError(("控件不可用：" + describe(control)).toStdString());
}

std::vector<std::pair<QObject*, ControlsOnDemand>>& onDemand() {
    static std::vector<std::pair<QObject*, ControlsOnDemand>> owners;
    return owners;
}

bool makeOnDemand(const QString& name) {
    bool made = false;
    // The loop runs over a copy, since a hook may create or destroy windows and so change the
    // list. It does not stop at the first success: each hook is offered the name.
    for (const auto& [owner, hooks] : std::vector(onDemand()))
        if (hooks.make && hooks.make(name)) made = true;
    return made;
}

void finishOnDemand(QWidget* found) {
    for (const auto& [owner, hooks] : std::vector(onDemand()))
        if (hooks.finish) hooks.finish(found);
}

QWidget* findIn(const QString& name, const QList<QWidget*>& roots) {
    // Shown windows first: a hidden one may hold an older control of the same name.
    for (const bool shown : {true, false})
        for (QWidget* root : roots) {
            // For each root its own name is tried before its descendants.
            if (root->isVisible() != shown) continue;
            if (root->objectName() == name) return root;
            if (auto* found = root->findChild<QWidget*>(name)) return found;
        }
    return nullptr;
}

/// Types `text` over the whole of the line edit's text.
void type(QLineEdit* edit, const QString& text) {
    // Key events rather than setText, so that the validator, the length limit and `textEdited` act
    // as in real typing. Erasing is a step of its own because an empty `text` sends no typing key
    // at all.
    edit->selectAll();
    if (!edit->text().isEmpty()) {
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(edit, &erase);
    }
    if (text.isEmpty()) return;
    // The whole text travels in one key press, so a handler of `textEdited` sees it complete, not
    // letter by letter.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &release);
}

bool truth(const QString& value, const QWidget* control) {
    // " True " counts as true; anything but these four words is an error, not false.
    const QString v = value.trimmed().toLower();
    if (v == "1" || v == "true") return true;
    if (v == "0" || v == "false") return false;
    throw ControlError(("勾选值只能是 1 或 0：" + describe(control)).toStdString());
}

[[noreturn]] void noRow(const QWidget* control, const QString& value) {
    throw ControlError((describe(control) + " 中没有“" + value + "”这一行").toStdString());
}

}  // namespace

void makeControlsOnDemand(QObject* owner, ControlsOnDemand hooks) {
    onDemand().emplace_back(owner, std::move(hooks));
    // The owner is already being destroyed when this runs, so its pointer is only compared, not
    // used. Without the removal its hooks would be called after it is gone.
    QObject::connect(owner, &QObject::destroyed, [owner] {
        std::erase_if(onDemand(), [owner](const auto& entry) { return entry.first == owner; });
    });
}

// The whole name is tried first. Failing that, "Form.Name(0)" is split at its first dot: "Form" is
// looked up among the roots and "Name(0)" within it, by a nested call that may split again. A null
// `root` means all top-level windows.
QWidget* findControl(const QString& name, QWidget* root) {
    const QList<QWidget*> roots = root ? QList<QWidget*>{root} : QApplication::topLevelWidgets();
    QWidget* found = nullptr;
    std::optional<ControlError> inner;
    // A control not made yet is made by its window, and looked for once more.
    for (int round = 0; round < 2 && !found; ++round) {
        // The second round is worth running only if some hook made something.
        if (round == 1 && !makeOnDemand(name)) break;
        found = findIn(name, roots);
        if (!found) {
            const qsizetype dot = name.indexOf('.');
            if (dot > 0)
                if (QWidget* form = findIn(name.left(dot), roots)) {
                    try {
                        found = findControl(name.mid(dot + 1), form);
                    } catch (const ControlError& error) {
                        // Kept, not thrown at once, because the second round may still find the
                        // control. If it does not, this error is the better one, naming the part
                        // missing inside the form.
                        inner = error;
                    }
                }
        }
    }
    if (!found && inner) throw *inner;
    if (!found) throw ControlError(("找不到控件：“" + name + "”").toStdString());
    // For a dotted name the nested call has done this already, so `finish` can see the same widget
    // twice.
    finishOnDemand(found);
    return found;
}

void bringIntoView(QWidget* control) {
    // Climbs the whole chain of parents, so a page within a page has each of its stacks turned to
    // it. `page` is the direct child of `holder`, which is what setCurrentWidget needs.
    for (QWidget* page = control; page && page->parentWidget(); page = page->parentWidget()) {
        QWidget* holder = page->parentWidget();
        if (auto* stack = qobject_cast<QStackedWidget*>(holder)) {
            // The pages of a tab widget sit in its own stack.
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(page);
            else
                stack->setCurrentWidget(page);
        }
    }
}

void clickAsUser(QWidget* control) {
    // click() on a disabled button does nothing; the check turns that silence into an error.
    requireEnabled(control);
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button) throw ControlError(("控件不能点击：" + describe(control)).toStdString());
    button->click();
}

void setAsUser(QWidget* control, const QString& value) {
    requireEnabled(control);
    // The order of the cases matters: a QListWidget is also a QListView and has to be met first.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        type(edit, value);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        const int row = combo->findText(value, Qt::MatchExactly);
        if (row >= 0) {
            // Setting the index emits no `activated`, so both signals are sent by hand, after the
            // change, for handlers to read the new row.
            combo->setCurrentIndex(row);
            emit combo->activated(row);
            emit combo->textActivated(value);
        } else if (combo->isEditable() && combo->lineEdit()) {
            type(combo->lineEdit(), value);
        } else {
            noRow(control, value);
        }
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        const auto items = list->findItems(value, Qt::MatchExactly);
        if (items.isEmpty()) noRow(control, value);
        list->setCurrentItem(items.front());
        emit list->itemClicked(items.front());
    } else if (auto* view = qobject_cast<QListView*>(control)) {
        // A list over a model of its own: the row is known by its text, made when asked.
        QAbstractItemModel* rows = view->model();
        // The search starts at the first row and stops at one hit, so a long list makes no texts
        // beyond the match.
        const QModelIndexList found =
            rows && rows->rowCount() > 0
                ? rows->match(rows->index(0, 0), Qt::DisplayRole, value, 1, Qt::MatchExactly)
                : QModelIndexList();
        if (found.isEmpty()) noRow(control, value);
        view->setCurrentIndex(found.front());
        emit view->clicked(found.front());
    } else if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
        // A row is known by the text of any of its columns, the first that has it.
        QList<QTreeWidgetItem*> items;
        for (int column = 0; column < tree->columnCount() && items.isEmpty(); ++column)
            items = tree->findItems(value, Qt::MatchExactly | Qt::MatchRecursive, column);
        if (items.isEmpty()) noRow(control, value);
        tree->setCurrentItem(items.front());
        // The click is reported in column 0 whichever column held the text.
        emit tree->itemClicked(items.front(), 0);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control); button && button->isCheckable()) {
        const bool wanted = truth(value, control);
        // A click would toggle the button away from the wanted state, so nothing is done and no
        // handler runs.
        if (button->isChecked() == wanted) return;
        // Clicking the chosen button of an exclusive group leaves it chosen; without this error
        // the request would seem to succeed.
        if (!wanted && button->autoExclusive())
            throw ControlError(("选项不能直接清除，请选择另一个：" + describe(control)).toStdString());
        button->click();
    } else {
        throw ControlError(("控件不能设置：" + describe(control)).toStdString());
    }
}

void pressKeyAsUser(QWidget* control, Qt::Key key) {
    requireEnabled(control);
    control->setFocus(Qt::OtherFocusReason);
    // Read before the key is sent, because Tab may move the focus on and the answer would then be
    // no for another reason.
    const bool focused = QApplication::focusWidget() == control;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(control, &release);
    // A window that is not active takes the focus without telling its controls: tell the control here that
    // it lost it, as the active window would have.
    if (key == Qt::Key_Tab && !focused) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(control, &out);
    }
}

void leaveAsUser(QWidget* control) {
    requireEnabled(control);
    // The window tells a control that has the focus itself; one that is not active tells nobody.
    if (QApplication::focusWidget() == control) return control->clearFocus();
    // The reason is that of a click elsewhere. A QLineEdit ends its editing on this event, which
    // typing by setAsUser does not bring about.
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(control, &out);
}

void clickHeaderAsUser(QWidget* control, int column) {
    requireEnabled(control);
    auto* view = qobject_cast<QTreeView*>(control);
    QHeaderView* header = view ? view->header() : nullptr;
    if (!header || header->isHidden() || column < 0 || column >= header->count())
        throw ControlError(
            (describe(control) + " 没有第 " + QString::number(column) + " 列的表头").toStdString());
    // A header that is not clickable would swallow the events without a signal.
    if (!header->sectionsClickable())
        throw ControlError(("表头不能单击：" + describe(control)).toStdString());
    // Where a person would click: the middle of the column's header.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    // The position is relative to the header's viewport, which receives the mouse events: a column
    // starting at 100 and 80 wide is clicked at 140.
    const QPointF local(at), global(header->viewport()->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &press);
    // The button list is empty here because it tells what is still held after the release. The
    // header needs both events to report a click.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &release);
}

void pasteAsUser(QWidget* control) {
    requireEnabled(control);
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (!edit) throw ControlError(("不是文本框：" + describe(control)).toStdString());
    // Goes in at the cursor or over the selection, unlike setAsUser, which replaces the whole
    // text.
    edit->paste();
}

}  // namespace ovelin
