#pragma once

#include <vector>

#include "addin/pages/pages.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"

// The page tools' panels on the palette's page 页面: "∝ 拆分到页面 <", "∝ 合并页面 <" and "∝ 拆分页面 <".

namespace ovelin {

class CD_Form;

class SplitToPagesPanel : public Frame {
public:
    explicit SplitToPagesPanel(CD_Form& form);
    /// The panel on the palette, when it is loaded.
    static SplitToPagesPanel* instance();
    SplitToPagesOptions readOptions() const;
    /// The command of "拆分到页", also run by the common tools' "自动分页".
    void Button_Fb_Click();

private:
    CD_Form& form_;
    OptionButton* Option_Fl_ = nullptr;
    OptionButton* Option_Ft_ = nullptr;
    CheckBox* Check_Fitb_ = nullptr;
};

class QuickCopyPanel : public Frame {
public:
    explicit QuickCopyPanel(CD_Form& form);
    QuickCopyOptions readOptions() const;
    void Button_Copy_Click();
    void Check_Cp_Click(int index);

private:
    CD_Form& form_;
    ControlArray<CheckBox> Check_Cp_{"Check_Cp"};
    ControlArray<TextBox> Text_C_{"Text_C"};
    ControlArray<ComboBox> ComboBox_PList_{"ComboBox_PList"};
    ControlArray<MultiButton> Bt_Zp_{"Bt_Zp"};
};

class PageNumberPanel : public Frame {
public:
    explicit PageNumberPanel(CD_Form& form);
    PageNumberOptions readOptions() const;
    void Button_QPN_Click(int index);
    void Check_Cp_Click(int index);

private:
    CD_Form& form_;
    ControlArray<CheckBox> Check_Cp_{"Check_Cp"};
    ControlArray<TextBox> Text_C_{"Text_C"};
    ControlArray<MultiButton> Button_QPN_{"Button_QPN"};
    QWidget* settings_ = nullptr;  ///< What "页码设置" shows.
    std::vector<QWidget*> fixedParts_;
};

class OrientationPanel : public Frame {
public:
    explicit OrientationPanel(CD_Form& form);
    void Opt_Pg_Click(int index);
    /// "初始化": the pages are taken to stand upright again; nothing turns.
    void reset();
    int orientation() const { return orientation_; }

private:
    ControlArray<OptionButton> Opt_Pg_{"Opt_Pg"};
    ControlArray<MultiButton> Button_QPN_{"Button_QPN"};
    int orientation_ = 0;  ///< The orientation the pages are taken to have; the palette's, not a document's.
};

class MergePagesPanel : public Frame {
public:
    explicit MergePagesPanel(CD_Form& form);
    void Button_QPN_Click(int index);
    void Hp_ty_Click(int index);
    GridOptions readOptions() const;

private:
    CD_Form& form_;
    ControlArray<OptionButton> Hp_ty_{"Hp_ty"};
    ControlArray<MultiButton> Button_QPN_{"Button_QPN"};
    ControlArray<TextBox> Text_C_{"Text_C"};
    QWidget* grid_ = nullptr;  ///< "XPFrame1(42)": the grid's boxes.
};

class SplitSpreadsPanel : public Frame {
public:
    explicit SplitSpreadsPanel(CD_Form& form);
    SplitSpreadsOptions readOptions() const;
    void Button_Pt_Click();

private:
    CD_Form& form_;
    OptionButton* Option_Two_ = nullptr;
    OptionButton* Option_One_ = nullptr;
    CheckBox* Check_Sbb_ = nullptr;
    CheckBox* Check_QMD_ = nullptr;
};

}  // namespace ovelin
