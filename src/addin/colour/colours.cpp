/*
 * Walks the colours of a shape and hands each to a callback as a live host object, so that the
 * same walk serves reading and rewriting. For a text it can first go through the characters,
 * joining neighbours of one colour into runs, and it then visits the shape's own fill and outline.
 * A second walk gathers the shapes themselves: it starts from a range and goes down into clip
 * contents level by level, using shape ids to take each one once. The two are used in turn: first
 * the list of shapes, then the colours of each shape on it.
 */
#include "addin/colour/colours.h"

#include <unordered_set>

namespace ovelin {
namespace {

// Consecutive characters of one colour as one range: the text is restyled a run at a time. A character
// whose fill is a fountain or a pattern ends the run, and its own colours are visited (a fountain's only
// with `fountains`).
void forEachRun(HostText text, bool outlines, bool fountains, const std::function<void(HostColor)>& visit) {
    const HostTextRanges characters = text.Range().Characters();
    const int count = characters.Count();
    // A start of -1 means that no run is open. With characters red, red, blue the run opens at the
    // first, the third closes it at its own start, and the closing call after the loop visits the
    // blue one.
    int start = -1;
    HostColor run;
    // Gives a null colour for a character without a solid outline or, when fills are read, without
    // a uniform fill; the loop takes that as the end of a run.
    const auto colourOf = [outlines](const HostTextRange& range) {
        if (outlines) return range.OutlineType() == OutlineType::Solid ? range.OutlineColor() : HostColor();
        return range.FillType() == FillType::Uniform ? range.FillColor() : HostColor();
    };
    // The colour is fetched from the range of the whole run, not from one character, so what the
    // visitor writes reaches the run in one go. Without an open run it does nothing, so it may be
    // called at each break.
    const auto close = [&](int end) {
        if (start < 0) return;
        const HostTextRange range = text.RangeAt(start, end);
        visit(outlines ? range.OutlineColor() : range.FillColor());
        start = -1;
    };
    for (int index = 1; index <= count; ++index) {
        const HostTextRange character = characters.Item(index);
        const HostColor colour = colourOf(character);
        if (colour.IsNull() || colour.Type() == ColorType::None) {
            close(character.Start());
            if (!outlines) {
                const FillType fill = character.FillType();
                if (fill == FillType::Pattern || (fill == FillType::Fountain && fountains))
                    for (const HostColor& own : character.PaintColors()) visit(own);
            }
            continue;
        }
        if (start >= 0 && colour.IsSame(run)) continue;
        close(character.Start());
        start = character.Start();
        // The copy is detached from the text, so later characters are compared with the value that
        // the run began with.
        run = colour.Clone();
    }
    // The last run has no following character to close it. The test keeps an empty text from
    // asking for item 0 of a list that starts at 1.
    if (count > 0) close(characters.Item(count).End());
}

}  // namespace

// replaceColour asks this before it compares ink ids and reads a tint.
bool isNamedColour(const HostColor& colour) {
    const ColorType type = colour.Type();
    return type == ColorType::Spot || type == ColorType::PantoneHex || type == ColorType::Pantone;
}

void forEachColour(const HostShape& shape, const ColourParts& parts,
                   const std::function<void(HostColor, ColourPart)>& visit) {
    const ShapeType type = shape.Type();
    if (type == ShapeType::Group) return;
    // A text visited by runs still goes on to the fill and outline of the shape below, so a
    // visitor may meet the same colour by both ways.
    if (parts.characters && type == ShapeType::Text) {
        const HostText text = shape.Text();
        if (parts.fills)
            forEachRun(text, false, parts.fountains,
                       [&](HostColor c) { visit(c, ColourPart::CharacterFill); });
        if (parts.outlines)
            forEachRun(text, true, false, [&](HostColor c) { visit(c, ColourPart::CharacterOutline); });
    }
    if (parts.fills) {
        const HostFill fill = shape.Fill();
        switch (fill.Type()) {
        case FillType::Uniform: visit(fill.UniformColor(), ColourPart::Fill); break;
        case FillType::Fountain:
            if (parts.fountains) {
                const HostFountainColors stops = fill.Fountain().Colors();
                for (int index = 1, count = stops.Count(); index <= count; ++index)
                    visit(stops.Item(index).Color(), ColourPart::FountainStop);
            }
            break;
        case FillType::Pattern: {
            const HostPatternFill pattern = fill.Pattern();
            visit(pattern.FirstColor(), ColourPart::Pattern);
            visit(pattern.SecondColor(), ColourPart::Pattern);
            break;
        }
        case FillType::None: break;
        }
    }
    if (parts.outlines && shape.Outline().Type() == OutlineType::Solid)
        visit(shape.Outline().Color(), ColourPart::Outline);
}

std::vector<HostShape> shapesWithClips(const HostShapeRange& range, bool throughGroups) {
    std::vector<HostShape> result;
    std::unordered_set<HostId> seen;
    // Only a shape not met before enters the result and the round. The loop below ends because of
    // this: no shape can enter a second round.
    const auto take = [&](const HostShape& shape, std::vector<HostShape>& round) {
        if (seen.insert(shape.Id()).second) {
            result.push_back(shape);
            round.push_back(shape);
        }
    };
    std::vector<HostShape> round;
    if (throughGroups)
        for (const HostShape& shape : range.Shapes().FindShapes("", ShapeType::Any, true).Items())
            take(shape, round);
    else
        for (const HostShape& shape : range.Items()) take(shape, round);
    // Breadth first: if A clips B and B clips C, the rounds are A, then B, then C, and the empty
    // fourth ends the loop. New finds go to a separate list because the current one is being
    // iterated.
    while (!round.empty()) {
        std::vector<HostShape> next;
        for (const HostShape& shape : round) {
            const HostPowerClip clip = shape.PowerClip();
            if (clip.IsNull()) continue;
            // Contents of a clip are always taken whole, groups within them too.
            for (const HostShape& inner : clip.Shapes().FindShapes("", ShapeType::Any, true).Items())
                take(inner, next);
        }
        round = std::move(next);
    }
    return result;
}

}  // namespace ovelin
