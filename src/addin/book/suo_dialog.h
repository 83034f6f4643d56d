#pragma once

#include <QDialog>
#include <QLabel>

#include "platform/controls/controls.h"

// The dialog in which the sewing list's rows are entered: locks of so many signatures over a range.

namespace ovelin {

class SuoForm : public QDialog {
    Q_OBJECT

public:
    /// `next` is the first signature not yet in the list, `total` the book's signatures.
    SuoForm(int next, int total, QWidget* parent = nullptr);

    void accept() override;  // the OK button: checks the boxes and adds a row

signals:
    void rowAdded(const QString& row);
    void listComplete();

private:
    void showState();

    int total_;
    int first_;
    TextBox* perLock_;  // Text_NS
    TextBox* from_;     // Text_FS
    TextBox* to_;       // Text_LS
    OptionButton* all_;
    OptionButton* typed_;
    QLabel* totalLabel_;
    QLabel* remainingLabel_;
    QLabel* status_;
};

}  // namespace ovelin
