/*
 * Keeps a tabbed window in step with a host whose documents can change without the window's doing.
 * Menu commands run through edit(), which groups a named step, reports failures and ends in
 * sync(); a timer calls sync() too when the host's change counter has moved. sync() matches tabs
 * to open documents, then has the active view and the actions follow. While a long command runs,
 * hostChanged() shows its progress from inside the command, and paintingProgress_ keeps sync()
 * away from the documents until then.
 */
#include "app/main_window.h"

#include <filesystem>

#include <QAbstractListModel>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QListView>
#include <QLocale>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtEvents>

#include "addin/entry/factory.h"
#include "addin/palette/wheel_guard.h"
#include "app/host_model.h"
#include "app/toolbar.h"
#include "drawing/api/state.h"
#include "platform/clock.h"
#include "platform/controls/first_place.h"
#include "platform/failure.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

constexpr const char* kAddInProgId = "Pravex7.DurOror";
const QString kTitle = "印前Ovelin";

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A page without a name goes by its number, so an unnamed third page reads "页 3".
QString pageCaption(const HostPage& page) {
    const std::string name = page.Name();
    return name.empty() ? QString("页 %1").arg(page.Index()) : qs(name);
}

}  // namespace

// Takes back every command group still open, in all documents, before it tells the person. An edit
// that broke off halfway thus leaves neither half its changes nor a group that would swallow the
// next steps.
void recoverFromFailure(const std::exception& error) {
    try {
        const HostDocuments documents = HostApplication().Documents();
        for (int i = 1; i <= documents.Count(); ++i) {
            HostDocument document = documents.Item(i);
            // Groups can be nested, so one rollback may not be enough. The bound of 1000 keeps a
            // rollback that fails to close its group from hanging the program.
            for (int guard = 0; guard < 1000 && document.InCommandGroup(); ++guard)
                document.RollbackCommandGroup();
        }
    } catch (const std::exception&) {
        // What can be taken back was; the message still goes out.
    }
    showMessage(failureMessage(error), "出错啦", MessageIcon::Warning);
}

// Qt does not carry exceptions through its event loop, so what a slot or an event handler throws
// is caught here, at the one place every event passes. The event then counts as not handled and
// the program goes on.
bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        recoverFromFailure(error);
    }
    return false;
}

void installChineseTranslations() {
    // Comes before the load below, because QLocale() stands for the default locale and decides
    // which qtbase file is looked for.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

/// The pages of a document for the row under its canvas. Captions are read when the view paints or
/// measures them, so a change costs the row no more than a look at the page count and the revision of
/// the pages: editing shapes leaves it alone.
class PageListModel : public QAbstractListModel {
public:
    PageListModel(HostDocument document, QObject* parent)
        : QAbstractListModel(parent), document_(std::move(document)) {}

    // A list has rows only under the invisible root, so any valid parent has none.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count_; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
        try {
            // Rows count from 0 and host pages from 1: row 4 is page 5.
            return pageCaption(document_.Pages().Item(index.row() + 1));
        } catch (const HostError&) {
            // The view can ask for a caption after the document closed or the page went; the row
            // is then blank instead of the painting failing.
            return {};
        }
    }

    /// Follows the document: nothing to do while it has not changed.
    void follow() {
        const int count = document_.Pages().Count();
        const std::uint64_t revision = modelOf(document_).pagesRevision();
        if (count == count_ && revision == revision_) return;
        // Names may have changed anywhere, and with them the widths of the entries.
        beginResetModel();
        // The count changes between begin and end of the reset, as views expect of a model. A
        // reset also makes the list forget its current row, which DocumentView::sync() sets again.
        count_ = count;
        revision_ = revision;
        endResetModel();
    }

private:
    HostDocument document_;
    int count_ = 0;
    // The largest value rather than 0, so that the first follow() does not take a document at
    // revision 0 for one it has already seen.
    std::uint64_t revision_ = ~std::uint64_t{0};
};

// One tab: the canvas above and the row of pages below. Choosing a page in the row activates it in
// the host, and sync() goes the other way, from the host's active page to the row; syncing_ stops
// the second from setting off the first.
DocumentView::DocumentView(HostDocument document, QWidget* parent)
    : QWidget(parent),
      canvas_(new Canvas(document)),
      model_(new PageListModel(document, this)),
      pages_(new QListView) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    canvas_->setObjectName("Canvas");
    layout->addWidget(canvas_, 1);
    // One row, scrolled sideways; entries are measured in batches, and only those in view are painted.
    pages_->setObjectName("pages");
    pages_->setViewMode(QListView::ListMode);
    pages_->setFlow(QListView::LeftToRight);
    pages_->setWrapping(false);
    pages_->setLayoutMode(QListView::Batched);
    pages_->setBatchSize(200);
    pages_->setSpacing(2);
    pages_->setSelectionMode(QAbstractItemView::SingleSelection);
    pages_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pages_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pages_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pages_->setModel(model_);
    const int row = pages_->fontMetrics().height() + 10;
    // Room for the scroll bar is set aside from the start, so the row keeps its height when the
    // bar appears.
    pages_->setFixedHeight(row + pages_->horizontalScrollBar()->sizeHint().height());
    layout->addWidget(pages_);
    // Connected after setModel(), which gives the list a new selection model; a connection to the
    // earlier one would hear nothing.
    connect(pages_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (syncing_ || !current.isValid()) return;
                try {
                    HostDocument shown = canvas_->document();
                    // A page that is already active is not activated again.
                    if (shown.ActivePage().Index() != current.row() + 1)
                        shown.Pages().Item(current.row() + 1).Activate();
                } catch (const HostError& error) {
                    showMessage(error.what(), "出错啦", MessageIcon::Warning);
                }
                canvas_->refresh();
                emit pageChosen();
            });
    sync();
}

// Called from the window's sync(), so it has to be cheap when nothing changed: the model compares
// two numbers, and the list moves only if the active page is another.
void DocumentView::sync() {
    const HostDocument document = canvas_->document();
    if (!document.ActivePage().Exists()) return;
    syncing_ = true;
    model_->follow();
    const QModelIndex active = model_->index(document.ActivePage().Index() - 1);
    // Scrolling only on a change leaves the row where the person scrolled it; otherwise every sync
    // would pull it back to the active page.
    if (pages_->currentIndex() != active) {
        pages_->setCurrentIndex(active);
        pages_->scrollTo(active);
    }
    syncing_ = false;
    canvas_->refresh();
}

// The order matters: updateActions() uses the undo, tool, mode and guide actions, so the menus and
// the status bar are built before the closing sync() adds the first tabs and sets off the tab
// signal.
MainWindow::MainWindow() : tabs_(new QTabWidget) {
    setObjectName("MainWindow");
    setWindowTitle(kTitle);
    tabs_->setDocumentMode(true);
    tabs_->tabBar()->setObjectName("documentTabs");
    tabs_->setTabsClosable(true);
    tabs_->setMovable(false);
    setCentralWidget(tabs_);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int) {
        if (DocumentView* view = activeView()) {
            try {
                // When sync() itself turned to the host's active document, the two agree already
                // and there is nothing to activate.
                if (!(HostApplication().ActiveDocument() == view->document())) view->document().Activate();
            } catch (const HostError&) {
            }
        }
        showZoom();
        updateActions();
    });
    connect(tabs_, &QTabWidget::tabCloseRequested, this, [this](int index) {
        // Qt only reports the click on a tab's cross. The tab goes when sync() finds the document
        // closed, and stays if the person cancels.
        if (auto* view = qobject_cast<DocumentView*>(tabs_->widget(index))) closeDocument(view->document());
    });
    placeNewWindowsOver(*this);  // tool windows and dialogs come up over the page, not the menus
    guardWheels();  // the wheel scrolls the add-in's pages and dialogs, and changes no setting in passing
    buildMenus();
    addToolBar(Qt::TopToolBarArea, makeAddInToolBar(this));
    buildStatusBar();
    resize(1200, 820);
    // Tools change the host's state behind the window's back: it tells us, and we look now and then.
    auto& state = *drawing::api::ApplicationState::instance();
    // The place in the list is kept so that the destructor can find this observer again.
    observer_ = state.observers.size();
    state.observers.push_back([this] { hostChanged(); });
    auto* watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, [this] {
        // While a command shows its progress sync() returns early and leaves seenChanges_ as it
        // was, so the first tick after the command catches up with everything it changed.
        if (drawing::api::ApplicationState::instance()->changes != seenChanges_) sync();
    });
    watch->start(100);
    sync();
}

MainWindow::~MainWindow() {
    auto& state = *drawing::api::ApplicationState::instance();
    // Replaced by an empty function instead of erased: the window keeps its observer by index, and
    // erasing one would shift those behind it. The old function held a pointer to this window.
    if (observer_ < state.observers.size()) state.observers[observer_] = [] {};
    state.windowHandle = 0;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    drawing::api::ApplicationState::instance()->windowHandle = std::uintptr_t(winId());
}

// Runs inside whatever call changed the host, perhaps in the middle of a command, so it does not
// look at the documents. It deals with progress alone and leaves the rest to the timer.
void MainWindow::hostChanged() {
    const drawing::api::Progress& progress = drawing::api::ApplicationState::instance()->progress;
    if (!progress.shown && !inProgress_) return;
    // A long command is running and the event loop is not: show its progress now, and let a click on
    // the cancel button through, but nothing else, at most ten times a second.
    const double now = elapsedMs();
    // The first report and the last one pass whatever the time, so the bar appears at once and
    // does not stay behind. Reports at 0, 40 and 120 ms paint at 0 and 120.
    if (progress.shown && inProgress_ && now - lastProgressPaint_ < 100) return;
    lastProgressPaint_ = now;
    inProgress_ = progress.shown;
    showProgress(progress.shown, QString::fromStdString(progress.text), progress.percent, progress.canAbort);
    // repaint() draws right away; update() would wait for an event loop that is not running.
    statusBar()->repaint();
    if (!progress.shown) return;
    qApp->installEventFilter(this);
    // The previous value is put back rather than false, because an event handled in here may
    // report progress again, and the outer call is still painting when the inner one returns.
    const bool wasPainting = paintingProgress_;
    paintingProgress_ = true;
    QApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    paintingProgress_ = wasPainting;
    qApp->removeEventFilter(this);
    if (cancelRequested_) drawing::api::ApplicationState::instance()->progress.aborted = true;
}

// Installed on the application just for the time hostChanged() lets events through. True stops an
// event before its receiver sees it; kinds not listed, such as paint and timer events, go on as
// usual.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // While a command runs, only the cancel button takes input.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride: return watched != cancel_;
    default: return false;
    }
}

// Carries out what was asked of the document's view through the host: first the zoom, then a
// single request, so a request to fit the page has the last word over a zoom set with it.
void MainWindow::followViewRequests(DocumentView* view) {
    const auto state = drawing::api::ApplicationState::instance();
    for (const auto& document : state->documents) {
        if (!(drawing::api::Access::document(document) == view->document())) continue;
        drawing::api::ViewState& wanted = document->view;
        Canvas* canvas = view->canvas();
        // A zoom of 0 or less means none was asked for. The small tolerance keeps rounding from
        // setting the same zoom again at every sync.
        if (wanted.zoom > 0 && std::abs(wanted.zoom - canvas->zoom()) > 1e-9) canvas->setZoom(wanted.zoom);
        // Taken out and cleared before it runs, so each request is carried out once and not again
        // at the next sync.
        const auto request = std::exchange(wanted.request, drawing::api::ViewState::Request::None);
        switch (request) {
        case drawing::api::ViewState::Request::None: break;
        case drawing::api::ViewState::Request::FitPage: canvas->fitPage(); break;
        case drawing::api::ViewState::Request::ZoomSelection: canvas->zoomToSelection(); break;
        case drawing::api::ViewState::Request::ShowSelection: canvas->showSelection(); break;
        }
    }
}

// The menu owns the action, and the connection ends with the window, so `run` may capture this. An
// empty key sequence leaves the command without a shortcut.
QAction* MainWindow::command(QMenu* menu, const QString& text, const QKeySequence& keys,
                             std::function<void()> run) {
    QAction* action = menu->addAction(text);
    if (!keys.isEmpty()) action->setShortcut(keys);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu("文件(&F)");
    // An upright A4 sheet with one page.
    command(file, "新建(&N)", QKeySequence::New, [this] { newDocument(210, 297, 1); });
    command(file, "打开(&O)...", QKeySequence::Open, [this] { openChosen(); });
    // Marks a command that makes sense only with a document open; updateActions() switches the
    // whole list on and off. Undo and redo are not in it, as they also depend on whether there is
    // a step.
    const auto onDocument = [this](QAction* action) {
        needDocument_.push_back(action);
        return action;
    };
    onDocument(command(file, "保存(&S)", QKeySequence::Save, [this] {
        if (DocumentView* view = activeView()) {
            HostDocument document = view->document();
            saveDocument(document, false);
        }
    }));
    onDocument(command(file, "另存为(&A)...", QKeySequence("Ctrl+Shift+S"), [this] {
        if (DocumentView* view = activeView()) {
            HostDocument document = view->document();
            saveDocument(document, true);
        }
    }));
    onDocument(command(file, "发布为 PDF(&P)...", QKeySequence("Ctrl+Shift+P"), [this] {
        if (DocumentView* view = activeView()) {
            HostDocument document = view->document();
            publishDocument(document);
        }
    }));
    onDocument(command(file, "关闭(&C)", QKeySequence::Close, [this] {
        if (DocumentView* view = activeView()) closeDocument(view->document());
    }));
    file->addSeparator();
    command(file, "退出(&X)", QKeySequence::Quit, [this] { close(); });

    QMenu* editMenu = menuBar()->addMenu("编辑(&E)");
    // Their captions name the step they take back or make again (updateActions).
    undo_ = command(editMenu, "撤消(&U)", QKeySequence::Undo,
                    [this] { edit([](HostDocument& d) { d.Undo(); }); });
    redo_ = command(editMenu, "重做(&R)", QKeySequence("Ctrl+Y"),
                    [this] { edit([](HostDocument& d) { d.Redo(); }); });
    editMenu->addSeparator();
    // Copying passes no step name, so it opens no command group, unlike pasting and deleting
    // below.
    onDocument(command(editMenu, "复制(&C)", QKeySequence::Copy,
                       [this] { edit([](HostDocument& d) { d.SelectionRange().Copy(); }); }));
    onDocument(command(editMenu, "粘贴(&P)", QKeySequence::Paste,
                       [this] { edit([](HostDocument& d) { d.ActiveLayer().Paste(); }, "粘贴"); }));
    onDocument(command(editMenu, "删除(&D)", QKeySequence::Delete,
                       [this] { edit([](HostDocument& d) { d.SelectionRange().Delete(); }, "删除"); }));
    onDocument(command(editMenu, "全选(&A)", QKeySequence::SelectAll,
                       [this] { edit([](HostDocument& d) { d.ActivePage().SelectAll(); }); }));
    editMenu->addSeparator();
    onDocument(command(editMenu, "群组(&G)", QKeySequence("Ctrl+G"), [this] {
        edit(
            [](HostDocument& d) {
                // With nothing selected there is no shape to group, and the empty group leaves no
                // step.
                if (d.SelectionRange().Count() > 0) d.SelectionShape().Group();
            },
            "群组");
    }));
    onDocument(command(editMenu, "取消群组(&N)", QKeySequence("Ctrl+U"), [this] {
        edit(
            [](HostDocument& d) {
                if (d.SelectionRange().Count() > 0) d.SelectionShape().Ungroup();
            },
            "取消群组");
    }));
    editMenu->addSeparator();
    onDocument(command(editMenu, "编辑图框内容(&E)", QKeySequence(), [this] {
        edit([](HostDocument& d) {
            const HostShape shape = d.SelectionRange().FirstShape();
            // Both checks are needed: the selection may be empty, or its first shape may be no
            // frame. The early return leaves only this change; edit() still syncs.
            if (shape.IsNull() || shape.PowerClip().IsNull()) {
                showMessage("请选择一个图框。");
                return;
            }
            d.ClearSelection();
            shape.PowerClip().EnterEditMode();
        });
    }));
    onDocument(command(editMenu, "结束编辑图框(&F)", QKeySequence(), [this] {
        edit([](HostDocument& d) {
            if (HostPowerClip clip = d.ActivePowerClip(); !clip.IsNull()) clip.FinishEditing();
        });
    }));
    onDocument(command(editMenu, "提取内容(&X)", QKeySequence(), [this] {
        edit(
            [](HostDocument& d) {
                HostShapeRange taken;
                // The contents of all selected frames are gathered first and selected afterwards,
                // so the loop does not alter the selection it is walking through. Shapes that are
                // no frames add nothing.
                for (const HostShape& shape : d.SelectionRange().Items())
                    if (!shape.PowerClip().IsNull()) taken.AddRange(shape.PowerClip().ExtractShapes());
                d.ClearSelection();
                d.SelectShapes(taken);
            },
            "提取内容");
    }));

    QMenu* toolMenu = menuBar()->addMenu("工具(&T)");
    auto* toolGroup = new QActionGroup(this);
    const std::pair<CanvasTool, const char*> toolRows[] = {
        {CanvasTool::Select, "选择(&S)"},    {CanvasTool::Nodes, "节点(&N)"},
        {CanvasTool::Rectangle, "矩形(&R)"}, {CanvasTool::Line, "直线(&L)"},
        {CanvasTool::Text, "文本(&T)"},
    };
    // Matched to toolRows by position: F10 belongs to the nodes tool because both come second. A
    // tool added above needs its key at the same place here, or the loop reads past the end.
    const char* toolKeys[] = {"F1", "F10", "F6", "F5", "F8"};
    int row = 0;
    for (const auto& [tool, caption] : toolRows) {
        QAction* action =
            command(toolMenu, caption, QKeySequence(toolKeys[row++]), [this, tool] { setTool(tool); });
        action->setCheckable(true);
        toolGroup->addAction(action);
        tools_[tool] = onDocument(action);
    }
    tools_[CanvasTool::Select]->setChecked(true);

    QMenu* viewMenu = menuBar()->addMenu("视图(&V)");
    auto* modeGroup = new QActionGroup(this);
    // The enhanced modes have no entry of their own; shownMode() folds them into the normal and
    // overprint entries.
    const std::pair<DisplayMode, const char*> modeRows[] = {{DisplayMode::Wireframe, "线框(&W)"},
                                                            {DisplayMode::Normal, "普通(&N)"},
                                                            {DisplayMode::Overprint, "叠印预览(&O)"}};
    for (const auto& [mode, caption] : modeRows) {
        QAction* action = command(viewMenu, caption, QKeySequence(), [this, mode] { setViewMode(mode); });
        action->setCheckable(true);
        modeGroup->addAction(action);
        modes_[mode] = onDocument(action);
    }
    modes_[DisplayMode::Normal]->setChecked(true);
    viewMenu->addSeparator();
    guides_ = onDocument(command(viewMenu, "辅助线(&G)", QKeySequence(), [this] {
        // Qt flips the check mark before it emits triggered, so isChecked() is already the new
        // state.
        if (Canvas* canvas = activeCanvas()) canvas->setShowGuides(guides_->isChecked());
    }));
    guides_->setCheckable(true);
    guides_->setChecked(true);
    viewMenu->addSeparator();
    onDocument(command(viewMenu, "放大(&I)", QKeySequence::ZoomIn, [this] {
        // Zooming in and out use the same factor, so one step each way returns to the start: 100
        // %, 125 %, 100 %.
        if (Canvas* canvas = activeCanvas()) canvas->setZoom(canvas->zoom() * 1.25);
    }));
    onDocument(command(viewMenu, "缩小(&O)", QKeySequence::ZoomOut, [this] {
        if (Canvas* canvas = activeCanvas()) canvas->setZoom(canvas->zoom() / 1.25);
    }));
    // Only the view: the toolbar's 适合页面 fits the page to the artwork.
    onDocument(command(viewMenu, "缩放到页面(&P)", QKeySequence("Shift+F4"), [this] {
        if (Canvas* canvas = activeCanvas()) canvas->fitPage();
    }));

    QMenu* pageMenu = menuBar()->addMenu("页面(&P)");
    const auto turn = [this](int by) {
        edit([by](HostDocument& d) {
            // Steps past either end do nothing: back from page 1 gives 0, which no page has.
            const int target = d.ActivePage().Index() + by;
            if (target >= 1 && target <= d.Pages().Count()) d.Pages().Item(target).Activate();
        });
    };
    onDocument(command(pageMenu, "上一页(&R)", QKeySequence(Qt::Key_PageUp), [turn] { turn(-1); }));
    onDocument(command(pageMenu, "下一页(&N)", QKeySequence(Qt::Key_PageDown), [turn] { turn(1); }));
}

void MainWindow::buildStatusBar() {
    message_ = new QLabel;
    position_ = new QLabel;
    zoomLabel_ = new QLabel;
    zoomLabel_->setObjectName("zoom");
    progress_ = new QProgressBar;
    progress_->setObjectName("StatusProgress");
    progress_->setRange(0, 100);
    progress_->setMaximumWidth(220);
    progress_->setTextVisible(true);
    cancel_ = new QToolButton;
    cancel_->setObjectName("StatusCancel");
    cancel_->setText("取消");
    connect(cancel_, &QToolButton::clicked, this, [this] { cancelRequested_ = true; });
    statusBar()->addWidget(message_, 1);
    statusBar()->addPermanentWidget(progress_);
    statusBar()->addPermanentWidget(cancel_);
    statusBar()->addPermanentWidget(position_);
    statusBar()->addPermanentWidget(zoomLabel_);
    // Hidden explicitly, which is what showProgress() tests with isHidden() to tell a new run from
    // one already on show.
    progress_->hide();
    cancel_->hide();
}

void MainWindow::showProgress(bool active, const QString& text, int percent, bool canCancel) {
    // The bar is still hidden at the first report of a run, and that is the moment to forget a
    // cancel asked for in an earlier one. Later reports must keep the request.
    if (active && progress_->isHidden()) cancelRequested_ = false;
    if (active) progress_->show();
    progress_->setVisible(active);
    cancel_->setVisible(active && canCancel);
    // Percentages outside 0 to 100 are drawn as the nearest end.
    progress_->setValue(std::clamp(percent, 0, 100));
    message_->setText(active ? text : QString());
}

// Null when no tab is open, which callers have to expect.
DocumentView* MainWindow::activeView() const { return qobject_cast<DocumentView*>(tabs_->currentWidget()); }

Canvas* MainWindow::activeCanvas() const {
    DocumentView* view = activeView();
    return view ? view->canvas() : nullptr;
}

DocumentView* MainWindow::viewOf(const HostDocument& document) const {
    for (int i = 0; i < tabs_->count(); ++i)
        if (auto* view = qobject_cast<DocumentView*>(tabs_->widget(i)); view && view->document() == document)
            return view;
    return nullptr;
}

void MainWindow::showZoom() {
    // The tab signal is connected before buildStatusBar() makes this label.
    if (!zoomLabel_) return;
    const Canvas* canvas = activeCanvas();
    // At 100 % a millimetre takes 96 / 25.4, about 3.78 pixels; a zoom of 5.67 pixels therefore
    // shows as 150%.
    zoomLabel_->setText(canvas ? QString("%1%").arg(std::lround(canvas->zoom() / kPixelsPerMmAt100 * 100))
                               : "");
}

// Brings the window in line with the host: tabs dropped and added, the active tab, the titles, the
// active view and last the actions. It may be called at any time and as often as one likes, since
// each part changes only what differs.
void MainWindow::sync() {
    // Not while a command runs and only lets its progress show: the documents are its own until it ends.
    if (paintingProgress_) return;
    const HostApplication host;
    const HostDocuments documents = host.Documents();
    std::vector<HostDocument> open;
    for (int i = 1; i <= documents.Count(); ++i) open.push_back(documents.Item(i));
    // Tabs of documents that closed go; documents without a tab get one.
    for (int i = tabs_->count() - 1; i >= 0; --i) {
        auto* view = qobject_cast<DocumentView*>(tabs_->widget(i));
        if (view && std::find(open.begin(), open.end(), view->document()) == open.end()) {
            // pick() is still waiting in a loop inside this canvas. The tab stays until a later
            // sync finds the picking over.
            if (view->canvas()->isPicking()) continue;
            tabs_->removeTab(i);
            // removeTab() does not delete the page widget. Deletion waits for the event loop, as
            // this sync may have been set off by a signal of that very view.
            view->deleteLater();
        }
    }
    for (const HostDocument& document : open) {
        if (viewOf(document)) continue;
        auto* view = new DocumentView(document);
        connect(view->canvas(), &Canvas::edited, this, &MainWindow::updateActions);
        connect(view, &DocumentView::pageChosen, this, &MainWindow::updateActions);
        connect(view->canvas(), &Canvas::hintChanged, position_, &QLabel::setText);
        connect(view->canvas(), &Canvas::zoomChanged, this, [this, canvas = view->canvas()] {
            // Canvases in other tabs can change their zoom too, but the label speaks for the one
            // in front.
            if (canvas == activeCanvas()) showZoom();
        });
        tabs_->addTab(view, qs(document.FileName()));
    }
    // Asked for after the tabs changed: adding or removing one can switch the current tab, whose
    // signal activates that tab's document in the host.
    const HostDocument active = host.ActiveDocument();
    if (!active.IsNull())
        if (DocumentView* view = viewOf(active); view && tabs_->currentWidget() != view)
            tabs_->setCurrentWidget(view);
    for (int i = 0; i < tabs_->count(); ++i) {
        auto* view = qobject_cast<DocumentView*>(tabs_->widget(i));
        if (!view) continue;
        const HostDocument document = view->document();
        const QString title = qs(document.FileName()) + (document.Dirty() ? " *" : "");
        if (tabs_->tabText(i) != title) tabs_->setTabText(i, title);
        tabs_->setTabToolTip(i, qs(document.FullFileName()));
    }
    if (DocumentView* view = activeView()) {
        // The view turns to the active page first, so that a request to fit or to show the
        // selection works on the right page.
        view->sync();
        followViewRequests(view);
    }
    // Noted at the end, so that changes made by this very sync, such as activating a document, do
    // not bring on another.
    seenChanges_ = drawing::api::ApplicationState::instance()->changes;
    updateActions();
}

void MainWindow::updateActions() {
    DocumentView* view = activeView();
    // While the window closes its documents, a tab can still show one that has just closed.
    QString title = kTitle;
    try {
        if (view) title = qs(view->document().FileName()) + " - " + kTitle;
    } catch (const HostError&) {
        // From here on the closed document counts as none: its commands are disabled and the title
        // is the program's alone.
        view = nullptr;
    }
    for (QAction* action : needDocument_) action->setEnabled(view != nullptr);
    setWindowTitle(title);
    const HostDocument document = view ? view->document() : HostDocument{};
    // Puts the step between the verb and the access key: "撤消 删除(&U)" when a deletion can be
    // undone, "撤消(&U)" when the step has no name.
    const auto name = [](const char* verb, const std::string& step, const char* key) {
        return QString(verb) + (step.empty() ? "" : " " + qs(step)) + key;
    };
    try {
        undo_->setEnabled(view && document.CanUndo());
        redo_->setEnabled(view && document.CanRedo());
        undo_->setText(name("撤消", view ? document.UndoName() : "", "(&U)"));
        redo_->setText(name("重做", view ? document.RedoName() : "", "(&R)"));
    } catch (const HostError&) {
    }
    if (!view) return;
    try {
        // setChecked() does not emit triggered, so showing the mode here does not run the command
        // and change the document. A mode without a menu entry gives null, and the check mark
        // stays where it was.
        if (QAction* action = modes_[shownMode(view->document())]) action->setChecked(true);
    } catch (const HostError&) {
    }
    // Each canvas has a tool of its own, so the menu has to follow when another tab comes to the
    // front.
    tools_[view->canvas()->tool()]->setChecked(true);
    guides_->setChecked(view->canvas()->showsGuides());
}

// The one way menu commands change a document. With a step name the change becomes a single undo
// step or, when it throws, is rolled back; without one it runs as it is, as undo, copying and page
// turning do. A failure is reported here and does not reach the caller, and the window syncs
// either way.
void MainWindow::edit(const std::function<void(HostDocument&)>& change, const std::string& step) {
    DocumentView* view = activeView();
    if (!view) return;
    HostDocument document = view->document();
    try {
        if (step.empty()) {
            change(document);
        } else {
            // One named step; a failing call changed nothing, and an empty group leaves no step.
            document.BeginCommandGroup(step);
            try {
                change(document);
            } catch (...) {
                // Closes the group before the error travels on, so that the handler below finds
                // this document as it was before the change.
                document.RollbackCommandGroup();
                throw;
            }
            document.EndCommandGroup();
        }
    } catch (const std::exception& error) {
        recoverFromFailure(error);
    }
    sync();
}

void MainWindow::setTool(CanvasTool tool) {
    if (Canvas* canvas = activeCanvas()) canvas->setTool(tool);
}

// The overprint view is no mode of its own in the host but the normal mode with overprints
// simulated; shownMode() reads the pair back. The flag is set for every mode, because a flag left
// on would make shownMode() report the overprint view even for the wireframe.
void MainWindow::setViewMode(DisplayMode mode) {
    edit([mode](HostDocument& document) {
        HostView view = document.ActiveWindow().ActiveView();
        view.SetSimulateOverprints(mode == DisplayMode::Overprint);
        view.SetDisplayMode(mode == DisplayMode::Overprint ? DisplayMode::Normal : mode);
    });
}

HostDocument MainWindow::newDocument(double width, double height, int pages) {
    HostDocument document = HostApplication().CreateDocument(width, height, pages);
    sync();
    return document;
}

// A file that cannot be opened throws to the caller, before anything is synced or the add-in hears
// of it. The tab exists by the time the add-in is called.
HostDocument MainWindow::openFile(const std::string& path) {
    HostDocument document = HostApplication().OpenDocument(path);
    sync();
    callAddIn("Doc_Op");
    return document;
}

void MainWindow::openChosen() {
    FileQuestion question{
        .title = "打开",
        .filters = {"所有支持的文件 (*.ovl *.pdf *.ai *.eps *.jpg *.jpeg *.tif *.tiff *.png *.psd)",
                    "印前Ovelin 文档 (*.ovl)", "PDF 文件 (*.pdf)", "所有文件 (*)"},
        .many = true};
    for (const std::string& path : prompter().chooseFiles(question)) {
        // Caught file by file, so one that fails is reported and the rest still open.
        try {
            openFile(path);
        } catch (const std::exception& error) {
            recoverFromFailure(error);
        }
    }
}

namespace {

/// The file the person chose to write, with `extension` added when the name lacks it; none when
/// cancelled.
std::optional<std::string> savingPath(const FileQuestion& question, const char* extension) {
    const auto chosen = prompter().chooseFiles(question);
    if (chosen.empty()) return std::nullopt;
    std::string path = chosen.front();
    // Letter case does not matter: "job.OVL" stays as it is, "job" becomes "job.ovl", and
    // "job.pdf" becomes "job.pdf.ovl".
    if (!QString::fromStdString(path).endsWith(extension, Qt::CaseInsensitive)) path += extension;
    return path;
}

}  // namespace

// True only when the document was written. Cancelling the file dialog and a failed write both give
// false, and askToSave() relies on that to keep an unsaved document open.
bool MainWindow::saveDocument(HostDocument& document, bool choosePath) {
    try {
        // A document with no folder yet has nowhere to be saved to, so a plain save asks for a
        // name as well.
        if (choosePath || document.FilePath().empty()) {
            FileQuestion question{.title = "另存为",
                                  .folder = document.FilePath(),
                                  .fileName = document.FileName(),
                                  .filters = {"印前Ovelin 文档 (*.ovl)"},
                                  .saving = true};
            const auto path = savingPath(question, ".ovl");
            if (!path) return false;
            document.SaveAs(*path);
        } else {
            document.Save();
        }
    } catch (const std::exception& error) {
        recoverFromFailure(error);
        return false;
    }
    sync();
    return true;
}

void MainWindow::publishDocument(HostDocument& document) {
    // The name without its extension: "job.ovl" is offered as "job-印前.pdf".
    const std::string name = std::filesystem::path(document.FileName()).stem().string();
    FileQuestion question{.title = "发布为 PDF",
                          .folder = document.FilePath(),
                          // A name of its own: the folder may hold the customer's job.pdf.
                          .fileName = (name.empty() ? std::string("未命名") : name) + "-印前.pdf",
                          .filters = {"PDF 文件 (*.pdf)"},
                          .saving = true};
    const auto path = savingPath(question, ".pdf");
    if (!path) return;
    try {
        document.PublishToPdf(*path);
    } catch (const std::exception& error) {
        recoverFromFailure(error);
    }
}

// True means that closing may go on: nothing to save, changes given up, or saved. Cancel stops it,
// and so does a save that was cancelled or failed.
bool MainWindow::askToSave(HostDocument& document) {
    if (!document.Dirty()) return true;
    const MessageAnswer answer =
        prompter().show({"是否保存对“" + document.FileName() + "”的更改？", kTitle.toStdString(),
                         MessageIcon::Question, MessageButtons::YesNoCancel});
    if (answer == MessageAnswer::Cancel) return false;
    if (answer == MessageAnswer::No) return true;
    return saveDocument(document, false);
}

// Returns whether the document is closed. It refuses while a pick waits in its canvas or when the
// person cancels; passing false for `ask` closes it without the question, and unsaved changes are
// lost.
bool MainWindow::closeDocument(HostDocument document, bool ask) {
    if (document.IsNull()) return true;
    if (DocumentView* view = viewOf(document); view && view->canvas()->isPicking()) return false;
    if (ask && !askToSave(document)) return false;
    // Made the active document first, so that the add-in's handler finds the one that is closing.
    // callAddIn() catches what the handler throws, so its failure does not stop the closing.
    document.Activate();
    callAddIn("Doc_cl");  // while the document is still counted
    document.Close();
    sync();
    return true;
}

// All questions come before the first document closes, so cancelling at the third leaves the first
// two open as well.
void MainWindow::closeEvent(QCloseEvent* event) {
    const HostDocuments documents = HostApplication().Documents();
    for (int i = 1; i <= documents.Count(); ++i) {
        HostDocument document = documents.Item(i);
        if (!askToSave(document)) {
            event->ignore();
            return;
        }
    }
    if (!quitting_) {
        // Set before the call, so that a second close event, even one arriving during the call,
        // does not tell the add-in twice.
        quitting_ = true;
        callAddIn("App_Qt", {"True"});
    }
    while (HostApplication().Documents().Count() > 0) HostApplication().Documents().Item(1).Close();
    sync();
    event->accept();
}

// The add-in is created at its first use. When none can be made, addInMissing_ remembers it, so
// later calls get null without trying again.
AutomationObject* MainWindow::addIn() {
    if (!addIn_ && !addInMissing_) {
        addIn_ = createObject(kAddInProgId);
        addInMissing_ = !addIn_;
    }
    return addIn_.get();
}

// Without an add-in this does nothing. Its failures are reported like those of any command, and
// the sync afterwards picks up what it did to the documents.
void MainWindow::callAddIn(const std::string& member, const std::vector<std::string>& arguments) {
    AutomationObject* object = addIn();
    if (!object) return;
    try {
        object->call(member, arguments);
    } catch (const std::exception& error) {
        recoverFromFailure(error);
    }
    sync();
}

QImage MainWindow::screenshot() {
    QApplication::processEvents();
    // The canvas renders parts of the page in its own time, and a picture taken earlier could show
    // a page half done.
    if (Canvas* canvas = activeCanvas()) canvas->waitUntilRendered();
    QImage shot = grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&shot);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == this || !window->isVisible() || window->isMinimized()) continue;
        if (window->windowType() == Qt::ToolTip || window->windowType() == Qt::Popup) continue;
        // Other windows are drawn where they stand relative to this one: with this window at (100,
        // 50), a dialog at (300, 200) lands at (200, 150). What reaches beyond this window is cut
        // off.
        painter.drawPixmap(window->mapToGlobal(QPoint(0, 0)) - mapToGlobal(QPoint(0, 0)), window->grab());
    }
    return shot;
}

}  // namespace ovelin
