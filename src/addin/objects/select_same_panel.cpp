/*
 * Offers the criteria, custom values and commands for finding like objects, and passes them to
 * selectSame or showAllHidden. Controls are addressed by index, so the caption tables,
 * applyInterlocks, readOptions and the click handler have to keep the same order. The panel
 * remembers two things between clicks besides its controls: the custom colour and the last search,
 * which the repeat button sends again. A click on any criteria box recomputes which controls are
 * usable. The eyedropper fills the custom colour and, if asked, the custom size from a shape in
 * the document.
 */
#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>

#include "addin/colour/replace_panel.h"
#include "addin/objects/select_same.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/colour_config.h"
#include "addin/shared/command.h"
#include "addin/shared/numbers.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"
#include "platform/prompts.h"

// The panel "∝ 选取相同 <" on the palette's page 辅助: the criteria boxes, the custom colour and size
// with their eyedropper, and the six command buttons.

namespace ovelin {
namespace {

constexpr int kHelpersPage = 0;
// Shown in the size boxes and the swatch while custom values are off.
const QColor kGrey(237, 236, 233);

class SelectSamePanel : public Frame {
public:
    explicit SelectSamePanel(CD_Form& form) : Frame("∝ 选取相同 <", form.page(kHelpersPage)), form_(form) {
        setObjectName("SelectSamePanel");
        ColourConfig config;
        config.load();
        // Cloned because the colour dialog and the eyedropper later change custom_ in place.
        custom_ = config.Find.Clone();

        auto* grid = new QGridLayout(this);
        // The position in this table is the box's index elsewhere. Two boxes share the caption
        // "尺寸": 4 is a search criterion, while 11 decides whether the eyedropper also copies the
        // size.
        const struct {
            const char* caption;
            const char* tip;
        } boxes[] = {{"字体", nullptr},
                     {"字号", nullptr},
                     {"填充", nullptr},
                     {"边色", nullptr},
                     {"尺寸", nullptr},
                     {"类型", nullptr},
                     {"边粗", nullptr},
                     {"位置", nullptr},
                     {"全部页", nullptr},
                     {"自定", "按自定颜色或尺寸选择相同对象"},
                     {"按选取", "在指定选取的多个对象内选择相同物体"},
                     {"尺寸", "打“√”，吸管对象颜色及尺寸，反之只吸管对象颜色"}};
        for (int i = 0; i < 12; ++i) {
            CheckBox* box = Check_Sm_.add(i, new CheckBox(boxes[i].caption, this));
            if (boxes[i].tip) box->setToolTip(boxes[i].tip);
            if (i < 11) grid->addWidget(box, i / 4, i % 4);
        }
        grid->addWidget(Check_Sm_[11], 2, 3);

        for (int i : {0, 1}) {
            // The labels get indexes 3 and 4 although their boxes are 0 and 1, which is why
            // applyInterlocks names Label1_[3] and Label1_[4]. Each pair takes two columns: the
            // height label is in column 2 and its box in column 3.
            QLabel* label = Label1_.add(3 + i, new QLabel(i == 0 ? "宽度" : "高度", this));
            TextBox* box = Text1_.add(i, new TextBox({}, this));
            box->setToolTip("单位：mm");
            grid->addWidget(label, 3, i * 2);
            grid->addWidget(box, 3, i * 2 + 1);
        }
        cmSame_ = new Swatch(this);
        cmSame_->setObjectName("cmSame");
        sEyedropper_ = new MultiButton("吸管", this);
        sEyedropper_->setObjectName("sEyedropper");
        grid->addWidget(cmSame_, 4, 0, 1, 2);
        grid->addWidget(sEyedropper_, 4, 2, 1, 2);

        // The order must match the `actions` table in Ch_Same_Click, with "显示" last at index 5,
        // where it is handled apart.
        const struct {
            const char* caption;
            const char* tip;
        } buttons[] = {{"选取", "选择与参考对象，以选项相同的对象"},
                       {"重选", "重做上次选取动作（不用选择参考对象）"},
                       {"删除", "删除与参考对象，以选项相同的对象"},
                       {"去边", "把与参考对象，以选项相同的对象去除加框色"},
                       {"隐藏", "隐藏与参考对象，以选项相同的对象"},
                       {"显示", "显示文件所有隐藏对象"}};
        for (int i = 0; i < 6; ++i) {
            MultiButton* button = Ch_Same_.add(i, new MultiButton(buttons[i].caption, this));
            button->setToolTip(buttons[i].tip);
            grid->addWidget(button, 5 + i / 3, i % 3);
        }

        Check_Sm_.on(&CheckBox::clicked, [this](int) { Check_Sm_Click(); });
        Ch_Same_.on(&MultiButton::clicked, [this](int index) { Ch_Same_Click(index); });
        connect(cmSame_, &Swatch::clicked, this, [this] { cmSame_Click(); });
        connect(sEyedropper_, &MultiButton::clicked, this, [this] { sEyedropper_Click(); });

        // Has to come before the next statement, because applyInterlocks itself enables box 7.
        applyInterlocks();
        Check_Sm_[7]->setEnabled(false);  // Until the first click on a box.
    }

private:
    bool checked(int index) const { return Check_Sm_[index]->value() != 0; }

    // Derives the state of the controls from the boxes as they stand, not from the box that was
    // clicked, so it serves the constructor and the clicks alike.
    void applyInterlocks() {
        const bool custom = checked(9);
        const bool allPages = checked(8);
        for (QWidget* control : std::initializer_list<QWidget*>{sEyedropper_, cmSame_, Text1_[0], Text1_[1],
                                                                Label1_[3], Label1_[4]})
            control->setEnabled(custom);
        // With all pages ticked, "删除" and "去边" are the commands left usable; select, repeat, hide
        // and show are switched off.
        for (int i : {0, 1, 4, 5}) Ch_Same_[i]->setEnabled(!allPages);
        // Custom values cannot describe a font, type or line width. The boxes are merely disabled:
        // their ticks stay, and readOptions still reads them.
        for (int i : {0, 1, 4, 5, 6}) Check_Sm_[i]->setEnabled(!custom);
        Check_Sm_[11]->setVisible(custom);
        const QColor boxColour = custom ? QColor(Qt::white) : kGrey;
        for (int i : {0, 1}) {
            QPalette palette = Text1_[i]->palette();
            palette.setColor(QPalette::Base, boxColour);
            Text1_[i]->setPalette(palette);
        }
        // Greys the swatch alone. custom_ keeps its colour for the next search with custom values.
        if (!custom) cmSame_->setColour(kGrey);
        Check_Sm_[7]->setEnabled(true);
        if (checked(10)) Check_Sm_[8]->setValue(0);
    }

    void Check_Sm_Click() { applyInterlocks(); }

    void ShowSameColor() { cmSame_->setColour(screenColour(custom_)); }

    void cmSame_Click() {
        // When the dialog reports no pick, the swatch is left as it was.
        if (custom_.PickFromDialog()) ShowSameColor();
    }

    void sEyedropper_Click() {
        HostDocument document = activeDocument();
        if (document.IsNull()) return;
        try {
            const std::optional<HostPick> click = document.WaitUserClick("点选参考对象");
            if (!click) return;
            // Read once the click has come back: with Shift held at that moment the outline colour
            // is taken instead of the fill.
            const bool outline = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
            const std::optional<SamePick> pick = pickSameReference(document, click->x, click->y, outline);
            // A click that hits no shape beeps, while a cancelled wait ends quietly.
            if (!pick) {
                QApplication::beep();
                return;
            }
            // Without a colour the eyedropper stops altogether, so the size boxes are not filled
            // either.
            if (pick->colour.IsNull()) return;
            custom_.CopyAssign(pick->colour);
            ShowSameColor();
            if (checked(11)) {
                // Rounded to 3 decimals as referenceOf does for a selected shape: 20.12345 is
                // shown as 20.123.
                Text1_[0]->setValue(formatNumber(roundTo(pick->width, 3)));
                Text1_[1]->setValue(formatNumber(roundTo(pick->height, 3)));
            }
        } catch (const HostError&) {
        }
    }

    SameOptions readOptions() const {
        SameOptions options;
        SameCriteria& c = options.criteria;
        c.font = checked(0);
        c.fontSize = checked(1);
        c.fill = checked(2);
        c.outlineColour = checked(3);
        c.size = checked(4);
        c.type = checked(5);
        c.outlineWidth = checked(6);
        c.position = checked(7);
        c.allPages = checked(8);
        c.custom = checked(9);
        c.inArea = checked(10);
        options.customColour = custom_;
        // Passed on as typed; customReference decides whether the texts are numbers.
        options.customWidth = Text1_[0]->value();
        options.customHeight = Text1_[1]->value();
        return options;
    }

    void Ch_Same_Click(int index) {
        HostDocument document = activeDocument();
        if (document.IsNull()) return;
        SameOptions options = readOptions();
        // Showing hidden objects compares nothing, so button 5 works with no criterion ticked. The
        // other five, the repeat included, need at least one.
        if (!options.criteria.any() && index != 5) {
            showMessage("请选择查找相同内容！", "温馨提示", MessageIcon::None);
            return;
        }
        try {
            if (index == 5) {
                const PageToolResult result = showAllHidden(document);
                if (!result.message.empty()) showMessage(result.message, "温馨提示", result.icon);
            } else {
                if (index == 1) options.repeat = last_;
                // Looked up by button index. Select and repeat share one action and differ in
                // where the search comes from; five entries suffice because index 5 took the other
                // branch.
                static constexpr SameAction actions[] = {SameAction::Select, SameAction::Select,
                                                         SameAction::Delete, SameAction::RemoveOutline,
                                                         SameAction::Hide};
                const SameResult result = selectSame(document, actions[index], options);
                if (result.missed) QApplication::beep();
                // A refused, cancelled or empty-area run carries no search, so the one remembered
                // for the repeat button survives it.
                if (result.search) last_ = *result.search;
                if (!result.tool.message.empty())
                    showMessage(result.tool.message, "温馨提示", result.tool.icon);
                if (index == 0) Ch_Same_[1]->setEnabled(true);
            }
        } catch (const HostError& error) {
            showMessage(error.what(), "出错啦", MessageIcon::Warning);
        }
        // Reached after a handled host error too, but not after the early returns for a missing
        // document or missing criteria.
        form_.AfterFeature(Ch_Same_[index]->text());
    }

    // Held by reference, so the form has to outlive the panel.
    CD_Form& form_;
    HostColor custom_;
    SameSearch last_;  ///< Type Any and an empty query before the first search.
    ControlArray<CheckBox> Check_Sm_{"Check_Sm"};
    ControlArray<TextBox> Text1_{"Text1"};
    ControlArray<QLabel> Label1_{"Label1"};
    ControlArray<MultiButton> Ch_Same_{"Ch_Same"};
    Swatch* cmSame_ = nullptr;
    MultiButton* sEyedropper_ = nullptr;
};

const PalettePartRegistration registration(kHelpersPage, 30,
                                           [](CD_Form& form) { return new SelectSamePanel(form); });

}  // namespace
}  // namespace ovelin
