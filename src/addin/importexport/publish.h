#pragma once

#include <string>
#include <vector>

#include "host/host.h"

// Publishing the active document as PDF into a dated folder tree, and its active page as JPG, with
// fixed settings. Neither changes the document.

namespace ovelin {

/// The gripper side chosen on the marks panel: the plate edge the press grips.
enum class GripperSide { Left = 0, Top = 1, Right = 2, Bottom = 3 };

/// A folder as the settings keep it, with "/" between its parts and one at its end; empty stays empty.
std::string folderSetting(const std::string& stored);

/// "ROOT/2024-3-5/": month and day without leading zeros.
std::string datedFolder(const std::string& root, int year, int month, int day);
/// "-0", "-90", "-180", and none for the bottom.
std::string gripperSuffix(GripperSide side);
/// The dated folder, the base name, the suffix and "/".
std::string documentFolder(const std::string& dated, const std::string& fileName, GripperSide side);

/// One value of the fixed PDF settings: a place and what is written there.
struct PdfPresetValue {
    int place = 0;
    std::string value;
};
/// The preset of a host version: 14, 15, 16, and 17 for every later one. Place 3 is the author.
std::vector<PdfPresetValue> pdfPreset(int versionMajor);

/// The one fixed preset that the host toolbar gives a document's next publishing, whatever the version.
std::vector<PdfPresetValue> fixedPdfPresetValues();
/// Writes it into the active document's PDF settings.
void applyFixedPdfPreset();

struct PublishOptions {
    GripperSide gripper = GripperSide::Bottom;
    bool openFolder = true;  ///< Opens the document folder once published.
};

/// Publishes the active document to ROOT/Y-M-D/BASE-SUFFIX/BASE.pdf, ROOT being the setting "PDF_PH", and
/// says "完成发布PDF！"; without a root it says "请设置PDF路径！", and a failure says which file it was.
/// Returns the file written, empty when none.
std::string publishPdf(const PublishOptions& options);

/// Gives a JPEG export the filter settings that every JPG of ours has: not progressive, not optimised, sub
/// format 0, compression and smoothing 10.
void setFixedJpegOptions(HostExportFilter& filter);

/// Exports the active page of the active document to JPG_PH/BASE.jpg at 200 dpi in RGB. Without a folder
/// it says "请设置JPG路径！"; a failure says which file it was. Returns the file written, empty when none.
std::string exportJpg();

/// Removes every guide of the active document, locked or not. Nothing without a document window.
void clearGuideLines();

}  // namespace ovelin
