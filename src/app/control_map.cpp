#include "app/control_map.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <cstdlib>

#include "platform/files.h"

namespace ovelin {
namespace {

QString nameOf(const QWidget* widget) {
    if (!widget->objectName().isEmpty()) return widget->objectName();
    if (const auto* button = qobject_cast<const QToolButton*>(widget); button && button->defaultAction())
        return button->defaultAction()->objectName();
    return {};
}

QString mapOfControls() {
    QString lines;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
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
        }
    }
    return lines;
}

}  // namespace

void startControlMap() {
    const char* file = std::getenv("OVELIN_CONTROL_MAP");
    if (!file || !*file || !qApp) return;
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [path = std::string(file), last = QString()]() mutable {
        const QString now = mapOfControls();
        if (now == last) return;
        last = now;
        try {
            writeFile(path, now.toStdString());
        } catch (const FileError&) {
        }
    });
    timer->start(50);
}

}  // namespace ovelin
