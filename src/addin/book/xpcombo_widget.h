#pragma once

#include <QWidget>
#include <string>

#include "addin/book/xpcombo.h"
#include "platform/controls/controls.h"

// The image combo box: an edit part over a list whose items may carry tag codes and come from an item
// file. The list belongs to ComboItems; this widget shows it.

namespace ovelin {

class XPCombo : public QWidget {
    Q_OBJECT

public:
    explicit XPCombo(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    /// The item file; without one, "XPCombo.Txt" in the program's folder.
    std::filesystem::path itemFile() const;
    void setFileName(const std::string& name) { fileName_ = name; }
    void setTagCode(bool on) { items_.setTagMode(on); }
    bool tagCode() const { return items_.tagMode(); }

    void AddItem(const std::string& line, int index = -1);
    void UpdateItem(const std::string& line, int index);
    std::string GetItem(int index = -1) const { return items_.line(index); }
    void RemoveItem(int index = -1);
    void Clear();
    bool SaveToFile() const { return items_.save(itemFile()); }
    bool LoadedFromFile();
    std::string GetTagCode() const;
    /// Selects the next item with that tag from `start`; false, with nothing selected, when none.
    bool SetTagCode(const std::string& code, int& start);
    int listIndex() const { return combo_->currentIndex(); }
    int listCount() const { return items_.count(); }

signals:
    void changed();

private:
    void refill();

    ComboItems items_;
    std::string fileName_;
    ComboBox* combo_;
};

}  // namespace ovelin
