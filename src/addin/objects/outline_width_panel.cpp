/*
 * Offers an outline width range, a new width and a scope, and passes them as typed to
 * changeOutlineWidths. The first operator decides whether the second row is enabled, by the same
 * singleComparison that the query uses. The button handler reads all controls afresh on each
 * click, shows the resulting message or the host's error, and returns the focus to the host.
 */
#include <QGridLayout>
#include <QLabel>
#include <initializer_list>

#include "addin/objects/outline_width.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/command.h"
#include "platform/controls/button.h"
#include "platform/controls/controls.h"
#include "platform/prompts.h"

// The panel "∝ 边框粗细 <" on the palette's page 替换.

namespace ovelin {
namespace {

constexpr int kReplacePage = 5;

class OutlineWidthPanel : public Frame {
public:
    explicit OutlineWidthPanel(CD_Form& form) : Frame("∝ 边框粗细 <", form.page(kReplacePage)) {
        setObjectName("OutlineWidthPanel");
        auto* grid = new QGridLayout(this);
        // These operators repeat the list that outlineWidthQuery accepts for the first comparison;
        // one added only here would be refused as a wrong range.
        ComboBr_ = combo("ComboBr", {">=", "==", "<=", ">", "<"});
        Text_SB_ = text("Text_SB", "0.001");
        ComboBrs_ = combo("ComboBrs", {"<=", "<"});
        Text_Sb1_ = text("Text_Sb1", "0.2");
        Text_BC_ = text("Text_BC", "0.1");
        Text_BC_->setToolTip("单位：mm");
        // The click handler compares these captions as text, so a changed caption has to be
        // changed there too.
        Combo_Sel_ = combo("Combo_Sel", {"整个文档", "当前页面", "当前选择"});
        auto* run = new MultiButton("替换", this);
        run->setObjectName("Button_Chb");
        grid->addWidget(new QLabel("粗细", this), 0, 0);
        grid->addWidget(ComboBr_, 0, 1);
        grid->addWidget(Text_SB_, 0, 2);
        grid->addWidget(ComboBrs_, 1, 1);
        grid->addWidget(Text_Sb1_, 1, 2);
        grid->addWidget(new QLabel("改为", this), 2, 0);
        grid->addWidget(Text_BC_, 2, 1);
        grid->addWidget(Combo_Sel_, 2, 2);
        grid->addWidget(run, 3, 2);
        // The signal activated comes when the person picks an entry, not when code sets the index.
        // No first call is needed: the list starts at ">=", which takes a range, and the second
        // row starts enabled.
        connect(ComboBr_, &QComboBox::activated, this, [this] { ComboBr_Click(); });
        connect(run, &MultiButton::clicked, this, [this] { Button_Chb_Click(); });
    }

    void ComboBr_Click() {
        const bool range = !singleComparison(ComboBr_->currentText().toStdString());
        ComboBrs_->setEnabled(range);
        Text_Sb1_->setEnabled(range);
    }

    void Button_Chb_Click() {
        const HostDocument document = activeDocument();
        OutlineWidthOptions options;
        options.firstOperator = ComboBr_->currentText().toStdString();
        options.firstWidth = Text_SB_->value();
        options.secondOperator = ComboBrs_->currentText().toStdString();
        // Read even while disabled; the query leaves the second comparison out when the first
        // operator stands alone.
        options.secondWidth = Text_Sb1_->value();
        options.newWidth = Text_BC_->value();
        const std::string scope = Combo_Sel_->currentText().toStdString();
        // Any text other than these two captions means the whole document.
        options.scope = scope == "当前页面"   ? OutlineScope::ActivePage
                        : scope == "当前选择" ? OutlineScope::Selection
                                              : OutlineScope::Document;
        try {
            const PageToolResult result = changeOutlineWidths(document, options);
            showMessage(result.message, "温馨提示", result.icon);
        } catch (const HostError& error) {
            showMessage(error.what(), "出错啦", MessageIcon::Warning);
        }
        CD_Form::focusHost();
    }

private:
    // Makes a list whose first item is chosen. The panel is the Qt parent and deletes the box, so
    // the raw pointers kept below are not to be deleted by hand.
    ComboBox* combo(const char* name, std::initializer_list<const char*> items) {
        auto* box = new ComboBox(this);
        box->setObjectName(name);
        for (const char* item : items) box->addItem(item);
        box->setCurrentIndex(0);
        return box;
    }
    TextBox* text(const char* name, const char* value) {
        auto* box = new TextBox(value, this);
        box->setObjectName(name);
        return box;
    }

    ComboBox* ComboBr_ = nullptr;
    TextBox* Text_SB_ = nullptr;
    ComboBox* ComboBrs_ = nullptr;
    TextBox* Text_Sb1_ = nullptr;
    TextBox* Text_BC_ = nullptr;
    ComboBox* Combo_Sel_ = nullptr;
};

const PalettePartRegistration registration(kReplacePage, 30,
                                           [](CD_Form& form) { return new OutlineWidthPanel(form); });

}  // namespace
}  // namespace ovelin
