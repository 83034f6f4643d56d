#pragma once

#include <QLabel>
#include <QWidget>
#include <optional>
#include <string>

#include "addin/vardata/generator.h"
#include "addin/vardata/table.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"

// The variable-data dialog "可变数据(要先自订模板)": the grid, the serial number and the crop marks on
// the left; the loaded table on the right, shown once there is one. The operator names the template's
// parts from here and presses 生成. Its boxes are kept in the setting "No_F" from one use to the next.

namespace ovelin {

class NO_Dag : public QWidget {
    Q_OBJECT

public:
    /// The one dialog, made and loaded on first use, shown and raised.
    static NO_Dag* open();
    static NO_Dag* instance();

    explicit NO_Dag(QWidget* parent = nullptr);
    /// Writes "No_F".
    ~NO_Dag() override;

    /// The ten stored fields from the controls, and back.
    std::string storedValue() const;
    void restore(const std::string& stored);

    void Button_SpeS_Click(int index);
    void jcbutton1_Click();
    void jcbutton2_Click();
    void ListView1_ColumnClick(int column);

    /// Reads the table at `path` into the list; on failure says why and keeps the table loaded before.
    bool LoadEXL(const std::string& path);
    const std::optional<VarTable>& table() const { return table_; }

    /// What 生成 would run with now.
    VarDataOptions options() const;

private:
    void LSNo();
    void widenForTable();
    /// Names the active shape, or else the first selected shape of `type`, `name`.
    void nameShape(const std::string& name, std::optional<ShapeType> type, const std::string& refusal);

    TextBox* SP_LN_ = nullptr;
    TextBox* SP_OffL_ = nullptr;
    TextBox* SP_TN_ = nullptr;
    TextBox* SP_offT_ = nullptr;
    TextBox* Pg_off_ = nullptr;
    CheckBox* ChckO_ = nullptr;
    CheckBox* CheckSpell_ = nullptr;
    CheckBox* add_Pw_ = nullptr;
    MultiButton* jcbutton1_ = nullptr;
    MultiButton* jcbutton2_ = nullptr;
    ControlArray<TextBox> clw_{"clw"};
    ControlArray<TextBox> Mark_T_{"Mark_T"};
    ControlArray<MultiButton> Button_SpeS_{"Button_SpeS"};
    ControlArray<Frame> XPFrame1_{"XPFrame1"};
    ControlArray<QLabel> Label1_{"Label1"};
    ListView* ListView1_ = nullptr;
    ProgressBar* ProBar_ = nullptr;
    QLabel* Label2_ = nullptr;
    QLabel* Label3_ = nullptr;

    std::optional<VarTable> table_;
    std::string tablePath_;  ///< Of the loaded table; its folder holds the pictures.
};

}  // namespace ovelin
