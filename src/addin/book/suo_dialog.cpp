/*
 * Turns typed numbers into rows of the sewing list, one row for each accepted OK. The shared state
 * is first_, the first signature not yet covered: a row starts there, and accept then moves it
 * past the row's end. The dialog stays open until first_ passes total_, then emits listComplete
 * after the last rowAdded and closes. Cancelling takes back no row already emitted.
 */
#include "addin/book/suo_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <cmath>

#include "addin/shared/numbers.h"
#include "platform/prompts.h"

namespace ovelin {

namespace {

// Refuses fractions and anything beyond a million either way. The limit is tested before the cast,
// which is undefined for a value that int cannot hold.
std::optional<int> whole(const std::string& text) {
    const auto value = strictNumber(text);
    if (!value || *value != std::floor(*value) || std::abs(*value) > 1e6) return std::nullopt;
    return static_cast<int>(*value);
}

QString number(int value) { return QString::fromStdString(formatNumber(value)); }

}  // namespace

SuoForm::SuoForm(int next, int total, QWidget* parent) : QDialog(parent), total_(total), first_(next) {
    setObjectName("SuoForm");
    setWindowTitle("锁线设定");
    auto* layout = new QGridLayout(this);
    perLock_ = new TextBox("1", this);
    perLock_->setObjectName("Text_NS");
    layout->addWidget(new QLabel("手数", this), 0, 0);
    layout->addWidget(perLock_, 0, 1);
    layout->addWidget(new QLabel("/锁", this), 0, 2);
    totalLabel_ = new QLabel(this);
    totalLabel_->setObjectName("Total_S");
    remainingLabel_ = new QLabel(this);
    remainingLabel_->setObjectName("Shen_S");
    layout->addWidget(totalLabel_, 0, 3);
    layout->addWidget(remainingLabel_, 0, 4);

    auto* frame = new Frame("锁数范围", this);
    auto* range = new QGridLayout(frame);
    all_ = new OptionButton("全部", frame);
    all_->setObjectName("Option_As");
    all_->setValue(true);
    typed_ = new OptionButton("手数从", frame);
    typed_->setObjectName("Option_C");
    from_ = new TextBox(number(next), frame);
    from_->setObjectName("Text_FS");
    // For display only: accept starts the row at first_ and does not read this box.
    from_->setEnabled(false);
    to_ = new TextBox(number(total), frame);
    to_->setObjectName("Text_LS");
    range->addWidget(all_, 0, 0);
    range->addWidget(typed_, 1, 0);
    range->addWidget(from_, 1, 1);
    range->addWidget(new QLabel("=>", frame), 1, 2);
    range->addWidget(to_, 1, 3);
    layout->addWidget(frame, 1, 0, 1, 5);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("确 定", QDialogButtonBox::AcceptRole);
    ok->setObjectName("OKButton");
    QPushButton* cancel = buttons->addButton("取 消", QDialogButtonBox::RejectRole);
    cancel->setObjectName("CancelButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &SuoForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SuoForm::reject);
    layout->addWidget(buttons, 2, 0, 1, 5);
    status_ = new QLabel(this);
    status_->setObjectName("Status");
    layout->addWidget(status_, 3, 0, 1, 5);

    connect(all_, &QRadioButton::clicked, this, [this] { to_->setValue(formatNumber(total_)); });
    connect(typed_, &QRadioButton::clicked, this, [this] { to_->setEnabled(true); });
    // textEdited reports the user's typing, not text set by the program, so refilling the box in
    // accept does not switch the option.
    connect(to_, &QLineEdit::textEdited, this, [this] { typed_->setValue(true); });
    showState();
}

void SuoForm::showState() {
    // Both ends count, hence the 1: with total_ 12 and first_ 5, 8 remain.
    const int remaining = total_ - first_ + 1;
    totalLabel_->setText(number(total_));
    remainingLabel_->setText(number(remaining));
    status_->setText("从第" + number(first_) + "手    剩余" + number(remaining) + "手    共" +
                     number(total_) + "手");
}

void SuoForm::accept() {
    const auto perLock = whole(perLock_->value());
    // Zero must be stopped here, as the value is the divisor further down.
    if (!perLock || *perLock < 1) {
        showMessage("每锁手数输入错误！");
        return;
    }
    const int remaining = total_ - first_ + 1;
    if (remaining < *perLock) {
        showMessage("每锁手数不能大于剩余手数！");
        return;
    }
    const auto last = whole(to_->value());
    // An unreadable end gives a range of 0, which the next check refuses because perLock is at
    // least 1.
    const int range = last ? *last - first_ + 1 : 0;
    if (range < *perLock) {
        showMessage("每锁手数不能大于范围手数1！");
        return;
    }
    // A row holds whole locks only. With first_ 5, an end of 12 and 3 per lock, the range is 8,
    // two locks fit, and the row ends at 5 + 6 - 1 = 10; 11 and 12 wait for the next row.
    const int trimmed = first_ + *perLock * (range / *perLock) - 1;
    // Tested after trimming, so a typed end past total_ passes if the cut brings it back: with
    // first_ 5, total_ 12 and 4 per lock, 13 becomes 12.
    if (trimmed > total_) {
        showMessage("每锁手数不能大于剩余手数！");
        to_->setValue(formatNumber(total_));
        return;
    }
    emit rowAdded(number(*perLock) + " " + number(first_) + " - " + number(trimmed));
    first_ = trimmed + 1;
    perLock_->setValue("1");
    to_->setValue(formatNumber(total_));
    from_->setValue(formatNumber(first_));
    showState();
    if (first_ > total_) {
        emit listComplete();
        QDialog::accept();
    }
}

}  // namespace ovelin
