/*
 * Shows a list of text lines in an editable Qt combo box, with ComboItems as the real store and
 * the combo box as a copy of it. Item changes go to items_ first and then through refill(), which
 * rebuilds the whole list, so a row number means the same item in both. The changed() signal
 * reports typing, picks from the list, item edits and tag selection.
 */
#include "addin/book/xpcombo_widget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>

#include "addin/shared/names.h"

namespace ovelin {

XPCombo::XPCombo(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    combo_ = new ComboBox(this);
    combo_->setEditable(true);
    combo_->setEditText("0");
    combo_->setStyleSheet("QComboBox { border: 1px solid rgb(127, 157, 185); background: white; }");
    layout->addWidget(combo_);
    // Qt emits textEdited for typing but not for setEditText, so setText() and refill() do not
    // raise changed() through this connection.
    connect(combo_->lineEdit(), &QLineEdit::textEdited, this, &XPCombo::changed);
    connect(combo_, &QComboBox::activated, this, &XPCombo::changed);
}

QString XPCombo::text() const { return combo_->currentText(); }

void XPCombo::setText(const QString& text) { combo_->setEditText(text); }

std::filesystem::path XPCombo::itemFile() const {
    const std::string name = trimmed(fileName_);
    if (!name.empty()) return name;
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "XPCombo.Txt";
}

void XPCombo::refill() {
    // Clearing the combo box empties its edit part too, and adding items can select a row. The
    // typed text is therefore kept aside, the selection dropped and the text put back last.
    const QString edit = combo_->currentText();
    combo_->clear();
    for (int i = 0; i < items_.count(); ++i) combo_->addItem(QString::fromStdString(items_.text(i)));
    combo_->setCurrentIndex(-1);
    combo_->setEditText(edit);
}

void XPCombo::AddItem(const std::string& line, int index) {
    const int added = items_.add(line, index);
    if (added < 0) return;
    refill();
    combo_->setCurrentIndex(added);
    emit changed();
}

void XPCombo::UpdateItem(const std::string& line, int index) {
    if (index < 0 || index >= items_.count()) return;
    // refill() leaves no row selected, so the index is read before it and set again after it.
    const int current = combo_->currentIndex();
    items_.update(index, line);
    refill();
    combo_->setCurrentIndex(current);
    emit changed();
}

void XPCombo::RemoveItem(int index) {
    items_.remove(index);
    refill();
    emit changed();
}

void XPCombo::Clear() {
    items_.clear();
    refill();
}

bool XPCombo::LoadedFromFile() {
    if (!items_.load(itemFile())) return false;
    refill();
    return true;
}

std::string XPCombo::GetTagCode() const {
    const int index = combo_->currentIndex();
    return index < 0 ? "" : items_.tag(index);
}

bool XPCombo::SetTagCode(const std::string& code, int& start) {
    const int found = items_.findTag(code, start);
    combo_->setCurrentIndex(found);
    if (found < 0) combo_->setEditText({});
    emit changed();
    return found >= 0;
}

}  // namespace ovelin
