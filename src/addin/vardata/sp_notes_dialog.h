#pragma once

#include <QComboBox>
#include <QWidget>

#include "addin/vardata/notes.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"

// The dialog "打样及拼版注释": 打 样 writes the proof label, 拼 版 the imposition note from the options
// here. The box-style and gripper lists preset the other options. Nothing is kept in the settings.

namespace ovelin {

class SpNotes_Dag : public QWidget {
    Q_OBJECT

public:
    /// The one dialog, made on first use, shown and raised.
    static SpNotes_Dag* open();

    explicit SpNotes_Dag(QWidget* parent = nullptr);

    void jcbutton1_Click(int index);
    void Combo1_Click();
    void Combo2_Click();
    void SP_Click(int index);
    void Tx_LostFocus(int index);

    /// What 拼 版 writes with now.
    ImpositionOptions options() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ControlArray<CheckBox> SP_{"SP"};
    ControlArray<TextBox> Tx_{"Tx"};
    ControlArray<MultiButton> jcbutton1_{"jcbutton1"};
    ComboBox* Combo1_ = nullptr;
    ComboBox* Combo2_ = nullptr;
};

}  // namespace ovelin
