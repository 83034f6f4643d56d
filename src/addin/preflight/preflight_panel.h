#pragma once

#include <QLabel>
#include <QWidget>

#include "addin/preflight/check.h"
#include "addin/preflight/options.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"

// The preflight pages of the palette: "检查" holds what to look for, the limits, the repairs made during
// the check, the page scope and "查 找"; "内容" holds the results (summary, tree, detail list) and the
// repairs chosen afterwards.

namespace ovelin {

class CD_Form;

class PreflightPanel : public QWidget {
    Q_OBJECT

public:
    explicit PreflightPanel(CD_Form& form);
    /// The results page, built with the panel and placed on its own page.
    QWidget* resultsPage() const { return results_; }

    void tb_Pfd_Click(int index);
    void Rp_Ch_Click(int index);
    void cbScope_Click();
    void CFbmptype_Click();
    /// A summary row or a tree node: lists its findings and prepares the fix button.
    void showCategory(const QString& text, bool fromSummary);
    /// A detail row: its shape is selected.
    void locateRow(int row);

    PreflightOptions readOptions() const;
    void showOptions(const PreflightOptions& options);

private:
    void buildChecks();
    void buildResults();
    void check();
    void repair();
    void fillSummary();
    /// Shows rows_ in the detail list and its hidden twin.
    void showDetailRows();
    /// Empties both, and rows_, before the findings they show go.
    void clearDetailRows();

    CD_Form& form_;
    QWidget* results_ = nullptr;
    ControlArray<CheckBox> Fd_Ch_{"Fd_Ch"};
    ControlArray<CheckBox> Rp_Ch_{"Rp_Ch"};
    ControlArray<TextBox> Fd_T_{"Fd_T"};
    ControlArray<MultiButton> tb_Pfd_{"tb_Pfd"};
    ControlArray<RowList> Fd_List_{"Fd_List"};
    ComboBox* cbScope_ = nullptr;
    ComboBox* CFbmptype_ = nullptr;
    TreeView* TreeView1_ = nullptr;
    QWidget* bitmapFrame_ = nullptr;
    QLabel* widthUnit_ = nullptr;

    PreflightResults checked_;
    std::string category_;  ///< The key of the category shown, which a repair works on.
    QString categoryText_;
    std::vector<DetailRow> rows_;
};

}  // namespace ovelin
