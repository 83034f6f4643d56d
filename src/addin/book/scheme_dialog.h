#pragma once

#include <QDialog>
#include <vector>

#include "addin/book/planner.h"
#include "platform/controls/controls.h"

// The scheme viewer: one side of a press sheet of a book scheme, each page with its number and an arrow
// to its head. It shows the grid the placer uses and changes nothing.

namespace ovelin {

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

/// The corner of the page at `column`, `row` (row 0 the bottom, of `rows`) that the viewer marks: where
/// the heads meet on the pair's outer side, or where the feet point on its inner side.
Corner cornerMark(int column, int row, int rows, Heads heads);

class SheetPicture : public QWidget {
    Q_OBJECT

public:
    explicit SheetPicture(QWidget* parent = nullptr);
    void show(int columns, int rows, std::vector<PagePlacement> pages, Heads heads = Heads::HeadToHead);
    const std::vector<PagePlacement>& pages() const { return pages_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int columns_ = 0;
    int rows_ = 0;
    Heads heads_ = Heads::HeadToHead;
    std::vector<PagePlacement> pages_;
};

class Csp_Form : public QDialog {
    Q_OBJECT

public:
    explicit Csp_Form(QWidget* parent = nullptr);

    void schemeChosen();
    SheetPicture* picture() const { return picture_; }

private:
    ComboBox* scheme_;
    TextBox* total_;  // A_PgN
    OptionButton* headToHead_;
    OptionButton* footToFoot_;
    SheetPicture* picture_;
    TextBox* bj_[2] = {};
};

}  // namespace ovelin
