/*
 * Gathers the settings for exporting proofs, runs exportProofs and reports its outcome. The page
 * boxes are filled whenever the palette shows this page, and Check_Dt_Click keeps the dependent
 * controls enabled or disabled to match the ticks. The browse button supplies both a folder and a
 * file name, and the name is kept in proofBaseName_ for later exports. On export, a refusal
 * corrects the boxes and stops; otherwise the result is shown and the folder may be opened.
 */
#include "addin/importexport/proofs_panel.h"

#include <QGridLayout>
#include <QLabel>

#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"
#include "addin/sepview/sepform_dialog.h"
#include "addin/shared/command.h"
#include "addin/shared/names.h"
#include "addin/shared/numbers.h"
#include "platform/processes.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

constexpr int kArtworkPage = 2;

const PalettePartRegistration registration(kArtworkPage, 40,
                                           [](CD_Form& form) { return new ProofsPanel(form); });

// The box is editable, so any text may arrive here; whatever matches none of the three names is
// exported in black and white.
ImageMode jpgMode(const QString& text) {
    if (text == "RGB颜色") return ImageMode::RGB;
    if (text == "CMYK颜色") return ImageMode::CMYK;
    if (text == "灰度") return ImageMode::Gray;
    return ImageMode::BlackAndWhite;
}

}  // namespace

ProofsPanel::ProofsPanel(CD_Form& form) : Frame("∝ 样稿导图 <", form.page(kArtworkPage)), form_(form) {
    setObjectName("ProofsPanel");
    auto* grid = new QGridLayout(this);
    // The index given here is how the other methods find the box again through Check_Dt_.at, so
    // captions can change freely but indexes cannot.
    const auto check = [this](int index, const char* caption, bool ticked, bool enabled = true) {
        CheckBox* box = Check_Dt_.add(index, new CheckBox(caption, this));
        box->setValue(ticked ? 1 : 0);
        box->setEnabled(enabled);
        return box;
    };
    const auto text = [this](const char* name, const char* value) {
        auto* box = new TextBox(value, this);
        box->setObjectName(name);
        return box;
    };
    const auto combo = [this](int index, const QStringList& rows, int current) {
        ComboBox* box = BmpType_.add(index, new ComboBox(this));
        box->setEditable(true);
        box->addItems(rows);
        box->setCurrentIndex(current);
        return box;
    };
    // row moves on with the last control of each line, through the row++ in its addWidget call.
    int row = 0;
    grid->addWidget(check(0, "全部", true), row, 0);
    grid->addWidget(new QLabel("页面", this), row, 1);
    Text_fp_ = text("Text_fp", "1");
    Text_lp_ = text("Text_lp", "0");
    Text_fp_->setEnabled(false);
    Text_lp_->setEnabled(false);
    grid->addWidget(Text_fp_, row, 2);
    grid->addWidget(Text_lp_, row++, 3);
    grid->addWidget(new QLabel("模式", this), row, 0);
    grid->addWidget(combo(0, {"CMYK颜色", "RGB颜色", "灰度"}, 1), row, 1);
    grid->addWidget(new QLabel("分辨率", this), row, 2);
    Text_bmdpi_ = text("Text_bmdpi", "200");
    auto* dpiRow = new QHBoxLayout;
    dpiRow->addWidget(Text_bmdpi_);
    dpiRow->addWidget(new QLabel("dpi", this));
    grid->addLayout(dpiRow, row++, 3);
    grid->addWidget(new QLabel("导出路径", this), row, 0);
    // The folder list starts with no rows and no choice, so its text is empty and an export is
    // refused until a folder is typed or picked.
    grid->addWidget(combo(1, {}, -1), row, 1, 1, 2);
    auto* browse = new MultiButton("...", this);
    browse->setObjectName("Button_Brop");
    grid->addWidget(browse, row++, 3);
    Option_Pgz_ = new OptionButton("按页面尺寸", this);
    Option_Pgz_->setObjectName("Option_Pgz");
    Option_Pgz_->setValue(true);
    Option_Shz_ = new OptionButton("按物体大小", this);
    Option_Shz_->setObjectName("Option_Shz");
    grid->addWidget(Option_Pgz_, row, 0, 1, 2);
    grid->addWidget(Option_Shz_, row++, 2, 1, 2);
    grid->addWidget(check(1, "应用ICC", true), row, 0, 1, 2);
    grid->addWidget(check(2, "光滑处理", true), row++, 2, 1, 2);
    // This box, 透明背景 and the format list start disabled because 连续导出 starts unticked; they concern
    // the second file alone.
    grid->addWidget(check(3, "叠印黑色", true, false), row, 0, 1, 2);
    grid->addWidget(check(4, "连续导出", false), row++, 2, 1, 2);
    grid->addWidget(check(5, "自动打开文件夹", true), row, 0, 1, 2);
    grid->addWidget(check(6, "透明背景", true, false), row++, 2, 1, 2);
    ComboBox* format = combo(2, {"TIF格式", "PSD格式"}, 0);
    format->setToolTip("导出的图片是CMYK模式");
    format->setEnabled(false);
    grid->addWidget(format, row, 0, 1, 2);
    auto* run = new MultiButton("导出样稿", this);
    run->setObjectName("Button_BmpEx");
    grid->addWidget(run, row++, 2, 1, 2);

    // The handler ignores which box was clicked, since it works out the enabled states from the
    // current ticks.
    Check_Dt_.on(&CheckBox::clicked, [this](int) { Check_Dt_Click(); });
    connect(browse, &MultiButton::clicked, this, [this] { Button_Brop_Click(); });
    connect(run, &MultiButton::clicked, this, [this] { Button_BmpEx_Click(); });
    connect(&form, &CD_Form::pageShown, this, [this](int index) {
        if (index == kArtworkPage) fillPageBoxes();
    });
}

// In a document of 8 pages with page 3 active the boxes show 1 and 8 when 全部 is ticked, and 3 and
// 3 when it is not. A range typed earlier is overwritten. Without a document, or when the host
// reports an error, no message appears.
void ProofsPanel::fillPageBoxes() {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    try {
        const int active = document.ActivePage().Index();
        const bool all = Check_Dt_.at(0)->value() != 0;
        Text_fp_->setValue(formatNumber(all ? 1 : active));
        Text_lp_->setValue(formatNumber(all ? document.Pages().Count() : active));
    } catch (const HostError&) {
    }
}

void ProofsPanel::Check_Dt_Click() {
    const bool further = Check_Dt_.at(4)->value() != 0;
    BmpType_.at(2)->setEnabled(further);
    Check_Dt_.at(3)->setEnabled(further);
    Check_Dt_.at(6)->setEnabled(further);
    const bool range = Check_Dt_.at(0)->value() != 1;
    Text_fp_->setEnabled(range);
    Text_lp_->setEnabled(range);
}

// Asks for a file rather than a folder, so one answer gives both where the proofs go and what they
// are called.
void ProofsPanel::Button_Brop_Click() {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    std::string path;
    try {
        path = HostApplication().Utility().BrowseFile("All Files (*.*)|*.*", "导出样稿...", "", true,
                                                      document.FileName());
    } catch (const HostError&) {
        return;
    }
    if (path.empty()) return;
    const std::string folder = folderPart(path);
    // Relies on folderPart returning the leading part of path up to and including the last
    // separator. "D:/out/a.b.cdr" then leaves "a.b.cdr", and cutting at the last dot gives "a.b".
    std::string name = path.substr(folder.size());
    if (const auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
    // Stays in use for later exports until another file is picked. An empty name makes
    // exportProofs fall back to the document's own.
    proofBaseName_ = name;
    ComboBox* folders = BmpType_.at(1);
    // The folder is added at the end without a check for an equal row, so the new row is the last
    // one and count() - 1 selects it.
    folders->addItem(QString::fromStdString(folder));
    folders->setCurrentIndex(folders->count() - 1);
}

// Range and folder are not checked here, as exportProofs does that. Ticks of disabled boxes are
// read as well, which has no effect: they go into the options of the second file, and that is
// written only with 连续导出.
ProofOptions ProofsPanel::readOptions() const {
    ProofOptions options;
    options.allPages = Check_Dt_.at(0)->value() != 0;
    options.firstPage = roundHalfEvenToInt(leadingNumber(Text_fp_->value()));
    options.lastPage = roundHalfEvenToInt(leadingNumber(Text_lp_->value()));
    options.jpgMode = jpgMode(BmpType_.at(0)->currentText());
    options.dpi = roundHalfEvenToInt(leadingNumber(Text_bmdpi_->value()));
    options.folder = BmpType_.at(1)->currentText().toStdString();
    options.proofName = proofBaseName_;
    // Reading one of the two option buttons is enough, since anything but 按页面尺寸 means the extent
    // of the objects.
    options.pageSize = Option_Pgz_->value();
    options.useIcc = Check_Dt_.at(1)->value() != 0;
    options.smoothing = Check_Dt_.at(2)->value() != 0;
    options.overprintBlack = Check_Dt_.at(3)->value() != 0;
    options.further = Check_Dt_.at(4)->value() != 0;
    options.transparent = Check_Dt_.at(6)->value() != 0;
    // Any text without "TIF格式" means PSD, typed text included.
    options.format = BmpType_.at(2)->currentText().contains("TIF格式") ? ProofFormat::Tiff : ProofFormat::Psd;
    return options;
}

void ProofsPanel::Button_BmpEx_Click() {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    if (cSepForm* preview = cSepForm::instance(); preview && preview->switchedOn()) preview->switchOff();
    ProofResult result;
    try {
        // The document may have gained or lost pages since the box was filled. This refreshes what
        // is shown; the export counts the pages itself when 全部 is ticked.
        if (Check_Dt_.at(0)->value() != 0) Text_lp_->setValue(formatNumber(document.Pages().Count()));
        result = exportProofs(document, readOptions());
    } catch (const HostError& error) {
        // An error that ends the whole run stops here, without AfterFeature or the question about
        // the folder. Failures of single files do not come this way but in result.failed.
        showMessage(error.what(), "出错啦", MessageIcon::Warning);
        return;
    }
    if (!result.refusal.empty()) {
        // Zero means the box was not at fault. For pages 2 to 9 of a five-page document the last
        // box becomes 5 and the first keeps its 2, ready for another try.
        if (result.firstBox > 0) Text_fp_->setValue(formatNumber(result.firstBox));
        if (result.lastBox > 0) Text_lp_->setValue(formatNumber(result.lastBox));
        showMessage(result.refusal, "温馨提示", MessageIcon::None);
        if (result.focusFolder) BmpType_.at(1)->setFocus();
        return;
    }
    // Some failed files change the icon and the text, but the run still counts as done and goes on
    // below.
    showMessage(proofMessage(result), "温馨提示",
                result.failed.empty() ? MessageIcon::Information : MessageIcon::Warning);
    form_.AfterFeature("导出样稿");
    // The question appears only when the box is ticked and at least one file was written. What
    // opens is the folder of the JPG files, which can be the JPG subfolder when TIF or PSD files
    // were written too.
    if (Check_Dt_.at(5)->value() != 0 && !result.written.empty() &&
        askYesNo("是否打开样稿导出的文件夹？", "打开文件夹"))
        openFolder(result.jpgFolder);
}

}  // namespace ovelin
