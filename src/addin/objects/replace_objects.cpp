/*
 * Swaps selected objects for copies of what the person picks on the active page. replaceObjects
 * notes the selection, waits for a click or an area, and calls replaceOneObject with a fresh
 * duplicate for each target. The command scope opens only after a usable pick, so an abandoned one
 * leaves no undo step. Picked originals are deleted at the end, if at all, because the copies are
 * made from them.
 */
#include "addin/objects/replace_objects.h"

#include <algorithm>
#include <vector>

#include "addin/shared/command.h"

namespace ovelin {

void replaceOneObject(HostShape old, HostShape replacement, const ReplaceOptions& options) {
    // Without this the object would be deleted as its own replacement.
    if (old == replacement) return;
    // The copy is set upright before it is sized and turned afterwards: with a copy at 10° and the
    // old object at 30°, it turns by -10°, is sized, then turns by 30°.
    if (options.forceAngle) replacement.Rotate(-replacement.RotationAngle());
    const double angle = old.RotationAngle();
    double width = 0;
    double height = 0;
    if (angle != 0) {
        // Width and height depend on the rotation: a 40 by 20 object turned by 90° would measure
        // 20 by 40. It is turned back after measuring, so that the copy is aligned to it as it
        // stood.
        old.Rotate(-angle);
        width = old.Width();
        height = old.Height();
        old.Rotate(angle);
    } else {
        width = old.Width();
        height = old.Height();
    }
    if (options.size == ReplaceSize::Force && width > 0 && height > 0) replacement.SetSize(width, height);
    if (options.size == ReplaceSize::Fit) {
        const double w = replacement.Width();
        const double h = replacement.Height();
        if (w > 0 && h > 0 && width > 0 && height > 0) {
            // The smaller ratio keeps the proportions within the old size: a 10 by 10 copy for a
            // 40 by 20 object gets min(4, 2) = 2 and becomes 20 by 20.
            const double scale = std::min(width / w, height / h);
            replacement.SetSize(scale * w, scale * h);
        }
    }
    if (options.forceAngle) replacement.Rotate(angle);
    replacement.AlignToShape(Align::Centre, old);
    replacement.OrderNextTo(old);
    // Last, because alignment and stacking order both refer to the old object.
    old.Delete();
}

ReplaceResult replaceObjects(HostDocument document, const ReplaceOptions& options) {
    ReplaceResult result;
    if (document.IsNull()) return result;
    // Taken before the pick, since the area branch replaces the selection with the picked objects.
    const std::vector<HostShape> targets = document.SelectionRange().Items();
    if (targets.empty()) {
        result.tool.message = "请先选择物件！";
        result.tool.icon = MessageIcon::None;
        return result;
    }
    HostPage page = document.ActivePage();
    if (options.many) {
        const std::optional<HostPick> area = document.WaitUserArea("框选替换对象");
        if (!area) return result;
        const std::vector<HostShape> sources =
            page.ShapesInRectangle(area->x, area->y, area->width, area->height).Items();
        if (sources.empty()) {
            result.missed = true;
            return result;
        }
        HostShapeRange picked;
        for (const HostShape& shape : sources) picked.Add(shape);
        picked.CreateSelection();
        if (sources.size() != targets.size()) {
            result.tool.message = "替换对象跟被替换对象的数量不一样！\r请选择相同的数量！";
            result.tool.icon = MessageIcon::Information;
            return result;
        }
        CommandScope command(document, "替换对象");
        result.tool.ran = true;
        // Pairs go by position in the two lists, whose lengths were found equal above.
        for (std::size_t i = 0; i < targets.size(); ++i)
            attempt(result.tool.tally,
                    [&] { replaceOneObject(targets[i], sources[i].Duplicate(0, 0), options); });
        if (!options.keep)
            for (HostShape shape : sources) attempt(result.tool.tally, [&] { shape.Delete(); });
    } else {
        const std::optional<HostPick> point = document.WaitUserClick("点选替换对象");
        if (!point) return result;
        HostShape source = page.ShapeAtPoint(point->x, point->y);
        if (source.IsNull()) {
            result.missed = true;
            return result;
        }
        CommandScope command(document, "替换对象");
        result.tool.ran = true;
        for (const HostShape& target : targets) {
            // The picked object may itself be selected; it is passed over because the later copies
            // still come from it.
            if (target == source) continue;
            attempt(result.tool.tally, [&] { replaceOneObject(target, source.Duplicate(0, 0), options); });
        }
        if (!options.keep) attempt(result.tool.tally, [&] { source.Delete(); });
    }
    if (!result.tool.tally.allDone()) {
        result.tool.message =
            std::to_string(result.tool.tally.skipped) + " 个物件未能替换：" + result.tool.tally.firstError;
        result.tool.icon = MessageIcon::Warning;
    }
    return result;
}

}  // namespace ovelin
