/*
 * A filter on the application sees each widget's show event, picks out the windows that have no
 * place yet and moves them to where firstPlace puts them. That move marks the window as moved, so
 * showing it again leaves it alone. workingArea supplies the rectangle to centre over, and the
 * host's screen the limits.
 */
#include "platform/controls/first_place.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <algorithm>

namespace ovelin {
namespace {

class FirstPlacer : public QObject {
public:
    explicit FirstPlacer(QMainWindow& host) : QObject(&host), host_(host) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every event of the program passes here: the kind is looked at first.
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || window == &host_ || window->testAttribute(Qt::WA_Moved)) return false;
        switch (window->windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Tool: break;
        default: return false;  // menus, tooltips, drop-down lists and the like
        }
        // Without a screen the rectangle is empty, and firstPlace then centres without limits.
        const QScreen* screen = host_.screen();
        const QRect free = screen ? screen->availableGeometry() : QRect();
        window->move(firstPlace(window->size(), workingArea(host_), free).topLeft());
        return false;
    }

private:
    QMainWindow& host_;
};

}  // namespace

QRect firstPlace(QSize size, const QRect& area, const QRect& screen) {
    QRect place(QPoint(), size);
    place.moveCenter(area.center());
    if (place.top() < area.top()) place.moveTop(area.top());
    if (screen.isEmpty()) return place;
    if (place.right() > screen.right()) place.moveRight(screen.right());
    if (place.bottom() > screen.bottom()) place.moveBottom(screen.bottom());
    // Later moves win, so left and top come last: a window 1200 wide on a screen 1000 wide from 0
    // is first put at -200, then back at 0.
    if (place.left() < screen.left()) place.moveLeft(screen.left());
    if (place.top() < screen.top()) place.moveTop(screen.top());
    return place;
}

QRect workingArea(const QMainWindow& host) {
    const QWidget* central = host.centralWidget();
    if (!central) return QRect(host.mapToGlobal(QPoint()), host.size());
    return QRect(central->mapToGlobal(QPoint()), central->size());
}

// The filter is the host's child, and Qt drops a deleted filter by itself.
void placeNewWindowsOver(QMainWindow& host) { qApp->installEventFilter(new FirstPlacer(host)); }

}  // namespace ovelin
