#include "presser.h"

#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProcess>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "addin/palette/cd_form.h"
#include "addin/shared/limits.h"
#include "drawing/pdf/mupdf.h"
#include "driver.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include "platform/controls/user.h"

namespace ovelin {
namespace {
using json = nlohmann::ordered_json;

/// Box texts that a tool must take without harm, with some that it should take gladly.
const char* const kTexts[] = {"", "abc", "-1", "0", "1e9", "100000", "1", "3", "10", "0.5", "25"};

QWidget* pageOf(QWidget* widget);
std::string pageName(QWidget* page);

/// The palette makes a page when it is first shown: a run presses the controls of every page, so all
/// are made at once.
void makeAllPages() {
    if (CD_Form* palette = CD_Form::instance()) palette->buildAllPages();
}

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
                    std::fprintf(stderr, "memory over %zu MB (%zu MB) on: %s\n", memoryLimit_ >> 20,
                                 resident >> 20, what_.c_str());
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

/// Controls whose press ends the program, and so the run: the palette's uninstall closes the host. And
/// the undo and redo buttons of the palette and of the numbering window, which take back steps that the
/// run did not make. A name with its window before a "." is that window's only.
const char* const kEndsTheRun[] = {"Auto_BT(1)", "From_bt(3)", "From_bt(4)", "NO_Dag.Button_SpeS(3)"};

bool endsTheRun(const QWidget* widget) {
    const QString name = widget->objectName(), qualified = widget->window()->objectName() + "." + name;
    for (const char* ends : kEndsTheRun)
        if (name == ends || qualified == ends) return true;
    return false;
}

bool pressable(QWidget* widget) {
    if (widget->objectName().isEmpty() || !widget->isEnabled() || endsTheRun(widget)) return false;
    if (qobject_cast<QAbstractButton*>(widget)) return true;
    if (auto* list = qobject_cast<QListView*>(widget)) return list->model() && list->model()->rowCount() > 0;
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
    if (auto* list = qobject_cast<QListView*>(control)) {
        const QAbstractItemModel* rows = list->model();
        return rows->index(int(random() % unsigned(rows->rowCount())), 0).data().toString();
    }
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
    const int baseSteps = document.UndoCount();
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
        makeAllPages();
        const auto windows = addInWindows();
        std::vector<QWidget*> controls;
        for (QWidget* window : windows) {
            auto more = controlsOf(window);
            // Limited to one page of the palette, with the windows beside it.
            if (!options.page.empty() && window == CD_Form::instance())
                std::erase_if(more,
                              [&](QWidget* control) { return pageName(pageOf(control)) != options.page; });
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
    // Only the run's own steps: what the script did before it stays.
    for (int steps = 0; document.UndoCount() > baseSteps; ++steps) {
        if (steps > 100000) return {"撤消没有尽头", outcome.pressed};
        document.Undo();
    }
    if (document.UndoCount() < baseSteps) return {"撤消了运行之前的步骤", outcome.pressed};
    document.SetDrawingOriginX(originX);
    document.SetDrawingOriginY(originY);
    const json end = dumpDocument(document);
    if (!same(start["pages"], end["pages"])) {
        report({{"start", start}, {"end", end}});
        outcome.fault = "全部撤消后文档与开始时不同";
    }
    return outcome;
}

namespace {

/// The name that stands for the host's toolbar among the pages a sweep may be limited to.
const char* const kToolbar = "工具栏";

/// The texts typed into every box: blanks, words, signs, exponents past a double's range either way,
/// digits past its precision, forms other programs read as numbers, and a text of 10,000 characters.
const std::vector<std::string> kSweepTexts = [] {
    std::vector<std::string> texts = {
        "",   " ",   "abc",    "-1", "0",    "0.5", "2.5",   "1e9", "1e308", "nan",
        "９", "3mm", "1e-320", "-0", "0x10", "1,5", "  7  ", "inf", "1e400", "99999999999999999999"};
    texts.push_back(std::string(10000, '8'));
    return texts;
}();

/// How far from its page's corner a shape may lie, and how large it may be, in millimetres: twenty of the
/// largest pages. No command puts one beyond on purpose; past it, a number typed into a box has gone
/// unbounded, and far enough out the shape's own size is lost to the digits of its place.
constexpr double kFarthestMm = 20 * kLargestPageMm;

/// The first page or shape of the dump that lies beyond what a page and the program hold, or empty.
std::string beyondLimits(const json& dump) {
    std::string found;
    const auto look = [&found](const json& shapes, int page, const auto& self) -> void {
        for (const json& shape : shapes) {
            if (!found.empty()) return;
            const json& box = shape["box"];
            bool within = box.is_array() && box.size() == 4;
            for (size_t i = 0; within && i < 4; ++i) {
                const double v = box[i].is_number() ? box[i].get<double>() : NAN;
                within = std::isfinite(v) && std::abs(v) <= kFarthestMm && (i < 2 || v >= 0);
            }
            if (!within) {
                found = "第 " + std::to_string(page) + " 页的对象“" + shape["name"].get<std::string>() +
                        "”超出范围：" + box.dump();
                return;
            }
            if (shape.contains("shapes")) self(shape["shapes"], page, self);
        }
    };
    int page = 0;
    for (const json& one : dump["pages"]) {
        ++page;
        const double width = one["width"].is_number() ? one["width"].get<double>() : NAN;
        const double height = one["height"].is_number() ? one["height"].get<double>() : NAN;
        if (!(width > 0 && width <= kLargestPageMm + 0.5 && height > 0 && height <= kLargestPageMm + 0.5))
            return "第 " + std::to_string(page) + " 页的大小超出范围：" + one["width"].dump() + " × " +
                   one["height"].dump();
        look(one["shapes"], page, look);
        if (!found.empty()) return found;
    }
    return {};
}

/// A box a person types into: a line edit of its own, or an editable combo.
bool isBox(QWidget* widget) {
    if (widget->objectName().isEmpty() || widget->objectName().startsWith("qt_")) return false;
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->isEditable();
    auto* edit = qobject_cast<QLineEdit*>(widget);
    return edit && !edit->isReadOnly() && widget->parentWidget() &&
           !qobject_cast<QComboBox*>(widget->parentWidget());
}

/// A button that does something when pressed, rather than holding a choice.
bool isPushed(QWidget* widget) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button || button->isCheckable() || widget->objectName().isEmpty() ||
        widget->objectName().startsWith("qt_"))
        return false;
    return !endsTheRun(widget);
}

/// The page that holds `widget`: the innermost page of a stack or of tabs, else its window.
QWidget* pageOf(QWidget* widget) {
    for (QWidget* at = widget; at && !at->isWindow(); at = at->parentWidget())
        if (at->parentWidget() && qobject_cast<QStackedWidget*>(at->parentWidget())) return at;
    return widget->window();
}

/// A page's name for the table: its tab's caption where it has one, else its own name.
std::string pageName(QWidget* page) {
    if (page->isWindow()) return "窗口";
    if (!page->accessibleName().isEmpty()) return page->accessibleName().toStdString();
    if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget()))
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            return tabs->tabText(tabs->indexOf(page)).remove('&').toStdString();
    if (!page->objectName().isEmpty()) return page->objectName().toStdString();
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    return "第 " + std::to_string(stack ? stack->indexOf(page) + 1 : 0) + " 页";
}

/// Whether `file` passes `qpdf --check` and every page of it is within what PDF holds (14,400 units a
/// side); what is wrong, or empty.
std::string checkPdf(const std::filesystem::path& file) {
    QProcess qpdf;
    qpdf.setProcessChannelMode(QProcess::MergedChannels);
    qpdf.start("qpdf", {"--check", QString::fromStdString(file.string())});
    if (!qpdf.waitForFinished(300000)) return "qpdf --check 没有结束：" + file.string();
    if (qpdf.exitStatus() != QProcess::NormalExit || qpdf.exitCode() != 0) {
        const QString said = QString::fromUtf8(qpdf.readAll()).trimmed().section('\n', -1);
        return "qpdf --check 不通过：" + file.filename().string() + "：" + said.toStdString();
    }
    double largest = 0;
    bool empty = false;
    const std::string name = file.string();
    const char* path = name.c_str();
    try {
        drawing::withMupdf(name, [&](fz_context* context) {
            pdf_document* document = pdf_open_document(context, path);
            fz_try(context) {
                const int pages = pdf_count_pages(context, document);
                for (int i = 0; i < pages; ++i) {
                    pdf_obj* page = pdf_lookup_page_obj(context, document, i);
                    const fz_rect box =
                        pdf_to_rect(context, pdf_dict_get_inheritable(context, page, PDF_NAME(MediaBox)));
                    // A page's units are UserUnit points, 1 unless it says otherwise.
                    pdf_obj* unit = pdf_dict_get(context, page, PDF_NAME(UserUnit));
                    const double scale = pdf_is_number(context, unit) ? pdf_to_real(context, unit) : 1;
                    const double width = double(box.x1) - box.x0, height = double(box.y1) - box.y0;
                    if (!(width > 0 && height > 0 && scale > 0)) empty = true;
                    largest = std::max(largest, std::max(std::abs(width), std::abs(height)) * scale);
                }
            }
            fz_always(context) { pdf_drop_document(context, document); }
            fz_catch(context) { fz_rethrow(context); }
        });
    } catch (const std::exception& error) {
        return std::string("PDF 读不出：") + error.what();
    }
    if (empty) return "页面的 MediaBox 为空：" + file.filename().string();
    if (!(largest <= 14400.5))
        return "页面超出 PDF 的上限（200 英寸）：" + file.filename().string() + " 有 " +
               std::to_string(std::lround(largest / 72 * 25.4)) + " mm";
    return {};
}

/// One step on the way to a window: a control to press in the window named, or with no window, a
/// member of the add-in to call.
struct Step {
    QString window;
    QString control;
};

struct Task {
    QString box;     ///< Empty: the button alone.
    int text = -1;   ///< Which of the texts goes into the box.
    QString button;  ///< Empty: the typing alone.
};

/// A window that the sweep goes through, and how to get it open.
struct Target {
    QString window;
    std::vector<Step> route;
    bool modal = false;
    bool listed = false;
    std::vector<Task> tasks;
    size_t next = 0;
};

class Sweeper {
public:
    Sweeper(HostDocument document, const SweepOptions& options, const PressReport& report,
            const AddInCall& call, const std::function<int()>& messages)
        : only_(options.only),
          document_(document),
          options_(options),
          report_(report),
          call_(call),
          messages_(messages),
          watchdog_(options.secondsPerPress, options.memoryLimit) {}

    SweepOutcome run();

private:
    using Cell = std::pair<std::string, int>;  // the box's row, the text

    void prepare();
    /// Lists the boxes and buttons of `window`, page by page, as tasks of `target`.
    void list(Target& target, QWidget* window);
    /// Performs one task in `window`: what went wrong with the control itself, or empty.
    /// With `fault`, a press at the top: the typing is checked before the button is pressed, and what
    /// went wrong goes there.
    json perform(Target& target, const Task& task, QWidget* window, std::string* fault = nullptr);
    /// Presses `control` as a person would; the line says what happened.
    json press(QWidget* control, const QString& value, bool typed);
    /// The checks after a press made at the top; a fault, or empty.
    std::string afterPress(json& line);
    /// A box that its page's options keep disabled is enabled by ticking or choosing one of them, which
    /// is put back when the sweep goes on to the next box.
    void enableBox(QWidget* box);
    /// Ticks the option or chooses the list's row of `page` that enables `box`.
    bool enableByOption(QWidget* box, QWidget* page);
    void restoreOptions();
    void lookForDialog();
    /// Closes what a faulty press left open and takes back its steps; false when the starting document
    /// cannot be had back.
    bool recover();
    void runInDialog(QDialog* dialog);
    bool named(const std::string& name) const {
        return std::find(only_.begin(), only_.end(), name) != only_.end();
    }
    Target* find(const QString& window) {
        for (Target& target : targets_)
            if (target.window == window) return &target;
        return nullptr;
    }
    void discover(QWidget* window, bool modal);
    std::string rowOf(const Target& target, QWidget* box) const {
        return target.window.toStdString() + "\t" + pageName(pageOf(box)) + "\t" +
               box->objectName().toStdString();
    }
    void mark(const std::string& row, int text, const char* outcome) {
        if (row.empty() || text < 0) return;
        std::string& cell = cells_[row][size_t(text)];
        if (cell != "收") cell = outcome;
    }
    /// The files in the folder, with when each was last written.
    std::map<std::filesystem::path, std::filesystem::file_time_type> files() const;

    int boxNumber_ = 0;
    int pdfsChecked_ = 0;
    QString enabledFor_;
    std::vector<std::pair<QPointer<QAbstractButton>, QPointer<QAbstractButton>>> changedOptions_;
    std::vector<std::pair<QPointer<QComboBox>, QString>> changedChoices_;
    std::pair<QPointer<QLineEdit>, QString> typedInto_;
    std::vector<std::string> only_;
    /// The run names windows that are no pages of the palette.
    bool findingWindows_ = false;
    HostDocument document_;
    const SweepOptions& options_;
    const PressReport& report_;
    const AddInCall& call_;
    const std::function<int()>& messages_;
    Watchdog watchdog_;
    json start_;
    int baseSteps_ = 0;
    double originX_ = 0, originY_ = 0;
    int startPage_ = 1;
    std::vector<HostShape> startSelection_;
    std::vector<HostDocument> startDocuments_;
    std::map<std::filesystem::path, std::filesystem::file_time_type> startFiles_;

    std::deque<Target> targets_;
    /// The route of what is being pressed now, for the dialogs that it opens.
    std::vector<Step> path_;
    /// The dialog being opened and gone through, while a route is replayed.
    Target* toward_ = nullptr;
    size_t routeAt_ = 0;
    bool progressed_ = false;
    std::set<QWidget*> handling_;
    std::vector<std::string> rows_;
    std::map<std::string, std::vector<std::string>> cells_;
    /// The cell of the last task in a dialog, which the press at the top answers for.
    std::string lastRow_;
    int lastText_ = -1;
    int pressed_ = 0;
};

std::map<std::filesystem::path, std::filesystem::file_time_type> Sweeper::files() const {
    std::map<std::filesystem::path, std::filesystem::file_time_type> found;
    std::error_code error;
    if (options_.folder.empty()) return found;
    for (auto it = std::filesystem::recursive_directory_iterator(options_.folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file(error)) found[it->path()] = it->last_write_time(error);
    return found;
}

void Sweeper::prepare() {
    if (HostApplication().ActiveDocument() != document_) document_.Activate();
    if (!options_.before.empty() && options_.runLine) {
        for (const std::string& line : options_.before) options_.runLine(line);
        QApplication::processEvents();
        baseSteps_ = document_.UndoCount();
    }
    if (document_.ActivePage().Index() != startPage_) document_.Pages().Item(startPage_).Activate();
    document_.ClearSelection();
    std::vector<HostShape> alive;
    for (const HostShape& shape : startSelection_)
        if (shape.Exists()) alive.push_back(shape);
    if (!alive.empty()) document_.SelectShapes(alive);
    if (CD_Form* palette = CD_Form::instance(); !palette || !palette->isVisible()) call_("CToolShow", {});
    makeAllPages();
    // The host's commands act only while its window is in front.
    if (QWidget* host = CD_Form::hostWindow()) host->activateWindow();
}

void Sweeper::list(Target& target, QWidget* window) {
    target.listed = true;
    std::vector<QWidget*> pages;
    std::map<QWidget*, std::vector<QWidget*>> boxes, buttons;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Not those of a dialog that the window owns; the palette may sit docked in the host's window.
        if (widget->window() != window && widget->window() != window->window()) continue;
        const bool box = isBox(widget), pushed = !box && isPushed(widget);
        if (!box && !pushed) continue;
        QWidget* page = pageOf(widget);
        if (std::find(pages.begin(), pages.end(), page) == pages.end()) pages.push_back(page);
        (box ? boxes : buttons)[page].push_back(widget);
    }
    for (QWidget* page : pages) {
        if (!only_.empty() && target.window == "CD_Form" && !named(pageName(page))) {
            // A run for named windows presses the other pages' buttons once, to find the way to them.
            if (findingWindows_)
                for (QWidget* button : buttons[page]) target.tasks.push_back({{}, -1, button->objectName()});
            continue;
        }
        for (QWidget* box : boxes[page]) {
            // A large page goes in parts, box by box in turn.
            if (target.window == "CD_Form" && boxNumber_++ % options_.parts != options_.part) continue;
            const std::string row = rowOf(target, box);
            if (!cells_.count(row)) {
                rows_.push_back(row);
                cells_[row].assign(kSweepTexts.size(), "·");
            }
            for (int text = 0; text < int(kSweepTexts.size()); ++text) {
                if (buttons[page].empty()) target.tasks.push_back({box->objectName(), text, {}});
                for (QWidget* button : buttons[page])
                    target.tasks.push_back({box->objectName(), text, button->objectName()});
            }
        }
        if (boxes[page].empty() && (target.window != "CD_Form" || options_.part == 0))
            for (QWidget* button : buttons[page]) target.tasks.push_back({{}, -1, button->objectName()});
    }
    report_({{"sweep", target.window.toStdString()}, {"tasks", target.tasks.size()}});
}

json Sweeper::press(QWidget* control, const QString& value, bool typed) {
    json line = {{"press", control->objectName().toStdString()}};
    if (control->window() != control) line["in"] = control->window()->objectName().toStdString();
    if (typed) line["value"] = value.toStdString();
    watchdog_.begin(line.dump());
    path_.push_back({control->window()->objectName(), control->objectName()});
    try {
        bringIntoView(control);
        if (typed)
            setAsUser(control, value);
        else
            clickAsUser(control);
    } catch (const ControlError& refused) {
        line["refused"] = refused.what();
    } catch (const std::exception& error) {
        line["escaped"] = error.what();
    }
    path_.pop_back();
    return line;
}

json Sweeper::perform(Target& target, const Task& task, QWidget* window, std::string* fault) {
    json line;
    int before = messages_();
    if (!task.box.isEmpty()) {
        QWidget* box = window->findChild<QWidget*>(task.box);
        if (!box) return {{"missing", task.box.toStdString()}};
        line = press(box, QString::fromStdString(kSweepTexts[size_t(task.text)]), true);
        lastRow_ = rowOf(target, box);
        lastText_ = task.text;
        ++pressed_;
        if (messages_() > before) mark(lastRow_, lastText_, "拒");
        // A box that its options keep disabled cannot be typed into, nor its page's buttons told.
        if (line.contains("refused")) {
            std::string& cell = cells_[lastRow_][size_t(lastText_)];
            if (cell == "·") cell = "×";
            return line;
        }
        // Typing is a press of its own: its handlers may change the document too.
        if (fault) {
            report_(line);
            *fault = afterPress(line);
            if (!fault->empty()) return line;
            line = json();
        }
        before = messages_();
    } else {
        lastRow_.clear();
        lastText_ = -1;
    }
    if (!task.button.isEmpty() && !line.contains("escaped")) {
        QWidget* button = window->findChild<QWidget*>(task.button);
        if (button) bringIntoView(button);
        if (button && button->isEnabled()) {
            json pushed = press(button, {}, false);
            ++pressed_;
            if (line.is_null()) {
                line = pushed;
            } else {
                line["then"] = pushed["press"];
                for (const char* key : {"refused", "escaped"})
                    if (pushed.contains(key)) line[key] = pushed[key];
            }
            if (messages_() > before) mark(lastRow_, lastText_, "拒");
        }
    }
    return line;
}

std::string Sweeper::afterPress(json& line) {
    QApplication::processEvents();
    if (line.contains("escaped")) return "处理程序抛出了异常：" + line["escaped"].get<std::string>();
    if (std::string open = leftOpen(); !open.empty()) return open;
    if (!alive(document_)) return "文档被关闭了";
    // Documents that the press made are closed unasked.
    const HostDocuments documents = HostApplication().Documents();
    for (int i = documents.Count(); i >= 1; --i) {
        HostDocument other = documents.Item(i);
        if (std::find(startDocuments_.begin(), startDocuments_.end(), other) == startDocuments_.end()) {
            other.Close();
            line["made"] = "文档";
        }
    }
    bool wrote = false;
    // New files, and files written over.
    for (const auto& [file, written] : files()) {
        if (const auto known = startFiles_.find(file); known != startFiles_.end() && known->second == written)
            continue;
        wrote = true;
        const bool pdf = QString::fromStdString(file.extension().string()).toLower() == ".pdf";
        const std::string wrong = pdf ? checkPdf(file) : "";
        pdfsChecked_ += pdf;
        std::error_code error;
        std::filesystem::remove(file, error);
        if (!wrong.empty()) return wrong;
    }
    // The plate preview marks the shapes it shows, outside the history, until it closes: it closes
    // before the document is compared (and opens again from its route when its own turn comes).
    call_("Form_Ul", {"True"});
    const int steps = document_.UndoCount() - baseSteps_;
    if (steps < 0) return "撤消了运行之前的步骤";
    if (steps > 0 || wrote || line.contains("made")) mark(lastRow_, lastText_, "收");
    if (steps > 1) return "一次按下留下了 " + std::to_string(steps) + " 步撤消";
    if (steps == 1)
        if (std::string beyond = beyondLimits(dumpDocument(document_)); !beyond.empty()) return beyond;
    if (steps == 1) document_.Undo();
    document_.SetDrawingOriginX(originX_);
    document_.SetDrawingOriginY(originY_);
    if (steps > 0) {
        const json end = dumpDocument(document_);
        if (!same(start_["pages"], end["pages"])) {
            report_({{"start", start_}, {"end", end}});
            return "撤消一步后文档与开始时不同";
        }
    }
    return {};
}

void Sweeper::enableBox(QWidget* box) {
    if (!box) return;
    enabledFor_ = box->objectName();
    // Its text is put back before the next box, which is then tried beside the page's own values.
    if (auto* edit = qobject_cast<QLineEdit*>(box)) typedInto_ = {edit, edit->text()};
    if (box->isEnabled()) return;
    QWidget* page = pageOf(box);
    if (enableByOption(box, page)) return;
    // Two steps away: a button that only fills the panel (opening a folder's list) enables the option
    // that enables the box. Not in a dialog, whose buttons close it.
    if (qobject_cast<QDialog*>(box->window())) return;
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (!isPushed(button) || !button->isEnabled() || button->window() != box->window()) continue;
        const int steps = document_.UndoCount(), shown = messages_();
        try {
            bringIntoView(button);
            clickAsUser(button);
        } catch (const std::exception&) {
            continue;
        }
        QApplication::processEvents();
        if (document_.UndoCount() != steps || messages_() != shown || !box->window()->isVisible()) {
            while (document_.UndoCount() > steps) document_.Undo();
            continue;
        }
        if (box->isEnabled() || enableByOption(box, page)) return;
    }
}

bool Sweeper::enableByOption(QWidget* box, QWidget* page) {
    // Does `choose` to `control` as a person would and takes back what it did to the document (a choice
    // that does something to the document is no switch for a box): whether the box came on, or nothing
    // when the control refused.
    const auto enablesBox = [&](QWidget* control, const auto& choose) -> std::optional<bool> {
        const int steps = document_.UndoCount();
        try {
            bringIntoView(control);
            choose();
        } catch (const std::exception&) {
            return std::nullopt;
        }
        QApplication::processEvents();
        while (document_.UndoCount() > steps) document_.Undo();
        return box->isEnabled();
    };
    for (QAbstractButton* option : page->findChildren<QAbstractButton*>()) {
        if (!option->isCheckable() || !option->isEnabled() || option->objectName().isEmpty()) continue;
        // For an option of a group, the one to choose again afterwards.
        QAbstractButton* before = option;
        if (option->autoExclusive()) {
            if (option->isChecked()) continue;
            before = nullptr;
            for (QAbstractButton* sibling : option->parentWidget()->findChildren<QAbstractButton*>())
                if (sibling->autoExclusive() && sibling->isChecked()) before = sibling;
            if (!before) continue;
        }
        const std::optional<bool> enabled = enablesBox(option, [&] { clickAsUser(option); });
        if (!enabled) continue;
        if (*enabled) {
            changedOptions_.push_back({option, before});
            return true;
        }
        try {
            clickAsUser(before);
        } catch (const std::exception&) {
        }
    }
    // A list's row (a page range of 自定页), chosen as a person would, and its own row chosen again after.
    for (QComboBox* combo : page->findChildren<QComboBox*>()) {
        if (combo == box || combo->isEditable() || !combo->isEnabled() || combo->objectName().isEmpty())
            continue;
        const QString was = combo->currentText();
        for (int row = 0; row < combo->count(); ++row) {
            if (row == combo->currentIndex()) continue;
            if (enablesBox(combo, [&] { setAsUser(combo, combo->itemText(row)); }).value_or(false)) {
                changedChoices_.push_back({combo, was});
                return true;
            }
        }
        try {
            if (combo->currentText() != was && !was.isEmpty()) setAsUser(combo, was);
        } catch (const std::exception&) {
        }
    }
    return false;
}

void Sweeper::restoreOptions() {
    if (QLineEdit* edit = typedInto_.first; edit && edit->isEnabled() && edit->text() != typedInto_.second) {
        try {
            bringIntoView(edit);
            setAsUser(edit, typedInto_.second);
        } catch (const std::exception&) {
        }
    }
    typedInto_ = {};
    for (auto it = changedOptions_.rbegin(); it != changedOptions_.rend(); ++it) {
        QAbstractButton* back = it->second ? it->second.data() : nullptr;
        if (!back) continue;
        try {
            bringIntoView(back);
            clickAsUser(back);
        } catch (const std::exception&) {
        }
    }
    changedOptions_.clear();
    for (auto it = changedChoices_.rbegin(); it != changedChoices_.rend(); ++it) {
        if (!it->first) continue;
        try {
            bringIntoView(it->first);
            setAsUser(it->first, it->second);
        } catch (const std::exception&) {
        }
    }
    changedChoices_.clear();
    enabledFor_.clear();
    QApplication::processEvents();
}

bool Sweeper::recover() {
    HostApplication host;
    for (int guard = 0; guard < 100 && host.Utility().InBatch(); ++guard) host.Utility().BatchEnd();
    for (int guard = 0; guard < 100 && document_.InCommandGroup(); ++guard) document_.EndCommandGroup();
    if (!alive(document_) || !leftOpen().empty()) return false;
    while (document_.UndoCount() > baseSteps_) document_.Undo();
    document_.SetDrawingOriginX(originX_);
    document_.SetDrawingOriginY(originY_);
    return document_.UndoCount() == baseSteps_ && same(start_["pages"], dumpDocument(document_)["pages"]);
}

void Sweeper::discover(QWidget* window, bool modal) {
    if (window->objectName().isEmpty() || find(window->objectName())) return;
    targets_.push_back({window->objectName(), path_, modal});
    report_({{"found", window->objectName().toStdString()}, {"modal", modal}});
}

void Sweeper::lookForDialog() {
    QPointer<QWidget> modal = QApplication::activeModalWidget();
    if (!modal || handling_.count(modal.data())) return;
    auto* dialog = qobject_cast<QDialog*>(modal.data());
    if (!dialog) return;
    handling_.insert(dialog);
    runInDialog(dialog);
    if (modal && modal->isVisible()) dialog->reject();
    handling_.erase(dialog);
}

void Sweeper::runInDialog(QDialog* dialog) {
    const QString name = dialog->objectName();
    if (toward_) {
        // On the way: the next step of the route is in this dialog.
        for (size_t k = routeAt_; k < toward_->route.size(); ++k) {
            if (toward_->route[k].window != name) continue;
            routeAt_ = k + 1;
            if (QWidget* control = dialog->findChild<QWidget*>(toward_->route[k].control)) {
                json line = press(control, {}, false);
                report_(line);
            }
            return;
        }
        if (name == toward_->window) {
            if (!toward_->listed) list(*toward_, dialog);
            QPointer<QDialog> open = dialog;
            while (open && open->isVisible() && toward_->next < toward_->tasks.size()) {
                const Task task = toward_->tasks[toward_->next++];
                progressed_ = true;
                if (task.box != enabledFor_) {
                    restoreOptions();
                    if (!task.box.isEmpty()) enableBox(dialog->findChild<QWidget*>(task.box));
                }
                json line = perform(*toward_, task, dialog);
                report_(line);
                if (line.contains("escaped")) return;
            }
            // The dialog's options go with it; the next opening starts from its own.
            changedOptions_.clear();
            changedChoices_.clear();
            typedInto_ = {};
            enabledFor_.clear();
            return;
        }
    }
    discover(dialog, true);
}

SweepOutcome Sweeper::run() {
    if (!options_.before.empty() && options_.runLine)
        for (const std::string& line : options_.before) options_.runLine(line);
    start_ = dumpDocument(document_);
    baseSteps_ = document_.UndoCount();
    originX_ = document_.DrawingOriginX();
    originY_ = document_.DrawingOriginY();
    startPage_ = document_.ActivePage().Index();
    for (const HostShape& shape : document_.SelectionRange().Items()) startSelection_.push_back(shape);
    const HostDocuments documents = HostApplication().Documents();
    for (int i = 1; i <= documents.Count(); ++i) startDocuments_.push_back(documents.Item(i));
    startFiles_ = files();

    QTimer dialogs;
    QObject::connect(&dialogs, &QTimer::timeout, [this] { lookForDialog(); });
    dialogs.start(5);

    call_("CToolShow", {});
    makeAllPages();
    const std::vector<std::string> pages = sweptPages();
    for (const std::string& name : only_)
        if (std::find(pages.begin(), pages.end(), name) == pages.end()) findingWindows_ = true;
    targets_.push_back({"CD_Form", {}, false});
    // The host's own commands that open the add-in's windows beside the palette.
    if (only_.empty() || named(kToolbar) || findingWindows_)
        for (const char* member : {"eSepShow", "PchShow"}) targets_.push_back({"", {{"", member}}, false});
    SweepOutcome outcome;
    const auto fail = [&](std::string fault) {
        outcome.fault = std::move(fault);
        outcome.pressed = pressed_;
        return outcome;
    };
    // A fault is counted and the sweep goes on from the starting document, so that one run shows them
    // all; only when that document cannot be had back does it stop.
    std::vector<std::string> faults;
    const auto noteFault = [&](const std::string& fault) {
        faults.push_back(fault);
        report_({{"fault", fault}, {"pressed", pressed_}});
        return recover();
    };
    for (size_t t = 0; t < targets_.size(); ++t) {
        // Member calls open a window whose name the sweep learns as it opens.
        if (targets_[t].window.isEmpty()) {
            prepare();
            path_ = targets_[t].route;
            watchdog_.begin("call " + targets_[t].route.front().control.toStdString());
            json line = {{"call", targets_[t].route.front().control.toStdString()}};
            try {
                call_(targets_[t].route.front().control.toStdString(), {});
            } catch (const std::exception& error) {
                line["escaped"] = error.what();
            }
            for (QWidget* window : addInWindows())
                if (!find(window->objectName())) {
                    discover(window, false);
                    window->close();
                }
            path_.clear();
            report_(line);
            if (std::string fault = afterPress(line); !fault.empty() && !noteFault(fault)) return fail(fault);
            continue;
        }
        Target* target = &targets_[t];
        // What a page opens is gone through in a run of its own, named after its window.
        if (t > 0 && !only_.empty() && !named(target->window.toStdString())) continue;
        // A window that closes is opened again by its route, as long as each opening gets something done.
        size_t openedAt = size_t(-1);
        for (;;) {
            if (target->listed && target->next >= target->tasks.size()) break;
            prepare();
            if (target->modal) {
                // The route's first step is at the top; the dialog timer takes the rest.
                toward_ = target;
                routeAt_ = 1;
                progressed_ = false;
                const Step& first = target->route.front();
                json line;
                if (first.window.isEmpty()) {
                    watchdog_.begin("call " + first.control.toStdString());
                    line = {{"call", first.control.toStdString()}};
                    try {
                        call_(first.control.toStdString(), {});
                    } catch (const std::exception& error) {
                        line["escaped"] = error.what();
                    }
                } else {
                    QWidget* control = nullptr;
                    try {
                        control = findControl(first.window + "." + first.control);
                    } catch (const ControlError&) {
                    }
                    if (!control || !control->isEnabled()) break;
                    line = press(control, {}, false);
                }
                toward_ = nullptr;
                report_(line);
                if (std::string fault = afterPress(line); !fault.empty() && !noteFault(fault))
                    return fail(fault);
                if (!progressed_) break;  // It did not open again: what it needs is gone.
                continue;
            }
            // The palette, or a window beside it: its route opens it, and it stays open.
            QWidget* window = nullptr;
            for (QWidget* shown : addInWindows())
                if (shown->objectName() == target->window) window = shown;
            if (!target->modal && target->next == openedAt) break;
            openedAt = target->next;
            if (!window && !target->route.empty()) {
                for (const Step& step : target->route) {
                    json line;
                    if (step.window.isEmpty()) {
                        call_(step.control.toStdString(), {});
                        line = {{"call", step.control.toStdString()}};
                    } else if (QWidget* control = findControl(step.window + "." + step.control)) {
                        line = press(control, {}, false);
                    }
                    report_(line);
                    if (std::string fault = afterPress(line); !fault.empty() && !noteFault(fault))
                        return fail(fault);
                }
                for (QWidget* shown : addInWindows())
                    if (shown->objectName() == target->window) window = shown;
            }
            if (!window) break;
            if (!target->listed) list(*target, window);
            while (target->next < target->tasks.size() && window->isVisible()) {
                const Task task = target->tasks[target->next++];
                if (task.box != enabledFor_) {
                    restoreOptions();
                    if (!task.box.isEmpty()) enableBox(window->findChild<QWidget*>(task.box));
                }
                std::string typingFault;
                json line = perform(*target, task, window, &typingFault);
                if (!typingFault.empty() && !noteFault(typingFault)) return fail(typingFault);
                if (line.is_null()) continue;
                // What the press opened beside the palette is gone through later, from its own route.
                for (QWidget* shown : addInWindows())
                    if (shown != window && !find(shown->objectName())) {
                        path_ = {{target->window, task.button}};
                        discover(shown, false);
                        path_.clear();
                    }
                report_(line);
                if (std::string fault = afterPress(line); !fault.empty() && !noteFault(fault))
                    return fail(fault);
                if (!CD_Form::instance() || !CD_Form::instance()->isVisible()) call_("CToolShow", {});
                makeAllPages();
                prepare();
                target = &targets_[t];
            }
            for (QWidget* shown : addInWindows())
                if (shown != CD_Form::instance() && shown->isVisible() && shown != window) shown->close();
            target = &targets_[t];
        }
    }
    dialogs.stop();
    if (!faults.empty()) {
        outcome.fault = std::to_string(faults.size()) + " 个错误，第一个：" + faults.front();
    }
    for (const std::string& row : rows_) {
        std::vector<std::string> line;
        for (const QString& part : QString::fromStdString(row).split('\t'))
            line.push_back(part.toStdString());
        const auto& cells = cells_[row];
        line.insert(line.end(), cells.begin(), cells.end());
        outcome.table.push_back(line);
    }
    outcome.pressed = pressed_;
    outcome.pdfs = pdfsChecked_;
    return outcome;
}

}  // namespace

const std::vector<std::string>& sweepTexts() { return kSweepTexts; }

std::vector<std::string> sweptPages() {
    std::vector<std::string> names;
    CD_Form* palette = CD_Form::instance();
    if (!palette) return names;
    palette->buildAllPages();
    for (QWidget* widget : palette->findChildren<QWidget*>()) {
        if (widget->window() != palette->window() || !(isBox(widget) || isPushed(widget))) continue;
        const std::string name = pageName(pageOf(widget));
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    names.push_back(kToolbar);
    return names;
}

SweepOutcome sweepControls(HostDocument document, const SweepOptions& options, const PressReport& report,
                           const AddInCall& call, const std::function<int()>& messages) {
    Sweeper sweeper(document, options, report, call, messages);
    return sweeper.run();
}

}  // namespace ovelin
