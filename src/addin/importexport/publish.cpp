/*
 * Publishes through the host: a stored root, today's date and the document's name give the target
 * folder, and the preset must be in the document's PDF settings before the publish call reads
 * them. Host and file system errors raised while publishing become a message and an empty result.
 * The fixed preset and the guide removal are separate commands on the active document.
 */
#include "addin/importexport/publish.h"

#include <ctime>
#include <filesystem>

#include "addin/shared/command.h"
#include "addin/shared/names.h"
#include "addin/shared/numbers.h"
#include "platform/clock.h"
#include "platform/processes.h"
#include "platform/prompts.h"
#include "platform/settings.h"

namespace ovelin {

std::string publishPdf(const PublishOptions& options) {
    const std::string root = folderSetting(readSetting("PDF_PH").value_or(""));
    if (!hasDocumentWindow()) return {};
    if (root.empty()) {
        showMessage("请设置PDF路径！");
        return {};
    }
    HostApplication application;
    HostDocument document = application.ActiveDocument();
    // tm_year counts from 1900 and tm_mon from 0: 5 March 2024 arrives as 124, 2, 5 and gives
    // "2024-3-5/".
    const std::tm date = localNow();
    const std::string dated = datedFolder(root, date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
    const std::string folder = documentFolder(dated, document.FileName(), options.gripper);
    // Built before the try block so that the failure message can name the file.
    const std::string file = folder + documentBaseName(document.FileName()) + ".pdf";
    try {
        HostUtility utility = application.Utility();
        // The dated folder is the parent of the document folder, so it has to exist first.
        if (!std::filesystem::is_directory(dated) && !utility.CreateFolder(dated))
            throw HostError("不能建立文件夹：" + dated);
        HostPdfSettings settings = document.PdfSettings();
        for (const PdfPresetValue& value : pdfPreset(application.VersionMajor())) {
            if (value.place == 3)
                settings.SetAuthor(value.value);
            else
                settings.SetSetting(formatNumber(value.place), value.value);
        }
        if (!std::filesystem::is_directory(folder) && !utility.CreateFolder(folder))
            throw HostError("不能建立文件夹：" + folder);
        document.PublishToPdf(file);
    } catch (const std::exception& error) {
        showMessage("发布PDF失败：" + file + "\n" + error.what(), "温馨提示", MessageIcon::Warning);
        return {};
    }
    showMessage("完成发布PDF！");
    if (options.openFolder) openFolder(folder);
    return file;
}

void applyFixedPdfPreset() {
    // Needs an active document; a host error is not caught here and goes to the caller.
    HostPdfSettings settings = HostApplication().ActiveDocument().PdfSettings();
    for (const PdfPresetValue& value : fixedPdfPresetValues()) {
        if (value.place == 3)
            settings.SetAuthor(value.value);
        else
            settings.SetSetting(formatNumber(value.place), value.value);
    }
}

void clearGuideLines() {
    if (!hasDocumentWindow()) return;
    try {
        HostLayer guides = HostApplication().ActiveDocument().MasterPage().GuidesLayer();
        for (HostShape guide : guides.Shapes().All().Items()) {
            try {
                // A guide that refuses to unlock is skipped, so that the others still get unlocked
                // before the deletion.
                guide.SetLocked(false);
            } catch (const HostError&) {
            }
        }
        guides.Shapes().All().Delete();
    } catch (const HostError&) {
    }
}

}  // namespace ovelin
