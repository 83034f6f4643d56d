#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

// A group of like controls that share one name and one handler, told apart by their Index. Each
// member's objectName is the name with its index, "Mark_T(0)", which is how tests and the driver
// find it. Indices need not start at 0 nor be contiguous.

namespace ovelin {

/// "Name(3)".
inline QString indexedName(const QString& name, int index) {
    return name + '(' + QString::number(index) + ')';
}

template <class Control>
class ControlArray {
public:
    explicit ControlArray(QString name) : name_(std::move(name)) {}
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;

    const QString& name() const { return name_; }

    /// Takes `control` as member `index`, names it and connects the handlers given so far.
    Control* add(int index, Control* control) {
        control->setObjectName(indexedName(name_, index));
        members_[index] = control;
        for (const auto& connect : connectors_) connect(index, control);
        return control;
    }

    /// Member `index`, or null.
    Control* at(int index) const {
        const auto found = members_.find(index);
        return found == members_.end() ? nullptr : found->second;
    }
    Control* operator[](int index) const { return at(index); }
    bool contains(int index) const { return members_.count(index) != 0; }
    int count() const { return int(members_.size()); }
    /// The lowest and highest index; -1 when empty.
    int lowest() const { return members_.empty() ? -1 : members_.begin()->first; }
    int highest() const { return members_.empty() ? -1 : members_.rbegin()->first; }
    const std::map<int, Control*>& members() const { return members_; }

    /// Calls `handler(index, arguments of the signal...)`, or `handler(index)`, whenever a member emits
    /// `signal`, for the members there are and those added later. Connect user-only signals (clicked,
    /// textEdited, activated), so that setting a member from code runs no handler.
    template <class Signal, class Handler>
    void on(Signal signal, Handler handler) {
        auto connect = [signal, handler](int index, Control* control) {
            QObject::connect(control, signal, control, [handler, index](auto&&... arguments) {
                if constexpr (std::is_invocable_v<const Handler&, int, decltype(arguments)...>)
                    handler(index, arguments...);
                else
                    handler(index);
            });
        };
        for (const auto& [index, control] : members_) connect(index, control);
        connectors_.push_back(std::move(connect));
    }

private:
    QString name_;
    std::map<int, Control*> members_;
    std::vector<std::function<void(int, Control*)>> connectors_;
};

}  // namespace ovelin
