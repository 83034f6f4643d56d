#include "addin/editor/editor.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "addin/shared/command.h"
#include "addin/shared/names.h"
#include "addin/shared/pages.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "platform/settings.h"

namespace ovelin {
namespace fs = std::filesystem;
namespace {

constexpr const char* kExchangeName = "CD_PS.psd";

/// The modes a PSD file holds: a bitmap of another mode goes out in the nearest one.
ImageMode psdMode(ImageMode mode) {
    switch (mode) {
    case ImageMode::BlackAndWhite:
    case ImageMode::Gray: return ImageMode::Gray;
    case ImageMode::Paletted:
    case ImageMode::RGB: return ImageMode::RGB;
    case ImageMode::CMYK:
    case ImageMode::Duotone: break;
    }
    return ImageMode::CMYK;
}

std::string storedEditor() {
    const std::string path = trimmed(readSetting(kEditorSetting).value_or(""));
    if (path.empty()) return {};
    std::error_code error;
    return fs::is_regular_file(fs::path(path), error) ? path : std::string();
}

std::string askForEditor() {
    const std::string path =
        HostApplication().Utility().BrowseFile("程序 (*)", "选择PhotoShop路径...", "", false, "");
    if (!path.empty()) writeSetting(kEditorSetting, path);
    return path;
}

std::vector<HostShape> liveBitmaps(const EditorExchange& exchange) {
    std::vector<HostShape> live;
    for (const HostShape& bitmap : exchange.bitmaps)
        if (bitmap.Exists()) live.push_back(bitmap);
    return live;
}

/// The copy's side: the old one's when the two differ by less than half a unit, else its own.
double snapped(double made, double wanted) { return std::abs(made - wanted) < 0.5 ? wanted : made; }

}  // namespace

EditorExchange& editorExchange() {
    static EditorExchange exchange;
    return exchange;
}

fs::path exchangeFile() { return temporaryFolder() / kExchangeName; }

std::optional<long long> modificationSeconds(const fs::path& file) {
    std::error_code error;
    const auto time = fs::last_write_time(file, error);
    if (error) return std::nullopt;
    return std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
}

EditStart startExternalEdit(HostDocument document, bool several) {
    EditStart result;
    const HostShapeRange selection = document.SelectionRange();
    if (selection.Count() == 0) return result;
    if (selection.Count() >= 2 && !several) {
        result.refusal = "请选择单个位图！";
        return result;
    }
    HostShape first = selection.Item(1);
    if (first.Type() != ShapeType::Bitmap) {
        result.refusal = "只能选择位图！";
        return result;
    }
    std::vector<HostShape> bitmaps;
    for (const HostShape& shape : selection.Items())
        if (shape.Type() == ShapeType::Bitmap) bitmaps.push_back(shape);

    // The first bitmap alone goes out, as it lies on the page, in its own mode and resolution.
    const HostBitmap picture = first.Bitmap();
    HostExportOptions options;
    options.ColorMode = psdMode(picture.Mode());
    options.ResolutionX = options.ResolutionY =
        std::clamp(std::max(picture.ResolutionX(), picture.ResolutionY()), 1, 10000);
    options.Smoothing = picture.Mode() != ImageMode::BlackAndWhite;
    options.TransparentBackground = true;
    const fs::path file = exchangeFile();
    document.ClearSelection();
    first.Select();
    document.ExportWithOptions(file.string(), FileFormat::Psd, ExportRange::Selection, options);

    EditorExchange& exchange = editorExchange();
    exchange.document = document;
    exchange.bitmaps = std::move(bitmaps);
    exchange.fileSeconds = modificationSeconds(file);

    std::string editor = storedEditor();
    if (editor.empty()) editor = askForEditor();
    if (editor.empty()) return result;
    exchange.watching = true;
    if (!startProcess({editor, file.string()})) {
        exchange.watching = false;
        result.failure = "无法启动图像编辑程序：" + editor;
        return result;
    }
    result.started = true;
    return result;
}

bool chooseEditor() { return !askForEditor().empty(); }

bool editedFileSaved() {
    EditorExchange& exchange = editorExchange();
    if (!exchange.watching) return false;
    if (liveBitmaps(exchange).empty()) {
        exchange.watching = false;
        return false;
    }
    const auto seconds = modificationSeconds(exchangeFile());
    return seconds && seconds != exchange.fileSeconds;
}

EditUpdate updateEditedBitmaps(bool combineLayers) {
    EditUpdate result;
    EditorExchange& exchange = editorExchange();
    const std::vector<HostShape> old = liveBitmaps(exchange);
    if (old.empty()) {
        exchange.watching = false;
        return result;
    }
    const fs::path file = exchangeFile();
    const auto seconds = modificationSeconds(file);
    if (!seconds || seconds == exchange.fileSeconds) return result;

    HostDocument document = exchange.document;
    std::vector<HostShape> copies;
    try {
        CommandScope command(document, "更新图片");
        HostImportOptions options;
        options.CombineLayers = combineLayers;
        HostShapeRange placed = document.ActiveLayer().ImportFile(file.string(), FileFormat::Psd, options);
        HostShape imported = placed.Count() == 1 ? placed.Item(1) : placed.Group();
        for (HostShape bitmap : old) {
            HostShape copy = imported.Duplicate();
            const Size made = copy.GetSize(), wanted = bitmap.GetSize();
            const double width = snapped(made.width, wanted.width),
                         height = snapped(made.height, wanted.height);
            if (width != made.width || height != made.height) copy.SetSize(width, height);
            copy.AlignToShape(Align::Centre, bitmap);
            copy.SetName(bitmap.Name());
            takePlace(copy, bitmap);
            copies.push_back(copy);
        }
        imported.Delete();
    } catch (const HostError& error) {
        result.error = error.what();
        return result;
    }
    exchange.bitmaps = std::move(copies);
    exchange.fileSeconds = seconds;
    exchange.watching = false;
    result.replaced = static_cast<int>(exchange.bitmaps.size());
    return result;
}

void finishExternalEdit() {
    std::error_code ignored;
    fs::remove(exchangeFile(), ignored);
    EditorExchange& exchange = editorExchange();
    exchange.bitmaps.clear();
    exchange.document = HostDocument();
}

}  // namespace ovelin
