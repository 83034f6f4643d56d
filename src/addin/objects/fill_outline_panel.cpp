/*
 * Lays out eight tool buttons and the width options, and runs the tool whose button is clicked.
 * The buttons share one click handler through a control array, and a button's index is cast
 * straight to FillOutlineTool, so the indices must follow the order of that enum. Check_Chab_
 * governs whether the width controls are enabled. A tool that succeeds on all objects gives no
 * message, and the keyboard focus goes back to the host after each click.
 */
#include <QGridLayout>
#include <QLabel>

#include "addin/objects/fill_outline.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/command.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"
#include "platform/prompts.h"

// The panel "∝ 填充及轮廓 <" on the palette's page 替换.

namespace ovelin {
namespace {

constexpr int kReplacePage = 5;
constexpr const char* kRimTip = "如30蓝托底黑色块上的白色包肥";

class FillOutlinePanel : public Frame {
public:
    explicit FillOutlinePanel(CD_Form& form) : Frame("∝ 填充及轮廓 <", form.page(kReplacePage)) {
        setObjectName("XPFrame1(17)");
        auto* grid = new QGridLayout(this);
        // The index picks the tool while row and column only place the button, which is why the
        // calls below do not run in index order: index 6 stands in the second row and runs
        // UnderlayBlackFill.
        const auto add = [this, grid](int index, const char* caption, const char* tip, int row, int column) {
            MultiButton* made = Bt_Fb_.add(index, new MultiButton(caption, this));
            if (tip) made->setToolTip(tip);
            grid->addWidget(made, row, column);
        };
        add(0, "填→边", "轮廓上填充色", 0, 0);
        add(1, "边→填", "填充上轮廓色", 0, 1);
        add(2, "⇄", "掉转填充边色", 0, 2);
        add(4, "叠印填充", nullptr, 0, 3);
        add(3, "包肥", kRimTip, 1, 0);
        add(6, "C30K100", kRimTip, 1, 1);
        add(7, "C1K100", kRimTip, 1, 2);
        add(5, "叠印轮廓", nullptr, 1, 3);
        Bt_Fb_.on(&MultiButton::clicked, [this](int index) { Bt_Fb_Click(index); });
        Check_Chab_ = new CheckBox("更改轮廓", this);
        Check_Chab_->setObjectName("Check_Chab");
        Check_Chab_->setToolTip("此选项只用于【轮廊上填充色】和【蓝托底白包肥】");
        Text_Rpb_ = new TextBox("0.1", this);
        Text_Rpb_->setObjectName("Text_Rpb");
        unit_ = new QLabel("mm", this);
        unit_->setObjectName("Label1(118)");
        Check_RpO_ = new CheckBox("叠印轮廓", this);
        Check_RpO_->setObjectName("Check_RpO");
        Check_RpO_->setToolTip("此选项只用于【轮廊上填充色】");
        grid->addWidget(Check_Chab_, 2, 0);
        grid->addWidget(Text_Rpb_, 2, 1);
        grid->addWidget(unit_, 2, 2);
        grid->addWidget(Check_RpO_, 2, 3);
        // The signal clicked comes from the person's clicks and not from setChecked, so code that
        // changes the box has to call the handler itself.
        connect(Check_Chab_, &QCheckBox::clicked, this, [this] { Check_Chab_Click(); });
        // Brings the width controls into step with the box before the first click.
        Check_Chab_Click();
    }

    void Check_Chab_Click() {
        const bool on = Check_Chab_->value() != 0;
        Text_Rpb_->setEnabled(on);
        unit_->setEnabled(on);
        Check_RpO_->setEnabled(on);
    }

    void Bt_Fb_Click(int index) {
        const HostDocument document = activeDocument();
        // The range matches the enum's eight values, 0 to 7, so the cast below cannot yield a
        // value without a name. Without a document the click only returns the focus.
        if (!document.IsNull() && index >= 0 && index <= 7) {
            FillOutlineOptions options;
            options.changeOutline = Check_Chab_->value() != 0;
            // Width and overprint are passed on even while their controls are disabled; the tools
            // disregard both when changeOutline is false.
            options.width = Text_Rpb_->value();
            options.overprintOutline = Check_RpO_->value() != 0;
            try {
                const PageToolResult result =
                    runFillOutlineTool(document, static_cast<FillOutlineTool>(index), options);
                if (!result.message.empty()) showMessage(result.message, "温馨提示", result.icon);
            } catch (const HostError& error) {
                showMessage(error.what(), "出错啦", MessageIcon::Warning);
            }
        }
        CD_Form::focusHost();
    }

private:
    ControlArray<MultiButton> Bt_Fb_{"Bt_Fb"};
    CheckBox* Check_Chab_ = nullptr;
    TextBox* Text_Rpb_ = nullptr;
    // Kept as a member only so that it can be greyed together with the text box.
    QLabel* unit_ = nullptr;
    CheckBox* Check_RpO_ = nullptr;
};

const PalettePartRegistration registration(kReplacePage, 35,
                                           [](CD_Form& form) { return new FillOutlinePanel(form); });

}  // namespace
}  // namespace ovelin
