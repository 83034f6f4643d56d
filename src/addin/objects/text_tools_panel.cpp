/*
 * Lays out the controls for finding, replacing and styling text and connects the four tool buttons
 * to the functions of text_tools.h. A click reads the controls afresh into a TextFindOptions, runs
 * one tool on the active document and shows the message it returns, if there is one. The controls
 * are found again by the indexes they were added under, so building and reading must use the same
 * numbers. The registration at the end creates the panel for its palette page.
 */
#include <QGridLayout>
#include <QLabel>

#include "addin/objects/text_tools.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/command.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"
#include "platform/prompts.h"

// The page 替换文本: the find and replacement texts, the scope, case sensitivity, the styling and the
// four text tools.

namespace ovelin {
namespace {

// Names the palette page twice, as the frame's parent and in the registration; both must agree.
constexpr int kReplaceTextPage = 12;

class TextToolsPanel : public Frame {
public:
    explicit TextToolsPanel(CD_Form& form) : Frame("∝ 替换文本 <", form.page(kReplaceTextPage)) {
        setObjectName("TextToolsPanel");
        auto* grid = new QGridLayout(this);
        // Index 0 is the find text and 1 the replacement; the click handler reads them by these
        // numbers.
        for (int i : {0, 1}) {
            grid->addWidget(new QLabel(i == 0 ? "查找" : "替换", this), i, 0);
            grid->addWidget(Find_Tx_.add(i, new TextBox({}, this)), i, 1, 1, 3);
        }
        const char* scopes[] = {"全部页面", "当前页面", "当前选择"};
        // The index is the scope that readOptions tests for: 1 the active page, 2 the selection.
        for (int i = 0; i < 3; ++i) grid->addWidget(Txt_Ch_.add(i, new OptionButton(scopes[i], this)), 2, i);
        // The preset controls agree with the defaults of TextFindOptions and TextStyle: all pages,
        // case sensitive, underline "单粗".
        Txt_Ch_[0]->setValue(true);
        CheckBox* matchCase = TxRp_All_.add(1, new CheckBox("区别大小写", this));
        matchCase->setValue(1);
        grid->addWidget(matchCase, 3, 0, 1, 2);

        Combo1_ = new ComboBox(this);
        Combo1_->setObjectName("Combo1");
        // underlineKind compares these captions literally; one it does not know would give no
        // underline.
        for (const char* kind : {"无", "单细", "单粗", "双细"}) Combo1_->addItem(kind);
        Combo1_->chooseText("单粗");
        grid->addWidget(Combo1_, 4, 0);
        const struct {
            int index;
            const char* caption;
            const char* tip;
        } toggles[] = {{10, "I", "斜体"}, {11, "B", "粗体"}};
        // The indexes 10 for italic and 11 for bold come from the table, not from i, which sets
        // the column.
        for (int i = 0; i < 2; ++i) {
            MultiButton* button = aSp_Bt_.add(toggles[i].index, new MultiButton(toggles[i].caption, this));
            button->setToolTip(toggles[i].tip);
            button->setToggle(true);
            grid->addWidget(button, 4, 1 + i);
        }
        const char* tools[] = {"获取所选", "替换文本", "换为标题", "字体风格"};
        // Two buttons to a row, each two columns wide: i = 3 lands in row 6, column 2.
        for (int i = 0; i < 4; ++i)
            grid->addWidget(jcbutton3_.add(i, new MultiButton(tools[i], this)), 5 + i / 2, i % 2 * 2, 1, 2);
        jcbutton3_.on(&MultiButton::clicked, [this](int index) { jcbutton3_Click(index); });
    }

private:
    TextFindOptions readOptions() const {
        TextFindOptions options;
        options.find = Find_Tx_[0]->value();
        options.caseSensitive = TxRp_All_[1]->value() != 0;
        // With neither of the two later options set, the scope falls back to all pages.
        options.scope = Txt_Ch_[2]->value()   ? TextScope::Selection
                        : Txt_Ch_[1]->value() ? TextScope::ActivePage
                                              : TextScope::AllPages;
        return options;
    }

    void jcbutton3_Click(int index) {
        const HostDocument document = activeDocument();
        // The range check leaves 3 as the one index that can reach the default branch below.
        if (!document.IsNull() && index >= 0 && index <= 3) {
            // Host errors that escape a tool, such as those from takeSelectedText, which does not
            // use attempt, end in a dialog here.
            try {
                PageToolResult result;
                switch (index) {
                case 0: {
                    const TakenText taken = takeSelectedText(document);
                    // An empty message means text was taken; otherwise the find box keeps what it
                    // had.
                    if (taken.message.empty())
                        Find_Tx_[0]->setValue(taken.text);
                    else
                        result.message = taken.message;
                    break;
                }
                case 1: result = replaceText(document, readOptions(), Find_Tx_[1]->value()); break;
                case 2: result = replaceWithTitle(document, readOptions()); break;
                default:
                    result = styleText(document, readOptions(),
                                       {.underline = underlineKind(Combo1_->currentText().toStdString()),
                                        .bold = aSp_Bt_[11]->value(),
                                        .italic = aSp_Bt_[10]->value()});
                }
                if (!result.message.empty()) showMessage(result.message, "温馨提示", result.icon);
            } catch (const HostError& error) {
                showMessage(error.what(), "出错啦", MessageIcon::Warning);
            }
        }
        // Reached after success, failure or no document alike, so the keyboard goes back to the
        // host.
        CD_Form::focusHost();
    }

    ControlArray<TextBox> Find_Tx_{"Find_Tx"};
    ControlArray<OptionButton> Txt_Ch_{"Txt_Ch"};
    ControlArray<CheckBox> TxRp_All_{"TxRp_All"};
    ControlArray<MultiButton> aSp_Bt_{"aSp_Bt"};
    ControlArray<MultiButton> jcbutton3_{"jcbutton3"};
    ComboBox* Combo1_ = nullptr;
};

const PalettePartRegistration registration(kReplaceTextPage, 10,
                                           [](CD_Form& form) { return new TextToolsPanel(form); });

}  // namespace
}  // namespace ovelin
