#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/handles.h"
#include "host/kinds.h"

// What the host's window shows, and the services around it. All of it is state kept in drawing/api
// (drawing/api/state.h), which the Qt window observes and draws; none of it changes a document or
// makes an undo step.

namespace ovelin {

/// How a document window looks at its page.
class HostView {
public:
    ovelin::DisplayMode DisplayMode() const;
    void SetDisplayMode(ovelin::DisplayMode mode);
    /// Shows inks as they print over each other.
    bool SimulateOverprints() const;
    void SetSimulateOverprints(bool value);
    /// Screen pixels to a millimetre; 0 until the window has been shown.
    double Zoom() const;
    void SetZoom(double pixelsPerMillimetre);
    /// Zooms to the whole active page.
    void FitView();
    /// Zooms to the selection; to the page when nothing is selected.
    void ZoomToSelection();
    /// Scrolls so that the selection is in sight, keeping the zoom.
    void ShowSelection();

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
};

class HostWindow {
public:
    HostWindow() = default;
    bool IsNull() const { return !document_; }
    HostDocument Document() const;
    HostView ActiveView() const;
    void Activate();
    /// Asks the window to redraw.
    void Refresh();

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
};

/// The document windows, one for each open document, in order of opening.
class HostWindows {
public:
    int Count() const;
    HostWindow Item(int index) const;

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::ApplicationState> application_;
};

enum class WindowState { Normal = 0, Minimised = 1, Maximised = 2 };

/// The host's main window, into which the palette docks.
class HostAppWindow {
public:
    /// The native window id, 0 while there is no window (in tests, or before the window is shown).
    std::uintptr_t Handle() const;
    ovelin::WindowState WindowState() const;
    void SetWindowState(ovelin::WindowState state);

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::ApplicationState> application_;
};

/// Progress of a long command in the status bar, with a cancel button.
class HostStatus {
public:
    /// Starts showing `text` at 0 %; with `canAbort` the person may cancel.
    void BeginProgress(const std::string& text = "", bool canAbort = false);
    /// 0 to 100; clamped.
    void SetProgress(int percent);
    int Progress() const;
    void SetProgressMessage(const std::string& text);
    /// Whether the person asked to cancel since BeginProgress.
    bool Aborted() const;
    /// Tolerates an end without a begin.
    void EndProgress();

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::ApplicationState> application_;
};

class HostUtility {
public:
    /// Batches nest; an end without a begin is ignored. Geometry stays current inside them.
    void BatchBegin();
    void BatchEnd();
    bool InBatch() const;
    /// A file dialog (platform/prompts.h). `filter` lists "名称 (*.a;*.b)" entries joined by "|".
    /// Returns the chosen path, empty when cancelled.
    std::string BrowseFile(const std::string& filter = "", const std::string& title = "",
                           const std::string& folder = "", bool saving = false,
                           const std::string& fileName = "");
    /// Empty when cancelled.
    std::string BrowseFolder(const std::string& title = "", const std::string& folder = "");
    /// With its parents. True when it exists afterwards.
    bool CreateFolder(const std::string& path);
    /// True when the file is gone afterwards.
    bool DeleteFile(const std::string& path);
    /// The folder and all in it. True when it is gone afterwards.
    bool RemoveFolder(const std::string& path);
    /// A folder of this program's own for scratch files, with a closing "/".
    std::string TempFolder();

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::ApplicationState> application_;
};

/// A list of colours to choose from.
class HostPalette {
public:
    std::string Name() const;
    int ColorCount() const;
    /// 1-based; a free colour. Throws HostError outside 1..ColorCount().
    HostColor Color(int index) const;
    /// The colour's name as the palette shows it.
    std::string ColorName(int index) const;

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::ApplicationState> application_;
    int index_ = 0;
};

class HostPalettes {
public:
    int Count() const;
    HostPalette Item(int index) const;
    /// By exact name; throws HostError when there is none.
    HostPalette Item(const std::string& name) const;

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::ApplicationState> application_;
};

/// An add-in's script project that the host keeps loaded.
class HostMacroProject {
public:
    std::string Name() const;
    /// Unloads it; its handle throws from then on.
    void Unload();

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::ApplicationState> application_;
    std::string name_;
};

class HostMacroProjects {
public:
    int Count() const;
    HostMacroProject Item(int index) const;
    /// By name; throws HostError when no such project is loaded.
    HostMacroProject Item(const std::string& name) const;

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::ApplicationState> application_;
};

}  // namespace ovelin
