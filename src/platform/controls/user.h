#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <stdexcept>

// What a person does to a control, handlers and all: the test driver and the interface tests act
// through these, so that they go down the same roads as a click or a keystroke.

namespace ovelin {

/// A control that is not there, cannot take the action, or is disabled. The message says which.
class ControlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The control named `name` in `root`, or in any window when `root` is null. "Form.Control" looks
/// for the control inside the window or widget named "Form". Throws ControlError when there is none.
QWidget* findControl(const QString& name, QWidget* root = nullptr);

/// A window that makes some of its controls only when they are first wanted. findControl asks it to
/// make the control it is asked for and does not find (`make`, which says whether it made anything),
/// and to finish the control it finds before handing it out (`finish`).
struct ControlsOnDemand {
    std::function<bool(const QString& name)> make;
    std::function<void(QWidget* found)> finish;
};
/// Registers `owner`'s controls made on demand, for as long as it lives.
void makeControlsOnDemand(QObject* owner, ControlsOnDemand hooks);

/// Shows the pages (of stacked widgets and tabs) that hold the control.
void bringIntoView(QWidget* control);

/// Clicks a button, check box, option or swatch. Throws ControlError when disabled.
void clickAsUser(QWidget* control);

/// Types `value` into a text box (replacing its text), chooses the row with the text `value` in a
/// combo, list or tree, or ticks ("1") or clears ("0") a check box, option or toggle button. One
/// that already has the value is left alone. Throws ControlError when disabled or not possible.
void setAsUser(QWidget* control, const QString& value);

/// Presses and releases `key` in the control, as the keyboard would once the control has the focus: its
/// key handlers run, and Tab moves the focus on, which the control then loses (its focus-out handlers
/// run). Throws ControlError when disabled.
void pressKeyAsUser(QWidget* control, Qt::Key key);

/// Moves the focus out of the control, as a click elsewhere would: its focus-out handlers run.
void leaveAsUser(QWidget* control);

/// Clicks the header of column `column` (from 0) of a list view. Throws ControlError when the view has
/// no such column or its header takes no clicks.
void clickHeaderAsUser(QWidget* control, int column);

/// Pastes the clipboard's text into a text box, as the box's own menu would: no key is pressed.
void pasteAsUser(QWidget* control);

}  // namespace ovelin
