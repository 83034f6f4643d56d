#pragma once

#include <vector>

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "addin/book/book.h"
#include "platform/controls/button.h"
#include "platform/controls/control_array.h"
#include "platform/controls/controls.h"

// The book page of the palette: the scheme, the fold, the measures, the range, the options and the
// sewing list. It reads its controls into BookOptions and hands them to imposeBook.

namespace ovelin {

class BookPanel : public QWidget {
    Q_OBJECT

public:
    explicit BookPanel(QWidget* parent = nullptr);

    BookOptions readOptions() const;

    // The handlers, as a click runs them.
    void foldClicked();
    void schemeChosen();
    void paperChosen();
    void optionClicked(int index);
    void buttonClicked(int index);
    void sewingRowClicked(int row);
    /// The start button: asks when the pages make no whole signatures, imposes, reports.
    void startImposition();

    ComboBox* schemes() const { return scheme_; }
    ListBox* sewingList() const { return sewing_; }
    ControlArray<MultiButton>& buttons() { return buttons_; }
    ControlArray<CheckBox>& options() { return options_; }
    ControlArray<TextBox>& boxes() { return boxes_; }
    ControlArray<TextBox>& range() { return range_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// A key came up in the number box `index`: the page count is kept a number, and the spine width
    /// follows it.
    void boxKeyUp(int index);
    void fillSchemes(bool full);
    void applyGapRule();
    /// The range of a book of `bookPages` pages not yet imposed, as the scheme choice offers it.
    void offerRange(int bookPages);
    /// The document whose book pages the range was last set from, and how many there were.
    void remember(HostDocument document);
    /// Offers the range again when the book's pages changed behind the panel.
    void followBook();
    void addLocks();
    int signatureTotal() const;

    ComboBox* scheme_ = nullptr;  // Comb_Sp(0)
    CheckBox* fold_ = nullptr;    // Sp_ty
    ComboBox* paper_ = nullptr;   // Comb_Sp(1)
    QLabel* spine_ = nullptr;     // Label1(56)
    ListBox* sewing_ = nullptr;   // List_S
    ControlArray<CheckBox> options_{"Sp_Ck"};
    ControlArray<TextBox> boxes_{"Sp_b"};
    ControlArray<TextBox> range_{"Sp_pg"};
    QTimer follow_;
    HostDocument followed_;
    int followedPages_ = -1;
    /// What the range showed for each other open document, for when it is active again.
    struct KeptRange {
        HostDocument document;
        std::string first, last;
        int all = 0;
        bool startable = false;
        int bookPages = -1;
    };
    std::vector<KeptRange> keptRanges_;
    /// The active document is another than the one the range was set for: each keeps its own.
    void switchBook(HostDocument document);
    ControlArray<OptionButton> heads_{"Rd_SP"};
    ControlArray<MultiButton> buttons_{"bt_Sps"};
    ControlArray<ComboBox> lists_{"Comb_Sp"};
};

/// A sewing-list row, "2 1 - 4": signatures per lock, first and last signature.
std::optional<SewingRow> readSewingRow(const std::string& text);

}  // namespace ovelin
