/*
 * Gives the chosen join, caps and flags to each solid outline that has a width, on the active page
 * or on all pages, within one undo step. The properties are put together once beforehand, and the
 * tally of the single attempts goes into the closing message.
 */
#include "addin/objects/corners.h"

#include "addin/shared/command.h"
#include "addin/shared/walk.h"

namespace ovelin {

PageToolResult removeSharpCorners(HostDocument document, const CornerOptions& options) {
    PageToolResult result;
    if (document.IsNull()) {
        result.message = "没有打开的文件";
        result.icon = MessageIcon::None;
        return result;
    }
    HostPage active = document.ActivePage();
    HostShapeRange selection = document.SelectionRange();
    HostOutlineProperties properties;
    if (options.join == CornerJoin::Mitre45) {
        properties.miterLimit = 45;
        properties.lineCaps = LineCap::Butt;
        properties.lineJoin = LineJoin::Miter;
    } else if (options.join == CornerJoin::Round) {
        properties.lineCaps = LineCap::Round;
        properties.lineJoin = LineJoin::Round;
    }
    if (options.behindFill) properties.behindFill = true;
    if (options.scaleWithShape) properties.scaleWithShape = true;
    {
        UndoScope undo(document, "去除尖角");
        result.ran = true;
        std::vector<HostPage> pages =
            options.allPages ? document.Pages().Items() : std::vector<HostPage>{active};
        for (auto page = pages.rbegin(); page != pages.rend(); ++page) {
            // A selection narrows only the active page. With all pages chosen and shapes selected
            // on the second of three, pages 1 and 3 are done whole and page 2 only in its
            // selection.
            const bool selected = *page == active && selection.Count() > 0;
            for (HostShape shape : selected ? deepShapes(selection) : deepShapes(*page)) {
                // A group's outline would reach all its members, outlined or not: they come one by one.
                if (shape.Type() == ShapeType::Group) continue;
                attempt(result.tally, [&] {
                    HostOutline outline = shape.Outline();
                    // Shapes without a visible solid line are left as they are, so none gains an
                    // outline here.
                    if (outline.Type() != OutlineType::Solid || !(outline.Width() > 0)) return;
                    outline.SetProperties(properties);
                });
            }
        }
    }
    endWithTally(result, "完成去除尖角！", "个对象未能修改：");
    return result;
}

}  // namespace ovelin
