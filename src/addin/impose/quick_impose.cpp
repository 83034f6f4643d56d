/*
 * Turns the typed boxes into a grid, either by moving the selected objects or by copying a single
 * one. Both entry points check selection, counts and gaps first, and a refusal is shown and
 * returned before any command opens or any object moves. The places are then planned in full and
 * carried out within one command. The marks callback runs inside that same command, after the
 * finished grid has been selected.
 */
#include "addin/impose/quick_impose.h"

#include <algorithm>
#include <cmath>

#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"
#include "platform/prompts.h"

namespace ovelin {
namespace {

// Callers tell a refusal by its text, so the message must not be empty; the range of objects stays
// empty.
QuickResult refused(const std::string& message, MessageIcon icon = MessageIcon::None) {
    showMessage(message, "温馨提示", icon);
    return {message, {}};
}

/// A grid of more objects than one command makes, named by the caption of the box that asks for too
/// many (左右 across, 上下 down).
std::string refuseGrid(double columns, double rows) {
    // Counts below 1 weigh as 1, so 0 across and 5 down is judged as 5 objects. Each side is
    // checked before the product, and 300 by 200 is reported under the wider side, 左右.
    const double across = std::max(std::abs(columns), 1.0), down = std::max(std::abs(rows), 1.0);
    if (std::string refusal = refuseShapes("左右", across); !refusal.empty()) return refusal;
    if (std::string refusal = refuseShapes("上下", down); !refusal.empty()) return refusal;
    return refuseShapes(across >= down ? "左右" : "上下", across * down);
}

/// A gap wider than a PDF page would put the copies where no page can show them.
std::string refuseGaps(double gapX, double gapY) {
    if (std::string refusal = refuseLength("间距", std::abs(gapX)); !refusal.empty()) return refusal;
    return refuseLength("间距", std::abs(gapY));
}

// Lines up the upper-left corner of the bounding box, the same corner the planner returns.
void moveCorner(HostShape shape, Point corner) {
    const Box box = shape.GetBoundingBox();
    shape.Move(corner.x - box.x, corner.y - box.top());
}

}  // namespace

QuickResult imposeMixed(HostDocument document, const QuickGridBoxes& boxes,
                        const std::function<void()>& mark) {
    // The boxes say millimetres, so the document works in them.
    document.SetUnit(Unit::Millimetre);
    HostShapeRange selection = document.SelectionRange();
    if (selection.Count() < 2) return refused("请选择2个以上物件！");
    // An empty box is passed on as "x", which is no number; a count without a value is refused
    // further down.
    const auto columnsText = strictNumber(boxes.columns.empty() ? "x" : boxes.columns);
    const auto rowsText = strictNumber(boxes.rows.empty() ? "x" : boxes.rows);
    // Stands before the casts to int and the product of columns and rows, which need bounded
    // values.
    if (const std::string refusal = refuseGrid(leadingNumber(boxes.columns), leadingNumber(boxes.rows));
        !refusal.empty())
        return refused(refusal);
    const int columns = static_cast<int>(std::trunc(leadingNumber(boxes.columns)));
    const int rows = static_cast<int>(std::trunc(leadingNumber(boxes.rows)));
    if (!columnsText || !rowsText || (columns == 0 && rows == 0)) return refused("请设置好拼版数！");
    // 6 by 0 is a line of 6, 0 by 4 a column of 4, and 3 by 2 gives 6. A negative count gives 0,
    // which cannot match a selection of two or more.
    const int cells = columns > 0 && rows == 0   ? columns
                      : columns == 0 && rows > 0 ? rows
                      : columns > 0 && rows > 0  ? columns * rows
                                                 : 0;
    if (cells != selection.Count()) return refused("请设定的拼版数跟选择物件个数一致！");
    const double gapX = leadingNumber(boxes.gapX), gapY = leadingNumber(boxes.gapY);
    if (const std::string refusal = refuseGaps(gapX, gapY); !refusal.empty()) return refused(refusal);

    QuickResult result{"", selection};
    {
        CommandScope command(document, "混合拼版");
        // All boxes are measured before the first move, and box, corner and shape belong together
        // by index.
        std::vector<Box> objects;
        for (const HostShape& shape : selection.Items()) objects.push_back(shape.GetBoundingBox());
        const auto corners = mixedGridCorners(objects, columns, rows, gapX, gapY);
        const auto shapes = selection.Items();
        for (std::size_t i = 0; i < shapes.size(); ++i) moveCorner(shapes[i], corners[i]);
        if (mark) {
            selection.CreateSelection();
            mark();
        }
    }
    return result;
}

QuickResult imposeRepeated(HostDocument document, const QuickGridBoxes& boxes,
                           const std::function<void()>& mark) {
    HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0) return refused("没有选择物件，请选择物件", MessageIcon::Information);
    if (selection.Count() > 1)
        return refused("只能选择单个物件进行拼版，请重新选择物件！", MessageIcon::Information);
    const auto columnsText = strictNumber(boxes.columns.empty() ? "x" : boxes.columns);
    const auto rowsText = strictNumber(boxes.rows.empty() ? "x" : boxes.rows);
    // Fractions are cut off for this test, so 0.4 counts as 0. One side may be 0, since the
    // planner takes it as 1.
    if (!columnsText || !rowsText || (std::trunc(*columnsText) == 0 && std::trunc(*rowsText) == 0))
        return refused("请设置好拼版数", MessageIcon::Information);
    if (const std::string refusal = refuseGrid(*columnsText, *rowsText); !refusal.empty())
        return refused(refusal, MessageIcon::Information);
    if (const std::string refusal = refuseGaps(leadingNumber(boxes.gapX), leadingNumber(boxes.gapY));
        !refusal.empty())
        return refused(refusal, MessageIcon::Information);
    // Gaps are rounded to whole millimetres here, with halves going to the even number: 2.5
    // becomes 2 and 3.5 becomes 4. The mixed grid keeps fractions.
    const double gapX = static_cast<double>(roundHalfEven(leadingNumber(boxes.gapX)));
    const double gapY = static_cast<double>(roundHalfEven(leadingNumber(boxes.gapY)));
    // Set before the object is measured, because its size is added to gaps in millimetres. A call
    // refused earlier leaves the document's unit alone.
    document.SetUnit(Unit::Millimetre);
    const int columns = static_cast<int>(std::floor(*columnsText));
    const int rows = static_cast<int>(roundHalfEven(*rowsText));
    HostShape object = selection.Item(1);
    const std::vector<Point> offsets =
        repeatOffsets(object.GetBoundingBox().size(), columns, rows, gapX, gapY);
    // Each copy makes the object and all it holds.
    const double made = double(offsets.size()) * object.CountWithin(static_cast<int>(kMostShapesMade));
    // A grid of 3 by 4 needs 11 copies; if the object counts as 5 shapes, 55 are judged. The test
    // comes before the command, so nothing has been copied when it refuses.
    if (const std::string refusal =
            refuseShapes(std::abs(*columnsText) >= std::abs(*rowsText) ? "左右" : "上下", made);
        !refusal.empty())
        return refused(refusal, MessageIcon::Information);

    QuickResult result{"", {}};
    {
        CommandScope command(document, "自动拼版");
        // The planner leaves out the object's own place, so the original is added to its copies to
        // complete the grid.
        result.objects.Add(object);
        result.objects.AddRange(object.DuplicateAt(offsets));
        // A grid of 1 by 1 makes no copies and gets no marks.
        if (mark && (columns > 1 || rows > 1)) {
            result.objects.CreateSelection();
            mark();
        }
    }
    return result;
}

}  // namespace ovelin
