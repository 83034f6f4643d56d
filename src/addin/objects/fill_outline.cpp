/*
 * Applies one fill or outline tool to each object of the selection and tallies the objects that
 * fail. runFillOutlineTool checks the document, the selection and the typed width before it
 * changes a shape, then branches: overprint and the near-black fills are done in place, while the
 * colour exchanges and the white rim go through visit. Each branch opens its own undo or command
 * scope. The tally shared by the shapes supplies the closing message, which stays empty when
 * nothing failed.
 */
#include "addin/objects/fill_outline.h"

#include <optional>

#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/numbers.h"

namespace ovelin {
namespace {

constexpr double kDefaultWidth = 0.1;

/// The width a tool sets: the typed one with "更改轮廓", else the default; none for a text that is not
/// a usable width, which leaves the width alone.
std::optional<double> chosenWidth(const FillOutlineOptions& options) {
    // Without the option the typed text is not even read, so a bad text cannot stop the default
    // width.
    if (!options.changeOutline) return kDefaultWidth;
    const std::optional<double> width = strictNumber(options.width);
    // Written as a negated >= so that a NaN is turned away too. Both limits themselves are
    // accepted.
    if (!width || !(*width >= kThinnestLineMm) || *width > kLargestPageMm) return std::nullopt;
    return width;
}

// Assigning to the colour of a fill or outline changes the shape, as Swap does below, so such a
// colour is a handle on the shape. This makes a separate colour that keeps its value when the
// shape changes; the starting CMYK values are overwritten at once.
HostColor copyOf(HostApplication& application, const HostColor& colour) {
    HostColor copy = application.CreateCMYKColor(0, 0, 0, 0);
    copy.CopyAssign(colour);
    return copy;
}

// Only the tools that go through visit get their name here, so the default stands for WhiteRim.
const char* undoName(FillOutlineTool tool) {
    switch (tool) {
    case FillOutlineTool::FillColourToOutline: return "边框上填充色";
    case FillOutlineTool::OutlineColourToFill: return "填充上边框色";
    case FillOutlineTool::Swap: return "掉换填充框色";
    default: return "蓝托底白包肥";
    }
}

// Changes one shape, or leaves it untouched when its fill and outline do not suit the tool. The
// three flags are read once at the start and describe the shape before any change; an outline that
// is neither solid nor absent sets neither `outlined` nor `bare`.
void visit(HostApplication& application, HostShape shape, FillOutlineTool tool,
           const FillOutlineOptions& options) {
    HostFill fill = shape.Fill();
    HostOutline outline = shape.Outline();
    const bool filled = fill.Type() == FillType::Uniform;
    const bool outlined = outline.Type() == OutlineType::Solid;
    const bool bare = outline.Type() == OutlineType::None;
    switch (tool) {
    case FillOutlineTool::FillColourToOutline: {
        if (!filled) return;
        const HostColor colour = copyOf(application, fill.UniformColor());
        const std::optional<double> width = chosenWidth(options);
        // An existing outline keeps its width unless the option is on: one of 0.5 mm stays 0.5,
        // while a bare object gets the default 0.1. The width is set before the colour is
        // assigned.
        if (width && (bare || options.changeOutline)) outline.SetWidth(*width);
        if (options.changeOutline && options.overprintOutline) shape.SetOverprintOutline(true);
        shape.Outline().Color().CopyAssign(colour);
        return;
    }
    case FillOutlineTool::OutlineColourToFill:
        if (!outlined) return;
        fill.ApplyUniformFill(copyOf(application, outline.Color()));
        return;
    case FillOutlineTool::Swap:
        if (outlined && filled) {
            const HostColor a = copyOf(application, outline.Color());
            // The fill is overwritten first, so its old colour has to be held in b by then;
            // otherwise the outline would be given its own colour back.
            const HostColor b = copyOf(application, fill.UniformColor());
            fill.UniformColor().CopyAssign(a);
            outline.Color().CopyAssign(b);
        } else if (bare && filled) {
            // With one side empty, the colour moves over and the side it came from is cleared. It
            // is copied first because ApplyNoFill removes the fill it is read from.
            const HostColor colour = copyOf(application, fill.UniformColor());
            fill.ApplyNoFill();
            if (const std::optional<double> width = chosenWidth(options)) outline.SetWidth(*width);
            // The type is asked again, since `bare` still tells of the state before SetWidth.
            if (shape.Outline().Type() != OutlineType::None) shape.Outline().Color().CopyAssign(colour);
        } else if (outlined && fill.Type() == FillType::None) {
            const HostColor colour = copyOf(application, outline.Color());
            outline.SetNoOutline();
            fill.ApplyUniformFill(colour);
        }
        return;
    default: {
        if (!filled || !fill.UniformColor().IsWhite()) return;
        const std::optional<double> rim = chosenWidth(options);
        double width = 0;
        if (bare) {
            if (shape.Type() == ShapeType::Group) shape.Duplicate(0, 0);
        } else if (outline.Color().IsWhite()) {
            // The duplicate keeps the white outline while the original takes the wider dark one.
            // With a white outline of 0.2 mm and a rim of 0.1 the original gets 0.3, so the dark
            // line reaches beyond the white.
            width = outline.Width();
            shape.Duplicate(0, 0);
        } else {
            return;
        }
        if (!rim) return;
        HostOutlineProperties properties;
        properties.width = *rim + width;
        properties.color = application.CreateCMYKColor(1, 1, 1, 100);
        // Behind the fill, the inner half of the line does not eat into the white object.
        properties.behindFill = true;
        properties.scaleWithShape = true;
        properties.lineCaps = LineCap::Round;
        properties.lineJoin = LineJoin::Round;
        shape.Outline().SetProperties(properties);
    }
    }
}

}  // namespace

// A null document gives back an empty result with ran false. An empty selection or a refused width
// also leaves ran false but carries a message.
PageToolResult runFillOutlineTool(HostDocument document, FillOutlineTool tool,
                                  const FillOutlineOptions& options) {
    PageToolResult result;
    if (document.IsNull()) return result;
    // The widths set below are in millimetres, so the unit has to be fixed before them.
    document.SetUnit(Unit::Millimetre);
    HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0) {
        result.message = "请先选择物件！";
        result.icon = MessageIcon::None;
        return result;
    }
    // The typed width, for the tools that set one: refused before anything changes rather than left
    // out shape by shape. Those that convert the whole text need a number; the near blacks read its
    // leading number. None or nothing would leave the thinnest line a platesetter makes.
    if (options.changeOutline && tool != FillOutlineTool::OutlineColourToFill &&
        tool != FillOutlineTool::OverprintFill && tool != FillOutlineTool::OverprintOutline) {
        const bool leading =
            tool == FillOutlineTool::UnderlayBlackFill || tool == FillOutlineTool::NearBlackFill;
        // leadingNumber always yields a value here, so the near blacks are judged by
        // refuseLineWidth alone; the other tools can also be refused for having no number.
        const std::optional<double> width =
            leading ? std::optional(leadingNumber(options.width)) : strictNumber(options.width);
        result.message = width ? refuseLineWidth("更改轮廓", *width) : refuseNoNumber("更改轮廓");
        if (!result.message.empty()) {
            result.icon = MessageIcon::None;
            return result;
        }
    }
    HostApplication application;
    result.ran = true;
    switch (tool) {
    case FillOutlineTool::OverprintFill:
    case FillOutlineTool::OverprintOutline: {
        UndoScope undo(document, tool == FillOutlineTool::OverprintFill ? "叠印填充" : "叠印轮廓");
        for (HostShape shape : selection.Items())
            attempt(result.tally, [&] {
                if (tool == FillOutlineTool::OverprintFill)
                    shape.SetOverprintFill(true);
                else
                    shape.SetOverprintOutline(true);
            });
        break;
    }
    case FillOutlineTool::UnderlayBlackFill:
    case FillOutlineTool::NearBlackFill: {
        UndoScope undo(document, "填充黑色");
        const double cyan = tool == FillOutlineTool::UnderlayBlackFill ? 30 : 1;
        for (HostShape shape : selection.Items())
            attempt(result.tally, [&] {
                HostFill fill = shape.Fill();
                // A uniform fill has its colour rewritten; an object with another fill or none is
                // given a new uniform one, so unfilled objects turn near black as well.
                if (fill.Type() == FillType::Uniform)
                    fill.UniformColor().CMYKAssign(cyan, 1, 1, 100);
                else
                    fill.ApplyUniformFill(application.CreateCMYKColor(cyan, 1, 1, 100));
                // Without the option the outline stays as it is, overprint included.
                if (!options.changeOutline) return;
                shape.Outline().SetWidth(leadingNumber(options.width));
                if (options.overprintOutline) shape.SetOverprintOutline(true);
            });
        break;
    }
    default: {
        {
            // The inner braces close the command scope before the selection is made again below.
            CommandScope command(document, undoName(tool));
            for (HostShape shape : selection.Items())
                attempt(result.tally, [&] { visit(application, shape, tool, options); });
        }
        if (tool != FillOutlineTool::WhiteRim) selection.CreateSelection();
    }
    }
    if (!result.tally.allDone()) {
        result.message =
            "有" + formatNumber(result.tally.skipped) + "个对象未能修改：" + result.tally.firstError;
        result.icon = MessageIcon::Warning;
    }
    return result;
}

}  // namespace ovelin
