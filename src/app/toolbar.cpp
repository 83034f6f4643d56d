/*
 * Turns a fixed table of captions, tips and member names into a text-only toolbar. Each row
 * becomes one action, whose click brings the window to the front and then passes the member's name
 * and arguments to `callAddIn`. The window is the bar's parent and so deletes it.
 */
#include "app/toolbar.h"

#include <QAction>
#include <string>
#include <vector>

#include "app/main_window.h"

namespace ovelin {
namespace {

struct Macro {
    const char* caption;
    const char* tip;
    const char* member;
    std::vector<std::string> arguments;
};

// The macros of the add-in's project, in the order its toolbar shows them.
const Macro kMacros[] = {
    {"印前Ovelin", "打开工具面板", "CToolShow", {}},
    {"分色预览", "逐版预览当前文档", "eSepShow", {}},
    {"盒型", "包装盒刀版", "PchShow", {}},
    {"一键PDF", "把 PDF 发布设置设为固定的一组", "SD_PDF", {}},
    {"反选", "反选对象", "InSel", {}},
    {"拆分到页面", "每个选中的对象放到自己的页面", "AutoPage", {}},
    {"PS修图", "在外部图像编辑器中修改选中的位图", "OnePs", {}},
    {"自动出血", "按出血设置自动加出血", "Bld", {"13"}},
    {"图像叠印", "位图叠印", "MultiplyImage", {}},
    {"合并图层", "合并所有图层", "MergeAllLayer", {}},
    {"文字转曲", "所有文字转为曲线", "TextConvertToC", {}},
    {"出血框", "加出血框", "CreateBend", {}},
    {"出血辅助线", "加出血辅助线", "CreateGuide", {}},
    {"清除辅助线", "清除辅助线", "ClearGuide", {}},
    {"适合页面", "对象适合页面", "FitToPage", {}},
};

}  // namespace

QToolBar* makeAddInToolBar(MainWindow* window) {
    auto* bar = new QToolBar("印前Ovelin 工具栏", window);
    bar->setObjectName("AddInToolBar");
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const Macro& macro : kMacros) {
        QAction* action = bar->addAction(macro.caption);
        action->setObjectName(QString("Macro_") + macro.member);
        action->setToolTip(macro.tip);
        // The window is also the connection's context: the connection ends with it, so the
        // captured pointer is not used afterwards.
        QObject::connect(action, &QAction::triggered, window,
                         [window, member = std::string(macro.member), arguments = macro.arguments] {
                             // A click on our toolbar puts us in front, window manager or none.
                             window->activateWindow();
                             window->callAddIn(member, arguments);
                         });
    }
    // Read once, here: the window's add-in must be in place before the bar is made, or the buttons
    // start out disabled.
    bar->setEnabled(window->addIn() != nullptr);
    return bar;
}

}  // namespace ovelin
