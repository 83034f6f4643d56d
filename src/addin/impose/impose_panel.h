#pragma once

#include <QString>
#include <string>
#include <vector>

#include "addin/impose/auto_plan.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"

// The imposition page's frames "∝ 自动拼版 <" (grid and options, the page list with its copies, and the
// button that imposes the document's pages onto front and back sheets) and "∝ 手动拼版 <" (faces and
// backs named by counters, and the back of a layout built from them).

namespace ovelin {

class CD_Form;

class ImposePanel : public QWidget {
    Q_OBJECT

public:
    explicit ImposePanel(CD_Form& form);

    /// The button array's one handler: 0 imposes, 1 sets the copies of the chosen row, 2 and 3 name the
    /// selected object the next face or back, 4 clears its name, 5 rebuilds the number lists, 6 clears
    /// every name, 7 builds the back of the selected layout, 8 rebuilds the page list, 9 sets every row
    /// back to one copy.
    void aSp_Bt_Click(int index);
    /// The rows of the page list as the imposition reads them.
    std::vector<PageListRow> pageList() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildPageList();
    void optionsClicked();
    AutoImposeOptions readOptions() const;
    void impose();
    void buildManualFrame(QWidget* frame);
    void name(bool face);
    void clearName();
    void clearAllNames();
    void rebuildNumberLists();
    void selectNumbered(bool face, int row);

    CD_Form& form_;
    ControlArray<TextBox> aSp_N_{"aSp_N"};
    ControlArray<CheckBox> aSp_Ch_{"aSp_Ch"};
    ControlArray<OptionButton> aSp_R_{"aSp_R"};
    ControlArray<MultiButton> aSp_Bt_{"aSp_Bt"};
    ListView* pListV_ = nullptr;
    ControlArray<ListBox> pList_{"pList"};
    std::vector<std::string> pageStore_;  ///< The page of each row.
    std::vector<std::string> copyStore_;  ///< The copies of each row; kept by row across rebuilds.
};

}  // namespace ovelin
