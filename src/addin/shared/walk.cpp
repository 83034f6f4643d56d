/*
 * Lists shapes down through groups and clips. Full listings share one helper that leaves groups to
 * the host's search and opens the clips itself, while filtered searches and the lookup at a point
 * go to the host's own deep calls. The ink listing reads what an embedded object or mesh holds and
 * turns its spot inks into colours.
 */
#include "addin/shared/walk.h"

#include <unordered_set>

#include "addin/shared/limits.h"

namespace ovelin {
namespace {

std::vector<HostShape> inRounds(HostShapeRange level) {
    std::vector<HostShape> result;
    std::unordered_set<HostId> seen;
    while (level.Count() > 0) {
        HostShapeRange next;
        for (const HostShape& shape : level.Items()) {
            // A shape met again is skipped together with its clip, so none is listed twice and the
            // loop ends even if a clip led back to an earlier shape.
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

double shapesWithin(const HostShapeRange& range) {
    const int most = static_cast<int>(kMostShapesMade);
    double count = 0;
    for (const HostShape& shape : range.Items()) {
        // Tested before each addition, so the sum may end past the limit: with a limit of 100 and
        // shapes of 60 each it stops at 120, and the third shape is not counted.
        if (count > most) break;
        count += shape.CountWithin(most);
    }
    return count;
}

std::vector<HostShape> deepShapes(const HostShapeRange& range) {
    return inRounds(range.Shapes().FindShapes());
}

std::vector<HostShape> deepFind(const HostPage& page, const std::string& name, ShapeType type,
                                const std::string& query) {
    // One query goes in, so front() is the range that answers it.
    return page.DeepFindShapes({query}, name, type).front().Items();
}

std::vector<std::vector<HostShape>> deepFindEach(const HostPage& page,
                                                 const std::vector<std::string>& queries) {
    std::vector<std::vector<HostShape>> result;
    for (const HostShapeRange& found : page.DeepFindShapes(queries)) result.push_back(found.Items());
    return result;
}

HostShape deepShapeAt(const HostPage& page, Point point) { return page.ShapeAtPoint(point.x, point.y, true); }

std::vector<HostColor> inksInside(const HostShape& shape) {
    const ShapeType type = shape.Type();
    if (type != ShapeType::Embedded && type != ShapeType::Mesh) return {};
    HostEmbeddedContents used;
    try {
        used = shape.EmbeddedContents();
    } catch (const HostError&) {
        return {};  // a mesh of our own, or content that does not read: nothing more to name
    }
    std::vector<HostColor> inks;
    // Seeded with the process inks, which then count as already met and are not returned.
    std::unordered_set<std::string> seen{"Cyan", "Magenta", "Yellow", "Black"};
    const HostApplication application;
    const auto note = [&](const HostInkSpace& space) {
        for (size_t i = 0; i < space.inks.size(); ++i)
            if (seen.insert(space.inks[i]).second)
                inks.push_back(application.CreateSpotColor(space.inks[i], space.equivalents.at(i)));
    };
    // Paint comes before images, which fixes the order of the result.
    for (const HostInkSpace& space : used.paint) note(space);
    for (const HostEmbeddedImage& image : used.images) note(image.space);
    return inks;
}

}  // namespace ovelin
