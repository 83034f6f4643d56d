/*
 * Every 50 ms a timer walks the visible top-level windows and builds two texts: where each named
 * control stands on the screen, and what the named line edits and labels show. Both walks take a
 * control's name from nameOf() and pass over the same nameless or hidden widgets, so a name in one
 * text means the same control in the other. The timer's callback keeps the last pair of texts and
 * writes the files when either differs. It runs on the application's event loop, so the files
 * stand still while that loop is blocked.
 */
#include "app/control_map.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <cstdlib>

#include "platform/files.h"

namespace ovelin {
namespace {

// The widget's own name wins. A tool button without one borrows the object name of its default
// action, which is how toolbar buttons get into the map; an empty result leaves the widget out.
QString nameOf(const QWidget* widget) {
    if (!widget->objectName().isEmpty()) return widget->objectName();
    if (const auto* button = qobject_cast<const QToolButton*>(widget); button && button->defaultAction())
        return button->defaultAction()->objectName();
    return {};
}

/// What the named boxes and labels in sight show: NAME TEXT, a line each.
QString textsOfControls() {
    QString lines;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            const QString name = nameOf(widget);
            // Fields are parted by spaces, so a name with a space in it would shift the fields
            // after it.
            if (name.isEmpty() || name.contains(' ') || !widget->isVisible()) continue;
            QString text;
            if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
                text = edit->text();
            else if (const auto* label = qobject_cast<const QLabel*>(widget))
                text = label->text();
            else
                continue;
            // simplified() turns line breaks and runs of blanks into single spaces, which keeps
            // each control on one line: "12\n  mm" becomes "12 mm".
            lines += name + ' ' + text.simplified() + '\n';
        }
    }
    return lines;
}

QString mapOfControls() {
    QString lines;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        // findChildren() leaves out the window itself, which may have a name too.
        widgets.prepend(window);
        for (QWidget* widget : widgets) {
            const QString name = nameOf(widget);
            if (name.isEmpty() || name.contains(' ') || !widget->isVisible()) continue;
            // Only what can be clicked: the part that scroll areas and parents leave in sight.
            const QRect seen = widget->visibleRegion().boundingRect();
            if (seen.isEmpty()) continue;
            const QPoint at = widget->mapToGlobal(seen.topLeft());
            lines += QString("%1 %2 %3 %4 %5\n")
                         .arg(name)
                         .arg(at.x())
                         .arg(at.y())
                         .arg(seen.width())
                         .arg(seen.height());
            // Each tab of a named tab bar as NAME(i), from 0.
            if (const auto* bar = qobject_cast<const QTabBar*>(widget))
                for (int i = 0; i < bar->count(); ++i) {
                    // Tab rectangles and the seen part are both in the bar's coordinates. A tab
                    // scrolled out of sight gets no line, but the others keep their index, so the
                    // list may begin at NAME(3).
                    const QRect tab = bar->tabRect(i).intersected(seen);
                    if (tab.isEmpty()) continue;
                    const QPoint corner = widget->mapToGlobal(tab.topLeft());
                    lines += QString("%1(%2) %3 %4 %5 %6\n")
                                 .arg(name)
                                 .arg(i)
                                 .arg(corner.x())
                                 .arg(corner.y())
                                 .arg(tab.width())
                                 .arg(tab.height());
                }
        }
    }
    return lines;
}

}  // namespace

void startControlMap() {
    const char* file = std::getenv("OVELIN_CONTROL_MAP");
    if (!file || !*file || !qApp) return;
    auto* timer = new QTimer(qApp);
    // Beside the map, FILE.text holds what the boxes and labels show.
    QObject::connect(timer, &QTimer::timeout,
                     [path = std::string(file), last = QString(), lastTexts = QString()]() mutable {
                         const QString now = mapOfControls(), texts = textsOfControls();
                         // Nothing is written while both texts stay the same, so an idle window
                         // causes no file traffic.
                         if (now == last && texts == lastTexts) return;
                         last = now;
                         lastTexts = texts;
                         try {
                             // The texts go first: whoever sees a new map finds the texts of the
                             // same round already written.
                             writeFile(path + ".text", texts.toStdString());
                             writeFile(path, now.toStdString());
                         } catch (const FileError&) {
                         }
                     });
    timer->start(50);
}

}  // namespace ovelin
