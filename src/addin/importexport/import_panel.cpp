/*
 * Shows the files of a chosen folder as a checkable list and hands the checked ones, with the
 * ticked options, to importFiles. Opening a folder or choosing a type refills the list through
 * iP_ty_Click, which also enables the controls once there is something to import. The checked
 * count has no field of its own: it lives in the list's header text, where checkedCount reads it
 * and setCount writes it. The click handlers mainly keep options that exclude each other apart,
 * and readOptions collects the final state when the import button is pressed.
 */
#include "addin/importexport/import_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>

#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/sepview/sepform_dialog.h"
#include "addin/shared/command.h"
#include "addin/shared/numbers.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

constexpr int kArtworkPage = 2;

const PalettePartRegistration registration(kArtworkPage, 30,
                                           [](CD_Form& form) { return new ImportPanel(form); });

// These texts are data as well as captions: entryExtensions parses them, and the handlers look for
// "jpg", "cdr" and "pdf" in them.
const QStringList kEntries{"*.jpg|*.bmp", "*.psd|*.tif|*.png", "*.cdr", "*.pdf"};

/// A count as the header writes it: a blank where a sign would stand.
QString signed_(int count) { return " " + QString::number(count); }

}  // namespace

ImportPanel::ImportPanel(CD_Form& form) : Frame("∝ 导入文件 <", form.page(kArtworkPage)), form_(form) {
    setObjectName("XPFrame1(26)");
    auto* grid = new QGridLayout(this);
    ComboBox* types = iP_ty_.add(0, new ComboBox(this));
    types->addItems(kEntries);
    // No type is chosen until a folder is opened; iP_bt_Click then picks the first entry.
    types->setCurrentIndex(-1);
    grid->addWidget(types, 0, 0, 1, 2);
    grid->addWidget(iP_bt_.add(0, new MultiButton("打 开", this)), 0, 2);
    grid->addWidget(iP_bt_.add(1, new MultiButton("导 入", this)), 0, 3);
    iP_bt_.at(1)->setEnabled(false);
    ListView1_ = new ListView(this);
    ListView1_->setObjectName("ListView1");
    ListView1_->setCheckable(true);
    ListView1_->setColumns({"文件名 ( 0个)/0"});
    grid->addWidget(ListView1_, 1, 0, 1, 4);
    const auto option = [this](int index, const char* caption, const char* tip = nullptr) {
        CheckBox* box = iP_Ch_.add(index, new CheckBox(caption, this));
        if (tip) box->setToolTip(tip);
        box->setEnabled(false);
        return box;
    };
    grid->addWidget(option(0, "适合页面", "有多页的文件请不要选此项"), 2, 0);
    grid->addWidget(option(1, "适合对象", "有多页的文件请不要选此项"), 2, 1);
    grid->addWidget(option(2, "全选"), 2, 2);
    grid->addWidget(option(3, "隔页"), 3, 0);
    grid->addWidget(option(4, "分页"), 3, 1);
    iP_Ch_.at(4)->setValue(1);
    grid->addWidget(option(5, "文件多页"), 3, 2);
    auto* after = new QHBoxLayout;
    after->addWidget(option(6, "在      之后"));
    iPgn_ = new TextBox("", this);
    iPgn_->setObjectName("iPgn");
    iPgn_->setEnabled(false);
    after->addWidget(iPgn_);
    grid->addLayout(after, 4, 0, 1, 4);

    iP_bt_.on(&MultiButton::clicked, [this](int index) { iP_bt_Click(index); });
    // The activated signal comes from the user's choice and not from setCurrentIndex, so choosing
    // an entry in code needs its own call of iP_ty_Click.
    connect(types, &QComboBox::activated, this, [this] { iP_ty_Click(); });
    iP_Ch_.on(&CheckBox::clicked, [this](int index) { iP_Ch_Click(index); });
    connect(ListView1_, &ListView::rowChecked, this, [this](int row, bool checked) {
        // The count has to be updated before ListView1_MouseUp reads it to decide which boxes are
        // enabled.
        ListView1_ItemCheck(row, checked);
        ListView1_MouseUp();
    });
}

int ImportPanel::value(int index) const { return iP_Ch_.at(index)->value(); }

// Takes what follows the slash and drops the blank that signed_ puts in: "文件名 ( 12个)/ 3" gives 3.
// A header without a slash gives 0.
int ImportPanel::checkedCount() const {
    const QString header = ListView1_->headerItem()->text(0);
    const int slash = header.indexOf('/');
    if (slash < 0) return 0;
    QString count = header.mid(slash + 1);
    count.remove(' ');
    return static_cast<int>(leadingNumber(count.toStdString()));
}

void ImportPanel::setCount(const QString& count) {
    // Everything before the slash, the total included, is kept. Without a slash, left(-1) returns
    // the whole text and the count is appended to it.
    const QString header = ListView1_->headerItem()->text(0);
    ListView1_->headerItem()->setText(0, header.left(header.indexOf('/')) + "/" + count);
}

void ImportPanel::iP_bt_Click(int index) {
    if (!hasDocumentWindow()) return;
    if (index == 0) {
        const std::string chosen = HostApplication().Utility().BrowseFolder("导入...", "");
        // An empty answer leaves the former folder and its list in place.
        if (chosen.empty()) return;
        if (iP_ty_.at(0)->currentIndex() < 0) iP_ty_.at(0)->setCurrentIndex(0);
        // The folder has to be stored before iP_ty_Click, which lists folder_.
        folder_ = chosen;
        iP_ty_Click();
        return;
    }
    if (cSepForm* preview = cSepForm::instance(); preview && preview->switchedOn()) preview->switchOff();
    BatchImportResult result;
    try {
        // When a HostError escapes, the assignment has not happened, so the message names that one
        // error and no single files.
        result = importFiles(HostApplication().ActiveDocument(), readOptions());
    } catch (const HostError& error) {
        result.failed.push_back(error.what());
    }
    // A run in which every file came in shows no message. AfterFeature below is called in either
    // case, after a refusal too.
    if (const std::string message = importMessage(result); !message.empty())
        showMessage(message, "出错", MessageIcon::Information);
    form_.AfterFeature("导入");
}

void ImportPanel::iP_ty_Click() {
    const QString entry = iP_ty_.at(0)->currentText();
    const std::vector<std::string> names = listFolder(folder_, entryExtensions(entry.toStdString()));
    ListView1_->clear();
    // The header is rebuilt with the new total and a checked count of 0: twelve files give "文件名 (
    // 12个)/0".
    ListView1_->setColumns({"文件名 (" + signed_(static_cast<int>(names.size())) + "个)/0"});
    for (const std::string& name : names) ListView1_->addRow({QString::fromStdString(name)});
    // With no matching files the boxes and buttons keep the state they had.
    if (names.empty()) return;
    for (int index : {0, 1, 2, 3, 4, 6}) iP_Ch_.at(index)->setEnabled(true);
    iP_Ch_.at(5)->setEnabled(entry.contains("cdr") || entry.contains("pdf"));
    iP_bt_.at(1)->setEnabled(true);
    ListView1_->setEnabled(true);
    iP_Ch_.at(2)->setValue(0);
}

void ImportPanel::ListView1_ItemCheck(int, bool checked) {
    // Moves the count by one, so it stays right as long as this runs once for each change of a
    // check mark.
    setCount(signed_(checkedCount() + (checked ? 1 : -1)));
    if (!iP_ty_.at(0)->currentText().contains("jpg")) iP_Ch_.at(2)->setValue(0);
}

// 分页 matters from two files on. 隔页 also stays available for a single file when 文件多页 is ticked,
// since that file's pages are then spread out. Disabling a box leaves its tick as it is.
void ImportPanel::ListView1_MouseUp() {
    if (checkedCount() >= 2) {
        iP_Ch_.at(3)->setEnabled(true);
        iP_Ch_.at(4)->setEnabled(true);
        return;
    }
    iP_Ch_.at(4)->setEnabled(false);
    if (value(5) == 0) iP_Ch_.at(3)->setEnabled(false);
}

void ImportPanel::iP_Ch_Click(int index) {
    switch (index) {
    case 0: iP_Ch_.at(1)->setValue(0); break;
    case 1: iP_Ch_.at(0)->setValue(0); break;
    case 2: {
        const bool all = value(2) != 0;
        // With its signals let through, the list could run ListView1_ItemCheck for each row, which
        // moves the count and may clear 全选 in the middle of the loop. The count is therefore set
        // outright afterwards.
        const QSignalBlocker quiet(ListView1_);
        for (int row = 0; row < ListView1_->rowCount(); ++row) ListView1_->setChecked(row, all);
        if (all) {
            setCount(QString::number(ListView1_->rowCount()));
            iP_Ch_.at(3)->setEnabled(true);
            iP_Ch_.at(4)->setEnabled(true);
        } else {
            setCount("0");
            if (value(5) == 0) iP_Ch_.at(3)->setEnabled(false);
            iP_Ch_.at(4)->setEnabled(false);
        }
        break;
    }
    case 3:
        // 隔页 and 分页 are kept opposite: ticking the first clears and locks the second, and
        // unticking it ticks 分页 again. 在...之后 is cleared because importFiles ignores the typed
        // page when interleaving.
        iP_Ch_.at(4)->setValue(value(3) != 0 ? 0 : 1);
        iP_Ch_.at(4)->setEnabled(value(3) == 0);
        iP_Ch_.at(6)->setValue(0);
        iPgn_->setEnabled(false);
        break;
    case 5: {
        const bool multi = value(5) != 0;
        // A multi-page file works only together with 隔页, so that box is the one left open while
        // the others are locked. Their ticks do not change.
        for (int other : {0, 1, 2, 4, 6}) iP_Ch_.at(other)->setEnabled(!multi);
        iP_Ch_.at(3)->setEnabled(multi);
        break;
    }
    case 6: {
        const bool after = value(6) != 0;
        // A typed page and interleaving exclude each other, so 隔页 and 文件多页 are locked while this
        // is ticked. Selecting the text lets typing replace the old number.
        iP_Ch_.at(3)->setEnabled(!after);
        iP_Ch_.at(5)->setEnabled(!after);
        iPgn_->setEnabled(after);
        if (after) {
            iPgn_->setFocus();
            iPgn_->selectAll();
        }
        break;
    }
    default: break;
    }
}

BatchImportOptions ImportPanel::readOptions() const {
    BatchImportOptions options;
    options.folder = folder_;
    // The check marks themselves decide, not the count in the header, and walking the rows in
    // order keeps the files sorted. Options are read from their ticks even when their boxes are
    // disabled.
    for (int row = 0; row < ListView1_->rowCount(); ++row)
        if (ListView1_->isChecked(row)) options.files.push_back(ListView1_->cell(row, 0).toStdString());
    options.fitPage = value(0) != 0;
    options.fitObject = value(1) != 0;
    options.interleave = value(3) != 0;
    options.pagePerFile = value(4) != 0;
    options.multiPage = value(5) != 0;
    options.afterPage = value(6) != 0;
    options.pageText = iPgn_->value();
    return options;
}

}  // namespace ovelin
