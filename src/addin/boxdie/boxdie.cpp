#include "addin/boxdie/boxdie.h"

#include <vector>

#include "addin/shared/command.h"

namespace ovelin {

HostCurve dieCurve(HostDocument document, const DieOutline& outline) {
    HostCurve curve = document.CreateCurve();
    HostSubPath path = curve.CreateSubPath(outline.start.x, outline.start.y);
    for (std::size_t i = 0; i < outline.segments.size(); ++i) {
        const DieSegment& segment = outline.segments[i];
        // The closing segment back to the start is the subpath's closing, when it is straight.
        if (i + 1 == outline.segments.size() && !segment.curve && segment.to == outline.start) break;
        if (segment.curve)
            path.AppendCurveSegment(segment.to.x, segment.to.y, segment.c1.x, segment.c1.y, segment.c2.x,
                                    segment.c2.y);
        else
            path.AppendLineSegment(segment.to.x, segment.to.y);
    }
    path.SetClosed(true);
    return curve;
}

DieResult drawDie(HostDocument document, DieOptions& options) {
    DieResult result;
    document.SetUnit(Unit::Millimetre);
    if ((result.refusal = checkDie(options))) return result;
    result.plan = planDie(options);
    for (int i = 0; i < 10; ++i) options.sizes[i] = result.plan.sizes[i];
    {
        CommandScope command(document, "生成盒模");
        HostLayer layer = document.ActiveLayer();
        std::vector<HostShape> pieces;
        for (const DiePiece& piece : result.plan.pieces) {
            if (piece.outline.segments.empty()) continue;
            HostShape shape = layer.CreateCurve(dieCurve(document, piece.outline));
            if (!piece.name.empty()) shape.SetName(piece.name);
            pieces.push_back(shape);
        }
        document.ClearSelection();
        document.SelectShapes(pieces);
        result.die = document.SelectionShape().Combine();
        result.die.Fill().ApplyNoFill();
        HostOutlineProperties outline;
        outline.width = 0.75;
        outline.color = HostApplication().CreateSpotColor(kDieInk, {0, 100, 0, 0}, 100);
        outline.lineCaps = LineCap::Round;
        outline.lineJoin = LineJoin::Round;
        result.die.Outline().SetProperties(outline);
        result.die.SetOverprintOutline(true);
    }
    result.die.Select();
    return result;
}

}  // namespace ovelin
