#include "presser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <unistd.h>

#include "addin/palette/cd_form.h"
#include "driver.h"
#include "platform/controls/user.h"

namespace ovelin {
namespace {
using json = nlohmann::ordered_json;

/// Box texts that a tool must take without harm, with some that it should take gladly.
const char* const kTexts[] = {"", "abc", "-1", "0", "1e9", "100000", "1", "3", "10", "0.5", "25"};

/// Resident memory of this process, in bytes.
std::size_t residentBytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return 0;
    unsigned long pages = 0, resident = 0;
    const int read = std::fscanf(file, "%lu %lu", &pages, &resident);
    std::fclose(file);
    return read == 2 ? std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE)) : 0;
}

/// Stops the process when one press takes too long, or when memory grows past the limit: a hang is a
/// fault, and nothing else ends it; a run away in memory would otherwise end at the system's hand.
class Watchdog {
public:
    explicit Watchdog(int seconds, std::size_t memoryLimit = 0)
        : seconds_(seconds), memoryLimit_(memoryLimit), thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        woken_.notify_all();
        thread_.join();
    }
    /// A new press begins, described by `what`.
    void begin(std::string what) {
        std::lock_guard lock(mutex_);
        what_ = std::move(what);
        ++generation_;
        woken_.notify_all();
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        std::uint64_t seen = generation_;
        auto since = std::chrono::steady_clock::now();
        while (!stopping_) {
            woken_.wait_for(lock, std::chrono::milliseconds(100));
            if (stopping_) break;
            const auto now = std::chrono::steady_clock::now();
            if (generation_ != seen) {
                seen = generation_;
                since = now;
            }
            if (memoryLimit_ > 0) {
                if (const std::size_t resident = residentBytes(); resident > memoryLimit_) {
                    std::fprintf(stderr, "memory over %zu MB (%zu MB) on: %s\n", memoryLimit_ >> 20, resident >> 20,
                                 what_.c_str());
                    std::fflush(stderr);
                    std::_Exit(125);
                }
            }
            if (now - since < std::chrono::seconds(seconds_)) continue;
            std::fprintf(stderr, "hung for %d s on: %s\n", seconds_, what_.c_str());
            std::fflush(stderr);
            std::_Exit(124);
        }
    }

    int seconds_;
    std::size_t memoryLimit_;
    std::mutex mutex_;
    std::condition_variable woken_;
    std::string what_;
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

/// Controls whose press ends the program, and so the run: the palette's uninstall closes the host.
const char* const kEndsTheRun[] = {"Auto_BT(1)"};

bool pressable(QWidget* widget) {
    if (widget->objectName().isEmpty() || !widget->isEnabled()) return false;
    for (const char* name : kEndsTheRun)
        if (widget->objectName() == name) return false;
    if (qobject_cast<QAbstractButton*>(widget)) return true;
    if (auto* list = qobject_cast<QListWidget*>(widget)) return list->count() > 0;
    if (auto* tree = qobject_cast<QTreeWidget*>(widget)) return tree->topLevelItemCount() > 0;
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->count() > 0 || combo->isEditable();
    return qobject_cast<QLineEdit*>(widget) != nullptr && widget->parentWidget() &&
           !qobject_cast<QComboBox*>(widget->parentWidget());
}

/// The controls a person could reach in `root`: those on its other pages too, which the driver brings
/// into view, but not those of a window that is not shown.
std::vector<QWidget*> controlsOf(QWidget* root) {
    std::vector<QWidget*> found;
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (widget->window()->isVisible() && pressable(widget)) found.push_back(widget);
    return found;
}

/// The shown windows of the add-in: the palette, and whatever it opened beside the host's window.
std::vector<QWidget*> addInWindows() {
    std::vector<QWidget*> windows;
    if (CD_Form* palette = CD_Form::instance(); palette && palette->isVisible()) windows.push_back(palette);
    QWidget* host = CD_Form::hostWindow();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top == host || top->objectName().isEmpty()) continue;
        if (std::find(windows.begin(), windows.end(), top) == windows.end()) windows.push_back(top);
    }
    return windows;
}

QString rowText(QWidget* control, std::mt19937& random) {
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->count() == 0) return kTexts[random() % std::size(kTexts)];
        return combo->itemText(int(random() % unsigned(combo->count())));
    }
    if (auto* list = qobject_cast<QListWidget*>(control))
        return list->item(int(random() % unsigned(list->count())))->text();
    if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
        QTreeWidgetItem* item = tree->topLevelItem(int(random() % unsigned(tree->topLevelItemCount())));
        while (item->childCount() > 0 && random() % 2)
            item = item->child(int(random() % unsigned(item->childCount())));
        return item->text(0);
    }
    return kTexts[random() % std::size(kTexts)];
}

/// Presses one control of `controls` as `set` or `click` would. A refusal of the control itself (an
/// option that cannot be cleared) is no fault; anything a handler lets out is.
json pressOne(const std::vector<QWidget*>& controls, std::mt19937& random, Watchdog& watchdog) {
    QWidget* control = controls[random() % controls.size()];
    json line = {{"press", control->objectName().toStdString()}};
    if (control->window() != control) line["in"] = control->window()->objectName().toStdString();
    auto* button = qobject_cast<QAbstractButton*>(control);
    QString value;
    const bool typed = !button;
    if (typed) {
        value = rowText(control, random);
        line["value"] = value.toStdString();
    } else if (button->isCheckable()) {
        value = button->isChecked() ? "0" : "1";
        line["value"] = value.toStdString();
    }
    watchdog.begin(line.dump());
    try {
        bringIntoView(control);
        if (!button || button->isCheckable())
            setAsUser(control, value);
        else
            clickAsUser(control);
    } catch (const ControlError& refused) {
        line["refused"] = refused.what();
    } catch (const std::exception& error) {
        line["escaped"] = error.what();
    }
    return line;
}

/// Presses the controls of every modal dialog that a press opens, a few times, then closes it as a
/// person who has had enough would. Each check re-arms itself first, so a dialog opened from a dialog
/// is reached too.
class DialogPresser {
public:
    DialogPresser(std::mt19937& random, Watchdog& watchdog, const PressReport& report)
        : random_(random), watchdog_(watchdog), report_(report) {}
    void start() {
        active_ = true;
        arm();
    }
    void stop() { active_ = false; }

private:
    void arm() {
        if (active_) QTimer::singleShot(5, [this] { look(); });
    }
    void look() {
        arm();
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal || handling_.count(modal.data())) return;
        auto* dialog = qobject_cast<QDialog*>(modal.data());
        if (!dialog) return;
        handling_.insert(dialog);
        const int presses = int(random_() % 6);
        for (int i = 0; i < presses && modal && modal->isVisible(); ++i) {
            const auto controls = controlsOf(dialog);
            if (controls.empty()) break;
            json line = pressOne(controls, random_, watchdog_);
            report_(line);
        }
        if (modal && modal->isVisible()) static_cast<QDialog*>(modal.data())->reject();
        handling_.erase(dialog);
    }

    std::mt19937& random_;
    Watchdog& watchdog_;
    const PressReport& report_;
    bool active_ = false;
    std::set<QWidget*> handling_;
};

/// What is left open that a finished command should have closed; empty when nothing.
std::string leftOpen() {
    const HostApplication host;
    if (host.Utility().InBatch()) return "批处理没有结束";
    const HostDocuments documents = host.Documents();
    for (int i = 1; i <= documents.Count(); ++i) {
        const HostDocument document = documents.Item(i);
        if (document.InCommandGroup()) return "撤消组没有关闭：" + document.FileName();
        if (document.IsEditing()) return "剪裁内容的编辑没有结束：" + document.FileName();
    }
    return {};
}

/// The same document, where contents that nothing had looked into at the start count as whatever the
/// end shows of them.
bool same(const json& start, const json& end) {
    if (start.is_object() && end.is_object()) {
        for (const auto& [key, value] : start.items())
            if (!end.contains(key) || !same(value, end[key])) return false;
        for (const auto& [key, value] : end.items())
            if (!start.contains(key) && key != "shapes") return false;
        return true;
    }
    if (start.is_array() && end.is_array()) {
        if (start.size() != end.size()) return false;
        for (size_t i = 0; i < start.size(); ++i)
            if (!same(start[i], end[i])) return false;
        return true;
    }
    return start == end;
}

bool alive(const HostDocument& document) {
    const HostDocuments documents = HostApplication().Documents();
    for (int i = 1; i <= documents.Count(); ++i)
        if (documents.Item(i) == document) return true;
    return false;
}

}  // namespace

PressOutcome pressAtRandom(HostDocument document, const PressOptions& options, const PressReport& report,
                           const AddInCall& call) {
    const json start = dumpDocument(document);
    // The drawing origin is where the rulers count from, a preference beside the document and its steps
    // that tools may move: the pages are compared from the origin they started with.
    const double originX = document.DrawingOriginX(), originY = document.DrawingOriginY();
    std::mt19937 random(options.seed);
    Watchdog watchdog(options.secondsPerPress);
    DialogPresser dialogs(random, watchdog, report);
    PressOutcome outcome;
    for (; outcome.pressed < options.presses; ++outcome.pressed) {
        if (!alive(document)) return {"文档被关闭了", outcome.pressed};
        if (HostApplication().ActiveDocument() != document) document.Activate();
        call("CToolShow", {});
        const auto windows = addInWindows();
        std::vector<QWidget*> controls;
        for (QWidget* window : windows) {
            const auto more = controlsOf(window);
            controls.insert(controls.end(), more.begin(), more.end());
        }
        if (controls.empty()) return {"没有可以按的控件", outcome.pressed};
        dialogs.start();
        json line = pressOne(controls, random, watchdog);
        dialogs.stop();
        QApplication::processEvents();
        report(line);
        if (line.contains("escaped"))
            return {"处理程序抛出了异常：" + line["escaped"].get<std::string>(), outcome.pressed + 1};
        if (std::string open = leftOpen(); !open.empty()) return {open, outcome.pressed + 1};
    }
    watchdog.begin("undo all");
    if (!alive(document)) return {"文档被关闭了", outcome.pressed};
    // What the add-in keeps open in the document (the plate preview's overlay) goes when it quits.
    call("App_Qt", {"True"});
    QApplication::processEvents();
    for (int steps = 0; document.CanUndo(); ++steps) {
        if (steps > 100000) return {"撤消没有尽头", outcome.pressed};
        document.Undo();
    }
    document.SetDrawingOriginX(originX);
    document.SetDrawingOriginY(originY);
    const json end = dumpDocument(document);
    if (!same(start["pages"], end["pages"])) {
        report({{"start", start}, {"end", end}});
        outcome.fault = "全部撤消后文档与开始时不同";
    }
    return outcome;
}

}  // namespace ovelin
