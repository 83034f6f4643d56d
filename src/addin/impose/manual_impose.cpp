/*
 * Builds the reverse side of a selected layout out of a duplicate of it. The whole duplicate is
 * shifted and mirrored as one block, which puts each piece at its mirrored place. Piece by piece,
 * the mirroring of the artwork is then undone and the piece is either turned or exchanged for a
 * copy of its named partner. The range holding the duplicate is kept up to date through these
 * exchanges, because the optional last step groups it and carries it to a new page. Empty
 * selections and refused spacings return before the command opens.
 */
#include <cmath>

#include "addin/impose/auto_plan.h"
#include "addin/impose/naming.h"
#include "addin/marks/marks.h"
#include "addin/shared/attempt.h"
#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/pages.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

// Shifts by the difference of the two box centres, so size and rotation stay as they are. The
// handle comes by value, yet the move acts on the object in the document.
void centreOn(HostShape shape, const HostShape& target) {
    const Box box = shape.GetBoundingBox(), on = target.GetBoundingBox();
    shape.Move(on.centre().x - box.centre().x, on.centre().y - box.centre().y);
}

}  // namespace

std::string imposeManually(HostDocument document, const ManualImposeOptions& options) {
    document.SetUnit(Unit::Millimetre);
    HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0) {
        showMessage("请选取对象！", kImposeRefusalTitle, MessageIcon::None);
        return "请选取对象！";
    }
    // The size of the spacing is checked without its sign, because a negative one is usable: a
    // block 100 wide with spacing -5 moves by 95 and overlaps the front by 5.
    if (std::string refusal = refuseLength("间距", std::abs(options.spacing)); !refusal.empty()) {
        showMessage(refusal, kImposeRefusalTitle, MessageIcon::None);
        return refusal;
    }
    {
        CommandScope command(document, "拼版");
        // A single object has to be a group, which is opened so that its members can be handled
        // one by one. A group with a marking name stands for one face or back, not for a layout.
        if (selection.Count() == 1) {
            HostShape only = selection.Item(1);
            if (only.Type() != ShapeType::Group || isMarkingName(only.Name())) {
                command.rollback();
                showMessage("请选取有效拼版对象！", kImposeRefusalTitle, MessageIcon::None);
                return "请选取有效拼版对象！";
            }
            selection = only.UngroupToRange();
        }
        // Collected before the duplicate is made, so the copies, whose names are compared with
        // these below, are not among the candidates themselves.
        std::vector<HostShape> backs, faces;
        HostPage page = document.ActivePage();
        for (const HostShape& shape : page.Shapes().All().Items()) {
            const std::string name = shape.Name();
            if (isBackName(name))
                backs.push_back(shape);
            else if (isFaceName(name))
                faces.push_back(shape);
        }
        Size pageSize;
        if (options.separateBack) {
            selection.CreateSelection();
            fitPageToSelection(document);
            // Read after the page has been fitted, since the new page is given the same size.
            pageSize = {page.Width(), page.Height()};
        }
        HostShapeRange copy = selection.Duplicate();
        const Box block = copy.GetBoundingBox();
        const Flip axis = options.leftRight ? Flip::Horizontal : Flip::Vertical;
        // The step is the block's own extent plus the spacing: 200 wide with spacing 10 moves 210
        // to the right, or 210 to the left when head is off.
        if (options.leftRight)
            copy.Move(options.head ? block.width + options.spacing : -block.width - options.spacing, 0);
        else
            copy.Move(0, options.head ? block.height + options.spacing : -block.height - options.spacing);
        copy.Flip(axis);

        Tally tally;
        // A fixed list to walk through, because the loop removes shapes from the range and adds
        // others to it.
        const auto pieces = copy.Items();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            attempt(tally, [&] {
                HostShape piece = pieces[i];
                // The block's mirror is taken off each piece again: it stands as its front does, at the
                // mirrored place. Seen through the sheet, a piece turned by a shows turned by -a after a
                // left-right turn and by 180 - a after a top-bottom one.
                piece.Flip(axis);
                // Taken from the original, which the flips have not touched. Items count from 1
                // and the list from 0, and the pairing relies on both having the same order.
                const double angle = selection.Item(static_cast<int>(i) + 1).RotationAngle();
                // A front turned by 30 gives -30 for a left-right turn and 150 for a top-bottom
                // one.
                const double backAngle = options.leftRight ? -angle : 180 - angle;
                const std::string name = piece.Name();
                HostShape partner;
                // The first match is kept; later shapes with the same name are passed over.
                for (const HostShape& back : backs)
                    if (partner.IsNull() && arePartners(back.Name(), name)) partner = back;
                // The test for a back name is needed here: a name without "B" equals itself after
                // the exchange of letters, so a face would otherwise be paired with its own name.
                for (const HostShape& face : faces)
                    if (partner.IsNull() && arePartners(name, face.Name()) && isBackName(name))
                        partner = face;
                if (partner.IsNull()) {
                    // Whole turns are skipped. At 180 in a left-right turn the difference is -360,
                    // so nothing is rotated. The return leaves only this piece's function, and the
                    // loop goes on.
                    if (std::fmod(backAngle - angle, 360) != 0) piece.Rotate(backAngle - angle);
                    return;
                }
                HostShape stand = partner.Duplicate();
                // Brought upright first, so that the partner's own rotation does not add to the
                // angle wanted.
                if (stand.RotationAngle() != 0) stand.Rotate(-stand.RotationAngle());
                if (backAngle != 0) stand.Rotate(backAngle);
                // Centring reads the piece's box, so it comes before the piece is handed to
                // takePlace.
                centreOn(stand, piece);
                copy.RemoveShape(piece);
                takePlace(stand, piece);
                copy.Add(stand);
            });
        }
        if (options.separateBack) {
            HostShape group = copy.Group();
            HostPage back = document.InsertPages(1, false, page.Index(), pageSize.width, pageSize.height);
            group.MoveToLayer(back.ActiveLayer());
            const Box box = group.GetBoundingBox();
            // Replaces the sideways shift made earlier: on a page 210 wide, a group centred at 300
            // moves by -195.
            group.Move(back.Width() / 2 - box.centre().x, back.Height() / 2 - box.centre().y);
        }
    }
    showMessage("完成拼版！", "温馨提示", MessageIcon::None);
    return "完成拼版！";
}

}  // namespace ovelin
