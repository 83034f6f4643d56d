#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "addin/marks/crop_plan.h"
#include "addin/shared/attempt.h"
#include "host/host.h"

// The printer's marks generator: crop lines, the job label and registration crosses around the
// selection (or, with nothing selected, around all that the active layer holds). It opens no undo step
// of its own; its callers do.

namespace ovelin {

struct MarkOptions {
    MarkValues values;
    double cropLineWidth = 0.1;  ///< Of the crop lines; the crosses take values.lineWidth.
    bool fitPage = false;    ///< "适合页面": the page first takes the size of the artwork and its marks.
    bool singleCut = false;  ///< "单切线": inner cut marks without the bleed's trim lines.
    JobLabelParts label;
    bool registrationLabel = false;  ///< "四色文字": the label in registration colour instead of black.
    MarkFont font;
    bool crosses = false;              ///< The registration style names a cross.
    bool centredCrosses = false;       ///< "十字居中".
    bool leftAndRightCrosses = false;  ///< "单对边十字".
    /// The colour bar's process patches, C, M, Y and K, and its spot patches: a name and a colour text.
    std::array<bool, 4> processPatches{true, true, true, true};
    std::vector<std::pair<std::string, std::string>> spotPatches;
    bool barBeforeLabel = true;  ///< "色标在前".
    bool gripperLabel = false;   ///< "咬口": the label "咬        口" on the gripper side.
    int gripperSide = 3;         ///< The plate edge the press grips: 0 left, 1 top, 2 right, 3 bottom.
    bool barAtGripper =
        true;  ///< "色标在咬口": the label line along the gripper edge, else the opposite one.
    bool cornerCrosses = false;  ///< "四角十字".
    bool ctp = false;            ///< "CTP": the page takes the plate's size and the job lies at the gripper.
    std::string plate;           ///< The chosen plate, "660*550 45".
    double gripperMargin = 0;    ///< "咬口" box, mm.
};

struct MarksResult {
    bool drawn = false;  ///< False when there was nothing to mark.
    Box box;             ///< What the marks stand around.
    HostShapeRange marks;
    HostShape label;      ///< Null when the label had no text.
    HostShape labelLine;  ///< The label and the colour bar grouped; null when neither was made.
    Tally tally;          ///< Marks made, and marks skipped because a host call failed.
};

/// Draws the marks on the active layer. Says "文件内没有物件" when there is nothing to mark.
MarksResult drawCropMarks(HostDocument document, const MarkOptions& options);

/// Gives the active page the size of the selection and centres the selection on it. Says
/// "没有选择物件，请选择物件" when nothing is selected; returns whether it did it.
bool fitPageToSelection(HostDocument document);

}  // namespace ovelin
