#pragma once

#include "addin/importexport/proofs.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"

// The panel "∝ 样稿导图 <" on the palette's page 图稿: the page range, the JPG mode and resolution, the
// folder and proof name, the image area, and the further CMYK TIF or PSD files.

namespace ovelin {

class CD_Form;

class ProofsPanel : public Frame {
public:
    explicit ProofsPanel(CD_Form& form);
    ProofOptions readOptions() const;
    void Button_BmpEx_Click();
    void Button_Brop_Click();
    void Check_Dt_Click();
    /// The page boxes name the pages an export takes: all of them with "全部", else the active page.
    void fillPageBoxes();

private:
    CD_Form& form_;
    ControlArray<CheckBox> Check_Dt_{"Check_Dt"};
    ControlArray<ComboBox> BmpType_{"BmpType"};
    TextBox* Text_fp_ = nullptr;
    TextBox* Text_lp_ = nullptr;
    TextBox* Text_bmdpi_ = nullptr;
    OptionButton* Option_Pgz_ = nullptr;
    OptionButton* Option_Shz_ = nullptr;
    std::string proofBaseName_;  ///< Picked with the folder button; kept while the palette is loaded.
};

}  // namespace ovelin
