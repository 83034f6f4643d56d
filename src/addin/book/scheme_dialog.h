#pragma once

#include <QDialog>
#include <vector>

#include "addin/book/planner.h"
#include "platform/controls/controls.h"

// The scheme viewer: one side of a press sheet of a book scheme, each page with its number and an arrow
// to its head. It shows the grid the placer uses and changes nothing.

namespace ovelin {

class SheetPicture : public QWidget {
    Q_OBJECT

public:
    explicit SheetPicture(QWidget* parent = nullptr);
    void show(int columns, int rows, std::vector<PagePlacement> pages);
    const std::vector<PagePlacement>& pages() const { return pages_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int columns_ = 0;
    int rows_ = 0;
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
};

}  // namespace ovelin
