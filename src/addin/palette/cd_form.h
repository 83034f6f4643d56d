#pragma once

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "addin/palette/isubclass.h"
#include "addin/palette/placement.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"
#include "platform/settings.h"

// The palette: the add-in's small tool window inside the host's main window. It holds the fourteen
// pages that the subsystems fill (parts.h), the page buttons and group tabs that bring them into
// view, the title buttons, and the docking at the host window's edges. It holds no tool's logic.

namespace ovelin {

class CD_Form : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPages = 14;
    /// "印前Ovelin" and its version.
    static QString productName();
    static QString productVersion();

    /// The palette, created and loaded on first use; null when the load found no document window and
    /// unloaded it again.
    static CD_Form* load();
    /// The palette when it is loaded, else null.
    static CD_Form* instance();
    /// Saves its settings (when its load completed), closes the preview and the watcher, and destroys it.
    static void unload();

    ~CD_Form() override;

    /// The host's main window, which the palette embeds into; null when there is none.
    static QWidget* hostWindow();
    /// Whether the host's main window is the one in front (or nothing of ours is, off screen).
    static bool hostInFront();
    /// Gives the host's main window the focus back.
    static void focusHost();

    // The entry class's part (DurOror::CToolShow).
    void showInHost();
    void keepOnScreen();

    /// Where the add-in's windows may stand inside the host window, in its coordinates: below its menu
    /// bar, toolbars and document tabs and above its status bar, so that they hide none of them. Empty
    /// without a host window.
    static QRect hostFreeArea();
    /// Keeps a window of the add-in that stands inside the host window within that area, at most
    /// `height` tall when given; `placed` false puts it first at the area's top corner on `side`, beside
    /// the page rather than over it.
    static void keepInHost(QWidget* window, bool placed, Qt::Edge side, std::optional<int> height = {});

    // Pages and tabs.
    /// The page's content, its parts made first when they are not yet (see buildPage).
    QWidget* page(int index);
    /// Makes the parts of a page that has not been shown yet. Pages are made when first shown or when
    /// one of their controls is looked for; the one in view and the settings are made at once. A part
    /// made while another is being made reaches the other pages' content as it stands.
    void buildPage(int index);
    /// Makes every page not made yet; whether there was one.
    bool buildAllPages();
    bool pageBuilt(int index) const { return built_[index]; }
    int pageInView() const;
    void jcbutton1_Click(int index);
    void jcbutton1_MouseMove(int index);
    void jcbutton7_Click(int index);
    void LayoutPageButtons(int group);

    // Title buttons, collapse and docking.
    void hidW();
    bool collapsed() const;
    void From_bt_Click(int index);
    MultiButton* titleButton(int index) const { return From_bt_[index]; }
    bool docked() const;
    std::optional<DockSide> dockSide() const { return dockSide_; }
    /// What a drag that ends at the palette's present place decides: docked or embedded.
    void endDrag();

    /// The hook every command runs when it has finished: collapses the palette after a tool on the
    /// operator's list, then gives the host window the focus back.
    void AfterFeature(const QString& name);
    QString autoHideTools() const { return autoHideTools_; }

    /// Settings kept by a part of a page: read at the palette's load, written at its unload.
    void addSettings(std::function<void()> read, std::function<void()> write);

signals:
    /// A page button brought page `index` into view, by a click or by hovering.
    void pageShown(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CD_Form(QWidget* parent = nullptr);
    bool runLoad();
    void saveSettings();
    void buildTitleBar(QLayout* layout);
    void buildPages(QLayout* layout);
    void buildSettingsPage();
    void embedInHost();
    void dock(DockSide side);
    void watchCursor();
    void slideStep();
    void rebuildAutoHideTools();
    /// The palette's own events, through its hook: dragging by the background and the title.
    bool c_Subclass_GetWindowMessage(QEvent* event);
    bool dragEvent(QMouseEvent* mouse);
    QPoint positionTwips() const;
    void moveTwips(QPoint twips);
    /// An embedded palette kept within the host's free area, as tall as its pages or as the area allows.
    void fitInHost();
    QWidget* content(int index) const;
    /// What decides the pages' width: the program, the font, the screen and the style.
    QString measureKey() const;
    void measurePages();
    /// Makes the pages that held a control of that name when all were measured; all when none did.
    bool buildPagesHolding(const QString& name);

    iSubClass c_Subclass_{[this](QWidget*, QEvent* event) { return c_Subclass_GetWindowMessage(event); }};
    QLabel* F_Cap_ = nullptr;
    MultiButton* From_bt_[5] = {};
    ControlArray<MultiButton> jcbutton1_{"jcbutton1"};
    ControlArray<MultiButton> jcbutton7_{"jcbutton7"};
    ControlArray<CheckBox> auto_Chal_{"auto_Chal"};
    ControlArray<MultiButton> Auto_BT_{"Auto_BT"};
    MultiButton* jcbutton2_ = nullptr;
    ListView* Auto_List_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* hidBar_ = nullptr;
    std::optional<int> currentGroupTab_;
    int shownPage_ = 0;
    QString autoHideTools_;
    QTimer tmrCheck_;
    QTimer tmrMove_;
    std::optional<DockSide> dockSide_;
    bool slideOut_ = true;
    int slideStep_ = 30;
    std::optional<QPoint> dragFrom_;
    QPoint pressedAt_;  // where the button went down, on the screen
    bool loaded_ = false;
    bool placed_ = false;       ///< It stands where the operator put it, or has been placed beside the page.
    QSize expanded_{265, 659};  ///< Pixels.
    std::vector<std::pair<std::function<void()>, std::function<void()>>> settings_;
    bool built_[kPages] = {};
    int building_ = 0;
    /// The settings as they were when the palette was made: parts made later read them so.
    std::optional<SettingsSnapshot> madeWith_;
    /// The widest page's minimum width, kept from an earlier measure of all pages.
    std::optional<int> widestPage_;
    QString measureKey_;  ///< As it was when the palette was made.
    QHash<QString, QList<int>> pagesHolding_;
};

}  // namespace ovelin
