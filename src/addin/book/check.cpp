/*
 * Readies an open document for imposition through a chain of questions. The pages are scanned once
 * into three flags, for several layers, blank pages and loose shapes, and a raised flag leads to
 * one question and its repair. Merging comes first, then deletion, then grouping, and the book's
 * pages are counted on what is left. Keeping the blank pages ends the run before grouping is
 * offered.
 */
#include "addin/book/check.h"

#include <string>

#include "addin/shared/command.h"
#include "addin/shared/layers.h"
#include "platform/prompts.h"

namespace ovelin {

bool pageHasArtwork(const HostPage& page) {
    for (const HostLayer& layer : page.Layers().Items())
        if (!layer.IsSpecial() && layer.Name() != kScratchLayer && layer.Shapes().Count() > 0) return true;
    return false;
}

bool isImposedSheet(const HostPage& page) { return page.Name().find("第") != std::string::npos; }

namespace {

int ordinaryLayers(const HostPage& page) {
    int count = 0;
    for (const HostLayer& layer : page.Layers().Items())
        if (!layer.IsSpecial()) ++count;
    return count;
}

// Leaves out the same layers as pageHasArtwork. The two must agree: a count of 0 here raises the
// blank question, and pageHasArtwork then picks the pages to delete.
int artworkShapes(const HostPage& page) {
    int count = 0;
    for (const HostLayer& layer : page.Layers().Items())
        if (!layer.IsSpecial() && layer.Name() != kScratchLayer) count += layer.Shapes().Count();
    return count;
}

int countBookPages(HostDocument document) {
    int count = 0;
    for (const HostPage& page : document.Pages().Items())
        if (!isImposedSheet(page)) ++count;
    return count;
}

}  // namespace

BookCheck checkBookDocument(HostDocument document) {
    BookCheck result;
    UndoScope undo(document, "检查空白页和没群组面");
    const int active = document.ActivePage().Index();
    HostPage master = document.MasterPage();
    master.GuidesLayer().Shapes().All().Delete();
    master.UnlockAllShapes();

    bool layers = false, blank = false, ungrouped = false;
    for (const HostPage& page : document.Pages().Items()) {
        const int shapes = artworkShapes(page);
        if (ordinaryLayers(page) > 1) layers = true;
        if (shapes == 0) blank = true;
        if (shapes > 1) ungrouped = true;
    }
    if (layers && askOkCancel("文件有多个图层，是否要合并图层？")) mergeLayers(document, true);
    // With every page blank the loop stops at one page: of three, pages 3 and 2 go and page 1
    // stays.
    if (blank) {
        if (!askOkCancel("文件有空白页，是否要删除？")) {
            result.went = false;
            result.bookPages = countBookPages(document);
            return result;
        }
        // From the back, so that each deletion leaves the pages still to visit where they were.
        for (int index = document.Pages().Count(); index >= 1 && document.Pages().Count() > 1; --index) {
            HostPage page = document.Pages().Item(index);
            if (!pageHasArtwork(page)) page.Delete();
        }
    }
    if (ungrouped && askOkCancel("文件有页面没有群组，是否要群组？")) {
        for (const HostPage& page : document.Pages().Items()) {
            for (const HostLayer& layer : page.Layers().Items()) {
                if (layer.IsSpecial() || layer.Name() == kScratchLayer) continue;
                // Grouping goes layer by layer, so a page whose layers were not merged above gets
                // a group for each layer with two or more shapes.
                if (layer.Shapes().Count() > 1) layer.Shapes().All().Group();
            }
        }
    }
    result.bookPages = countBookPages(document);
    const int pages = document.Pages().Count();
    // The position is restored, not the page: from position 7 with 5 pages left, page 5 is
    // activated.
    document.Pages().Item(active <= pages ? std::max(active, 1) : pages).Activate();
    return result;
}

}  // namespace ovelin
