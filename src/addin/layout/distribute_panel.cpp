// The frame "∝ 分布对齐 <" of the palette page 分布: six direction buttons, the gap box, the reference
// check box and the two rows of cross-alignment toggles.

#include <QApplication>
#include <QGridLayout>
#include <QLabel>

#include "addin/layout/distribute.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

// Turns the state of the toggles, the gap box and the check box into DistributeOptions at the
// moment a direction is clicked. Nothing is remembered between clicks except what the controls
// themselves show.
class DistributePanel : public Frame {
public:
    explicit DistributePanel(CD_Form& form) : Frame("∝ 分布对齐 <", form.page(1)) {
        setObjectName("XPFrame1(13)");
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(4, 4, 4, 4);
        Check_AL_ = new CheckBox("对齐选择", this);
        Check_AL_->setObjectName("Check_AL");
        // Checked at the start, so a direction first asks for a click on the reference until the
        // operator unchecks it.
        Check_AL_->setValue(1);
        ag_n_ = new TextBox("0", this);
        ag_n_->setObjectName("ag_n");
        ag_n_->setMaximumWidth(44);
        auto* gapLabel = new QLabel("间距", this);
        gapLabel->setObjectName("Label1(25)");

        const char* rowCaptions[] = {"顶", "中", "底"};
        const char* columnCaptions[] = {"左", "中", "右"};
        for (int i = 0; i < 3; ++i) {
            // Index 0 is the top toggle in one group and the left toggle in the other. crossOf
            // depends on this order, so captions cannot be swapped without changing it.
            MultiButton* row = Button_T_.add(i, new MultiButton(QString::fromUtf8(rowCaptions[i]), this));
            row->setToggle(true);
            MultiButton* column =
                Button_L_.add(i, new MultiButton(QString::fromUtf8(columnCaptions[i]), this));
            column->setToggle(true);
            grid->addWidget(row, 1, i);
            grid->addWidget(column, 2, i);
        }
        // The starting toggles, tops and left edges, agree with the defaults of DistributeOptions.
        Button_T_[0]->setValue(true);
        Button_L_[0]->setValue(true);

        struct Way {
            const char* array;
            int index;
            const char* direction;
            const char* caption;
            int row, column;
        };
        // The direction text serves both as the tip and as the name given to directionNamed, so a
        // changed spelling here must be changed there as well.
        const Way ways[] = {
            {"Button_Ltr", 0, "左右", "↔", 1, 4}, {"jcbutton5", 1, "右", "→", 1, 5},
            {"jcbutton_LL", 2, "左", "←", 1, 6},  {"Button_Ttb", 0, "上下", "↕", 2, 4},
            {"jcbutton6", 1, "下", "↓", 2, 5},    {"jcbutton_BB", 2, "上", "↑", 2, 6},
        };
        for (const Way& way : ways) {
            auto* button = new MultiButton(QString::fromUtf8(way.caption), this);
            button->setObjectName(indexedName(way.array, way.index));
            button->setToolTip(QString::fromUtf8(way.direction));
            grid->addWidget(button, way.row, way.column);
            // The handler captures its own copy, because way is gone once the loop ends.
            const std::string direction = way.direction;
            connect(button, &MultiButton::clicked, this, [this, direction] { directionClicked(direction); });
        }
        grid->addWidget(Check_AL_, 0, 4, 1, 3);
        grid->addWidget(gapLabel, 0, 0);
        grid->addWidget(ag_n_, 0, 1, 1, 2);
        Button_T_.on(&MultiButton::clicked, [this](int index) { releaseOthers(Button_T_, index); });
        Button_L_.on(&MultiButton::clicked, [this](int index) { releaseOthers(Button_L_, index); });
    }

private:
    // The clicked toggle is left in whatever state the click gave it; only its two neighbours are
    // released. A group with none pressed is read by crossOf as Cross::None.
    static void releaseOthers(const ControlArray<MultiButton>& toggles, int index) {
        for (int i = 0; i < 3; ++i)
            if (i != index) toggles[i]->setValue(false);
    }

    // highFirst tells which end index 0 stands for. The first toggle gives High for the row group,
    // where it is the top, and Low for the column group, where it is the left.
    static Cross crossOf(const ControlArray<MultiButton>& toggles, bool highFirst) {
        // The toggles stand high (top, left) to low: tops, middles, bottoms; left, centres, right.
        if (toggles[0]->value()) return highFirst ? Cross::High : Cross::Low;
        if (toggles[1]->value()) return Cross::Middle;
        if (toggles[2]->value()) return highFirst ? Cross::Low : Cross::High;
        return Cross::None;
    }

    // Checks for a window and a selection first, then reads the options, and only then hands over
    // to the layout functions.
    void directionClicked(const std::string& name) {
        HostDocument document;
        try {
            if (HostApplication().Windows().Count() == 0) return;
            document = HostApplication().ActiveDocument();
            if (document.SelectionRange().Count() == 0) {
                showMessage("没有选择物件，请选择物件", "温馨提示", MessageIcon::Information);
                return;
            }
        } catch (const HostError&) {
            // A host failure during these first checks ends the click silently, while one during
            // the layout below is shown to the operator.
            return;
        }
        DistributeOptions options;
        // Dereferenced without a test, so name must be one of the six that directionNamed knows.
        // The constructor's table supplies only those.
        options.direction = *directionNamed(name);
        options.gap = gapOf(ag_n_->value());
        // Checked before the layout starts, so a refused gap neither asks for a click nor moves a
        // shape.
        if (const std::string refusal = refuseGap(options.gap); !refusal.empty()) {
            showMessage(refusal, "", MessageIcon::None);
            return;
        }
        options.rowCross = crossOf(Button_T_, true);
        options.columnCross = crossOf(Button_L_, false);
        const bool aroundClick = Check_AL_->value() != 0;
        // The two-way directions need a clicked reference to split the selection around. With the
        // box unchecked they end here without a message.
        if (!aroundClick &&
            (options.direction == Direction::UpDown || options.direction == Direction::LeftRight))
            return;
        try {
            const DistributeOutcome outcome = aroundClick ? distributeAroundClick(document, options)
                                                          : distributeFromOutermost(document, options);
            // Only a click that hit no shape beeps. A cancelled click ends without a sound or a
            // message.
            if (outcome == DistributeOutcome::NothingClicked) QApplication::beep();
        } catch (const HostError& error) {
            showMessage(error.what(), "出错啦", MessageIcon::Warning);
        }
    }

    // Both are created in the constructor with this frame as parent, which deletes them under Qt's
    // ownership rules.
    CheckBox* Check_AL_ = nullptr;
    TextBox* ag_n_ = nullptr;
    ControlArray<MultiButton> Button_T_{"Button_T"};
    ControlArray<MultiButton> Button_L_{"Button_L"};
};

// The factory runs only when it is handed a form. Its first number is the same page number the
// constructor passes to form.page.
const PalettePartRegistration registration(1, 10, [](CD_Form& form) { return new DistributePanel(form); });

}  // namespace
}  // namespace ovelin
