#include "drawing/formats/document_file.h"

#include <cmath>
#include <cstdio>

#include "drawing/formats/bitmap_file.h"
#include "drawing/formats/limits.h"
#include "drawing/formats/ovl.h"
#include "host/error.h"
#include "platform/files.h"

namespace ovelin::drawing {
namespace {

/// One page of the picture's size holding the picture, or a PSD's visible layers, on its first layer.
Drawing bitmapDocument(const std::filesystem::path& file, bool psd) {
    Page page;
    Size size;
    std::vector<Shape> shapes;
    if (psd) {
        const LayeredBitmap picture = readPsdLayers(file);
        size = {picture.width * kMmPerInch / picture.resolution.x,
                picture.height * kMmPerInch / picture.resolution.y};
        shapes = layerShapes(picture);
    } else {
        const BitmapReading reading = readBitmap(file);
        size = reading.size();
        shapes = {bitmapShape(reading)};
    }
    page.info.size = size;
    page.layers.push_back({.shapes = std::move(shapes)});
    Drawing drawing;
    drawing.master.info.size = size;
    drawing.pages.push_back(std::move(page));
    return drawing;
}

std::string millimetres(double mm) {
    char text[32];
    std::snprintf(text, sizeof text, mm < 1e9 ? "%.0f" : "%.3g", mm);
    return text;
}

/// A page that PDF cannot hold (past 200 inches a side, or of no size) is refused as the file opens: it
/// could be neither shown nor published.
void refuseImpossiblePages(const Reading& reading, const std::filesystem::path& file) {
    const Drawing& drawing = reading.drawing;
    constexpr double kLargestMm = kMaxPagePoints / 72 * kMmPerInch, kLeastMm = 0.001;
    for (size_t i = 0; i < drawing.pages.size(); ++i) {
        const std::optional<Size>& own = drawing.pages[i].info.size;
        const std::optional<Size>& size = own ? own : drawing.master.info.size;
        if (!size) continue;
        const double width = size->width, height = size->height;
        const std::string page = drawing.pages.size() > 1 ? "第 " + std::to_string(i + 1) + " 页" : "页面";
        // Below a thousandth of a millimetre, the least that any length of ours may be, a page has no size
        // that a PDF could give it: what was written for it would be drawn around a point.
        if (!(width >= kLeastMm && height >= kLeastMm && std::isfinite(width) && std::isfinite(height)))
            throw HostError("无法打开“" + file.filename().string() + "”：" + page + "没有尺寸");
        if (width > kLargestMm + 0.01 || height > kLargestMm + 0.01)
            throw HostError("无法打开“" + file.filename().string() + "”：" + page + "有 " +
                            millimetres(width) + " × " + millimetres(height) +
                            " 毫米，超出 PDF 页面的上限 5080 毫米");
    }
}

Reading readAny(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* bitmap : {".jpg", ".jpeg", ".png", ".bmp", ".gif", ".tif", ".tiff", ".psd"})
        if (extension == bitmap) return {bitmapDocument(file, extension == ".psd"), {}};
    if (extension != ".ovl") return readForeignFile(file);
    try {
        return {loadOvl(file), {}};
    } catch (const FileError& error) {
        throw HostError(error.what());
    }
}

}  // namespace

Reading readDocumentFile(const std::filesystem::path& file) {
    Reading reading = readAny(file);
    refuseImpossiblePages(reading, file);
    return reading;
}

}  // namespace ovelin::drawing
