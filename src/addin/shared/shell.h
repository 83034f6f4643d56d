#pragma once

// What the whole add-in knows of its own windows: flags shared by the palette, the entry class and the
// separation preview, set and cleared only by them.

namespace ovelin {

struct ShellFlags {
    bool paletteShown = false;           ///< The palette is shown inside the host window.
    bool separationPreviewOpen = false;  ///< The separation preview is open.
    bool paletteDocked = false;          ///< Docked at an edge of the host window and sliding out of sight.
    bool watcherRunning = false;         ///< The background watcher's timer runs.
};

ShellFlags& shellFlags();

}  // namespace ovelin
