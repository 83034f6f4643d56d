// The common-tools bar of the palette's first page ("∝ 快捷功能 <", "∝ 个性粘贴 <"), the quick-command
// dispatcher that it shares with the host toolbar, and the toolbar's single quick tools.

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "addin/bleed/bleed.h"
#include "addin/entry/commands.h"
#include "addin/importexport/publish.h"
#include "addin/pages/pages_panel.h"
#include "addin/palette/about_dialog.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/quick/quick.h"
#include "addin/shared/command.h"
#include "addin/shared/layers.h"
#include "addin/shared/numbers.h"
#include "addin/shared/shell.h"
#include "platform/clock.h"
#include "platform/controls/user.h"
#include "platform/prompts.h"
#include "platform/settings.h"

namespace ovelin {
namespace {

/// 全部转曲 with its progress splash, which goes on every way out.
void convertAllTexts(HostDocument document) {
    // A guard object, because an exception out of allTextToCurves would skip a plain unload call
    // placed after it.
    struct Splash {
        ~Splash() { Sd_Dag::unload(); }
    } splash;
    const double start = elapsedMs();
    // The call with page 0 opens the splash and gives the bar its maximum. Later calls use the
    // existing instance without testing it, so the call with page 0 has to come first.
    allTextToCurves(document, true, [start](int page, int converted, int total) {
        Sd_Dag& shown = page == 0 ? Sd_Dag::show() : *Sd_Dag::instance();
        if (page == 0) {
            shown.Label3->setText(QString("1/%1").arg(total));
            shown.Label2->setText("已用0秒");
            shown.XPProgressBar1->setMaximum(total);
        } else {
            // The cast cuts to whole seconds, so 2999 ms is passed on as 2. The status, colour,
            // count and value of the result are optional, and a missing one leaves the splash as
            // the last call set it.
            const TextSplash next = textSplash(page, converted, total, int((elapsedMs() - start) / 1000));
            if (next.status) shown.Label1->setText(QString::fromStdString(*next.status));
            if (next.colour)
                shown.Label1->setStyleSheet(QString("color: rgb(%1, %2, %3);")
                                                .arg((*next.colour)[0])
                                                .arg((*next.colour)[1])
                                                .arg((*next.colour)[2]));
            if (next.count) shown.Label3->setText(QString::fromStdString(*next.count));
            shown.Label2->setText(QString::fromStdString(next.elapsed));
            if (next.value) shown.XPProgressBar1->setValue(*next.value);
        }
        // repaint draws at once. update would only queue the drawing for the event loop, which
        // gets no turn here unless the conversion itself gives it one.
        shown.repaint();
    });
}

// An empty message means that there is nothing to tell, so callers silence a result by clearing
// its message.
void tellPageTool(const PageToolResult& result) {
    if (!result.message.empty()) showMessage(result.message, "温馨提示", result.icon);
}

/// A box or list of the bar, by name; unticked or empty while the palette is not loaded.
QWidget* barControl(const char* name) {
    // Looked up through the loaded palette and not through a QuickBar member, because the toolbar
    // can run the same commands when no bar exists.
    CD_Form* palette = CD_Form::instance();
    return palette ? findControl(name, palette) : nullptr;
}
bool ticked(const char* name) {
    const auto* box = qobject_cast<QCheckBox*>(barControl(name));
    return box && box->isChecked();
}
// For boxes that start ticked: without a palette the caller's default stands in for the box, where
// ticked would answer false.
bool tickedOr(const char* name, bool otherwise) {
    const auto* box = qobject_cast<QCheckBox*>(barControl(name));
    return box ? box->isChecked() : otherwise;
}
std::string listText(const char* name) {
    const auto* list = qobject_cast<QComboBox*>(barControl(name));
    return list ? list->currentText().toStdString() : std::string();
}

// The fallbacks repeat the bar's starting state: 前面 and 保留 ticked, 尺寸 and 角度 not. Whoever changes
// the table in the QuickBar constructor has to change them here as well. The alignment is the sum
// of one code from the vertical list and one from the horizontal list.
PasteOptions pasteOptions() {
    PasteOptions options;
    options.inFront = tickedOr("Cp_Ch(0)", true);
    options.keepTarget = tickedOr("Cp_Ch(1)", true);
    options.sameSize = ticked("Cp_Ch(2)");
    options.sameAngle = ticked("Cp_Ch(3)");
    options.align = alignCode(listText("AlnT(0)")) + alignCode(listText("AlnT(1)"));
    return options;
}

/// Quick command `number` on the active document. Numbers outside 0 to 21 do nothing.
void runQuickCommand(int number) {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    switch (number) {
    case 0: runCommand("AddBleedFrame"); break;
    case 1: convertAllTexts(document); break;
    case 2: runCommand("AddBleedGuides"); break;
    case 3: clearGuideLines(); break;
    // The braces end the life of undo inside this case. Without them the jump to a later label
    // would cross its initialisation, which C++ does not allow.
    case 4: {
        UndoScope undo(document, "合并图层");
        mergeLayers(document, false);
        break;
    }
    case 5:
        // Ticked, the fitting covers all pages. Unticked, it takes just the selection, with the
        // stored page margin and an undo step opened here.
        if (ticked("Fz_Ch(0)")) {
            applyToAllPages(document, "适合");
        } else {
            UndoScope undo(document, "适合页面");
            fitSelectionToPage(document, pageMargin());
        }
        break;
    case 6:
        // With the preview flagged as open, its overprint is switched off first, before any page
        // is grouped.
        if (shellFlags().separationPreviewOpen) runCommand("SeparationOverprintOff");
        applyToAllPages(document, "群组");
        break;
    case 7:
        // Raised before the command runs, so that code called inside it already sees the preview
        // as open. A false return takes the flag back.
        shellFlags().separationPreviewOpen = true;
        if (!runCommand("ShowSeparationPreview")) shellFlags().separationPreviewOpen = false;
        break;
    case 8: imageOverprint(document, ticked("Fz_Ch(1)")); break;
    case 9: applyToAllPages(document, "去除白色叠印"); break;
    case 10: applyToAllPages(document, "锁定容器"); break;
    case 11: applyToAllPages(document, "转换四色黑"); break;
    case 12: unlockAll(document); break;
    case 13: runCommand("AutoBleed"); break;
    case 14: runCommand("ShowBoxDieDialog"); break;
    case 15: hideSelection(document); break;
    case 16: showHidden(document); break;
    case 17: lockSelection(document); break;
    // Numbers 18 to 21 arrive here through QuickCommand alone. The bar's buttons with the same
    // numbers mean other things and are handled by QuickBar::runOwn, so the two sets must not be
    // mixed up.
    case 18: overprintSelection(document, false); break;
    case 19: overprintSelection(document, true); break;
    case 20:
        // A cancelled click gives no point, and nothing is pasted. This paste always goes to the
        // point, whereas button 20 of the bar first looks for an object under it.
        if (const auto click = document.WaitUserClick("点击粘贴的位置"))
            pasteAtPoint(document, {click->x, click->y});
        break;
    case 21: runCommand("OleBarcodeToVector", {"0"}); break;
    default: break;
    }
}

/// The bar's closing step: the host back out of its fast, silent state. The selection that the command
/// left stays.
void endBatch() {
    HostApplication application;
    // Each step has its own try, so one that fails, for instance because the document has been
    // closed, does not keep the later ones from running. The lambdas hold application by
    // reference, which is fine as they do not outlive this loop.
    for (const auto& step : std::initializer_list<std::function<void()>>{
             [&] { application.ActiveDocument().BatchRestoreState(); },
             [&] { application.SetEventsOn(true); }, [&] { application.SetSpeedMode(false); },
             [&] { application.Refresh(); }, [&] { application.Utility().BatchEnd(); }}) {
        try {
            step();
        } catch (const HostError&) {
        }
    }
}

// index is the button's place in Command_F_ and, below 18, also the number given to
// runQuickCommand. Renumbering a button therefore changes what it does.
struct Button {
    int index;
    const char* caption;
    const char* tip;
};
// The order here is the order in the grid, apart from 18 and 19, which are placed last. Buttons 20
// and 21 are missing because the constructor makes them in the paste frame.
constexpr Button kButtons[] = {
    {0, "加出血框", ""},
    {1, "全部转曲", ""},
    {2, "加辅助线", ""},
    {3, "清除导线", ""},
    {4, "合并图层", ""},
    {5, "适合页面", ""},
    {6, "一键群组", "一键群组所有页面"},
    {7, "分色预览", ""},
    {8, "图像叠印", ""},
    {9, "白色叠印", "去除文件内所有白色叠印"},
    {10, "锁定容器", ""},
    {11, "转四色黑", "把文件内所有四色黑转单黑"},
    {12, "全部解锁", ""},
    {13, "自动出血", "此功能，不能对有CDR特殊效果(如：阴影、轮廊图，立体、OLE、符号…等)加出血"},
    {14, "色板阵列", ""},
    {15, "隐藏对象", ""},
    {16, "显示对象", ""},
    {17, "锁定对象", ""},
    {18, "", "出血设置"},
    {19, "", "设置适合页四边空白位"},
    {23, "OLE条码", "OLE条码转为矢量，鼠标右击，去除条码底白色"},
    {24, "渐变反向", ""},
    {25, "自动分页", ""},
    {26, "可变数据", ""},
    {27, "反选对象", ""},
    {28, "统一字体", "统一字体字号（以第一个字符的字体字号为依据）"},
};
// The position is the index of the box in Fz_Ch_, so the table needs one entry for each of the
// five boxes made in the constructor.
constexpr const char* kOptionTips[] = {
    "打“√”全部页面适合对象",
    "打“√”选择对象全部转450dpi位图，并做叠印",
    "打“√”所选择的对象全部加出血框",
    "打“√”展开，反之收缩",
    "打“√”所选择的对象分别加辅助线，反之按选择尺寸加辅助线。",
};
/// Buttons shown only while the bar is opened out.
constexpr int kFoldedButtons[] = {9, 11, 14};

class QuickBar : public QWidget {
public:
    // The bar is a child of the form's first page, and Qt deletes it together with that page.
    explicit QuickBar(CD_Form& form) : QWidget(form.page(0)), form_(form) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        tools_ = new Frame("∝ 快捷功能 <", this);
        // The frames belong to no ControlArray, so their indexed names are set by hand.
        tools_->setObjectName("XPFrame1(0)");
        auto* grid = new QGridLayout(tools_);
        grid->setContentsMargins(4, 4, 4, 4);
        grid->setSpacing(2);
        // cell counts the buttons placed, not the table's indexes, so skipped entries leave no
        // hole. The 24 captioned buttons fill cells 0 to 23, which are rows 0 to 7.
        int cell = 0;
        for (const Button& button : kButtons) {
            if (button.index == 18 || button.index == 19) continue;
            MultiButton* made = Command_F_.add(button.index, new MultiButton(button.caption, tools_));
            if (*button.tip) made->setToolTip(button.tip);
            grid->addWidget(made, cell / 3, cell % 3);
            ++cell;
        }
        // The two without a caption: the bleed settings and the page margin.
        for (const Button& button : kButtons) {
            if (button.index != 18 && button.index != 19) continue;
            MultiButton* made =
                Command_F_.add(button.index, new MultiButton(button.index == 18 ? "…" : "□", tools_));
            // These two have no caption in the table, only a sign chosen here, so the tip is what
            // explains them.
            made->setToolTip(button.tip);
            grid->addWidget(made, cell / 3, cell % 3);
            ++cell;
        }
        // Rounds up to the next free row. With 26 buttons placed this is 28 / 3 = 9, so boxes 0 to
        // 2 stand in row 9 and boxes 3 and 4 in row 10.
        const int optionsRow = (cell + 2) / 3;
        for (int index = 0; index < 5; ++index) {
            CheckBox* box = Fz_Ch_.add(index, new CheckBox({}, tools_));
            box->setToolTip(kOptionTips[index]);
            grid->addWidget(box, optionsRow + index / 3, index % 3);
        }
        column->addWidget(tools_);

        auto* paste = new Frame("∝ 个性粘贴 <", this);
        paste->setObjectName("XPFrame1(1)");
        auto* pasteGrid = new QGridLayout(paste);
        pasteGrid->setContentsMargins(4, 4, 4, 4);
        pasteGrid->setSpacing(2);
        MultiButton* pick = Command_F_.add(20, new MultiButton("指定", paste));
        pick->setToolTip("指定的对象，如鼠标指定空白位，则粘贴在鼠标中间");
        MultiButton* chosen = Command_F_.add(21, new MultiButton("选择", paste));
        chosen->setToolTip("当前选择的对象");
        pasteGrid->addWidget(pick, 0, 0);
        pasteGrid->addWidget(chosen, 0, 1);
        const struct {
            const char* caption;
            bool ticked;
            const char* tip;
        } kPasteOptions[] = {
            {"前面", true, "打“√”粘贴在选定对象的前面，反之粘贴在后面"},
            {"保留", true, "粘贴后，打“√”保留选定对象，反之删除"},
            {"尺寸", false, "粘贴并强制强制尺寸与选定对象一样尺寸"},
            {"角度", false, "粘贴并强制角度与选定对象一样角度"},
        };
        // Row 0 holds the two buttons, so the boxes start at row 1: index 3 lands in row 2, column
        // 1. The lists follow in row 3.
        for (int index = 0; index < 4; ++index) {
            CheckBox* box = Cp_Ch_.add(index, new CheckBox(kPasteOptions[index].caption, paste));
            box->setValue(kPasteOptions[index].ticked);
            box->setToolTip(kPasteOptions[index].tip);
            pasteGrid->addWidget(box, 1 + index / 2, index % 2);
        }
        // The texts are more than labels: pasteOptions hands the chosen one to alignCode, so a new
        // wording here needs the same change there.
        const QStringList lists[] = {{"无", "对齐顶", "↑居中", "对齐底"},
                                     {"无", "对齐左", "←居中", "对齐右"}};
        for (int index = 0; index < 2; ++index) {
            ComboBox* list = AlnT_.add(index, new ComboBox(paste));
            list->addItems(lists[index]);
            pasteGrid->addWidget(list, 3, index);
        }
        column->addWidget(paste);

        // Connected once both frames are filled, so that buttons 20 and 21 of the paste frame
        // share the handler with the tools.
        Command_F_.on(&MultiButton::clicked, [this](int index) { Command_F_Click(index); });
        Command_F_.on(&MultiButton::mouseReleased, [this](int index, QPoint, Qt::MouseButton button) {
            Command_F_MouseUp(index, button);
        });
        Fz_Ch_.on(&CheckBox::clicked, [this](int index) { Fz_Ch_Click(index); });
        // Called once by hand, since no click has come yet and the folded buttons must match box 3
        // from the start.
        Fz_Ch_Click(3);
    }

private:
    void Fz_Ch_Click(int index) {
        // Box 3 is the one that acts when clicked. Boxes 0 and 1 are read later, when commands 5
        // and 8 run.
        if (index != 3) return;
        const bool open = Fz_Ch_[3]->isChecked();
        // Hiding does not move the other buttons up. Buttons 9 and 11 leave gaps in row 3 and
        // button 14 leaves one in row 4, until the bar is opened again.
        for (int hidden : kFoldedButtons) Command_F_[hidden]->setVisible(open);
    }

    void Command_F_Click(int index) {
        HostDocument document = activeDocument();
        if (document.IsNull()) return;
        try {
            // Buttons below 18 share the dispatcher with the toolbar and the rest go to runOwn. A
            // false return from runOwn skips endBatch, while a caught exception still reaches it.
            if (index < 18) {
                runQuickCommand(index);
                // Visibility is tested after the command, which may itself have closed or hidden
                // the palette. Buttons from 18 up call AfterFeature in runOwn where they need it.
                if (form_.isVisible()) form_.AfterFeature(Command_F_[index]->text());
            } else if (!runOwn(document, index)) {
                return;
            }
        } catch (const std::exception&) {
            // A failed command ends here, quietly; the host is given its state back all the same.
        }
        endBatch();
    }

    /// Buttons 18 to 28; false when the button ends without the closing step.
    bool runOwn(HostDocument document, int index) {
        switch (index) {
        case 18: runCommand("BleedSettings"); return true;
        case 19: {
            const std::string stored = readSetting("PageM").value_or("");
            const auto answer = prompter().input("请输入页面四边空白位：", "设置页面四边空白位", stored);
            // Cancelling or confirming an empty box leaves the stored margin as it was.
            if (answer && !answer->empty()) writeSetting("PageM", *answer);
            return true;
        }
        case 20: {
            const auto click = document.WaitUserClick("点击对象或粘贴的位置");
            if (!click) return false;
            const Point point{click->x, click->y};
            HostShape target = pasteTarget(document, point);
            // No object under the click means a plain paste at that point. The options of the
            // paste frame are not used then, and the closing step is skipped.
            if (target.IsNull()) {
                pasteAtPoint(document, point);
                return false;
            }
            pasteOntoObject(document, target, pasteOptions(), "粘贴在指定对象");
            CD_Form::focusHost();
            return true;
        }
        case 21: {
            HostShapeRange selection = document.SelectionRange();
            // Exactly one object is needed as the target. None and several get different messages,
            // and both end the button without a paste.
            if (selection.Count() != 1) {
                showMessage(selection.Count() == 0 ? "请选择对象！" : "请选择单个对象！", "温馨提示",
                            MessageIcon::None);
                return false;
            }
            pasteOntoObject(document, selection.FirstShape(), pasteOptions(), "粘贴在选择对象");
            CD_Form::focusHost();
            return true;
        }
        // A plain click passes "0"; the right button passes "1" through Command_F_MouseUp.
        case 23:
            runCommand("OleBarcodeToVector", {"0"});
            CD_Form::focusHost();
            form_.AfterFeature("OLE条码");
            return true;
        case 24:
            reverseFountains(document);
            form_.AfterFeature("渐变反向");
            return true;
        case 25:
            form_.AfterFeature("自动分页");
            // The page tools' own command, with the options of their panel when it is loaded.
            if (SplitToPagesPanel* panel = SplitToPagesPanel::instance())
                panel->Button_Fb_Click();
            else
                tellPageTool(splitToPages(document, {}));
            return true;
        case 26:
            runCommand("ShowVariableData");
            form_.AfterFeature("可变数据");
            return true;
        case 27:
            invertSelection(document);
            CD_Form::focusHost();
            return true;
        case 28:
            // False from oneFontForText ends the button at once, with neither the change of focus
            // nor the closing step.
            if (!oneFontForText(document)) return false;
            CD_Form::focusHost();
            return true;
        default: return true;
        }
    }

    void Command_F_MouseUp(int index, Qt::MouseButton button) {
        // Only the right button on 23 acts here. It runs apart from Command_F_Click, so endBatch
        // does not follow, and AfterFeature is called even when the command has thrown.
        if (index != 23 || button != Qt::RightButton) return;
        if (activeDocument().IsNull()) return;
        try {
            runCommand("OleBarcodeToVector", {"1"});
        } catch (const std::exception&) {
        }
        form_.AfterFeature(Command_F_[23]->text());
    }

    CD_Form& form_;
    Frame* tools_ = nullptr;
    // One array spans both frames, and its indexes are the button numbers, not positions: there is
    // no 22.
    ControlArray<MultiButton> Command_F_{"Command_F"};
    // The text must agree with the names that ticked, tickedOr and listText look up, such as
    // "Fz_Ch(0)".
    ControlArray<CheckBox> Fz_Ch_{"Fz_Ch"};
    ControlArray<CheckBox> Cp_Ch_{"Cp_Ch"};
    ControlArray<ComboBox> AlnT_{"AlnT"};
};

// The lambda hands back a bare pointer and nothing here deletes it, because the bar gets its Qt
// parent in its constructor.
const PalettePartRegistration registration(0, 10, [](CD_Form& form) { return new QuickBar(form); });

/// Runs a tool on the active document, when there is one; a failing host call ends it quietly.
template <class Tool>
Command onDocument(Tool tool) {
    // The tool is captured by copy, as the command outlives this call. The document is fetched at
    // each run, so the command follows whichever is active then. Exceptions other than HostError
    // pass on to the caller.
    return [tool](const CommandArguments& arguments) {
        HostDocument document = activeDocument();
        if (document.IsNull()) return;
        try {
            tool(document, arguments);
        } catch (const HostError&) {
        }
    };
}

// Only a first argument that reads as 1 sets the flag; "0" or no argument leaves it false.
const CommandRegistration barcode("OleBarcodeToVector",
                                  onDocument([](HostDocument document, const CommandArguments& arguments) {
                                      oleBarcodeToVector(
                                          document, !arguments.empty() && leadingNumber(arguments[0]) == 1);
                                  }));
// Not wrapped in onDocument, because runQuickCommand fetches the document itself. A fraction is
// rounded half to even, so 2.5 gives command 2 and 3.5 gives command 4.
const CommandRegistration quick("QuickCommand", [](const CommandArguments& arguments) {
    if (arguments.empty()) return;
    try {
        runQuickCommand(int(roundHalfEven(leadingNumber(arguments.front()))));
    } catch (const HostError&) {
    }
});
const CommandRegistration invert("InvertSelection",
                                 onDocument([](HostDocument document, const CommandArguments&) {
                                     invertSelection(document);
                                 }));
// Passes false whatever box Fz_Ch(1) says, unlike quick command 8, which reads the box.
const CommandRegistration multiply("MultiplyImage",
                                   onDocument([](HostDocument document, const CommandArguments&) {
                                       imageOverprint(document, false);
                                   }));
const CommandRegistration merge("MergeAllLayer",
                                onDocument([](HostDocument document, const CommandArguments& arguments) {
                                    mergeAllLayers(document,
                                                   !arguments.empty() && leadingNumber(arguments[0]) == 1);
                                }));
const CommandRegistration curves("TextConvertToC",
                                 onDocument([](HostDocument document, const CommandArguments&) {
                                     convertAllTexts(document);
                                 }));
const CommandRegistration frame("CreateBend", onDocument([](HostDocument document, const CommandArguments&) {
                                    addBleedFrame(document, false);
                                }));
// The same fitting as quick command 5 with its box unticked, but it sets millimetres first and
// does not look at the box.
const CommandRegistration fit("FitToPage", onDocument([](HostDocument document, const CommandArguments&) {
                                  document.SetUnit(Unit::Millimetre);
                                  CommandScope command(document, "适合页面");
                                  fitSelectionToPage(document, pageMargin());
                              }));
const CommandRegistration split("SplitToPages",
                                onDocument([](HostDocument document, const CommandArguments& arguments) {
                                    SplitToPagesOptions options;
                                    // A missing argument counts as true here, unlike in the
                                    // barcode and merge commands, where it counts as false.
                                    options.leftToRight =
                                        arguments.empty() || leadingNumber(arguments[0]) == 1;
                                    PageToolResult result = splitToPages(document, options);
                                    // The toolbar's command closes without a word; the palette's page
                                    // tool is the one that says it is done. Refusals and objects that
                                    // could not be placed are still told.
                                    if (result.ran && result.tally.allDone()) result.message.clear();
                                    tellPageTool(result);
                                }));

}  // namespace
}  // namespace ovelin
