/*
 * Drives the widgets two ways, through their setters and through setAsUser and clickAsUser, and
 * checks which handlers run for each. Most control tests build a fresh Form, whose handlers count
 * into its runs map, find a control by its object name, act on it and then read the counts. The
 * other tests build the widgets they need and cover long row lists, focus, unit conversion and
 * where new windows come up. Several of them show real windows and send Qt events, so a running
 * QApplication is required.
 */
#include <gtest/gtest.h>
#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>

#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"
#include "platform/controls/first_place.h"
#include "platform/controls/units.h"
#include "platform/controls/user.h"

namespace ovelin {
namespace {

/// A window with one control of each kind, each counting the runs of its handler.
struct Form {
    QWidget window;
    std::map<QString, int> runs;
    // The array names its members from this text and their index, as in jcbutton1(5), which is how
    // findControl reaches them.
    ControlArray<MultiButton> pages{"jcbutton1"};
    std::vector<int> clickedPages;

    Form() {
        window.setObjectName("CD_Form");
        auto* layout = new QVBoxLayout(&window);
        // The returned handler takes no arguments, so Qt can connect it to signals of differing
        // signatures. It holds its own copy of the name, because the reference passed in ends with
        // the connect call. A key enters runs at the first run, so an empty map means that no
        // handler ran.
        const auto count = [this](const QString& name) { return [this, name] { ++runs[name]; }; };
        // The gap between 1 and 5 is deliberate test data: at(2) has to give null, and highest()
        // has to give 5 rather than the member count.
        for (int index : {0, 1, 5})
            layout->addWidget(pages.add(index, new MultiButton("页" + QString::number(index))));
        // Only page 1 is a toggle. Page 0 stays a plain button, which the error cases rely on when
        // they try to set a value on it.
        pages[1]->setToggle(true);
        pages.on(&MultiButton::clicked, [this](int index) { clickedPages.push_back(index); });

        auto* check = add<CheckBox>(layout, "Check_Md(10)");
        QObject::connect(check, &CheckBox::clicked, count("Check_Md(10)"));
        auto* optionA = add<OptionButton>(layout, "Rd_ty(0)");
        auto* optionB = add<OptionButton>(layout, "Rd_ty(1)");
        QObject::connect(optionA, &OptionButton::clicked, count("Rd_ty(0)"));
        QObject::connect(optionB, &OptionButton::clicked, count("Rd_ty(1)"));
        auto* text = add<TextBox>(layout, "Off_T(0)");
        QObject::connect(text, &TextBox::textEdited, count("Off_T(0)"));
        auto* combo = add<ComboBox>(layout, "Sp_b");
        combo->addItems({"A4", "A3", "B5"});
        QObject::connect(combo, &ComboBox::activated, count("Sp_b"));
        auto* list = add<ListBox>(layout, "Fd_List(0)");
        list->setCheckable(true);
        for (const char* row : {"文字", "位图"}) list->addRow(row);
        QObject::connect(list, &ListBox::rowClicked, count("Fd_List(0)"));
        QObject::connect(list, &ListBox::rowChecked, count("Fd_List(0).checked"));
        auto* rows = add<RowList>(layout, "Fd_List(1)");
        // Rows count from 0 but their texts from 1, so "行 2" is row 1, and "行 4" does not exist
        // among these three rows.
        rows->setRows(3, [](int row) { return "行 " + QString::number(row + 1); });
        QObject::connect(rows, &RowList::rowClicked, count("Fd_List(1)"));
        auto* tree = add<TreeView>(layout, "TreeView1");
        // The inner call runs first and its node becomes the parent, so "小字" sits one level below
        // "全部".
        tree->addNode("小字", tree->addNode("全部"));
        QObject::connect(tree, &TreeView::nodeClicked, count("TreeView1"));
        auto* view = add<ListView>(layout, "ListView1");
        view->setColumns({"颜色", "数量"});
        view->setCheckable(true);
        view->addRow({"PANTONE 185 C", "3"});
        QObject::connect(view, &ListView::rowClicked, count("ListView1"));
        QObject::connect(view, &ListView::rowChecked, count("ListView1.checked"));
        auto* swatch = add<Swatch>(layout, "cmFind");
        QObject::connect(swatch, &Swatch::clicked, count("cmFind"));
        // Counted apart from clicked, since toggled also fires when code changes the state.
        QObject::connect(pages[1], &MultiButton::toggled, count("jcbutton1(1).toggled"));
    }

    // The layout is already installed on the window, so addWidget makes the window the control's
    // parent. That gives the window ownership and puts the control within reach of findControl.
    template <class Control>
    Control* add(QBoxLayout* layout, const QString& name) {
        auto* control = new Control;
        control->setObjectName(name);
        layout->addWidget(control);
        return control;
    }
    // The cast gives null when the control is of another type. EXPECT is used because GoogleTest's
    // ASSERT macros return without a value and cannot stand in a function that returns one.
    template <class Control>
    Control* get(const QString& name) {
        auto* control = qobject_cast<Control*>(findControl(name, &window));
        EXPECT_TRUE(control) << name.toStdString();
        return control;
    }
};

// Calls a setter on one control of each kind. The map is compared whole, so a handler that ran
// unexpectedly shows up as an extra key.
TEST(Controls, SettingFromCodeRunsNoHandler) {
    Form form;
    form.get<CheckBox>("Check_Md(10)")->setValue(1);
    form.get<OptionButton>("Rd_ty(1)")->setValue(true);
    form.get<TextBox>("Off_T(0)")->setValue("3");
    form.get<ComboBox>("Sp_b")->chooseText("A3");
    form.get<ListBox>("Fd_List(0)")->setChecked(1, true);
    form.get<ListBox>("Fd_List(0)")->setCurrentRow(1);
    form.get<RowList>("Fd_List(1)")->setCurrentRow(2);
    form.get<RowList>("Fd_List(1)")->rowsChanged();
    form.get<TreeView>("TreeView1")->setCurrentItem(form.get<TreeView>("TreeView1")->findNode("小字"));
    form.get<ListView>("ListView1")->setChecked(0, true);
    form.get<Swatch>("cmFind")->setColour(QColor(Qt::red));
    form.pages[1]->setValue(true);
    // Only the toggle's own state signal fired, which no handler is on.
    EXPECT_EQ(form.runs, (std::map<QString, int>{{"jcbutton1(1).toggled", 1}}));
    EXPECT_TRUE(form.clickedPages.empty());
    // Shows that the setters did take effect; setters that did nothing would satisfy the checks on
    // silence as well.
    EXPECT_EQ(form.get<ListBox>("Fd_List(0)")->isChecked(1), true);
    EXPECT_EQ(form.get<ComboBox>("Sp_b")->currentText(), "A3");
}

TEST(Controls, ActingAsAUserRunsEachHandlerOnce) {
    Form form;
    const struct {
        const char* control;
        const char* value;  // null: a click
        const char* handler;
    } cases[] = {
        {"Check_Md(10)", "1", "Check_Md(10)"},
        {"CD_Form.Rd_ty(1)", "1", "Rd_ty(1)"},  // through its window's name
        {"Off_T(0)", "2.5", "Off_T(0)"},
        {"Sp_b", "B5", "Sp_b"},
        {"Fd_List(0)", "位图", "Fd_List(0)"},
        {"Fd_List(1)", "行 2", "Fd_List(1)"},
        {"TreeView1", "小字", "TreeView1"},
        {"ListView1", "PANTONE 185 C", "ListView1"},
        {"cmFind", nullptr, "cmFind"},
    };
    // The cases share one form, which works because no two of them use the same handler: each
    // count goes from 0 to 1 in its own turn.
    for (const auto& c : cases) {
        QWidget* control = findControl(c.control, &form.window);
        c.value ? setAsUser(control, c.value) : clickAsUser(control);
        EXPECT_EQ(form.runs[c.handler], 1) << c.control;
    }
    EXPECT_EQ(form.get<TextBox>("Off_T(0)")->text(), "2.5");
    // "B5" is the third of A4, A3, B5, hence index 2.
    EXPECT_EQ(form.get<ComboBox>("Sp_b")->currentIndex(), 2);
    EXPECT_EQ(form.get<ListBox>("Fd_List(0)")->currentRow(), 1);
    EXPECT_EQ(form.get<RowList>("Fd_List(1)")->currentRow(), 1);

    // Already so: left alone.
    setAsUser(form.get<CheckBox>("Check_Md(10)"), "1");
    setAsUser(form.get<OptionButton>("Rd_ty(1)"), "1");
    EXPECT_EQ(form.runs["Check_Md(10)"], 1);
    EXPECT_EQ(form.runs["Rd_ty(1)"], 1);
    // Unlike the two calls before it, this one asks for a change, from 1 to 0, so the handler runs
    // a second time.
    setAsUser(form.get<CheckBox>("Check_Md(10)"), "0");
    EXPECT_EQ(form.runs["Check_Md(10)"], 2);
    EXPECT_EQ(form.get<CheckBox>("Check_Md(10)")->value(), 0);
}

TEST(Controls, WhatAPersonCannotDoIsAnError) {
    Form form;
    form.get<CheckBox>("Check_Md(10)")->setEnabled(false);
    // The option must be on for the "0" case to mean anything. Were it off, asking for "0" would
    // find it already so and be left alone instead of throwing.
    form.get<OptionButton>("Rd_ty(0)")->setValue(true);
    const struct {
        const char* control;
        const char* value;
    } cases[] = {
        {"Check_Md(10)", "1"},                            // disabled
        {"Rd_ty(0)", "0"},                                // an option is cleared by choosing another
        {"Sp_b", "A0"},                                   // no such row
        {"Fd_List(0)", "矢量"},                           // no such row
        {"Fd_List(1)", "行 4"},   {"Off_T(0)", nullptr},  // a text box is not clicked
        {"jcbutton1(0)", "1"},                            // not a toggle
        {"Check_Md(11)", "1"},                            // no such control
        {"CD_Form.Nothing", "1"},
    };
    // Lookup and action are both inside the statement, so a name that is not found and an action
    // that is refused count alike as a ControlError.
    for (const auto& c : cases)
        EXPECT_THROW(
            {
                QWidget* control = findControl(c.control, &form.window);
                c.value ? setAsUser(control, c.value) : clickAsUser(control);
            },
            ControlError)
            << c.control;
    // A refusal has to come before any handler runs; an error thrown after the signal would leave
    // a key here.
    EXPECT_TRUE(form.runs.empty());
}

TEST(ControlArray, NamesItsMembersAndTellsTheHandlerWhichOne) {
    Form form;
    EXPECT_EQ(form.pages[5]->objectName(), "jcbutton1(5)");
    EXPECT_EQ(form.pages.at(2), nullptr);
    EXPECT_EQ(form.pages.lowest(), 0);
    EXPECT_EQ(form.pages.highest(), 5);
    // Members added after the handler get it too.
    auto* late = form.pages.add(7, new MultiButton("页7", &form.window));
    // The order differs from the order of adding, so a handler given a position or the latest
    // index would fail. Page 7 is in no layout and is found because the window was passed as its
    // parent.
    for (int index : {5, 0, 7}) clickAsUser(findControl(indexedName("jcbutton1", index), &form.window));
    EXPECT_EQ(form.clickedPages, (std::vector<int>{5, 0, 7}));

    // The handler may take the signal's arguments after the index.
    std::vector<std::pair<int, QPoint>> moves;
    form.pages.on(&MultiButton::mouseMoved, [&](int index, QPoint at, Qt::MouseButtons) {
        moves.push_back({index, at});
    });
    form.window.show();
    QTest::mouseMove(late, QPoint(4, 3));
    ASSERT_FALSE(moves.empty());
    // Only the last move is compared, as showing the window and moving the pointer may report more
    // than one.
    EXPECT_EQ(moves.back(), std::make_pair(7, QPoint(4, 3)));
}

// A click flips the state from off to on, and setting "0" then has to act as a second click to
// turn it off, which makes two clicks in all.
TEST(Controls, AToggleButtonPressesAndReleases) {
    MultiButton button("常用");
    button.setToggle(true);
    int clicks = 0;
    QObject::connect(&button, &MultiButton::clicked, [&] { ++clicks; });
    clickAsUser(&button);
    EXPECT_TRUE(button.value());
    setAsUser(&button, "0");
    EXPECT_FALSE(button.value());
    EXPECT_EQ(clicks, 2);
}

TEST(Controls, UserTicksInListsAreToldApartFromCode) {
    Form form;
    auto* list = form.get<ListBox>("Fd_List(0)");
    auto* view = form.get<ListView>("ListView1");
    // Ticking from code first makes the later Unchecked a real change, while also showing that
    // setChecked stays silent.
    list->setChecked(0, true);
    view->setChecked(0, true);
    EXPECT_EQ(form.runs.count("Fd_List(0).checked") + form.runs.count("ListView1.checked"), 0u);
    // The item's own box, as the view changes it under a click.
    list->item(0)->setCheckState(Qt::Unchecked);
    // Writing to the item goes round the widget's own setChecked, so the widget takes the change
    // for the user's and emits rowChecked.
    view->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(form.runs["Fd_List(0).checked"], 1);
    EXPECT_EQ(form.runs["ListView1.checked"], 1);
    EXPECT_FALSE(view->isChecked(0));
}

// Holds addRows to the result of repeated addRow calls, including an empty text in the middle,
// which must still become a row. Both checkable settings are tried because flags and check state
// depend on them.
TEST(Controls, RowsAddedTogetherAreThoseAddedOneByOne) {
    for (const bool checkable : {false, true}) {
        ListBox single, together;
        single.setCheckable(checkable);
        together.setCheckable(checkable);
        const QStringList rows{"文字", "", "位图"};
        for (const QString& row : rows) single.addRow(row);
        together.addRows(rows);
        ASSERT_EQ(together.count(), 3);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(together.rowText(row), rows[row]);
            EXPECT_EQ(together.item(row)->flags(), single.item(row)->flags());
            EXPECT_EQ(together.item(row)->data(Qt::CheckStateRole),
                      single.item(row)->data(Qt::CheckStateRole));
        }
    }
}

TEST(Controls, ARowListMakesOnlyTheRowsItShows) {
    std::vector<QString> texts(1'000'000);
    for (size_t i = 0; i < texts.size(); ++i) texts[i] = QString::number(i);
    long long asked = 0;
    RowList list;
    list.resize(200, 300);
    // The list asks this function for a text when it needs one. The function refers to texts and
    // asked, which are declared before the list and so outlive it.
    list.setRows(int(texts.size()), [&](int row) {
        ++asked;
        return texts[size_t(row)];
    });
    list.show();
    list.scrollToBottom();
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.repaint();
    // Checked ahead of the findRow calls below, since a search may ask for far more rows than
    // painting does.
    EXPECT_GT(asked, 0);
    EXPECT_LT(asked, 1000);  // the rows painted, two screens of them, and one measured
    EXPECT_EQ(list.count(), 1'000'000);
    EXPECT_EQ(list.rowText(999'999), "999999");
    // One past the last row must give an empty text without asking the function, which would index
    // beyond the vector.
    EXPECT_EQ(list.rowText(1'000'000), "");
    EXPECT_EQ(list.findRow("5"), 5);
    EXPECT_EQ(list.findRow("a"), -1);

    // A click of the mouse on a row shown tells which row it is.
    std::vector<int> clicked;
    QObject::connect(&list, &RowList::rowClicked, [&](int row) { clicked.push_back(row); });
    const QModelIndex last = list.model()->index(999'998, 0);
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
    // list. The row is on screen because the list was scrolled to the bottom.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(last).center());
    EXPECT_EQ(clicked, std::vector<int>{999'998});
    EXPECT_EQ(list.currentRow(), 999'998);

    // A text that changed reads anew; new rows leave none current.
    list.setCurrentRow(5);
    texts[5] = "五√";
    // The list cannot see that the vector changed; this call tells it that the texts may differ.
    list.rowsChanged();
    EXPECT_EQ(list.model()->index(5, 0).data().toString(), "五√");
    list.setRows({"甲", "乙"});
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_EQ(list.rowText(1), "乙");
    list.clear();
    EXPECT_EQ(list.count(), 0);
    // With no rows even an empty text matches nothing, although rowText gives an empty text for a
    // row out of range.
    EXPECT_EQ(list.findRow(""), -1);
}

TEST(TextBox, SelectsAllItsTextWhenItGetsTheFocus) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new TextBox("3");
    auto* second = new TextBox("出血 3 mm");
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    // Qt gives keyboard focus only within the active window, so without this the focus checks
    // could fail.
    QApplication::setActiveWindow(&window);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(second->selectedText(), "出血 3 mm");
    QTest::keyClicks(second, "5");
    // The typed key replaces the selection. Had the text not been selected, the old text would
    // still be there beside the 5.
    EXPECT_EQ(second->text(), "5");
    QTest::mouseClick(first, Qt::LeftButton);
    // A mouse press in a line edit normally places the cursor and drops the selection, so focus by
    // click has to be covered separately from focus by Tab.
    EXPECT_EQ(first->selectedText(), "3");
}

TEST(ControlsView, BringsTheControlsPageIntoView) {
    QStackedWidget pages;
    auto* first = new QWidget;
    auto* second = new QWidget;
    auto* inner = new QWidget(second);
    auto* box = new CheckBox("自动", inner);
    box->setObjectName("auto_Chal(1)");
    pages.addWidget(first);
    pages.addWidget(second);
    // The stack starts on its first page, and the box lies two levels below the stack's second
    // page, so the search for the page must climb past the inner widget.
    bringIntoView(findControl("auto_Chal(1)", &pages));
    EXPECT_EQ(pages.currentWidget(), second);
}

// The figures follow 15 twips to a pixel: 27 × 15 = 405, and 400 / 15 = 26.7 rounds to 27. In the
// BGR number red is the low byte, so 12, 34, 56 becomes 0x563412.
TEST(Units, TwipsAndColours) {
    EXPECT_EQ(pixelsToTwips(27), 405);
    EXPECT_EQ(twipsToPixels(400.0), 27);  // 26.7
    EXPECT_EQ(twipsToPixels(QPoint(600, -15)), QPoint(40, -1));
    EXPECT_EQ(paletteBackground(), QColor(0xED, 0xEC, 0xE9));
    EXPECT_EQ(colourToBgr(QColor(0x12, 0x34, 0x56)), 0x563412u);
    EXPECT_EQ(colourToBgr(colourFromBgr(0xE9ECED)), 0xE9ECEDu);
}

}  // namespace
}  // namespace ovelin

namespace ovelin {
namespace {

// Centring 400 by 200 gives x = 100 + 600 - 200 = 500 and y = 120 + 350 - 100 = 370. The 900 high
// window starts at the area's top, 120, would end at 1020 and is pulled up to 100. Where both
// edges cannot fit, the left or top wins: the 1200 high window ends up at 0.
TEST(FirstPlace, CentresOverTheAreaAndStaysOnTheScreen) {
    const QRect screen(0, 0, 1600, 1000);
    const QRect area(100, 120, 1200, 700);  // below the menus of a window at 100,60
    struct Case {
        QSize size;
        QRect want;
    } cases[] = {
        {{400, 200}, {500, 370, 400, 200}},    // centred
        {{1200, 800}, {100, 120, 1200, 800}},  // taller than the area: its top at the area's
        {{1800, 900}, {0, 100, 1800, 900}},    // wider than the screen: its left on the screen
        {{300, 1200}, {550, 0, 300, 1200}},    // taller than the screen: its top on the screen
    };
    for (const Case& one : cases) EXPECT_EQ(firstPlace(one.size, area, screen), one.want) << one.size.width();
    // A host off the screen's right: the window is pulled in.
    EXPECT_EQ(firstPlace({400, 200}, area.translated(1000, 0), screen), QRect(1200, 370, 400, 200));
}

TEST(FirstPlace, ToolWindowsAndDialogsComeUpOverThePageAndKeepWhereTheyWereMoved) {
    QMainWindow host;
    host.menuBar()->addMenu("文件");
    host.addToolBar("工具")->addAction("印前");
    host.setCentralWidget(new QWidget);
    host.setGeometry(40, 30, 700, 500);
    placeNewWindowsOver(host);
    host.show();
    // Lets the menu bar and toolbar take their places before the working area is measured.
    QApplication::processEvents();
    const QRect area = workingArea(host);
    ASSERT_GT(area.top(), host.geometry().top());  // below the menu bar and the toolbar

    QWidget tool(&host, Qt::Tool | Qt::WindowStaysOnTopHint);
    tool.resize(300, 120);
    tool.show();
    // Centred but for the window's frame, which the system adds.
    EXPECT_LE((tool.geometry().center() - area.center()).manhattanLength(), 8);
    EXPECT_TRUE(area.contains(tool.frameGeometry()));
    // Placing moves a window but must not resize it.
    EXPECT_EQ(tool.size(), QSize(300, 120));
    // Moved by the operator, closed and shown again: where it was moved.
    tool.move(60, 500);
    tool.hide();
    tool.show();
    // Centring would put the tool window far from 60,500, so this position shows that the second
    // show did not place it again.
    EXPECT_EQ(tool.pos(), QPoint(60, 500));

    QDialog dialog(&host);
    dialog.resize(200, 100);
    dialog.show();
    EXPECT_TRUE(area.contains(dialog.geometry())) << dialog.x() << "," << dialog.y();

    // A window its own code puts somewhere stays there.
    QWidget placed(nullptr, Qt::Tool);
    placed.resize(100, 50);
    // The move comes before the first show, and that is what marks the position as chosen by the
    // window's own code.
    placed.move(5, 6);
    placed.show();
    EXPECT_EQ(placed.pos(), QPoint(5, 6));
}

}  // namespace
}  // namespace ovelin
