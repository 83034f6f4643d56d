/*
 * Drives the palette through its life in a host window: opened by the add-in's entry call or a
 * fixture helper, operated as a user would, unloaded, and loaded again to see what was kept. State
 * passes between loads through the settings, so several tests unload with App_Qt and read either
 * the stored text or the next palette. A document must exist before the palette is asked for, and
 * a pointer to the form must be fetched again after an unload. The later tests give the host a
 * menu bar, a toolbar and tabs, because placement is judged against the area these leave free.
 */
#include "addin/palette/cd_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>
#include <QWheelEvent>

#include "addin/entry/commands.h"
#include "addin/palette/placement.h"
#include "addin/shared/shell.h"
#include "platform/settings.h"
#include "support/ui/palette_fixture.h"

namespace ovelin {
namespace {

/// No document yet, and so no palette: each test makes them.
class Palette : public test::PaletteTest {
protected:
    Palette() : PaletteTest({.document = false, .palette = false}) {}
};

TEST_F(Palette, OpensOnlyWithADocumentWindowAndReadsNoSettingWithout) {
    // Written before the first call, so that a refused opening or the unload below would show if
    // either replaced it with values of its own.
    writeSetting("Corp", "7 7 7 7");
    auto dur = entry();
    ASSERT_TRUE(dur);
    dur->call("CToolShow", {});
    EXPECT_EQ(CD_Form::instance(), nullptr);
    EXPECT_FALSE(shellFlags().paletteShown);
    dur->call("App_Qt", {"True"});
    EXPECT_EQ(readSetting("Corp"), "7 7 7 7");  // an unload without a load keeps what was saved

    // The call that was refused above now succeeds, so the refusal leaves nothing behind that
    // blocks a later opening.
    document = application.CreateDocument();
    dur->call("CToolShow", {});
    ASSERT_NE(CD_Form::instance(), nullptr);
    EXPECT_TRUE(shellFlags().paletteShown);
    EXPECT_EQ(CD_Form::instance()->parentWidget(), &host);
    EXPECT_TRUE(CD_Form::instance()->titleButton(0)->isEnabled());
}

TEST_F(Palette, ItsSettingsSurviveARestart) {
    document = application.CreateDocument();
    auto dur = entry();
    dur->call("CToolShow", {});
    CD_Form* form = CD_Form::instance();
    ASSERT_TRUE(form);
    // The first and third marks boxes supply the first and third fields of "Corp": "5 mm" loses
    // its space and an empty box is stored as 0, which gives "5mm 3 0 0.1". The other two fields
    // are not touched here and keep what the load gave them.
    setAsUser(findControl("Mark_T(0)", form), "5 mm");
    setAsUser(findControl("Mark_T(2)", form), "");
    setAsUser(findControl("Add_La(0)", form), "0");
    setAsUser(findControl("Check_Md(9)", form), "1");
    form->move(80, 60);
    dur->call("App_Qt", {"True"});
    EXPECT_EQ(CD_Form::instance(), nullptr);
    EXPECT_EQ(readSetting("Corp"), "5mm 3 0 0.1");
    // Positions are stored at fifteen units a pixel: 80 x 15 = 1200 and 60 x 15 = 900. The load
    // divides again, and pos() below is (80, 60) once more.
    EXPECT_EQ(readSetting("WindowPos"), "1200 900");

    dur->call("CToolShow", {});
    form = CD_Form::instance();
    ASSERT_TRUE(form);
    EXPECT_EQ(static_cast<TextBox*>(findControl("Mark_T(0)", form))->value(), "5mm");
    // The box emptied before the unload comes back as "0", not empty, since 0 is what was stored
    // for it.
    EXPECT_EQ(static_cast<TextBox*>(findControl("Mark_T(2)", form))->value(), "0");
    EXPECT_EQ(static_cast<CheckBox*>(findControl("Add_La(0)", form))->value(), 0);
    EXPECT_EQ(static_cast<CheckBox*>(findControl("Check_Md(9)", form))->value(), 1);
    EXPECT_EQ(form->pos(), QPoint(80, 60));
}

TEST_F(Palette, PagesTabsAndCollapse) {
    document = application.CreateDocument();
    entry()->call("CToolShow", {});
    CD_Form* form = CD_Form::instance();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->pageInView(), 0);
    // This tab does two things: it brings page 6 into view and exchanges the row of page buttons,
    // so the button for page 7 appears and the one for page 0 goes. Only after that can the next
    // click reach page 7.
    clickAsUser(findControl("jcbutton7(1)", form));
    EXPECT_EQ(form->pageInView(), 6);
    EXPECT_TRUE(findControl("jcbutton1(7)", form)->isVisibleTo(form));
    EXPECT_FALSE(findControl("jcbutton1(0)", form)->isVisibleTo(form));
    clickAsUser(findControl("jcbutton1(7)", form));
    EXPECT_EQ(form->pageInView(), 7);
    clickAsUser(findControl("From_bt(2)", form));
    EXPECT_EQ(form->pageInView(), 10);

    clickAsUser(findControl("From_bt(0)", form));
    EXPECT_TRUE(form->collapsed());
    EXPECT_EQ(form->size(), QSize(137, 25));
    clickAsUser(findControl("From_bt(0)", form));
    EXPECT_FALSE(form->collapsed());
}

TEST_F(Palette, DocksAtTheHostsEdgeAndEmbedsInside) {
    document = application.CreateDocument();
    entry()->call("CToolShow", {});
    CD_Form* form = CD_Form::instance();
    ASSERT_TRUE(form);
    form->hidW();  // a collapsed palette is opened when it docks
    // Moving alone docks nothing; endDrag() judges the place where the palette stands at that
    // moment. The embedded palette's position is relative to the host, so x = 0 is the host's left
    // edge.
    form->move(0, 200);
    form->endDrag();
    EXPECT_EQ(form->dockSide(), DockSide::Left);
    EXPECT_TRUE(shellFlags().paletteDocked);
    EXPECT_TRUE(form->isWindow());
    EXPECT_FALSE(form->collapsed());

    // A docked palette is a window of its own, so this position is in screen coordinates and is
    // taken from the host's geometry. Taking off half the palette's size centres it on the host,
    // away from the edges that dock it.
    form->move(host.geometry().center() - QPoint(form->width() / 2, form->height() / 2));
    form->endDrag();
    EXPECT_FALSE(form->docked());
    EXPECT_FALSE(shellFlags().paletteDocked);
    EXPECT_EQ(form->parentWidget(), &host);
}

TEST_F(Palette, TheHookCollapsesAfterListedToolsOnly) {
    document = application.CreateDocument();
    entry()->call("CToolShow", {});
    CD_Form* form = CD_Form::instance();
    ASSERT_TRUE(form);
    form->AfterFeature("开始拼版");
    EXPECT_FALSE(form->collapsed());
    auto* list = static_cast<ListView*>(findControl("Auto_List", form));
    // Ticking a row has no effect until Auto_BT(0) takes the ticks over into the list of tools
    // that the hook consults.
    list->setChecked(24, true);  // "开始拼版"
    clickAsUser(findControl("Auto_BT(0)", form));
    EXPECT_EQ(form->autoHideTools(), " /开始拼版");
    // The name reported here is shorter than the listed one, 拼版 against 开始拼版, and the palette
    // still collapses: a name need not equal its entry.
    form->AfterFeature("拼版");
    EXPECT_TRUE(form->collapsed());
    // Two characters for each of 37 entries, 74 in all, so a change in the number of entries
    // changes this length.
    EXPECT_EQ(readSetting("Auto_CK")->size(), 37u * 2);
}

/// Answers each input box with the next of `answers` (cancelling when none is left) and keeps its prompt.
class AnsweringPrompter : public test::RecordingPrompter {
public:
    std::optional<std::string> input(const std::string& prompt, const std::string&,
                                     const std::string&) override {
        // Kept before the answers are looked at, so a cancelled question is counted as well.
        prompts.push_back(prompt);
        if (answers.empty()) return std::nullopt;
        std::string answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<std::string> answers;
    std::vector<std::string> prompts;
};

TEST_F(Palette, TheCompanyLabelAsksForItsNameOnTheFirstTickOnly) {
    document = application.CreateDocument();
    entry()->call("CToolShow", {});
    CD_Form* form = CD_Form::instance();
    ASSERT_TRUE(form);
    AnsweringPrompter prompter;
    prompter.answers = {"印前公司"};
    QWidget* company = findControl("Add_La(2)", form);
    setAsUser(company, "1");
    // The setting holds the name, a comma and the state of the tick.
    EXPECT_EQ(readSetting("Comp"), "印前公司,1");
    setAsUser(company, "0");
    EXPECT_EQ(readSetting("Comp"), "印前公司,1");  // unticking writes nothing once a state is kept
    setAsUser(company, "1");
    EXPECT_EQ(readSetting("Comp"), "印前公司,1");
    EXPECT_EQ(prompter.prompts, std::vector<std::string>{"请输入公司名："});

    // A name kept without a state gets one; a cancelled first question still stores the state.
    writeSetting("Comp", "旧名");
    // The kept text has no comma, so it is taken as a name alone and the state is added behind it.
    setAsUser(company, "0");
    EXPECT_EQ(readSetting("Comp"), "旧名,0");
    // Emptying the setting makes the next tick ask again. The only answer was used up by the first
    // tick, so this question is cancelled and an empty name is stored before the comma.
    writeSetting("Comp", "");
    setAsUser(company, "1");
    EXPECT_EQ(readSetting("Comp"), ",1");
}

/// A host window as the program's: a menu bar, a toolbar and the document's tabs over the canvas.
void furnish(QMainWindow& host) {
    host.menuBar()->addMenu("文件(&F)");
    host.addToolBar("工具栏")->addAction("印前Ovelin");
    auto* tabs = new QTabWidget;
    tabs->addTab(new QWidget, "job.ovl");
    host.setCentralWidget(tabs);
    host.resize(1000, 600);  // lower than the palette
    // Lets the layout settle, as the tests read the geometry of the bars and the free area
    // straight afterwards.
    QApplication::processEvents();
}

// The palette opens flush with the window's right edge, where a drop docks it: a click on its title or
// between its controls that moves nothing is no drop, and leaves it where it is.
TEST_F(Palette, AClickThatMovesNothingDocksNothing) {
    furnish(host);
    document = application.CreateDocument();
    openPalette();
    const QPoint before = form()->pos();
    for (QWidget* target : {control("F_Cap"), static_cast<QWidget*>(form())}) {
        const QPointF at(5, 5);
        const QPointF global = target->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        // Released at the very point of the press, so the distance dragged is zero. sendEvent()
        // delivers at once, and the palette can be checked without running the event loop.
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        EXPECT_FALSE(form()->docked()) << target->objectName().toStdString();
        EXPECT_EQ(form()->parentWidget(), &host);
        EXPECT_EQ(form()->pos(), before);
    }
}

TEST_F(Palette, OpensBesideThePageBelowTheMenuAndToolbarsAndStaysThere) {
    furnish(host);
    document = application.CreateDocument();
    openPalette();
    const QRect area = CD_Form::hostFreeArea();
    const QWidget* toolbar = host.findChild<QToolBar*>();
    EXPECT_GE(area.top(), toolbar->geometry().bottom());
    EXPECT_GE(area.top(), host.menuBar()->geometry().bottom());
    EXPECT_EQ(form()->geometry().topRight(), area.topRight());
    EXPECT_TRUE(area.contains(form()->geometry()));

    // Where the operator put it, kept within the area when the window shrinks and grown back after.
    form()->move(area.left() + 100, area.top() + 50);
    const int tall = form()->height();
    host.resize(800, 450);
    QApplication::processEvents();
    EXPECT_TRUE(CD_Form::hostFreeArea().contains(form()->geometry()));
    host.resize(1000, 600);
    QApplication::processEvents();
    // The left offset of 100 and the full height return, but the 50 pixels below the area's top do
    // not: the window is lower than the palette, which leaves no room to stand further down.
    EXPECT_EQ(form()->geometry(), QRect(QPoint(area.left() + 100, area.top()), QSize(form()->width(), tall)));

    // Dropped over the toolbar (yet not so high that it docks), it comes to rest below it; the next start
    // finds it there.
    form()->move(300, area.top() - 30);
    form()->endDrag();
    EXPECT_EQ(form()->pos(), QPoint(300, area.top()));
    // The place where the palette came to rest is what gets stored, not the point 30 pixels higher
    // where it was dropped.
    entry()->call("App_Qt", {"True"});
    openPalette();
    EXPECT_EQ(form()->pos(), QPoint(300, area.top()));
}

TEST_F(Palette, EveryButtonOfAPageCanBeScrolledToAndTheWheelChangesNoSettingInPassing) {
    furnish(host);
    document = application.CreateDocument();
    openPalette();
    auto* scroll = form()->findChild<QScrollArea*>("Frame1(0)");
    ASSERT_TRUE(scroll);
    QWidget* marks = control("DoMarkCrop(0)");  // 生成角线, at the foot of the page
    scroll->ensureWidgetVisible(marks);
    EXPECT_TRUE(scroll->viewport()->rect().contains(
        QRect(marks->mapTo(scroll->viewport(), QPoint(0, 0)), marks->size())));
    // Back to the top, so that any scroll value above zero further down can only come from the
    // wheel.
    scroll->verticalScrollBar()->setValue(0);

    QComboBox* combo = nullptr;
    // The box must stand at its first entry and have a second one, or a downward turn could not
    // change it and the check would prove nothing.
    for (auto* box : form()->page(0)->findChildren<QComboBox*>())
        if (box->isVisibleTo(form()) && box->count() > 1 && box->currentIndex() == 0) {
            combo = box;
            break;
        }
    ASSERT_TRUE(combo);
    const auto turn = [&] {
        // One notch downwards, which in a combo box that accepts it selects the next entry.
        QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
    };
    turn();
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    // StrongFocus takes focus by click and Tab but not by wheel; with WheelFocus, passing over the
    // box would give it the focus and so the wheel.
    EXPECT_EQ(combo->focusPolicy(), Qt::StrongFocus);
    // Given the focus, it takes the wheel.
    host.activateWindow();
    // A widget has the focus only in the active window, so setFocus() alone would not satisfy the
    // check below.
    QApplication::setActiveWindow(&host);
    combo->setFocus();
    ASSERT_TRUE(combo->hasFocus());
    turn();
    EXPECT_EQ(combo->currentIndex(), 1);
}

TEST_F(Palette, TheSeparationPreviewOpensBesideThePageOppositeThePalette) {
    furnish(host);
    document = application.CreateDocument();
    openPalette();
    runCommand("ShowSeparationPreview");
    QWidget* preview = host.findChild<QWidget*>("cSepForm");
    ASSERT_TRUE(preview);
    const QRect area = CD_Form::hostFreeArea();
    EXPECT_EQ(preview->pos(), area.topLeft());
    EXPECT_TRUE(area.contains(preview->geometry()));
    EXPECT_FALSE(preview->geometry().intersects(form()->geometry()));
    // Moved, closed and opened again, it comes back there, kept within the area.
    preview->move(area.left() + 40, 5);
    runCommand("CloseSeparationPreview");
    // Carries out pending deletions now; otherwise the search by name could still find the closed
    // preview instead of the new one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    runCommand("ShowSeparationPreview");
    preview = host.findChild<QWidget*>("cSepForm");
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->pos(), QPoint(area.left() + 40, area.top()));

    // Dragged by its title over the toolbar, it comes to rest below it.
    QWidget* title = preview->findChild<QWidget*>("Label1");
    ASSERT_TRUE(title);
    const auto mouse = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        // The local point is worked out anew for each event because the title moves with its
        // window during the drag. A move event names no button of its own; the held one is in
        // `buttons`.
        QMouseEvent event(type, title->mapFromGlobal(QPointF(global)), QPointF(global),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(title, &event);
    };
    // Taken once, before the press, so later points are offsets from a fixed place on the screen.
    // Going up by area.top() + 20 from a window standing at area.top() would put it at -20, above
    // the host's own top.
    const QPoint grip = title->mapToGlobal(QPoint(5, 5));
    mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    mouse(QEvent::MouseMove, grip - QPoint(0, area.top() + 20), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, grip - QPoint(0, area.top() + 20), Qt::NoButton);
    EXPECT_EQ(preview->pos(), QPoint(area.left() + 40, area.top()));
    runCommand("CloseSeparationPreview");
}

}  // namespace
}  // namespace ovelin
