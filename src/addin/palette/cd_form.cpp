#include "addin/palette/cd_form.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCryptographicHash>
#include <QCursor>
#include <QFileInfo>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <filesystem>

#include "addin/entry/commands.h"
#include "addin/palette/parts.h"
#include "addin/palette/wheel_guard.h"
#include "addin/shared/command.h"
#include "addin/shared/numbers.h"
#include "addin/shared/shell.h"
#include "host/host.h"
#include "platform/controls/units.h"
#include "platform/controls/user.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/settings.h"

namespace ovelin {
namespace {

CD_Form* theForm = nullptr;

constexpr QSize kCollapsed{137, 25};

struct PageButton {
    const char* caption;
    int group;
};
constexpr PageButton kPageButtons[CD_Form::kPages] = {
    {"辅助", 0},     {"分布", 0}, {"图稿", 0}, {"页面", 0}, {"颜色", 0}, {"替换", 0},     {"书版", 1},
    {"普通拼版", 1}, {"检查", 2}, {"内容", 2}, {"设置", 5}, {"版权", 5}, {"替换文本", 3}, {"增强功能", 4},
};
constexpr const char* kGroupTabs[] = {"常用", "拼版", "印前", "文本", "增强"};

/// The tools that may collapse the palette when they have run, in the order of the settings list.
constexpr const char* kAutoHideCandidates[] = {
    "加出血框", "全部转曲", "加辅助线", "清除导线", "合并图层", "适合页面", "一键群组", "全部适合",
    "图像叠印", "渐变反向", "自动分页", "流水编号", "白色叠印", "锁定容器", "转四色黑", "混合拼版",
    "单个拼版", "生成角线", "导出样稿", "折分到页", "折分对页", "快速复制", "生成页码", "替换颜色",
    "开始拼版", "OLE条码",  "更新图像", "PS修图",   "修改",     "选取",     "重选",     "删除",
    "去边",     "隐藏",     "显示",     "更改",     "导入",
};

std::optional<std::string> setting(const char* key) {
    auto value = readSetting(key);
    if (!value) return std::nullopt;
    std::string text = value->substr(
        value->find_first_not_of(' ') == std::string::npos ? value->size() : value->find_first_not_of(' '));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) return std::nullopt;
    return text;
}

void writeQuietly(const char* key, const std::string& value) {
    try {
        writeSetting(key, value);
    } catch (const std::exception&) {
    }
}

/// The pages' stack, which keeps the size hints of pages not made yet from the measure of all of them.
class PageStack final : public QStackedWidget {
public:
    using QStackedWidget::QStackedWidget;
    std::optional<QSize> keptHint, keptMinimum;

    QSize sizeHint() const override {
        return keptHint ? keptHint->expandedTo(QStackedWidget::sizeHint()) : QStackedWidget::sizeHint();
    }
    QSize minimumSizeHint() const override {
        return keptMinimum ? keptMinimum->expandedTo(QStackedWidget::minimumSizeHint())
                           : QStackedWidget::minimumSizeHint();
    }
};

/// What a measure of all pages found, kept in the cache folder by what decides it.
struct PageMeasure {
    int widest = 0;
    QSize hint, minimum;
    /// The names of each page's controls, so that a look-up makes only the page that holds the name.
    QStringList names[CD_Form::kPages];
};

std::filesystem::path measuresFile() { return cacheFolder() / "palette-pages"; }

std::optional<PageMeasure> keptMeasure(const QString& key) {
    std::string text;
    try {
        text = readFile(measuresFile());
    } catch (const FileError&) {
        return std::nullopt;
    }
    for (const QString& line : QString::fromStdString(text).split('\n')) {
        const QStringList fields = line.split('\t');
        if (fields.size() != 6 + CD_Form::kPages || fields[0] != key) continue;
        int numbers[5];
        bool good = true;
        for (int i = 0; i < 5 && good; ++i) numbers[i] = fields[i + 1].toInt(&good);
        if (!good) continue;
        PageMeasure measure{numbers[0], QSize(numbers[1], numbers[2]), QSize(numbers[3], numbers[4]), {}};
        for (int i = 0; i < CD_Form::kPages; ++i)
            measure.names[i] = fields[6 + i].split(' ', Qt::SkipEmptyParts);
        return measure;
    }
    return std::nullopt;
}

void keepMeasure(const QString& key, const PageMeasure& measure) {
    QStringList lines;
    try {
        for (const QString& line : QString::fromStdString(readFile(measuresFile())).split('\n'))
            if (!line.isEmpty() && !line.startsWith(key + '\t')) lines << line;
    } catch (const FileError&) {
    }
    // A few screens and fonts are enough; the oldest go first.
    while (lines.size() >= 16) lines.removeFirst();
    lines << QString("%1\t%2\t%3\t%4\t%5\t%6")
                 .arg(key)
                 .arg(measure.widest)
                 .arg(measure.hint.width())
                 .arg(measure.hint.height())
                 .arg(measure.minimum.width())
                 .arg(measure.minimum.height());
    for (const QStringList& names : measure.names) lines.back() += '\t' + names.join(' ');
    try {
        std::error_code error;
        std::filesystem::create_directories(measuresFile().parent_path(), error);
        writeFile(measuresFile(), (lines.join('\n') + '\n').toStdString());
    } catch (const FileError&) {
    }
}

QSize screenSize(const QWidget* widget) {
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1920, 1080);
}

}  // namespace

QString CD_Form::productName() { return "印前Ovelin"; }
QString CD_Form::productVersion() { return "2.70"; }

CD_Form* CD_Form::instance() { return theForm; }

CD_Form* CD_Form::load() {
    if (theForm) return theForm;
    if (!hasDocumentWindow()) return nullptr;
    theForm = new CD_Form;
    if (!theForm->runLoad()) {
        delete theForm;
        theForm = nullptr;
    }
    return theForm;
}

void CD_Form::unload() {
    if (!theForm) return;
    theForm->saveSettings();
    runCommand("StopWatcher");
    if (shellFlags().separationPreviewOpen) runCommand("CloseSeparationPreview");
    shellFlags().paletteShown = false;
    shellFlags().separationPreviewOpen = false;
    shellFlags().paletteDocked = false;
    CD_Form* form = theForm;
    theForm = nullptr;
    delete form;
}

CD_Form::~CD_Form() {
    if (theForm == this) theForm = nullptr;
}

QWidget* CD_Form::hostWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget)) return widget;
    return nullptr;
}

bool CD_Form::hostInFront() {
    QWidget* active = QApplication::activeWindow();
    QWidget* host = hostWindow();
    if (active && (active == host || active == theForm)) return true;
    // Off screen nothing is ever active; there the host counts as in front.
    return !active &&
           (QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName() == "minimal");
}

void CD_Form::focusHost() {
    if (QWidget* host = hostWindow()) host->activateWindow();
}

CD_Form::CD_Form(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName("CD_Form");
    setWindowTitle(productName());
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, paletteBackground());
    setPalette(colours);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // Before any control is made: a page measured as it is made polishes its controls at once.
    guardWheels();
    madeWith_ = SettingsSnapshot::take();
    buildTitleBar(layout);
    body_ = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(2);
    buildPages(bodyLayout);
    layout->addWidget(body_, 1);
    hidBar_ = new QWidget(this);
    hidBar_->setObjectName("hidBar");
    hidBar_->setFixedHeight(2);
    hidBar_->hide();
    layout->addWidget(hidBar_);

    c_Subclass_.SetMsgHook(this);
    if (QWidget* host = hostWindow()) host->installEventFilter(this);
    tmrCheck_.setInterval(50);
    connect(&tmrCheck_, &QTimer::timeout, this, [this] { watchCursor(); });
    tmrMove_.setInterval(1);
    connect(&tmrMove_, &QTimer::timeout, this, [this] { slideStep(); });
}

void CD_Form::buildTitleBar(QLayout* layout) {
    auto* bar = new QWidget(this);
    bar->setObjectName("TitleBar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(1);
    F_Cap_ = new QLabel(productName() + productVersion(), bar);
    F_Cap_->setObjectName("F_Cap");
    QFont bold = F_Cap_->font();
    bold.setBold(true);
    F_Cap_->setFont(bold);
    F_Cap_->installEventFilter(this);
    row->addWidget(F_Cap_, 1);
    jcbutton2_ = new MultiButton("i", bar);
    jcbutton2_->setObjectName("jcbutton2(0)");
    jcbutton2_->setToolTip("拼版及样稿注释");
    // As square as the buttons beside it.
    const int square = std::max(20, QFontMetrics(jcbutton2_->font()).height());
    jcbutton2_->setFixedSize(square, square);
    connect(jcbutton2_, &MultiButton::clicked, this, [] { runCommand("ShowProofNotes"); });
    row->addWidget(jcbutton2_);
    const char* tips[] = {"收展", "关闭", "设置", "快速重做CDR自带历史记录", "快速撤消CDR自带历史记录"};
    const char* captions[] = {"5", "r", "", "", ""};
    const Glyph glyphs[] = {Glyph::None, Glyph::None, Glyph::Gear, Glyph::Redo, Glyph::Undo};
    // Shown left to right: undo, redo, settings, collapse, close.
    for (const int index : {4, 3, 2, 0, 1}) {
        auto* button = new MultiButton(captions[index], bar);
        button->setObjectName(indexedName("From_bt", index));
        button->setToolTip(tips[index]);
        button->setGlyph(glyphs[index]);
        button->setSymbolCaption(index <= 1);
        // Square, and never smaller than the letters beside it, so that a large font keeps it readable.
        const int side = std::max(20, QFontMetrics(button->font()).height());
        button->setFixedSize(side, side);
        if (index == 2) button->setToggle(true);
        connect(button, &MultiButton::clicked, this, [this, index] { From_bt_Click(index); });
        From_bt_[index] = button;
        row->addWidget(button);
    }
    From_bt_[0]->setEnabled(false);
    layout->addWidget(bar);
}

void CD_Form::buildPages(QLayout* layout) {
    auto* buttonRow = new QWidget(this);
    auto* buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    for (int i = 0; i < kPages; ++i) {
        auto* button = jcbutton1_.add(i, new MultiButton(kPageButtons[i].caption, buttonRow));
        button->setToggle(true);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    jcbutton1_.on(&MultiButton::clicked, [this](int index) { jcbutton1_Click(index); });
    jcbutton1_.on(&MultiButton::mouseMoved, [this](int index) { jcbutton1_MouseMove(index); });
    layout->addWidget(buttonRow);

    auto* stack = new PageStack(this);
    pages_ = stack;
    pages_->setObjectName("Pages");
    for (int i = 0; i < kPages; ++i) {
        auto* scroll = new QScrollArea(pages_);
        scroll->setObjectName(indexedName("Frame1", i));
        scroll->setAccessibleName(kPageButtons[i].caption);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget(scroll);
        content->setObjectName(indexedName("Page", i));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(2, 2, 2, 2);
        column->setSpacing(4);
        scroll->setWidget(content);
        pages_->addWidget(scroll);
    }
    buildSettingsPage();
    // Without a measure of all pages for this font and screen, all are made now and measured.
    measureKey_ = measureKey();
    std::optional<PageMeasure> kept = keptMeasure(measureKey_);
    // A measure that no page could have given (a damaged file) is not used.
    const int largest = 2 * std::max(screenSize(this).width(), screenSize(this).height());
    const auto fits = [largest](int length) { return length > 0 && length <= largest; };
    if (kept && !(fits(kept->widest) && fits(kept->hint.width()) && fits(kept->hint.height()) &&
                  fits(kept->minimum.width()) && fits(kept->minimum.height())))
        kept.reset();
    if (kept) {
        widestPage_ = kept->widest;
        for (int i = 0; i < kPages; ++i)
            for (const QString& name : kept->names[i]) pagesHolding_[name].push_back(i);
        stack->keptHint = kept->hint;
        stack->keptMinimum = kept->minimum;
        buildPage(0);
        buildPage(10);
        // The pages made now are part of what was measured: one wider than the measure says it is not
        // theirs, and all are made and measured again.
        if (std::max(content(0)->minimumSizeHint().width(), content(10)->minimumSizeHint().width()) >
            kept->widest) {
            widestPage_.reset();
            stack->keptHint.reset();
            stack->keptMinimum.reset();
            buildAllPages();
        }
    } else {
        buildAllPages();
    }
    makeControlsOnDemand(this, {[this](const QString& name) { return buildPagesHolding(name); },
                                [this](QWidget* found) {
                                    for (QWidget* up = found; up; up = up->parentWidget())
                                        if (up->parentWidget() == pages_) {
                                            const int index = pages_->indexOf(up);
                                            if (index >= 0) buildPage(index);
                                            return;
                                        }
                                }});
    layout->addWidget(pages_);
    // A page brought into view from outside (the driver, another tool) takes its button and group along.
    connect(pages_, &QStackedWidget::currentChanged, this, [this](int index) {
        if (index < 0 || index >= kPages) return;
        buildPage(index);
        if (!jcbutton1_[index]->isVisibleTo(this)) {
            const int group = kPageButtons[index].group;
            for (int i = 0; i < kPages; ++i) jcbutton1_[i]->setVisible(kPageButtons[i].group == group);
        }
        for (const auto& [i, button] : jcbutton1_.members()) button->setValue(i == index);
    });

    auto* tabRow = new QWidget(this);
    auto* tabs = new QHBoxLayout(tabRow);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(1);
    for (int i = 0; i < 5; ++i) {
        auto* tab = jcbutton7_.add(i, new MultiButton(kGroupTabs[i], tabRow));
        tab->setBackColor(colourFromBgr(i == 0 ? 0xC0C0C0 : 0xE0E0E0));
        tab->setForeColor(colourFromBgr(i == 0 ? 0xC00000 : 0));
        tabs->addWidget(tab, 1);
    }
    jcbutton7_.on(&MultiButton::clicked, [this](int index) { jcbutton7_Click(index); });
    layout->addWidget(tabRow);
    LayoutPageButtons(0);
}

QString CD_Form::measureKey() const {
    // The program itself: its version and the very build, whose captions and layouts decide the rest.
    QString key = productVersion();
    const QFileInfo program(QCoreApplication::applicationFilePath());
    key += QString(" %1 %2 %3")
               .arg(program.absoluteFilePath())
               .arg(program.size())
               .arg(program.lastModified().toMSecsSinceEpoch());
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        key += QString(" %1 %2 %3")
                   .arg(screen->devicePixelRatio())
                   .arg(screen->logicalDotsPerInchX())
                   .arg(screen->logicalDotsPerInchY());
    key += ' ' + font().toString() + ' ' + style()->name() + ' ' + QGuiApplication::platformName();
    QCryptographicHash captions(QCryptographicHash::Sha1);
    for (const PageButton& button : kPageButtons) captions.addData(QByteArray(button.caption));
    for (const char* tab : kGroupTabs) captions.addData(QByteArray(tab));
    key += ' ' + QString::fromLatin1(captions.result().toHex());
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QWidget* CD_Form::content(int index) const {
    auto* scroll = qobject_cast<QScrollArea*>(pages_->widget(index));
    return scroll ? scroll->widget() : nullptr;
}

void CD_Form::buildPage(int index) {
    if (index < 0 || index >= kPages || built_[index]) return;
    built_[index] = true;
    QWidget* page = content(index);
    // Made out of sight, and shown whole, so that no part waits for a later turn to appear.
    const bool shown = page->isVisible();
    if (shown) page->hide();
    ++building_;
    {
        // A page made after the load reads the settings as they stood when the palette was made.
        const bool late = loaded_;
        std::optional<SettingsAsOf> asMade;
        if (madeWith_) asMade.emplace(*madeWith_);
        const size_t before = settings_.size();
        auto* column = static_cast<QVBoxLayout*>(page->layout());
        for (const PalettePart& part : palettePartsOf(index))
            if (QWidget* widget = part.make(*this)) column->addWidget(widget);
        column->addStretch(1);
        if (late)
            for (size_t i = before; i < settings_.size(); ++i)
                if (settings_[i].first) settings_[i].first();
    }
    --building_;
    if (shown) page->show();
    // Laid out now rather than on a later turn, so that the scroll area knows at once whether the page
    // needs its bar.
    if (loaded_) {
        // A page out of sight still has the size it was made with; it takes the one it will be shown at.
        QWidget* scroll = pages_->widget(index);
        if (!shown && pages_->currentWidget()) scroll->setGeometry(pages_->currentWidget()->geometry());
        page->layout()->activate();
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(scroll, &request);
    }
}

bool CD_Form::buildAllPages() {
    bool made = false;
    for (int i = 0; i < kPages; ++i)
        if (!built_[i]) {
            buildPage(i);
            made = true;
        }
    return made;
}

bool CD_Form::buildPagesHolding(const QString& name) {
    // "Form.Control" is looked for by its last part; a name no page had when they were measured may be
    // made on any of them.
    auto holders = pagesHolding_.constFind(name);
    if (holders == pagesHolding_.cend())
        holders = pagesHolding_.constFind(name.mid(name.lastIndexOf('.') + 1));
    if (holders == pagesHolding_.cend()) return buildAllPages();
    bool made = false;
    for (const int i : *holders)
        if (!built_[i]) {
            buildPage(i);
            made = true;
        }
    return made;
}

void CD_Form::measurePages() {
    PageMeasure measure;
    for (int i = 0; i < kPages; ++i) {
        measure.widest = std::max(measure.widest, content(i)->minimumSizeHint().width());
        for (const QWidget* widget : content(i)->findChildren<QWidget*>())
            if (const QString name = widget->objectName();
                !name.isEmpty() && !name.contains(' ') && !name.contains('\t') && !name.contains('\n'))
                measure.names[i] << name;
        measure.names[i].removeDuplicates();
    }
    measure.hint = pages_->sizeHint();
    measure.minimum = pages_->minimumSizeHint();
    keepMeasure(measureKey_, measure);
}

void CD_Form::buildSettingsPage() {
    QWidget* content = this->content(10);
    auto* column = static_cast<QVBoxLayout*>(content->layout());
    auto* frame = new Frame("∝ 设置 <", content);
    auto* inner = new QVBoxLayout(frame);
    const char* captions[] = {"全选", "常用工具划过自动显示", "窗口界面自动伸缩"};
    const char* tips[] = {"", "打“√”鼠标移过常用工具按钮，就会自动显示相应功能",
                          "打“√”将窗口界面自动伸缩，或窗口标题右键可以取消或自动"};
    Auto_List_ = new ListView(frame);
    Auto_List_->setObjectName("Auto_List");
    Auto_List_->setCheckable(true);
    Auto_List_->setColumns({"工具"});
    Auto_List_->setMinimumHeight(220);
    for (const char* name : kAutoHideCandidates) Auto_List_->addRow({name});
    inner->addWidget(Auto_List_);
    for (int i = 0; i < 3; ++i) {
        auto* box = auto_Chal_.add(i, new CheckBox(captions[i], frame));
        if (*tips[i]) box->setToolTip(tips[i]);
        inner->addWidget(box);
    }
    auto_Chal_.on(&CheckBox::clicked, [this](int index) {
        if (index == 0) {
            for (int row = 0; row < Auto_List_->rowCount(); ++row)
                Auto_List_->setChecked(row, auto_Chal_[0]->value() == 1);
        } else if (index == 1) {
            writeQuietly("Fp_Auto", formatNumber(auto_Chal_[1]->value()));
        } else {
            writeQuietly("Win_Auto", formatNumber(auto_Chal_[2]->value()));
            if (auto_Chal_[2]->value())
                tmrCheck_.start();
            else
                tmrCheck_.stop();
        }
    });
    auto* buttons = new QHBoxLayout;
    const char* labels[] = {"保存设定", "卸载", "版权"};
    for (int i = 0; i < 3; ++i) buttons->addWidget(Auto_BT_.add(i, new MultiButton(labels[i], frame)));
    inner->addLayout(buttons);
    Auto_BT_.on(&MultiButton::clicked, [this](int index) {
        if (index == 0) {
            std::string value;
            for (int row = 0; row < Auto_List_->rowCount(); ++row)
                value += Auto_List_->isChecked(row) ? " 1" : " 0";
            rebuildAutoHideTools();
            writeQuietly("Auto_CK", value);
        } else if (index == 1) {
            runCommand("Uninstall");
        } else {
            runCommand("ShowAbout");
        }
    });
    column->addWidget(frame);
}

void CD_Form::rebuildAutoHideTools() {
    autoHideTools_.clear();
    for (int row = 0; row < Auto_List_->rowCount(); ++row)
        if (Auto_List_->isChecked(row)) autoHideTools_ += " /" + Auto_List_->cell(row, 0);
}

bool CD_Form::runLoad() {
    try {
        HostApplication().ActiveDocument().SetUnit(Unit::Millimetre);
    } catch (const HostError&) {
    }
    F_Cap_->setText(productName() + productVersion());
    // Wide enough for the widest page beside its scroll bar, so that no caption is cut. The bar grows
    // with the screen's resolution, the pages' captions with the font.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pages_->widget(0));
    const QMargins margins = layout()->contentsMargins();
    const int chrome = std::max(24, bar + margins.left() + margins.right() + 6);
    int widest = widestPage_.value_or(0);
    for (int i = 0; i < kPages; ++i)
        if (built_[i]) widest = std::max(widest, content(i)->minimumSizeHint().width());
    expanded_.setWidth(std::max(expanded_.width(), widest + chrome));
    resize(expanded_.expandedTo(minimumSizeHint()));
    if (const auto position = setting("WindowPos")) {
        const auto fields = settingFields(*position, ' ');
        if (fields.size() >= 2) {
            moveTwips(
                {static_cast<int>(leadingNumber(fields[0])), static_cast<int>(leadingNumber(fields[1]))});
            embedInHost();
            placed_ = true;
        }
    }
    if (const auto value = setting("Fp_Auto"))
        auto_Chal_[1]->setValue(static_cast<int>(leadingNumber(*value)));
    if (const auto value = setting("Win_Auto"))
        auto_Chal_[2]->setValue(static_cast<int>(leadingNumber(*value)));
    if (const auto value = setting("Auto_CK")) {
        const auto fields = settingFields(*value, ' ');
        for (int row = 0; row < Auto_List_->rowCount(); ++row)
            Auto_List_->setChecked(row,
                                   row < static_cast<int>(fields.size()) && leadingNumber(fields[row]) != 0);
    }
    rebuildAutoHideTools();
    {
        const SettingsAsOf asMade(*madeWith_);
        for (const auto& hooks : settings_)
            if (hooks.first) hooks.first();
    }
    loaded_ = true;
    // A measure of all pages is kept for the next load, which then makes only the pages it shows.
    if (!widestPage_) measurePages();
    return true;
}

void CD_Form::saveSettings() {
    // Only what a completed load put into the controls is worth keeping.
    if (!loaded_) return;
    const QPoint twips = positionTwips();
    writeQuietly("WindowPos", formatNumber(static_cast<double>(twips.x())) + " " +
                                  formatNumber(static_cast<double>(twips.y())));
    for (const auto& hooks : settings_)
        if (hooks.second) hooks.second();
}

void CD_Form::addSettings(std::function<void()> read, std::function<void()> write) {
    settings_.emplace_back(std::move(read), std::move(write));
}

QPoint CD_Form::positionTwips() const { return pixelsToTwips(pos()); }
void CD_Form::moveTwips(QPoint twips) { move(twipsToPixels(twips)); }

void CD_Form::showInHost() {
    embedInHost();
    show();
    raise();
    shellFlags().paletteShown = true;
}

void CD_Form::embedInHost() {
    QWidget* host = hostWindow();
    if (!host || parentWidget() == host) return;
    const QPoint global = isWindow() && isVisible() ? frameGeometry().topLeft() : host->mapToGlobal(pos());
    setParent(host, Qt::Widget);
    move(host->mapFromGlobal(global));
    dockSide_.reset();
    shellFlags().paletteDocked = false;
}

void CD_Form::keepOnScreen() {
    const QSize screen = parentWidget() ? parentWidget()->size() : screenSize(this);
    const QPoint kept = keptOnScreen(positionTwips(),
                                     pixelsToTwips(QPoint(width(), height())).isNull()
                                         ? QSize()
                                         : QSize(pixelsToTwips(width()), pixelsToTwips(height())),
                                     QSize(pixelsToTwips(screen.width()), pixelsToTwips(screen.height())));
    moveTwips(kept);
    fitInHost();
}

QRect CD_Form::hostFreeArea() {
    auto* host = qobject_cast<QMainWindow*>(hostWindow());
    if (!host) return {};
    QWidget* central = host->centralWidget();
    if (auto* tabs = qobject_cast<QTabWidget*>(central); tabs && tabs->currentWidget())
        central = tabs->currentWidget();  // below the document tabs
    if (!central) return host->rect();
    return QRect(central->mapTo(host, QPoint(0, 0)), central->size());
}

namespace {

/// Where a window was meant to stand and where it was last kept, beside it.
struct KeptInHost {
    AreaAnchor meant;
    QRect kept;
};
constexpr const char* kKeptInHost = "keptInHost";

}  // namespace

void CD_Form::keepInHost(QWidget* window, bool placed, Qt::Edge side, std::optional<int> height) {
    if (!window || window->isWindow() || window->parentWidget() != hostWindow()) return;
    const QRect area = hostFreeArea();
    if (area.isEmpty()) return;
    QRect wanted(window->pos(), QSize(window->width(), height.value_or(window->height())));
    if (!placed) {
        if (side == Qt::LeftEdge)
            wanted.moveTopLeft(area.topLeft());
        else
            wanted.moveTopRight(area.topRight());
    } else if (const QVariant last = window->property(kKeptInHost); last.isValid()) {
        // Not moved nor resized since it was last kept: it goes back to where it was meant to stand, however
        // far a smaller window had pushed it.
        const auto& [meant, kept] = last.value<KeptInHost>();
        if (kept == window->geometry()) {
            wanted = anchoredIn(meant, area);
            if (height) wanted.setHeight(*height);
        }
    }
    const QRect kept = keptWithin(wanted, area);
    window->resize(kept.size());
    window->move(kept.topLeft());
    window->setProperty(kKeptInHost,
                        QVariant::fromValue(KeptInHost{anchorWithin(wanted, area), window->geometry()}));
}

void CD_Form::fitInHost() {
    if (isWindow()) return;
    const int tall = collapsed() ? height() : std::max(expanded_.height(), minimumSizeHint().height());
    keepInHost(this, placed_, Qt::RightEdge, tall);
    placed_ = true;
}

QWidget* CD_Form::page(int index) {
    if (!building_) buildPage(index);
    return content(index);
}

int CD_Form::pageInView() const { return pages_->currentIndex(); }

void CD_Form::jcbutton1_Click(int index) {
    if (!hasDocumentWindow()) return;
    for (const auto& [i, button] : jcbutton1_.members()) button->setValue(i == index);
    if (index != pages_->currentIndex()) pages_->setCurrentIndex(index);
    shownPage_ = index;
    emit pageShown(index);
}

void CD_Form::jcbutton1_MouseMove(int index) {
    if (!hasDocumentWindow() || !auto_Chal_[1]->value()) return;
    for (const auto& [i, button] : jcbutton1_.members()) button->setValue(i == index);
    // Compare with the page really in view: a change of group leaves the last page shown behind.
    if (index != pages_->currentIndex() && index < 6) pages_->setCurrentIndex(index);
    shownPage_ = pages_->currentIndex();
    if (index < 6) emit pageShown(index);
}

void CD_Form::jcbutton7_Click(int index) {
    if (!hasDocumentWindow()) return;
    From_bt_[2]->setValue(false);
    for (const auto& [i, tab] : jcbutton7_.members()) {
        tab->setBackColor(colourFromBgr(i == index ? 0xC0C0C0 : 0xE0E0E0));
        tab->setForeColor(colourFromBgr(i == index ? 0xC00000 : 0));
    }
    if (currentGroupTab_ != index) {
        LayoutPageButtons(index);
        if (index == 1)
            if (auto* last = findChild<QLineEdit*>("Sp_pg(1)")) try {
                    last->setText(QString::number(HostApplication().ActiveDocument().Pages().Count()));
                } catch (const HostError&) {
                }
    }
    currentGroupTab_ = index;
}

void CD_Form::LayoutPageButtons(int group) {
    if (group < 0 || group > 5) return;
    int first = -1;
    for (int i = 0; i < kPages; ++i) {
        const bool in = kPageButtons[i].group == group;
        jcbutton1_[i]->setVisible(in);
        jcbutton1_[i]->setValue(false);
        if (in && first < 0) first = i;
    }
    jcbutton1_[first]->setValue(true);
    pages_->setCurrentIndex(first);
}

bool CD_Form::collapsed() const { return From_bt_[0]->text() == "6"; }

void CD_Form::hidW() {
    if (!collapsed()) {
        From_bt_[0]->setText("6");
        F_Cap_->setText(productName());
        From_bt_[4]->hide();
        From_bt_[3]->hide();
        From_bt_[2]->hide();
        jcbutton2_->hide();
        body_->hide();
        setMinimumSize(0, 0);
        layout()->activate();
        resize(kCollapsed.expandedTo(minimumSizeHint()));
    } else {
        From_bt_[0]->setText("5");
        F_Cap_->setText(productName() + productVersion());
        From_bt_[4]->show();
        From_bt_[3]->show();
        From_bt_[2]->show();
        jcbutton2_->show();
        body_->show();
        resize(expanded_.expandedTo(minimumSizeHint()));
        fitInHost();
    }
}

void CD_Form::From_bt_Click(int index) {
    switch (index) {
    case 0:
        hidW();
        focusHost();
        break;
    case 1:
        tmrCheck_.stop();
        shellFlags().paletteShown = false;
        if (!shellFlags().separationPreviewOpen) runCommand("StopWatcher");
        hide();
        focusHost();
        break;
    case 2:
        if (pages_->currentIndex() != 10) {
            for (const auto& [i, tab] : jcbutton7_.members()) {
                tab->setBackColor(colourFromBgr(0xE0E0E0));
                tab->setForeColor(colourFromBgr(0));
            }
            currentGroupTab_.reset();
            LayoutPageButtons(5);
        }
        From_bt_[2]->setValue(true);
        break;
    case 3:
    case 4:
        try {
            HostDocument document = HostApplication().ActiveDocument();
            if (document.IsNull()) break;
            BatchScope batch(document);
            if (index == 3)
                document.Redo(1);
            else
                document.Undo(1);
            document.SetBatchFlag(true);
        } catch (const HostError&) {
        }
        break;
    default: break;
    }
}

bool CD_Form::docked() const { return dockSide_.has_value(); }

void CD_Form::endDrag() {
    QWidget* host = hostWindow();
    if (!host) return;
    const QRect paletteOnScreen(isWindow() ? frameGeometry().topLeft() : parentWidget()->mapToGlobal(pos()),
                                size());
    bool stateOne = false;
    try {
        stateOne = HostApplication().AppWindow().WindowState() == WindowState::Minimised;
    } catch (const HostError&) {
    }
    const auto side = dockSideFor(paletteOnScreen, host->frameGeometry(), stateOne);
    if (side) {
        dock(*side);
    } else {
        embedInHost();
        // Dropped over the menu bar or a toolbar, it comes to rest just below them.
        placed_ = true;
        fitInHost();
        tmrCheck_.stop();
        tmrMove_.stop();
        if (hasDocumentWindow()) runCommand("WatcherInterval", {"1500"});
    }
    if (auto_Chal_[2]->value() && !docked()) tmrCheck_.start();
}

void CD_Form::dock(DockSide side) {
    const QPoint global = isWindow() ? frameGeometry().topLeft() : parentWidget()->mapToGlobal(pos());
    setParent(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    move(global);
    show();
    raise();
    dockSide_ = side;
    slideOut_ = true;
    shellFlags().paletteDocked = true;
    tmrCheck_.start();
    // The watcher shows a docked palette while the host is in front and hides it behind another program.
    if (hasDocumentWindow()) runCommand("WatcherInterval", {"1500"});
    if (collapsed()) hidW();
}

void CD_Form::watchCursor() {
    if (!From_bt_[0]->isEnabled()) {
        tmrCheck_.stop();
        return;
    }
    const QRect onScreen(isWindow() ? frameGeometry().topLeft() : parentWidget()->mapToGlobal(pos()), size());
    const bool over = onScreen.contains(QCursor::pos());
    if (over == slideOut_) return;
    if (auto_Chal_[2]->value() && !docked()) {
        if (over == collapsed()) hidW();
    } else if (docked()) {
        slideStep_ = 30;
        tmrMove_.start();
        if (over) runCommand("WatcherInterval", {"1000"});
    }
    slideOut_ = over;
}

void CD_Form::slideStep() {
    if (!dockSide_) {
        tmrMove_.stop();
        return;
    }
    slideStep_ = nextSlideStep(slideStep_);
    const int step = slideStep_;
    QPoint twips = pixelsToTwips(pos());
    const int W = pixelsToTwips(width()), H = pixelsToTwips(height()),
              S = pixelsToTwips(screenSize(this).width());
    bool done = false;
    switch (*dockSide_) {
    case DockSide::Left:
        if (!slideOut_) {
            twips.rx() -= step;
            if (twips.x() < 30 - W) twips.setX(30 - W), done = true;
        } else {
            twips.rx() += step;
            if (twips.x() > -30) twips.setX(-30), done = true;
        }
        break;
    case DockSide::Right:
        if (!slideOut_) {
            twips.rx() += step;
            if (twips.x() > S - 30) twips.setX(S - 30), done = true;
        } else {
            twips.rx() -= step;
            if (twips.x() < S - W + 30) twips.setX(S - W + 30), done = true;
        }
        break;
    case DockSide::Top:
        if (!slideOut_) {
            twips.ry() -= step;
            if (twips.y() < 30 - H) twips.setY(30 - H), done = true, hidBar_->show();
        } else {
            twips.ry() += step;
            if (twips.y() > -30) twips.setY(0), done = true, hidBar_->hide();
        }
        break;
    }
    moveTwips(twips);
    if (done) tmrMove_.stop();
}

void CD_Form::AfterFeature(const QString& name) {
    if (!docked() && !autoHideTools_.isEmpty() && autoHideTools_.contains(name, Qt::CaseInsensitive)) hidW();
    focusHost();
}

bool CD_Form::dragEvent(QMouseEvent* mouse) {
    switch (mouse->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            pressedAt_ = mouse->globalPosition().toPoint();
            dragFrom_ = pressedAt_ - (isWindow() ? frameGeometry().topLeft() : pos());
        }
        return true;
    case QEvent::MouseMove: {
        if (!dragFrom_ || !(mouse->buttons() & Qt::LeftButton)) return false;
        QPoint target = mouse->globalPosition().toPoint() - *dragFrom_;
        if (!isWindow() && parentWidget()) {
            // Embedded, the palette stays within the host window.
            const QSize room = parentWidget()->size() - size();
            target.setX(std::clamp(target.x(), 0, std::max(0, room.width())));
            target.setY(std::clamp(target.y(), 0, std::max(0, room.height())));
        }
        move(target);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (mouse->button() != Qt::LeftButton || !dragFrom_) return false;
        dragFrom_.reset();
        // A click is no drop: the palette opens against the window's edge, where a drop docks it.
        if ((mouse->globalPosition().toPoint() - pressedAt_).manhattanLength() >=
            QApplication::startDragDistance())
            endDrag();
        return true;
    default: return false;
    }
}

bool CD_Form::c_Subclass_GetWindowMessage(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            hidW();
            focusHost();
            return true;
        }
        return dragEvent(mouse);
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: return dragEvent(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick:
        hidW();
        focusHost();
        return true;
    default: return false;
    }
}

bool CD_Form::eventFilter(QObject* watched, QEvent* event) {
    // Every event of the host window passes here: finding the host window looks through all widgets, so
    // it comes last.
    if (event->type() == QEvent::Resize && isVisible() && !isWindow() && watched == hostWindow()) {
        // The host window changed its size: the palette stays within it, and grows back when it can,
        // once the host has laid out its parts anew.
        QMetaObject::invokeMethod(
            this, [this] { fitInHost(); }, Qt::QueuedConnection);
        return false;
    }
    if (watched == F_Cap_) {
        // Every kind of event passes here; only the mouse's are taken apart.
        auto* mouse = dynamic_cast<QMouseEvent*>(event);
        if (!mouse) return QWidget::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::RightButton) {
                auto_Chal_[2]->setValue(auto_Chal_[2]->value() ? 0 : 1);
                if (auto_Chal_[2]->value())
                    tmrCheck_.start();
                else
                    tmrCheck_.stop();
                return true;
            }
            mousePressEvent(mouse);
            return true;
        case QEvent::MouseMove: mouseMoveEvent(mouse); return true;
        case QEvent::MouseButtonRelease: mouseReleaseEvent(mouse); return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ovelin
