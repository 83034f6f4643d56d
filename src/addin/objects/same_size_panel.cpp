/*
 * Builds the frame with the target size, the action buttons and the scope boxes, and turns a
 * button click into a call of sameSize. Controls sit in arrays under fixed indexes, and the
 * constructor, readOptions and both click handlers must agree on them. The typed sizes pass on as
 * text, because sameSize does the checking and words the refusals. One button works the other way
 * round and copies the selection's size into the boxes.
 */
#include "addin/objects/same_size_panel.h"

#include <QGridLayout>

#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/sepview/sepform_dialog.h"
#include "addin/shared/command.h"
#include "addin/shared/numbers.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

constexpr int kHelpersPage = 0;

const PalettePartRegistration registration(kHelpersPage, 40,
                                           [](CD_Form& form) { return new SameSizePanel(form); });

}  // namespace

SameSizePanel::SameSizePanel(CD_Form& form) : Frame("∝ 统一尺寸 <", form.page(kHelpersPage)), form_(form) {
    setObjectName("SameSizePanel");
    auto* grid = new QGridLayout(this);
    // The width box has index 2 and the height box index 3; subtracting 2 puts them in grid
    // columns 0 and 1.
    for (int index : {2, 3}) {
        TextBox* box = Text1_.add(index, new TextBox("0", this));
        box->setToolTip("单位:mm");
        grid->addWidget(box, 0, index - 2);
    }
    const struct {
        const char* caption;
        const char* tip;
    } buttons[] = {
        {"相同尺寸", nullptr}, {"←→", "等宽"}, {"↑↓", "等高"}, {"获取", "获取当前选择对象高度和宽度"}};
    for (int i = 0; i < 4; ++i) {
        MultiButton* button = Bt_Csz_.add(i, new MultiButton(buttons[i].caption, this));
        if (buttons[i].tip) button->setToolTip(buttons[i].tip);
        // The buttons fill columns 2 and 3, right of the check boxes: button 3 lands in row 1 + 3
        // / 2 = 2, column 2 + 3 % 2 = 3.
        grid->addWidget(button, 1 + i / 2, 2 + i % 2);
    }
    const struct {
        const char* caption;
        const char* tip;
        bool ticked;
    } checks[] = {{"群组", "全部群组", false},
                  {"适合", "全部适合页面", false},
                  {"全部", "打“√”全部面页,反之当页面", false},
                  {"选择", "当前选择对象", true},
                  {"比例", "打“√”,点击等宽或高，则其高或宽按比例修改，反之不变", true}};
    for (int i = 0; i < 5; ++i) {
        CheckBox* box = Check_sz_.add(i, new CheckBox(checks[i].caption, this));
        box->setToolTip(checks[i].tip);
        box->setValue(checks[i].ticked ? 1 : 0);
        grid->addWidget(box, 1 + i / 2, i % 2);
    }
    Bt_Csz_.on(&MultiButton::clicked, [this](int index) { Bt_Csz_Click(index); });
    Check_sz_.on(&CheckBox::clicked, [this](int) { Check_sz_Click(); });
}

// Ticking "全部" clears and disables "选择". Unticking it enables the box again but does not restore
// the tick, so the next run takes the whole active page unless the person ticks "选择" anew.
void SameSizePanel::Check_sz_Click() {
    const bool all = Check_sz_.at(2)->value() != 0;
    Check_sz_.at(3)->setEnabled(!all);
    if (all) Check_sz_.at(3)->setValue(0);
}

SameSizeOptions SameSizePanel::readOptions() const {
    SameSizeOptions options;
    options.width = Text1_.at(2)->value();
    options.height = Text1_.at(3)->value();
    options.group = Check_sz_.at(0)->value() != 0;
    options.fit = Check_sz_.at(1)->value() != 0;
    options.allPages = Check_sz_.at(2)->value() != 0;
    options.selection = Check_sz_.at(3)->value() != 0;
    options.proportional = Check_sz_.at(4)->value() != 0;
    return options;
}

void SameSizePanel::Bt_Csz_Click(int index) {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    // Done ahead of the index test, so a preview that is switched on goes off for the size-reading
    // button too.
    if (cSepForm* preview = cSepForm::instance(); preview && preview->switchedOn()) preview->switchOff();
    // Reads sizes and changes nothing in the document. An empty selection leaves the boxes as they
    // were, and a host error ends the reading without a message.
    if (index == 3) {
        try {
            HostShapeRange selection = document.SelectionRange();
            if (selection.Count() == 0) return;
            Text1_.at(2)->setValue(formatNumber(selection.Width()));
            Text1_.at(3)->setValue(formatNumber(selection.Height()));
        } catch (const HostError&) {
        }
        return;
    }
    if (index < 0 || index > 2) return;
    // Button 0 sets both sizes, 1 the width and 2 the height, which is not the numbering of
    // SizeMode, so the index cannot simply be cast.
    const SizeMode mode = index == 0 ? SizeMode::Both : index == 1 ? SizeMode::Width : SizeMode::Height;
    try {
        const PageToolResult result = sameSize(document, mode, readOptions());
        if (!result.message.empty()) showMessage(result.message, "温馨提示", result.icon);
        // A refusal stops here and the form is not notified; a run that took place goes on to
        // AfterFeature, as does one that ended in a host error.
        if (!result.ran) return;
    } catch (const HostError& error) {
        showMessage(error.what(), "出错啦", MessageIcon::Warning);
    }
    form_.AfterFeature("更改");
}

}  // namespace ovelin
