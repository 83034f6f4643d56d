#pragma once

#include <QLabel>
#include <QWidget>
#include <map>
#include <optional>
#include <set>

#include "addin/sepview/plates.h"
#include "platform/controls/button.h"
#include "platform/controls/controls.h"

// The separation preview "印前Ovelin - [分色预览]": a small window inside the host window that lists the
// plates of the active document and hides in the view those the person switches off.

namespace ovelin {

/// How a row shows its plate.
enum class PlateIcon { Shown = 1, Hidden = 2, Idle = 3 };

class cSepForm : public QWidget {
    Q_OBJECT

public:
    /// The preview, created and loaded on first use.
    static cSepForm* open();
    static cSepForm* instance();
    /// Unloads it: every open document loses the overlay and the overprints the preview gave it, and
    /// each view is set back as it was.
    static void unload();

    void XPBt_Click();
    /// Collapses to the title bar, suspending the preview, or expands and switches it on again.
    void From_bt_Click();
    void From_bt1_Click();
    void Ovc_Ch_Click();
    void selCh_Click();
    void col_List_ItemClick(int row);
    /// Takes the preview out of the host window as a free window that stays in front, sized to the plates.
    void Image2_DblClick();
    /// Puts a free preview back into the host window at its docked size. Its button lies out of sight.
    void Command3_Click();
    /// Names the host's script projects in one message. Its button lies out of sight.
    void Command1_Click();
    /// Sets the print range to the selection with "只选对象" (else the document), switches separations on
    /// and names their plates in one message.
    void ShowPlateNames();
    bool detached() const { return detached_; }
    /// The switch off, the rows greyed, the controls disabled; the overlay is the caller's.
    void suspend();
    /// Switches a running preview off before a command rebuilds pages: no overlay is left.
    void switchOff();

    bool switchedOn() const { return Ovc_Ch_->value() != 0; }
    bool collapsed() const { return collapsed_; }
    const std::string& documentKey() const { return documentKey_; }
    const std::vector<Plate>& plates() const { return plates_; }
    PlateIcon icon(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Resizes to `size`, or larger where the controls need it.
    void resizeAtLeast(QSize size);
    /// The height the plates give the window.
    void fitToPlates();
    cSepForm();
    ~cSepForm() override;
    void load();
    void showIcons();
    void setView(bool preview);
    std::set<std::string> hiddenPlates() const;

    QLabel* Label1_ = nullptr;
    MultiButton* From_bt_ = nullptr;
    MultiButton* From_bt1_ = nullptr;
    ListView* col_List_ = nullptr;
    QLabel* Col_N_ = nullptr;
    MultiButton* XPBt_ = nullptr;
    CheckBox* Ovc_Ch_ = nullptr;
    CheckBox* selCh_ = nullptr;
    QWidget* body_ = nullptr;

    std::vector<Plate> plates_;
    std::vector<PlateIcon> icons_;  ///< Row 0 the CMYK row, then one a plate, then the empty row.
    std::string documentKey_;
    bool collapsed_ = false;
    bool detached_ = false;
    bool placed_ = false;  ///< Stands where the operator last put it, or beside the page.
    QLabel* Image2_ = nullptr;
    MultiButton* Command1_ = nullptr;
    MultiButton* Command3_ = nullptr;
    std::optional<QPoint> dragFrom_;
    QSize expandedSize_;
};

}  // namespace ovelin
