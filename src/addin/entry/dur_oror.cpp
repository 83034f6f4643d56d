#include "addin/entry/dur_oror.h"

#include <cmath>

#include "addin/entry/commands.h"
#include "addin/palette/cd_form.h"
#include "addin/shared/numbers.h"
#include "addin/shared/shell.h"
#include "host/host.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

int documentWindows() {
    try {
        return HostApplication().Windows().Count();
    } catch (const HostError&) {
        return 0;
    }
}

int openDocuments() {
    try {
        return HostApplication().Documents().Count();
    } catch (const HostError&) {
        return 0;
    }
}

/// Members that hand a single tool on to its subsystem, by the command it registered.
struct Forward {
    const char* member;
    const char* command;
    const char* argument;  ///< Passed in front of the caller's arguments, when not null.
};
constexpr Forward kForwards[] = {
    {"InSel", "InvertSelection", nullptr},         {"SD_PDF", "FixedPdfPreset", nullptr},
    {"OnePs", "EditBitmapExternally", nullptr},    {"AutoPage", "SplitToPages", "1"},
    {"MultiplyImage", "MultiplyImage", nullptr},   {"MergeAllLayer", "MergeAllLayer", nullptr},
    {"TextConvertToC", "TextConvertToC", nullptr}, {"CreateBend", "CreateBend", nullptr},
    {"CreateGuide", "CreateGuide", nullptr},       {"ClearGuide", "ClearGuide", nullptr},
    {"FitToPage", "FitToPage", nullptr},
};

void forward(const Forward& to, const std::vector<std::string>& arguments) {
    CommandArguments passed;
    if (to.argument) passed.push_back(to.argument);
    passed.insert(passed.end(), arguments.begin(), arguments.end());
    if (!runCommand(to.command, passed)) throw AutomationError(std::string("这个功能没有装上：") + to.member);
}

const std::string& argument(const std::vector<std::string>& arguments, std::string_view member) {
    if (arguments.empty()) throw AutomationError(std::string(member) + " 要一个参数");
    return arguments.front();
}

}  // namespace

std::vector<std::string> DurOror::members() const {
    std::vector<std::string> names = {"FormDisplayed", "CToolShow", "Doc_cl", "Doc_Op", "Form_Ul", "App_Qt"};
    for (const Forward& to : kForwards) {
        names.push_back(to.member);
        if (std::string_view(to.member) == "AutoPage") {
            names.insert(names.end(), {"Bld", "eSepShow", "PchShow"});
        }
    }
    return names;
}

std::optional<std::string> DurOror::call(std::string_view member, const std::vector<std::string>& arguments) {
    if (member == "FormDisplayed") {
        if (arguments.empty()) return formDisplayed_ ? "True" : "False";
        formDisplayed_ = automationFlag(arguments.front());
        return std::nullopt;
    }
    if (member == "CToolShow") return CToolShow(), std::nullopt;
    if (member == "Doc_cl") return Doc_cl(), std::nullopt;
    if (member == "Doc_Op") return Doc_Op(), std::nullopt;
    if (member == "Form_Ul") return Form_Ul(automationFlag(argument(arguments, member))), std::nullopt;
    if (member == "App_Qt") return App_Qt(automationFlag(argument(arguments, member))), std::nullopt;
    if (member == "Bld") {
        // The toolbar's number is a 16-bit integer: anything else is refused before a command could run
        // under a number it wrapped round to.
        const auto number = strictNumber(argument(arguments, member));
        const long long index = number ? roundHalfEven(*number) : 0;
        if (!number || !std::isfinite(*number) || index < -32768 || index > 32767)
            throw AutomationError("Bld 要一个 16 位整数：" + argument(arguments, member));
        Bld(static_cast<int>(index));
        return std::nullopt;
    }
    if (member == "eSepShow") return eSepShow(), std::nullopt;
    if (member == "PchShow") return PchShow(), std::nullopt;
    for (const Forward& to : kForwards)
        if (member == to.member) return forward(to, arguments), std::nullopt;
    throw AutomationError("DurOror 没有这个成员：" + std::string(member));
}

void DurOror::CToolShow() {
    if (!CD_Form::hostInFront() || shellFlags().paletteShown) return;
    CD_Form* form = nullptr;
    if (documentWindows() > 0 && (form = CD_Form::load())) form->showInHost();
    if (!form) return;
    form->keepOnScreen();
    if (openDocuments() > 0) form->titleButton(0)->setEnabled(true);
}

void DurOror::Doc_cl() {
    if (openDocuments() != 1) return;
    CD_Form* form = CD_Form::instance();
    if (shellFlags().paletteShown) {
        if (form) form->hide();
        shellFlags().paletteShown = false;
    }
    if (shellFlags().separationPreviewOpen) {
        runCommand("CloseSeparationPreview");
        shellFlags().separationPreviewOpen = false;
    }
    if (shellFlags().paletteDocked && form) form->hide();
}

void DurOror::Doc_Op() {
    CD_Form* form = CD_Form::instance();
    if (shellFlags().paletteDocked && form && !form->isVisible()) form->show();
}

void DurOror::Form_Ul(bool close) {
    if (close && shellFlags().separationPreviewOpen) runCommand("CloseSeparationPreview");
}

void DurOror::App_Qt(bool quitting) {
    if (!quitting) return;
    if (shellFlags().watcherRunning) runCommand("StopWatcher");
    if (shellFlags().separationPreviewOpen) runCommand("CloseSeparationPreview");
    CD_Form::unload();
}

void DurOror::Bld(int index) {
    if (documentWindows() == 0) return;
    try {
        if (!runCommand("QuickCommand", {formatNumber(index)})) throw AutomationError("没有快捷命令");
    } catch (const std::exception&) {
        showMessage("错误！", "温馨提示", MessageIcon::None);
    }
}

void DurOror::eSepShow() {
    if (!CD_Form::hostInFront() || documentWindows() == 0) return;
    shellFlags().separationPreviewOpen = true;
    if (!runCommand("ShowSeparationPreview")) shellFlags().separationPreviewOpen = false;
}

void DurOror::PchShow() {
    if (CD_Form::hostInFront() && documentWindows() > 0) runCommand("ShowBoxDieDialog");
}

}  // namespace ovelin
