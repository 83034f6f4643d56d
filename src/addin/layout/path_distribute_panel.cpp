// The frame "∝ 增强路径分布 <" of the palette page 增强功能: the ring of direction buttons round the
// mode, offset, spacing, side and distance boxes, the two check boxes and the button 指定分布.

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "addin/layout/enhanced_panel.h"
#include "addin/layout/path_distribute.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/numbers.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

// The mode and side boxes can be typed into and their text is matched whole, so blanks round a
// word would otherwise make it an unknown one.
QString trimmed(const ComboBox* box) { return box->currentText().trimmed(); }

// Builds the controls once, then copies them into a PathDistributeOptions at each click. The
// twelve ring buttons and the button 指定分布 sit in one control array and share one handler; the
// control number alone tells them apart.
class PathDistributePanel : public Frame {
public:
    explicit PathDistributePanel(CD_Form& form) : Frame("∝ 增强路径分布 <", form.page(13)) {
        setObjectName("PathDistributePanel");
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(4, 4, 4, 4);
        grid->setSpacing(2);

        // The ring: a corner button on each corner, two along each side, each arrow the way it walks.
        struct Ring {
            int index;
            int row, column;
            const char* arrow;
        };
        // The numbers are a contract with pathStart, which picks the starting point and direction
        // by them. On a path whose box is 100 by 50, button 24 starts at 150 and walks forwards,
        // button 22 starts at 150 and walks backwards; 16 and the corners start at 0 and walk
        // forwards.
        const Ring ring[] = {
            {15, 0, 0, "◤"}, {16, 0, 1, "→"}, {18, 0, 2, "←"}, {19, 0, 3, "◥"},
            {29, 1, 0, "↓"}, {20, 1, 3, "↓"}, {28, 2, 0, "↑"}, {22, 2, 3, "↑"},
            {27, 3, 0, "◣"}, {26, 3, 1, "→"}, {24, 3, 2, "←"}, {23, 3, 3, "◢"},
        };
        for (const Ring& place : ring) {
            MultiButton* button =
                Off_Bt_.add(place.index, new MultiButton(QString::fromUtf8(place.arrow), this));
            const bool corner =
                place.index == 15 || place.index == 19 || place.index == 23 || place.index == 27;
            button->setToolTip(corner ? "对左上" : "以图标方向，按对象路径分布排列");
            grid->addWidget(button, place.row, place.column);
        }

        auto* boxes = new QGridLayout;
        boxes->setSpacing(2);
        ComboBox* mode = FP_Ty_.add(0, new ComboBox(this));
        mode->setEditable(true);
        mode->addItems({"固定间隔", "指定数量", "平均分布"});
        mode->setCurrentIndex(0);
        ComboBox* side = FP_Ty_.add(1, new ComboBox(this));
        side->setEditable(true);
        side->addItems({"上面", "中心", "下面"});
        side->setCurrentIndex(0);
        const auto box = [this](int index, const char* tip) {
            TextBox* made = a_Off_.add(index, new TextBox("0", this));
            made->setToolTip(QString::fromUtf8(tip));
            made->setMaximumWidth(48);
            return made;
        };
        // Kept as a member because its text follows the mode; the other two unit labels stay mm
        // and need no pointer.
        unit_ = new QLabel(" mm", this);
        unit_->setObjectName("Label1(122)");
        boxes->addWidget(mode, 0, 0, 1, 2);
        boxes->addWidget(box(7, "偏移"), 1, 0);
        boxes->addWidget(new QLabel("mm", this), 1, 1);
        boxes->addWidget(box(5, "间距或数量"), 2, 0);
        boxes->addWidget(unit_, 2, 1);
        boxes->addWidget(side, 3, 0, 1, 2);
        boxes->addWidget(box(6, "偏离路径"), 4, 0);
        boxes->addWidget(new QLabel("mm", this), 4, 1);
        grid->addLayout(boxes, 0, 4, 5, 1);

        CheckBox* rotate = FP_C_.add(1, new CheckBox("按路径旋转", this));
        // Both check boxes start ticked, which agrees with the defaults of PathDistributeOptions.
        rotate->setValue(1);
        CheckBox* fill = FP_C_.add(6, new CheckBox("循环铺满", this));
        fill->setValue(1);
        // Number 17 makes pathDistance walk from the typed offset without wrapping, and makes
        // clicked() pass true to runPathButton.
        MultiButton* designated = Off_Bt_.add(17, new MultiButton("指定分布", this));
        designated->setToolTip("先选择物体，然后指定曲线对象按其路径分布");
        grid->addWidget(rotate, 4, 0, 1, 4);
        grid->addWidget(fill, 5, 0, 1, 4);
        grid->addWidget(designated, 6, 0, 1, 4);

        // Qt sends activated only for a choice made by the person, so setting the first entry
        // above does not call the handler; the enabled spacing box and its mm already suit 固定间隔.
        FP_Ty_.on(&ComboBox::activated, [this](int) { FP_Ty_Click(); });
        Off_Bt_.on(&MultiButton::clicked, [this](int index) { clicked(index); });
    }

private:
    /// The spacing box serves the fixed spacing and the count; even spacing needs neither.
    void FP_Ty_Click() {
        const QString mode = trimmed(FP_Ty_[0]);
        if (mode == "固定间隔") {
            a_Off_[5]->setEnabled(true);
            unit_->setText("mm");
        } else if (mode == "指定数量") {
            a_Off_[5]->setEnabled(true);
            unit_->setText("个");
        } else {
            a_Off_[5]->setEnabled(false);
        }
    }

    // The same box fills gap in every mode: 5 means 5 mm between objects with 固定间隔 and five sets
    // with 指定数量, while planPathSets ignores it with 平均分布. The limits are not checked here but by
    // refusePathOptions, which clicked() calls next.
    PathDistributeOptions readOptions(int index) const {
        PathDistributeOptions options;
        options.distance = leadingNumber(a_Off_[6]->value());
        options.gap = leadingNumber(a_Off_[5]->value());
        options.offset = leadingNumber(a_Off_[7]->value());
        options.spacing = pathSpacingNamed(trimmed(FP_Ty_[0]).toStdString());
        options.side = pathSideNamed(trimmed(FP_Ty_[1]).toStdString());
        options.rotate = FP_C_[1]->value() == 1;
        options.fill = FP_C_[6]->value() == 1;
        options.button = index;
        return options;
    }

    void clicked(int index) {
        const PathDistributeOptions options = readOptions(index);
        // Refused before runPathButton is called, so a figure such as 40000 sets reaches neither
        // the path nor the objects.
        if (const std::string refusal = refusePathOptions(options); !refusal.empty()) {
            showMessage(refusal, "", MessageIcon::None);
            return;
        }
        runPathButton(index == 17, [&](HostDocument document, HostShape path, HostShapeRange objects) {
            // An empty message stands both for success and for a run that ended silently, such as
            // fixed spacing where the widths and gaps add up to 0.
            const PathDistributeResult result = distributeAlongPath(document, path, objects, options);
            return EnhancedOutcome{result.message};
        });
    }

    ControlArray<TextBox> a_Off_{"a_Off"};
    ControlArray<ComboBox> FP_Ty_{"FP_Ty"};
    ControlArray<CheckBox> FP_C_{"FP_C"};
    ControlArray<MultiButton> Off_Bt_{"Off_Bt"};
    QLabel* unit_ = nullptr;
};

const PalettePartRegistration registration(13, 70,
                                           [](CD_Form& form) { return new PathDistributePanel(form); });

}  // namespace
}  // namespace ovelin
