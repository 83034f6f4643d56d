#pragma once

#include <QWidget>
#include <string>

#include "addin/importexport/publish.h"
#include "addin/marks/marks.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"

// The printer's-marks panel "∝ 角线 <": the mark boxes and options that the marks, the imposition and
// the publishing read when they run, and the hub of buttons that draws the marks and publishes.

namespace ovelin {

class CD_Form;

class MarksPanel : public Frame {
    Q_OBJECT

public:
    explicit MarksPanel(CD_Form& form);

    /// The panel on the palette, when the palette is loaded.
    static MarksPanel* instance();

    /// What the marks would be drawn with now; `note` is the imposition note of the job label.
    MarkOptions markOptions() const;
    MarkValues markValues() const;
    /// The imposition note box, which automatic imposition fills with each sheet's name.
    void setNote(const QString& note);
    GripperSide gripperSide() const;

    void DoMarkCrop_Click(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void plateChosen();
    void plateKey(int key);
    void noteKey(int key);
    void readSettings();
    void writeSettings() const;
    void optionClicked(int index);

    CD_Form& form_;
    ControlArray<TextBox> Mark_T_{"Mark_T"};
    ControlArray<CheckBox> Check_Md_{"Check_Md"};
    ControlArray<CheckBox> Add_La_{"Add_La"};
    ControlArray<CheckBox> CMYK_{"CMYK"};
    ControlArray<OptionButton> oYa_K_{"oYa_K"};
    ControlArray<ComboBox> RegType_{"RegType"};
    ControlArray<MultiButton> DoMarkCrop_{"DoMarkCrop"};
    ComboBox* CTP_Ty_ = nullptr;
    ControlArray<MultiButton> MarkGetS_{"MarkGetS"};
    ListBox* List_Spn_ = nullptr;
    std::vector<std::string> spotColours_;  ///< The colour text of each row of the spot list.
    QWidget* Frame_SP_ = nullptr;
    MultiButton* Bt_SP_ = nullptr;
};

}  // namespace ovelin
