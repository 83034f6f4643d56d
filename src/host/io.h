#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/handles.h"
#include "host/kinds.h"

// Files in and out, and the document's PDF and print settings. Reading and writing are done by
// drawing/formats (.ovl, bitmaps), drawing/pdf (PDF in and out) and drawing/render (rasters); this is
// how tools reach them.

namespace ovelin {

struct HostImportOptions {
    /// Of a layered bitmap: its layers as one picture, or each as a bitmap of its own in a group.
    bool CombineLayers = true;
    /// Of a document with pages: the 1-based pages to take; empty for all.
    std::vector<int> Pages;
    /// Where the import's centre goes, in the API's coordinates; otherwise the centre of the active page.
    bool AtPosition = false;
    double PositionX = 0;
    double PositionY = 0;
};

struct HostExportOptions {
    ImageMode ColorMode = ImageMode::CMYK;
    int ResolutionX = 300;  ///< Dots per inch.
    int ResolutionY = 300;
    bool Smoothing = true;  ///< Anti-aliasing.
    bool TransparentBackground = false;
    bool UseColorProfile = true;  ///< Convert through the colour profile, for RGB and grey.
    bool UseIcc = false;          ///< Embed the profile in the file.
    bool OverprintBlack = false;
    int Quality = 90;  ///< JPEG, 1 to 100.
    /// Of a document range: the 1-based page; 0 for the active page.
    int Page = 0;
    /// Further named options of a filter (PDF and AI exports), as text.
    std::map<std::string, std::string> Named;
};

/// A file read and waiting to be placed.
class HostImportFilter {
public:
    /// Places what was read on the layer it was asked for, selects it and returns it. A second call
    /// throws HostError.
    HostShapeRange Finish();

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::ImportJob> job_;
};

/// An export prepared; the file is written by Finish.
class HostExportFilter {
public:
    /// Named options, set before Finish.
    void SetOption(const std::string& name, const std::string& value);
    /// Writes the file, beside its target and renamed into place. A second call throws HostError.
    void Finish();

private:
    friend struct drawing::api::Access;
    std::shared_ptr<drawing::api::ExportJob> job_;
};

/// The PDF settings kept with a document, by option name; drawing/pdf reads them when publishing.
class HostPdfSettings {
public:
    std::string Author() const;
    void SetAuthor(const std::string& author);
    /// Empty when never set.
    std::string Setting(const std::string& name) const;
    void SetSetting(const std::string& name, const std::string& value);

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
};

/// One plate of the separations: a process ink ("Cyan", "Magenta", "Yellow", "Black") or a spot ink.
class HostSeparationPlate {
public:
    std::string Name() const;
    bool Enabled() const;
    void SetEnabled(bool value);

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
    std::string name_;
};

/// The four process plates, "Cyan", "Magenta", "Yellow" and "Black".
class HostSeparationPlates {
public:
    int Count() const;
    HostSeparationPlate Item(int index) const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
};

class HostSeparations {
public:
    bool Enabled() const;
    void SetEnabled(bool value);
    HostSeparationPlates Plates() const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
};

enum class PrintRange { Document = 0, CurrentPage = 1, Pages = 2, Selection = 3 };

/// Print settings are kept with the document while it is open; changing them is no undo step.
class HostPrintSettings {
public:
    ovelin::PrintRange PrintRange() const;
    void SetPrintRange(ovelin::PrintRange range);
    HostSeparations Separations() const;

private:
    friend struct drawing::api::Access;
    DocumentRef document_;
};

}  // namespace ovelin
