#pragma once

#include <string>
#include <vector>

#include "host/host.h"

// Proofs: the pages of a range written as JPG images and, when asked, as CMYK TIF or PSD too, named
// after the document (or a name the person picked) and the page. The document stays as it was.

namespace ovelin {

enum class ProofFormat { Tiff, Psd };

struct ProofOptions {
    bool allPages = true;  ///< "全部"; else firstPage to lastPage.
    int firstPage = 1;
    int lastPage = 0;
    ImageMode jpgMode = ImageMode::RGB;  ///< "模式" of the JPG files.
    int dpi = 200;                       ///< "分辨率", for every file.
    std::string folder;                  ///< "导出路径".
    std::string proofName;       ///< The name picked with the folder button; empty for the document's.
    bool pageSize = true;        ///< "按页面尺寸": the image is the page, else the objects' extent.
    bool useIcc = true;          ///< "应用ICC".
    bool smoothing = true;       ///< "光滑处理".
    bool overprintBlack = true;  ///< "叠印黑色", in the TIF or PSD files.
    bool further = false;        ///< "连续导出": a CMYK TIF or PSD of every page too.
    bool transparent = true;     ///< "透明背景", in the TIF or PSD files.
    ProofFormat format = ProofFormat::Tiff;
};

/// The files of one page.
struct ProofFiles {
    int page = 0;
    std::string jpg;
    std::string further;  ///< Empty without "连续导出".
};

/// Where the proofs go: a document of more than two pages gets a folder of the proof name and "样稿" in
/// the chosen one, and with "连续导出" the JPG and the TIF or PSD files each a folder of their own there.
struct ProofPlan {
    std::vector<std::string> folders;  ///< To create when missing, outermost first: the chosen one too.
    std::string jpgFolder;
    std::vector<ProofFiles> files;
};

/// The plan for pages first to last of a document of `pageCount` pages named `baseName` (already
/// without its ".cdr" or ".ovl"). A folder typed without a closing separator gets one.
ProofPlan planProofs(const ProofOptions& options, int pageCount, const std::string& baseName);

struct ProofResult {
    std::string refusal;  ///< Why nothing was written; empty when the export ran.
    /// What corrects the range boxes after a refusal: 0 leaves a box as it is.
    int firstBox = 0;
    int lastBox = 0;
    bool focusFolder = false;
    std::vector<std::string> written;
    std::vector<std::string> failed;  ///< Files that could not be written, each with its reason.
    std::string jpgFolder;
};

/// Checks the range and the folder, then writes the proofs of the active document's pages. Changes
/// nothing in the document: the image of a page is its page area (what lies past its edges is cut off)
/// or the extent of its objects.
ProofResult exportProofs(HostDocument document, const ProofOptions& options);

/// "完成样稿导出！" when every file was written, else the files that were not.
std::string proofMessage(const ProofResult& result);

}  // namespace ovelin
