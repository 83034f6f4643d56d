/*
 * Puts a framed set of replace options on a palette page and runs replaceObjects on the active
 * document when the button is clicked. The constructor builds the controls and their starting
 * values; the click handler reads them afresh into a ReplaceOptions, so the controls themselves
 * are the panel's option state. The outcome comes back as a beep, a message or both, and the form
 * is told when the tool ran. A registration object at namespace scope supplies the factory that
 * makes the panel.
 */
#include <QApplication>
#include <QGridLayout>

#include "addin/objects/replace_objects.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/command.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"
#include "platform/prompts.h"

// The panel "∝ 替换对象 <" on the palette's page 替换.

namespace ovelin {
namespace {

constexpr int kReplacePage = 5;

class ReplaceObjectsPanel : public Frame {
public:
    explicit ReplaceObjectsPanel(CD_Form& form)
        : Frame("∝ 替换对象 <", form.page(kReplacePage)), form_(form) {
        setObjectName("XPFrame1(18)");
        auto* grid = new QGridLayout(this);
        grid->addWidget(Check_An_.add(0, new CheckBox("强制角度", this)), 0, 0);
        grid->addWidget(Check_An_.add(1, new CheckBox("保留对象", this)), 0, 1);
        CheckBox* many = Check_An_.add(2, new CheckBox("替换多物", this));
        many->setToolTip("替换多个相同数量对象");
        grid->addWidget(many, 0, 2);
        Check_An_.at(0)->setValue(1);
        Check_An_.at(1)->setValue(1);
        Option_Size_ = option("Option_Size", "大小不变");
        Option_Size_->setValue(true);
        Option_SK_ = option("Option_SK", "强制大小");
        Option_Sca_ = option("Option_Sca", "适合对象");
        grid->addWidget(Option_Size_, 1, 0);
        grid->addWidget(Option_SK_, 1, 1);
        grid->addWidget(Option_Sca_, 1, 2);
        run_ = new MultiButton("替换对象", this);
        run_->setObjectName("Button_Rel");
        grid->addWidget(run_, 2, 0, 1, 3);
        connect(run_, &MultiButton::clicked, this, [this] { Button_Rel_Click(); });
    }

    // Without an open document the click ends silently. Otherwise the beep and the message are
    // judged separately, so one result can cause both.
    void Button_Rel_Click() {
        HostDocument document = activeDocument();
        if (document.IsNull()) return;
        ReplaceOptions options;
        options.forceAngle = Check_An_.at(0)->value() != 0;
        options.keep = Check_An_.at(1)->value() != 0;
        options.many = Check_An_.at(2)->value() != 0;
        // Force is tested before Fit, and Keep is what remains when neither button is on, so
        // Option_Size_ needs no reading here.
        options.size = Option_SK_->value()    ? ReplaceSize::Force
                       : Option_Sca_->value() ? ReplaceSize::Fit
                                              : ReplaceSize::Keep;
        try {
            const ReplaceResult result = replaceObjects(document, options);
            if (result.missed) QApplication::beep();
            if (!result.tool.message.empty()) showMessage(result.tool.message, "温馨提示", result.tool.icon);
            // Skipped when the tool reports that it did not run, and also when replaceObjects
            // throws, since control then goes to the handler below.
            if (result.tool.ran) form_.AfterFeature(run_->text());
        } catch (const HostError& error) {
            showMessage(error.what(), "出错啦", MessageIcon::Warning);
        }
    }

private:
    OptionButton* option(const char* name, const char* caption) {
        auto* made = new OptionButton(caption, this);
        made->setObjectName(name);
        return made;
    }

    // Held by reference, so the form must outlive the panel.
    CD_Form& form_;
    ControlArray<CheckBox> Check_An_{"Check_An"};
    OptionButton* Option_Size_ = nullptr;
    OptionButton* Option_SK_ = nullptr;
    OptionButton* Option_Sca_ = nullptr;
    MultiButton* run_ = nullptr;
};

const PalettePartRegistration registration(kReplacePage, 38,
                                           [](CD_Form& form) { return new ReplaceObjectsPanel(form); });

}  // namespace
}  // namespace ovelin
