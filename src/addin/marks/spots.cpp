/*
 * Offers every colour read from the selected shapes, or from the whole page when nothing is
 * selected, to one filter that keeps each spot colour name once. Each kind of colour is read in an
 * attempt of its own, so a shape that fails at one can still give the others.
 */
#include "addin/marks/spots.h"

#include <algorithm>

#include "addin/shared/attempt.h"
#include "addin/shared/walk.h"

namespace ovelin {

std::vector<SpotColour> listSpotColours(HostDocument document) {
    HostShapeRange selection = document.SelectionRange();
    const std::vector<HostShape> shapes =
        selection.Count() == 0 ? deepShapes(document.ActivePage()) : selection.Items();
    std::vector<SpotColour> found;
    Tally tally;
    const auto take = [&](const HostColor& colour) {
        if (colour.IsNull() || !colour.IsSpot()) return;
        const std::string name = colour.Name();
        // One row per name, so that a name never brings another row's colour.
        if (std::none_of(found.begin(), found.end(),
                         [&](const SpotColour& spot) { return spot.first == name; }))
            found.emplace_back(name, colour.ToString());
    };
    for (const HostShape& shape : shapes) {
        attempt(tally, [&] { take(shape.Fill().UniformColor()); });
        attempt(tally, [&] { take(shape.Outline().Color()); });
        attempt(tally, [&] {
            if (shape.Type() == ShapeType::Bitmap && shape.Bitmap().Mode() == ImageMode::BlackAndWhite)
                take(shape.Fill().UniformColor());
        });
        // The return ends only this attempt, for fills that have no stops. The host numbers stops
        // from 1, so the loop includes Count().
        attempt(tally, [&] {
            if (shape.Fill().Type() != FillType::Fountain) return;
            const HostFountainColors stops = shape.Fill().Fountain().Colors();
            for (int i = 1; i <= stops.Count(); ++i) take(stops.Item(i).Color());
        });
    }
    return found;
}

}  // namespace ovelin
