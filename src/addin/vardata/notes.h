#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

// The texts of the proof label and of the imposition note, as plain data: built from the document's
// folder and file name, or from the notes dialog's options, without a document.

namespace ovelin {

/// Which folder convention a proof label follows.
enum class ProofForm { None, Firm, Folder };

struct ProofLabel {
    ProofForm form = ProofForm::None;
    std::string text;  ///< Empty when the folder follows no convention.
};

/// The proof label for a document saved as `fileName` in `folderPath` (backslash-separated).
/// `date` is today's date already written as MM-DD-YYYY.
ProofLabel proofLabelFor(std::string_view folderPath, std::string_view fileName, std::string_view date);

/// Today's date (year, month 1-12, day) as two-digit month, "-", two-digit day, "-", four-digit year.
std::string proofDate(int year, int month, int day);

/// The options of the notes dialog that the imposition note reads; the defaults are the dialog's.
struct ImpositionOptions {
    bool sizeOn = false;   ///< "拼版尺寸"
    bool sheetOn = false;  ///< "开纸尺寸"
    std::string sheetCaption = "开纸尺寸";
    bool oldDie = true;  ///< "旧刀模  层数"
    std::string layers = "3";
    bool lockOn = true;
    std::string lockCaption = "保险扣";
    bool handleOn = false;
    std::string handleCaption = "穿胶提手";
    bool gapOn = true;  ///< "开位"
    std::string gap = "5";
    std::string boxStyle = "上插下扣";
    bool bottomOn = true;
    std::string bottomCaption = "扣底";
    std::string bottom = "2";
    bool tuckOn = true;
    std::string tuckCaption = "插口";
    std::string tuck = "2";
    bool glueOn = true;
    std::string glueCaption = "粘口";
    std::string glue = "2";
    std::string gripperSide = "咬粘口";
    std::string gripper = "2";
    std::string sideLay = "0.6";
};

/// The job name: the file name without ".cdr" and then without ".CDR".
std::string impositionJobName(std::string_view fileName);

/// The imposition size of a selection of `width` x `height` mm, each rounded to one decimal (halves
/// to even) in shortest form, as "297x210.5mm   ". Empty when `selected` is false.
std::string impositionSize(bool selected, double width, double height);

/// The die line; `size` is the text of `impositionSize`.
std::string impositionDieLine(const ImpositionOptions& options, std::string_view size);

/// The margins line.
std::string impositionMarginLine(const ImpositionOptions& options);

/// Writes the proof label of `document` as one undo step "打样标注": the guides go, the page is fitted
/// around the selection (or, with none, all of the active page) with 10 mm all round, and the label
/// stands just above its top edge. A folder that follows no convention, or an empty page, is refused
/// with its message before anything changes. `date` as `proofDate` writes it.
bool writeProofLabel(HostDocument document, const std::string& date);

/// Writes the imposition note above the active page of `document` as one undo step "拼版标注": the job
/// name, the die line in red and the margins line, centred over the page 10 mm above it. The size is
/// the selection's, taken before anything is made. Returns the three texts, name first.
std::vector<HostShape> writeImpositionNote(HostDocument document, const ImpositionOptions& options);

}  // namespace ovelin
