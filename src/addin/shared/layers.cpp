/*
 * Tidies a document's layers and clip editing through host calls. Both functions act on the host's
 * current state, so mergeLayers activates each page it changes and leaveEditMode asks again after
 * every level it closes.
 */
#include "addin/shared/layers.h"

namespace ovelin {

void mergeLayers(HostDocument document, bool group) {
    HostPage active = document.ActivePage();
    for (HostPage page : document.Pages().Items()) {
        if (page.Layers().Count() <= 2) continue;
        page.Activate();
        const auto layers = page.Layers().Items();  // taken before the merge layer exists
        HostLayer merged = page.CreateLayer("合并");
        for (HostLayer layer : layers) {
            if (layer.IsSpecial() || layer.Name() == kScratchLayer) continue;
            layer.Shapes().All().MoveToLayer(merged);
            layer.Delete();
        }
        merged.Activate();
        if (group && merged.Shapes().Count() > 0) merged.Shapes().All().Group();
        // The final name is given only after the ordinary layers are deleted, one of which may
        // have borne it.
        merged.SetName("图层 1");
    }
    if (!active.IsNull() && active.Exists()) active.Activate();
}

void leaveEditMode(HostDocument document) {
    while (document.IsEditing()) {
        HostPowerClip clip = document.ActivePowerClip();
        if (clip.IsNull()) return;
        const HostShape container = clip.Container();
        clip.FinishEditing();
        // The same container after FinishEditing means the round closed nothing, and going on
        // would repeat it forever.
        if (document.IsEditing() && document.ActivePowerClip().Container() == container) return;
    }
}

}  // namespace ovelin
