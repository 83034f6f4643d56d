/*
 * Gives the page the plate's size, sets the selected job at the gripper edge and stands side-lay
 * marks next to it. Input is checked first, so a refusal returns before the undo step opens and
 * before the page or a shape changes. After that the order matters: the job is aligned to the page
 * already resized, and the marks to the job already moved.
 */
#include "addin/marks/ctp.h"

#include "addin/shared/attempt.h"
#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "platform/folders.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

/// Turns a side-lay mark to the gripper side and sets it beside the job: `along` from the gripper edge,
/// `away` from the job's side edge.
void setBeside(HostShape mark, const HostShapeRange& job, int side, double along, double away) {
    // Aligning puts the mark inside a corner of the job, so it must also move by its own extent to
    // clear the edge; that extent is read after the turn. The cases are one layout turned as a
    // whole: the mark stands right of the job for a bottom gripper, above it for a right one, left
    // for a top one and below for a left one.
    switch (side) {
    case 0:
        mark.Rotate(-90);
        mark.AlignToShapeRange(Align::Left | Align::Bottom, job);
        mark.Move(along, -away - mark.Height());
        break;
    case 1:
        mark.Rotate(180);
        mark.AlignToShapeRange(Align::Left | Align::Top, job);
        mark.Move(-away - mark.Width(), -along);
        break;
    case 2:
        mark.Rotate(90);
        mark.AlignToShapeRange(Align::Right | Align::Top, job);
        mark.Move(-along, away + mark.Height());
        break;
    case 3:
        mark.AlignToShapeRange(Align::Right | Align::Bottom, job);
        mark.Move(away + mark.Width(), along);
        break;
    default: break;
    }
}

}  // namespace

std::filesystem::path sideLayArtworkFile() { return dataFolder() / "拉归线.ovl"; }

bool positionOnCtpPlate(HostDocument document, const CtpOptions& options) {
    document.SetUnit(Unit::Millimetre);
    const MarkValues& v = options.values;
    const double reach = v.bleed + v.length + v.offset;
    HostShapeRange job = document.SelectionRange();
    if (job.Count() == 0) {
        showMessage("请选择对象！");
        return false;
    }
    const auto plate = plateSize(options.plate);
    if (!plate) {
        showMessage("请选择板材！");
        return false;
    }
    if (const std::string refusal = refuseCtp(*plate, options.gripperMargin, options.sideLay);
        !refusal.empty()) {
        showMessage(refusal);
        return false;
    }
    CommandScope command(document, "CTP");
    Tally tally;
    const int side = options.gripperSide;
    const bool across = side == 1 || side == 3;
    attempt(tally, [&] {
        document.ActivePage().SetSize(across ? plate->width : plate->height,
                                      across ? plate->height : plate->width);
    });
    // The job's box includes its marks, so a margin counted from the trim is shortened by their
    // reach: margin 10 with bleed 3, length 3 and offset 0 moves the job 4, and its trim lies at
    // 10.
    const double m = options.gripperMargin - (options.marginFromTrim ? reach : 0);
    // The shift goes towards the side where `setBeside` puts the side-lay marks.
    const double c = options.shiftHalf ? reach / 2 : 0;
    attempt(tally, [&] {
        switch (side) {
        case 0: job.AlignToPage(Align::Left | Align::VerticalCentre), job.Move(m, -c); break;
        case 1: job.AlignToPage(Align::Top | Align::HorizontalCentre), job.Move(-c, -m); break;
        case 2: job.AlignToPage(Align::Right | Align::VerticalCentre), job.Move(-m, c); break;
        case 3: job.AlignToPage(Align::Bottom | Align::HorizontalCentre), job.Move(c, m); break;
        default: break;
        }
    });
    const double n = options.sideLay - (options.sideLayFromTrim ? reach : 0);
    HostLayer layer = document.ActiveLayer();
    if (!options.sideLayArtwork.empty() && std::filesystem::is_regular_file(options.sideLayArtwork)) {
        attempt(tally, [&] {
            // Only what the import brought is moved: a failed import leaves the job alone.
            HostShapeRange imported = layer.ImportFile(options.sideLayArtwork.string(), FileFormat::Ovl);
            if (imported.Count() == 0) return;
            // Several imported shapes become one group, so that they turn and move as a unit.
            HostShape artwork = imported.Count() == 1 ? imported.Item(1) : imported.Group();
            setBeside(artwork, job, side, 20, n);
        });
    }
    attempt(tally, [&] {
        HostShape block = layer.CreateRectangle2(0, 0, 10, 20);
        block.Outline().SetNoOutline();
        block.Fill().UniformColor().CMYKAssign(0, 100, 0, 0);
        setBeside(block, job, side, 45, n);
    });
    return true;
}

}  // namespace ovelin
