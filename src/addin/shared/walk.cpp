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
    return page.DeepFindShapes({query}, name, type).front().Items();
}

std::vector<std::vector<HostShape>> deepFindEach(const HostPage& page,
                                                 const std::vector<std::string>& queries) {
    std::vector<std::vector<HostShape>> result;
    for (const HostShapeRange& found : page.DeepFindShapes(queries)) result.push_back(found.Items());
    return result;
}

HostShape deepShapeAt(const HostPage& page, Point point) { return page.ShapeAtPoint(point.x, point.y, true); }

}  // namespace ovelin
