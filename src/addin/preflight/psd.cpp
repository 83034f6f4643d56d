/*
 * Swaps a bitmap for its PSD round trip by exporting it, importing the file, duplicating the
 * import and fitting the duplicate to the old shape. recreateThroughPsd wraps convertThroughPsd
 * and carries the merge mode over. The old bitmap is deleted on the way, so callers must go on
 * with the returned shape.
 */
#include "addin/preflight/psd.h"

#include <cmath>

#include "platform/folders.h"

namespace ovelin {

HostShape convertThroughPsd(HostDocument document, HostShape bitmap, int dpi, ImageMode mode, bool smoothing,
                            bool transparent) {
    if (dpi <= 0) throw HostError("位图精度必须大于0");
    const std::string path = (temporaryFolder() / "CD_CMYK.psd").string();
    // The export below takes the selection, so the bitmap has to be selected first.
    bitmap.Select();
    HostExportOptions options;
    options.ColorMode = mode;
    options.ResolutionX = options.ResolutionY = dpi;
    options.Smoothing = smoothing;
    options.TransparentBackground = transparent;
    document.ExportWithOptions(path, FileFormat::Psd, ExportRange::Selection, options);
    HostShape imported = document.ActiveLayer().ImportFile(path, FileFormat::Psd).Item(1);
    HostShape result = imported.Duplicate();
    const Size wanted = bitmap.GetSize(), made = result.GetSize();
    // Each axis is decided alone: for a wanted width of 100, a made width of 100.3 snaps back to
    // 100, while 100.5 stays.
    const double width = std::abs(made.width - wanted.width) < 0.5 ? wanted.width : made.width;
    const double height = std::abs(made.height - wanted.height) < 0.5 ? wanted.height : made.height;
    if (width != made.width || height != made.height) result.SetSize(width, height);
    // Alignment and stacking both refer to the old bitmap, so it may only be deleted after them.
    result.AlignToShape(Align::Centre, bitmap);
    result.OrderNextTo(bitmap);
    bitmap.Delete();
    imported.Delete();
    result.Select();
    return result;
}

HostShape recreateThroughPsd(HostShape bitmap, const HostBitmapOptions& options) {
    // Read before the conversion, which deletes `bitmap`.
    const HostTransparency transparency = bitmap.Transparency();
    const TransparencyType type = transparency.Type();
    const MergeMode merge = type == TransparencyType::None ? MergeMode::Normal : transparency.MergeMode();
    HostShape made = convertThroughPsd(bitmap.Document(), bitmap, options.resolution, options.mode,
                                       options.antiAliasing, options.transparentBackground);
    if (type != TransparencyType::None) {
        HostTransparency kept = made.Transparency();
        kept.ApplyUniformTransparency(0);
        kept.SetMergeMode(merge);
        made = made.ConvertToBitmap(options);
    }
    return made;
}

}  // namespace ovelin
