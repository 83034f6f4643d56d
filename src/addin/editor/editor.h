#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

// A bitmap edited in another program: the bitmap is written as a PSD file, the editor the person chose
// is started on it, and when the editor saves, a copy of the edited picture takes the place of the
// bitmap, or of every bitmap that was selected with it.
//
// The file is always "CD_PS.psd" in the program's own temporary folder, which only this user can
// reach, so nobody else can put a picture there for us to import. The editor is started with the
// file's path as its one argument, never through a shell.

namespace ovelin {

/// What one exchange keeps between its steps. There is one exchange at a time.
struct EditorExchange {
    HostDocument document;           ///< Of the bitmaps; the picture comes back into it and no other.
    std::vector<HostShape> bitmaps;  ///< Under editing: the selected ones, then their copies.
    bool watching = false;           ///< Waiting for the editor's first save.
    /// The file's time when it was last written or read back, in whole seconds.
    std::optional<long long> fileSeconds;
};

EditorExchange& editorExchange();

/// The exchange file.
std::filesystem::path exchangeFile();
/// A file's modification time in whole seconds; nothing when it cannot be read.
std::optional<long long> modificationSeconds(const std::filesystem::path& file);

/// The setting that holds the editor's path.
constexpr const char* kEditorSetting = "PS";

struct EditStart {
    /// Why nothing was done, for the person; empty when the selection was taken.
    std::string refusal;
    /// The bitmap was written and the editor started on it.
    bool started = false;
    /// What went wrong after the checks passed (the file, the editor), for the person.
    std::string failure;
};

/// "PS修图": checks the selection (one bitmap, or with `several` any number of them led by a bitmap),
/// writes the first as the exchange file in its own mode and resolution, asks for the editor when the
/// setting names no file, and starts it. Only the selected bitmaps are kept, and only once the checks
/// passed. Changes nothing in the document.
EditStart startExternalEdit(HostDocument document, bool several);

/// "PS路径": asks for the editor's program and keeps it. False when the person cancelled.
bool chooseEditor();

struct EditUpdate {
    int replaced = 0;   ///< Bitmaps that took the edited picture.
    std::string error;  ///< Why the picture could not come back; the document is then unchanged.
};

/// Reads the exchange file back when it changed since it was last written or read, and puts a copy of
/// it in place of each bitmap under editing that is still there, in that bitmap's document: at its place
/// in the stacking order, with its name, centred on it; a copy within half a unit of the old width or
/// height takes it. `combineLayers` reads the file's layers as one picture. One undo step "更新图片";
/// without a change, or without bitmaps, the document is left alone. An exchange whose bitmaps are all
/// gone ends.
EditUpdate updateEditedBitmaps(bool combineLayers);

/// Whether the watcher should read the file back now: an exchange waits for its first save and the
/// file's time differs from the one kept. A file that cannot be read is no change.
bool editedFileSaved();

/// "完成编辑": removes the exchange file and forgets the bitmaps.
void finishExternalEdit();

}  // namespace ovelin
