#include "addin/editor/editor_panel.h"

#include <QGridLayout>

#include "addin/entry/commands.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/sepview/watcher_widget.h"
#include "addin/shared/command.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

constexpr int kHelpersPage = 0;
constexpr int kWatchInterval = 500;

EditorPanel* thePanel = nullptr;

const PalettePartRegistration registration(kHelpersPage, 50,
                                           [](CD_Form& form) { return new EditorPanel(form); });

// The host toolbar's entry: the first button, on the palette loaded for it when it is not.
const CommandRegistration edit("EditBitmapExternally", [](const CommandArguments&) {
    if (!hasDocumentWindow()) return;
    if (!EditorPanel::instance()) CD_Form::load();
    if (EditorPanel* panel = EditorPanel::instance()) panel->Button_PS_Click(0);
});

// The watcher's entry: with the palette gone, the picture comes back with its layers apart.
const CommandRegistration update("UpdateEditedBitmap", [](const CommandArguments&) {
    if (!hasDocumentWindow()) return;
    if (EditorPanel* panel = EditorPanel::instance())
        panel->imgUd();
    else
        updateEditedBitmaps(false);
});

}  // namespace

EditorPanel* EditorPanel::instance() {
    // The panel is made with its page, which the palette makes when it is first wanted.
    if (CD_Form* form = CD_Form::instance()) form->buildPage(kHelpersPage);
    return thePanel;
}

EditorPanel::EditorPanel(CD_Form& form) : Frame("∝ PS修图 <", form.page(kHelpersPage)), form_(form) {
    setObjectName("EditorPanel");
    auto* grid = new QGridLayout(this);
    const struct {
        const char* caption;
        const char* tip;
    } buttons[] = {{"PS修图", nullptr},
                   {"PS路径", "重新获取PS路径"},
                   {"完成编辑", nullptr},
                   {"更新图像", "第一次是自动更新，在不点“PS修图”，继续在PS修改，则手动更新"}};
    for (int i = 0; i < 4; ++i) {
        MultiButton* button = Button_PS_.add(i, new MultiButton(buttons[i].caption, this));
        if (buttons[i].tip) button->setToolTip(buttons[i].tip);
        grid->addWidget(button, i / 2, i % 2);
    }
    const struct {
        const char* caption;
        const char* tip;
        bool ticked;
    } checks[] = {{"PS多个相同", "打“√”可以一次PS修改多个相同的选择位图，反之只可以PS单个位图", true},
                  {"勾图", "打“√”，在PS内勾图后，在CDR更新后保持原来位置不变但会合并图层", false}};
    for (int i = 0; i < 2; ++i) {
        CheckBox* box = Check_FE_.add(i, new CheckBox(checks[i].caption, this));
        box->setToolTip(checks[i].tip);
        box->setValue(checks[i].ticked ? 1 : 0);
        grid->addWidget(box, 2, i);
    }
    showIdle();
    Button_PS_.on(&MultiButton::clicked, [this](int index) { Button_PS_Click(index); });
    thePanel = this;
}

EditorPanel::~EditorPanel() {
    if (thePanel == this) thePanel = nullptr;
}

void EditorPanel::showIdle() {
    Button_PS_.at(0)->setEnabled(true);
    Button_PS_.at(2)->setEnabled(false);
    Button_PS_.at(3)->setEnabled(false);
}

EditUpdate EditorPanel::imgUd() {
    const EditUpdate update = updateEditedBitmaps(Check_FE_.at(1)->value() != 0);
    if (update.replaced > 0) Button_PS_.at(0)->setEnabled(true);
    return update;
}

void EditorPanel::Button_PS_Click(int index) {
    if (!hasDocumentWindow()) return;
    switch (index) {
    case 0: {
        EditStart start;
        try {
            start = startExternalEdit(HostApplication().ActiveDocument(), Check_FE_.at(0)->value() != 0);
        } catch (const std::exception& error) {
            showMessage(error.what(), "出错啦", MessageIcon::Warning);
            return;
        }
        if (!start.refusal.empty()) showMessage(start.refusal, "温馨提示", MessageIcon::None);
        if (!start.failure.empty()) showMessage(start.failure, "出错啦", MessageIcon::Warning);
        if (!start.started) return;
        HForm::start(kWatchInterval);
        Button_PS_.at(3)->setEnabled(true);
        Button_PS_.at(2)->setEnabled(true);
        Button_PS_.at(0)->setEnabled(false);
        return;
    }
    case 1: try { chooseEditor();
        } catch (const std::exception& error) {
            showMessage(error.what(), "出错啦", MessageIcon::Warning);
        }
        return;
    case 2:
        showIdle();
        finishExternalEdit();
        return;
    case 3: {
        const EditUpdate update = imgUd();
        if (!update.error.empty())
            showMessage("无法更新图像：" + update.error, "出错啦", MessageIcon::Warning);
        form_.AfterFeature("更新图像");
        return;
    }
    default: return;
    }
}

}  // namespace ovelin
