#include "addin/pages/pages_panel.h"

#include <QGridLayout>
#include <QLabel>

#include "addin/palette/cd_form.h"
#include "addin/palette/parts.h"

namespace ovelin {
namespace {

constexpr int kPagesPage = 3;

SplitToPagesPanel* theSplitPanel = nullptr;

const PalettePartRegistration split(kPagesPage, 10,
                                    [](CD_Form& form) { return new SplitToPagesPanel(form); });
const PalettePartRegistration merge(kPagesPage, 50, [](CD_Form& form) { return new MergePagesPanel(form); });
const PalettePartRegistration spreads(kPagesPage, 60,
                                      [](CD_Form& form) { return new SplitSpreadsPanel(form); });

/// The active document, or null when no document window is open.
HostDocument activeDocument() {
    try {
        HostApplication application;
        if (application.Windows().Count() == 0) return {};
        return application.ActiveDocument();
    } catch (const HostError&) {
        return {};
    }
}

/// Runs a page tool and tells its result; an error that ended it is told instead, its step taken back.
template <class Tool>
bool runTool(Tool&& tool) {
    try {
        const PageToolResult result = tool();
        if (!result.message.empty()) showMessage(result.message, "温馨提示", result.icon);
        return result.ran && result.tally.allDone();
    } catch (const HostError& error) {
        showMessage(error.what(), "出错啦", MessageIcon::Warning);
        return false;
    }
}

MultiButton* button(const char* name, const char* caption, QWidget* parent) {
    auto* made = new MultiButton(caption, parent);
    made->setObjectName(name);
    return made;
}

}  // namespace

SplitToPagesPanel* SplitToPagesPanel::instance() { return theSplitPanel; }

SplitToPagesPanel::SplitToPagesPanel(CD_Form& form)
    : Frame("∝ 拆分到页面 <", form.page(kPagesPage)), form_(form) {
    setObjectName("SplitToPagesPanel");
    theSplitPanel = this;
    connect(this, &QObject::destroyed, [] { theSplitPanel = nullptr; });
    auto* grid = new QGridLayout(this);
    Option_Fl_ = new OptionButton("从左到右", this);
    Option_Fl_->setObjectName("Option_Fl");
    Option_Fl_->setValue(true);
    Option_Ft_ = new OptionButton("从上到下", this);
    Option_Ft_->setObjectName("Option_Ft");
    Check_Fitb_ = new CheckBox("适合页面", this);
    Check_Fitb_->setObjectName("Check_Fitb");
    Check_Fitb_->setValue(1);
    auto* run = button("Button_Fb", "拆分到页", this);
    grid->addWidget(Option_Fl_, 0, 0);
    grid->addWidget(Option_Ft_, 0, 1);
    grid->addWidget(Check_Fitb_, 1, 0);
    grid->addWidget(run, 1, 1);
    connect(run, &MultiButton::clicked, this, [this] { Button_Fb_Click(); });
}

SplitToPagesOptions SplitToPagesPanel::readOptions() const {
    SplitToPagesOptions options;
    options.leftToRight = Option_Fl_->value();
    options.fitPage = Check_Fitb_->value() != 0;
    return options;
}

void SplitToPagesPanel::Button_Fb_Click() {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    bool finished = false;
    runTool([&] {
        PageToolResult result = splitToPages(document, readOptions());
        finished = result.ran;
        return result;
    });
    if (finished) form_.AfterFeature("折分到页");
}

MergePagesPanel::MergePagesPanel(CD_Form& form) : Frame("∝ 合并页面 <", form.page(kPagesPage)), form_(form) {
    setObjectName("MergePagesPanel");
    auto* grid = new QGridLayout(this);
    grid->addWidget(Hp_ty_.add(0, new OptionButton("并成对页", this)), 0, 0, 1, 2);
    Hp_ty_.at(0)->setValue(true);
    grid->addWidget(Button_QPN_.add(4, new MultiButton("按骑马钉", this)), 1, 0);
    grid->addWidget(Button_QPN_.add(5, new MultiButton("按顺页码", this)), 1, 1);
    Button_QPN_.on(&MultiButton::clicked, [this](int index) { Button_QPN_Click(index); });
}

void MergePagesPanel::Button_QPN_Click(int index) {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    if (index == 4 || index == 5) runTool([&] { return mergeToSpreads(document, index == 4); });
}

SplitSpreadsPanel::SplitSpreadsPanel(CD_Form& form)
    : Frame("∝ 拆分页面 <", form.page(kPagesPage)), form_(form) {
    setObjectName("SplitSpreadsPanel");
    auto* grid = new QGridLayout(this);
    Option_Two_ = new OptionButton("", this);
    Option_Two_->setObjectName("Option_Two");
    Option_Two_->setValue(true);
    Option_One_ = new OptionButton("", this);
    Option_One_->setObjectName("Option_One");
    // Pictures of what a spread holds: two pages, or one object across both.
    auto* two = new QLabel("[1][2]", this);
    auto* one = new QLabel("[ 1  2 ]", this);
    Check_Sbb_ = new CheckBox("四色出血(3mm)", this);
    Check_Sbb_->setObjectName("Check_Sbb");
    Check_Sbb_->setValue(1);
    Check_Sbb_->setEnabled(false);
    Check_QMD_ = new CheckBox("按骑马钉", this);
    Check_QMD_->setObjectName("Check_QMD");
    Check_QMD_->setToolTip("对页是以骑马钉形式");
    auto* run = button("Button_Pt", "拆分对页", this);
    grid->addWidget(Option_Two_, 0, 0);
    grid->addWidget(two, 0, 1);
    grid->addWidget(Option_One_, 0, 2);
    grid->addWidget(one, 0, 3);
    grid->addWidget(Check_Sbb_, 1, 0, 1, 2);
    grid->addWidget(Check_QMD_, 1, 2, 1, 2);
    grid->addWidget(run, 2, 0, 1, 4);
    for (OptionButton* option : {Option_Two_, Option_One_})
        connect(option, &OptionButton::clicked, this,
                [this] { Check_Sbb_->setEnabled(Option_One_->value()); });
    connect(run, &MultiButton::clicked, this, [this] { Button_Pt_Click(); });
}

SplitSpreadsOptions SplitSpreadsPanel::readOptions() const {
    SplitSpreadsOptions options;
    options.twoObjects = !Option_One_->value();
    options.bleed = Check_Sbb_->value() != 0;
    options.saddle = Check_QMD_->value() != 0;
    return options;
}

void SplitSpreadsPanel::Button_Pt_Click() {
    HostDocument document = activeDocument();
    if (document.IsNull()) return;
    if (runTool([&] { return splitSpreads(document, readOptions()); })) form_.AfterFeature("折分对页");
}

}  // namespace ovelin
