// The frame "∝ 矢量斜面效果 <" of the palette page 增强功能: the bevel's three widths, its kind and
// direction, and the button "生 成".

#include <QGridLayout>
#include <QLabel>

#include "addin/layout/bevel.h"
#include "addin/layout/enhanced_panel.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/numbers.h"

namespace ovelin {
namespace {

class BevelPanel : public Frame {
public:
    explicit BevelPanel(CD_Form& form) : Frame("∝ 矢量斜面效果 <", form.page(13)) {
        setObjectName("BevelPanel");
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(4, 4, 4, 4);
        // The boxes stand as the slope's width, its shift and the extra width; their tips say which.
        struct Box {
            int index;
            const char* value;
            const char* icon;
            const char* tip;
        };
        const Box boxes[] = {{0, "0.5", "◢", "斜面宽度"}, {1, "1", "⇕", "偏移"}, {2, "1", "◣", "加宽"}};
        for (int i = 0; i < 3; ++i) {
            TextBox* box = a_Off_.add(boxes[i].index, new TextBox(boxes[i].value, this));
            box->setMaximumWidth(44);
            box->setToolTip(QString::fromUtf8(boxes[i].tip));
            grid->addWidget(new QLabel(QString::fromUtf8(boxes[i].icon), this), i, 0);
            grid->addWidget(box, i, 1);
            grid->addWidget(new QLabel("mm", this), i, 2);
        }
        // Each picture stands beside its box; the room left over goes between the units and the options.
        grid->setColumnStretch(2, 1);
        auto* kind = new QWidget(this);
        auto* kindRow = new QHBoxLayout(kind);
        kindRow->setContentsMargins(0, 0, 0, 0);
        auto* side = new QWidget(this);
        auto* sideRow = new QHBoxLayout(side);
        sideRow->setContentsMargins(0, 0, 0, 0);
        sideRow->addWidget(new QLabel("方向：", side));
        const char* captions[] = {"内斜面", "外斜面", "左", "右"};
        for (int i = 0; i < 4; ++i) {
            QWidget* owner = i < 2 ? kind : side;
            OptionButton* option = Off_T_.add(i, new OptionButton(QString::fromUtf8(captions[i]), owner));
            (i < 2 ? kindRow : sideRow)->addWidget(option);
        }
        Off_T_[0]->setValue(true);
        Off_T_[2]->setValue(true);
        grid->addWidget(kind, 0, 3);
        grid->addWidget(side, 1, 3);
        grid->addWidget(Off_Bt_.add(0, new MultiButton("生 成", this)), 2, 3);
        Off_Bt_.on(&MultiButton::clicked, [this](int) { clicked(); });
    }

private:
    void clicked() {
        BevelOptions options;
        options.width = leadingNumber(a_Off_[0]->value());
        options.extra = leadingNumber(a_Off_[2]->value());
        options.shift = leadingNumber(a_Off_[1]->value());
        options.kind = Off_T_[1]->value() ? BevelKind::Outer : BevelKind::Inner;
        options.side = Off_T_[3]->value() ? BevelSide::Right : BevelSide::Left;
        runEnhancedButton([&](HostDocument document) {
            const BevelResult result = makeBevel(document, options);
            // A refused selection stays as it is.
            return EnhancedOutcome{result.message, result.done};
        });
    }

    ControlArray<TextBox> a_Off_{"a_Off"};
    ControlArray<OptionButton> Off_T_{"Off_T"};
    ControlArray<MultiButton> Off_Bt_{"Off_Bt"};
};

const PalettePartRegistration registration(13, 60, [](CD_Form& form) { return new BevelPanel(form); });

}  // namespace
}  // namespace ovelin
