#pragma once

#include "addin/importexport/batch_import.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"

// The panel "∝ 导入文件 <" on the palette's page 图稿: the files of a folder by type, sorted by the
// number in their names, checked for import, and the options of the import.

namespace ovelin {

class CD_Form;

class ImportPanel : public Frame {
public:
    explicit ImportPanel(CD_Form& form);
    void iP_bt_Click(int index);
    void iP_ty_Click();
    void iP_Ch_Click(int index);
    void ListView1_ItemCheck(int row, bool checked);
    void ListView1_MouseUp();
    BatchImportOptions readOptions() const;
    /// The checked count, as the list's header keeps it.
    int checkedCount() const;

private:
    void setCount(const QString& count);
    int value(int index) const;

    CD_Form& form_;
    ControlArray<ComboBox> iP_ty_{"iP_ty"};
    ControlArray<MultiButton> iP_bt_{"iP_bt"};
    ControlArray<CheckBox> iP_Ch_{"iP_Ch"};
    ListView* ListView1_ = nullptr;
    TextBox* iPgn_ = nullptr;
    std::string folder_;
};

}  // namespace ovelin
