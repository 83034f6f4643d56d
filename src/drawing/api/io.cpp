/*
 * Brings outside files onto a layer and writes the document out as bitmaps, PDF or its own format.
 * Both directions take two steps: Import or Export checks its arguments and fills a job, and
 * Finish on the returned filter does the placing or the writing, once per job. Import reads the
 * file at once, so its Finish works on shapes already in memory, whereas Export records just the
 * request, so the output shows the document as it stands when Finish runs. The settings methods in
 * between read and write the DocumentState that stateOf finds for their document.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "drawing/api/operations.h"
#include "drawing/api/slots.h"
#include "drawing/colour/colour_models.h"
#include "drawing/formats/bitmap_file.h"
#include "drawing/formats/ovl.h"
#include "drawing/formats/scene_export.h"
#include "drawing/pdf/reader.h"
#include "drawing/pdf/writer.h"
#include "drawing/render/render.h"
#include "platform/files.h"
#include "platform/prompts.h"

namespace ovelin {

using namespace drawing::api;
using drawing::NodeId;
using drawing::Shape;

namespace drawing::api {

/// A file read and waiting for its place on a layer.
class ImportJob {
public:
    DocumentRef document;
    NodeId layer = 0;
    std::vector<Shape> shapes;  ///< Centred on the origin, in millimetres.
    Point at;                   ///< Where their centre goes, in layer space.
    /// Of the file, for a document that has none yet.
    std::vector<drawing::OutputIntent> outputIntents;
    // Set once the shapes are in the model, so that a second Finish throws instead of inserting
    // them again.
    bool finished = false;
};

}  // namespace drawing::api

namespace {

// Keeps the dot: "Photo.JPG" gives ".jpg", and a name without an extension gives an empty string,
// which matches none of the comparisons below.
std::string lowerExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative values, which the
    // bytes of a non-ASCII extension can be where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The ordinary layers' shapes of a page, as one shape: a group when there are several.
std::optional<Shape> pageAsShape(const drawing::Page& page) {
    std::vector<Shape> shapes;
    for (const drawing::Layer& layer : page.layers)
        if (layer.info.role == drawing::LayerRole::Ordinary)
            for (const Shape& shape : layer.shapes) shapes.push_back(shape);
    // Callers skip a page that yields nothing, so an empty page leaves no empty group behind.
    if (shapes.empty()) return std::nullopt;
    if (shapes.size() == 1) return shapes.front();
    return drawing::makeGroup(std::move(shapes));
}

// An explicit format decides the reader; the extension counts for Auto, and for recognising a PSD
// among the bitmaps. Paged files give one shape per wanted page. Only the last route, through
// readForeignFile, fills outputIntents.
std::vector<Shape> readForImport(const std::string& path, FileFormat format, const HostImportOptions& options,
                                 std::vector<drawing::OutputIntent>& outputIntents) {
    const std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file)) throw HostError("找不到文件：" + path);
    const std::string extension = lowerExtension(file);
    std::vector<Shape> shapes;
    // Pages counts from 1 and the argument from 0, so index 0 is wanted when Pages holds 1. An
    // empty list means the whole file.
    const auto wanted = [&](size_t page) {
        return options.Pages.empty() || std::find(options.Pages.begin(), options.Pages.end(),
                                                  static_cast<int>(page) + 1) != options.Pages.end();
    };
    if (format == FileFormat::Ovl || (format == FileFormat::Auto && extension == ".ovl")) {
        // importOvlPages takes indexes from 0: pages 1 and 3 are passed as 0 and 2. An empty list
        // is passed on empty.
        std::vector<int> fromZero;
        for (int page : options.Pages) fromZero.push_back(page - 1);
        for (const drawing::Page& page : drawing::importOvlPages(file, fromZero))
            if (auto shape = pageAsShape(page)) shapes.push_back(std::move(*shape));
        return shapes;
    }
    // PNG, BMP and GIF are recognised by extension under Auto. With another explicit format, such
    // as Pdf, a file named .jpg still goes to readForeignFile.
    const bool bitmap =
        format == FileFormat::Jpeg || format == FileFormat::Tiff || format == FileFormat::Psd ||
        (format == FileFormat::Auto &&
         (extension == ".jpg" || extension == ".jpeg" || extension == ".png" || extension == ".bmp" ||
          extension == ".tif" || extension == ".tiff" || extension == ".psd" || extension == ".gif"));
    if (bitmap) {
        // Unless layers are to be combined, a PSD keeps them as separate shapes: several become
        // one group, a single one is returned bare, and none gives an empty list, which Import
        // reports as an error.
        if (!options.CombineLayers && (format == FileFormat::Psd || extension == ".psd")) {
            auto layers = drawing::layerShapes(drawing::readPsdLayers(file));
            if (layers.size() == 1) return layers;
            if (!layers.empty()) shapes.push_back(drawing::makeGroup(std::move(layers)));
            return shapes;
        }
        shapes.push_back(drawing::bitmapShape(drawing::readBitmap(file)));
        return shapes;
    }
    drawing::Reading reading = drawing::readForeignFile(file);
    // Shown before the pages are looked at, so the warnings appear even when no wanted page has
    // anything to import.
    for (const std::string& warning : reading.warnings)
        showMessage(warning, "温馨提示", MessageIcon::Warning);
    outputIntents = std::move(reading.drawing.info.outputIntents);
    for (size_t page = 0; page < reading.drawing.pages.size(); ++page)
        if (wanted(page))
            if (auto shape = pageAsShape(reading.drawing.pages[page])) shapes.push_back(std::move(*shape));
    return shapes;
}

}  // namespace

HostImportFilter HostLayer::Import(const std::string& path, FileFormat format) {
    return Import(path, format, HostImportOptions{});
}

// Does all the reading and parsing but leaves the layer as it is. A file that cannot be read
// therefore fails here, before there is a filter to finish.
HostImportFilter HostLayer::Import(const std::string& path, FileFormat format,
                                   const HostImportOptions& options) {
    DocumentState& state = stateOf(document_);
    checkLayer(state, id_);
    auto job = std::make_shared<ImportJob>();
    job->document = document_;
    job->layer = id_;
    job->shapes =
        onFile("无法导入", path, [&] { return readForImport(path, format, options, job->outputIntents); });
    // Guarantees that Finish has at least one shape to place.
    if (job->shapes.empty()) throw HostError("文件中没有可以导入的内容：" + path);
    // The position is converted to layer space now, using the page the layer belongs to at this
    // moment. Without AtPosition, the point keeps its default.
    if (options.AtPosition)
        job->at = state.toLayer(state.pageFor(id_), {options.PositionX, options.PositionY});
    HostImportFilter filter;
    Access::job(filter) = std::move(job);
    return filter;
}

HostShapeRange HostLayer::ImportFile(const std::string& path, FileFormat format) {
    return Import(path, format).Finish();
}

HostShapeRange HostLayer::ImportFile(const std::string& path, FileFormat format,
                                     const HostImportOptions& options) {
    return Import(path, format, options).Finish();
}

// The document and layer are looked up again, since either may have changed since Import. If an
// insertion throws, finished stays false.
HostShapeRange HostImportFilter::Finish() {
    if (!job_) throw HostError("没有要导入的文件");
    if (job_->finished) throw HostError("这个文件已经导入了");
    DocumentState& state = stateOf(job_->document);
    checkLayer(state, job_->layer);
    std::vector<NodeId> placed;
    {
        Change change(state);
        const NodeId parent = state.targetParent(job_->layer);
        // New shapes may go into a parent other than the layer itself, while the target point is
        // in layer space. With the point at (100, 50) and a parent shifted by (30, 0), the inverse
        // moves the shape to (70, 50) inside the parent, which is (100, 50) on the layer again.
        const Matrix into = (parent == job_->layer ? Matrix{} : state.model.toLayer(parent).inverse());
        for (Shape shape : job_->shapes) {
            shape.transform = shape.transform.then(Matrix::translation(job_->at)).then(into);
            // The child count is read anew for each shape, so each lands after the one before and
            // the file's order is kept.
            placed.push_back(state.model.insertShape(parent, state.model.children(parent).size(), shape));
        }
    }
    job_->finished = true;
    // A PDF brought into a document without a printing condition gives it its own, as opening it would,
    // so that its pages still carry it once they are parsed.
    std::vector<drawing::OutputIntent>& intents = state.model.info().outputIntents;
    if (intents.empty()) intents = job_->outputIntents;
    select(state, placed, true);
    return Access::range(job_->document, placed);
}

// --- PDF out and the document's settings -----------------------------------------------------------------

void HostDocument::PublishToPdf(const std::string& path) {
    DocumentState& state = stateOf(document_);
    if (path.empty()) throw HostError("请指定 PDF 文件的位置");
    state.app()->refuseSourceFile(path);
    // The variable may share the namespace's name: before "::" the compiler looks up only
    // namespaces and types, so drawing::PdfOptions below still resolves.
    const drawing::Drawing drawing = state.model.snapshot();
    drawing::PdfOptions options = drawing::pdfOptionsOf(drawing.info);
    // PDF page numbers count from 1: an active page at index 2 sets both bounds to 3. Other print
    // ranges keep the bounds that pdfOptionsOf gave.
    if (state.printRange == PrintRange::CurrentPage) {
        options.firstPage = options.lastPage = static_cast<int>(state.model.indexOf(state.activePage)) + 1;
    }
    onFile("无法发布", path, [&] { drawing::writePdf(drawing, std::filesystem::path(path), options); });
}

// The author is an ordinary entry of the settings map, so SetSetting with "Author" changes it too.
std::string HostPdfSettings::Author() const { return Setting("Author"); }
void HostPdfSettings::SetAuthor(const std::string& author) { SetSetting("Author", author); }

// A name that was never set reads as an empty string, the same as one set to an empty value.
std::string HostPdfSettings::Setting(const std::string& name) const {
    const auto& settings = stateOf(document_).model.info().pdfSettings;
    const auto found = settings.find(name);
    return found == settings.end() ? "" : found->second;
}

void HostPdfSettings::SetSetting(const std::string& name, const std::string& value) {
    if (name.empty()) throw HostError("设置名称不能为空");
    stateOf(document_).model.info().pdfSettings[name] = value;
}

PrintRange HostPrintSettings::PrintRange() const { return stateOf(document_).printRange; }

// The range check catches integers cast to the enum. The parameter type needs its namespace
// because, inside this class, PrintRange names the method.
void HostPrintSettings::SetPrintRange(ovelin::PrintRange range) {
    if (static_cast<int>(range) < 0 || static_cast<int>(range) > 3) throw HostError("打印范围无效");
    stateOf(document_).printRange = range;
}

HostSeparations HostPrintSettings::Separations() const {
    // The result is dropped: the line serves to run stateOf's lookup before an object tied to the
    // document is handed out.
    stateOf(document_);
    return Access::ofDocument<HostSeparations>(document_);
}

bool HostSeparations::Enabled() const { return stateOf(document_).separations; }
void HostSeparations::SetEnabled(bool value) { stateOf(document_).separations = value; }

HostSeparationPlates HostSeparations::Plates() const {
    stateOf(document_);
    return Access::ofDocument<HostSeparationPlates>(document_);
}

namespace {

// The process plates. Spot inks are the tools' to find, on the pages they look at.
std::vector<std::string> plateNames(const DocumentState&) { return {"Cyan", "Magenta", "Yellow", "Black"}; }

}  // namespace

int HostSeparationPlates::Count() const { return static_cast<int>(plateNames(stateOf(document_)).size()); }

HostSeparationPlate HostSeparationPlates::Item(int index) const {
    const auto names = plateNames(stateOf(document_));
    // Plates count from 1 up to Count: 1 is Cyan, 4 is Black, and 0 or 5 throws.
    if (index < 1 || index > static_cast<int>(names.size())) throw HostError("没有这个印版");
    HostSeparationPlate plate = Access::ofDocument<HostSeparationPlate>(document_);
    Access::name(plate) = names[static_cast<size_t>(index - 1)];
    return plate;
}

std::string HostSeparationPlate::Name() const {
    stateOf(document_);
    return name_;
}

// A plate is on unless its name is a key in disabledPlates, so a document with an empty map has
// them all enabled. Presence of the key decides, not the stored value. Plate objects of the same
// name and document share this state.
bool HostSeparationPlate::Enabled() const { return !stateOf(document_).disabledPlates.contains(name_); }

void HostSeparationPlate::SetEnabled(bool value) {
    DocumentState& state = stateOf(document_);
    if (value)
        state.disabledPlates.erase(name_);
    else
        state.disabledPlates[name_] = true;
}

}  // namespace ovelin

// --- Export ----------------------------------------------------------------------------------------------

namespace ovelin {

namespace drawing::api {

/// An export prepared: what to write, to be done by Finish.
class ExportJob {
public:
    DocumentRef document;
    std::string path;
    // May stay Auto in the job; runExport works out the real format from the path.
    FileFormat format = FileFormat::Auto;
    ExportRange range = ExportRange::Page;
    HostExportOptions options;
    // Set after the writing has succeeded, so an export that throws can be finished again.
    bool finished = false;
};

}  // namespace drawing::api

namespace {

// An explicit format wins over the extension, whatever the file is called. The result is never
// Auto: an extension without a match throws.
FileFormat formatOf(const std::string& path, FileFormat format) {
    if (format != FileFormat::Auto) return format;
    const std::string extension = lowerExtension(std::filesystem::path(path));
    if (extension == ".jpg" || extension == ".jpeg") return FileFormat::Jpeg;
    if (extension == ".tif" || extension == ".tiff") return FileFormat::Tiff;
    if (extension == ".psd") return FileFormat::Psd;
    if (extension == ".pdf") return FileFormat::Pdf;
    if (extension == ".ai") return FileFormat::Ai;
    if (extension == ".ovl") return FileFormat::Ovl;
    throw HostError("不知道怎样导出这种文件：" + path);
}

// Rich black and black alone above the limit print over what is below.
void overprintBlack(Shape& shape, int limit) {
    // Cyan, magenta and yellow must be exactly zero. With a limit of 95, CMYK 0, 0, 0, 100
    // qualifies, while 0, 0, 0, 90 and 20, 0, 0, 100 do not.
    const auto black = [&](const drawing::Colour& colour) {
        return colour.type == ColorType::CMYK && colour.components[0] == 0 && colour.components[1] == 0 &&
               colour.components[2] == 0 && colour.components[3] >= limit;
    };
    if (shape.fill->type == FillType::Uniform && black(shape.fill->colour)) shape.overprintsFill = true;
    if (shape.outline->type != OutlineType::None && black(shape.outline->colour))
        shape.overprintsOutline = true;
    // Contents are held as const, so the members are copied, marked and wrapped in a new object;
    // other holders of the old one see no change. Contents not yet parsed are left as they are.
    if (shape.contents && shape.contents->isParsed()) {
        std::vector<Shape> members = shape.contents->shapes();
        for (Shape& member : members) overprintBlack(member, limit);
        shape.contents = std::make_shared<const drawing::Contents>(std::move(members));
    }
}

// Page counts from 1, and 0 stands for the active page: 3 gives index 2. If the active page no
// longer exists, the first page is used.
size_t pageIndex(DocumentState& state, const HostExportOptions& options) {
    const auto& pages = state.model.pages();
    if (options.Page < 0 || options.Page > static_cast<int>(pages.size())) throw HostError("页码超出范围");
    if (options.Page > 0) return static_cast<size_t>(options.Page - 1);
    if (!state.model.alive(state.activePage)) return 0;
    return state.model.indexOf(state.activePage);
}

// Any range other than Selection gives a single page, so a bitmap export writes one page even when
// the range covers more.
drawing::Scene sceneOf(DocumentState& state, ExportRange range, const HostExportOptions& options) {
    if (range != ExportRange::Selection)
        return drawing::pageScene(state.model.snapshot(), pageIndex(state, options), true);
    const auto selected = state.selected();
    if (selected.empty()) throw HostError("没有选择对象");
    drawing::Scene scene;
    std::optional<Box> area;
    for (NodeId id : stacked(state, outermost(state, selected))) {
        Shape value = state.model.value(id);
        // The shape stands in the scene without its parents, so its own transform is replaced by
        // the full one up to the layer. This must precede the bounds, which are measured from the
        // transformed shape.
        value.transform = state.model.toLayer(id);
        drawing::unite(area, paintedBoundsOf(value));
        scene.shapes.push_back(std::move(value));
    }
    if (!area || area->width <= 0 || area->height <= 0) throw HostError("所选对象没有尺寸");
    scene.area = *area;
    return scene;
}

// Takes the first of the two files that exists. Null means neither does, and the export then goes
// on without an embedded profile from here.
std::shared_ptr<const std::string> pressProfile() {
    for (const char* path : {"/usr/share/color/icc/ghostscript/default_cmyk.icc",
                             "/usr/share/ghostscript/iccprofiles/default_cmyk.icc"}) {
        // With an error code, is_regular_file reports a path it cannot examine as false instead of
        // throwing, so the loop moves on to the next.
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
            return std::make_shared<const std::string>(readFile(path));
    }
    return nullptr;
}

void runExport(const ExportJob& job) {
    DocumentState& state = stateOf(job.document);
    state.app()->refuseSourceFile(job.path);
    const FileFormat format = formatOf(job.path, job.format);
    const std::filesystem::path file(job.path);
    const HostExportOptions& options = job.options;
    switch (format) {
    case FileFormat::Jpeg:
    case FileFormat::Tiff:
    case FileFormat::Psd: {
        drawing::Scene scene = sceneOf(state, job.range, options);
        // The marks go on the scene's shapes, so the document's own overprint settings stay as
        // they were.
        if (options.OverprintBlack)
            for (Shape& shape : scene.shapes) overprintBlack(shape, 95);
        drawing::SceneExportOptions out{.type = format == FileFormat::Jpeg   ? drawing::BitmapFileType::Jpeg
                                                : format == FileFormat::Tiff ? drawing::BitmapFileType::Tiff
                                                                             : drawing::BitmapFileType::Psd,
                                        .mode = options.ColorMode,
                                        .dpi = static_cast<double>(options.ResolutionX),
                                        .alpha = options.TransparentBackground};
        // The output has one dpi value, taken from ResolutionX, so both resolutions must agree:
        // 300 by 300 passes, 300 by 600 throws. The check comes before exportScene, so a refused
        // value writes no file.
        if (options.ResolutionX < 1 || options.ResolutionX > 10000 ||
            options.ResolutionY != options.ResolutionX)
            throw HostError("分辨率无效");
        // Checked for TIFF and PSD as well, although the value is passed on as the JPEG quality.
        if (options.Quality < 1 || options.Quality > 100) throw HostError("图像质量超出范围");
        out.file.resolution = {out.dpi, out.dpi};
        out.file.jpegQuality = options.Quality;
        if (options.UseIcc && options.ColorMode == ImageMode::CMYK) out.file.iccProfile = pressProfile();
        drawing::exportScene(file, scene, out);
        return;
    }
    case FileFormat::Pdf:
    case FileFormat::Ai: {
        const drawing::Drawing drawing = state.model.snapshot();
        drawing::PdfOptions pdf = drawing::pdfOptionsOf(drawing.info);
        // Named options replace the author and title in this export's copy of the PDF options; the
        // document's stored settings keep theirs.
        if (const auto author = options.Named.find("Author"); author != options.Named.end())
            pdf.author = author->second;
        if (const auto title = options.Named.find("Title"); title != options.Named.end())
            pdf.title = title->second;
        // A selection is not a page of the document, so it is written from a scene, with its
        // colours passed through unconverted, instead of by page numbers.
        if (job.range == ExportRange::Selection) {
            pdf.processColours = drawing::ProcessColours::AsTheyAre;
            writeFile(file, drawing::writeScenePdf(sceneOf(state, job.range, options), pdf));
            return;
        }
        // Index 0 becomes page 1 in both bounds. Wider ranges keep the bounds from pdfOptionsOf,
        // and options.Page then plays no part.
        if (job.range == ExportRange::Page)
            pdf.firstPage = pdf.lastPage = static_cast<int>(pageIndex(state, options)) + 1;
        drawing::writePdf(drawing, file, pdf);
        return;
    }
    // Saves the whole drawing, whatever range the job holds.
    case FileFormat::Ovl: drawing::saveOvl(state.model.snapshot(), file); return;
    case FileFormat::Auto: break;
    }
    throw HostError("不知道怎样导出这种文件：" + job.path);
}

}  // namespace

HostExportFilter HostDocument::Export(const std::string& path, FileFormat format, ExportRange range,
                                      const HostExportOptions& options) {
    DocumentState& state = stateOf(document_);
    if (path.empty()) throw HostError("请指定导出文件的位置");
    // Called for its exception alone: an extension that cannot be exported is refused here and not
    // first at Finish.
    formatOf(path, format);
    // An early check; sceneOf repeats it, because the selection may change before Finish.
    if (range == ExportRange::Selection && state.selected().empty()) throw HostError("没有选择对象");
    auto job = std::make_shared<ExportJob>();
    job->document = document_;
    job->path = path;
    job->format = format;
    job->range = range;
    // The job has its own copy, so later edits to the caller's options have no effect; SetOption
    // is the way to change the named ones.
    job->options = options;
    HostExportFilter filter;
    Access::job(filter) = std::move(job);
    return filter;
}

void HostDocument::ExportWithOptions(const std::string& path, FileFormat format, ExportRange range,
                                     const HostExportOptions& options) {
    Export(path, format, range, options).Finish();
}

// Works between Export and a successful Finish. Setting the same name again replaces the earlier
// value.
void HostExportFilter::SetOption(const std::string& name, const std::string& value) {
    if (!job_) throw HostError("没有要导出的文件");
    if (job_->finished) throw HostError("这个文件已经导出了");
    job_->options.Named[name] = value;
}

void HostExportFilter::Finish() {
    if (!job_) throw HostError("没有要导出的文件");
    if (job_->finished) throw HostError("这个文件已经导出了");
    onFile("无法导出", job_->path, [&] { runExport(*job_); });
    job_->finished = true;
}

}  // namespace ovelin
