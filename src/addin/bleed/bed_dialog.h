#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "addin/bleed/settings.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"

// The automatic bleed's settings dialog. It fills its controls from the stored values when it opens;
// "保  存" writes all four values and closes it, "关  闭" closes it without writing.

namespace ovelin {

class BedDag : public QDialog {
    Q_OBJECT

public:
    explicit BedDag(QWidget* parent = nullptr);

    /// What the controls hold now.
    BleedDialogState state() const;

private:
    void fill(const BleedDialogState& state);
    /// The whole-to-bitmap switch disables what it makes moot.
    void applyWholeToBitmap();
    /// The stretch factor only counts in stretch mode.
    void applyStretchMode();
    void save();

    ControlArray<TextBox> boxes_{"Off_T"};
    ControlArray<QLabel> labels_{"Label1"};
    ControlArray<QLabel> warnings_{"Label3"};
    ControlArray<OptionButton> mode_{"Rd_ty"};
    ControlArray<OptionButton> trim_{"Xu_ty"};
    ControlArray<OptionButton> merge_{"Bmt_Bty"};
    ControlArray<CheckBox> kinds_{"Shp_ty"};
    ControlArray<CheckBox> switches_{"ChK_ty"};
    ControlArray<QPushButton> buttons_{"XPButton1"};
    QLabel* outlineLabel_ = nullptr;  // Label2
};

/// Opens the dialog modally over `parent`.
void showBleedSettings(QWidget* parent);

}  // namespace ovelin
