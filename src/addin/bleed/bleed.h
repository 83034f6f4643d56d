#pragma once

#include <functional>
#include <string>

#include "addin/bleed/settings.h"
#include "host/host.h"

// The automatic bleed ("自动加出血"): the artwork of the selection is carried beyond the trim, the
// selection's bounds, by the bleed width. Every shape at an edge of the trim gets copies of itself
// mirrored (or stretched) outwards across that edge, cut to the bleed box, and then welded to it, merged
// with it into one bitmap, or kept beside it, by its kind. Clip containers are widened and their contents
// get bleed of their own, against their own bounds. At the end what was collected is grouped, and the
// whole run is one undo step, taken back entirely when anything fails.

namespace ovelin {

/// How far a run has got, for the splash.
struct BleedProgress {
    int done = 0;
    int total = 0;
    int seconds = 0;     ///< Since the run began.
    std::string status;  ///< Empty until a third is done.
    unsigned colour = 0x008000;
};
using BleedProgressSink = std::function<void(const BleedProgress&)>;

struct BleedResult {
    bool ran = false;  ///< False when refused or failed; the document is then as before.
    HostShape group;   ///< What was collected, grouped; null when nothing was.
    int shapes = 0;    ///< Shapes treated, nested ones included.
};

/// The run on the document's selection. Says "请选择对象！" when nothing is selected, and shows a failure's
/// description under "出错啦！" after taking the whole run back.
BleedResult autoBleed(HostDocument document, const BleedOptions& options,
                      const BleedProgressSink& progress = {});

/// The run as the quick command starts it: the options read from the settings first, a value that cannot
/// be read reported under "出错啦！".
BleedResult runAutoBleed(HostDocument document, const BleedProgressSink& progress = {});

/// Whether the shape is, or holds within groups and clips, one of the host's own effects.
bool holdsSpecialEffects(const HostShape& shape);

/// Bleed frame ("加出血框"): asks for a width and draws an unfilled red rectangle that much beyond the
/// selection, or beyond each selected shape when `perShape`. The answer is kept as "Bl_I".
bool addBleedFrame(HostDocument document, bool perShape);

/// Bleed guides ("加辅助线"): four guides that far beyond the selection, or each selected shape. The answer
/// is kept as "BlG_I".
bool addBleedGuides(HostDocument document, bool perShape);

}  // namespace ovelin
