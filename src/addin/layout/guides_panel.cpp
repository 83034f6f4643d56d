// The frame "∝ 增强辅助线 <" of the palette page 增强功能: fourteen guide buttons with the offset and
// angle boxes.

#include <QGridLayout>
#include <QLabel>

#include "addin/layout/enhanced_panel.h"
#include "addin/layout/guides.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/numbers.h"

namespace ovelin {
namespace {

// Pairs the caption of a guide button with its tip; both are UTF-8 text and pass through
// QString::fromUtf8 before they are shown.
struct GuideButton {
    const char* caption;
    const char* tip;
};

// The place in the table is the button's number: entry i becomes control i + 1, and that number
// goes to addGuides on a click. Moving an entry therefore changes what its caption stands for.
const GuideButton kButtons[14] = {
    {"┃◻", "左边；偏移值在下面设定"},
    {"◻━", "上边；偏移值在下面设定"},
    {"◻┃", "右边；偏移值在下面设定"},
    {"◻_", "下边；偏移值在下面设定"},
    {"▣", "四边；偏移值在下面设定"},
    {"╋", "中间；偏移值在下面设定"},
    {"╳", "对角"},
    {"╱", "任意直线"},
    {"∠", "折角，要先选择三个折角节点"},
    {"⬠", "选3个以上折角节点或多边形折角节点"},
    {"◯", "圆形平行线；角度右边设置"},
    {"•╱•", "任意两点"},
    {"✛", "任意点十字线"},
    {"•∡", "选一节点任意角度；角度右边设置"},
};

class GuidesPanel : public Frame {
public:
    explicit GuidesPanel(CD_Form& form) : Frame("∝ 增强辅助线 <", form.page(13)) {
        setObjectName("GuidesPanel");
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(4, 4, 4, 4);
        for (int i = 0; i < 14; ++i) {
            MultiButton* button =
                Off_Bt_.add(i + 1, new MultiButton(QString::fromUtf8(kButtons[i].caption), this));
            button->setToolTip(QString::fromUtf8(kButtons[i].tip));
            // Seven to a row: entry 6 ends row 0 and entry 7 starts row 1, which leaves row 2 free
            // for the two boxes.
            grid->addWidget(button, i / 7, i % 7);
        }
        // Each box stands in the gap of its caption: the name before it, the unit after it.
        const char* labels[] = {"偏移      mm", "角度      °"};
        for (int i = 0; i < 2; ++i) {
            // Control numbers 3 and 4, the offset and the angle; clicked() reads them back by
            // these numbers.
            TextBox* box = a_Off_.add(3 + i, new TextBox("0", this));
            box->setMaximumWidth(44);
            const QStringList words = QString::fromUtf8(labels[i]).split(' ', Qt::SkipEmptyParts);
            grid->addWidget(new QLabel(words.front(), this), 2, i * 3);
            grid->addWidget(box, 2, i * 3 + 1);
            grid->addWidget(new QLabel(words.back(), this), 2, i * 3 + 2);
        }
        a_Off_[3]->setToolTip("偏移值只是对顶棑按键有效");
        Off_Bt_.on(&MultiButton::clicked, [this](int index) { clicked(index); });
    }

private:
    // Turns one click into one call of addGuides. The boxes are read afresh each time, so a number
    // typed since the last click counts, and only the message of the result is passed on.
    void clicked(int index) {
        GuideOptions options;
        options.offset = leadingNumber(a_Off_[3]->value());
        options.angle = leadingNumber(a_Off_[4]->value());
        runEnhancedButton([&](HostDocument document) {
            return EnhancedOutcome{addGuides(document, index, options).message};
        });
    }

    ControlArray<TextBox> a_Off_{"a_Off"};
    ControlArray<MultiButton> Off_Bt_{"Off_Bt"};
};

const PalettePartRegistration registration(13, 10, [](CD_Form& form) { return new GuidesPanel(form); });

}  // namespace
}  // namespace ovelin
