#pragma once

#include <QGuiApplication>
#include <QObject>
#include <QTimer>
#include <string>
#include <vector>

// The background watcher: a timer that keeps the separation preview and a docked palette in step with
// the host. It never ticks into a command: while a command group or a batch is open, or a dialog is up,
// the tick waits for the next one.

namespace ovelin {

class HForm : public QObject {
    Q_OBJECT

public:
    /// Loads the watcher when it is not running and sets the interval.
    static void start(int milliseconds);
    /// Sets the interval of a running watcher, loading it first when it is not.
    static void setInterval(int milliseconds);
    /// Unloads it: the overlays go from every open document.
    static void stop();
    static HForm* instance();
    int interval() const { return timer_.interval(); }

    /// One tick, as the timer runs it.
    void Timer1_Timer();
    /// Titles of the host's own top-level windows at the last tick with the preview on.
    const std::vector<std::string>& windowTitles() const { return titles_; }

private:
    HForm();
    void scanTopWindows();

    QTimer timer_;
    std::vector<std::string> titles_;
    bool hostWasInFront_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
};

/// Whether a command, or a dialog of one, is running now: the watcher then leaves everything alone.
bool commandRunning();

}  // namespace ovelin
