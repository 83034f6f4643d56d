/*
 * Repairs the findings of one category and answers where shapes lie in the painting order.
 * categoryKey turns a node text into the key that repairFindings receives; for an unmarked row of
 * that category it finds the shape through locate and hands it to a Repairer, which picks the
 * change by the key. A finding brings only a locator, so the shape is looked up anew for each use,
 * and a step that is not found leaves the row unrepaired. Separately, paintsUnder compares the
 * keys that paintPlace builds, and shapesUnder filters the shapes of a page with it.
 */
#include "addin/preflight/repair.h"

#include "addin/preflight/psd.h"

#include <algorithm>
#include <chrono>

#include "addin/shared/attempt.h"
#include "addin/shared/command.h"
#include "addin/shared/limits.h"
#include "addin/shared/names.h"
#include "addin/shared/numbers.h"

namespace ovelin {
namespace {

/// The shape of that type and id among `shapes`, within groups too.
HostShape findIn(const std::vector<HostShape>& shapes, const LocatorStep& step) {
    // Depth first, and the first match wins; a group is tested itself before its members. Clip
    // contents are not entered here, because locate goes into them one step at a time.
    for (const HostShape& shape : shapes) {
        if (shape.Id() == step.id && shape.Type() == step.type) return shape;
        if (shape.Type() == ShapeType::Group)
            if (HostShape inside = findIn(shape.Shapes().All().Items(), step); !inside.IsNull())
                return inside;
    }
    return {};
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size test comes first because the unsigned subtraction would wrap around for a text
    // shorter than `end`.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The clamp keeps the cast to int in range. A resolution of 0 can come out, which rasterise,
// rasteriseWithoutFill and bitmap test for, and which convertThroughPsd answers with a HostError.
HostBitmapOptions repairBitmap(const PreflightOptions& options, ImageMode mode) {
    HostBitmapOptions bitmap;
    bitmap.mode = mode;
    bitmap.transparentBackground = options.repairs(13);
    bitmap.antiAliasing = options.repairs(12);
    // Too high a resolution is refused before the repair (bitmapRefusal), never quietly lowered.
    bitmap.resolution =
        static_cast<int>(std::clamp<long long>(roundHalfEven(options.lenient(11)), 0, 1 << 30));
    return bitmap;
}

/// Whether the repair of the category paints shapes anew as bitmaps at the chosen resolution.
bool paintsBitmaps(const std::string& k) {
    // The suffix test takes in each key that ends in "位图", such as "RGB位图"; the others must match
    // exactly.
    return endsWith(k, "位图") || k == "网状效果" || k == "透明效果" || k == "精确剪裁" || k == "●射线(" ||
           k == "◎" || k == "填充渐变" || k == "超大节点";
}

/// Empty when `shape` fits in a bitmap at the chosen resolution; else the refusal, which names the box.
std::string bitmapRefusal(const PreflightOptions& options, const HostShape& shape) {
    // The resolution goes in without the clamp of repairBitmap, so a huge entry is judged at its
    // full value.
    const Box box = shape.GetBoundingBox();
    return refuseBitmap("分辨率", box.width, box.height, double(roundHalfEven(options.lenient(11))));
}

// Repairs shapes for one category key, fixed for the whole run. It holds the options by reference,
// so they must outlive it.
class Repairer {
public:
    Repairer(const PreflightOptions& options, const std::string& key) : o_(options), key_(key) {
        // When the combo names no mode, mode_ stays CMYK. bitmap() does not use this fallback: it
        // falls back to the picture's own mode.
        if (const auto mode = targetMode(options.bitmapMode)) mode_ = *mode;
    }

    /// Whether the repair of the shape ran.
    bool repair(HostShape shape) {
        // Returning false means that the row counts as not repaired. In the branches written as
        // "call, true" the host call runs first, so a call that throws never reports success.
        if (endsWith(key_, "位图")) return bitmap(shape);
        const std::string& k = key_;
        if (k == "网状效果" || k == "透明效果" || k == "精确剪裁" || k == "●射线(" || k == "◎")
            return rasterise(shape);
        if (k == "问题黑白图") return shape.Delete(), true;
        if (k == "问题透明") return shape.Transparency().Remove(), true;
        if (k == "▲未锁定") {
            // Only a pattern transparency has the setting changed below; a shape with another type
            // is left as it is.
            if (shape.Transparency().Type() != TransparencyType::Pattern) return false;
            shape.Transparency().Pattern().SetTransformWithShape(true);
            return true;
        }
        if (k == "细线边框") {
            const double width = o_.lenient(12);
            // The negated comparison turns away NaN as well as widths below the thinnest line.
            if (!(width >= kThinnestLineMm)) return false;
            shape.Outline().SetWidth(width);
            return true;
        }
        if (k == "曲线轮廓") return shape.Outline().ConvertToObject(), true;
        if (k == "文档专色") return convertColours(shape, [](const HostColor& c) { return c.IsSpot(); });
        if (k == "RGB矢量图")
            return convertColours(shape, [](const HostColor& c) { return c.Type() == ColorType::RGB; });
        // A clip container is not painted as a bitmap for this category; its row counts as not
        // repaired.
        if (k == "填充渐变") return shape.PowerClip().IsNull() && rasteriseWithoutFill(shape);
        if (k == "4色黑") return richBlack(shape);
        if (k == "锁定对象") {
            shape.SetLocked(false);
            // The effect reaches beyond the finding's shape: the unlocking is also called on the
            // master page of its document.
            shape.Document().MasterPage().UnlockAllShapes();
            return true;
        }
        if (k == "未锁剪裁") {
            if (shape.PowerClip().IsNull()) return false;
            HostPowerClip(shape.PowerClip()).SetLockContents(true);
            return true;
        }
        if (k == "符号物体") return shape.Symbol().RevertToObjects(), true;
        if (k == "3D效果" || k == "轮廓图效果" || k == "调和效果" || k == "阴影效果")
            return shape.Separate(), true;
        if (k == "表格效果") {
            // Choice 1 paints the table with fixed settings that override the ones repairBitmap
            // took from the options: opaque, 800, no anti-aliasing. Any other choice breaks the
            // table apart.
            if (o_.repair[22] == 1) {
                HostBitmapOptions table = repairBitmap(o_, ImageMode::CMYK);
                table.transparentBackground = false;
                table.resolution = 800;
                table.antiAliasing = false;
                shape.ConvertToBitmap(table);
            } else {
                shape.BreakApartTable();
            }
            return true;
        }
        if (k == "超大节点") {
            // The node count is tested again at repair time. With a limit of 600, a curve of 599
            // nodes is left alone and one of 600 is painted.
            if (shape.Type() != ShapeType::Curve || shape.Curve().Nodes().Count() < o_.lenient(0))
                return false;
            return rasteriseWithoutFill(shape);
        }
        if (k == "OLE物体") return rasteriseWithoutFill(shape);
        if (k == "白色叠印") {
            // The three tests are independent, so fill and outline can both be reset in one call.
            // The last one handles fountain fills, for which the colour is not looked at.
            const HostColor fill = shape.Fill().UniformColor(), line = shape.Outline().Color();
            bool changed = false;
            if (!fill.IsNull() && fill.IsWhite() && shape.OverprintFill())
                changed = (shape.SetOverprintFill(false), true);
            if (!line.IsNull() && line.IsWhite() && shape.OverprintOutline())
                changed = (shape.SetOverprintOutline(false), true);
            if (shape.Fill().Type() == FillType::Fountain && shape.OverprintFill())
                changed = (shape.SetOverprintFill(false), true);
            return changed;
        }
        return false;  // "闭合路径", "透镜物体" and the like have no repair
    }

private:
    // `mode` overrides mode_ for this call. Both refusals come before ConvertToBitmap, so a
    // refused shape is unchanged.
    bool rasterise(HostShape shape, std::optional<ImageMode> mode = std::nullopt) {
        const HostBitmapOptions options = repairBitmap(o_, mode.value_or(mode_));
        if (options.resolution <= 0) return false;  // refused before the shape is changed
        if (!bitmapRefusal(o_, shape).empty()) return false;
        shape.ConvertToBitmap(options).SetName("");
        return true;
    }

    bool rasteriseWithoutFill(HostShape shape) {
        const HostBitmapOptions options = repairBitmap(o_, mode_);
        if (options.resolution <= 0 || !bitmapRefusal(o_, shape).empty()) return false;
        HostShape made = shape.ConvertToBitmap(options);
        // Box 14 decides whether the new bitmap loses its fill.
        if (o_.repairs(14)) made.Fill().ApplyNoFill();
        return true;
    }

    // Chooses the route by the picture's own mode and the target. Black-and-white that stays so,
    // without transparency, is converted with its colours carried over; RGB to CMYK goes through
    // the PSD file; the rest, and shapes that are not bitmaps, go to rasterise.
    bool bitmap(HostShape shape) {
        if (shape.Type() != ShapeType::Bitmap) return rasterise(shape);
        const ImageMode own = shape.Bitmap().Mode();
        // With no mode chosen the target is the picture's own mode, so the mode is kept.
        const ImageMode target = targetMode(o_.bitmapMode).value_or(own);
        if (own == ImageMode::BlackAndWhite && target == ImageMode::BlackAndWhite &&
            shape.Transparency().Type() == TransparencyType::None) {
            // The picture's colours come from the fill and the outline: keep them across the conversion.
            const bool hadFill = shape.Fill().Type() == FillType::Uniform;
            const bool hadOutline = shape.Outline().Type() == OutlineType::Solid;
            // Cloned before ConvertToBitmap, while the old shape can still be asked for its
            // colours.
            const HostColor fill = hadFill ? shape.Fill().UniformColor().Clone() : HostColor();
            const HostColor line = hadOutline ? shape.Outline().Color().Clone() : HostColor();
            const HostBitmapOptions options = repairBitmap(o_, ImageMode::BlackAndWhite);
            if (options.resolution <= 0) return false;
            HostShape made = shape.ConvertToBitmap(options);
            // Box 14 wins over the kept colour: when it is set, the new bitmap gets no fill even
            // if the old one had a uniform one.
            if (hadFill && !o_.repairs(14))
                made.Fill().ApplyUniformFill(fill);
            else
                made.Fill().ApplyNoFill();
            if (hadOutline)
                made.Outline().Color().CopyAssign(line);
            else
                made.Outline().SetNoOutline();
            made.SetName("");
            return true;
        }
        if (own == ImageMode::RGB && target == ImageMode::CMYK) {
            // A failed conversion ends the row: nothing more is done to the original.
            HostShape made = recreateThroughPsd(shape, repairBitmap(o_, ImageMode::CMYK));
            made.SetName("");
            return true;
        }
        // A black-and-white source that gets here is painted in CMYK whatever the target is; an
        // RGB source with a grey target becomes grey.
        return rasterise(shape, own == ImageMode::BlackAndWhite ? ImageMode::CMYK : target);
    }

    template <class Test>
    bool convertColours(HostShape shape, Test test) {
        bool changed = false;
        // Nothing is written back to the shape afterwards, so the repair depends on these handles
        // standing for the shape's own colours. The same holds in richBlack.
        HostColor line = shape.Outline().Color(), fill = shape.Fill().UniformColor();
        for (HostColor* colour : {&line, &fill}) {
            // The null test must come first, because `test` calls methods on the colour.
            if (colour->IsNull() || !test(*colour)) continue;
            colour->ConvertToCMYK();
            changed = true;
        }
        return changed;
    }

    bool richBlack(HostShape shape) {
        // A colour is rich when all four inks reach the limits in boxes 4 to 7. With limits 50,
        // 40, 40, 90, the colour 60/50/50/100 becomes 0/0/0/100, while 60/30/50/100 stays because
        // of its magenta. One box without a usable value means that no colour qualifies.
        const auto rich = [&](const HostColor& c) {
            if (c.IsNull() || !c.IsCMYK()) return false;
            const auto limit = [&](int box) { return o_.strict(box); };
            for (int box : {4, 5, 6, 7})
                if (!limit(box)) return false;
            return c.CMYKCyan() >= *limit(4) && c.CMYKMagenta() >= *limit(5) && c.CMYKYellow() >= *limit(6) &&
                   c.CMYKBlack() >= *limit(7);
        };
        bool changed = false;
        HostColor fill = shape.Fill().UniformColor(), line = shape.Outline().Color();
        for (HostColor* colour : {&fill, &line}) {
            if (!rich(*colour)) continue;
            colour->CMYKAssign(0, 0, 0, 100);
            changed = true;
        }
        return changed;
    }

    const PreflightOptions& o_;
    std::string key_;
    ImageMode mode_ = ImageMode::CMYK;
};

}  // namespace

HostShape locate(HostDocument document, const Locator& locator) {
    // Pages count from 1. An empty locator must be turned away here, since front() below needs a
    // first step.
    if (locator.steps.empty() || locator.page < 1 || locator.page > document.Pages().Count()) return {};
    // The first step is found by its id; the contents of clips are searched.
    const LocatorStep& first = locator.steps.front();
    HostShape found = document.Pages().Item(locator.page).FindShape("", first.type, first.id, true);
    if (found.IsNull() || found.Type() != first.type) return {};
    std::vector<HostShape> shapes;
    // For the steps container, picture: the first pass keeps the container and loads its clip
    // contents into `shapes`, and the second finds the picture among them. The break after the
    // last step means that the target itself need not be a container.
    for (size_t i = 0; i < locator.steps.size(); ++i) {
        if (i > 0) found = findIn(shapes, locator.steps[i]);
        if (found.IsNull()) return {};
        if (i + 1 == locator.steps.size()) break;
        const HostPowerClip clip = found.PowerClip();
        if (clip.IsNull()) return {};  // no longer a container: the last step is not reached
        shapes = clip.Shapes().All().Items();
    }
    return found;
}

namespace {

/// Where a shape paints on the page, back first, as a key to compare: its layer's place, then its place
/// at each level, -1 being the front of that level. Clip contents follow a 1 that puts them over the 0 of
/// the container's own fill.
std::vector<int> paintPlace(const std::vector<HostLayer>& layers, HostShape shape) {
    // Built from the shape outwards, each level being inserted at the front. A shape at place 2 in
    // the clip of a container at place 3, on the layer with index 1, gives 1, -3, 1, -2; the
    // container itself gives 1, -3, 0. They first differ at 1 against 0, so the contents lie over
    // the container.
    std::vector<int> key;
    if (!shape.PowerClip().IsNull()) key.push_back(0);
    for (;;) {
        const HostShape group = shape.ParentGroup();
        const HostShape clip = group.IsNull() ? shape.ParentPowerClip() : HostShape();
        // Negated because place 1 is the front: -5 is less than -2, so the fifth sibling paints
        // under the second.
        key.insert(key.begin(), -shape.ZOrder());
        if (!clip.IsNull()) key.insert(key.begin(), 1);
        if (group.IsNull() && clip.IsNull()) break;
        shape = group.IsNull() ? clip : group;
    }
    // By now `shape` is the outermost ancestor, whose layer counts. A layer missing from the list
    // gets the index past the end.
    const auto layer = std::find(layers.begin(), layers.end(), shape.Layer());
    key.insert(key.begin(), static_cast<int>(layer - layers.begin()));
    return key;
}

}  // namespace

bool paintsUnder(HostPage page, const HostShape& below, const HostShape& above) {
    if (below == above) return false;
    const std::vector<HostLayer> layers = page.AllLayers().Items();
    const std::vector<int> a = paintPlace(layers, below), b = paintPlace(layers, above);
    // The first place that differs decides. When one key is the start of the other, as 1, -3 is of
    // 1, -3, -2, one shape is a group holding the other and there is no order between them.
    const auto [at, other] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (at == a.end() || other == b.end()) return false;  // a group and what it holds
    return *at < *other;
}

HostShapeRange shapesUnder(HostPage page, const HostShape& shape) {
    const Box box = shape.GetBoundingBox();
    HostShapeRange under;
    // The shape itself and the groups around it drop out through paintsUnder, but a container
    // whose clip holds the shape counts as under it.
    for (const HostShape& other : page.ShapesInRectangle(box.x, box.y, box.width, box.height, true).Items())
        if (paintsUnder(page, other, shape)) under.Add(other);
    return under;
}

// The count is read from the whole text, before the number prefix and the bracket are cut off. A
// dot or bracket in first position cuts nothing, so the key does not become empty that way.
CategoryKey categoryKey(const std::string& nodeText) {
    const std::string text = trimmed(nodeText);
    CategoryKey result;
    if (const auto open = text.find('('); open != std::string::npos)
        result.count = leadingNumber(text.substr(open + 1));
    std::string key = text;
    if (const auto dot = key.find('.'); dot != std::string::npos && dot > 0)
        key = trimmed(key.substr(dot + 1));
    if (const auto open = key.find('('); open != std::string::npos && open > 0)
        key = trimmed(key.substr(0, open));
    // This test must stay ahead of the replacements below: "位图●射线" and "●射线(" both contain "射线"
    // and would be shortened to it. The bracket in "●射线(" likewise survives only because the
    // cutting is already done.
    if (key.find("射线") != std::string::npos) key = "射线";
    if (key == "位图") key = "位图●射线";
    if (key == "图形") key = "●射线(";
    if (key == "图样透明未锁定") key = "▲未锁定";
    if (key == "近似PSD位图" || key == "◎近似PSD位图") key = "◎";
    result.key = key;
    return result;
}

std::optional<ImageMode> targetMode(const std::string& comboText) {
    if (comboText == "CMYK位图") return ImageMode::CMYK;
    if (comboText == "RGB位图") return ImageMode::RGB;
    if (comboText == "灰阶位图") return ImageMode::Gray;
    if (comboText == "黑白位图") return ImageMode::BlackAndWhite;
    return std::nullopt;
}

RepairStatus repairStatus(long long done, double count, long long last) {
    RepairStatus shown;
    const double d = static_cast<double>(done);
    // A count of 0 gives no percentage, which avoids the division. The quotient is rounded first:
    // 1 of 3 gives 0.33 and so 33%.
    if (done <= last && count > 0)
        shown.status = "已完成[ " + formatNumber(roundTo(d / count, 2) * 100) + "% ]";
    // Each later test that holds has the last word.
    if (d > count * 2 / 3) shown.colour = 0xC04000;
    // With 90 entries, 70 done gives 0xC04000, 85 gives 0xC000C0 and 87 gives 0xFF0000. With 12
    // entries, 9 done already gives 0xFF0000, because 9 is more than 12 - 4.
    if (d > count / 3 * 2.8) shown.colour = 0xC000C0;
    if (d > count - 4) shown.colour = 0xFF0000;
    if (d <= count) shown.counter = formatNumber(d) + "/" + formatNumber(count);
    return shown;
}

// A refusal returns with `ran` false and `repaired` empty, so callers must look at `ran` before
// they index `repaired` by row. The pointers in `rows` must not be null.
RepairOutcome repairFindings(HostDocument active, PreflightResults& results, const PreflightOptions& options,
                             const std::string& key, const std::vector<Finding*>& rows,
                             const RepairProgressSink& progress) {
    RepairOutcome outcome;
    if (results.document.IsNull() || !(results.document == active)) {
        outcome.message = "检查结果不是当前文档的，请重新查找！";
        return outcome;
    }
    // What the repair would make too large for the program or a PDF is refused before anything changes.
    std::string refusal = options.refusal();
    // Stops at the first refusal, and one shape that is too large refuses the whole run. Rows that
    // are already marked or belong to another category cannot cause one.
    for (size_t i = 0; refusal.empty() && paintsBitmaps(key) && i < rows.size(); ++i) {
        if (rows[i]->marked() || !listedUnder(*rows[i], key)) continue;
        // A shape that cannot be found or measured does not refuse the run; its row gets its own
        // attempt later.
        try {
            if (const HostShape shape = locate(active, rows[i]->locator); !shape.IsNull())
                refusal = bitmapRefusal(options, shape);
        } catch (const HostError&) {
        }
    }
    if (!refusal.empty()) {
        outcome.message = refusal;
        return outcome;
    }
    outcome.ran = true;
    const auto started = std::chrono::steady_clock::now();
    long long marked = 0;
    HostPage start = active.ActivePage();
    {
        CommandScope command(active, "全部修改选择类型");
        Repairer repairer(options, key);
        for (Finding* finding : rows) {
            // Stays false if the attempt throws, since the assignment in the lambda is then never
            // reached.
            bool done = false;
            // The finding's record decides, never its shown text: a name may hold "√" or the key.
            if (!finding->marked() && listedUnder(*finding, key)) {
                // A finding with a newer transparency is not attempted and its `fixed` is not
                // touched, yet it counts as not repaired.
                if (!finding->newerTransparency()) {
                    Tally tally;
                    attempt(tally, [&] {
                        HostShape shape = locate(active, finding->locator);
                        done = !shape.IsNull() && repairer.repair(shape);
                    });
                    finding->fixed = done;
                }
                if (!done) ++outcome.notRepaired;
            }
            // Pushed for skipped rows too, which keeps the indexes of `repaired` in step with
            // `rows`.
            outcome.repaired.push_back(done);
            // Tested after the repair, so a row marked just now is counted along with those marked
            // before the run.
            if (progress && finding->marked())
                progress(++marked, std::chrono::duration_cast<std::chrono::seconds>(
                                       std::chrono::steady_clock::now() - started)
                                       .count());
        }
        // Returns to the page that was active when the run began, still within the command scope.
        start.Activate();
    }
    outcome.message = "完成自动修改！";
    if (outcome.notRepaired > 0)
        outcome.message += "\r有" + formatNumber(outcome.notRepaired) + "项未能修改。";
    return outcome;
}

}  // namespace ovelin
