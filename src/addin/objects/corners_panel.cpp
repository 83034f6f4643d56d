/*
 * Builds a palette frame whose button turns two join choices and three tick boxes into a
 * CornerOptions and hands it, with the active document, to removeSharpCorners. The registration at
 * the end gives the palette a factory for the frame. The outcome or a host error is shown in a
 * message box, and the form hears of the click through AfterFeature unless the tool reports that
 * it did not run.
 */
#include <QGridLayout>

#include "addin/objects/corners.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/command.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"
#include "platform/prompts.h"

// The panel "∝ 去除尖角 <" on the palette's page 替换.

namespace ovelin {
namespace {

constexpr int kReplacePage = 5;

class CornersPanel : public Frame {
public:
    explicit CornersPanel(CD_Form& form) : Frame("∝ 去除尖角 <", form.page(kReplacePage)), form_(form) {
        setObjectName("XPFrame1(2)");
        auto* grid = new QGridLayout(this);
        Option_cL45_ = new OptionButton("斜接45°", this);
        Option_cL45_->setObjectName("Option_cL45");
        Option_cLy_ = new OptionButton("圆角", this);
        Option_cLy_->setObjectName("Option_cLy");
        grid->addWidget(Option_cL45_, 0, 0);
        grid->addWidget(Option_cLy_, 0, 1);
        // The indices 0 and 1 are read back in Button_RemA_Click as scaleWithShape and behindFill,
        // so both places have to change together.
        grid->addWidget(C_BR_.add(0, new CheckBox("按比例放大", this)), 1, 0);
        grid->addWidget(C_BR_.add(1, new CheckBox("按后台填充", this)), 1, 1);
        Check_Qa_ = new CheckBox("全部", this);
        Check_Qa_->setObjectName("Check_Qa");
        Check_Qa_->setToolTip("不打“√”是当前页面或选择范围，相反是全部页面");
        // Starts ticked, in line with the default of CornerOptions::allPages.
        Check_Qa_->setValue(1);
        grid->addWidget(Check_Qa_, 2, 0);
        auto* run = new MultiButton("修改", this);
        run->setObjectName("Button_RemA");
        grid->addWidget(run, 2, 1);
        connect(run, &MultiButton::clicked, this, [this] { Button_RemA_Click(); });
    }

    void Button_RemA_Click() {
        const HostDocument document = activeDocument();
        CornerOptions options;
        // The mitre button is tested first; with neither button on, the joins stay as they are.
        options.join = Option_cL45_->value()  ? CornerJoin::Mitre45
                       : Option_cLy_->value() ? CornerJoin::Round
                                              : CornerJoin::Unchanged;
        options.scaleWithShape = C_BR_.at(0)->value() != 0;
        options.behindFill = C_BR_.at(1)->value() != 0;
        options.allPages = Check_Qa_->value() != 0;
        try {
            const PageToolResult result = removeSharpCorners(document, options);
            showMessage(result.message, "温馨提示", result.icon);
            // A result with ran false ends here, after its message. A HostError does reach
            // AfterFeature, because its handler does not return.
            if (!result.ran) return;
        } catch (const HostError& error) {
            showMessage(error.what(), "出错啦", MessageIcon::Warning);
        }
        form_.AfterFeature("修改");
    }

private:
    CD_Form& form_;
    OptionButton* Option_cL45_ = nullptr;
    OptionButton* Option_cLy_ = nullptr;
    ControlArray<CheckBox> C_BR_{"C_BR"};
    CheckBox* Check_Qa_ = nullptr;
};

const PalettePartRegistration registration(kReplacePage, 40,
                                           [](CD_Form& form) { return new CornersPanel(form); });

}  // namespace
}  // namespace ovelin
