// The frame "∝ 增强线段 <" of the palette page 增强功能: the wave and burst line buttons with their step
// and amplitude boxes.

#include <QGridLayout>
#include <QLabel>

#include "addin/layout/enhanced_panel.h"
#include "addin/layout/wave.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/numbers.h"

namespace ovelin {
namespace {

class WavePanel : public Frame {
public:
    explicit WavePanel(CD_Form& form) : Frame("∝ 增强线段 <", form.page(13)) {
        setObjectName("WaveLinePanel");
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(4, 4, 4, 4);
        // Each box stands in the gap of its caption: the name before it, the unit after it.
        const char* labels[] = {"X           mm", "Y           mm"};
        for (int i = 0; i < 2; ++i) {
            TextBox* box = a_Off_.add(11 + i, new TextBox("1", this));
            box->setMaximumWidth(44);
            const QStringList words = QString(labels[i]).split(' ', Qt::SkipEmptyParts);
            grid->addWidget(new QLabel(words.front(), this), i, 0);
            grid->addWidget(box, i, 1);
            grid->addWidget(new QLabel(words.back(), this), i, 2);
        }
        const char* tips[] = {"波浪线", "爆炸线"};
        const char* captions[] = {"∿", "⋀⋁"};
        for (int i = 0; i < 2; ++i) {
            MultiButton* button = Off_Bt_.add(34 + i, new MultiButton(QString::fromUtf8(captions[i]), this));
            button->setToolTip(tips[i]);
            grid->addWidget(button, i, 3);
        }
        grid->setColumnStretch(3, 1);
        Off_Bt_.on(&MultiButton::clicked, [this](int index) { clicked(index); });
    }

private:
    void clicked(int index) {
        WaveOptions options;
        options.style = index == 34 ? LineStyle::Wave : LineStyle::Burst;
        options.step = leadingNumber(a_Off_[11]->value());
        options.amplitude = leadingNumber(a_Off_[12]->value());
        runEnhancedButton([&](HostDocument document) {
            const WaveResult result = makeWaveLine(document, options);
            if (result.done) return EnhancedOutcome{};
            // A refusal leaves the selection as it was.
            if (result.message == "没有选择物件，请选择物件")
                return EnhancedOutcome{result.message, false, "温馨提示", MessageIcon::Information};
            return EnhancedOutcome{result.message, false};
        });
    }

    ControlArray<TextBox> a_Off_{"a_Off"};
    ControlArray<MultiButton> Off_Bt_{"Off_Bt"};
};

const PalettePartRegistration registration(13, 50, [](CD_Form& form) { return new WavePanel(form); });

}  // namespace
}  // namespace ovelin
