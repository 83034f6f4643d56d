#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <map>

#include "addin/colour/swatch_sheets.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"

// "用户色板生成色格": one of the host's palettes as sheets of colour patches. No command opens it; the
// palette form keeps it for those who call it by name.

namespace ovelin {

class cl_Ipfr : public QDialog {
    Q_OBJECT

public:
    explicit cl_Ipfr(QWidget* parent = nullptr);

    void Udt_Bt_Click();
    void Pal_Ls_Click();
    void Button_SpeS_Click(int index);
    SwatchSheetOptions readOptions() const;

private:
    /// Tells how far a long step has come; the dialog is redrawn at its first item.
    void progress(const QString& text, int value);

    ComboBox* Pal_Ls_ = nullptr;
    ListView* clList_ = nullptr;
    CheckBox* clList_Sl_ = nullptr;
    QLabel* Label3_ = nullptr;
    QProgressBar* ProBar_ = nullptr;
    std::map<std::string, TextBox*> boxes_;
    ControlArray<CheckBox> ad_cloP_{"ad_cloP"};
    ControlArray<MultiButton> Button_SpeS_{"Button_SpeS"};
};

}  // namespace ovelin
