/*
 * Filters the whole application's events so that combo and spin boxes without focus never act on
 * the wheel. Their Polish event, which comes before they are first shown, takes away focus by
 * wheel; later turns over them are consumed and passed to the nearest scroll area above.
 */
#include "addin/palette/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace ovelin {
namespace {

bool takesTheWheel(const QObject* object) {
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
}

class WheelGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && takesTheWheel(watched)) {
            // Focus by a click or a key, not by passing with the wheel.
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (event->type() != QEvent::Wheel || !takesTheWheel(watched)) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->hasFocus()) return false;
        // The page under it scrolls instead, as if the control were not there.
        for (QWidget* above = widget->parentWidget(); above; above = above->parentWidget())
            if (auto* scroll = qobject_cast<QAbstractScrollArea*>(above)) {
                QScrollBar* bar = scroll->verticalScrollBar();
                // This send passes through the filter again, which lets it by because a scroll bar
                // is neither control. With the bar hidden, the turn is dropped.
                if (bar && bar->isVisible()) QCoreApplication::sendEvent(bar, event);
                break;
            }
        return true;
    }
};

}  // namespace

void guardWheels() {
    static WheelGuard* guard = nullptr;
    // Without an application object `guard` stays null, so a later call can still install it.
    if (guard || !qApp) return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
}

}  // namespace ovelin
