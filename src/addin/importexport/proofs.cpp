/*
 * Writes the pages of a document as image files, one JPG a page and optionally a CMYK TIF or PSD
 * beside it. planProofs works out folders and file names from plain values, without touching the
 * disk or the document. exportProofs checks the range and folder, creates the planned folders and
 * writes file after file, collecting failures instead of stopping. When images take the extent of
 * the objects, it has to change the active page and the selection, and it puts both back at the
 * end.
 */
#include "addin/importexport/proofs.h"

#include "addin/importexport/publish.h"
#include "addin/shared/names.h"
#include "addin/shared/numbers.h"
#include "addin/shared/progress.h"

namespace ovelin {
namespace {

// An empty folder stays empty, since adding a separator would turn it into the root.
std::string withSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

}  // namespace

// For "D:/out", name "a", five pages and TIFs asked for, page 1 goes to "D:/out/a样稿/JPG/a_1.jpg"
// and "D:/out/a样稿/TIF/a_1.tif". With two pages both files go straight into "D:/out/". The size of
// the whole document decides, so a single page out of five still gets the subfolder.
ProofPlan planProofs(const ProofOptions& options, int pageCount, const std::string& baseName) {
    ProofPlan plan;
    std::string folder = withSeparator(options.folder);
    std::string further = folder;
    const char* extension = options.format == ProofFormat::Tiff ? ".tif" : ".psd";
    if (!folder.empty()) plan.folders.push_back(folder);
    if (pageCount > 2) {
        folder += baseName + "样稿/";
        plan.folders.push_back(folder);
        further = folder;
        if (options.further) {
            // This has to come before "JPG/" is added to folder, or the TIF or PSD folder would
            // land inside the JPG one.
            further = folder + (options.format == ProofFormat::Tiff ? "TIF/" : "PSD/");
            folder += "JPG/";
            plan.folders.push_back(folder);
            plan.folders.push_back(further);
        }
    }
    plan.jpgFolder = folder;
    const int first = options.allPages ? 1 : options.firstPage;
    const int last = options.allPages ? pageCount : options.lastPage;
    for (int page = first; page <= last; ++page) {
        const std::string name = baseName + "_" + formatNumber(page);
        // An empty further path is the sign for exportProofs to write no second file.
        plan.files.push_back(
            {page, folder + name + ".jpg", options.further ? further + name + extension : ""});
    }
    return plan;
}

ProofResult exportProofs(HostDocument document, const ProofOptions& options) {
    ProofResult result;
    const int pageCount = document.Pages().Count();
    const int first = options.allPages ? 1 : options.firstPage;
    const int last = options.allPages ? pageCount : options.lastPage;
    // No box is corrected here, because either end of the range may be the mistaken one. Past the
    // three checks, first and last lie between 1 and pageCount.
    if (first > last) {
        result.refusal = "始页不能大于终页！";
        return result;
    }
    if (first < 1) {
        result.refusal = "始页不能小于1！";
        result.firstBox = 1;
        return result;
    }
    if (last > pageCount) {
        result.refusal = "终页不能大于文件页数！";
        result.lastBox = pageCount;
        return result;
    }
    if (trimmed(options.folder).empty()) {
        result.refusal = "请输入有效路径！";
        result.focusFolder = true;
        return result;
    }

    const std::string name =
        documentBaseName(options.proofName.empty() ? document.FileName() : options.proofName);
    // The plan gets the range just checked, with allPages already resolved into page numbers.
    ProofOptions range = options;
    range.allPages = false;
    range.firstPage = first;
    range.lastPage = last;
    const ProofPlan plan = planProofs(range, pageCount, name);
    result.jpgFolder = plan.jpgFolder;
    HostUtility utility = HostApplication().Utility();
    for (const std::string& folder : plan.folders) utility.CreateFolder(folder);

    HostExportOptions jpg;
    jpg.ColorMode = options.jpgMode;
    jpg.ResolutionX = jpg.ResolutionY = options.dpi;
    jpg.Smoothing = options.smoothing;
    jpg.UseColorProfile = options.useIcc;
    HostExportOptions cmyk;
    cmyk.ColorMode = ImageMode::CMYK;
    cmyk.ResolutionX = cmyk.ResolutionY = options.dpi;
    cmyk.UseIcc = options.useIcc;
    cmyk.UseColorProfile = options.useIcc;
    cmyk.Smoothing = options.smoothing;
    // Overprinting black is asked for only when the host's major version is above 14.
    cmyk.OverprintBlack = HostApplication().VersionMajor() > 14 && options.overprintBlack;
    cmyk.TransparentBackground = options.transparent;

    HostPage active = document.ActivePage();
    const auto selected = document.SelectionRange();
    // The export options are taken by value, so the page number set here does not carry over to
    // the next file. Catching std::exception keeps one failed file from ending the run.
    const auto write = [&](const std::string& file, FileFormat format, HostExportOptions exportOptions,
                           int page) {
        try {
            exportOptions.Page = page;
            ExportRange area = ExportRange::Page;
            if (!options.pageSize) {
                // The extent of the page's objects: exported as a selection of all of them.
                HostPage source = document.Pages().Item(page);
                // The second file of a page finds it active already and skips the switch.
                if (!(document.ActivePage() == source)) source.Activate();
                // Thrown to reach the handler below, so an empty page is listed as failed with
                // this reason, once for each file planned for it.
                if (source.Shapes().Count() == 0) throw HostError("页面上没有对象");
                document.SelectRanges({source.Shapes().All()});
                area = ExportRange::Selection;
            }
            HostExportFilter filter = document.Export(file, format, area, exportOptions);
            // The JPEG settings belong on the filter before Finish, and a file counts as written
            // only once Finish has returned.
            if (format == FileFormat::Jpeg) setFixedJpegOptions(filter);
            filter.Finish();
            result.written.push_back(file);
        } catch (const std::exception& error) {
            result.failed.push_back(file + "（" + error.what() + "）");
        }
    };
    for (const ProofFiles& files : plan.files) {
        write(files.jpg, FileFormat::Jpeg, jpg, files.page);
        if (!files.further.empty())
            write(files.further, options.format == ProofFormat::Tiff ? FileFormat::Tiff : FileFormat::Psd,
                  cmyk, files.page);
        showProgress(files.page, last);
    }
    // What the person had in view and selected is theirs again.
    if (!options.pageSize) {
        if (!(document.ActivePage() == active)) active.Activate();
        document.SelectRanges({selected});
    }
    return result;
}

std::string proofMessage(const ProofResult& result) {
    if (!result.refusal.empty()) return result.refusal;
    if (result.failed.empty()) return "完成样稿导出！";
    std::string message = "有" + formatNumber(static_cast<int>(result.failed.size())) + "个样稿未能导出：";
    for (const std::string& file : result.failed) message += "\r" + file;
    return message;
}

}  // namespace ovelin
