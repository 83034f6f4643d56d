// The frame "∝ 增强线段 <" of the palette page 增强功能: the wave and burst line buttons with their step
// and amplitude boxes.

#include <QGridLayout>
#include <QLabel>

#include "addin/layout/wave.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/numbers.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

class WavePanel : public Frame {
public:
    explicit WavePanel(CD_Form& form) : Frame("∝ 增强线段 <", form.page(13)) {
        setObjectName("WaveLinePanel");
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(4, 4, 4, 4);
        const char* labels[] = {"X           mm", "Y           mm"};
        for (int i = 0; i < 2; ++i) {
            TextBox* box = a_Off_.add(11 + i, new TextBox("1", this));
            box->setMaximumWidth(44);
            grid->addWidget(new QLabel(labels[i], this), i, 0);
            grid->addWidget(box, i, 1);
        }
        const char* tips[] = {"波浪线", "爆炸线"};
        const char* captions[] = {"∿", "⋀⋁"};
        for (int i = 0; i < 2; ++i) {
            MultiButton* button = Off_Bt_.add(34 + i, new MultiButton(QString::fromUtf8(captions[i]), this));
            button->setToolTip(tips[i]);
            grid->addWidget(button, i, 2);
        }
        Off_Bt_.on(&MultiButton::clicked, [this](int index) { clicked(index); });
    }

private:
    void clicked(int index) {
        HostDocument document;
        try {
            if (HostApplication().Windows().Count() == 0) return;
            document = HostApplication().ActiveDocument();
        } catch (const HostError&) {
            return;
        }
        WaveOptions options;
        options.style = index == 34 ? LineStyle::Wave : LineStyle::Burst;
        options.step = leadingNumber(a_Off_[11]->value());
        options.amplitude = leadingNumber(a_Off_[12]->value());
        try {
            const WaveResult result = makeWaveLine(document, options);
            if (!result.done) {
                const bool selection = result.message == "没有选择物件，请选择物件";
                showMessage(result.message, selection ? "温馨提示" : "",
                            selection ? MessageIcon::Information : MessageIcon::None);
                return;
            }
        } catch (const HostError& error) {
            showMessage(error.what(), "出错啦", MessageIcon::Warning);
        }
        CD_Form::focusHost();
    }

    ControlArray<TextBox> a_Off_{"a_Off"};
    ControlArray<MultiButton> Off_Bt_{"Off_Bt"};
};

const PalettePartRegistration registration(13, 50, [](CD_Form& form) { return new WavePanel(form); });

}  // namespace
}  // namespace ovelin
