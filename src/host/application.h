#pragma once

#include <string>

#include "host/colour.h"
#include "host/handles.h"
#include "host/kinds.h"

namespace ovelin {

/// The host itself, one for the process. Handles made by default construction all refer to it.
class HostApplication {
public:
    HostApplication();

    /// The version the host reports: 17. Tests may set another to reach a tool's other branches.
    int VersionMajor() const;
    void SetVersionMajor(int version);
    /// The folder of the program, with a closing "/".
    std::string Path() const;

    // Documents.
    HostDocuments Documents() const;
    /// Null when no document is open.
    HostDocument ActiveDocument() const;
    /// A new document of `pages` pages of that size in millimetres, made the active one.
    HostDocument CreateDocument(double width = 210, double height = 297, int pages = 1);
    /// Opens any supported file (drawing/formats, drawing/pdf) as a new active document. A PDF opens as
    /// an unsaved .ovl of the same name in the same folder; the source is never written. Throws HostError.
    HostDocument OpenDocument(const std::string& path);

    // Shortcuts to the active document; each throws HostError when none is open.
    HostPage ActivePage() const;
    HostLayer ActiveLayer() const;
    HostShape ActiveShape() const;
    HostShape SelectionShape() const;
    HostShapeRange SelectionRange() const;
    HostWindow ActiveWindow() const;
    /// The active document's unit; millimetres when no document is open.
    ovelin::Unit Unit() const;

    // Free colours.
    HostColor CreateColor(ColorType type = ColorType::CMYK) const;
    HostColor CreateCMYKColor(double cyan, double magenta, double yellow, double black) const;
    HostColor CreateRGBColor(double red, double green, double blue) const;
    HostColor CreateGrayColor(double level) const;
    HostColor CreateSpotColor(const std::string& inkName, const HostCmyk& equivalent,
                              double tint = 100) const;
    HostColor CreateRegistrationColor() const;
    /// From ToString's form; throws HostError when the text is not a colour.
    HostColor CreateColorFromString(const std::string& text) const;

    HostImportOptions CreateImportOptions() const;
    HostExportOptions CreateExportOptions() const;

    // Batch switches: state that tools save and restore; the document stays current whatever they say.
    bool SpeedMode() const;
    void SetSpeedMode(bool value);
    bool EventsOn() const;
    void SetEventsOn(bool value);
    /// Asks every window to redraw.
    void Refresh();

    HostWindows Windows() const;
    HostAppWindow AppWindow() const;
    HostStatus Status() const;
    HostUtility Utility() const;
    HostPalettes Palettes() const;
    HostMacroProjects MacroProjects() const;

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::ApplicationState> application_;
};

}  // namespace ovelin
