#include "drawing/formats/document_file.h"

#include "drawing/formats/bitmap_file.h"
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

}  // namespace

Reading readDocumentFile(const std::filesystem::path& file) {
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

}  // namespace ovelin::drawing
