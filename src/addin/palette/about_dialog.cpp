#include "addin/palette/about_dialog.h"

#include <QBoxLayout>
#include <QPushButton>
#include <filesystem>

#include "addin/entry/commands.h"
#include "addin/palette/cd_form.h"
#include "platform/processes.h"
#include "platform/prompts.h"
#include "platform/settings.h"

namespace ovelin {
namespace {

Sd_Dag* theSplash = nullptr;

const CommandRegistration about("ShowAbout", [](const CommandArguments&) {
    frmAbout box(CD_Form::instance());
    box.exec();
});

}  // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle("关于 " + CD_Form::productName());
    auto* column = new QVBoxLayout(this);
    auto* frame = new Frame("", this);
    frame->setObjectName("XPFrame1");
    auto* inner = new QVBoxLayout(frame);
    auto* title = new QLabel(CD_Form::productName() + " " + CD_Form::productVersion(), frame);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    inner->addWidget(title);
    auto* disclaimer = new QLabel("警告: 本软件受著作权法保护，未经许可不得复制或分发。", frame);
    disclaimer->setObjectName("lblDisclaimer");
    disclaimer->setWordWrap(true);
    inner->addWidget(disclaimer);
    column->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    auto* info = new QPushButton("系统信息(&S)", this);
    info->setObjectName("cmdSysInfo");
    auto* ok = new QPushButton("确定", this);
    ok->setObjectName("cmdOK");
    buttons->addStretch(1);
    buttons->addWidget(info);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(info, &QPushButton::clicked, this, [] { StartSysInfo(); });
}

std::optional<std::string> frmAbout::GetKeyValue(const std::string& root, const std::string& key,
                                                 const std::string& name) {
    try {
        auto value = readSetting(root, key, name);
        if (value && !value->empty() && value->back() == '\0') value->pop_back();
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void frmAbout::StartSysInfo() {
    std::string path;
    if (const auto direct =
            GetKeyValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH")) {
        path = *direct;
    } else if (const auto folder = GetKeyValue("HKEY_LOCAL_MACHINE",
                                               "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO")) {
        const std::string candidate = *folder + "/MSINFO32.EXE";
        if (std::filesystem::is_regular_file(candidate)) path = candidate;
    }
    if (path.empty() || !startProcess({path})) showMessage("此时系统信息不可用", "", MessageIcon::None);
}

Sd_Dag::Sd_Dag() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("Sd_Dag");
    auto* column = new QVBoxLayout(this);
    Label1 = new QLabel("正在进行中。。。", this);
    Label1->setObjectName("Label1");
    Label1->setStyleSheet("color: rgb(0, 128, 0);");
    Label3 = new QLabel("内容", this);
    Label3->setObjectName("Label3");
    Label2 = new QLabel("用时", this);
    Label2->setObjectName("Label2");
    XPProgressBar1 = new ProgressBar(this);
    XPProgressBar1->setObjectName("XPProgressBar1");
    for (QWidget* part : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label3),
                          static_cast<QWidget*>(Label2), static_cast<QWidget*>(XPProgressBar1)})
        column->addWidget(part);
    resize(360, 120);
}

Sd_Dag& Sd_Dag::show() {
    if (!theSplash) theSplash = new Sd_Dag;
    theSplash->QWidget::show();
    theSplash->raise();
    return *theSplash;
}

Sd_Dag* Sd_Dag::instance() { return theSplash; }

void Sd_Dag::unload() {
    delete theSplash;
    theSplash = nullptr;
}

}  // namespace ovelin
