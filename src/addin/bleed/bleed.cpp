/*
 * Extends the selected artwork past its bounds with mirrored pieces, and also draws bleed frames
 * and guides. autoBleed checks the options, opens one undo step and hands the selection to a
 * BleedRun, which either works shape by shape in level or builds four bitmap strips in strips.
 * Within level, bleedShape trims a shape, makes its pieces and passes them to merge, which files
 * results in two lists: collected is grouped at the end, leftOut stays outside unless the stacking
 * order pulls it in. merge can lead back into level for the contents of a clip container, so the
 * resolution is saved around that call.
 */
#include "addin/bleed/bleed.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "addin/bleed/plan.h"
#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/names.h"
#include "addin/shared/numbers.h"
#include "platform/prompts.h"
#include "platform/settings.h"

namespace ovelin {
namespace {

constexpr const char* kCommandName = "自动加出血";
constexpr const char* kFailureTitle = "出错啦！";

/// Auxiliary rectangles: a magenta outline, every other outline property as it was, and no fill.
void styleAuxiliary(HostShape shape) {
    HostOutlineProperties properties;
    properties.color = HostApplication().CreateCMYKColor(0, 100, 0, 0);
    shape.Outline().SetProperties(properties);
    shape.Fill().ApplyNoFill();
}

// The clamp bounds what reaches the host: a resolution of 0 becomes 1, and 20000 becomes 10000.
HostBitmapOptions bitmapOptions(ImageMode mode, bool transparentBackground, int resolution) {
    HostBitmapOptions options;
    options.mode = mode;
    options.transparentBackground = transparentBackground;
    options.resolution = std::clamp(resolution, 1, 10000);
    options.antiAliasing = true;
    options.overprintBlackLimit = 95;
    return options;
}

/// The groups among the shapes dissolved, down to their plain members. A group that blends its members as
/// one stays, and is bled as one shape.
std::vector<HostShape> dissolveGroups(const std::vector<HostShape>& shapes) {
    std::vector<HostShape> plain;
    for (HostShape shape : shapes) {
        if (shape.Type() != ShapeType::Group) {
            plain.push_back(shape);
            continue;
        }
        const std::vector<HostShape> members = shape.UngroupToRange().Items();
        // A group the host will not dissolve comes back as its own only member. Without this test
        // the recursion would be handed the same group again and never end.
        if (members.size() == 1 && members.front() == shape) {
            plain.push_back(shape);
            continue;
        }
        for (const HostShape& member : dissolveGroups(members)) plain.push_back(member);
    }
    return plain;
}

// Null and deleted shapes are passed over, so callers may hand in lists holding handles of shapes
// that were consumed on the way. The range can therefore come out empty, which level checks before
// it groups.
HostShapeRange rangeOf(const std::vector<HostShape>& shapes) {
    HostShapeRange range;
    for (const HostShape& shape : shapes)
        if (!shape.IsNull() && shape.Exists()) range.Add(shape);
    return range;
}

// Stacking positions are compared only between shapes that share layer, group and clip container.
bool sameParent(const HostShape& a, const HostShape& b) {
    return a.Layer() == b.Layer() && a.ParentGroup() == b.ParentGroup() &&
           a.ParentPowerClip() == b.ParentPowerClip();
}

/// Grouping brings all members up to the front-most one's place. A result left out of the group that lies
/// in front of a member it overlaps would then fall behind it: such a result is collected too.
void collectShapesInTheWay(std::vector<HostShape>& collected, std::vector<HostShape>& leftOut) {
    // Each round moves at most one shape and then starts over, because a shape just collected can
    // put another one in the way. leftOut shrinks with every change, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto it = leftOut.begin(); it != leftOut.end(); ++it) {
            if (it->IsNull() || !it->Exists()) continue;
            const int z = it->ZOrder();
            const Box box = it->GetBoundingBox();
            bool behindFront = false, coversMember = false;
            for (const HostShape& member : collected) {
                if (member.IsNull() || !member.Exists() || !sameParent(member, *it)) continue;
                const int memberZ = member.ZOrder();
                // A smaller ZOrder is nearer the front. With members at 1 and 5, a left-out shape
                // at 3 that touches the one at 5 is collected; at 6 it has no member behind it and
                // stays out.
                if (memberZ < z) behindFront = true;
                if (memberZ > z && member.GetBoundingBox().touches(box)) coversMember = true;
            }
            if (behindFront && coversMember) {
                collected.push_back(*it);
                // The erase invalidates `it`, so the inner loop must be left right after it.
                leftOut.erase(it);
                changed = true;
                break;
            }
        }
    }
}

// The state of one run: options, clock, shape count, current resolution and last status. The
// progress sink is held by reference, so it must outlive the run, while the options are a copy.
class BleedRun {
public:
    BleedRun(HostDocument document, const BleedOptions& options, const BleedProgressSink& progress)
        : document_(std::move(document)),
          options_(options),
          progress_(progress),
          start_(std::chrono::steady_clock::now()) {}

    /// One level: the shapes of the selection, or the contents of one clip. Returns what it grouped.
    HostShape level(std::vector<HostShape> shapes, bool nested) {
        if (options_.insideGroups) shapes = dissolveGroups(shapes);
        if (shapes.empty()) return {};
        // Each level starts from the resolution in the options; trim_ may replace it with that of
        // a bitmap. bleedContents restores the outer values after a nested level.
        rX_ = rY_ = options_.resolution;
        const HostShapeRange range = rangeOf(shapes);
        // Measured once, before any shape is cut, so that all shapes are compared with the same
        // edges even after trim_ has made some of them smaller.
        const Box trim = range.GetBoundingBox();
        const double b = options_.bleed;
        HostLayer layer = document_.ActiveLayer();
        HostShape frame = layer.CreateRectangle(trim.x - b, trim.y - b, trim.right() + b, trim.top() + b);
        styleAuxiliary(frame);

        std::vector<HostShape> collected, leftOut;
        const int total = static_cast<int>(shapes.size());
        int done = 0;
        for (HostShape shape : shapes) {
            report(done, total);
            bleedShape(shape, trim, frame, nested, collected, leftOut);
            ++shapes_;
            report(++done, total);
        }
        // Originals that still stand but were not filed by merge join the group here. Those that
        // trim_ replaced by a cut copy are deleted by now, and Exists passes over them.
        for (const HostShape& shape : shapes)
            if (shape.Exists() && std::find(collected.begin(), collected.end(), shape) == collected.end())
                collected.push_back(shape);
        // The frame is only a cutting tool shared by all shapes of this level. It goes before the
        // grouping, so that it does not remain in the artwork.
        frame.Delete();
        collectShapesInTheWay(collected, leftOut);
        HostShapeRange group = rangeOf(collected);
        return group.Count() ? group.Group() : HostShape();
    }

    /// The whole-to-bitmap mode: four strips of mirrored copies of the whole selection, as bitmaps.
    HostShape strips(HostShape whole) {
        const Box trim = whole.GetBoundingBox();
        const double b = options_.bleed, f = options_.factor(), shift = options_.inwardShift;
        const int r = static_cast<int>(std::trunc(options_.resolution));
        HostLayer layer = document_.ActiveLayer();
        report(0, 1);
        std::array<HostShape, 4> mirrored;
        std::vector<HostShape> collected;
        for (const BleedSideRule& rule : kBleedSides) {
            HostShape copy;
            // These strips span the corners, so they are built from the mirrored side copies
            // together with the original. This needs kBleedSides to visit the sides stored at 0
            // and 1 first; otherwise the handles read here would still be null.
            if (rule.holdsSidePieces) {
                HostShapeRange sources;
                sources.Add(mirrored[0]);
                sources.Add(mirrored[1]);
                sources.Add(whole);
                copy = sources.Duplicate().Group();
            } else {
                copy = whole.Duplicate();
            }
            mirror(copy, rule, f, f * shift);
            mirrored[static_cast<int>(rule.side)] = copy;
            // The strip overlaps the artwork by the shift and reaches out by the bleed. With a
            // bleed of 3 and a shift of 0.5 it is 3.5 deep, of which 0.5 lies inside the trim.
            const Box box = stripBox(trim, rule, b, shift);
            HostShape strip = layer.CreateRectangle(box.x, box.y, box.right(), box.top());
            strip.Outline().SetNoOutline();
            strip.Fill().ApplyNoFill();
            // The side copies are still needed for the corners of the top and bottom strips, so the
            // strip clips a copy of its own; the clip is cut before it is rasterised.
            HostShape contents = rule.holdsSidePieces ? copy : copy.Duplicate();
            contents.AddToPowerClip(strip, false);
            strip = strip.ConvertToBitmap(bitmapOptions(ImageMode::CMYK, true, r));
            strip.SetName(rule.name);
            collected.push_back(strip);
        }
        // The two side copies were only sources for the corners and for the clipped duplicates, so
        // they are removed before grouping. The other two copies already sit in their strips.
        mirrored[0].Delete();
        mirrored[1].Delete();
        collected.push_back(whole);
        ++shapes_;
        report(1, 1);
        return rangeOf(collected).Group();
    }

    int shapes() const { return shapes_; }

private:
    void report(int done, int total) {
        if (!progress_) return;
        const BleedStatus status = bleedStatus(done, total);
        // An empty text or a missing colour keeps the last one shown. A nested level counts from 0
        // again with its own total, so the counts can fall while the status text stays.
        if (!status.text.empty()) status_ = status.text;
        if (status.colour) colour_ = *status.colour;
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_)
                .count();
        progress_({done, total, static_cast<int>(seconds), status_, colour_});
    }

    // The mean of both axes, cut to a whole number: 300 and 301 give 300.
    int resolution() const { return static_cast<int>(std::trunc((rX_ + rY_) / 2)); }

    // The negative stretch flips the piece about the rule's pivot, which has to be set first. With
    // a factor of 0.1, a shape 100 wide gives a side piece 10 wide. The top left reference point
    // is put back afterwards, and autoBleed restores the user's own at the end.
    void mirror(HostShape piece, const BleedSideRule& rule, double factor, double shift) {
        document_.SetReferencePoint(rule.pivot);
        const Point stretch = pieceStretch(rule, factor);
        piece.Stretch(stretch.x, stretch.y, false);
        const Point move = pieceShift(rule, shift);
        if (move.x != 0 || move.y != 0) piece.Move(move.x, move.y);
        document_.SetReferencePoint(ReferencePoint::TopLeft);
    }

    void bleedShape(HostShape shape, const Box& trim, HostShape& frame, bool nested,
                    std::vector<HostShape>& collected, std::vector<HostShape>& leftOut) {
        const Box bounds = shape.GetBoundingBox();
        // Contact is judged on the bounds before trimming, since trim_ may pull the shape away
        // from the very edge it is to be bled across.
        const EdgeContact contact = edgeContact(trim, bounds, options_.deviation);
        const bool isBitmap = shape.Type() == ShapeType::Bitmap;
        // Marked shapes are bitmaps under trimBitmapsOnly; they take the raster path in trim_ and
        // merge. With the option off every shape at an edge is trimmed, and none is marked.
        const bool marked = options_.trimBitmapsOnly && isBitmap;
        const bool trimmed = options_.trimBitmapsOnly ? isBitmap : true;
        if (trimmed && contact.any()) shape = trim_(shape, contact, marked);

        std::array<HostShape, 4> pieces;
        std::vector<HostShape> made;
        for (const BleedSideRule& rule : kBleedSides) {
            if (!contact.at[static_cast<int>(rule.side)]) continue;
            HostShape piece;
            // A piece of this kind includes the side pieces made so far, so the corner is filled
            // as well. A shape that touches no side has null entries there, and only the shape
            // itself is copied.
            if (rule.holdsSidePieces) {
                HostShapeRange sources;
                for (const HostShape& side : {pieces[0], pieces[1]})
                    if (!side.IsNull()) sources.Add(side);
                sources.Add(shape);
                piece = sources.Duplicate().Group();
            } else {
                piece = shape.Duplicate();
            }
            mirror(piece, rule, options_.factor(), options_.insideGroups ? 0 : options_.inwardShift);
            piece.SetName(rule.name);
            pieces[static_cast<int>(rule.side)] = piece;
            made.push_back(piece);
        }
        // A shape away from every edge needs no bleed but still belongs in the final group.
        if (made.empty()) {
            collected.push_back(shape);
            return;
        }
        HostShape group = rangeOf(made).Group();
        // Both operands are kept: the frame is needed for the next shape, and the uncut group is
        // deleted by hand just below. An empty intersection leaves the shape without bleed.
        HostShape cut = frame.Intersect(group, true, true);
        if (group.Exists()) group.Delete();
        if (cut.IsNull() || !cut.Exists()) {
            collected.push_back(shape);
            return;
        }
        // The pieces take their place beside the shape before merge runs, because merge may weld
        // the shape away and the position would be lost with it.
        cut.OrderNextTo(shape);
        merge(shape, cut, marked, nested, collected, leftOut);
    }

    /// The automatic trim: the shape is cut to a rectangle centred on it, smaller by the trim per side
    /// at the edge. A sliver that the trim would leave nothing of is kept as it is.
    HostShape trim_(HostShape shape, const EdgeContact& contact, bool marked) {
        if (marked) {
            HostBitmap bitmap = shape.Bitmap();
            // For 'O' the bitmap's own resolution replaces the one from the options. It is read
            // before the conversion below, which already uses it through resolution().
            if (options_.mergeLetter == 'O') {
                rX_ = bitmap.ResolutionX();
                rY_ = bitmap.ResolutionY();
            }
            if (shape.Transparency().Type() != TransparencyType::None || bitmap.Cropped())
                shape = shape.ConvertToBitmap(bitmapOptions(bitmap.Mode(), true, resolution()));
        }
        // The counts in the contact shorten the size, but the rectangle is centred. A width of 100
        // with one counted side and a trim of 0.2 keeps 99.8, so 0.1 goes from the left and 0.1
        // from the right.
        const std::optional<Size> kept = trimmedSize(shape.GetSize(), contact, options_.trim);
        if (!kept) return shape;
        const Box box = Box::around(shape.GetBoundingBox().centre(), *kept);
        HostShape rectangle = document_.ActiveLayer().CreateRectangle(box.x, box.y, box.right(), box.top());
        styleAuxiliary(rectangle);
        HostShape inside = rectangle.Intersect(shape, false, true);
        if (inside.IsNull() || !inside.Exists()) {
            if (rectangle.Exists()) rectangle.Delete();
            return shape;
        }
        // The cut copy must be placed while the original is still in the stack, so the delete
        // comes last. The caller continues with the returned handle, as the one it passed in is
        // gone.
        inside.OrderNextTo(shape);
        shape.Delete();
        return inside;
    }

    // Decides by kind how the shape and its cut pieces are joined. The tests run from special to
    // general: marked bitmaps, groups, shapes that cannot be welded, outlines over the limit,
    // plain shapes by fill, and last the clip containers.
    void merge(HostShape shape, HostShape cut, bool marked, bool nested, std::vector<HostShape>& collected,
               std::vector<HostShape>& leftOut) {
        const ShapeType type = shape.Type();
        if (marked) {
            HostBitmap bitmap = shape.Bitmap();
            // The colour mode is read from the original, so the joined bitmap keeps it.
            const ImageMode mode = bitmap.Mode();
            bitmap.Crop();
            rasterisePieces(cut);
            if (options_.mergeLetter == 'X') {
                collected.push_back(shape);
                collected.push_back(cut);
                return;
            }
            HostShapeRange pair;
            pair.Add(shape);
            pair.Add(cut);
            // One bitmap of the two together.
            collected.push_back(pair.Group().ConvertToBitmap(bitmapOptions(mode, true, resolution())));
            return;
        }
        // A group is not welded. Inside a clip its pieces are grouped with it; at the top level
        // they are left out, and collectShapesInTheWay may still bring them in.
        if (type == ShapeType::Group) {
            collected.push_back(shape);
            (nested ? collected : leftOut).push_back(cut);
            return;
        }
        if (!isWeldable(type)) {
            leftOut.push_back(shape);
            leftOut.push_back(cut);
            return;
        }
        const HostOutline outline = shape.Outline();
        // The limit is inclusive: an outline exactly as wide as outlineLimit still counts as thin.
        const bool thin = outline.Type() == OutlineType::None || outline.Width() <= options_.outlineLimit;
        if (!thin) {
            leftOut.push_back(cut);
            return;
        }
        if (shape.PowerClip().IsNull()) {
            const FillType fill = shape.Fill().Type();
            // Solid and fountain fills each have their own switch. With the switch off, or with
            // another kind of fill, the pieces stay separate shapes beside the original.
            if ((options_.weldSolids && isSolidFill(fill)) ||
                (options_.weldFountains && fill == FillType::Fountain)) {
                collected.push_back(cut.Weld(shape, false, false));
            } else {
                collected.push_back(shape);
                collected.push_back(cut);
            }
            return;
        }
        if (!options_.weldClips) {
            collected.push_back(shape);
            collected.push_back(cut);
            return;
        }
        HostShape widened = cut.Weld(shape, false, false);
        if (!options_.insideClips) {
            leftOut.push_back(widened);
            return;
        }
        // The container is widened first, and then its contents are treated as a new level with
        // their own bounds as the trim. A container nested in them can come back through here in
        // turn.
        bleedContents(widened);
        collected.push_back(widened);
    }

    /// The contents of a widened container get bleed against their own bounds, one level deeper.
    void bleedContents(HostShape container) {
        HostPowerClip clip = container.PowerClip();
        if (clip.IsNull()) return;
        // Only the top of the contents: members of groups there are the group's business.
        const std::vector<HostShape> contents = clip.Shapes().All().Items();
        // level overwrites both values, so they are kept for the shapes that follow in the outer
        // level. The level has to run between entering and finishing the clip's edit mode, as it
        // works on the contents in place.
        const double rX = rX_, rY = rY_;
        clip.EnterEditMode();
        level(contents, true);
        clip.FinishEditing();
        rX_ = rX;
        rY_ = rY;
    }

    // The search goes two steps down because the cut is a group of pieces, and a top or bottom
    // piece is itself a group of the shape and its side copies. Each bitmap keeps its own colour
    // mode, without a transparent background.
    void rasterisePieces(HostShape cut) {
        const int r = resolution();
        const auto rasterise = [&](HostShape piece) {
            piece.ConvertToBitmap(bitmapOptions(piece.Bitmap().Mode(), false, r));
        };
        if (cut.Type() == ShapeType::Bitmap) {
            rasterise(cut);
            return;
        }
        for (const HostShape& child : cut.Shapes().All().Items()) {
            const ShapeType type = child.Type();
            if (type == ShapeType::Bitmap) rasterise(child);
            if (type == ShapeType::Group)
                for (const HostShape& grandChild : child.Shapes().All().Items())
                    if (grandChild.Type() == ShapeType::Bitmap) rasterise(grandChild);
        }
    }

    HostDocument document_;
    BleedOptions options_;
    const BleedProgressSink& progress_;
    std::chrono::steady_clock::time_point start_;
    double rX_ = 0, rY_ = 0;
    int shapes_ = 0;
    std::string status_;
    unsigned colour_ = 0x008000;
};

}  // namespace

// The search descends through the members of a group, or through the clip contents of another
// shape. A shape that is an effect itself is not searched further.
bool holdsSpecialEffects(const HostShape& shape) {
    const ShapeType type = shape.Type();
    bool found = isSpecialEffect(type);
    if (type == ShapeType::Group) {
        for (const HostShape& member : shape.Shapes().All().Items())
            found = holdsSpecialEffects(member) || found;
    } else if (!found) {
        if (const HostPowerClip clip = shape.PowerClip(); !clip.IsNull())
            for (const HostShape& inside : clip.Shapes().All().Items())
                found = holdsSpecialEffects(inside) || found;
    }
    return found;
}

BleedResult autoBleed(HostDocument document, const BleedOptions& given, const BleedProgressSink& progress) {
    BleedOptions options = given;
    // All sizes in the options are millimetres, so the unit must be set before the first bounds
    // are read.
    document.SetUnit(Unit::Millimetre);
    const std::vector<HostShape> selection = document.SelectionRange().Items();
    if (selection.empty()) {
        showMessage("请选择对象！", "出错啦", MessageIcon::None);
        return {};
    }
    // The bleed box must fit on a PDF page, and the bitmaps it may paint at the resolution one can be.
    {
        const Box box = document.SelectionRange().GetBoundingBox();
        const double b = std::abs(options.bleed);
        // A bleed of none or less would lay the strips inside the artwork.
        std::string refusal = refuseOutside("四边出血", options.bleed, kThinnestLineMm, kLargestPageMm);
        if (refusal.empty()) refusal = refusePageSize("四边出血", box.width + 2 * b, box.height + 2 * b);
        // The stored resolution is checked only where this run depends on it: for the strips and
        // for the merge letter 'N'.
        if (refusal.empty() && (options.wholeToBitmap || options.mergeLetter == 'N'))
            refusal = refuseResolution("位图精度", options.resolution);
        if (!refusal.empty()) {
            showMessage(refusal, "温馨提示", MessageIcon::None);
            return {};
        }
    }
    bool effects = false;
    if (!options.wholeToBitmap) {
        for (const HostShape& shape : selection) effects = holdsSpecialEffects(shape) || effects;
        if (effects) {
            // Only the local copy of the options changes, so the caller's values and the stored
            // settings stay as they were. With insideGroups off, level keeps the group made below
            // in one piece.
            options.insideGroups = options.insideClips = options.weldClips = false;
            showMessage(
                "因为加出血对象CDR特殊效果，将以不合并形式加血！\r注：单个对象CDR特殊效果，自动加出血无效！",
                "印前Ovelin", MessageIcon::None);
        }
    }
    // mirror moves the document's reference point, so the user's own is noted here and put back
    // both after success and after a failure.
    const ReferencePoint reference = document.ReferencePoint();
    BleedResult result;
    try {
        // The undo step opens first, so that grouping the selection is taken back with the rest.
        CommandScope command(document, kCommandName);
        BleedRun run(document, options, progress);
        if (options.wholeToBitmap || effects) {
            // Both paths treat the selection as one shape: strips needs a single handle to copy,
            // and artwork with effects is bled as a whole.
            HostShape whole = rangeOf(selection).Group();
            result.group = options.wholeToBitmap ? run.strips(whole) : run.level({whole}, false);
        } else {
            result.group = run.level(selection, false);
        }
        result.shapes = run.shapes();
        document.SetReferencePoint(reference);
        // Set last, so a failure in any step above, the reference point included, returns a result
        // with `ran` false.
        result.ran = true;
    } catch (const HostError& error) {
        // The command scope has been closed by now, since leaving the try block destroys it first.
        // A second failure here is swallowed so that the user still sees the first one's message.
        try {
            document.SetReferencePoint(reference);
        } catch (const HostError&) {
        }
        showMessage(error.what(), kFailureTitle, MessageIcon::None);
        return {};
    }
    return result;
}

BleedResult runAutoBleed(HostDocument document, const BleedProgressSink& progress) {
    const BleedOptionsRead read = readBleedOptions(StoredBleed::read());
    if (!read.options) {
        showMessage(read.error, kFailureTitle, MessageIcon::None);
        return {};
    }
    return autoBleed(std::move(document), *read.options, progress);
}

namespace {

/// The width the user types, offered from `key`'s last answer; none when cancelled or left empty.
std::optional<std::string> askBleedWidth(const char* key, const char* fallback) {
    // A missing and a blank setting both lead to the fallback. The text is returned as typed, so
    // callers parse it again for drawing and store it unchanged.
    const std::string stored = trimmed(readSetting(key).value_or(""));
    const double offered = leadingNumber(stored.empty() ? fallback : stored);
    const auto answer = prompter().input("请输入出血大小(mm)：", "设置出血", formatNumber(offered));
    if (!answer || answer->empty()) return std::nullopt;
    // A frame or guide beyond a PDF page's reach is refused before anything is drawn, and so is one
    // inside the object, which would mark no bleed at all.
    if (const std::string refusal = refuseDistance("出血大小", leadingNumber(*answer)); !refusal.empty()) {
        showMessage(refusal, "温馨提示", MessageIcon::Information);
        return std::nullopt;
    }
    return answer;
}

bool refuseEmptySelection(const HostDocument& document) {
    if (document.SelectionRange().Count() > 0) return false;
    showMessage("没有选择物件，请选择物件", "温馨提示", MessageIcon::Information);
    return true;
}

}  // namespace

bool addBleedFrame(HostDocument document, bool perShape) {
    document.SetUnit(Unit::Millimetre);
    HostShapeRange selection = document.SelectionRange();
    if (refuseEmptySelection(document)) return false;
    const auto answer = askBleedWidth("Bl_I", "3");
    if (!answer) return false;
    const double b = leadingNumber(*answer);
    // Opened only after the answer is accepted, so a cancelled or refused prompt leaves no undo
    // step behind.
    UndoScope undo(document, "加出血框");
    HostLayer layer = document.ActiveLayer();
    const auto frameAround = [&](const Box& box, Size size) {
        // Drawn at the origin and then moved to its place. For a shape 50 by 20 at (10, 10) and a
        // width of 3, the frame measures 56 by 26 and ends up at (7, 7).
        HostShape frame = layer.CreateRectangle(0, 0, size.width + 2 * b, size.height + 2 * b);
        HostOutlineProperties properties;
        properties.color = HostApplication().CreateCMYKColor(0, 100, 100, 0);
        frame.Outline().SetProperties(properties);
        frame.Fill().ApplyNoFill();
        frame.Outline().SetWidth(0.1);
        frame.Move(box.x - b, box.y - b);
        return frame;
    };
    if (perShape) {
        HostShapeRange frames;
        for (const HostShape& shape : selection.Items())
            frames.Add(frameAround(shape.GetBoundingBox(), shape.GetSize()));
        frames.CreateSelection();
    } else {
        frameAround(selection.GetBoundingBox(), {selection.Width(), selection.Height()}).Select();
    }
    // Stored after the drawing, so an answer that was refused, or whose drawing failed, does not
    // become the next offer.
    writeSetting("Bl_I", *answer);
    return true;
}

bool addBleedGuides(HostDocument document, bool perShape) {
    HostShapeRange selection = document.SelectionRange();
    if (refuseEmptySelection(document)) return false;
    document.SetUnit(Unit::Millimetre);
    const auto answer = askBleedWidth("BlG_I", "0");
    if (!answer) return false;
    const double b = leadingNumber(*answer);
    UndoScope undo(document, "加辅助线");
    HostLayer layer = document.ActiveLayer();
    std::vector<Box> boxes;
    if (perShape)
        for (const HostShape& shape : selection.Items()) boxes.push_back(shape.GetBoundingBox());
    else
        boxes.push_back(selection.GetBoundingBox());
    // The last argument is the angle: 90 gives an upright guide at x, 0 a level one at y. A box
    // from 10 to 60 with a width of 3 gets guides at 7 and 63. Shapes that share an edge each add
    // their own.
    for (const Box& box : boxes) {
        layer.CreateGuide(box.x - b, 0, 90);
        layer.CreateGuide(box.right() + b, 0, 90);
        layer.CreateGuide(0, box.y - b, 0);
        layer.CreateGuide(0, box.top() + b, 0);
    }
    document.ClearSelection();
    writeSetting("BlG_I", *answer);
    return true;
}

}  // namespace ovelin
