#pragma once

#include <filesystem>
#include <string>

#include "addin/marks/crop_plan.h"
#include "host/host.h"

// Setting the selected job on a CTP plate: the page takes the plate's size, the job lies at the gripper
// margin of the gripper edge, and side-lay marks stand beside it.

namespace ovelin {

struct CtpOptions {
    MarkValues values;                     ///< The bleed, length and offset of the marks around the job.
    double gripperMargin = 0;              ///< "咬口".
    double sideLay = 5;                    ///< "拉归".
    bool marginFromTrim = false;           ///< The gripper margin counts from the trim edge.
    bool sideLayFromTrim = false;          ///< The side-lay distance counts from the trim edge.
    bool shiftHalf = false;                ///< The job moves along the gripper edge by half the marks' reach.
    int gripperSide = 3;                   ///< 0 left, 1 top, 2 right, 3 bottom; -1 none.
    std::string plate;                     ///< "660*550 45".
    std::filesystem::path sideLayArtwork;  ///< Imported beside the job when the file is there.
};

/// Says "请选择对象！" with nothing selected and "请选择板材！" without a plate; the undo step is "CTP".
/// Returns whether the job was set.
bool positionOnCtpPlate(HostDocument document, const CtpOptions& options);

/// Where the side-lay artwork lies: "拉归线.ovl" in the add-in's data folder.
std::filesystem::path sideLayArtworkFile();

}  // namespace ovelin
