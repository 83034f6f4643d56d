#include "addin/shared/walk.h"

#include <unordered_set>

namespace ovelin {
namespace {

std::vector<HostShape> inRounds(HostShapeRange level) {
    std::vector<HostShape> result;
    std::unordered_set<HostId> seen;
    while (level.Count() > 0) {
        HostShapeRange next;
        for (const HostShape& shape : level.Items()) {
            if (!seen.insert(shape.Id()).second) continue;
            result.push_back(shape);
            if (const HostPowerClip clip = shape.PowerClip(); !clip.IsNull())
                next.AddRange(clip.Shapes().FindShapes());
        }
        level = next;
    }
    return result;
}

}  // namespace

std::vector<HostShape> deepShapes(const HostPage& page) { return inRounds(page.Shapes().FindShapes()); }

std::vector<HostShape> deepShapes(const HostShapeRange& range) {
    return inRounds(range.Shapes().FindShapes());
}

std::vector<HostShape> deepFind(const HostPage& page, const std::string& name, ShapeType type,
                                const std::string& query) {
    static const std::string clipsOnly = "!@com.powerclip.isnull";
    std::vector<HostShape> found = page.FindShapes(name, type, true, query).Items();
    std::unordered_set<HostId> seen, opened;
    for (const HostShape& shape : found) seen.insert(shape.Id());
    std::vector<HostShape> clips = page.FindShapes("", ShapeType::Any, true, clipsOnly).Items();
    for (size_t next = 0; next < clips.size(); ++next) {
        if (!opened.insert(clips[next].Id()).second) continue;
        const HostShapes contents = clips[next].PowerClip().Shapes();
        for (const HostShape& shape : contents.FindShapes(name, type, true, query).Items())
            if (seen.insert(shape.Id()).second) found.push_back(shape);
        for (const HostShape& inner : contents.FindShapes("", ShapeType::Any, true, clipsOnly).Items())
            clips.push_back(inner);
    }
    return found;
}

HostShape deepShapeAt(const HostPage& page, Point point) { return page.ShapeAtPoint(point.x, point.y, true); }

}  // namespace ovelin
