#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

// Every event of one window, seen by its owner before the window itself: the owner decides whether the
// window gets it too.

namespace ovelin {

class iSubClass : public QObject {
    Q_OBJECT

public:
    /// Returns true when it took the event, which the window then does not get.
    using Handler = std::function<bool(QWidget* window, QEvent* event)>;

    explicit iSubClass(Handler handler, QObject* parent = nullptr)
        : QObject(parent), handler_(std::move(handler)) {}

    /// Watches `window` from now on; returns the window watched before, if any.
    QWidget* SetMsgHook(QWidget* window) {
        QWidget* previous = window_;
        SetMsgUnHook();
        window_ = window;
        if (window) window->installEventFilter(this);
        return previous;
    }
    void SetMsgUnHook() {
        if (window_) window_->removeEventFilter(this);
        window_ = nullptr;
    }
    QWidget* hooked() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && handler_) return handler_(window_, event);
        return false;
    }

private:
    Handler handler_;
    QPointer<QWidget> window_;
};

}  // namespace ovelin
