#pragma once

#include <set>
#include <string>
#include <vector>

#include "host/host.h"

// The plates of a document for the separation preview, and the overlay that hides some of them in the
// view. Nothing here prints: the overlay lies on a master layer that is neither printable nor editable,
// and rectangles in merge mode 10 take their fill's inks out of everything below them.

namespace ovelin {

/// The preview's own changes to a document (its overlay, the overprint it gives black for a while and
/// takes back): one group, rolled back when a call in it fails, kept out of the person's history, so that
/// the preview leaves no step behind and no Undo brings any of it back.
class PreviewStep {
public:
    explicit PreviewStep(HostDocument document);
    ~PreviewStep();
    PreviewStep(const PreviewStep&) = delete;
    PreviewStep& operator=(const PreviewStep&) = delete;

private:
    HostDocument document_;
    int exceptions_;
};

/// One row of the preview: the plate's name as shown (青色, 品红, 黄色, 黑色 or the ink's name) and its
/// colour's text, at full tint.
struct Plate {
    std::string name;
    std::string colour;
    bool operator==(const Plate&) const = default;
};

inline constexpr const char* kOverlayPrefix = "Malvor_";
inline constexpr const char* kPageBorder = "Malvor_pagebr";
inline constexpr const char* kFillTag = "CD_OvF";
inline constexpr const char* kOutlineTag = "CD_OvO";

/// The Chinese name of a process plate of the print settings; other names stay as they are.
std::string plateName(const std::string& printName);
bool isProcessPlate(const std::string& name);
/// The process plates' letters in list order ("CMYK"), each plate adding its own.
std::string processLetters(const std::vector<std::string>& names);
/// "4C + 2S  共6个色".
std::string plateCountCaption(const std::vector<std::string>& names);

/// The plates of the print settings, then the spot inks of the active page (or of the selection), each
/// name once, in the order met. Shapes whose fill or outline is pure process black and does not overprint
/// yet are set to overprint and tagged, so that untagBlackOverprint can set them back.
std::vector<Plate> collectPlates(HostDocument document, bool selectionOnly);

/// Every shape of every page of every open document, clips included, loses the overprint that
/// collectPlates gave it, and its name gets back what it was.
void untagBlackOverprint();

/// Whether the layer is the preview's overlay: a master layer "辅助" holding nothing but its rectangles.
bool isOverlayLayer(const HostLayer& layer);
/// The overlay layer of the document, null when there is none.
HostLayer overlayLayer(HostDocument document);
/// Deletes the overlay layers of the document; true when there was one.
bool removeOverlay(HostDocument document);
void removeOverlays();

/// Draws the overlay for the active page anew: one rectangle a plate, filled with the plate's colour
/// when it is hidden, over everything on the page (or the selection), above all layers.
HostLayer buildOverlay(HostDocument document, const std::vector<Plate>& plates,
                       const std::set<std::string>& hidden, bool selectionOnly);
/// Hides or shows one plate's ink in the overlay; hiding black also outlines the page.
void setPlateHidden(HostDocument document, const Plate& plate, bool hidden);

}  // namespace ovelin
