// The single tools of the entry class that belong to the publishing, and the palette's uninstall.

#include <filesystem>

#include "addin/entry/commands.h"
#include "addin/importexport/publish.h"
#include "addin/palette/cd_form.h"
#include "host/host.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "platform/prompts.h"
#include "platform/settings.h"

namespace ovelin {
namespace {

const CommandRegistration clearGuides("ClearGuide", [](const CommandArguments&) { clearGuideLines(); });
const CommandRegistration jpg("ExportJpg", [](const CommandArguments&) { exportJpg(); });
const CommandRegistration fixedPreset("FixedPdfPreset",
                                      [](const CommandArguments&) { applyFixedPdfPreset(); });

/// The add-on folder and library of a host version, under the user's data folder.
struct AddOn {
    int version;
    const char* folder;
    const char* library;
};
constexpr AddOn kAddOns[] = {{14, "Programs/Addons/Common/Pravex/", "Pravex-X4.dll"},
                             {15, "Programs/Addons/Pravex-X5/", "Pravex-X5.dll"},
                             {16, "Programs/Addons/Pravex-X6/", "Pravex-X6.dll"},
                             {17, "Programs/Addons/Pravex-X7/", "Pravex-X7.dll"}};

const CommandRegistration uninstall("Uninstall", [](const CommandArguments&) {
    if (!askYesNo("是否确认卸载Ovelin？")) return;
    if (!askYesNo("卸载Ovelin将会重启CDR，是否继续！")) return;
    const int version = HostApplication().VersionMajor();
    const AddOn* addOn = nullptr;
    for (const AddOn& candidate : kAddOns)
        if (candidate.version == std::min(version, 17)) addOn = &candidate;
    if (!addOn) return;
    // Only the add-on folder in the user's data folder is touched.
    const std::filesystem::path folder = dataFolder() / addOn->folder;
    std::error_code ignored;
    for (const char* file : {"App_MalvorCD.xslt", "Pravex.gms", "CorelDrw.addon"})
        if (version != 14 || std::string_view(file) != "CorelDrw.addon")
            std::filesystem::remove(folder / file, ignored);
    std::filesystem::remove_all(folder, ignored);
    try {
        writeSetting("Del", addOn->library);
    } catch (const std::exception&) {
    }
    if (const auto purger = dataFolder() / "Purgex.exe"; std::filesystem::is_regular_file(purger))
        startProcess({purger.string()});
    if (QWidget* host = CD_Form::hostWindow()) host->close();
});

}  // namespace
}  // namespace ovelin
