#pragma once

#include "addin/objects/same_size.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"

// The same-size tool on the palette's page 辅助: the target width and height, the four buttons and the
// scope options.

namespace ovelin {

class CD_Form;

class SameSizePanel : public Frame {
public:
    explicit SameSizePanel(CD_Form& form);
    SameSizeOptions readOptions() const;
    void Bt_Csz_Click(int index);
    void Check_sz_Click();

private:
    CD_Form& form_;
    ControlArray<TextBox> Text1_{"Text1"};
    ControlArray<MultiButton> Bt_Csz_{"Bt_Csz"};
    ControlArray<CheckBox> Check_sz_{"Check_sz"};
};

}  // namespace ovelin
