#pragma once

#include <QApplication>
#include <QMainWindow>
#include <exception>
#include <memory>
#include <optional>

#include "app/canvas.h"
#include "host/host.h"

class QLabel;
class QProgressBar;
class QListView;
class QTabWidget;
class QToolButton;

namespace ovelin {

class AutomationObject;

/// Makes Qt's own dialogs (files, colours, standard buttons) speak Chinese, when its translations are
/// installed. Call once the application exists.
void installChineseTranslations();

/// What follows a command that failed, whatever it threw: every open document's open command groups are
/// rolled back, so that each is as it was before the command, and a message says in Chinese what happened
/// ("内存不足" or the reason).
void recoverFromFailure(const std::exception& error);

/// The application, which no command's exception ends: one that reaches the event loop (from a toolbar,
/// menu or palette command, or the canvas) is caught there and recovered from.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

class PageListModel;

/// A document in its tab: the canvas over a row of its pages.
class DocumentView : public QWidget {
    Q_OBJECT

public:
    explicit DocumentView(HostDocument document, QWidget* parent = nullptr);
    HostDocument document() const { return canvas_->document(); }
    Canvas* canvas() const { return canvas_; }
    /// Brings the page row in line with the document's pages.
    void sync();

signals:
    void pageChosen();

private:
    Canvas* canvas_;
    PageListModel* model_;
    QListView* pages_;
    bool syncing_ = false;
};

/// The host's window: documents in tabs, the commands a tool needs of a host, and the add-in's toolbar.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    /// Opens a file as a new document, tells the add-in, and shows it. Throws HostError.
    HostDocument openFile(const std::string& path);
    /// A new document of that size in millimetres.
    HostDocument newDocument(double width, double height, int pages);
    /// Closes the document, asking first about unsaved work unless `ask` is false. False when the
    /// person cancelled.
    bool closeDocument(HostDocument document, bool ask = true);

    /// Brings the tabs, pages, titles and canvases in line with the host's state.
    void sync();

    /// The add-in's entry object, made on first use; null when the add-in is not there.
    AutomationObject* addIn();
    /// Calls the add-in's member by name; what it throws is shown to the person.
    void callAddIn(const std::string& member, const std::vector<std::string>& arguments = {});

    DocumentView* activeView() const;
    Canvas* activeCanvas() const;

    /// The window and every window of ours that is open over it, as they would show on a screen.
    QImage screenshot();

    /// Shows the progress of a long command in the status bar, with a cancel button when allowed.
    void showProgress(bool active, const QString& text, int percent, bool canCancel);
    bool cancelRequested() const { return cancelRequested_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildStatusBar();
    /// The status bar's zoom, the active document's.
    void showZoom();
    QAction* command(QMenu* menu, const QString& text, const QKeySequence& keys, std::function<void()> run);
    /// Runs an edit of the active document; a HostError is shown, and the view brought up to date.
    /// With a `step` name, the change is one undo step of that name.
    void edit(const std::function<void(HostDocument&)>& change, const std::string& step = "");
    DocumentView* viewOf(const HostDocument& document) const;
    void updateActions();
    bool askToSave(HostDocument& document);
    bool saveDocument(HostDocument& document, bool choosePath);
    /// Asks for a file name beside the document and publishes it there as PDF with its own settings.
    void publishDocument(HostDocument& document);
    void openChosen();
    void setViewMode(DisplayMode mode);
    void setTool(CanvasTool tool);
    /// Called by the host state after each of its changes, also in the middle of a long command.
    void hostChanged();
    /// Does what tools asked of the views: fit the page, zoom to or show the selection, a zoom.
    void followViewRequests(DocumentView* view);

    QTabWidget* tabs_;
    QLabel* message_;
    QLabel* position_;
    QLabel* zoomLabel_ = nullptr;
    QProgressBar* progress_;
    QToolButton* cancel_;
    bool cancelRequested_ = false;
    std::vector<QAction*> needDocument_;
    std::map<CanvasTool, QAction*> tools_;
    std::map<DisplayMode, QAction*> modes_;
    QAction* guides_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    std::unique_ptr<AutomationObject> addIn_;
    bool addInMissing_ = false;
    bool quitting_ = false;
    std::uint64_t seenChanges_ = ~std::uint64_t(0);
    size_t observer_ = 0;
    double lastProgressPaint_ = -1e9;
    bool inProgress_ = false;
    bool paintingProgress_ = false;
};

}  // namespace ovelin
