#pragma once

#include <QLabel>

#include "addin/colour/replace.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"

// The panel "∝ 查找及替换颜色 <": the find and replace swatches, what is replaced and where, the
// replacement itself and the find colours of the last five runs.

namespace ovelin {

class CD_Form;

class ReplacePanel : public Frame {
    Q_OBJECT

public:
    explicit ReplacePanel(CD_Form& form);
    /// The panel on the palette, when the palette is loaded.
    static ReplacePanel* instance();

    /// The palette's find and replace colours, shown on their swatches.
    HostColor& findColour() { return find_; }
    HostColor& replaceColour() { return replace_; }
    void ShowFindColor();
    void ShowReplaceColor();
    /// The options as the controls read now.
    ReplaceOptions readOptions() const;
    void Button_ChageCol_Click();
    /// The pointer over history swatch `index` gives it a red edge and the others the text colour; the
    /// mark stays when the pointer leaves, until another swatch is pointed at.
    void His_Ln_MouseMove(int index);
    /// Every history swatch's edge back to the text colour.
    void ResetHistoryLabels();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick(bool find);
    void swap();
    void eyedropper(bool find);
    void historyClicked(int index, bool asFind);
    void updateButton();

    CD_Form& form_;
    HostColor find_;
    HostColor replace_;
    bool findShown_ = false;
    bool replaceShown_ = false;
    MultiButton* cmFind_ = nullptr;
    MultiButton* cmReplace_ = nullptr;
    QLabel* lblFind_ = nullptr;
    QLabel* lblReplace_ = nullptr;
    ControlArray<ComboBox> cbScope_{"cbScope"};
    CheckBox* cFills_ = nullptr;
    CheckBox* cOutlines_ = nullptr;
    CheckBox* cText_ = nullptr;
    CheckBox* cFoun_F_ = nullptr;
    CheckBox* cGroups_ = nullptr;
    CheckBox* Check_Rbr_ = nullptr;
    TextBox* Text_Rbo_ = nullptr;
    QLabel* BRmm_ = nullptr;
    CheckBox* Check_BrOv_ = nullptr;
    MultiButton* Button_ChageCol_ = nullptr;
    ControlArray<Swatch> His_Ln_{"His_Ln"};
    HostColor history_[6];
    int historyIndex_ = 0;
};

/// A colour as the screen shows it.
QColor screenColour(const HostColor& colour);
/// The swatch label of a colour: its name, a line break and its full text in brackets.
QString colourCaption(const HostColor& colour);

}  // namespace ovelin
