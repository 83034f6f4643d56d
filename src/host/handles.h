#pragma once

#include <cstdint>
#include <memory>

// What all host handles have in common. A handle is a small value: copying it copies a reference to the
// same object in the same document, never the object. Include host/host.h to use them.
//
// A handle stays valid while its object exists: through grouping, moving, conversion to curves and undo
// and redo. Once its object is gone for good (deleted and not brought back by an undo, or its document
// closed) every call on it throws HostError and changes nothing. A default-constructed handle is null:
// IsNull() is true and every other call throws.

namespace ovelin::drawing::api {
/// Opens handles up to the implementation, and only to it.
struct Access;
class ApplicationState;
class DocumentState;
class ColourSlot;
class CurveSlot;
class ImportJob;
class ExportJob;
}  // namespace ovelin::drawing::api

namespace ovelin {

/// Identifies a page, a layer or a shape within its document. Ids are never reused.
using HostId = std::int64_t;

class HostApplication;
class HostAppWindow;
class HostBitmap;
class HostBitmapPalette;
class HostBitmapPaletteEntry;
class HostColor;
class HostCrossPoints;
class HostCurve;
class HostDataField;
class HostDataFields;
class HostDocument;
class HostDocuments;
class HostEffect;
class HostEffects;
class HostFill;
class HostFountainColor;
class HostFountainColors;
class HostFountainFill;
class HostLayer;
class HostLayers;
class HostMacroProjects;
class HostNode;
class HostNodeRange;
class HostNodes;
class HostOutline;
class HostPage;
class HostPages;
class HostPalettes;
class HostPatternFill;
class HostPdfSettings;
class HostPowerClip;
class HostPrintSettings;
class HostSeparations;
class HostSeparationPlates;
class HostSeparationPlate;
class HostSegment;
class HostSegmentRange;
class HostSegments;
class HostShape;
class HostShapeRange;
class HostShapes;
class HostStatus;
class HostSubPath;
class HostSubPaths;
class HostSymbol;
class HostText;
class HostTextRange;
class HostTextRanges;
class HostTransparency;
class HostUtility;
class HostView;
class HostWindow;
class HostWindows;
struct HostImportOptions;
struct HostExportOptions;
class HostImportFilter;
class HostExportFilter;

using DocumentRef = std::shared_ptr<drawing::api::DocumentState>;

}  // namespace ovelin
