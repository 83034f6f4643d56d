/*
 * Builds a panel with two mode boxes, a resolution field, two tick boxes and three buttons, and
 * registers it for the palette. A click turns the state of the controls into one options object,
 * asks whether the resolution and the bitmaps' sizes are acceptable, and only then runs the
 * conversion. A refusal is shown and leaves the document unchanged; otherwise a closing message
 * tells the result, with the number of skipped objects if there were some.
 */
#include <QGridLayout>
#include <QLabel>

#include "addin/colour/convert.h"
#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"
#include "platform/prompts.h"

// The panel "∝ 图像及颜色转换 <": bitmaps from one mode to another, or all colours to CMYK or grey.

namespace ovelin {
namespace {

// The panel keeps no state besides its controls: each click reads them afresh, so nothing has to
// be updated when a box changes.
class ConvertPanel : public Frame {
public:
    explicit ConvertPanel(CD_Form& form) : Frame("∝ 图像及颜色转换 <", form.page(5)) {
        setObjectName("ConvertPanel");
        auto* grid = new QGridLayout(this);
        grid->addWidget(new QLabel("原模式", this), 0, 0);
        Obmptype_ = new ComboBox(this);
        Obmptype_->setObjectName("Obmptype");
        // The click handler compares these texts literally, so a changed item has to be changed
        // there too. The first item is not compared; it falls through to all modes.
        Obmptype_->addItems({"全部", "CMYK颜色", "RGB颜色", "灰度"});
        grid->addWidget(Obmptype_, 0, 1);
        grid->addWidget(new QLabel("新模式", this), 0, 2);
        Cbmptype_ = new ComboBox(this);
        Cbmptype_->setObjectName("Cbmptype");
        // Here the CMYK item is the one that is not compared: any text other than the RGB and grey
        // ones gives CMYK.
        Cbmptype_->addItems({"CMYK颜色", "RGB颜色", "灰度"});
        grid->addWidget(Cbmptype_, 0, 3);
        grid->addWidget(new QLabel("解像度", this), 1, 0);
        Text_Cbmpdpi_ = new TextBox("350", this);
        Text_Cbmpdpi_->setObjectName("Text_Cbmpdpi");
        grid->addWidget(Text_Cbmpdpi_, 1, 1);
        grid->addWidget(new QLabel("dpi", this), 1, 2);
        Option_CbmpA_ = new CheckBox("全部页面", this);
        Option_CbmpA_->setObjectName("Option_CbmpA");
        Option_CbmpA_->setToolTip("不打“√”为当前页面");
        Option_CbmpA_->setValue(1);
        grid->addWidget(Option_CbmpA_, 2, 0, 1, 2);
        Check_Yl_ = new CheckBox("解像度不变", this);
        Check_Yl_->setObjectName("Check_Yl");
        Check_Yl_->setToolTip("打“√”保持原图片精度，上面精度设定值无视");
        grid->addWidget(Check_Yl_, 2, 2, 1, 2);
        const char* buttons[][2] = {{"图像转换", "文件所有位图按要求转换图片模式"},
                                    {"全转为CMYK", "文件颜色包括位图全部转为CMYK"},
                                    {"全转为灰色", "文件颜色包括位图全部转为灰色"}};
        for (int index = 0; index < 3; ++index) {
            auto* button = Command_BmpCovn_.add(index, new MultiButton(buttons[index][0], this));
            button->setToolTip(buttons[index][1]);
            // The first button spans two columns, so the others move one to the right: index 0
            // takes columns 0 and 1, index 1 column 2, index 2 column 3.
            grid->addWidget(button, 3, index + (index > 0), 1, index == 0 ? 2 : 1);
        }
        // The index passed on is the one given to add() above; the handler uses it to choose the
        // kind.
        Command_BmpCovn_.on(&MultiButton::clicked, [this](int index) { Command_BmpCovn_Click(index); });
    }

    void Command_BmpCovn_Click(int index) {
        HostApplication application;
        // Without an open window there is no active document to work on, so the click ends without
        // a message.
        if (application.Windows().Count() == 0) return;
        const double typed = leadingNumber(Text_Cbmpdpi_->value());
        const long long resolution = roundHalfEven(typed);
        // A resolution that rounds to less than 1 ends the click silently; larger values go on to
        // the check below, which gets the number as typed and not the rounded one.
        if (resolution < 1) return;
        // A resolution no bitmap can be painted at is refused whether or not the pixels are painted anew.
        if (const std::string refusal = refuseResolution("分辨率", typed); !refusal.empty()) {
            showMessage(refusal, "温馨提示", MessageIcon::None);
            return;
        }
        ConversionOptions options;
        // The button order differs from the enum values: button 1 is CMYK, whose value is 2, and
        // button 2 is grey, whose value is 1. Casting the index would swap them.
        options.kind = index == 0   ? ConversionKind::Bitmaps
                       : index == 1 ? ConversionKind::Cmyk
                                    : ConversionKind::Gray;
        // The cap is applied while the number is still a long long, since 1 << 30 fits an int and
        // a larger typed value might not.
        options.resolution = int(std::min<long long>(resolution, 1 << 30));
        options.keepResolution = Check_Yl_->value() != 0;
        options.allPages = Option_CbmpA_->value() != 0;
        // The mode boxes count for the first button only. The other two leave the source at its
        // default, all modes, and take the target from the button.
        if (index == 0) {
            const QString target = Cbmptype_->currentText();
            options.target = target == "RGB颜色" ? ImageMode::RGB
                             : target == "灰度"  ? ImageMode::Gray
                                                 : ImageMode::CMYK;
            const QString source = Obmptype_->currentText();
            options.source = source == "CMYK颜色"  ? SourceMode::Cmyk
                             : source == "RGB颜色" ? SourceMode::Rgb
                             : source == "灰度"    ? SourceMode::Gray
                                                   : SourceMode::All;
        } else {
            options.target = index == 1 ? ImageMode::CMYK : ImageMode::Gray;
        }
        // Asked before the conversion starts, so a bitmap too large on a late page cannot leave
        // the earlier pages converted.
        if (const std::string refusal = conversionRefusal(application.ActiveDocument(), options);
            !refusal.empty()) {
            showMessage(refusal, "温馨提示", MessageIcon::None);
            return;
        }
        const Tally tally = convertColourModes(application.ActiveDocument(), options);
        std::string message = conversionMessage(options.kind);
        // Skipped objects do not make the run a failure: the usual message is shown, with their
        // number and the first error added on a second line.
        if (!tally.allDone())
            message += "\n" + std::to_string(tally.skipped) + " 个物件未能转换：" + tally.firstError;
        showMessage(message, "温馨提示", MessageIcon::None);
    }

private:
    // The panel does not delete these controls: being in its layout, they are child widgets, and
    // Qt deletes them together with the panel.
    ComboBox* Obmptype_ = nullptr;
    ComboBox* Cbmptype_ = nullptr;
    TextBox* Text_Cbmpdpi_ = nullptr;
    CheckBox* Option_CbmpA_ = nullptr;
    CheckBox* Check_Yl_ = nullptr;
    ControlArray<MultiButton> Command_BmpCovn_{"Command_BmpCovn"};
};

// Constructed at namespace scope, so the registration happens during static initialization; the
// panel is built only when the lambda is called with a form. Its 5 is the page number that the
// constructor asks the form for.
const PalettePartRegistration registration(5, 0, [](CD_Form& form) { return new ConvertPanel(form); });

}  // namespace
}  // namespace ovelin
