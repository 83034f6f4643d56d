/*
 * Exports one page in two stages, with the filter settings placed between opening the export and
 * finishing it, and turns a failure into a message and an empty result.
 */
#include "addin/importexport/publish.h"

#include "addin/shared/names.h"
#include "platform/prompts.h"
#include "platform/settings.h"

namespace ovelin {

void setFixedJpegOptions(HostExportFilter& filter) {
    filter.SetOption("Progressive", "0");
    filter.SetOption("Optimized", "0");
    filter.SetOption("SubFormat", "0");
    filter.SetOption("Compression", "10");
    filter.SetOption("Smoothing", "10");
}

std::string exportJpg() {
    const std::string folder = folderSetting(readSetting("JPG_PH").value_or(""));
    if (folder.empty()) {
        showMessage("请设置JPG路径！");
        return {};
    }
    // Declared outside the try block for the failure message; it is still empty there if the
    // document could not be fetched.
    std::string file;
    try {
        HostDocument document = HostApplication().ActiveDocument();
        file = folder + documentBaseName(document.FileName()) + ".jpg";
        HostExportOptions options;
        options.ColorMode = ImageMode::RGB;
        options.ResolutionX = options.ResolutionY = 200;
        options.Smoothing = true;
        options.UseColorProfile = true;
        HostExportFilter filter = document.Export(file, FileFormat::Jpeg, ExportRange::Page, options);
        // The filter takes its options after Export has returned it and before Finish completes
        // the export.
        setFixedJpegOptions(filter);
        filter.Finish();
    } catch (const std::exception& error) {
        showMessage("导出JPG失败：" + file + "\n" + error.what(), "温馨提示", MessageIcon::Warning);
        return {};
    }
    return file;
}

}  // namespace ovelin
