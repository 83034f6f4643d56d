/*
 * Edits the active document in single steps: hiding and showing objects, locking, page-wide fixes,
 * turning text into curves, overprint bitmaps, layer merging, pasting and barcode conversion. The
 * usual path is to read the selection, return early with a message when it does not fit, open a
 * command or undo scope, then change shapes, often one by one through attempt so that a shape that
 * fails does not end the loop. Nothing is kept here between calls; what the functions share is the
 * host's own state, namely the selection and the active page. Page loops therefore activate each
 * page before working on it, and most of them go back to the starting page at the end. Hiding and
 * showing meet in the container name, which unlocking also respects, and the page-wide fitting
 * selects a page's shapes before it calls the selection-based fitting.
 */
#include "addin/quick/quick.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "addin/shared/attempt.h"
#include "addin/shared/command.h"
#include "addin/shared/numbers.h"
#include "addin/shared/walk.h"
#include "platform/prompts.h"
#include "platform/settings.h"

namespace ovelin {
namespace {

// Takes the query before the name, the reverse of deepFind, so that the page-wide fixes can pass a
// query alone while showHidden looks by name.
std::vector<HostShape> deepMatches(const HostPage& page, const std::string& query,
                                   const std::string& name = "") {
    return deepFind(page, name, ShapeType::Any, query);
}

bool editingClip(const HostDocument& document) { return document.IsEditing(); }

/// What the clipboard put on the active layer; empty when it held nothing.
HostShapeRange pasteClipboard(HostDocument document) {
    try {
        // A paste that the host refuses ends up as an empty range, so the callers test Count() and
        // need no error handling of their own.
        return document.ActiveLayer().Paste();
    } catch (const HostError&) {
        return {};
    }
}

}  // namespace

// The order matters: the container is named and centred while the shape still stands free, then
// takes the shape in, and is locked last. showHidden undoes this from the other end, unlocking
// before it extracts.
HostShape hideShape(HostDocument document, HostShape shape) {
    HostShape container = document.ActiveLayer().CreateRectangle(0, 0, 0.001, 0.001);
    container.Outline().SetNoOutline();
    container.SetName(kHiddenName);
    container.AlignToShape(Align::Centre, shape);
    shape.EncloseInPowerClip(container);
    container.SetLocked(true);
    return container;
}

int hideSelection(HostDocument document) {
    if (editingClip(document)) {
        showMessage("不支持在容器内应用此功能！", "", MessageIcon::None);
        return 0;
    }
    // The list is taken before the first container exists, so the loop does not depend on what
    // enclosing a shape does to the live selection.
    const std::vector<HostShape> selected = document.SelectionRange().Items();
    if (selected.empty()) return 0;
    Tally tally;
    CommandScope command(document, "隐藏对象");
    for (const HostShape& shape : selected) attempt(tally, [&] { hideShape(document, shape); });
    return tally.done;
}

int showHidden(HostDocument document) {
    if (editingClip(document)) {
        showMessage("不支持在容器内应用此功能！", "", MessageIcon::None);
        return 0;
    }
    HostShapeRange shown;
    // Counted by hand instead of read from the tally, because the step below also returns early
    // without an error, for a container that is gone or one that keeps contents.
    int opened = 0;
    {
        Tally tally;
        CommandScope command(document, "显示所有对象");
        for (HostShape container : deepMatches(document.ActivePage(), "", kHiddenName)) {
            attempt(tally, [&] {
                // The matches were collected before the first one was opened, so an earlier round
                // may already have removed this one.
                if (!container.Exists()) return;
                container.SetLocked(false);
                if (HostPowerClip clip = container.PowerClip(); !clip.IsNull()) {
                    shown.AddRange(clip.ExtractShapes());
                    // What could not be taken out keeps its container.
                    if (HostPowerClip left = container.PowerClip();
                        !left.IsNull() && left.Shapes().Count() > 0)
                        return;
                }
                // Reached by a container whose clip is now empty and also by one of that name
                // without a clip; both count as opened.
                container.Delete();
                ++opened;
            });
        }
    }
    // Selected after the inner block has closed the command, and as one range, so the contents of
    // all opened containers end up selected together.
    shown.CreateSelection();
    return opened;
}

void lockSelection(HostDocument document) {
    HostShapeRange selected = document.SelectionRange();
    if (selected.Count() == 0) return;
    selected.Lock();
    document.ClearSelection();
}

int unlockAll(HostDocument document) {
    HostPage start = document.ActivePage();
    // Filled during the walk and selected at the very end, because the page changes in between.
    std::vector<HostShape> unlockedHere;
    int unlocked = 0;
    {
        Tally tally;
        CommandScope command(document, "全部解锁对象");
        for (HostPage page : document.Pages().Items()) {
            // While a clip is being edited, the starting page gives just the shapes found on the
            // active layer. The other pages are still walked at full depth.
            const std::vector<HostShape> shapes = document.IsEditing() && page == start
                                                      ? document.ActiveLayer().FindShapes().Items()
                                                      : deepShapes(page);
            for (HostShape shape : shapes)
                attempt(tally, [&] {
                    // The name is tested on the shape itself, not on what encloses it. Shapes that
                    // were not locked are skipped here too, so they neither count nor get
                    // selected.
                    if (!shape.Locked() || shape.Name() == kHiddenName) return;
                    shape.SetLocked(false);
                    ++unlocked;
                    // Shapes on other pages are counted but not collected, since the starting page
                    // is the active one when the selection is made.
                    if (page == start) unlockedHere.push_back(shape);
                });
        }
        start.Activate();
    }
    document.ClearSelection();
    document.SelectShapes(unlockedHere);
    return unlocked;
}

bool overprintSelection(HostDocument document, bool outline) {
    if (document.SelectionRange().Count() == 0) {
        showMessage("请先选择物件！", "温馨提示", MessageIcon::None);
        return false;
    }
    HostShape all = document.SelectionShape();
    // Both branches switch overprint on; there is no way back through this function. The white
    // overprint fix in applyToAllPages is where it is switched off.
    outline ? all.SetOverprintOutline(true) : all.SetOverprintFill(true);
    return true;
}

double pageMargin() { return leadingNumber(readSetting("PageM").value_or("")); }

// Works on the current selection and the active page and opens no undo scope of its own, so a
// caller looping over pages must activate the page and select its shapes first, as applyToAllPages
// does.
bool fitSelectionToPage(HostDocument document, double margin) {
    HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0) {
        showMessage("没有选择物件，请选择物件", "温馨提示", MessageIcon::Information);
        return false;
    }
    // Leaves clips alone whose contents are locked already, and shapes without a clip. It runs
    // over the whole selection before anything is resized or moved.
    const auto lockClip = [](HostShape shape) {
        if (HostPowerClip clip = shape.PowerClip(); !clip.IsNull() && !clip.LockContents())
            clip.SetLockContents(true);
    };
    Tally tally;
    for (HostShape shape : selection.Items()) {
        attempt(tally, [&] {
            // A locked shape is unlocked for the move and stays unlocked afterwards.
            if (shape.Locked()) shape.SetLocked(false);
            if (shape.Type() != ShapeType::Group)
                lockClip(shape);
            else
                for (HostShape member : shape.Shapes().All().Items())
                    attempt(tally, [&] { lockClip(member); });
        });
    }
    // The margin counts on both sides: a selection of 100 by 50 with a margin of 3 gives a page of
    // 106 by 56. The page gets its size before the selection is centred, so the centre is that of
    // the new page.
    const double extra = 2 * margin;
    document.ActivePage().SetSize(selection.Width() + extra, selection.Height() + extra);
    // Moved as one block, so several shapes keep where they stand to each other.
    selection.AlignToPageCenter(Align::Centre);
    return true;
}

// The name picks the fix and also goes into the command title and the final message. A name that
// matches no branch still visits each page, unlocks the master page's shapes and counts the pages
// as done.
int applyToAllPages(HostDocument document, const std::string& name) {
    HostPage start = document.ActivePage();
    HostApplication application;
    int done = 0;
    {
        CommandScope command(document, "全部页面" + name + "对象");
        const int pages = document.Pages().Count();
        // Pages are numbered from 1 here, and the count is read once before the loop.
        for (int index = 1; index <= pages; ++index) {
            HostPage page = document.Pages().Item(index);
            page.Activate();
            document.MasterPage().UnlockAllShapes();
            if (name == "群组") {
                HostLayer guides = document.MasterPage().GuidesLayer();
                HostShapeRange lines = guides.Shapes().All();
                // The guides are unlocked and then deleted before the page is grouped, so this fix
                // removes the master page's guide lines for good, not just from the group.
                for (HostShape line : lines.Items()) line.SetLocked(false);
                lines.Delete();
                // A page with nothing on it has nothing to group.
                HostShapeRange all = page.Shapes().All();
                if (all.Count() > 0) all.Group();
            } else if (name == "适合") {
                HostShapeRange all = page.Shapes().All();
                // Without this test an empty page would make fitSelectionToPage stop the run with
                // its message about an empty selection.
                if (all.Count() > 0) {
                    // fitSelectionToPage reads the selection, so the page's shapes have to be
                    // selected first.
                    all.CreateSelection();
                    fitSelectionToPage(document, pageMargin());
                }
            } else if (name == "去除白色叠印") {
                for (HostShape shape : deepMatches(page, "@fill.color.isWhite or @outline.color.isWhite")) {
                    // The query matches when either colour is white, so each side is tested again.
                    // A white fill with a black overprinting outline loses the overprint of the
                    // fill and keeps that of the outline.
                    if (shape.OverprintFill() && shape.Fill().UniformColor().IsWhite())
                        shape.SetOverprintFill(false);
                    if (shape.OverprintOutline() && shape.Outline().Color().IsWhite())
                        shape.SetOverprintOutline(false);
                }
            } else if (name == "锁定容器") {
                for (HostShape shape : deepMatches(page, "!@com.powerclip.IsNull"))
                    if (HostPowerClip clip = shape.PowerClip(); !clip.LockContents())
                        clip.SetLockContents(true);
            } else if (name == "转换四色黑") {
                // One walk finds all three: changing a CMYK fill to black makes no RGB one, and no
                // fill touches an outline, so each list is what a walk after the changes before it finds.
                const auto found = deepFindEach(page, {"@fill.color.cmyk.c>70 and @fill.color.cmyk.m>60 and "
                                                       "@fill.color.cmyk.y>60 and @fill.color.cmyk.k>85",
                                                       "@fill.color.RGB.R=0 and @fill.color.RGB.G=0 and "
                                                       "@fill.color.RGB.B=0",
                                                       "@outline.Color.RGB.R=0 and @outline.color.RGB.G=0 "
                                                       "and @outline.color.RGB.B=0"});
                // Lists 0 and 1 are the fills, dark CMYK mixes and pure RGB black. The limits are
                // strict: a fill of 75, 68, 67, 90 becomes 0, 0, 0, 100, while one with a cyan of
                // exactly 70 stays as it is.
                for (const size_t fills : {0, 1})
                    for (HostShape shape : found[fills]) shape.Fill().UniformColor().CMYKAssign(0, 0, 0, 100);
                // Outlines are matched by RGB black alone, so a dark CMYK mix on an outline is
                // left unchanged.
                for (HostShape shape : found[2]) shape.Outline().Color().CMYKAssign(0, 0, 0, 100);
            }
            ++done;
            try {
                // The status display is a courtesy: an error from it is dropped and the page still
                // counts. The percentage is whole-number division, so three pages show 33, 66 and
                // 100.
                HostStatus status = application.Status();
                status.BeginProgress("页面 " + formatNumber(index) + ": 处理中...", true);
                status.SetProgress(index * 100 / pages);
                status.EndProgress();
            } catch (const HostError&) {
            }
        }
        start.Activate();
    }
    showMessage("全部页面已" + name + "对象！", "温馨提示", MessageIcon::None);
    return done;
}

// Works in two passes over the pages. The first breaks effects apart and collects the texts, which
// gives the total that progress needs before any conversion starts; the second converts page by
// page from those lists.
int allTextToCurves(HostDocument document, bool allPages, const TextProgress& progress) {
    HostPage start = document.ActivePage();
    std::vector<HostPage> pages;
    if (allPages)
        pages = document.Pages().Items();
    else
        pages = {start};
    int converted = 0;
    // What prints with a font afterwards: texts that would not convert, and objects kept as they came
    // whose text could not all become outlines.
    int left = 0;
    {
        Tally tally;
        CommandScope command(document, "所有字体转曲线");
        // These types are not broken apart or converted as shapes; the second pass asks them to
        // outline the text inside them.
        const auto isKept = [](ShapeType type) {
            return type == ShapeType::Embedded || type == ShapeType::Mesh;
        };
        const auto texts = [](HostPage page) {
            std::vector<HostShape> found;
            for (HostShape shape : deepShapes(page))
                if (shape.Type() == ShapeType::Text) found.push_back(shape);
            return found;
        };
        int total = 0;
        // Each page's texts, in the order a walk of the page finds them, and the objects kept as they came.
        std::vector<std::vector<HostShape>> found, kept(pages.size());
        found.reserve(pages.size());
        for (HostPage page : pages) {
            page.Activate();
            document.MasterPage().UnlockAllShapes();
            // Effects first: their plain shapes come out in their place, texts among them; ellipses
            // become curves of the same shape in their own place on the way.
            const std::vector<HostShape> all = deepShapes(page);
            bool separated = false;
            for (HostShape shape : all)
                attempt(tally, [&] {
                    // Breaking an effect apart can take other shapes of the list with it, so each
                    // one is checked before use.
                    if (!shape.Exists()) return;
                    if (isCompound(shape.Type())) {
                        // Set before the call, so that the page is walked again even when the
                        // separation fails part of the way.
                        separated = true;
                        shape.Separate();
                    } else if (shape.Type() == ShapeType::Ellipse) {
                        shape.ConvertToCurves();
                    }
                });
            // Where no effect came apart the page holds the shapes it held, in their places, and its texts
            // are those among them; otherwise it is walked again.
            if (separated) {
                found.push_back(texts(page));
            } else {
                std::vector<HostShape>& here = found.emplace_back();
                for (const HostShape& shape : all)
                    if (shape.Exists() && shape.Type() == ShapeType::Text) here.push_back(shape);
            }
            // Either branch above has added exactly one entry to found for this page, so
            // found.size() - 1 is the page's index.
            for (const HostShape& shape : separated ? deepShapes(page) : all)
                if (shape.Exists() && isKept(shape.Type())) kept[found.size() - 1].push_back(shape);
            total += int(found.back().size());
        }
        if (progress) progress(0, 0, total);
        for (size_t index = 0; index < pages.size(); ++index) {
            HostPage page = pages[index];
            page.Activate();
            document.MasterPage().UnlockAllShapes();
            for (HostShape text : found[index])
                if (!attempt(tally, [&] {
                        text.ConvertToCurves();
                        // Counted before the check for blanks, so a text that draws nothing and is
                        // deleted still counts as converted and the count can reach the total.
                        ++converted;
                        // A text of blanks draws nothing, and leaves nothing behind. One that became a group
                        // holds two curves at least, made only when something looks inside.
                        const bool empty =
                            text.Type() == ShapeType::Curve && text.Curve().SubPaths().Count() == 0;
                        if (empty) text.Delete();
                    }))
                    ++left;
            // Text in what stays as it came becomes outlines there.
            for (HostShape object : kept[index])
                if (!attempt(tally, [&] {
                        // An object adds at most one to left, however many of its texts stay,
                        // because the message counts objects. If the call throws, this increment
                        // is skipped and the one after the attempt counts instead.
                        if (object.OutlineEmbeddedText() > 0) ++left;
                    }))
                    ++left;
            // A page still printed as it came may show no text of ours and still name its fonts, as text it
            // only clips with: it prints as its shapes from now on.
            const HostShapes onPage = page.Shapes();
            for (int i = 1, n = onPage.Count(); i <= n; ++i)
                attempt(tally, [&] { onPage.Item(i).UnfontImportedPage(); });
            // Reports the page's own number, not its place in the loop: converting just page 5
            // reports 5.
            if (progress) progress(page.Index(), converted, total);
        }
        start.Activate();
    }
    if (left > 0)
        showMessage("有" + formatNumber(left) + "个对象中的文字未能转为曲线，仍用着字体！", "温馨提示",
                    MessageIcon::None);
    return converted;
}

TextSplash textSplash(int page, int converted, int total, int seconds) {
    TextSplash splash;
    // Page 7 gives 4, page 14 gives 5, page 21 gives 4 again. Page 0, the call made after
    // counting, keeps the default.
    if (page > 0 && page % 7 == 0) splash.style = page % 14 == 0 ? 5 : 4;
    const bool within = converted <= total;
    if (within) {
        // No text at all is all done.
        const double share = total > 0 ? roundTo(double(converted) / total, 2) : 1;
        splash.status = "已完成[ " + formatNumber(share * 100) + "% ]";
        splash.count = formatNumber(converted) + "/" + formatNumber(total);
        splash.value = converted;
    }
    const double k = converted, n = total;
    // Later tests override earlier ones. With a total of 90 the first colour holds from 61 to 84,
    // the second for 85 and 86, the third from 87 on. With 30 the third already starts at 27,
    // before the second could at 29. Below a total of 4 the third applies from the start.
    if (k > n / 3 * 2) splash.colour = std::array{192, 64, 0};
    if (k > n / 3 * 2.8) splash.colour = std::array{192, 0, 192};
    if (k > n - 4) splash.colour = std::array{255, 0, 0};
    splash.elapsed = "已用" + formatNumber(seconds) + "秒";
    return splash;
}

int imageOverprint(HostDocument document, bool perShape) {
    HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0) {
        // The single-bitmap mode returns 0 for an empty selection without a message.
        if (perShape) showMessage("请选择对象！", "出错啦", MessageIcon::None);
        return 0;
    }
    HostBitmapOptions options;
    options.mode = ImageMode::CMYK;
    options.dithered = false;
    options.transparentBackground = true;
    options.resolution = 450;
    options.antiAliasing = false;
    options.useColourProfile = true;
    options.overprintBlack = false;
    options.overprintBlackLimit = 95;
    // The uniform transparency of 0 is applied first and the merge mode is then set on it, so the
    // bitmap multiplies without being faded.
    const auto multiply = [](HostShape bitmap) {
        HostTransparency transparency = bitmap.Transparency();
        transparency.ApplyUniformTransparency(0);
        transparency.SetAppliedTo(TransparencyTarget::FillAndOutline);
        transparency.SetMergeMode(MergeMode::Multiply);
    };
    int made = 0;
    if (perShape) {
        std::vector<HostShape> bitmaps;
        {
            Tally tally;
            CommandScope command(document, "叠印图片");
            for (HostShape shape : selection.Items())
                attempt(tally, [&] {
                    HostShape bitmap = shape.ConvertToBitmap(options);
                    multiply(bitmap);
                    // Added after multiply has succeeded, so a bitmap that failed there is neither
                    // counted nor selected.
                    bitmaps.push_back(bitmap);
                    ++made;
                });
        }
        // The bitmaps that took the shapes' places are what the view closes in on.
        document.SelectShapes(bitmaps);
        try {
            // The bitmaps are finished by now, so a view that cannot zoom does not change the
            // result.
            HostApplication().ActiveWindow().ActiveView().ZoomToSelection();
        } catch (const HostError&) {
        }
        return made;
    }
    // The selection as one picture: grouped, so that it becomes one bitmap.
    CommandScope command(document, "叠印图片");
    HostShape whole = selection.Count() == 1 ? selection.FirstShape() : selection.Group();
    multiply(whole.ConvertToBitmap(options));
    return 1;
}

void mergeAllLayers(HostDocument document, bool group) {
    UndoScope undo(document, "合并图层");
    for (HostPage page : document.Pages().Items()) {
        page.Activate();
        if (page.Layers().Count() <= 2) continue;
        // Created before the layers are listed, so it appears in that list itself and the loop has
        // to skip it.
        HostLayer merged = page.CreateLayer("合并");
        for (HostLayer layer : page.Layers().Items()) {
            if (layer == merged || layer.IsSpecial()) continue;
            HostShapeRange shapes = layer.Shapes().All();
            if (shapes.Count() > 0) shapes.MoveToLayer(merged);
            // A layer that kept shapes (a locked one refuses them) stays with them.
            if (layer.Shapes().Count() == 0) layer.Delete();
        }
        merged.Activate();
        if (group && merged.Shapes().Count() > 0) merged.Shapes().All().Group();
        // Renamed after the loop, so the scratch name sets it apart while an old layer called the
        // same may still be there.
        merged.SetName("图层 1");
    }
}

bool invertSelection(HostDocument document) {
    HostShapeRange selected = document.SelectionRange();
    if (selected.Count() == 0) {
        showMessage("请选择对象！", "温馨提示", MessageIcon::None);
        return false;
    }
    // The widest scope comes first: the edited layer or the page. If the active shape sits in a
    // group, that group's shapes replace it, even while a clip is being edited.
    HostShapeRange scope =
        document.IsEditing() ? document.ActiveLayer().Shapes().All() : document.ActivePage().Shapes().All();
    if (HostShape active = document.ActiveShape(); !active.IsNull())
        if (HostShape parent = active.ParentGroup(); !parent.IsNull()) scope = parent.Shapes().All();
    // With everything in the scope selected nothing remains, and the function still returns true.
    scope.RemoveRange(selected);
    scope.CreateSelection();
    return true;
}

int reverseFountains(HostDocument document) {
    HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0) {
        showMessage("请选择对象！", "", MessageIcon::None);
        return 0;
    }
    int reversed = 0;
    Tally tally;
    UndoScope undo(document, "渐变反向");
    for (HostShape shape : selection.Items()) {
        attempt(tally, [&] {
            if (shape.Fill().Type() != FillType::Fountain) return;
            HostFountainColors stops = shape.Fill().Fountain().Colors();
            const int count = stops.Count();
            // The colours are copied out as text before any stop is written; otherwise the first
            // half of the writes would destroy what the second half needs.
            std::vector<std::string> colours;
            for (int index = 1; index <= count; ++index)
                colours.push_back(stops.Item(index).Color().ToString());
            // Stops count from 1 and the vector from 0: with three stops, stop 1 takes colours[2],
            // stop 2 keeps its own and stop 3 takes colours[0]. The positions of the stops are not
            // touched.
            for (int index = 1; index <= count; ++index)
                stops.Item(index).Color().FromString(colours[std::size_t(count - index)]);
            ++reversed;
        });
    }
    return reversed;
}

bool oneFontForText(HostDocument document) {
    HostShape active = document.ActiveShape();
    if (active.IsNull() || active.Type() != ShapeType::Text) {
        showMessage("请选择文字对象！", "温馨提示", MessageIcon::None);
        return false;
    }
    HostTextRange whole = active.Text().Range();
    const HostTextRange first = whole.Characters().First();
    // Font, size and style are all read before the first write, because that write covers the
    // first character as well.
    const std::string font = first.FontName();
    const double size = first.FontSize();
    const int style = first.FontStyle();
    UndoScope undo(document, "统一字体");
    whole.SetFontName(font);
    whole.SetFontSize(size);
    whole.SetFontStyle(style);
    return true;
}

// The codes are bits: 1 and 2 are the horizontal sides, 4 and 8 the vertical ones, and the centred
// entries set both bits of their pair. One code from each list can be added, so top and right give
// 4 + 2 = 6, which pasteOntoObject casts to Align.
int alignCode(const std::string& text) {
    static const std::pair<const char*, int> kCodes[] = {{"对齐顶", 4}, {"↑居中", 12}, {"对齐底", 8},
                                                         {"对齐左", 1}, {"←居中", 3},  {"对齐右", 2}};
    for (const auto& [shown, code] : kCodes)
        if (text == shown) return code;
    return 0;
}

bool pasteAtPoint(HostDocument document, Point point) {
    UndoScope undo(document, "指定粘贴");
    HostShapeRange pasted = pasteClipboard(document);
    if (pasted.Count() == 0) return false;
    // Moves by the difference of centres: a paste centred on (10, 20) aimed at (50, 60) shifts by
    // 40 both ways.
    pasted.Move(point.x - pasted.CenterX(), point.y - pasted.CenterY());
    return true;
}

HostShape pasteTarget(HostDocument document, Point point) {
    // The hits at every depth, front-most last: a clip comes after what it holds, so the front-most
    // of its own contents under the point stands for it.
    const std::vector<HostShape> hits = document.ActivePage().ShapesAtPoint(point.x, point.y, true).Items();
    if (hits.empty()) return {};
    HostShape target = hits.back();
    // Goes down one clip at a time: the front-most hit lying directly in the current target
    // becomes the new target. It stops at a shape without a clip, or at a clip with none of its
    // contents under the point.
    for (bool deeper = true; deeper && !target.PowerClip().IsNull();) {
        deeper = false;
        for (auto hit = hits.rbegin(); hit != hits.rend(); ++hit)
            if (hit->ParentPowerClip() == target) {
                target = *hit;
                deeper = true;
                break;
            }
    }
    return target;
}

HostShape pasteOntoObject(HostDocument document, HostShape target, const PasteOptions& options,
                          const std::string& undoName) {
    UndoScope undo(document, undoName);
    // Remembered so that a paste that brings nothing can put the selection back as it was.
    const std::vector<HostShape> selected = document.SelectionRange().Items();
    document.ClearSelection();
    HostShapeRange pasted = pasteClipboard(document);
    if (pasted.Count() == 0) {
        document.SelectShapes(selected);
        showMessage("没有粘贴对象！", "温馨提示", MessageIcon::None);
        return {};
    }
    HostShape group = pasted.Group();
    options.inFront ? group.OrderNextTo(target) : group.OrderBehind(target);
    if (options.sameSize) {
        // Width and height of a turned shape describe its bounding box, so a copy is turned
        // upright and measured instead. A 40 by 20 target turned by 90 degrees would otherwise
        // measure 20 by 40.
        HostShape upright = target.Duplicate(0, 0);
        upright.Rotate(-upright.RotationAngle());
        const double width = upright.Width();
        const double height = upright.Height();
        upright.Delete();
        group.SetSize(width, height);
    }
    if (options.sameAngle) {
        // The group's own angle is taken off before the target's is added: a paste at 30 degrees
        // onto a target at 45 ends at 45, not 75. This follows the resizing, which uses upright
        // measures.
        if (const double angle = group.RotationAngle(); angle != 0) group.Rotate(-angle);
        group.Rotate(target.RotationAngle());
    }
    // Aligned after size and angle, since both change the extent that is being aligned.
    if (options.align != 0) group.AlignToShape(static_cast<Align>(options.align), target);
    // The target goes last, because stacking, size, angle and alignment all refer to it.
    if (!options.keepTarget) target.Delete();
    return group;
}

HostShape oleBarcodeToVector(HostDocument document, bool removeWhite) {
    HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0) {
        showMessage("请选择对象！", "温馨提示", MessageIcon::None);
        return {};
    }
    if (selection.Count() != 1) {
        showMessage("请选择单个OLE对象", "", MessageIcon::None);
        return {};
    }
    HostShape ole = selection.FirstShape();
    if (ole.Type() != ShapeType::Embedded) {
        showMessage("请选择OLE条码对象", "", MessageIcon::None);
        return {};
    }
    HostApplication application;
    document.SetUnit(Unit::Millimetre);
    // The scratch folder is the process's own, so nobody else can put a file in its place.
    const std::filesystem::path path =
        std::filesystem::path(application.Utility().TempFolder()) / "Tmp_Bar.ai";
    // Removes the exchange file on each way out, early returns and exceptions included. The
    // error_code form of remove reports a failure without throwing, which a destructor must not
    // do.
    struct Removal {
        std::filesystem::path path;
        ~Removal() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } removal{path};
    HostShape drawing;
    {
        CommandScope command(document, "OLE条码转矢量");
        HostExportOptions options;
        options.UseColorProfile = false;
        options.Named = {{"Version", "2"},
                         {"TextAsCurves", "True"},
                         {"ConvertSpotColors", "False"},
                         {"SimulateOutlines", "False"},
                         {"SimulateFills", "False"},
                         {"IncludePlacedImages", "True"},
                         {"IncludePreview", "True"}};
        // Exports the selection, which the checks above have narrowed down to the one embedded
        // object.
        document.Export(path.string(), FileFormat::Ai, ExportRange::Selection, options).Finish();
        HostShapeRange imported =
            document.ActivePage().ActiveLayer().ImportFile(path.string(), FileFormat::Ai);
        // Nothing came back from the import, so the embedded object is left in place and the
        // caller gets a null shape.
        if (imported.Count() == 0) return {};
        drawing = imported.Count() == 1 ? imported.FirstShape() : imported.Group();
        drawing.SetName("");
        // Stacking and alignment both use the embedded object as their reference, so it is deleted
        // only after the drawing is in place.
        drawing.OrderNextTo(ole);
        drawing.AlignToShape(Align::Right | Align::Top, ole);
        for (HostShape piece : deepShapes(imported)) {
            // Pieces without a uniform fill keep their look, and a piece may already have gone
            // along with one deleted earlier.
            if (!piece.Exists() || piece.Fill().Type() != FillType::Uniform) continue;
            HostColor colour = piece.Fill().UniformColor();
            if (colour.Type() == ColorType::RGB) colour.ConvertToCMYK();
            // Anything not white becomes full black, however light it was. White pieces stay
            // unless removeWhite asks for their removal.
            if (!colour.IsWhite())
                colour.CMYKAssign(0, 0, 0, 100);
            else if (removeWhite)
                piece.Delete();
        }
        ole.Delete();
    }
    drawing.Select();
    return drawing;
}

}  // namespace ovelin
