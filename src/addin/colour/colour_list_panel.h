#pragma once

#include <QLabel>

#include "addin/colour/collect.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"

// The colour page's list "∝ 文档颜色 <": the colours the document uses, a filter by kind, and the
// actions on the ticked colours: to CMYK, overprint, trap outlines and their undoing.

namespace ovelin {

class CD_Form;

class ColourListPanel : public Frame {
    Q_OBJECT

public:
    explicit ColourListPanel(CD_Form& form);

    void Bt_Fc_Click(int index);
    void Command_sp_Click(int index);
    /// The colours of the ticked rows.
    std::vector<ListColour> checkedColours() const;
    /// The colour of the current row, none when no row is current.
    std::optional<ListColour> currentColour() const;

private:
    /// After a collection (`rebuild`) every colour; otherwise those of the kind the filter box names.
    void showRows(bool rebuild);
    void takeColour(bool asFind);
    void enableRowCommands();
    ListActionOptions actionOptions(ListAction action) const;

    CD_Form& form_;
    std::vector<ListColour> colours_;  ///< What the last collection found; rows point into it.
    ListView* clList_ = nullptr;
    QLabel* count_ = nullptr;
    CheckBox* Check_F_all_ = nullptr;
    ControlArray<MultiButton> Bt_Fc_{"Bt_Fc"};
    ControlArray<CheckBox> C_Ovp_{"C_Ovp"};
    ControlArray<ComboBox> cbScope_{"cbScope"};
    ControlArray<TextBox> Text_Csp_{"Text_Csp"};
    ControlArray<MultiButton> Command_sp_{"Command_sp"};
};

}  // namespace ovelin
