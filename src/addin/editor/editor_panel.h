#pragma once

#include "addin/editor/editor.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"

// The external editor's buttons on the palette's page 辅助: start an exchange, choose the editor, end
// the exchange and read the picture back by hand, with the two options of the exchange.

namespace ovelin {

class CD_Form;

class EditorPanel : public Frame {
public:
    explicit EditorPanel(CD_Form& form);
    ~EditorPanel() override;
    /// The panel of the palette that is loaded; null when none is.
    static EditorPanel* instance();

    void Button_PS_Click(int index);
    /// Reads the edited picture back when the file changed; the watcher calls it too.
    EditUpdate imgUd();

private:
    void showIdle();

    CD_Form& form_;
    ControlArray<MultiButton> Button_PS_{"Button_PS"};
    ControlArray<CheckBox> Check_FE_{"Check_FE"};
};

}  // namespace ovelin
