/*
 * Drives a real main window with synthetic clicks, drags, keys and menu commands, and checks the
 * result in the host's documents, in the calls the add-in receives and in the messages shown. The
 * Window fixture puts a recording add-in and a queue of scripted answers behind the window, so a
 * test queues an answer before it triggers the command that asks. Documents changed through the
 * host API reach tabs and captions by way of sync, which the tests call themselves. The
 * WindowPrompter tests leave the fixture out and open real modal dialogs, which a timer started
 * beforehand has to answer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "addin/entry/factory.h"
#include "app/canvas.h"
#include "app/main_window.h"
#include "app/window_prompter.h"
#include "drawing/api/state.h"
#include "host/host.h"
#include "platform/files.h"
#include "scripted_prompter.h"
#include "support/plates.h"
#include "support/scratch_folder.h"

namespace ovelin {
namespace {

// Instances come out of the factory registered below, so a test holds no pointer to one. The
// record is therefore global, and the fixture empties it before each test.
std::vector<std::string> calls;

/// Stands in for the add-in's entry class: writes down what the window calls.
class RecordingAddIn final : public AutomationObject {
public:
    std::optional<std::string> call(std::string_view member,
                                    const std::vector<std::string>& arguments) override {
        // Name and arguments are joined by spaces: App_Qt called with the argument True is
        // recorded as "App_Qt True".
        std::string line(member);
        for (const std::string& argument : arguments) line += " " + argument;
        calls.push_back(line);
        return std::nullopt;
    }
    // This list does not limit call, which records whatever name it is given; the toolbar test
    // sees "Bld 13" that way.
    std::vector<std::string> members() const override { return {"CToolShow", "Doc_cl", "Doc_Op", "App_Qt"}; }
};

class Window : public testing::Test {
protected:
    // The class is registered and the prompter installed before the window is built, so whatever
    // the window calls or asks from its constructor on already reaches these doubles.
    Window() {
        calls.clear();
        registerClass("Pravex7.DurOror", [] { return std::make_unique<RecordingAddIn>(); });
        previous_ = installPrompter(&answers_);
        window_ = std::make_unique<MainWindow>();
        window_->show();
    }
    // Documents belong to the application and not to the window, so they would carry over into the
    // next test. Each Close shortens the list, which is why the loop takes Item(1) until none is
    // left. The window goes next, while answers_ is still installed, and the previous prompter
    // comes back before answers_ is destroyed as a member.
    ~Window() override {
        while (HostApplication().Documents().Count() > 0) HostApplication().Documents().Item(1).Close();
        window_.reset();
        installPrompter(previous_);
    }
    int tabs() const { return window_->findChild<QTabWidget*>()->count(); }
    /// A shape's centre in the canvas's pixels.
    QPoint centreOf(const HostShape& shape) const {
        const Box box = shape.GetBoundingBox();
        return window_->activeCanvas()->toWidget(box.centre()).toPoint();
    }

    // Declared before answers_, whose callback appends to it: members are destroyed in reverse
    // order, so the vector outlives the callback.
    std::vector<std::string> questions_;
    ScriptedPrompter answers_{[this](const Message& message) { questions_.push_back(message.text); }};
    Prompter* previous_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(Window, FollowsTheDocumentsThatToolsOpenAndClose) {
    HostApplication host;
    HostDocument first = host.CreateDocument(100, 100);
    host.CreateDocument(50, 50);
    // Both documents were made through the host and not through the window, so the tabs are
    // compared only after sync has caught up.
    window_->sync();
    EXPECT_EQ(tabs(), 2);
    EXPECT_EQ(window_->activeView()->document(), host.ActiveDocument());
    first.Close();
    window_->sync();
    EXPECT_EQ(tabs(), 1);
}

// Each row makes one new document, changes it or not, and closes it with the queued answer. An
// unchanged document must close without a message, and a cancelled one must stay open.
TEST_F(Window, ClosingAsksAboutUnsavedWork) {
    const struct {
        bool changed;
        const char* answer;  // null: no question expected
        bool closes;
    } cases[] = {
        {false, nullptr, true},
        {true, "cancel", false},
        {true, "no", true},
    };
    for (const auto& c : cases) {
        calls.clear();
        questions_.clear();
        HostDocument document = window_->newDocument(100, 100, 1);
        if (c.changed) document.ActiveLayer().CreateRectangle2(0, 0, 10, 10);
        if (c.answer) answers_.queue(c.answer);
        EXPECT_EQ(window_->closeDocument(document), c.closes);
        EXPECT_EQ(questions_.size(), c.answer ? 1u : 0u);
        EXPECT_EQ(HostApplication().Documents().Count(), c.closes ? 0 : 1);
        // The add-in hears of a closing only when it goes ahead; a cancelled one leaves the record
        // empty.
        EXPECT_EQ(calls, c.closes ? std::vector<std::string>{"Doc_cl"} : std::vector<std::string>{});
        // The cancelled row leaves its document open. It is closed here so that the next row
        // counts its documents from zero.
        if (!c.closes) window_->closeDocument(document, false);
    }
}

// Each document holds one rectangle beforehand, and the command adds a second to both inside
// groups it does not end. A count of 1 in both afterwards shows that every open group was taken
// back, not just the active document's.
TEST_F(Window, ACommandThatRunsOutOfMemoryLeavesEveryDocumentAsItWasAndSaysSo) {
    HostDocument other = window_->newDocument(100, 100, 1);
    other.ActiveLayer().CreateRectangle2(0, 0, 10, 10);
    HostDocument document = window_->newDocument(100, 100, 1);
    document.ActiveLayer().CreateRectangle2(0, 0, 10, 10);
    const auto shapes = [](const HostDocument& d) { return d.ActivePage().Shapes().Count(); };
    // A command of any control, halfway through its change in two documents, as memory runs out: what it
    // throws reaches the event loop, which a command's exception must not end.
    QPushButton button("命令");
    // The button has no parent in the window, so catching its exception cannot depend on the
    // command being one of the window's own.
    QObject::connect(&button, &QPushButton::clicked, [&] {
        for (HostDocument d : {other, document}) {
            d.BeginCommandGroup("命令");
            d.ActiveLayer().CreateRectangle2(20, 20, 10, 10);
        }
        throw std::bad_alloc();
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    for (const HostDocument& d : {other, document}) {
        EXPECT_EQ(shapes(d), 1);
        EXPECT_FALSE(d.InCommandGroup());
    }
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_THAT(questions_[0], testing::HasSubstr("内存不足"));
    // Another kind of failure says its reason, in Chinese.
    QObject::disconnect(&button, nullptr, nullptr, nullptr);
    QObject::connect(&button, &QPushButton::clicked,
                     [] { throw std::runtime_error("Premature end of JPEG file"); });
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(questions_.size(), 2u);
    EXPECT_THAT(questions_[1], testing::HasSubstr("文件不完整或已损坏"));
    EXPECT_THAT(questions_[1], testing::Not(testing::HasSubstr("JPEG")));
}

TEST_F(Window, TellsTheAddInOfOpeningAndQuitting) {
    const test::ScratchFolder folder;
    HostDocument document = window_->newDocument(90, 54, 1);
    // Saving leaves nothing to ask about, so the closing below needs no queued answer.
    document.SaveAs((folder / "card.ovl").string());
    window_->closeDocument(document);
    window_->openFile((folder / "card.ovl").string());
    EXPECT_EQ(tabs(), 1);
    window_->close();
    // What is absent matters too: making and saving the document records nothing, and quitting
    // with the reopened document still open records App_Qt alone, without a second Doc_cl.
    EXPECT_EQ(calls, (std::vector<std::string>{"Doc_cl", "Doc_Op", "App_Qt True"}));
    EXPECT_EQ(HostApplication().Documents().Count(), 0);
}

TEST_F(Window, ToolbarButtonsCallTheAddInByName) {
    window_->newDocument(100, 100, 1);
    // The actions are found by object name, so renaming one breaks this lookup even if its caption
    // stays the same.
    QAction* show = window_->findChild<QAction*>("Macro_CToolShow");
    QAction* bleed = window_->findChild<QAction*>("Macro_Bld");
    ASSERT_TRUE(show && bleed);
    show->trigger();
    bleed->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"CToolShow", "Bld 13"}));
}

TEST_F(Window, TheCanvasSelectsByClickAndMarqueeAndMovesByDragging) {
    HostDocument document = window_->newDocument(200, 100, 1);
    HostLayer layer = document.ActiveLayer();
    HostShape left = layer.CreateRectangle2(20, 20, 30, 30);
    HostShape right = layer.CreateRectangle2(120, 20, 30, 30);
    // The fill puts paint under each centre, which is where the clicks below land.
    for (HostShape shape : {left, right})
        shape.Fill().ApplyUniformFill(HostApplication().CreateCMYKColor(0, 0, 0, 40));
    window_->sync();
    Canvas* canvas = window_->activeCanvas();
    ASSERT_TRUE(canvas);

    QTest::mouseClick(canvas, Qt::LeftButton, {}, centreOf(left));
    EXPECT_EQ(document.SelectionRange().Items(), std::vector<HostShape>{left});
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, centreOf(right));
    EXPECT_EQ(document.SelectionRange().Items(), (std::vector<HostShape>{left, right}));
    // The rectangles span x from 20 to 50 and from 120 to 150, both up to y = 50, so (100, 90)
    // hits neither and the click clears the selection.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(Point{100, 90}).toPoint());
    EXPECT_EQ(document.SelectionRange().Count(), 0);

    // A marquee around both, from outside the page's shapes.
    const QPoint from = canvas->toWidget(Point{5, 95}).toPoint(),
                 to = canvas->toWidget(Point{195, 5}).toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, (from + to) / 2);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    EXPECT_EQ(document.SelectionRange().Count(), 2);

    // Dragging the selection moves it by what the mouse moved, as one undo step.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, centreOf(left));
    const QPoint start = centreOf(left);
    // The zoom is in pixels per millimetre, and a mouse moves by whole pixels. At a zoom of 3.78,
    // 10 mm are 37.8 pixels, rounded to 38, which moves the shape by 10.05 mm. Hence the tolerance
    // of one pixel, 1 / zoom, in the check below.
    const QPoint end = start + QPoint(int(std::lround(10 * canvas->zoom())), 0);
    QTest::mousePress(canvas, Qt::LeftButton, {}, start);
    QTest::mouseMove(canvas, (start + end) / 2);
    QTest::mouseMove(canvas, end);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, end);
    EXPECT_NEAR(left.GetBoundingBox().x, 30, 1 / canvas->zoom());
    EXPECT_EQ(right.GetBoundingBox().x, 120);
    // The drag came as two mouse moves, yet a single Undo must bring the shape back to exactly 20.
    document.Undo();
    EXPECT_EQ(left.GetBoundingBox().x, 20);
}

TEST_F(Window, ZoomedOutTheCanvasShowsTheWholeDeskInView) {
    HostDocument document = window_->newDocument(100, 100, 1);
    HostLayer layer = document.ActiveLayer();
    // Imposed copies that reach 100 mm beyond the page on either side, and one far out on the desk.
    for (const Box& copy : {Box{-100, 10, 80, 80}, Box{120, 10, 80, 80}, Box{-900, 10, 80, 80}}) {
        HostShape shape = layer.CreateRectangle2(copy.x, copy.y, copy.width, copy.height);
        shape.Fill().ApplyUniformFill(HostApplication().CreateCMYKColor(0, 0, 0, 100));
        shape.Outline().SetNoOutline();
    }
    window_->sync();
    Canvas* canvas = window_->activeCanvas();
    canvas->zoomAroundPage(0.1 * kPixelsPerMmAt100);
    // The picture has to be finished before it is grabbed, or the samples below could read a view
    // that is not drawn yet.
    canvas->waitUntilRendered();
    const QImage view = canvas->grab().toImage();
    const auto lightness = [&](double x, double y) {
        // The check on the rectangle matters: a point outside the image yields an invalid colour
        // with a lightness of 0, which would pass for a black copy.
        const QPoint at = canvas->toWidget(Point{x, y}).toPoint();
        EXPECT_TRUE(view.rect().contains(at)) << x;
        return view.pixelColor(at).lightness();
    };
    // The near copies span -100 to -20 and 120 to 200, and each is sampled close to both ends and
    // in the middle, so one cut off partway is noticed. -860 is the middle of the far copy, which
    // spans -900 to -820.
    for (const double x : {-95.0, -60.0, -25.0, 125.0, 160.0, 195.0, -860.0})
        EXPECT_LT(lightness(x, 50), 40) << x;
    EXPECT_GT(lightness(50, 50), 240) << "the page itself";
    // -500 lies in the gap between the far copy and the near one, where only the desk can show.
    EXPECT_GT(lightness(-500, 50), 150) << "the desk";
}

TEST_F(Window, WhileAClipIsEditedClicksAndMarqueesPickItsContents) {
    HostDocument document = window_->newDocument(100, 100, 1);
    HostLayer layer = document.ActiveLayer();
    const HostColor grey = HostApplication().CreateCMYKColor(0, 0, 0, 40);
    HostShape frame = layer.CreateRectangle2(10, 10, 80, 80);
    HostShape inner = layer.CreateRectangle2(30, 30, 20, 20);
    for (HostShape shape : {frame, inner}) shape.Fill().ApplyUniformFill(grey);
    inner.AddToPowerClip(frame);
    window_->sync();
    Canvas* canvas = window_->activeCanvas();
    // (40, 40) lies within both the inner rectangle, 30 to 50, and the frame, 10 to 90. The same
    // click can thus pick either, and edit mode alone decides which.
    const QPoint onInner = canvas->toWidget(Point{40, 40}).toPoint();

    QTest::mouseClick(canvas, Qt::LeftButton, {}, onInner);
    EXPECT_EQ(document.SelectionRange().Items(), std::vector<HostShape>{frame});
    frame.PowerClip().EnterEditMode();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, onInner);
    EXPECT_EQ(document.SelectionRange().Items(), std::vector<HostShape>{inner});
    // This marquee encloses the frame as well as its contents, so getting only the inner rectangle
    // shows that the frame is out of reach during editing.
    const QPoint from = canvas->toWidget(Point{5, 95}).toPoint(),
                 to = canvas->toWidget(Point{95, 5}).toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    EXPECT_EQ(document.SelectionRange().Items(), std::vector<HostShape>{inner});
    document.ActivePowerClip().FinishEditing();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, onInner);
    EXPECT_EQ(document.SelectionRange().Items(), std::vector<HostShape>{frame});
}

/// The menu command with this caption.
QAction* menuCommand(QWidget* window, const QString& caption) {
    // The whole text has to match, access key and dots included, so a caption that changes with
    // the state, such as undo's, must be given as it reads at that moment. The first match wins,
    // which relies on captions being unique.
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == caption) return action;
    ADD_FAILURE() << caption.toStdString();
    return nullptr;
}

TEST_F(Window, SavesAndOpensThroughTheFileDialogs) {
    const test::ScratchFolder folder;
    HostDocument document = window_->newDocument(90, 54, 1);
    document.ActiveLayer().CreateRectangle2(0, 0, 10, 10);
    answers_.queue((folder / "名片").string());  // the extension is added
    // The document has no file yet, so saving asks for one and takes the queued path.
    menuCommand(window_.get(), "保存(&S)")->trigger();
    EXPECT_FALSE(document.Dirty());
    EXPECT_EQ(document.FileName(), "名片.ovl");
    window_->closeDocument(document);
    answers_.queue((folder / "名片.ovl").string());
    menuCommand(window_.get(), "打开(&O)...")->trigger();
    ASSERT_EQ(HostApplication().Documents().Count(), 1);
    EXPECT_EQ(HostApplication().ActiveDocument().ActivePage().Shapes().Count(), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Doc_cl", "Doc_Op"}));
    // The queue is empty by now, and the prompter then returns no file, just as a cancelled dialog
    // would.
    menuCommand(window_.get(), "打开(&O)...")->trigger();  // cancelled: nothing happens
    EXPECT_EQ(HostApplication().Documents().Count(), 1);
}

TEST_F(Window, PublishesAPdfThroughTheFileDialog) {
    const test::ScratchFolder folder;
    HostDocument document = window_->newDocument(90, 54, 2);
    document.ActiveLayer().CreateRectangle2(0, 0, 10, 10);
    answers_.queue((folder / "名片 样稿").string());  // the extension is added
    menuCommand(window_.get(), "发布为 PDF(&P)...")->trigger();
    const std::string pdf = readFile(folder / "名片 样稿.pdf");
    EXPECT_TRUE(pdf.starts_with("%PDF-"));
    // The page tree's /Count gives the number of pages, and the document was made with 2.
    EXPECT_EQ(test::countObjects(test::qpdfObjects(pdf), "/Count 2"), 1u);
    // A folder that takes no file: the error is shown, nothing claims success.
    answers_.queue((folder / "无此文件夹" / "x.pdf").string());
    menuCommand(window_.get(), "发布为 PDF(&P)...")->trigger();
    ASSERT_FALSE(questions_.empty());
    // A failed publishing must not create the missing folder on its way.
    EXPECT_FALSE(std::filesystem::exists(folder / "无此文件夹"));

    // The PDF opened as a job is the customer's: publishing onto it is refused, by any name.
    window_->openFile((folder / "名片 样稿.pdf").string());
    std::filesystem::create_symlink(folder / "名片 样稿.pdf", folder / "链接.pdf");
    for (const char* name : {"名片 样稿.pdf", "链接.pdf"}) {
        // Emptied for each name, so the comparison below also proves that the refusal is the only
        // message.
        questions_.clear();
        answers_.queue((folder / name).string());
        menuCommand(window_.get(), "发布为 PDF(&P)...")->trigger();
        // The message names the opened source even when the path chosen was the link, so the link
        // has been followed to the file behind it.
        EXPECT_EQ(questions_, (std::vector<std::string>{"不能覆盖源文件：名片 样稿.pdf"}));
    }
    // Compared with the bytes read before the two attempts: a refusal must come before anything is
    // written.
    EXPECT_EQ(readFile(folder / "名片 样稿.pdf"), pdf);
}

TEST_F(Window, TheNodeToolSelectsTheNodeUnderTheMouse) {
    HostDocument document = window_->newDocument(100, 100, 1);
    HostShape line = document.ActiveLayer().CreateLineSegment(10, 10, 90, 90);
    line.Select();
    window_->sync();
    menuCommand(window_.get(), "节点(&N)")->trigger();
    Canvas* canvas = window_->activeCanvas();
    EXPECT_EQ(canvas->tool(), CanvasTool::Nodes);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(Point{90, 90}).toPoint());
    const HostNodeRange chosen = line.Curve().Selection();
    ASSERT_EQ(chosen.Count(), 1);
    EXPECT_EQ(chosen.Item(1).GetPosition(), (Point{90, 90}));
    EXPECT_EQ(document.SelectionRange().Items(), std::vector<HostShape>{line});

    // A marquee takes the nodes within it; the curve stays selected.
    HostShape zigzag = document.ActiveLayer().CreateLineSegment(10, 80, 30, 60);
    document.ClearSelection();
    line.Select();
    // The marquee covers y from 0 to 20, so it holds the node at (10, 10) but not the one at (90,
    // 90). That the count stays 1 shows that the node clicked earlier was replaced and not added
    // to.
    const QPoint from = canvas->toWidget(Point{0, 20}).toPoint(),
                 to = canvas->toWidget(Point{95, 0}).toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    ASSERT_EQ(line.Curve().Selection().Count(), 1);
    EXPECT_EQ(line.Curve().Selection().Item(1).GetPosition(), (Point{10, 10}));
    EXPECT_EQ(document.SelectionRange().Items(), std::vector<HostShape>{line});
    EXPECT_FALSE(zigzag.Selected());
}

TEST_F(Window, AScreenshotHoldsTheWindowsOpenOverIt) {
    window_->move(0, 0);
    QWidget dialog;
    // As a window of its own, the dialog is no part of the main window's widget contents, so a
    // picture of those alone would miss it.
    dialog.setWindowFlag(Qt::Tool);
    dialog.setAutoFillBackground(true);
    QPalette colours = dialog.palette();
    colours.setColor(QPalette::Window, QColor(255, 0, 0));
    dialog.setPalette(colours);
    dialog.setGeometry(window_->geometry().x() + 100, window_->geometry().y() + 100, 120, 80);
    dialog.show();
    const QImage shot = window_->screenshot();
    EXPECT_EQ(shot.size(), window_->size());
    // (60, 40) is the middle of the 120 x 80 dialog. Going through global coordinates gives its
    // place in the main window: with the dialog at an offset of (100, 100), that is pixel (160,
    // 140) of the shot.
    const QPoint inside = dialog.mapToGlobal(QPoint(60, 40)) - window_->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(shot.pixelColor(inside), QColor(255, 0, 0));
    dialog.hide();
    // The same pixel without the dialog must not be red, which proves that the red came from it.
    EXPECT_NE(window_->screenshot().pixelColor(inside), QColor(255, 0, 0));
}

TEST_F(Window, APickWaitsForAClickOnThePage) {
    window_->newDocument(100, 100, 1);
    window_->sync();
    WindowPrompter picker(*window_);
    Canvas* canvas = window_->activeCanvas();
    const QPoint at = canvas->toWidget(Point{25, 75}).toPoint();
    // pick does not return until the page is clicked, so the click is scheduled first and arrives
    // from the event loop that runs while pick waits.
    QTimer::singleShot(0, canvas, [&] { QTest::mouseClick(canvas, Qt::LeftButton, {}, at); });
    const auto picked = picker.pick("请点击", false);
    ASSERT_TRUE(picked);
    EXPECT_NEAR(picked->x, 25, 1 / canvas->zoom());
    EXPECT_NEAR(picked->y, 75, 1 / canvas->zoom());
    // Escape ends the wait without a place, which the caller sees as nullopt.
    QTimer::singleShot(0, canvas, [&] { QTest::keyClick(canvas, Qt::Key_Escape); });
    EXPECT_EQ(picker.pick("请点击", true), std::nullopt);
}

/// A click that waits in the event queue, as one does while a command keeps the loop busy.
void postClick(QWidget* widget, QPoint at) {
    // A press reports the left button as held and a release reports none. The event queue takes
    // ownership of each posted event, so nothing deletes them here.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            widget, new QMouseEvent(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                    Qt::NoModifier));
}

TEST_F(Window, ShowsALongCommandsProgressAndOnlyItsCancelButtonTakesClicks) {
    HostDocument document = window_->newDocument(100, 100, 1);
    HostShape shape = document.ActiveLayer().CreateRectangle2(10, 10, 80, 80);
    shape.Fill().ApplyUniformFill(HostApplication().CreateCMYKColor(0, 0, 0, 40));
    window_->sync();
    auto* bar = window_->findChild<QProgressBar*>("StatusProgress");
    auto* cancel = window_->findChild<QToolButton*>("StatusCancel");
    ASSERT_TRUE(bar && cancel);
    EXPECT_FALSE(bar->isVisible());

    auto& state = *drawing::api::ApplicationState::instance();
    state.progress = {.shown = true, .text = "页面 1: 处理中...", .percent = 40, .canAbort = true};
    // Posting only queues the clicks. Both are still waiting when notify runs below, and the
    // canvas's click comes first, so it has to be held back for the one on the cancel button to
    // get through.
    postClick(window_->activeCanvas(), centreOf(shape));
    postClick(cancel, cancel->rect().center());
    state.notify();  // as the command moves its progress on
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 40);
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_TRUE(state.progress.aborted);
    // The click aimed at the centre of a filled shape, where a delivered one would have selected
    // it.
    EXPECT_EQ(document.SelectionRange().Count(), 0);  // the canvas's click was held back

    // A default progress is not shown, and the window hides the bar again on the next notify.
    state.progress = {};
    state.notify();
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(Window, UndoAndRedoNameTheirStepAndNoTwoCommandsShareACaption) {
    HostDocument document = window_->newDocument(90, 54, 1);
    // With nothing to undo, the caption carries no step name and the command is disabled.
    EXPECT_FALSE(menuCommand(window_.get(), "撤消(&U)")->isEnabled());
    document.BeginCommandGroup("自动加出血");
    document.ActiveLayer().CreateRectangle2(0, 0, 10, 10);
    document.EndCommandGroup();
    // The step was made through the host, so the window renews its captions here; the lookup below
    // needs the one with the step's name.
    window_->sync();
    menuCommand(window_.get(), "撤消 自动加出血(&U)")->trigger();
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 0);
    EXPECT_FALSE(menuCommand(window_.get(), "撤消(&U)")->isEnabled());
    menuCommand(window_.get(), "重做 自动加出血(&R)")->trigger();
    EXPECT_EQ(document.ActivePage().Shapes().Count(), 1);
    // The window's own edits are named steps too.
    document.ActivePage().SelectAll();
    menuCommand(window_.get(), "删除(&D)")->trigger();
    EXPECT_TRUE(menuCommand(window_.get(), "撤消 删除(&U)")->isEnabled());

    // Access keys are stripped before counting, so "撤消(&U)" counts as "撤消" and two commands that
    // differ only in their key are still caught as duplicates.
    std::map<QString, int> captions;
    for (QAction* action : window_->findChildren<QAction*>())
        if (!action->text().isEmpty() && !action->isSeparator())
            ++captions[QString(action->text()).remove(QRegularExpression("\\(&.\\)|&"))];
    for (const auto& [caption, count] : captions) EXPECT_EQ(count, 1) << caption.toStdString();
    EXPECT_EQ(captions.count("缩放到页面"), 1u);
    EXPECT_EQ(captions.count("适合页面"), 1u);  // the toolbar's, which fits the page to the artwork
}

TEST(WindowPrompter, MessageAndInputBoxesAreWideEnoughForTheirTitles) {
    // The display name belongs to the whole application, so it is kept here and put back at the
    // end for the tests that follow.
    const QString program = QApplication::applicationDisplayName();
    QApplication::setApplicationDisplayName("印前Ovelin");
    MainWindow window;
    WindowPrompter prompter(window);
    const auto measure = [](int& width, int& needed) {
        // show and input block until their dialog closes, so the measuring is scheduled beforehand
        // and runs inside the dialog's own event loop. Accepting the dialog at the end is what
        // lets the blocked call return.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            width = dialog->width();
            // The window system adds the program's name to the title, and its frame an icon and three
            // buttons beside it.
            needed =
                QFontMetrics(dialog->font()).horizontalAdvance(dialog->windowTitle() + " — 印前Ovelin") + 100;
            dialog->accept();
        });
    };
    int width = 0, needed = 0;
    measure(width, needed);
    prompter.show(
        {"好", "用本功能文件不能少于两页，请先插入页面再拼版", MessageIcon::Information, MessageButtons::Ok});
    EXPECT_GT(width, needed);
    // A short title over a short question and a number: the box alone would be narrower than its title.
    measure(width, needed);
    // The dialog is accepted untouched, so the proposed value comes back as the answer.
    EXPECT_EQ(prompter.input("请输入出血大小(mm)：", "设置出血", "3"), "3");
    EXPECT_GT(width, needed);
    QApplication::setApplicationDisplayName(program);
}

TEST(WindowPrompter, BoxesBreakLinesWhereTheToolsPutACarriageReturn) {
    MainWindow window;
    WindowPrompter prompter(window);
    const auto shown = [](QString& text) {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            // A message box and an input dialog keep their text in different properties, so the
            // open dialog's type decides which one is read.
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) text = box->text();
            if (auto* input = qobject_cast<QInputDialog*>(dialog)) text = input->labelText();
            dialog->accept();
        });
    };
    QString text;
    shown(text);
    prompter.show(
        {"文档检查已毕！\r\r共检查了3个对象", "温馨提示", MessageIcon::Information, MessageButtons::Ok});
    // Each lone carriage return becomes a line break of its own, so "\r\r" gives an empty line
    // between the two sentences.
    EXPECT_EQ(text, "文档检查已毕！\n\n共检查了3个对象");
    shown(text);
    prompter.input("添加CTP版材规格(格式：长*宽 咬口)：\r\n(如：660*550 45)", "CTP", "");
    // A carriage return followed by a line feed is a single break, not two.
    EXPECT_EQ(text, "添加CTP版材规格(格式：长*宽 咬口)：\n(如：660*550 45)");
}

TEST(WindowPrompter, ASavingDialogAddsTheExtensionAndAsksBeforeReplacingAFile) {
    const test::ScratchFolder folder;
    writeFile(folder / "job.pdf", "customer");
    MainWindow window;
    WindowPrompter prompter(window);
    const FileQuestion question{.title = "发布为 PDF",
                                .folder = folder.path().string(),
                                .fileName = "job-印前.pdf",
                                .filters = {"PDF 文件 (*.pdf)"},
                                .saving = true};
    // Types NAME into the dialog and accepts it; a box asking about it gets ANSWER.
    std::vector<QString> asked;
    // A repeating timer plays the steps in order, one per tick, and the kind of modal dialog open
    // at that moment decides which half of a step is used: the text for a file dialog, the button
    // for a message box.
    const auto answer = [&](std::vector<std::pair<QString, QMessageBox::StandardButton>> steps) {
        // Shared ownership keeps the steps alive in the timer's callback after this lambda has
        // returned.
        auto pending = std::make_shared<decltype(steps)>(std::move(steps));
        auto* timer = new QTimer(&window);
        QObject::connect(timer, &QTimer::timeout, [&asked, pending, timer] {
            QWidget* modal = QApplication::activeModalWidget();
            // Between two dialogs none is modal; the step then stays in the list and the next tick
            // tries again.
            if (pending->empty() || !modal) return;
            // This is a copy, because the step is erased from the list before its text or button
            // is used.
            const auto [text, button] = pending->front();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                pending->erase(pending->begin());
                // Typed into the name box and taken at once, before the dialog has read its folder and
                // selects its proposal anew.
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_TRUE(name);
                name->setText(text);
                QMetaObject::invokeMethod(dialog, "accept");
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                pending->erase(pending->begin());
                asked.push_back(box->windowTitle() + ":" + box->text());
                box->button(button)->click();
            }
            // The timer is deleted from within its own signal, so the deletion is left to the
            // event loop.
            if (pending->empty()) timer->deleteLater();
        });
        timer->start(10);
    };
    // No 名片.pdf exists in the folder, so the name with its extension added is taken without a
    // question.
    answer({{"名片", {}}});
    EXPECT_EQ(prompter.chooseFiles(question), std::vector<std::string>{(folder / "名片.pdf").string()});
    EXPECT_TRUE(asked.empty());
    // Replacing: No goes back to the dialog, Yes takes the file.
    answer({{"job", {}}, {"", QMessageBox::No}, {"job.pdf", {}}, {"", QMessageBox::Yes}});
    EXPECT_EQ(prompter.chooseFiles(question), std::vector<std::string>{(folder / "job.pdf").string()});
    EXPECT_EQ(asked, (std::vector<QString>{"发布为 PDF:job.pdf 已存在，要替换它吗？",
                                           "发布为 PDF:job.pdf 已存在，要替换它吗？"}));
}

}  // namespace
}  // namespace ovelin
